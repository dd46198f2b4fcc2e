#include "schema.h"
#include "walwrites.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

// A connection through SQLite's own interface, with the named VFS.
class Db {
public:
    Db(const std::string& path, const char* vfs)
    {
        EXPECT_EQ(sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs), SQLITE_OK);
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
    sqlite3_int64 Number(const std::string& sql)
    {
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sql;
        const sqlite3_int64 v = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
        sqlite3_finalize(stmt);
        return v;
    }
    std::string Text(const std::string& sql)
    {
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sql;
        std::string v;
        if (sqlite3_step(stmt) == SQLITE_ROW)
            v = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
        return v;
    }

private:
    sqlite3* m_db = nullptr;
};

// Rows of a kilobyte each, in a table with an index, so that a transaction
// touches many pages.
void MakeTable(const std::string& path)
{
    Db db(path, "unix");
    db.Exec("PRAGMA journal_mode=WAL");
    db.Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)");
    db.Exec("CREATE INDEX t_v ON t (v)");
}

std::string AddRows(int first, int count)
{
    return "WITH RECURSIVE s(x) AS (SELECT " + std::to_string(first) + " UNION ALL SELECT x + 1 FROM s WHERE x < "
        + std::to_string(first + count - 1) + ") INSERT INTO t (id, v) SELECT x, printf('%08d', x) || hex(zeroblob(500)) FROM s";
}

