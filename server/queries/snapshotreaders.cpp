/*
 * Runs a caller's function at once on several read-only connections that all see one snapshot of
 * the session's file. RunOnce starts one thread per part; each opens its own connection, begins a
 * read and waits at a barrier. The calling thread then checks that the session's data_version did
 * not move, and either lets every part run or lets none. Run turns away a session inside its own
 * transaction and tries again, at most three times, when a commit came between.
 */
#include "queries/snapshotreaders.h"

#include "storage/logframes.h"

#include "queries/clientsql.h"
#include "reportindexes.h"
#include "schema.h"
#include "sqlitehandle.h"
#include "storage/writercore.h"

#include <QAtomicInt>
#include <QSemaphore>
#include <QSqlQuery>
#include <QThread>
#include <QUrl>

#include <sched.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>
#include <vector>

namespace SnapshotReaders {

namespace {

// Keeps connection names unique across runs that overlap, since Qt names connections process-wide.
QAtomicInt g_serial;

// Changes when another connection commits; -1 when it can't be read, which keeps a run from
// proceeding.
qint64 DataVersion(QSqlDatabase db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("pragma data_version")) && q.next() ? q.value(0).toLongLong() : -1;
}

enum class Outcome { NoSnapshot, Ran, Failed };

Outcome RunOnce(QSqlDatabase session, const QString& path, int n, const std::function<bool(QSqlDatabase, int)>& part)
{
    QSemaphore ready, go;
    std::atomic<bool> proceed { false };
    std::vector<char> started(size_t(n), 0), ran(size_t(n), 0);
    const qint64 before = DataVersion(session);
    // The parts of a client's statement are checked and bounded as the
    // statement is.
    const ClientSql::Carried carried = ClientSql::Carry();
    const int serial = g_serial.fetchAndAddRelaxed(1);
    std::vector<std::thread> threads;
    threads.reserve(size_t(n));
    for (int p = 0; p < n; ++p)
        threads.emplace_back([&, p] {
            WriterCore::OnEveryCore();
            const QString name = QStringLiteral("snapshotreader-%1-%2").arg(serial).arg(p);
            {
                QString error;
                QSqlDatabase db = OpenDatabaseFile(path, name, &error, LogFrames::ReadingOption());
                if (db.isOpen() && ClientSql::PrepareConnection(db, false)) {
                    MapForReading(db);
                    QSqlQuery q(db);
                    // BEGIN alone takes no snapshot: the read of sqlite_master is what fixes it.
                    started[size_t(p)] = q.exec(QStringLiteral("PRAGMA query_only = 1")) && q.exec(QStringLiteral("BEGIN"))
                        && q.exec(QStringLiteral("select count(*) from sqlite_master")) && q.next();
                    q.finish();
                }
                // Released on failure too, so ready.acquire(n) below never waits forever.
                ready.release();
                go.acquire();
                if (started[size_t(p)] && proceed) {
                    std::optional<ClientSql::Scope> checked;
                    if (carried)
                        checked.emplace(carried);
                    ran[size_t(p)] = part(db, p);
                }
                if (db.isOpen()) {
                    QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
                    db.close();
                }
            }
            // Only after the inner block's copies of db are gone, as Qt wants before removing a
            // connection.
            QSqlDatabase::removeDatabase(name);
        });
    ready.acquire(n);
    // Readers that started before a commit and readers that started after it would read different
    // data; no part runs then.
    proceed = before >= 0 && std::all_of(started.begin(), started.end(), [](char s) { return s != 0; }) && DataVersion(session) == before;
    go.release(n);
    for (std::thread& t : threads)
        t.join();
    if (!proceed)
        return Outcome::NoSnapshot;
    return std::all_of(ran.begin(), ran.end(), [](char r) { return r != 0; }) ? Outcome::Ran : Outcome::Failed;
}

} // namespace

// For example, "file:/data/a.db?mode=ro" gives "/data/a.db", while a plain path is returned
// unchanged.
QString PathOf(QSqlDatabase session)
{
    QUrl uri(session.databaseName());
    uri.setQuery(QString());
    return uri.isLocalFile() ? uri.toLocalFile() : session.databaseName();
}

bool InTransaction(QSqlDatabase session)
{
    sqlite3* connection = SqliteHandle(session);
    // A session with no SQLite handle counts as in a transaction, so Run refuses it.
    return !connection || !sqlite3_get_autocommit(connection);
}

int Parts(int maximum)
{
    int cpus = 0;
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        cpus = CPU_COUNT(&set);
    if (cpus <= 0)
        cpus = QThread::idealThreadCount();
    // With 8 usable processors and maximum 4 this gives 4; a maximum of 0 still gives 1.
    return std::clamp(cpus, 1, std::max(1, maximum));
}

bool Run(QSqlDatabase session, int n, const std::function<bool(QSqlDatabase reader, int part)>& part)
{
    if (n < 1 || !session.isOpen() || InTransaction(session))
        return false;
    const QString path = PathOf(session);
    for (int attempt = 0; attempt < 3; ++attempt)
        switch (RunOnce(session, path, n, part)) {
        case Outcome::Ran:
            return true;
        case Outcome::Failed:
            return false;
        case Outcome::NoSnapshot:
            break;
        }
    return false;
}

} // namespace SnapshotReaders
