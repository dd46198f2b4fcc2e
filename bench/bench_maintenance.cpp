// backup, restore and the import of an older Paradox installation on an
// account set of 1,000,000 document lines (100,000 documents of ten lines),
// generated here. Each runs once per iteration on the session's own
// connection, as the server runs it for a client.
#include "benchserver.h"
#include "records/Urecord.h"
#include "datadir.h"
#include "maintenance/maintenance.h"
#include "schema.h"

#include "../tests/server/paradoxwriter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlError>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// 100,000 documents of ten lines each give the 1,000,000 detailcheck rows that both Fill and
// WriteOlderFolder produce.
constexpr int kDocuments = 100000;
constexpr int kLinesPerDocument = 10;

// Set by main to its own temporary directory before any benchmark runs, so Root never sees a null
// pointer during the runs.
QTemporaryDir* g_root = nullptr;
// Points at the Session on main's stack; every benchmark works on this one connection, so each
// sees what the one before it left in the account set.
Session* g_session = nullptr;

QString Root(const QString& name) { return QDir(g_root->path()).filePath(name); }

// Runs the statements in order and stops at the first that fails, printing that statement; the
// customer and goods rows are inserted after the documents that refer to them, inside the same
// transaction.
bool Fill(QSqlDatabase& db)
{
    QSqlQuery q(db);
    // Worked values: for i=1 the document is dated printf('2024-%02d-%02d', 2, 2) = 2024-02-02
    // with customer 2; customer ids stay in 1..5000 and goods ids in 1..2000, matching the rows
    // inserted further down.
    const QStringList sql = {
        QStringLiteral("BEGIN"),
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
                       "INSERT INTO maincheck (id, number, djtype, rq, ifcheck, ifrollback, customerid, chstoreid, sfmoney, skje) "
                       "SELECT i, 'D'||i, '零售单', printf('2024-%02d-%02d', 1+i%12, 1+i%28), 'true', 'false', 1+i%5000, 1, 100, 100 FROM n")
            .arg(kDocuments),
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
                       "INSERT INTO detailcheck (id, checkid, goodsid, number, price, je) "
                       "SELECT i, 1+(i-1)/%2, 1+i%2000, 1, 10, 10 FROM n")
            .arg(kDocuments * kLinesPerDocument)
            .arg(kLinesPerDocument),
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<5000) "
                       "INSERT INTO customer (id, number, name, class) SELECT i, 'K'||i, '客户'||i, '/零售客户' FROM n"),
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<2000) "
                       "INSERT INTO goods (id, number, name, class) SELECT i, 'G'||i, '商品'||i, '/其它' FROM n"),
        QStringLiteral("COMMIT"),
    };
    for (const QString& s : sql)
        if (!q.exec(s)) {
            std::fprintf(stderr, "%s\n", qPrintable(s));
            return false;
        }
    return true;
}

// The older installation: maincheck and detailcheck of the same size, the
// other tables small.
bool WriteOlderFolder(const QString& folder)
{
    QDir().mkpath(folder);
    auto path = [&](const char* name) { return QDir(folder).filePath(QString::fromUtf8(name)); };
    // All 1,100,000 rows are built in memory before any table file is written.
    QList<QVariantList> docs, lines;
    docs.reserve(kDocuments);
    for (int i = 1; i <= kDocuments; ++i)
        docs.append({ i, QStringLiteral("D%1").arg(i), QStringLiteral("零售单"), QStringLiteral("2004-03-01"), 100.0, 0.0 });
    lines.reserve(kDocuments * kLinesPerDocument);
    for (int i = 1; i <= kDocuments * kLinesPerDocument; ++i)
        lines.append({ i, 1 + (i - 1) / kLinesPerDocument, 1 + i % 2000, 1.0, 10.0 });
    // Each later write runs only if all earlier ones succeeded, so one failed table makes the
    // whole folder report false.
    bool ok = WriteParadoxTable(path("maincheck.db"),
                                { { "id", pxfLong }, { "number", pxfAlpha, 20 }, { "djtype", pxfAlpha, 20 }, { "rq", pxfDate }, { "sfmoney", pxfNumber }, { "skje", pxfNumber } },
                                docs)
        && WriteParadoxTable(path("detailcheck.db"),
                             { { "id", pxfLong }, { "checkid", pxfLong }, { "goodsid", pxfLong }, { "number", pxfNumber }, { "je", pxfNumber } }, lines);
    QList<QVariantList> customers, goods;
    for (int i = 1; i <= 5000; ++i)
        customers.append({ i, QStringLiteral("客户%1").arg(i), QString() });
    for (int i = 1; i <= 2000; ++i)
        goods.append({ i, QStringLiteral("商品%1").arg(i), QString() });
    ok = ok && WriteParadoxTable(path("customer.db"), { { "id", pxfLong }, { "name", pxfAlpha, 40 }, { "spelling", pxfAlpha, 20 } }, customers)
        && WriteParadoxTable(path("goods.db"), { { "id", pxfLong }, { "name", pxfAlpha, 40 }, { "spelling", pxfAlpha, 20 } }, goods)
        && WriteParadoxTable(path("systemset.db"), { { "id", pxfLong }, { "mkey", pxfAlpha, 20 }, { "name", pxfAlpha, 40 }, { "value", pxfAlpha, 20 } },
                             { { 1, QStringLiteral("标识"), QStringLiteral("systemset"), QStringLiteral("1") } })
        && WriteParadoxTable(path("userinfo.db"), { { "id", pxfLong }, { "name", pxfAlpha, 20 }, { "password", pxfAlpha, 20 } },
                             { { 1, QStringLiteral("超级用户"), QString() } });
    // The remaining tables get a single id column and one row each.
    for (const char* t : { "employee.db", "goodsinout.db", "monthtable.db", "pay.db", "store.db", "storegoods.db", "subchange.db", "subject.db", "submonth.db",
                           "systemparam.db", "timebook.db", "userright.db" })
        ok = ok && WriteParadoxTable(path(t), { { "id", pxfLong } }, { { 1 } });
    // Plain text files beside the tables: mima with one entry, and a class line for each of the
    // four named lists.
    ok = ok && WriteOldText(path("mima"), QStringLiteral("1=\r\n"));
    for (const char* t : { "Subject", "customer", "goods", "employee" })
        ok = ok && WriteOldText(path(t), QStringLiteral("类别\r\n"));
    return ok;
}

