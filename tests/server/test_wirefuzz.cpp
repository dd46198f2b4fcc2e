// Frames of random bytes and mutated requests, from a fixed seed: the server
// answers or ends each link, and serves a normal client afterwards.
#include "framecases.h"
#include "serverfixture.h"

#include "storage/sessionlimits.h"

#include <QCborArray>
#include <QRandomGenerator>
#include <QTcpSocket>

#include <iostream>

#include <sys/socket.h>

namespace {

class WireFuzzTest : public ServerFixture {
protected:
    void TearDown() override
    {
        ServerFixture::TearDown();
        SetSessionLimits(SessionLimits());
    }
};

// The requests a client sends, as the mutations start from them.
QList<QCborMap> Requests()
{
    QCborMap open { { QStringLiteral("op"), QStringLiteral("open") }, { QStringLiteral("provider"), 1 },
                    { QStringLiteral("sql"), QStringLiteral("select id, name from goods where id < 3") } };
    QCborMap streamed = open;
    streamed.insert(QStringLiteral("stream"), true);
    streamed.insert(QStringLiteral("first"), 1);
    QCborMap exec { { QStringLiteral("op"), QStringLiteral("exec") }, { QStringLiteral("provider"), 2 },
                    { QStringLiteral("sql"), QStringLiteral("update news set content=content where id=-1") } };
    Wire::ApplyRow row;
    row.kind = Wire::ApplyRow::Update;
    row.key = -1;
    row.values = { { QStringLiteral("content"), QStringLiteral("x") } };
    QCborMap apply { { QStringLiteral("op"), QStringLiteral("apply") }, { QStringLiteral("provider"), 3 },
                     { QStringLiteral("table"), QStringLiteral("news") }, { QStringLiteral("key"), QStringLiteral("id") },
                     { QStringLiteral("rows"), Wire::ApplyRowsToCbor({ row }) } };
    return { CallRequest(QStringLiteral("getzt")), CallRequest(QStringLiteral("setparam"), { QStringLiteral("超级用户|2024-03-01") }),
             CallRequest(QStringLiteral("getnowtime")), open, streamed, exec, apply };
}

// One fuzzed frame: random bytes, or a request with bytes changed, cut,
// inserted or its length changed.
QByteArray Fuzzed(QRandomGenerator& random, const QList<QCborMap>& requests)
{
    const QByteArray frame = Wire::EncodeFrame(requests.at(random.bounded(int(requests.size()))));
    QByteArray bytes = frame;
    switch (random.bounded(6)) {
    case 0: { // random bytes, with a length that fits them or not
        bytes = QByteArray(random.bounded(1, 200), Qt::Uninitialized);
        for (char& c : bytes)
            c = char(random.bounded(256));
        if (random.bounded(2) == 0)
            bytes = FrameOfBody(bytes);
        break;
    }
    case 1: // a few bytes of the body changed
        for (int i = random.bounded(1, 8); i > 0; --i)
            bytes[4 + random.bounded(int(bytes.size()) - 4)] = char(random.bounded(256));
        break;
    case 2: // the body cut short, its length kept or made to fit
        bytes = bytes.left(4 + random.bounded(int(bytes.size()) - 4));
        if (random.bounded(2) == 0)
            bytes = FrameOfBody(bytes.mid(4));
        break;
    case 3: // bytes put in, the length made to fit
        bytes.insert(4 + random.bounded(int(bytes.size()) - 4), QByteArray(random.bounded(1, 16), char(random.bounded(256))));
        bytes = FrameOfBody(bytes.mid(4));
        break;
    case 4: // a length that says more or less than there is
        bytes = LengthOnly(quint32(random.bounded(0, int(frame.size()) * 2))) + frame.mid(4);
        break;
    default: // a good request, then a mutated one
        bytes = frame + FrameOfBody(frame.mid(4, random.bounded(int(frame.size()) - 4)));
        break;
    }
    return bytes;
}

TEST_F(WireFuzzTest, RandomAndMutatedFramesLeaveTheServerServing)
{
    SessionLimits limits;
    limits.frameTimeoutMs = 500;
    limits.firstRequestTimeoutMs = 500;
    SetSessionLimits(limits);
    QRandomGenerator random(50);
    const QList<QCborMap> requests = Requests();
    constexpr int kFrames = 400;
    constexpr int kAtOnce = 16;
    int answered = 0;
    for (int done = 0; done < kFrames; done += kAtOnce) {
        std::vector<std::unique_ptr<QTcpSocket>> links;
        for (int i = 0; i < kAtOnce; ++i) {
            links.push_back(std::make_unique<QTcpSocket>());
            links.back()->connectToHost(QStringLiteral("127.0.0.1"), m_server.port());
        }
        for (auto& link : links) {
            ASSERT_TRUE(link->waitForConnected(5000));
            link->write(LoginFrame() + Fuzzed(random, requests)); // logged in, so the fuzz reaches past the login
            link->waitForBytesWritten(5000);
            // Nothing more comes: the server takes what it has, then ends.
            ::shutdown(int(link->socketDescriptor()), SHUT_WR);
        }
        for (auto& link : links) {
            QDeadlineTimer deadline(10000);
            while (link->state() == QAbstractSocket::ConnectedState && !deadline.hasExpired())
                link->waitForReadyRead(50);
            answered += link->readAll().isEmpty() ? 0 : 1;
            EXPECT_NE(link->state(), QAbstractSocket::ConnectedState) << "the server ends every link it is done with";
        }
    }
    std::cout << kFrames << " fuzzed frames, " << answered << " answered" << std::endl;
    EXPECT_TRUE(WaitFor([&] { return m_server.sessionCount() == 0 && PendingBytes() == 0; }, 10000));
    auto client = Connect();
    EXPECT_EQ(client->call(QStringLiteral("getzt")), QStringLiteral("默认帐套"));
    EXPECT_EQ(client->open(1, QStringLiteral("select count(*) from userinfo")).rows.size(), 1);
}

} // namespace
