// The bounds of a client's statement: it ends with a clear text when its
// time is up, as soon as its client hangs up, when it would make a value
// beyond the length limit or need more memory than one statement may have,
// and when its answer grows beyond what a client takes in one frame or is
// not read within its time; its parts on other threads end with it. A
// client may not begin or end a transaction, nor send several statements at
// once, so nothing it sends holds the file past its call; a statement it
// sends through exec that only reads takes no turn at the write gate.
#include "salesclerk.h"

#include "storage/clientbounds.h"
#include "queries/clientsql.h"
#include "session/sessionconnections.h"
#include "storage/sessionlimits.h"
#include "queries/snapshotreaders.h"

#include <QTcpSocket>

#include <sqlite3.h>

#include <atomic>
#include <thread>

namespace {

const QString Db = QStringLiteral("deroziv");

const QString EndlessRead = QStringLiteral("with recursive c(x) as (select 1 union all select x+1 from c) select max(x) from c");
const QString CrossJoin = QStringLiteral("select count(*) from systemset a, systemset b, systemset c, systemset d, systemset e, systemset f");
const QString EndlessWrite
    = QStringLiteral("UPDATE goods SET name=name WHERE id=(WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c) SELECT max(x) FROM c)");

// The text a statement bounded to ms answers when its time is up.
QString TimeUpText(int ms)
{
    return ClientBounds::Bound(ms, -1).Text(ClientBounds::Stop::TimeUp);
}
QString StopText(ClientBounds::Stop why) { return ClientBounds::Bound(0, -1).Text(why); }

// A link that sends a request and reads whole frames, or hangs up.
class RawLink {
public:
    explicit RawLink(quint16 port)
    {
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        m_connected = m_socket.waitForConnected(5000);
        if (m_connected) { // logged in, as every client's link
            m_socket.write(LoginFrame());
            QCborMap answer;
            m_connected = read(&answer) && answer.value(QStringLiteral("result")).toString() == QLatin1String("true");
        }
    }
    bool connected() const { return m_connected; }
    void send(const QCborMap& request)
    {
        m_socket.write(Wire::EncodeFrame(request));
        while (m_socket.bytesToWrite() > 0 && m_socket.waitForBytesWritten(5000)) { }
    }
    // The next whole frame; false when the link ended (or nothing came in
    // waitMs) first.
    bool read(QCborMap* message, int waitMs = 20000)
    {
        for (;;) {
            if (Wire::TakeFrame(m_buffer, message) == Wire::FrameState::Complete)
                return true;
            if (m_socket.bytesAvailable() == 0 && !m_socket.waitForReadyRead(waitMs))
                return false;
            m_buffer.append(m_socket.readAll());
        }
    }
    void hangUp() { m_socket.abort(); }

private:
    QTcpSocket m_socket;
    QByteArray m_buffer;
    bool m_connected = false;
};

QCborMap Request(const QString& op, const QString& sql, bool batched = false)
{
    QCborMap request { { QStringLiteral("op"), op }, { QStringLiteral("provider"), 1 }, { QStringLiteral("sql"), sql } };
    if (batched)
        request.insert(QStringLiteral("batched"), true);
    return request;
}

class ClientBoundsTest : public SalesShopServer {
protected:
    void TearDown() override
    {
        SalesShopServer::TearDown();
        SetSessionLimits(SessionLimits());
    }

    static void Bound(int readMs, int writeMs)
    {
        SessionLimits limits;
        limits.statementTimeoutMs = readMs;
        limits.writeTimeoutMs = writeMs;
        SetSessionLimits(limits);
    }

    // The error a request answers; empty when it went through.
    static QString ErrorOf(WireClient& client, const QString& op, const QString& sql)
    {
        try {
            if (op == QLatin1String("open"))
                client.open(1, sql);
            else if (op == QLatin1String("exec"))
                client.exec(1, sql);
            else
                client.call(op, { sql, QString() });
        } catch (const ServerError& e) {
            return e.text();
        }
        return QString();
    }
};

} // namespace

