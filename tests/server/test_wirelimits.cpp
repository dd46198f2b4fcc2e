// What the server takes off the wire: frames split and doubled, the frames
// that end a link, requests beyond the size limit or the budget of
// unfinished bytes, requests never finished, sessions beyond the most at
// once, and error texts that quote what was sent.
#include "framecases.h"
#include "serverfixture.h"

#include "storage/sessionlimits.h"
#include "startup/startup.h"

#include <QCoreApplication>
#include <QTcpSocket>

#include <csignal>
#include <memory>
#include <vector>

namespace {

// A connection that sends bytes as they are given and reads whole frames;
// from another address of the loopback network when one is given.
class RawLink {
public:
    // Binding first makes the chosen loopback address the link's source, so the server counts it
    // against that address. A null address lets the system pick. A failed or timed-out connect
    // only leaves connected() false, so each test asserts it.
    explicit RawLink(quint16 port, const QHostAddress& from = QHostAddress())
    {
        if (!from.isNull())
            m_socket.bind(from);
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        m_connected = m_socket.waitForConnected(5000);
    }
    bool connected() const { return m_connected; }
    void send(const QByteArray& bytes)
    {
        m_socket.write(bytes);
        // write() only queues the bytes. The loop blocks until all have gone out, so a later read
        // or ended() sees the server's answer to everything sent. It stops early when a wait
        // fails, for instance once the server has closed the link.
        while (m_socket.bytesToWrite() > 0 && m_socket.waitForBytesWritten(5000)) { }
    }
    // The next whole frame; false when the link ended (or nothing came in
    // 10 s) first.
    bool read(QCborMap* message)
    {
        for (;;) {
            // The buffer is tried before the socket, so a reply already received is handed out
            // without waiting, and replies that came in one read are taken one call at a time.
            if (Wire::TakeFrame(m_buffer, message) == Wire::FrameState::Complete)
                return true;
            // Bytes already readable are taken at once. Otherwise a single wait of up to 10 s
            // decides, and a closed link also ends it with false.
            if (m_socket.bytesAvailable() == 0 && !m_socket.waitForReadyRead(10000))
                return false;
            m_buffer.append(m_socket.readAll());
        }
    }
    // Whether the server ends the link (within 10 s).
    bool ended()
    {
        // waitForDisconnected returns false for a socket that is already unconnected, so that case
        // is answered first.
        if (m_socket.state() == QAbstractSocket::UnconnectedState)
            return true;
        // The state is checked again because the wait also returns false when the close came as an
        // error, such as a reset, which still leaves the socket unconnected.
        return m_socket.waitForDisconnected(10000) || m_socket.state() == QAbstractSocket::UnconnectedState;
    }

private:
    QTcpSocket m_socket;
    // Bytes received but not yet taken as a whole frame; they carry over between read() calls.
    QByteArray m_buffer;
    bool m_connected = false;
};

class WireLimitsTest : public ServerFixture {
protected:
    void TearDown() override
    {
        ServerFixture::TearDown();
        // The defaults go back after the fixture's own teardown, so a limit set by one test never
        // reaches the next.
        SetSessionLimits(SessionLimits());
    }
};

TEST_F(WireLimitsTest, TheServerTakesEveryFrameCaseAsTheLinkRequires)
{
    const QCborMap request = CallRequest(QStringLiteral("getzt"));
    // Each case gets a fresh link. The current size limit is passed in, so the cases follow
    // whatever limit is in force.
    for (const FrameCase& c : FrameCases(request, CurrentSessionLimits().maxRequestBytes)) {
        SCOPED_TRACE(c.what);
        RawLink link(m_server.port());
        ASSERT_TRUE(link.connected());
        for (const QByteArray& piece : c.pieces)
            link.send(piece);
        // Every whole request among the pieces must be answered, even when a fault later ends the
        // link.
        for (int i = 0; i < c.whole; ++i) {
            QCborMap reply;
            ASSERT_TRUE(link.read(&reply)) << "answer " << i;
            EXPECT_EQ(reply.value(QStringLiteral("result")).toString(), QStringLiteral("默认帐套"));
        }
        if (c.fault) {
            EXPECT_TRUE(link.ended());
        } else {
            // One more good frame shows the server kept its place in the byte stream; leftover
            // bytes from the pieces would spoil this reply.
            link.send(Wire::EncodeFrame(request)); // the link goes on
            QCborMap reply;
            ASSERT_TRUE(link.read(&reply));
            EXPECT_TRUE(reply.value(QStringLiteral("ok")).toBool());
        }
    }
    // Bytes held for unfinished frames are given back as the ended links are cleaned up, which may
    // come a little later.
    EXPECT_TRUE(WaitFor([&] { return PendingBytes() == 0; }));
}

TEST_F(WireLimitsTest, ARequestBeyondTheLimitIsAnsweredAndClosedWithoutReadingIt)
{
    RawLink link(m_server.port());
    ASSERT_TRUE(link.connected());
    // Announces 200 MB: the answer comes before any of it is sent.
    link.send(LengthOnly(200u * 1000 * 1000) + QByteArray(1000, 'x'));
    QCborMap reply;
    // Only 1000 of the 200 MB announced are sent, so any reply shows the server answered on the
    // length alone.
    ASSERT_TRUE(link.read(&reply));
    EXPECT_FALSE(reply.value(QStringLiteral("ok")).toBool());
    EXPECT_EQ(reply.value(QStringLiteral("error")).toString(), QStringLiteral("请求过大：应用服务器只接受 16 MB 以内的请求。"));
    EXPECT_TRUE(link.ended());
    EXPECT_EQ(PendingBytes(), 0);
    auto client = Connect();
    EXPECT_EQ(client->call(QStringLiteral("getzt")), QStringLiteral("默认帐套"));
}

TEST_F(WireLimitsTest, UnfinishedRequestsShareOneBudget)
{
    SessionLimits limits;
    limits.maxRequestBytes = 1024 * 1024;
    limits.pendingBudgetBytes = 2 * 1024 * 1024;
    SetSessionLimits(limits);
    // A call a link may make before it logs in: a set of that name there is not.
    const QByteArray big = Wire::EncodeFrame(CallRequest(QStringLiteral("setzt"), { QString(900 * 1024, QLatin1Char('x')) }));
    // 900 × 1024 = 921600 characters plus framing stays under the 1 MB limit, so only the shared 2
    // MB budget can refuse.
    ASSERT_LT(big.size(), limits.maxRequestBytes);

    RawLink first(m_server.port()), second(m_server.port()), third(m_server.port());
    ASSERT_TRUE(first.connected() && second.connected() && third.connected());
    first.send(big.left(big.size() - 1));
    second.send(big.left(big.size() - 1));
    // Both partial frames must be counted before the third link sends. Two of about 921600 bytes
    // leave about 253952 of the 2097152-byte budget, less than the third's announced length.
    ASSERT_TRUE(WaitFor([&] { return PendingBytes() >= 2 * (big.size() - 1); }));
    // The third request would go beyond the budget once its length is read.
    third.send(big.left(100));
    QCborMap reply;
    ASSERT_TRUE(third.read(&reply));
    EXPECT_EQ(reply.value(QStringLiteral("error")).toString(), QStringLiteral("应用服务器正在接收的数据太多，请稍后再试。"));
    EXPECT_TRUE(third.ended());

    // The two held go on; once they are done the budget is free again.
    first.send(big.right(1));
    ASSERT_TRUE(first.read(&reply));
    EXPECT_TRUE(reply.value(QStringLiteral("ok")).toBool()) << reply.value(QStringLiteral("error")).toString().toStdString();
    second.send(big.right(1));
    ASSERT_TRUE(second.read(&reply));
    EXPECT_TRUE(reply.value(QStringLiteral("ok")).toBool());
    // Once both finish the pending count is back to zero, so a fourth request of the same size
    // fits again.
    EXPECT_TRUE(WaitFor([&] { return PendingBytes() == 0; }));
    RawLink fourth(m_server.port());
    fourth.send(big);
    ASSERT_TRUE(fourth.read(&reply));
    EXPECT_TRUE(reply.value(QStringLiteral("ok")).toBool());
}

TEST_F(WireLimitsTest, ARequestNotFinishedInTimeEndsItsLinkAndASilentLinkStays)
{
    SessionLimits limits;
    // Only a frame that has begun is timed; the silent client below sends nothing between calls.
    limits.frameTimeoutMs = 200;
    SetSessionLimits(limits);
    auto silent = Connect();
    EXPECT_EQ(silent->call(QStringLiteral("getzt")), QStringLiteral("默认帐套"));

    RawLink abandoned(m_server.port());
    ASSERT_TRUE(abandoned.connected());
    const QByteArray frame = Wire::EncodeFrame(CallRequest(QStringLiteral("getzt")));
    // Two bytes short leaves a frame begun but never finished, so the server ends this link once
    // 200 ms pass.
    abandoned.send(frame.left(frame.size() - 2));
    EXPECT_TRUE(abandoned.ended());
    // Only the silent client's session remains, and the abandoned link's held bytes are released.
    EXPECT_TRUE(WaitFor([&] { return m_server.sessionCount() == 1 && PendingBytes() == 0; }));
    // Silence between whole requests is no unfinished request.
    EXPECT_EQ(silent->call(QStringLiteral("getzt")), QStringLiteral("默认帐套"));
}

TEST_F(WireLimitsTest, AConnectionBeyondTheMostSessionsIsToldWhyAndClosed)
{
    SessionLimits limits;
    limits.maxSessions = 3;
    SetSessionLimits(limits);
    std::vector<std::unique_ptr<WireClient>> clients;
    for (int i = 0; i < 3; ++i) {
        clients.push_back(Connect());
        EXPECT_EQ(clients.back()->call(QStringLiteral("getzt")), QStringLiteral("默认帐套"));
    }
    // This fourth link skips the login, so its first call is where the server's answer shows.
    auto refused = ConnectWithoutLogin();
    try {
        // The refusal must come back as an answer with text (ServerError); a LinkError means the
        // link closed with no words.
        refused->call(QStringLiteral("getzt"));
        ADD_FAILURE() << "a fourth session was served";
    } catch (const ServerError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("应用服务器的连接已满（最多 3 个），请稍后再连接。"));
    } catch (const LinkError& e) {
        ADD_FAILURE() << "no answer: " << e.text().toStdString();
    }
    // After telling why, the server has closed the link, so a second call fails on the link
    // itself.
    EXPECT_THROW(refused->call(QStringLiteral("getzt")), LinkError);
    EXPECT_EQ(m_server.refusedCount(), 1);

