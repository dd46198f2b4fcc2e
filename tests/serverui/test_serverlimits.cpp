// The server program under floods: a thousand connections against a
// process allowed 256 open files, and requests too large, never finished or
// made of millions of tiny items, with the process's resident memory
// watched. It stays up, tells the
// clients it turns away why, and serves a normal client afterwards.
#include "framecases.h"
#include "serverprocess.h"
#include "wire.h"

#include <gtest/gtest.h>

#include <QCborArray>
#include <QCborValue>
#include <QFile>
#include <QTcpSocket>
#include <QtEndian>

#include <atomic>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

namespace {

QByteArray CallFrame(const QString& method, const QStringList& args = {})
{
    return Wire::EncodeFrame(CallRequest(method, args));
}

// Resident memory of a process in bytes (0 when it cannot be read).
qint64 ResidentBytes(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

// How the server answered one connection.
enum class Answer { Served, Refused, Nothing };

// The first frame on the socket, within the time (-1: until it comes or
// the link closes).
Answer ReadAnswer(QTcpSocket& socket, QString* error, int timeoutMs)
{
    QByteArray buffer;
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        QCborMap reply;
        if (Wire::TakeFrame(buffer, &reply) == Wire::FrameState::Complete) {
            if (reply.value(QStringLiteral("ok")).toBool())
                return Answer::Served;
            *error = reply.value(QStringLiteral("error")).toString();
            return Answer::Refused;
        }
        if (deadline.hasExpired())
            return Answer::Nothing;
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(deadline.isForever() ? -1 : int(qMax<qint64>(1, deadline.remainingTime())))) {
            buffer.append(socket.readAll());
            if (Wire::TakeFrame(buffer, &reply) == Wire::FrameState::Complete)
                return reply.value(QStringLiteral("ok")).toBool() ? Answer::Served : Answer::Refused;
            return Answer::Nothing;
        }
        buffer.append(socket.readAll());
    }
}

void ExpectServesANormalClient(ServerProcess& server)
{
    ASSERT_EQ(server.Process().state(), QProcess::Running) << server.Process().readAll().toStdString();
    WireClient client;
    ASSERT_TRUE(ConnectLoggedIn(client, server.port));
    EXPECT_EQ(client.call(QStringLiteral("getzt")), QStringLiteral("默认帐套"));
    EXPECT_EQ(client.open(1, QStringLiteral("select count(*) from userinfo")).rows.size(), 1);
}

TEST(ServerFloodTest, AThousandConnectionsAgainst256OpenFilesLeaveTheServerServing)
{
    // The test holds a batch of connections at once: as many files as the
    // system gives it.
    rlimit own {};
    ::getrlimit(RLIMIT_NOFILE, &own);
    own.rlim_cur = own.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &own);
    const int atOnce = int(qMin<rlim_t>(250, own.rlim_cur > 100 ? own.rlim_cur - 64 : 36));

    ServerProcess server(ServerProcess::Options { true, 256, {} });
    QString error;
    ASSERT_TRUE(server.Start(&error)) << error.toStdString();

    constexpr int kAttempts = 1000;
    const QByteArray isactive = CallFrame(QStringLiteral("Isactive"));
    int served = 0, refused = 0, nothing = 0;
    QStringList why;
    for (int done = 0; done < kAttempts;) {
        const int batch = qMin(atOnce, kAttempts - done);
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        for (int i = 0; i < batch; ++i) {
            sockets.push_back(std::make_unique<QTcpSocket>());
            sockets.back()->connectToHost(QStringLiteral("127.0.0.1"), server.port);
        }
        for (auto& s : sockets)
            if (s->waitForConnected(20000))
                s->write(isactive);
        for (auto& s : sockets) {
            QString text;
            switch (s->state() == QAbstractSocket::ConnectedState ? ReadAnswer(*s, &text, 20000) : Answer::Nothing) {
            case Answer::Served:
                ++served;
                break;
            case Answer::Refused:
                ++refused;
                if (!why.contains(text))
                    why << text;
                break;
            case Answer::Nothing:
                ++nothing;
                break;
            }
        }
        for (auto& s : sockets)
            s->abort();
        done += batch;
        ASSERT_EQ(server.Process().state(), QProcess::Running) << "after " << done << " attempts: " << server.Process().readAll().toStdString();
    }
    std::cout << "flood of " << kAttempts << " (" << atOnce << " at once) against 256 files: served " << served << ", refused "
              << refused << ", no answer " << nothing << std::endl;
    EXPECT_EQ(served + refused, kAttempts) << "every connection is served or told why not";
    EXPECT_GT(served, 0);
    for (const QString& text : why)
        EXPECT_TRUE(text == QStringLiteral("应用服务器已打开的文件太多，暂时不能接受新的连接，请稍后再连接。")
                    || text.startsWith(QStringLiteral("应用服务器的连接已满")))
            << text.toStdString();
    ExpectServesANormalClient(server);
}