// Write calls this process has made so far.
long long WriteCalls()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("syscw:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// Another connection, on the platform's own files, sees every commit as
// soon as it returns, whatever the sync setting and however large the
// transaction; a transaction too large for the page cache, rolled back,
// leaves nothing; a checkpoint by the other connection in between changes
// nothing.
TEST(WalWrites, EveryCommitIsSeenByAnotherConnectionAtOnce)
{
    ASSERT_NE(WalWritesVfsName(), nullptr);
    for (const char* sync : { "FULL", "NORMAL", "OFF" }) {
        SCOPED_TRACE(sync);
        QTemporaryDir dir;
        const std::string path = dir.filePath(QStringLiteral("t.db")).toStdString();
        MakeTable(path);
        Db writer(path, WalWritesVfsName());
        Db reader(path, "unix");
        writer.Exec(std::string("PRAGMA synchronous=") + sync);
        writer.Exec("PRAGMA cache_size=20"); // the large transactions spill into the log before they commit

        int rows = 0;
        for (const int count : { 1, 3, 600, 1, 2500, 7 }) {
            writer.Exec("BEGIN");
            writer.Exec(AddRows(rows + 1, count));
            writer.Exec("COMMIT");
            rows += count;
            EXPECT_EQ(reader.Number("SELECT count(*) FROM t"), rows);
            EXPECT_EQ(reader.Number("SELECT max(id) FROM t"), rows);
            EXPECT_EQ(reader.Text("SELECT substr(v, 1, 8) FROM t WHERE id=" + std::to_string(rows)),
                QString::asprintf("%08d", rows).toStdString());
        }

        writer.Exec("BEGIN");
        writer.Exec(AddRows(rows + 1, 2000));
        writer.Exec("UPDATE t SET v='changed' WHERE id <= 600");
        writer.Exec("ROLLBACK");
        EXPECT_EQ(reader.Number("SELECT count(*) FROM t"), rows);
        EXPECT_EQ(reader.Number("SELECT count(*) FROM t WHERE v='changed'"), 0);

        EXPECT_EQ(reader.Text("PRAGMA wal_checkpoint(TRUNCATE)"), "0");
        writer.Exec("UPDATE t SET v='changed' WHERE id=2");
        writer.Exec(AddRows(rows + 1, 5));
        rows += 5;
        EXPECT_EQ(reader.Number("SELECT count(*) FROM t"), rows);
        EXPECT_EQ(reader.Number("SELECT count(*) FROM t WHERE v='changed'"), 1);
        EXPECT_EQ(writer.Number("SELECT count(*) FROM t"), rows);
        EXPECT_EQ(reader.Text("PRAGMA integrity_check"), "ok");
    }
}

// Frames of a transaction that was rolled back never reach the file later:
// another connection may have written its own commit there since.
TEST(WalWrites, ARolledBackTransactionLeavesNothingToWriteLater)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("t.db")).toStdString();
    MakeTable(path);
    Db first(path, WalWritesVfsName());
    Db second(path, WalWritesVfsName());
    Db reader(path, "unix");
    for (Db* db : { &first, &second }) {
        db->Exec("PRAGMA cache_size=20");
        db->Exec("PRAGMA wal_autocheckpoint=0");
    }
    first.Exec(AddRows(1, 5));
    // An empty log: undoing the transaction reads nothing from it. The
    // first connection's spilled frames stay in its buffer at rollback.
    EXPECT_EQ(reader.Text("PRAGMA wal_checkpoint(TRUNCATE)"), "0");
    first.Exec("BEGIN");
    first.Exec(AddRows(100, 300));
    first.Exec("ROLLBACK");
    // The second commits into the same part of the log.
    second.Exec(AddRows(1000, 300));
    // The first reads the second's rows and writes again.
    EXPECT_EQ(first.Number("SELECT count(*) FROM t"), 305);
    first.Exec(AddRows(2000, 3));
    EXPECT_EQ(reader.Number("SELECT count(*) FROM t"), 308);
    EXPECT_EQ(reader.Number("SELECT count(*) FROM t WHERE id BETWEEN 1000 AND 1299"), 300);
    EXPECT_EQ(reader.Text("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(reader.Text("PRAGMA wal_checkpoint(TRUNCATE)"), "0");
    EXPECT_EQ(reader.Text("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(reader.Number("SELECT count(*) FROM t"), 308);
}

// A program that ends the moment its last commit returned, without closing
// anything, leaves every commit in the file.
TEST(WalWrites, ACommitIsInTheFileWhenItReturns)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("t.db")).toStdString();
    MakeTable(path);
    const char* layer = WalWritesVfsName();
    ASSERT_NE(layer, nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sqlite3* db = nullptr;
        // No sync at a commit: only the layer puts the commit in the file.
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, layer) != SQLITE_OK
            || sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK)
            _exit(2);
        for (int i = 1; i <= 60; ++i)
            if (sqlite3_exec(db, AddRows(i * 10, i % 7 == 0 ? 10 : 1).c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
                _exit(3);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    Db db(path, "unix");
    EXPECT_EQ(db.Number("SELECT count(*) FROM t"), 60 + 8 * 9);
    EXPECT_EQ(db.Number("SELECT max(id) FROM t"), 600);
    EXPECT_EQ(db.Text("PRAGMA integrity_check"), "ok");
}

// The frames of one transaction reach the log in a few writes: SQLite on
// the platform's files alone writes each frame in two.
TEST(WalWrites, ATransactionsFramesGoInFewWrites)
{
    ASSERT_GE(WriteCalls(), 0) << "no write counts on this system";
    long long writes[2] = {};
    for (const bool layer : { false, true }) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.db"));
        MakeTable(path.toStdString());
        const QString name = layer ? QStringLiteral("walwrites-layer") : QStringLiteral("walwrites-platform");
        {
            QString error;
            QSqlDatabase db = OpenDatabaseFile(path, name, &error, layer ? QString() : QStringLiteral("vfs=unix"));
            ASSERT_TRUE(db.isOpen()) << error.toStdString();
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(QString::fromStdString(AddRows(1, 10)))); // the log and its index exist
            const long long before = WriteCalls();
            ASSERT_TRUE(q.exec(QString::fromStdString(AddRows(11, 20))));
            writes[layer] = WriteCalls() - before;
            q.exec(QStringLiteral("SELECT count(*) FROM t"));
            ASSERT_TRUE(q.next());
            EXPECT_EQ(q.value(0).toInt(), 30);
        }
        QSqlDatabase::removeDatabase(name);
    }
    // 20 rows of a kilobyte: more than 8 pages of the table and its index.
    EXPECT_GE(writes[false], 16);
    EXPECT_LE(writes[true], 3);
}

} // namespace