    clients.front()->close();
    // The freed place counts only once the server has seen the session go; connecting earlier
    // could still be refused.
    ASSERT_TRUE(WaitFor([&] { return m_server.sessionCount() == 2; }));
    auto later = Connect();
    EXPECT_EQ(later->call(QStringLiteral("getzt")), QStringLiteral("默认帐套"));
}

TEST_F(WireLimitsTest, ALinkThatDoesNotCompleteItsFirstRequestInTimeIsClosed)
{
    SessionLimits limits;
    limits.firstRequestTimeoutMs = 300;
    SetSessionLimits(limits);
    const QByteArray frame = Wire::EncodeFrame(CallRequest(QStringLiteral("getzt")));
    struct Case {
        const char* what;
        QByteArray sent;
    };
    // Four ways to stop short of a first whole frame, from no bytes at all to all but the last
    // byte.
    const Case cases[] = {
        { "nothing", QByteArray() },
        { "one byte", frame.left(1) },
        { "a length", frame.left(4) },
        { "all but the last byte", frame.left(frame.size() - 1) },
    };
    std::vector<std::unique_ptr<RawLink>> links;
    for (const Case& c : cases) {
        for (int i = 0; i < 5; ++i) {
            links.push_back(std::make_unique<RawLink>(m_server.port()));
            ASSERT_TRUE(links.back()->connected());
            links.back()->send(c.sent);
        }
    }
    // A link whose first request came whole may then stay silent.
    auto greeted = Connect();
    EXPECT_EQ(greeted->call(QStringLiteral("getzt")), QStringLiteral("默认帐套"));
    for (size_t i = 0; i < links.size(); ++i)
        EXPECT_TRUE(links[i]->ended()) << cases[i / 5].what;
    EXPECT_TRUE(WaitFor([&] { return m_server.sessionCount() == 1 && PendingBytes() == 0; }));
    // 600 ms is twice the 300 ms first-request limit: a link that completed its first request is
    // not closed for silence afterwards.
    QThread::msleep(600);
    EXPECT_EQ(greeted->call(QStringLiteral("getzt")), QStringLiteral("默认帐套"));
    auto later = Connect();
    EXPECT_EQ(later->call(QStringLiteral("getzt")), QStringLiteral("默认帐套"));
}

