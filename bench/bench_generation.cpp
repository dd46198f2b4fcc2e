// Draft generators over loopback against a real server: the stocktaking of
// 10,000 counted rows (gain and loss drafts of 30 lines, over 300 drafts)
// and the purchase drafts of a 10,000-row report result.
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
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

namespace {

quint16 g_port = 0;
constexpr int kRows = 10000;

bool Prepare(QString* error)
{
    if (!CopyTemplateToDefaultSet(error))
        return false;
    const QString db = QStringLiteral("deroziv");
    {
        QSqlDatabase d = OpenDatabaseFile(BusinessDbPath(db), QStringLiteral("bench"), error);
        if (!d.isOpen())
            return false;
        QSqlQuery q(d);
        d.transaction();
        // Goods of the four classes in turn, and one stock row each whose
        // count differs from the book: gains and losses alternate.
        q.prepare(QStringLiteral("insert into goods (id, number, name, class, jhprice) values (?, ?, ?, ?, ?)"));
        const char* classes[] = { "/镜架", "/镜片", "/隐形眼镜", "/护理液" };
        for (int i = 1; i <= kRows; ++i) {
            q.addBindValue(i);
            q.addBindValue(QStringLiteral("G%1").arg(i));
            q.addBindValue(QStringLiteral("商品%1").arg(i));
            q.addBindValue(QString::fromUtf8(classes[i % 4]));
            q.addBindValue(10.0 + i % 7);
            q.exec();
        }
        q.prepare(QStringLiteral("insert into storegoods (id, storeid, goodsid, kcnumber, kcmoney, pdnumber, pdmoney, reallynumber, ifcheck) "
                                 "values (?, 1, ?, 5, 50, 5, 50, ?, '√')"));
        for (int i = 1; i <= kRows; ++i) {
            q.addBindValue(i);
            q.addBindValue(i);
            q.addBindValue(i % 2 ? 7.0 : 3.0);
            q.exec();
        }
        q.exec(QStringLiteral("update systemset set f_value='10000' where mkey='标识' and name in ('goods','storegoods')"));
        d.commit();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    ServerState::AddAccountSet(QStringLiteral("默认帐套"), db);
    ServerState::SetActiveSet(QStringLiteral("默认帐套"), db);
    return true;
}

void LoggedIn(WireClient& client, benchmark::State& state)
{
    if (!ConnectLoggedIn(client, g_port)) {
        state.SkipWithError("cannot connect");
        return;
    }
    client.call(QStringLiteral("setparam"), { QStringLiteral("超级用户|2024-03-01") });
}

void BM_StocktakingOf10000Rows(benchmark::State& state)
{
    WireClient client;
    LoggedIn(client, state);
    const QString sql = QStringLiteral("select storeid, goodsid, pdnumber, pdmoney, reallynumber from storegoods where storeid=1");
    for (auto _ : state) {
        if (client.call(QStringLiteral("pypk_qdetail"), { sql }) == QLatin1String("false"))
            state.SkipWithError("pypk_qdetail answered false");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_StocktakingOf10000Rows)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PurchaseDraftsOf10000Rows(benchmark::State& state)
{
    WireClient client;
    LoggedIn(client, state);
    const QString sql = QStringLiteral("select goodsid as id, 5 - kcnumber + 3 as tznumber from storegoods");
    for (auto _ : state) {
        if (client.call(QStringLiteral("makejhd_query"), { sql, QStringLiteral("库存下限报警") }) == QLatin1String("false"))
            state.SkipWithError("makejhd_query answered false");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PurchaseDraftsOf10000Rows)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor under the stocktaking: its 667 commits (a number taken first and
// the draft itself, for each of its drafts) with nothing else in them, on
// the same file and settings, so the figure shows what the disk's sync costs.
void BM_CommitsOfTheStocktakingAlone(benchmark::State& state)
{
    QString error;
    {
        QSqlDatabase d = OpenDatabaseFile(BusinessDbPath(QStringLiteral("deroziv")), QStringLiteral("floor"), &error);
        if (!d.isOpen()) {
            state.SkipWithError("cannot open the database");
            return;
        }
        QSqlQuery q(d);
        for (auto _ : state) {
            for (int i = 0; i < 667; ++i) {
                if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")) || !q.exec(QStringLiteral("update systemset set f_param='%1' where id=1").arg(i))
                    || !q.exec(QStringLiteral("COMMIT"))) {
                    state.SkipWithError(qPrintable(q.lastError().text()));
                    break;
                }
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("floor"));
}
BENCHMARK(BM_CommitsOfTheStocktakingAlone)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return RunBenchmarksAgainstServer(argc, argv, Prepare, &g_port); }