// Any reply other than exactly "true" ends the benchmark with an error that carries the reply's
// text.
void Report(benchmark::State& state, const QString& reply)
{
    if (reply != QLatin1String("true"))
        state.SkipWithError(qPrintable(QStringLiteral("reply ") + reply));
}

void BM_Backup(benchmark::State& state)
{
    for (auto _ : state)
        Report(state, backup(*g_session, {}));
}

void BM_RestoreFromTableFiles(benchmark::State& state)
{
    // Restores from whatever the outtemp folder holds at this point; BM_Backup is registered
    // first, so it has run before this.
    for (auto _ : state)
        Report(state, restore(*g_session, { Root(QStringLiteral("outtemp")) }));
}

void BM_RestoreFromSetFile(benchmark::State& state)
{
    // copy.db is the VACUUM INTO copy main makes before any benchmark runs.
    for (auto _ : state)
        Report(state, restore(*g_session, { Root(QStringLiteral("backup/copy.db")) }));
}

void BM_ImportParadox(benchmark::State& state)
{
    // The older installation's folder and its kind are passed as the two arguments.
    for (auto _ : state)
        Report(state, drbeforedata(*g_session, { Root(QStringLiteral("intemp/older")), QStringLiteral("paradox") }));
}

BENCHMARK(BM_Backup)->Unit(benchmark::kSecond)->Iterations(2);
BENCHMARK(BM_RestoreFromTableFiles)->Unit(benchmark::kSecond)->Iterations(2);
BENCHMARK(BM_RestoreFromSetFile)->Unit(benchmark::kSecond)->Iterations(2);
// A single iteration, since each import takes in the whole million-line folder.
BENCHMARK(BM_ImportParadox)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Everything the run writes lives under this directory, which is removed when main returns.
    QTemporaryDir root;
    g_root = &root;
    QString error;
    if (!PrepareMaintenanceRoot(root.path(), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // Filled in the way the server fills a client's session, so the maintenance calls run on the
    // session's own connection.
    Session session;
    session.db = OpenDatabaseFile(BusinessDbPath(QStringLiteral("deroziv")), QStringLiteral("bench"), &error);
    session.SessionUser = QStringLiteral("超级用户");
    session.SessionDb = QStringLiteral("deroziv");
    g_session = &session;
    // Checked in order: a failed open skips the fill, and a failed fill skips writing the older
    // folder.
    if (!session.db.isOpen() || !Fill(session.db) || !WriteOlderFolder(Root(QStringLiteral("intemp/older")))) {
        std::fprintf(stderr, "cannot prepare the account set\n");
        return 1;
    }
    {
        // A set file to restore from lies where the server takes files from: its backup folder.
        QDir().mkpath(Root(QStringLiteral("backup")));
        QSqlQuery q(session.db);
        // VACUUM INTO writes a compacted copy of the whole filled account set to a new file;
        // SQLite refuses a target that already exists and is not empty.
        if (!q.exec(QStringLiteral("VACUUM INTO '%1'").arg(Root(QStringLiteral("backup/copy.db"))))) {
            std::fprintf(stderr, "cannot copy the account set: %s\n", qPrintable(q.lastError().text()));
            return 1;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Closed only after all benchmarks have finished with g_session.
    session.db.close();
    return 0;
}