TEST_F(WireLimitsTest, AnAddressBeyondItsMostConnectionsIsRefusedWhileOthersAreServed)
{
    SessionLimits limits;
    limits.maxPerAddress = 3;
    SetSessionLimits(limits);
    // Another loopback address, so its per-address count is apart from the fixture's clients on
    // 127.0.0.1.
    const QHostAddress crowded(QStringLiteral("127.0.0.2"));
    const QByteArray request = Wire::EncodeFrame(CallRequest(QStringLiteral("getzt")));
    auto served = [&](RawLink& link) {
        link.send(request);
        QCborMap reply;
        return link.read(&reply) && reply.value(QStringLiteral("ok")).toBool();
    };
    std::vector<std::unique_ptr<RawLink>> links;
    for (int i = 0; i < 3; ++i) {
        links.push_back(std::make_unique<RawLink>(m_server.port(), crowded));
        ASSERT_TRUE(links.back()->connected());
        EXPECT_TRUE(served(*links.back())) << i;
    }
    // The fourth link from the crowded address is told why without sending anything, then closed.
    RawLink beyond(m_server.port(), crowded);
    ASSERT_TRUE(beyond.connected());
    QCborMap reply;
    ASSERT_TRUE(beyond.read(&reply));
    EXPECT_EQ(reply.value(QStringLiteral("error")).toString(), QStringLiteral("应用服务器的连接已满：来自 127.0.0.2 的连接最多 3 个，请稍后再连接。"));
    EXPECT_TRUE(beyond.ended());

    // Other addresses are served meanwhile.
    RawLink neighbour(m_server.port(), QHostAddress(QStringLiteral("127.0.0.3")));
    EXPECT_TRUE(served(neighbour));
    auto client = Connect();
    EXPECT_EQ(client->call(QStringLiteral("getzt")), QStringLiteral("默认帐套"));

    // A connection of the crowded address that ends makes room for another.
    links.front().reset();
    // Four remain: two crowded links, the neighbour and the client. The refused link was never
    // counted, and the first crowded link has just ended.
    ASSERT_TRUE(WaitFor([&] { return m_server.sessionCount() == 4; }));
    RawLink again(m_server.port(), crowded);
    EXPECT_TRUE(served(again));
}

