// What an account set's file holds after its process dies without closing
// anything: every transaction that committed, whatever the sync setting,
// however large the transaction, and nothing of one that did not.
#include "schema.h"

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

// A connection through SQLite's own interface and files, to look at what
// the dead process left.
class Db {
public:
    explicit Db(const std::string& path)
    {
        EXPECT_EQ(sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
        Exec("PRAGMA busy_timeout=5000");
    }
    ~Db() { sqlite3_close(m_db); }
    void Exec(const std::string& sql)
    {
        char* message = nullptr;
        const int rc = sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &message);
        EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (message ? message : "");
        sqlite3_free(message);
    }
    std::string Text(const std::string& sql)
    {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
            return std::string("error: ") + sqlite3_errmsg(m_db);
        std::string v;
        if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0))
            v = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        else if (sqlite3_errcode(m_db) != SQLITE_OK && sqlite3_errcode(m_db) != SQLITE_DONE)
            v = std::string("error: ") + sqlite3_errmsg(m_db);
        sqlite3_finalize(stmt);
        return v;
    }

private:
    sqlite3* m_db = nullptr;
};

// Rows of about a kilobyte, in a table with an index, so that a transaction
// touches many pages.
void MakeTable(const std::string& path)
{
    Db db(path);
    db.Exec("PRAGMA journal_mode=WAL");
    db.Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT, n INTEGER NOT NULL DEFAULT 0)");
    db.Exec("CREATE INDEX t_v ON t (v)");
}

std::string AddRows(int first, int count)
{
    return "WITH RECURSIVE s(x) AS (SELECT " + std::to_string(first) + " UNION ALL SELECT x + 1 FROM s WHERE x < "
        + std::to_string(first + count - 1) + ") INSERT INTO t (id, v) SELECT x, printf('%08d', x) || hex(zeroblob(500)) FROM s";
}

// In a child process: opens the file as the server opens an account set
// (with the URI options given), sets the sync level, a page cache far
// smaller than the large transaction and no checkpoint, commits a few small
// transactions, then one that spills pages into the log and changes them
// again before it commits, one more small one, and kills itself at once.
[[noreturn]] void CommitThenDie(const QString& path, const char* sync, const QString& uriOptions)
{
    const auto fail = [](int code) { ::_exit(code); };
    QString error;
    QSqlDatabase db = OpenDatabaseFile(path, QStringLiteral("dying"), &error, uriOptions);
    if (!db.isOpen())
        fail(2);
    QSqlQuery q(db);
    // No checkpoint copies the log into the file in between, as during a
    // long import.
    if (!q.exec(QStringLiteral("PRAGMA synchronous=%1").arg(QLatin1String(sync))) || !q.exec(QStringLiteral("PRAGMA cache_size=20"))
        || !q.exec(QStringLiteral("PRAGMA wal_autocheckpoint=100000")))
        fail(3);
    const auto run = [&](const std::string& sql) {
        if (!q.exec(QString::fromStdString(sql)))
            fail(4);
        q.finish();
    };
    for (int i = 0; i < 5; ++i)
        run(AddRows(1 + i * 10, 10)); // ids 1..50
    run("BEGIN IMMEDIATE");
    run(AddRows(1000, 3000)); // spills far beyond 20 pages
    run("UPDATE t SET n = 1 WHERE id < 1200"); // changes pages already in the log
    run("UPDATE t SET n = 2, v = v || 'x' WHERE id BETWEEN 2500 AND 2600");
    run(AddRows(5000, 400));
    run("UPDATE t SET n = 3 WHERE id <= 50"); // the first small commits' pages too
    run("COMMIT");
    run(AddRows(9000, 1));
    ::kill(::getpid(), SIGKILL);
    fail(5);
}

struct Case {
    const char* sync;
    const char* options;
};

TEST(WritePath, EveryCommitSurvivesTheProcessKilledAtOnce)
{
    const Case cases[] = {
        { "FULL", "" },
        { "NORMAL", "" },
        { "OFF", "" },
        // The session's writing connection shares its page cache.
        { "FULL", "cache=shared" },
        { "NORMAL", "cache=shared" },
        { "OFF", "cache=shared" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sync) + " " + c.options);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("set.db"));
        MakeTable(path.toStdString());
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            CommitThenDie(path, c.sync, QLatin1String(c.options));
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended with " << WEXITSTATUS(status);
        ASSERT_EQ(WTERMSIG(status), SIGKILL);

        Db db(path.toStdString());
        EXPECT_EQ(db.Text("PRAGMA integrity_check"), "ok");
        EXPECT_EQ(db.Text("SELECT count(*) FROM t"), std::to_string(50 + 3000 + 400 + 1));
        EXPECT_EQ(db.Text("SELECT count(*) FROM t WHERE n = 3"), "50");
        EXPECT_EQ(db.Text("SELECT count(*) FROM t WHERE n = 1"), "200");
        EXPECT_EQ(db.Text("SELECT count(*) FROM t WHERE n = 2 AND v LIKE '%x'"), "101");
        EXPECT_EQ(db.Text("SELECT max(id) FROM t"), "9000");
        // And once what the log holds is copied into the file.
        EXPECT_EQ(db.Text("PRAGMA wal_checkpoint(TRUNCATE)"), "0");
        EXPECT_EQ(db.Text("PRAGMA integrity_check"), "ok");
        EXPECT_EQ(db.Text("SELECT count(*) FROM t"), std::to_string(50 + 3000 + 400 + 1));
    }
}

// A transaction that spilled into the log and was rolled back leaves
// nothing, and the commits around it are whole, after a kill.
TEST(WritePath, ARolledBackTransactionLeavesNothingAfterAKill)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("set.db"));
    MakeTable(path.toStdString());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QSqlDatabase db = OpenDatabaseFile(path, QStringLiteral("dying"));
        QSqlQuery q(db);
        bool ok = db.isOpen() && q.exec(QStringLiteral("PRAGMA synchronous=NORMAL")) && q.exec(QStringLiteral("PRAGMA cache_size=20"));
        for (const std::string& sql : { AddRows(1, 100), std::string("BEGIN IMMEDIATE"), AddRows(1000, 3000),
                 std::string("UPDATE t SET n = 9 WHERE id <= 100"), std::string("ROLLBACK"), AddRows(200, 5) })
            ok = ok && q.exec(QString::fromStdString(sql));
        if (!ok)
            ::_exit(2);
        ::kill(::getpid(), SIGKILL);
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    Db db(path.toStdString());
    EXPECT_EQ(db.Text("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(db.Text("SELECT count(*) FROM t"), "105");
    EXPECT_EQ(db.Text("SELECT count(*) FROM t WHERE n = 9"), "0");
}

} // namespace