TEST_F(ClientBoundsTest, AStatementEndsWithItsTextWhenItsTimeIsUp)
{
    Bound(400, 200);
    auto client = Connect();
    SalesClerk clerk;
    ASSERT_TRUE(clerk.Open(m_server.port()));
    struct Case {
        const char* what;
        QString op;
        QString sql;
        QString text;
    };
    const Case cases[] = {
        { "an endless read", QStringLiteral("open"), EndlessRead, TimeUpText(400) },
        { "a six-way cross join", QStringLiteral("open"), CrossJoin, TimeUpText(400) },
        { "an endless change, under the shorter bound of a write", QStringLiteral("exec"), EndlessWrite, TimeUpText(200) },
        { "the endless select of a draft", QStringLiteral("makejhthd_query"), EndlessRead, TimeUpText(400) },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorOf(*client, c.op, c.sql), c.text) << c.what;
        // The session goes on, holding nothing, and the counters save.
        EXPECT_EQ(client->open(1, QStringLiteral("select count(*) from goods")).rows.value(0).value(0).toInt(), 3) << c.what;
        EXPECT_TRUE(WriteLockFree(Db)) << c.what;
        EXPECT_GT(clerk.Save(1).toLongLong(), 0) << c.what;
    }
}

TEST_F(ClientBoundsTest, AStatementEndsAsSoonAsItsClientHangsUp)
{
    Bound(600000, 600000);
    SalesClerk clerk;
    ASSERT_TRUE(clerk.Open(m_server.port()));
    const struct {
        const char* what;
        QString op;
        QString sql;
    } cases[] = {
        { "an endless read", QStringLiteral("open"), EndlessRead },
        { "a six-way cross join", QStringLiteral("open"), CrossJoin },
        { "an endless change", QStringLiteral("exec"), EndlessWrite },
    };
    for (const auto& c : cases) {
        {
            RawLink attacker(m_server.port());
            ASSERT_TRUE(attacker.connected());
            ASSERT_TRUE(WaitFor([&] { return m_server.sessionCount() == 2; }));
            attacker.send(Request(c.op, c.sql));
            QThread::msleep(300); // the statement is under way
            attacker.hangUp();
        }
        // Its session ends: the statement no longer runs, and a counter's
        // save goes through.
        EXPECT_TRUE(WaitFor([&] { return m_server.sessionCount() == 1; }, 20000)) << c.what;
        EXPECT_GT(clerk.Save(1).toLongLong(), 0) << c.what;
    }
}

TEST_F(ClientBoundsTest, TransactionStatementsAreRefusedAndNothingIsHeldAfterACall)
{
    auto client = Connect();
    const struct {
        QString op;
        QString sql;
    } cases[] = {
        { QStringLiteral("exec"), QStringLiteral("BEGIN") },
        { QStringLiteral("exec"), QStringLiteral("BEGIN IMMEDIATE") },
        { QStringLiteral("exec"), QStringLiteral("BEGIN EXCLUSIVE TRANSACTION") },
        { QStringLiteral("exec"), QStringLiteral("SAVEPOINT held") },
        { QStringLiteral("exec"), QStringLiteral("RELEASE held") },
        { QStringLiteral("exec"), QStringLiteral("COMMIT") },
        { QStringLiteral("exec"), QStringLiteral("END") },
        { QStringLiteral("exec"), QStringLiteral("ROLLBACK") },
        { QStringLiteral("exec"), QStringLiteral("ROLLBACK TO held") },
        { QStringLiteral("open"), QStringLiteral("BEGIN") },
        { QStringLiteral("open"), QStringLiteral("SAVEPOINT held") },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorOf(*client, c.op, c.sql), ClientSql::TransactionRefusedText()) << c.sql.toStdString();
        // A change after it commits on its own, and the file is free.
        EXPECT_EQ(client->exec(1, QStringLiteral("update goods set name=name where id=1")), 1) << c.sql.toStdString();
        EXPECT_TRUE(WriteLockFree(Db)) << c.sql.toStdString();
    }
}

