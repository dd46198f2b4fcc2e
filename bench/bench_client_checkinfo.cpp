// The document browser over an account set of 100,000 documents, against an
// in-process server on loopback: the business history of a year (compose,
// query, transfer, fill and paint the grid, against the server's answer to
// the same statement), the executed-order query by a customer name, and a
// re-sort of the drafts through "排序(&X)".
// Run, from the build folder:
//   bench/bench_client_checkinfo --benchmark_filter=HistoryOfAYear
//   taskset -c 0,1 bench/bench_client_checkinfo --benchmark_filter=HistoryOfAYear
#include "browser/Ucheckinfo.h"
#include "datadir.h"
#include "shell/Udialog.h"
#include "schema.h"
#include "shell/Udata.h"
#include "clientbench.h"
#include "shopset.h"
#include "wire.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

constexpr int kDocuments = 100000;

// The shop set written into the server's account set.
bool FillShopSet(const QString& file, QString* error)
{
    QSqlDatabase d = OpenDatabaseFile(file, QStringLiteral("bench"), error);
    if (!d.isOpen())
        return false;
    const ShopSet::Size size;
    ShopSet::Make(d, size);
    ShopSet::DocumentKind audited;
    audited.types = { QStringLiteral("零售单"), QStringLiteral("批发单"), QStringLiteral("进货单"), QStringLiteral("收款单"),
                      QStringLiteral("调拨单"), QStringLiteral("销售退货单") };
    audited.reversedPerMille = 20;
    ShopSet::AddDocuments(d, size, kDocuments, audited, 1);
    ShopSet::DocumentKind executed;
    executed.types = { QStringLiteral("销售订单"), QStringLiteral("零售订单") };
    ShopSet::AddDocuments(d, size, kDocuments, executed, 2);
    ShopSet::DocumentKind drafts = audited;
    drafts.ifcheck = QStringLiteral("false");
    drafts.reversedPerMille = 0;
    ShopSet::AddDocuments(d, size, kDocuments, drafts, 3);
    d = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    return true;
}

int Rows(TFcheckinfo& w)
{
    return w.ClientDataSet1.RecordCount();
}

void Paint(TFcheckinfo& w)
{
    w.StringGrid1->viewport()->grab();
}

// The history list against its floor: the first rows when the grid first
// draws them, the last row when the whole list is painted; the server's
// answer to the same statement read off the link (last_per_floor), and the
// memory it holds over the memory of its cell texts (see
// bench_client_reports).
void BM_HistoryOfAYear(benchmark::State& state)
{
    ListFigures figures(state);
    TFcheckinfo w;
    w.BrowseMode = QStringLiteral("经营历程");
    w.StartDate = QStringLiteral("2024-01-01");
    w.EndDate = QStringLiteral("2024-12-31");
    w.resize(780, 560);
    // Shown, the list loads: the grid paints as it draws.
    w.show();
    const QString sql = w.ClientDataSet1.CommandText;
    for (auto _ : state) {
        figures.Floor([&] { return BatchedFloorMs(sql); });
        QElapsedTimer clock;
        clock.start();
        double firstAt = -1;
        w.RowsDrawn = [&](qint64) {
            if (firstAt < 0)
                firstAt = clock.nsecsElapsed() / 1e6;
        };
        w.FormShow();
        Paint(w);
        figures.Ran(firstAt, clock.nsecsElapsed() / 1e6);
    }
    w.RowsDrawn = {};
    figures.Report(w.StringGrid1->GridModel()->Matrix(), Rows(w));
    w.close();
}
BENCHMARK(BM_HistoryOfAYear)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The parts of the history load: the provider query alone (server, wire,
// client decoding), then the grid filled from the rows already there.
void BM_HistoryQueryOnly(benchmark::State& state)
{
    TFcheckinfo w;
    w.BrowseMode = QStringLiteral("经营历程");
    w.StartDate = QStringLiteral("2024-01-01");
    w.EndDate = QStringLiteral("2024-12-31");
    w.FormShow();
    const QString sql = w.ClientDataSet1.CommandText;
    for (auto _ : state)
        w.ClientDataSet1.Open(sql);
    state.counters["rows"] = Rows(w);
}
BENCHMARK(BM_HistoryQueryOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ExecutedOrdersByCustomer(benchmark::State& state)
{
    TFcheckinfo w;
    w.BrowseMode = QStringLiteral("已处理销售订单");
    w.StartDate = QStringLiteral("2024-01-01");
    w.EndDate = QStringLiteral("2024-12-31");
    w.resize(780, 560);
    w.FormShow();
    SetDialogRunner([](TFdialog& d) {
        d.Accepted = true;
        d.Results = { QStringLiteral("customer.name like '%明光%'") };
    });
    for (auto _ : state) {
        w.SpeedButton33Click();
        Paint(w);
    }
    SetDialogRunner({});
    state.counters["rows"] = Rows(w);
}
BENCHMARK(BM_ExecutedOrdersByCustomer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_ResortDrafts(benchmark::State& state)
{
    TFcheckinfo w;
    w.BrowseMode = QStringLiteral("业务草稿");
    w.resize(780, 560);
    w.FormShow();
    int turn = 0;
    SetDialogRunner([&turn](TFdialog& d) {
        d.Results = { turn++ % 2 ? QStringLiteral("按单据编号排序") : QStringLiteral("按单据日期排序") };
    });
    for (auto _ : state) {
        w.SpeedButton30Click();
        Paint(w);
    }
    SetDialogRunner({});
    state.counters["rows"] = Rows(w);
}
BENCHMARK(BM_ResortDrafts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return RunClientBenchmarks(argc, argv, FillShopSet);
}
