#pragma once
// The server program (bin/server beside the tests) in a process of its own,
// on a port nobody else holds, and a port that is sure to be closed.
#include "testlogin.h"
#include "wire.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

// A port of 127.0.0.1 that refuses connections for as long as the object
// lives: bound, never listening, so no other test can take it meanwhile.
class ClosedPort {
public:
    ClosedPort()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
            && ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port = ntohs(address.sin_port);
    }
    ~ClosedPort()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    quint16 port = 0;

private:
    int m_fd = -1;
};

// A port that was free a moment ago: only a candidate, another process may
// take it before the server binds it (ServerProcess tries again then).
inline quint16 CandidatePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Whether process pid holds the listening TCP socket of port: the socket's
// inode in /proc/net/tcp* is among the descriptors of the process.
inline bool ProcessListensOn(qint64 pid, quint16 port)
{
    QStringList inodes;
    for (const char* table : { "/proc/net/tcp", "/proc/net/tcp6" }) {
        QFile f { QString::fromLatin1(table) };
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> lines = f.readAll().split('\n');
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QList<QByteArray> cells = lines.at(i).simplified().split(' ');
            if (cells.size() < 10 || cells.at(3) != "0A") // 0A: listening
                continue;
            const QByteArray local = cells.at(1);
            bool ok = false;
            if (local.mid(local.indexOf(':') + 1).toUInt(&ok, 16) == port && ok)
                inodes.append(QStringLiteral("socket:[%1]").arg(QString::fromLatin1(cells.at(9))));
        }
    }
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot))
        if (inodes.contains(QFile::symLinkTarget(fds.filePath(fd)).section(QLatin1Char('/'), -1)))
            return true;
    return false;
}

// The server program with a data folder of its own (made from the shipped
// scripts at its start) on a port it listens on itself: a port another test
// took first makes the start try another one.
class ServerProcess {
public:
    struct Options {
        bool linkScripts = true;     // schema and seed folders linked into the data folder
        qint64 openFileLimit = 0;    // > 0: soft and hard limit of open files of the process
        QString dataFolder;          // empty: "data" in a folder of its own
        quint16 firstPort = 0;       // > 0: the port of the first try instead of a candidate
    };

    ServerProcess() = default;
    explicit ServerProcess(Options options) : m_options(std::move(options)) { }
    ~ServerProcess() { Stop(); }

    bool Start(QString* error)
    {
        const QString program = QStringLiteral(PQ_BINARY_DIR "/bin/server");
        if (!QFile::exists(program)) {
            *error = program + QStringLiteral(" is not built");
            return false;
        }
        m_data = m_options.dataFolder.isEmpty() ? m_dir.filePath(QStringLiteral("data")) : m_options.dataFolder;
        if (m_options.linkScripts) {
            QDir().mkpath(m_data);
            for (const char* folder : { "schema", "seed" })
                QFile::link(QStringLiteral(PQ_SOURCE_DIR "/data/") + QLatin1String(folder), m_data + QLatin1Char('/') + QLatin1String(folder));
        }
        for (int attempt = 0; attempt < 10; ++attempt) {
            port = attempt == 0 && m_options.firstPort > 0 ? m_options.firstPort : CandidatePort();
            switch (StartOn(program, error)) {
            case Outcome::Serving:
                return true;
            case Outcome::PortTaken:
                continue;
            case Outcome::Failed:
                return false;
            }
        }
        *error = QStringLiteral("no free port after 10 tries");
        return false;
    }

    void Stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // SIGKILL: the process ends at once, in the middle of whatever it does.
    // Start() again runs a new server on the same data folder.
    void Kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(10000);
    }

    QString BusinessDb() const { return m_data + QStringLiteral("/deroziv.db"); }
    QString DataFolder() const { return m_data; }
    QProcessEnvironment Environment() const { return m_process.processEnvironment(); }
    QProcess& Process() { return m_process; }

    quint16 port = 0;

private:
    enum class Outcome { Serving, PortTaken, Failed };

    Outcome StartOn(const QString& program, QString* error)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        const qint64 files = m_options.openFileLimit;
        if (files > 0)
            m_process.setChildProcessModifier([files] {
                const rlimit limit { rlim_t(files), rlim_t(files) };
                ::setrlimit(RLIMIT_NOFILE, &limit);
            });
        m_process.start(program, { QStringLiteral("--data-dir"), m_data, QStringLiteral("--port"), QString::number(port) });
        if (!m_process.waitForStarted(10000)) {
            *error = m_process.errorString();
            return Outcome::Failed;
        }
        // Ready when this process holds the port and answers a call there.
        QDeadlineTimer deadline(60000);
        QString stage = QStringLiteral("not listening");
        while (!deadline.hasExpired()) {
            // Waiting on the process itself is what notices that it ended
            // and reads what it wrote: nothing here runs an event loop.
            if (m_process.waitForFinished(50) || m_process.state() != QProcess::Running) {
                const QString output = QString::fromUtf8(m_process.readAll());
                if (output.contains(QStringLiteral("已被其他程序占用")))
                    return Outcome::PortTaken;
                *error = QStringLiteral("server ended: ") + output;
                return Outcome::Failed;
            }
            if (ProcessListensOn(m_process.processId(), port)) {
                WireClient probe;
                if (!probe.connectTo(QStringLiteral("127.0.0.1"), port, 1000)) {
                    stage = QStringLiteral("listening, connection refused");
                } else {
                    try {
                        probe.call(QStringLiteral("Isactive"));
                        return Outcome::Serving;
                    } catch (const std::exception& e) {
                        stage = QStringLiteral("listening, call failed: ") + QString::fromUtf8(e.what());
                    }
                }
            }
        }
        *error = QStringLiteral("server did not answer within 60 s (%1): ").arg(stage) + QString::fromUtf8(m_process.readAll());
        return Outcome::Failed;
    }

    Options m_options;
    QTemporaryDir m_dir;
    QString m_data;
    QProcess m_process;
};
