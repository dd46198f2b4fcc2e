// Round trips over loopback against a real server: Isactive and a
// 1,000-row provider query, from one client and from eight at once.
#include "testlogin.h"
#include "wire/Userver.h"
#include "session/serverstate.h"
#include "datadir.h"
#include "schema.h"
#include "wire.h"
#include "benchserver.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Filled through the pointer that main passes to RunBenchmarksAgainstServer before the benchmarks
// run.
quint16 g_port = 0;

bool Prepare(QString* error)
{
    if (!CopyTemplateToDefaultSet(error))
        return false;
    const QString db = QStringLiteral("deroziv");
    {
        // The handle lives only in this block, so it is gone before removeDatabase drops the
        // "bench" connection.
        QSqlDatabase d = OpenDatabaseFile(BusinessDbPath(db), QStringLiteral("bench"), error);
        if (!d.isOpen())
            return false;
        QSqlQuery q(d);
        q.exec(QStringLiteral("create table t_bench (id INTEGER PRIMARY KEY, name TEXT, amount REAL, qty REAL, note TEXT)"));
        // All 1,000 inserts commit in one transaction rather than one each.
        d.transaction();
        q.prepare(QStringLiteral("insert into t_bench values (?, ?, ?, ?, ?)"));
        for (int i = 1; i <= 1000; ++i) {
            q.addBindValue(i);
            q.addBindValue(QStringLiteral("商品%1").arg(i));
            q.addBindValue(i * 1.25);
            q.addBindValue(double(i % 17));
            // Rows whose id divides by 3 (3, 6, …) get a null note, so the reply carries nulls as
            // well as text.
            q.addBindValue(i % 3 ? QVariant(QStringLiteral("备注")) : QVariant());
            q.exec();
        }
        d.commit();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    // The set is registered and made active so that the server opens it when a client logs in.
    ServerState::AddAccountSet(QStringLiteral("默认帐套"), db);
    ServerState::SetActiveSet(QStringLiteral("默认帐套"), db);
    return true;
}

void Connect(WireClient& client, benchmark::State& state)
{
    // When the login fails, the benchmark's loop is not entered and the case is reported as
    // skipped.
    if (!ConnectLoggedIn(client, g_port))
        state.SkipWithError("cannot connect");
}

void BM_Isactive(benchmark::State& state)
{
    WireClient client;
    Connect(client, state);
    for (auto _ : state)
        client.call(QStringLiteral("Isactive"));
    state.SetItemsProcessed(state.iterations());
}
// Each of the 1 or 8 threads runs the function with its own client. With real time, the
// items-per-second figure covers all threads together.
BENCHMARK(BM_Isactive)->Threads(1)->Threads(8)->UseRealTime();

void BM_Query1000Rows(benchmark::State& state)
{
    WireClient client;
    Connect(client, state);
    const QString sql = QStringLiteral("select id, name, amount, qty, note from t_bench");
    for (auto _ : state) {
        const Wire::RowSet set = client.open(1, sql);
        // Every iteration checks for the full 1,000 rows, so a short reply is reported rather than
        // timed as a success.
        if (set.rows.size() != 1000)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(set.rows.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Query1000Rows)->Threads(1)->Threads(8)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return RunBenchmarksAgainstServer(argc, argv, Prepare, &g_port); }