TEST_F(ClientBoundsTest, TextsOfSeveralStatementsAreRefusedInWords)
{
    auto client = Connect();
    const struct {
        QString op;
        QString sql;
    } cases[] = {
        { QStringLiteral("exec"), QStringLiteral("SELECT 1; BEGIN IMMEDIATE") },
        { QStringLiteral("open"), QStringLiteral("SELECT 1; BEGIN IMMEDIATE") },
        { QStringLiteral("exec"), QStringLiteral("update goods set name='改' where id=1; delete from goods") },
        { QStringLiteral("open"), QStringLiteral("select name from goods; select 1") },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorOf(*client, c.op, c.sql), ClientSql::SeveralRefusedText()) << c.sql.toStdString();
        EXPECT_TRUE(WriteLockFree(Db)) << c.sql.toStdString();
    }
    EXPECT_EQ(One(Db, QStringLiteral("select group_concat(name, ',') from (select name from goods order by id)")).toString(),
              QStringLiteral("镜架A,镜片B,护理液C"));
}

// One statement followed by comments, blanks or empty statements is one
// statement; a second one after them is refused as before.
TEST_F(ClientBoundsTest, OneStatementFollowedByCommentsOrEmptyStatementsRuns)
{
    auto client = Connect();
    Exec(Db, QStringLiteral("insert into news (id, content) values (7, 'x')"));
    const struct {
        QString op;
        QString sql;
        bool runs;
    } cases[] = {
        { QStringLiteral("exec"), QStringLiteral("DELETE FROM news WHERE id=-1; -- done"), true },
        { QStringLiteral("exec"), QStringLiteral("DELETE FROM news WHERE id=-1;;"), true },
        { QStringLiteral("exec"), QStringLiteral("DELETE FROM news WHERE id=-1; /* end */"), true },
        { QStringLiteral("exec"), QStringLiteral("DELETE FROM news WHERE id=-1 ; ; \n -- one\n /* two; three */ ;\n"), true },
        { QStringLiteral("exec"), QStringLiteral("update goods set name='a;b -- c' where id=1; -- done"), true },
        { QStringLiteral("open"), QStringLiteral("select content from news where id=7; -- done"), true },
        { QStringLiteral("open"), QStringLiteral("select ';' || content from news where id=7;; /* end */"), true },
        { QStringLiteral("exec"), QStringLiteral("DELETE FROM news WHERE id=-1; -- done\nDELETE FROM news"), false },
        { QStringLiteral("exec"), QStringLiteral("DELETE FROM news WHERE id=-1; /* end */ DELETE FROM news"), false },
        { QStringLiteral("exec"), QStringLiteral("DELETE FROM news WHERE id=-1;; DELETE FROM news;"), false },
        { QStringLiteral("open"), QStringLiteral("select 1; -- x\n select 2; -- y"), false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorOf(*client, c.op, c.sql), c.runs ? QString() : ClientSql::SeveralRefusedText()) << c.sql.toStdString();
        EXPECT_TRUE(WriteLockFree(Db)) << c.sql.toStdString();
    }
    // The change ran, and nothing of the second statements did.
    EXPECT_EQ(One(Db, QStringLiteral("select name from goods where id=1")).toString(), QStringLiteral("a;b -- c"));
}

