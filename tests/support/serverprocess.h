#pragma once
// The server program (bin/server beside the tests) in a process of its own,
// on a free port, with a data folder of its own made from the shipped
// scripts at its first start. It can be stopped, killed and started again
// on the same data folder.
#include "wire.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

inline quint16 FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

class ServerProcess {
public:
    ~ServerProcess() { Stop(); }

    bool Start(QString* error)
    {
        const QString program = QStringLiteral(PQ_BINARY_DIR "/bin/server");
        if (!QFile::exists(program)) {
            *error = program + QStringLiteral(" is not built");
            return false;
        }
        m_data = m_dir.filePath(QStringLiteral("data"));
        QDir().mkpath(m_data);
        for (const char* folder : { "schema", "seed" })
            QFile::link(QStringLiteral(PQ_SOURCE_DIR "/data/") + QLatin1String(folder), m_data + QLatin1Char('/') + QLatin1String(folder));
        port = FreePort();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(program, { QStringLiteral("--data-dir"), m_data, QStringLiteral("--port"), QString::number(port) });
        if (!m_process.waitForStarted(10000)) {
            *error = m_process.errorString();
            return false;
        }
        // Ready when it accepts a connection and answers a call.
        QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired()) {
            if (m_process.state() != QProcess::Running) {
                *error = QStringLiteral("server ended: ") + QString::fromUtf8(m_process.readAll());
                return false;
            }
            WireClient probe;
            if (probe.connectTo(QStringLiteral("127.0.0.1"), port, 1000)) {
                try {
                    probe.call(QStringLiteral("Isactive"));
                    return true;
                } catch (const std::exception&) {
                }
            }
            QThread::msleep(50);
        }
        *error = QStringLiteral("server did not answer: ") + QString::fromUtf8(m_process.readAll());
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
    void Kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(10000);
    }

    QString BusinessDb() const { return m_data + QStringLiteral("/deroziv.db"); }

    quint16 port = 0;

private:
    QTemporaryDir m_dir;
    QString m_data;
    QProcess m_process;
};
