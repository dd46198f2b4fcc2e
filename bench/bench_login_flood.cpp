// What a flood of failed logins leaves in the server: devices that send
// logins with large and ever new user names, as fast as they are answered,
// from many addresses (127.1.x.y, each a device of its own). Per round: the
// logins sent and what they were answered, the time, the server's memory
// (the process's resident size before and after), the failure table's rows
// and the size of the log with its earlier turn.
//
//   bench_login_flood [logins [name bytes [addresses]]]
//       (default 100,000 logins, names of 64 KB, 256 addresses)
//
// The rounds: the real clock (the waits after failures answer most logins
// at once, unlogged), and a clock that jumps an hour before every login, so
// no wait holds and every failure is checked and written to the log.
#include "benchserver.h"

#include "users/loginthrottle.h"
#include "session/serverstate.h"
#include "session/serverlog.h"
#include "wire.h"

#include <QCborArray>
#include <QCborMap>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTcpSocket>

#include <atomic>
#include <cstdio>
#include <memory>

namespace {

// The resident size of this process (the server and the devices), KB.
qint64 ResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

qint64 LogBytes() { return QFileInfo(ServerLog::Path()).size() + QFileInfo(ServerLog::EarlierPath()).size(); }

// A device: a link from an address of its own.
class Device {
public:
    bool Open(const QString& address, quint16 port)
    {
        m_socket = std::make_unique<QTcpSocket>();
        if (!m_socket->bind(QHostAddress(address)))
            return false;
        m_socket->connectToHost(QHostAddress::LocalHost, port);
        return m_socket->waitForConnected(5000);
    }
    // The answer to login(name, ""): its result or its error.
    QString Login(const QString& name)
    {
        QCborMap request;
        request.insert(QStringLiteral("op"), QStringLiteral("call"));
        request.insert(QStringLiteral("method"), QStringLiteral("login"));
        request.insert(QStringLiteral("args"), QCborArray::fromStringList({ name, QString() }));
        m_socket->write(Wire::EncodeFrame(request));
        for (;;) {
            QCborMap reply;
            const Wire::FrameState state = Wire::TakeFrame(m_buffer, &reply);
            if (state == Wire::FrameState::Complete)
                return reply.value(QStringLiteral("ok")).toBool() ? reply.value(QStringLiteral("result")).toString()
                                                                 : reply.value(QStringLiteral("error")).toString();
            if (state != Wire::FrameState::Incomplete)
                return QStringLiteral("<bad frame>");
            if (!m_socket->waitForReadyRead(30000))
                return QStringLiteral("<no answer>");
            m_buffer += m_socket->readAll();
        }
    }

private:
    std::unique_ptr<QTcpSocket> m_socket;
    QByteArray m_buffer;
};

void Round(const char* what, quint16 port, int logins, int nameBytes, int addresses)
{
    QFile::remove(ServerLog::Path());
    QFile::remove(ServerLog::EarlierPath());
    std::vector<std::unique_ptr<Device>> devices;
    for (int a = 0; a < addresses; ++a) {
        auto device = std::make_unique<Device>();
        if (!device->Open(QStringLiteral("127.1.%1.%2").arg(a / 250).arg(a % 250 + 1), port)) {
            std::fprintf(stderr, "device %d cannot connect\n", a);
            std::exit(1);
        }
        devices.push_back(std::move(device));
    }
    const qint64 before = ResidentKb();
    QMap<QString, int> answers;
    QStringList sizes;
    QElapsedTimer clock;
    clock.start();
    const QString large(nameBytes / 3, QChar(u'名')); // three bytes each in UTF-8
    for (int i = 0; i < logins; ++i) {
        // Every second one beyond the bound, every other one of the most
        // characters a name may have: each new.
        const QString name = i % 2 ? large + QString::number(i) : QStringLiteral("%1").arg(i, 40, 10, QLatin1Char('x'));
        const QString answer = devices[size_t(i % addresses)]->Login(name);
        ++answers[answer.left(12)];
        // The resident size as the flood goes on: it levels off once every
        // device's session has taken a large request.
        if ((i + 1) % (logins / 5 > 0 ? logins / 5 : 1) == 0)
            sizes << QString::number(ResidentKb());
    }
    const double seconds = clock.elapsed() / 1000.0;
    const qint64 after = ResidentKb();
    std::printf("%s: %d logins (names of %d bytes every second one) from %d addresses in %.1f s (%.0f/s)\n", what, logins, nameBytes,
                addresses, seconds, logins / seconds);
    for (auto it = answers.cbegin(); it != answers.cend(); ++it)
        std::printf("    %6d  %s…\n", it.value(), qPrintable(it.key()));
    std::printf("    resident size: %lld KB before, %lld KB after (%+lld KB); after each fifth: %s KB\n", before, after, after - before,
                qPrintable(sizes.join(QStringLiteral(", "))));
    std::printf("    failure table: %lld rows (at most %lld of each kind)\n", static_cast<long long>(LoginThrottle::Rows()),
                static_cast<long long>(LoginThrottle::MostRows()));
    std::printf("    server.log + server.log.1: %lld bytes (turns at %lld)\n", LogBytes(), ServerLog::MostBytes());
}

} // namespace

int main(int argc, char** argv)
{
    const int logins = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int nameBytes = argc > 2 ? std::atoi(argv[2]) : 64 * 1024;
    const int addresses = argc > 3 ? std::atoi(argv[3]) : 256;
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    SetScriptDir(DataDir());
    SetDataDir(dir.path());
    QString error;
    SocketServer server;
    if (!EnsureServerSetDb(&error) || !CopyTemplateToDefaultSet(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    ServerState::AddAccountSet(QStringLiteral("默认帐套"), QStringLiteral("deroziv"));
    ServerState::SetActiveSet(QStringLiteral("默认帐套"), QStringLiteral("deroziv"));
    if (!server.start(0, &error, QHostAddress::LocalHost)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    Round("real clock", server.port(), logins, nameBytes, addresses);
    std::atomic<qint64> now { 0 };
    LoginThrottle::SetClockForTests([&now] { return now += 3600 * 1000; });
    Round("no wait holds", server.port(), logins, nameBytes, addresses);
    LoginThrottle::SetClockForTests({});
    server.stop();
    return 0;
}