TEST_F(WireLimitsTest, ErrorsQuoteOnlyAShortPrefixAndNameAMissingStatement)
{
    auto client = Connect();
    const QString huge(1000000, QLatin1Char('m'));
    try {
        client->call(huge);
        ADD_FAILURE() << "no error";
    } catch (const ServerError& e) {
        // A million-character name comes back cut to its first 40 characters and an ellipsis.
        EXPECT_EQ(e.text(), QStringLiteral("没有名为 %1… 的方法").arg(QString(40, QLatin1Char('m'))));
    }
    // An empty text and one of only blanks both count as no SQL, for open and exec alike.
    for (const QString& sql : { QString(), QStringLiteral("  \n ") }) {
        try {
            client->open(1, sql);
            ADD_FAILURE() << "open without SQL answered";
        } catch (const ServerError& e) {
            EXPECT_EQ(e.text(), QStringLiteral("请求中没有要执行的 SQL 语句"));
        }
        try {
            client->exec(2, sql);
            ADD_FAILURE() << "exec without SQL answered";
        } catch (const ServerError& e) {
            EXPECT_EQ(e.text(), QStringLiteral("请求中没有要执行的 SQL 语句"));
        }
    }
    // The errors left the link serving.
    EXPECT_EQ(client->call(QStringLiteral("getzt")), QStringLiteral("默认帐套"));
}

// ---- the start

class BuildSweepTest : public DataFolderFixture { };

TEST_F(BuildSweepTest, HalfBuiltDatabasesOfEndedProcessesAreSweptAtStart)
{
    // A pid that no process has now.
    pid_t gone = 4000000;
    // kill with signal 0 only tests for the process. Success or EPERM means one exists, so the
    // loop counts down to a pid with none.
    while (::kill(gone, 0) == 0 || errno == EPERM)
        --gone;
    // The pid stands before the dash in each name. The dead pid's files are expected gone, and the
    // test process's own is kept because it is alive.
    const QString dead = QStringLiteral("deroziv_backup.db.%1-0.building").arg(gone);
    const QString live = QStringLiteral("deroziv_backup.db.%1-3.building").arg(QCoreApplication::applicationPid());
    // notes.building.txt holds .building inside its name but not at the end, and it must survive
    // the sweep.
    const QStringList made { dead, dead + QStringLiteral("-journal"), live, QStringLiteral("notes.building.txt") };
    for (const QString& name : made) {
        QFile f(QDir(DataDir()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ServerStartup startup;
    ASSERT_EQ(startup.Run({}).status, StartupReport::Started);
    EXPECT_FALSE(QFile::exists(QDir(DataDir()).filePath(dead)));
    EXPECT_FALSE(QFile::exists(QDir(DataDir()).filePath(dead + QStringLiteral("-journal"))));
    EXPECT_TRUE(QFile::exists(QDir(DataDir()).filePath(live))) << "its builder is still at work";
    EXPECT_TRUE(QFile::exists(QDir(DataDir()).filePath(QStringLiteral("notes.building.txt"))));
}

} // namespace