// The server program, started, and its resident memory once it serves.
class ServerMemoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(server.Start(&error)) << error.toStdString();
        pid = server.Process().processId();
        idle = ResidentBytes(pid);
        ASSERT_GT(idle, 0);
    }

    ServerProcess server;
    qint64 pid = 0;
    qint64 idle = 0;
};

TEST_F(ServerMemoryTest, OversizedAndAbandonedRequestsKeepTheServersMemorySmall)
{
    qint64 peak = idle;
    auto sample = [&] { peak = qMax(peak, ResidentBytes(pid)); };

    // Four requests announcing 200 MB each: refused on their length.
    for (int i = 0; i < 4; ++i) {
        QTcpSocket s;
        s.connectToHost(QStringLiteral("127.0.0.1"), server.port);
        ASSERT_TRUE(s.waitForConnected(5000));
        QByteArray start(4, Qt::Uninitialized);
        qToBigEndian<quint32>(200u * 1000 * 1000, start.data());
        s.write(start + QByteArray(1024 * 1024, 'x'));
        s.waitForBytesWritten(5000);
        QString text;
        EXPECT_EQ(ReadAnswer(s, &text, 10000), Answer::Refused);
        EXPECT_EQ(text, QStringLiteral("请求过大：应用服务器只接受 16 MB 以内的请求。"));
        sample();
    }

    // Eight requests of 15 MB each, sent but for their last bytes and left
    // there: the budget of unfinished requests (64 MB) holds four, the
    // others are refused as soon as their length is read.
    const QByteArray big = CallFrame(QStringLiteral("setparam"), { QStringLiteral("u|") + QString(15 * 1024 * 1024, QLatin1Char('x')) });
    ASSERT_LT(big.size(), 16 * 1024 * 1024);
    constexpr qsizetype kChunk = 1024 * 1024;
    std::vector<std::unique_ptr<QTcpSocket>> links;
    for (int i = 0; i < 8; ++i) {
        links.push_back(std::make_unique<QTcpSocket>());
        links.back()->connectToHost(QStringLiteral("127.0.0.1"), server.port);
        ASSERT_TRUE(links.back()->waitForConnected(5000));
        links.back()->write(big.left(kChunk));
        links.back()->waitForBytesWritten(5000);
    }
    // The refusals come at once; the rest of the bytes go only to the
    // links held.
    std::vector<bool> refusedLink(links.size(), false);
    int refused = 0;
    QDeadlineTimer deadline(20000);
    while (refused < 4 && !deadline.hasExpired()) {
        for (size_t i = 0; i < links.size(); ++i) {
            if (refusedLink[i] || !(links[i]->bytesAvailable() > 0 || links[i]->waitForReadyRead(10)))
                continue;
            QString text;
            EXPECT_EQ(ReadAnswer(*links[i], &text, 5000), Answer::Refused);
            EXPECT_EQ(text, QStringLiteral("应用服务器正在接收的数据太多，请稍后再试。"));
            refusedLink[i] = true;
            ++refused;
        }
    }
    size_t held = 0;
    for (size_t i = 0; i < links.size(); ++i) {
        if (refusedLink[i])
            continue;
        for (qsizetype at = kChunk; at < big.size() - 10; at += kChunk) {
            links[i]->write(big.mid(at, qMin(kChunk, big.size() - 10 - at)));
            links[i]->waitForBytesWritten(5000);
            sample();
        }
        ++held;
    }
    for (int i = 0; i < 20; ++i) {
        QThread::msleep(50);
        sample();
    }
    sample();
    std::cout << "server memory: idle " << idle / (1024 * 1024) << " MB, peak " << peak / (1024 * 1024) << " MB; held "
              << held << " unfinished requests of " << big.size() / (1024 * 1024) << " MB, refused " << refused << std::endl;
    EXPECT_EQ(refused, 4);
    EXPECT_EQ(held, 4u);
    EXPECT_LT(peak - idle, qint64(128) * 1024 * 1024) << "idle " << idle << ", peak " << peak;
    links.clear();
    ExpectServesANormalClient(server);
}

