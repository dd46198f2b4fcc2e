// The report window over the chain set of the report benchmarks (two years,
// about 200,000 audited documents with about 1,000,000 lines, 10 stores,
// 20,000 goods, 5,000 customers and suppliers), with the shipped report
// definitions, against the server program on loopback. From the query button
// to the filled grid with its totals: sales by goods and by customer, the
// stock; the first rows and the last of the day books over 100,000 lines and
// of the business history of a year; the client's memory growth; the stock
// sorted again and printed.
//
// The long lists measure themselves against the floor of the same run: the
// server's answer to the window's own statement, asked the way the window
// asks it and read off the link frame by frame (rows decoded, nothing kept):
//   first_ms, last_ms   the first rows and the last row drawn
//   floor_ms            the server's answer to the same statement
//   last_per_floor      last_ms / floor_ms (and first_per_floor)
//   text_mb             the memory of the grid's cell texts: one QString
//                       and its UTF-16 characters per cell
//   held_per_text       the client's memory growth with the window open
//                       after the runs (rss_growth_mb), over text_mb;
//                       peak_per_text the highest it reached in a run
// Run, from the build folder (the chain set is made once beside the
// benchmarks, then kept):
//   bench/bench_client_reports --benchmark_filter='Book|History'
//   taskset -c 0,1 bench/bench_client_reports --benchmark_filter='Book|History'
#include "datadir.h"
#include "shell/Udialog.h"
#include "reports/framework/Uquery.h"
#include "schema.h"
#include "shell/Udata.h"
#include "shell/Umain.h"
#include "shell/openers.h"
#include "reportbench.h"
#include "shopset_chain.h"
#include "wire.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QLineEdit>
#include <QProcess>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <memory>

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// The periods of the chain set the cases run over.
QString g_setStart, g_setEnd, g_bookStart, g_purchaseStart, g_yearStart;