TEST_F(ClientBoundsTest, AReadSentThroughExecTakesNoTurnAtTheWriteGate)
{
    QString key;
    Direct(Db, [&](QSqlDatabase& d) { key = GateKeyOf(d); });
    const quint16 port = m_server.port();
    const struct {
        QString sql;
        bool writes;
    } cases[] = {
        { QStringLiteral("select count(*) from goods"), false },
        { QStringLiteral("with recursive c(x) as (select 1 union all select x+1 from c where x<1000) select max(x) from c"), false },
        { QStringLiteral("update goods set name=name where id=1"), true },
    };
    for (const auto& c : cases) {
        std::atomic<bool> ready { false }, go { false }, answered { false };
        QString error;
        std::thread sender([&] {
            WireClient client;
            const bool linked = client.connectTo(QStringLiteral("127.0.0.1"), port, 5000);
            if (linked)
                LogIn(client);
            error = linked ? ErrorOf(client, QStringLiteral("open"), QStringLiteral("select 1")) : QStringLiteral("no link");
            ready = true;
            while (!go)
                QThread::msleep(1);
            if (linked)
                error += ErrorOf(client, QStringLiteral("exec"), c.sql);
            answered = true;
        });
        // The client's session is open; a counter's save holds the gate
        // meanwhile.
        ASSERT_TRUE(WaitFor([&] { return ready.load(); }));
        auto held = std::make_unique<WriteGate::Pass>(key);
        go = true;
        if (c.writes) {
            QThread::msleep(500);
            EXPECT_FALSE(answered) << c.sql.toStdString();
        } else {
            EXPECT_TRUE(WaitFor([&] { return answered.load(); })) << c.sql.toStdString();
        }
        held.reset();
        sender.join();
        EXPECT_EQ(error, QString()) << c.sql.toStdString();
    }
}

