// The connections of sessions on one account set: the methods that write run
// on writing connections that share one page cache, so one counter's sale does
// not make the next counter read its pages again; a file made anew under the
// same name is written through a cache of its own; closing a session brings
// the planner's statistics up to date, and lets go of what the session held
// at once, without waiting for the write gate.
#include "salesclerk.h"

#include "session/methods.h"
#include "session/sessionconnections.h"
#include "sqlitehandle.h"

#include <sqlite3.h>

#include <atomic>
#include <thread>

namespace {

const QString Db = QStringLiteral("deroziv");

class SessionConnections : public SalesShopServer {
protected:
    void beforeStart() override
    {
        SalesShopServer::beforeStart();
        RegisterAllMethods();
    }

    void TearDown() override
    {
        for (int i = 0; i < int(m_sessions.size()); ++i) {
            CloseSessionConnections(*m_sessions[i], Name(i));
            m_sessions[i]->db = QSqlDatabase();
            QSqlDatabase::removeDatabase(Name(i));
        }
        m_sessions.clear();
        SalesShopServer::TearDown();
    }

    static QString Name(int i) { return QStringLiteral("session-under-test-%1").arg(i); }

    // A session on the set as the server opens one for a client.
    Session& OpenSession()
    {
        auto s = std::make_unique<Session>();
        s->SessionUser = QStringLiteral("超级用户");
        s->SessionDate = QStringLiteral("2024-03-01");
        QString error;
        EXPECT_TRUE(OpenSessionConnections(*s, BusinessDbPath(Db), Name(int(m_sessions.size())), &error)) << error.toStdString();
        m_sessions.push_back(std::move(s));
        return *m_sessions.back();
    }

    static QString Call(Session& s, const QString& method, const QStringList& args)
    {
        const MethodFn* fn = FindMethod(method);
        return fn ? (*fn)(s, args) : QStringLiteral("no method ") + method;
    }

    // A 3-line retail sale saved and audited through the method table, as a
    // client's calls reach it; answers the audit's reply.
    static QString Sell(Session& s)
    {
        const QString head = QStringLiteral("djtype=^=零售单|^|rq=^=2024-03-01|^|ifcheck=^=false|^|ifrollback=^=false|^|chstoreid=^=1"
                                            "|^|customerid=^=0|^|cjmoney=^=62.75|^|sfmoney=^=62.75|^|subjectid=^=0");
        const QString lines = QStringLiteral("goodsid=^=1|^|number=^=1|^|price=^=9.5|^|je=^=9.5|^|zk=^=1&^&"
                                             "goodsid=^=2|^|number=^=2|^|price=^=12|^|je=^=24|^|zk=^=1&^&"
                                             "goodsid=^=3|^|number=^=1|^|price=^=29.25|^|je=^=29.25|^|zk=^=1");
        const QString id = Call(s, QStringLiteral("writecheckinfo"),
            { QStringLiteral("零售单录入"), QStringLiteral("添加"), QString(), head, lines, QStringLiteral("true"), QStringLiteral("false") });
        if (id.toLongLong() <= 0)
            return QStringLiteral("save: ") + id;
        return Call(s, QStringLiteral("shcheck"), { QStringLiteral("零售单"), id, QStringLiteral("审核"), QStringLiteral("yes") });
    }

    // Pages the session's connections read from the file (or its log) since
    // the last look, because their page cache did not hold them.
    static int PagesReadAgain(Session& s)
    {
        int total = 0;
        for (QSqlDatabase* conn : { &s.db, &s.writer }) {
            if (sqlite3* handle = SqliteHandle(*conn)) {
                int now = 0, high = 0;
                sqlite3_db_status(handle, SQLITE_DBSTATUS_CACHE_MISS, &now, &high, 1);
                total += now;
            }
        }
        return total;
    }

    std::vector<std::unique_ptr<Session>> m_sessions;
};

} // namespace

TEST_F(SessionConnections, CountersSellingInTurnReadNoPageAgain)
{
    Session& first = OpenSession();
    Session& second = OpenSession();
    // Both counters have sold before: every page a sale needs has been read.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(Sell(first), QStringLiteral("true"));
        ASSERT_EQ(Sell(second), QStringLiteral("true"));
    }
    PagesReadAgain(first);
    PagesReadAgain(second);
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(Sell(first), QStringLiteral("true"));
        ASSERT_EQ(Sell(second), QStringLiteral("true"));
    }
    EXPECT_EQ(PagesReadAgain(first) + PagesReadAgain(second), 0)
        << "a sale read again the pages that the other counter's sale left valid";
    EXPECT_EQ(One(Db, QStringLiteral("select count(*) from maincheck where ifcheck='true'")).toInt(), 14);
}

TEST_F(SessionConnections, ASetFileMadeAnewIsWrittenThroughACacheOfItsOwn)
{
    Session& before = OpenSession();
    ASSERT_EQ(Sell(before), QStringLiteral("true"));
    // The file goes while a session still has it open, and a new one takes
    // its name.
    for (const char* suffix : { "", "-wal", "-shm" })
        QFile::remove(BusinessDbPath(Db) + QLatin1String(suffix));
    MakeSetDb(Db);
    for (const QString& sql : SalesShopSql())
        Exec(Db, sql);

    Session& after = OpenSession();
    ASSERT_EQ(Sell(after), QStringLiteral("true"));
    EXPECT_EQ(One(Db, QStringLiteral("select count(*) from maincheck")).toInt(), 1);
    EXPECT_EQ(One(Db, QStringLiteral("select kcnumber from storegoods where id=2")).toDouble(), 100000 - 2);
}

TEST_F(SessionConnections, ClosingASessionBringsThePlannerStatisticsUpToDate)
{
    Session& s = OpenSession();
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Sell(s), QStringLiteral("true"));
    // A report over the lines of one goods item plans with their index.
    QSqlQuery report = RunTestSql(s.db, QStringLiteral("select count(*) from detailcheck where goodsid=?"), { 2 });
    ASSERT_TRUE(report.next());
    report = QSqlQuery();
    EXPECT_EQ(One(Db, QStringLiteral("select count(*) from sqlite_master where name='sqlite_stat1'")).toInt(), 0);

    CloseSessionConnections(s, Name(0));
    EXPECT_GT(One(Db, QStringLiteral("select count(*) from sqlite_stat1 where idx='detailcheck_goodsid'")).toInt(), 0);
}

TEST_F(SessionConnections, ASessionThatEndsLetsGoAtOnceWithoutWaitingForTheWriteGate)
{
    Session& s = OpenSession();
    // The session holds a write lock on the file, as a statement cut off by
    // the session's end would.
    RunTestSql(s.db, QStringLiteral("BEGIN IMMEDIATE"));
    RunTestSql(s.db, QStringLiteral("update goods set name=name where id=1"));
    // Meanwhile another session has the write gate, waiting for that lock.
    std::atomic<bool> letGo { false }, holding { false };
    std::thread writer([&] {
        WriteGate::Pass turn(GateKeyOf(s.db));
        holding = true;
        while (!letGo)
            QThread::msleep(5);
    });
    ASSERT_TRUE(WaitFor([&] { return holding.load(); }));
    std::atomic<bool> closed { false };
    std::thread closing([&] {
        CloseSessionConnections(s, Name(0));
        closed = true;
    });
    EXPECT_TRUE(WaitFor([&] { return closed.load(); }));
    // Its lock is gone: the writer with the gate can write.
    EXPECT_TRUE(WriteLockFree(Db));
    letGo = true;
    writer.join();
    closing.join();
}