// The server's account set becomes a copy of the chain kept beside the
// benchmarks (made there first when it is missing or stale); the reports run
// with their shipped definitions.
bool UseChainSet(const QString& file, QString* error)
{
    QElapsedTimer clock;
    clock.start();
    bool made = false;
    if (!CopyChainSet(file, error, &made))
        return false;
    {
        QSqlDatabase d = OpenDatabaseFile(file, QStringLiteral("bench"), error);
        if (!d.isOpen())
            return false;
        QSqlQuery q(d);
        q.exec(QStringLiteral("select min(rq), max(rq) from maincheck"));
        q.next();
        g_setStart = q.value(0).toString();
        g_setEnd = q.value(1).toString();
        // A sales-book period of about 100,000 lines: the set's last weeks.
        q.exec(S("select m.rq from maincheck m join detailcheck d on d.checkid=m.id where m.ifcheck='true' "
                 "and m.djtype in ('零售单','批发单','销售退货单','借转销售单','收款单') order by m.rq desc limit 1 offset 100000"));
        g_bookStart = q.next() ? q.value(0).toString() : g_setStart;
        q.exec(S("select m.rq from maincheck m join detailcheck d on d.checkid=m.id where m.ifcheck='true' "
                 "and m.djtype in ('进货单','进货退货单','借转进货单','付款单') order by m.rq desc limit 1 offset 100000"));
        g_purchaseStart = q.next() ? q.value(0).toString() : g_setStart;
        g_yearStart = QDate::fromString(g_setEnd, Qt::ISODate).addYears(-1).addDays(1).toString(Qt::ISODate);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    std::fprintf(stderr, "chain set %s in %.1f s; %s .. %s; sales book from %s; purchase book from %s; a year from %s\n",
                 made ? "made" : "kept", clock.elapsed() / 1000.0, qPrintable(g_setStart), qPrintable(g_setEnd), qPrintable(g_bookStart),
                 qPrintable(g_purchaseStart), qPrintable(g_yearStart));
    return true;
}

// The server's answer to the window's statement, asked as the window asks
// it (in frames) and read off the link; the rows are decoded and dropped.
double FloorMs(const QString& sql)
{
    QElapsedTimer clock;
    clock.start();
    ::data->SocketConnection1.openStreamed(1, sql, [](const Wire::RowSet&) { });
    return clock.nsecsElapsed() / 1e6;
}

void SetDates(TFquery& w, const QString& from, const QString& to)
{
    if (QLineEdit* e = w.EditAfterLabel(S("起始日期")))
        e->setText(from);
    if (QLineEdit* e = w.EditAfterLabel(S("终止日期")))
        e->setText(to);
}

void RunReport(benchmark::State& state, const char* report, const QString& from, const QString& to)
{
    ListFigures figures(state);
    TFquery w;
    w.ReportName = S(report);
    w.resize(780, 560);
    w.show();
    SetDates(w, from, to);
    // Once before the runs: the statement of the floor, and the server's
    // pages read.
    w.SpeedButton1Click();
    const QString sql = w.ClientDataSet1.CommandText;
    qint64 rows = 0;
    for (auto _ : state) {
        figures.Floor([&] { return FloorMs(sql); });
        QElapsedTimer clock;
        clock.start();
        double firstAt = -1, lastAt = 0;
        w.RowsDrawn = [&](qint64 n) {
            lastAt = clock.nsecsElapsed() / 1e6;
            if (firstAt < 0)
                firstAt = lastAt;
            rows = n;
        };
        w.SpeedButton1Click();
        figures.Ran(firstAt, lastAt);
    }
    figures.Report(w.Grid(), double(rows));
    w.close();
}

void BM_GoodsSales(benchmark::State& state) { RunReport(state, "商品销售查询", g_setStart, g_setEnd); }
BENCHMARK(BM_GoodsSales)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_CustomerSales(benchmark::State& state) { RunReport(state, "客户销售查询", g_setStart, g_setEnd); }
BENCHMARK(BM_CustomerSales)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Stock(benchmark::State& state) { RunReport(state, "库存查询", QString(), QString()); }
BENCHMARK(BM_Stock)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The stock of the 20,000 goods, queried once and shown.
void ShowStock(TFquery& w)
{
    w.ReportName = S("库存查询");
    w.resize(780, 560);
    w.show();
    w.SpeedButton1Click();
}

// The stock of the 20,000 goods shown, then sorted again through the sort
// dialog (accepted as it opens): the "排序" row written and the query rerun
// into the grid with its totals.
void BM_StockResort(benchmark::State& state)
{
    TFquery w;
    ShowStock(w);
    const DialogRunner previous = SetDialogRunner([](TFdialog& d) {
        d.show();
        QCoreApplication::processEvents();
        d.AcceptDialog();
    });
    for (auto _ : state)
        w.SortResults(nullptr);
    SetDialogRunner(previous);
    state.counters["rows"] = double(w.FillRow - 1);
    w.close();
}
BENCHMARK(BM_StockResort)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Printing the 20,000-row stock result until the print window is handed its
// staged table: the layout brought in step and printtemp filled.
void BM_PrintStock(benchmark::State& state)
{
    TFquery w;
    ShowStock(w);
    int staged = 0;
    const WindowOpener previous = FindWindowOpener(QStringLiteral("TFprintset"));
    RegisterWindowOpener(QStringLiteral("TFprintset"), [&](WindowFields& fields) {
        state.PauseTiming();
        QSqlQuery q(::data->Dbsetdata);
        q.exec(QStringLiteral("select count(*) from ") + fields.value(QStringLiteral("PrintTable")));
        staged = q.next() ? q.value(0).toInt() : 0;
        state.ResumeTiming();
    });
    for (auto _ : state)
        w.PrintResult();
    RegisterWindowOpener(QStringLiteral("TFprintset"), previous);
    state.counters["rows"] = staged;
    w.close();
}
BENCHMARK(BM_PrintStock)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_SalesBook100k(benchmark::State& state) { RunReport(state, "销售流水帐查询", g_bookStart, g_setEnd); }
BENCHMARK(BM_SalesBook100k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_PurchaseBook100k(benchmark::State& state) { RunReport(state, "进货流水帐查询", g_purchaseStart, g_setEnd); }
BENCHMARK(BM_PurchaseBook100k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_HistoryOfAYear(benchmark::State& state) { RunReport(state, "经营历程查询", g_yearStart, g_setEnd); }
BENCHMARK(BM_HistoryOfAYear)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) { return RunReportBenchmarks(argc, argv, UseChainSet, QStringLiteral("2024-12-31")); }