TEST_F(ClientBoundsTest, AValueBeyondTheLengthLimitIsRefused)
{
    // Time enough for the largest of them to be built on a busy machine:
    // only the length limit ends them.
    Bound(600000, 600000);
    auto client = Connect();
    const QString tooBig = ClientBounds::ErrorText(SQLITE_TOOBIG);
    const struct {
        QString op;
        QString sql;
    } cases[] = {
        { QStringLiteral("open"), QStringLiteral("SELECT length(randomblob(1000000000))") },
        { QStringLiteral("open"), QStringLiteral("SELECT length(printf('%.*c', 1000000000, 'x'))") },
        { QStringLiteral("open"), QStringLiteral("SELECT zeroblob(70000000)") },
        { QStringLiteral("exec"), QStringLiteral("update goods set name=printf('%.*c', 70000000, 'x') where id=1") },
        { QStringLiteral("exec"),
          QStringLiteral("update goods set name=(select format('%s%s%s', x, x, x) from (select hex(randomblob(12000000)) as x)) where id=1") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(*client, c.op, c.sql), tooBig) << c.sql.toStdString();
    EXPECT_EQ(One(Db, QStringLiteral("select name from goods where id=1")).toString(), QStringLiteral("镜架A"));
    // A value within the limit is answered.
    const Wire::RowSet within = client->open(1, QStringLiteral("select length(randomblob(1000000))"));
    EXPECT_EQ(within.rows.value(0).value(0).toLongLong(), 1000000);
}

TEST_F(ClientBoundsTest, AChangeThatWouldWriteMoreThanOneStatementMayEndsAndLeavesNothing)
{
    // Time enough for any of them: only what they write ends them.
    Bound(600000, 600000);
    auto client = Connect();
    SalesClerk clerk;
    ASSERT_TRUE(clerk.Open(m_server.port()));
    // What a client's statement may add: the lines of a draft.
    Exec(Db, QStringLiteral("insert into maincheck (id, djtype, rq, ifcheck, ifrollback) values (900, '零售单', '2024-03-01', 'false', 'false')"));
    Exec(Db, QStringLiteral("insert into detailcheck (id, checkid, spxq) values (1, 900, 'x')"));
    const QString lines = QStringLiteral("select count(*) || ':' || sum(length(spxq)) from detailcheck where checkid=900");
    const QString names = QStringLiteral("select count(*) from goods where name in ('镜架A', '镜片B', '护理液C')");
    const struct {
        const char* what;
        QString sql;
    } cases[] = {
        { "three rows of 30 MB zeroblobs",
          QStringLiteral("insert into detailcheck (checkid, spxq) select 900, zeroblob(30000000) from (with recursive c(x) as (select 1 union all "
                         "select x+1 from c where x<3) select x from c)") },
        { "every goods name a 40 MB randomblob", QStringLiteral("update goods set name=randomblob(40000000)") },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorOf(*client, QStringLiteral("exec"), c.sql), StopText(ClientBounds::Stop::Written)) << c.what;
        // Nothing of it stayed, the file holds nothing, and the next
        // changes go through.
        EXPECT_EQ(One(Db, names).toInt(), 3) << c.what;
        EXPECT_EQ(One(Db, lines).toString(), QStringLiteral("1:1")) << c.what;
        EXPECT_TRUE(WriteLockFree(Db)) << c.what;
        EXPECT_GT(clerk.Save(1).toLongLong(), 0) << c.what;
        EXPECT_EQ(client->exec(1, QStringLiteral("update goods set name=name where id=1")), 1) << c.what;
    }
    // Rows saved through apply are one statement: five messages of 15 MB,
    // in a request the server takes.
    SessionLimits large = CurrentSessionLimits();
    large.maxRequestBytes = 128 * 1024 * 1024;
    large.pendingBudgetBytes = 4 * large.maxRequestBytes;
    SetSessionLimits(large);
    QList<Wire::ApplyRow> rows;
    for (int i = 0; i < 5; ++i)
        rows.append({ Wire::ApplyRow::Insert, 10 + i,
                      { { QStringLiteral("checkid"), 900 }, { QStringLiteral("spxq"), QString(15000000, QLatin1Char('x')) } } });
    try {
        client->apply(1, QStringLiteral("detailcheck"), QStringLiteral("id"), rows);
        ADD_FAILURE() << "the rows were saved";
    } catch (const ServerError& e) {
        EXPECT_EQ(e.text(), StopText(ClientBounds::Stop::Written));
    }
    EXPECT_EQ(One(Db, lines).toString(), QStringLiteral("1:1"));
    EXPECT_TRUE(WriteLockFree(Db));
    EXPECT_GT(clerk.Save(1).toLongLong(), 0);
    // A change of some MB is written.
    EXPECT_EQ(client->exec(1, QStringLiteral("update detailcheck set spxq=zeroblob(20000000) where id=1")), 1);
    EXPECT_EQ(One(Db, QStringLiteral("select length(spxq) from detailcheck where id=1")).toLongLong(), 20000000);
    EXPECT_EQ(One(Db, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

TEST_F(ClientBoundsTest, AStatementThatWouldNeedMoreMemoryThanOneMayHaveEnds)
{
    ASSERT_TRUE(ClientBounds::CountsMemory());
    auto client = Connect();
    // Each value is within the length limit; together they are not.
    QStringList columns;
    for (int i = 0; i < 6; ++i)
        columns << QStringLiteral("randomblob(60000000) as b%1").arg(i);
    EXPECT_EQ(ErrorOf(*client, QStringLiteral("open"), QStringLiteral("select ") + columns.join(QLatin1Char(','))),
              StopText(ClientBounds::Stop::Memory));
    EXPECT_EQ(client->open(1, QStringLiteral("select count(*) from goods")).rows.value(0).value(0).toInt(), 3);
}

TEST_F(ClientBoundsTest, AnAnswerBeyondOneFrameIsRefusedAndOneNobodyReadsEndsInTime)
{
    {
        // Asked in one frame: 300 MB of rows, each within every limit, and
        // time enough to make them: the statement's time, however long a
        // busy machine takes to make them; the server answers within it.
        RawLink link(m_server.port());
        ASSERT_TRUE(link.connected());
        link.send(Request(QStringLiteral("open"),
                          QStringLiteral("with recursive c(x) as (select 1 union all select x+1 from c where x<10) select randomblob(30000000) from c")));
        QCborMap reply;
        ASSERT_TRUE(link.read(&reply, CurrentSessionLimits().statementTimeoutMs + 20000));
        EXPECT_EQ(reply.value(QStringLiteral("error")).toString(), StopText(ClientBounds::Stop::Answer));
    }
    Bound(500, 500);
    {
        // Asked in batches by a client that reads nothing while the server
        // sends: the frames it has not read end the statement in its time.
        RawLink link(m_server.port());
        ASSERT_TRUE(link.connected());
        link.send(Request(QStringLiteral("open"), QStringLiteral("with recursive c(x) as (select 1 union all select x+1 from c) select randomblob(1000000) from c"), true));
        QThread::msleep(1500);
        QCborMap reply;
        int frames = 0;
        while (link.read(&reply) && reply.value(QStringLiteral("more")).toBool())
            ++frames;
        EXPECT_GT(frames, 0);
        EXPECT_EQ(reply.value(QStringLiteral("error")).toString(), TimeUpText(500));
    }
    auto client = Connect();
    EXPECT_EQ(client->open(1, QStringLiteral("select count(*) from goods")).rows.value(0).value(0).toInt(), 3);
}

TEST_F(ClientBoundsTest, ThePartsOfAStatementOnOtherThreadsEndWithIt)
{
    Bound(300, 300);
    Direct(Db, [&](QSqlDatabase& d) {
        ASSERT_TRUE(ClientSql::PrepareConnection(d));
        const ClientSql::Scope checked;
        const bool ran = SnapshotReaders::Run(d, 2, [](QSqlDatabase reader, int) {
            QSqlQuery q(reader);
            return q.exec(EndlessRead);
        });
        EXPECT_FALSE(ran);
        EXPECT_EQ(checked.failureText(QString()), TimeUpText(300));
    });
}

// Temporary space is bounded for all clients' statements together, not only
// for each: readers that spill at once end with their text once the sum
// would pass the bound, whatever their number, and the space a finished
// reader gave back is there for the next. Each keeps its own share.
namespace {

// The room the disk of the temporary files has in a test: a disk of its
// size, less what the statements spill on it.
std::atomic<qint64> g_diskRoom { qint64(1) << 50 };

qint64 DiskRoomLeft() { return g_diskRoom.load() - ClientBounds::SpilledAll(); }

// The bounds look at the test's disk while it lives.
struct TestDisk {
    explicit TestDisk(qint64 room) : before(ClientBounds::SetFreeLook(&DiskRoomLeft)) { g_diskRoom = room; }
    ~TestDisk() { ClientBounds::SetFreeLook(before); }
    ClientBounds::FreeLook before;
};

} // namespace

TEST(ClientSpillBounds, ReadersBeyondTheSharedBoundEndWithTheirText)
{
    using namespace ClientBounds;
    const qint64 mb = 1024 * 1024;
    const TestDisk roomy(qint64(1) << 50);
    const qint64 before = SpilledAll();
    auto reader = [] { return std::make_unique<Bound>(0, -1); };
    // As the file layer counts a statement's temporary files growing.
    auto spill = [](Bound& b, qint64 bytes, qint64 step) {
        for (qint64 done = 0; done < bytes; done += step)
            if (!b.Spill(qMin(step, bytes - done)))
                return false;
        return true;
    };
    std::vector<std::unique_ptr<Bound>> readers;
    for (int i = 0; i < 16; ++i)
        readers.push_back(reader());
    int ended = 0;
    for (auto& r : readers) {
        // Each wants 900 MB, within its own share.
        if (!spill(*r, 900 * mb, 64 * mb)) {
            ++ended;
            EXPECT_EQ(r->Stopped(), Stop::SpilledAll);
            EXPECT_EQ(r->Text(r->Stopped()),
                QStringLiteral("应用服务器上同时运行的查询所需的临时空间合计超过 2048 MB，该语句已中止；请稍后再试或缩小范围。"));
        }
        EXPECT_LE(SpilledAll() - before, kMaxSpilledAllBytes);
    }
    EXPECT_EQ(ended, 14) << "two readers fit the shared bound, each at 900 MB";
    // One reader alone still ends at its own share.
    readers.clear();
    EXPECT_EQ(SpilledAll(), before) << "the ended readers gave back all they held";
    auto alone = reader();
    EXPECT_FALSE(spill(*alone, 1100 * mb, 64 * mb));
    EXPECT_EQ(alone->Stopped(), Stop::Spilled);
    alone->Spill(-(kMaxSpilledBytes / (64 * mb)) * 64 * mb);
    alone.reset();
    // A finished reader's space is there for the next.
    auto first = reader(), second = reader();
    EXPECT_TRUE(spill(*first, 1000 * mb, 64 * mb));
    EXPECT_TRUE(spill(*second, 1000 * mb, 64 * mb));
    auto third = reader();
    EXPECT_FALSE(spill(*third, 100 * mb, 64 * mb));
    first->Spill(-1000 * mb); // its files closed
    auto fourth = reader();
    EXPECT_TRUE(spill(*fourth, 900 * mb, 64 * mb));
    first.reset();
    second.reset();
    third.reset();
    fourth.reset();
    EXPECT_EQ(SpilledAll(), before);
}

// A disk with less room than the bounds: a statement ends before its
// temporary files take the last of it, whatever it was allowed, and the
// disk keeps room for the counters' saves. Its text says why.
TEST(ClientSpillBounds, AStatementEndsBeforeItTakesTheRoomTheCountersKeep)
{
    using namespace ClientBounds;
    const qint64 mb = 1024 * 1024;
    const qint64 before = SpilledAll();
    const TestDisk small(700 * mb + before);
    auto spill = [](Bound& b, qint64 bytes, qint64 step) {
        qint64 done = 0;
        for (; done < bytes; done += step)
            if (!b.Spill(qMin(step, bytes - done)))
                break;
        return done;
    };
    qint64 lowest = DiskRoomLeft();
    {
        Bound reader(0, -1);
        // 4 MB at a time, as a sort's spill grows.
        for (qint64 done = 0; done < 1000 * mb && reader.Spill(4 * mb); done += 4 * mb)
            lowest = qMin(lowest, DiskRoomLeft());
        EXPECT_EQ(reader.Stopped(), Stop::DiskLow);
        EXPECT_EQ(reader.Text(reader.Stopped()),
            QStringLiteral("应用服务器的磁盘剩余空间不足，该语句所需的临时空间会占用录单所需的最后 256 MB，已中止；请清理应用服务器的磁盘或缩小范围后再试。"));
        EXPECT_GE(lowest, kKeptFreeBytes);
        EXPECT_GT(SpilledAll() - before, 300 * mb) << "it ran as far as the room allowed";
        // Others beside it find no room left.
        Bound second(0, -1), third(0, -1);
        EXPECT_EQ(spill(second, 100 * mb, 64 * mb), 0);
        EXPECT_EQ(spill(third, 100 * mb, 64 * mb), 0);
        EXPECT_EQ(second.Stopped(), Stop::DiskLow);
        EXPECT_EQ(third.Stopped(), Stop::DiskLow);
        EXPECT_GE(DiskRoomLeft(), kKeptFreeBytes);
    }
    EXPECT_EQ(SpilledAll(), before);
    // Once the room is back a statement runs.
    Bound after(0, -1);
    EXPECT_EQ(spill(after, 300 * mb, 4 * mb), 300 * mb);
    EXPECT_EQ(after.Stopped(), Stop::None);
}

// A client's statement that meets a full disk answers in the system's
// words, not SQLite's.
TEST(ClientSpillBounds, AFullDiskAnswersInTheSystemsWords)
{
    const ClientSql::Scope checked;
    EXPECT_EQ(checked.failureText(QStringLiteral("database or disk is full"), SQLITE_FULL),
        QStringLiteral("应用服务器的磁盘已满，该语句已中止；请清理应用服务器的磁盘后再试。"));
}