// A call whose arguments are n empty texts: one byte each on the wire.
QByteArray InflatedFrame(qsizetype n)
{
    QByteArray body("\xa3");
    for (const char* text : { "op", "call", "method", "getzt", "args" })
        body += QCborValue(QString::fromLatin1(text)).toCbor();
    QByteArray count(5, Qt::Uninitialized);
    count[0] = char(0x9a); // an array of a 32-bit count
    qToBigEndian<quint32>(quint32(n), count.data() + 1);
    body += count + QByteArray(n, char(0x60)); // 0x60: an empty text
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(body.size()), frame.data());
    return frame + body;
}

TEST_F(ServerMemoryTest, FourRequestsOfMillionsOfTinyItemsAreRefusedBeforeTheyAreBuilt)
{
    // The resident memory is read every few milliseconds while the
    // requests go in and are answered.
    std::atomic<qint64> peak { idle };
    std::atomic<bool> watching { true };
    std::thread watcher([&] {
        while (watching) {
            peak = qMax(peak.load(), ResidentBytes(pid));
            QThread::msleep(5);
        }
    });

    // Just below the 16 MB a request may have: 16.7 million items.
    const QByteArray frame = InflatedFrame(16 * 1024 * 1024 - 4096);
    ASSERT_LT(frame.size() - 4, 16 * 1024 * 1024);
    // Each link has made a first request: the seconds a new connection has
    // to send its first one whole do not run while the four large ones go
    // in one after another.
    std::vector<std::unique_ptr<QTcpSocket>> links;
    for (int i = 0; i < 4; ++i) {
        links.push_back(std::make_unique<QTcpSocket>());
        links.back()->connectToHost(QStringLiteral("127.0.0.1"), server.port);
        ASSERT_TRUE(links.back()->waitForConnected(5000));
        links.back()->write(CallFrame(QStringLiteral("getzt")));
        QString text;
        ASSERT_EQ(ReadAnswer(*links.back(), &text, -1), Answer::Served) << text.toStdString();
    }
    // All four go in a chunk at a time, side by side (a socket sends only what
    // it is waited on for), so the server holds them together.
    constexpr qsizetype kChunk = 256 * 1024;
    for (qsizetype at = 0; at < frame.size(); at += kChunk)
        for (auto& link : links) {
            link->write(frame.mid(at, kChunk));
            while (link->bytesToWrite() > 0 && link->state() == QAbstractSocket::ConnectedState)
                link->waitForBytesWritten(-1);
        }
    // Each answer is waited for as it comes, however busy the machine.
    QStringList answers;
    for (auto& link : links) {
        QString text;
        EXPECT_EQ(ReadAnswer(*link, &text, -1), Answer::Refused);
        answers << text;
    }
    watching = false;
    watcher.join();
    std::cout << "server memory: idle " << idle / (1024 * 1024) << " MB, peak " << peak / (1024 * 1024)
              << " MB with four requests of " << frame.size() - 4 << " bytes, each item one byte" << std::endl;
    for (const QString& text : answers)
        EXPECT_EQ(text, QStringLiteral("请求过于复杂：应用服务器只接受 65536 个数据项、16 层嵌套以内的请求。"));
    EXPECT_LT(peak - idle, qint64(256) * 1024 * 1024) << "idle " << idle << ", peak " << peak;
    links.clear();
    ExpectServesANormalClient(server);
}

} // namespace
