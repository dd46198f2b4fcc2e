// The detail window over an account set of 1,000,000 sales lines, against
// the server program on loopback: "商品销售明细查询" of one goods item from
// the statement to the filled grid model; the same detail of 200 goods items,
// about 100,000 lines: its first rows drawn and its last row against the
// server's answer to the same statement (last_per_floor), with the memory it
// holds over the memory of its cell texts (see bench_client_reports); and
// 100,000 rows filled into the grid model from rows already on the client.
// Run, from the build folder:
//   bench/bench_client_qdetail
//   taskset -c 0,1 bench/bench_client_qdetail
#include "clientbench.h"
#include "datadir.h"
#include "reports/actions/Uqdetail.h"
#include "schema.h"
#include "shell/Udata.h"
#include "shopset.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// kLines and kGoods go to AddSalesLines, so each goods item gets about 500 lines.
constexpr int kLines = 1000000;
constexpr int kGoods = 2000;

// FillShopSet makes a shop of default size, adds the sales lines, then releases its named
// connection.
bool FillShopSet(const QString& file, QString* error)
{
    QSqlDatabase d = OpenDatabaseFile(file, QStringLiteral("bench"), error);
    if (!d.isOpen())
        return false;
    const ShopSet::Size size;
    ShopSet::Make(d, size);
    ShopSet::AddSalesLines(d, size, kLines, kGoods, 8);
    d = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    return true;
}

// The detail as the sales report's drill-down defines it.
void DefineSalesDetail()
{
    // The old definition rows are deleted first, so a rerun does not duplicate them.
    QSqlQuery q(::data->Dbsetdata);
    q.exec(QStringLiteral("delete from readset where rname='商品销售明细查询'"));
    // Each entry is a set name, an order, a field expression and a text. For "查询表名" rows the text
    // is the table name; for "查询结果" rows it is the column caption.
    const char* const rows[][4] = {
        { "查询表名", "0", "", "maincheck" }, { "查询表名", "1", "", "detailcheck" }, { "查询表名", "2", "", "customer" },
        { "查询结果", "0", "maincheck.id", "" }, { "查询结果", "1", "maincheck.rq", "日期" }, { "查询结果", "2", "maincheck.djtype", "单据名称" },
        { "查询结果", "3", "maincheck.number", "单据编号" }, { "查询结果", "4", "customer.name", "往来客商" },
        { "查询结果", "5", "detailcheck.number as sl", "销售数量" }, { "查询结果", "6", "detailcheck.price", "单价" },
        { "查询结果", "7", "detailcheck.je", "销售金额" }, { "查询结果", "8", "truth-ljsl", "累计销售量" },
        { "查询结果", "9", "truth-ljje", "累计销售额" },
    };
    for (const auto& r : rows) {
        q.prepare(QStringLiteral("insert into readset (rname, setname, ord, efname, cfname, etname, ifr, width) values ('商品销售明细查询', ?, ?, ?, ?, ?, 'true', 60)"));
        q.addBindValue(QString::fromUtf8(r[0]));
        q.addBindValue(QString::fromUtf8(r[1]).toInt());
        q.addBindValue(QString::fromUtf8(r[2]));
        // For example, {"查询表名","1","","detailcheck"} inserts ord 1, an empty efname, a null cfname
        // and etname "detailcheck".
        const bool table = QString::fromUtf8(r[0]) == QStringLiteral("查询表名");
        q.addBindValue(table ? QString() : QString::fromUtf8(r[3]));
        q.addBindValue(table ? QString::fromUtf8(r[3]) : QString());
        q.exec();
    }
    // The sort row goes into qstring, so detail rows come out by date and then by document id.
    q.exec(QStringLiteral("insert into readset (rname, setname, qstring, ifr) values ('商品销售明细查询', '排序', 'order by maincheck.rq,maincheck.id', 'true')"));
}

// kWhere limits the detail to goods 17 on checked retail and wholesale documents.
const QString kWhere = QStringLiteral("where maincheck.id=detailcheck.checkid and maincheck.customerid=customer.id and maincheck.ifcheck='true' "
                                      "and maincheck.djtype in ('零售单','批发单') and detailcheck.goodsid=17");
// About 100,000 lines: the goods are spread evenly over the lines.
const QString kWhere100k = QStringLiteral("where maincheck.id=detailcheck.checkid and maincheck.customerid=customer.id and maincheck.ifcheck='true' "
                                          "and maincheck.djtype in ('零售单','批发单') and detailcheck.goodsid<=200");

void BM_SalesDetailOfOneGoods(benchmark::State& state)
{
    TFqdetail w;
    w.DetailName = QStringLiteral("商品销售明细查询");
    w.ParentWhere = kWhere;
    w.DetailCanSeeCost = true;
    // Columns are built once outside the loop; RunDetailQuery refills only the rows each time.
    w.BuildGridColumns();
    for (auto _ : state)
        w.RunDetailQuery();
    // The rows counter reports DetailData after the last run.
    state.counters["rows"] = w.DetailData.Count();
}
BENCHMARK(BM_SalesDetailOfOneGoods)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_SalesDetail100k(benchmark::State& state)
{
    ListFigures figures(state);
    TFqdetail w;
    w.DetailName = QStringLiteral("商品销售明细查询");
    w.ParentWhere = kWhere100k;
    w.DetailCanSeeCost = true;
    w.BuildGridColumns();
    // One untimed run fills the window before anything is measured.
    w.RunDetailQuery();
    // The statement is composed from the same definition and ParentWhere the window uses, so the
    // server floor is measured on identical SQL.
    const QString sql = Detail::ComposeStatement(Detail::ReadDefinition(::data->Dbsetdata, w.DetailName), w.ParentWhere);
    QElapsedTimer clock;
    double first = -1;
    // Only the first RowsDrawn call records a time. first is reset to −1 before each run so that
    // every run records its own first call.
    w.RowsDrawn = [&](qint64) {
        if (first < 0)
            first = clock.nsecsElapsed() / 1e6;
    };
    for (auto _ : state) {
        // The floor is measured in every iteration, just before the window's own run.
        figures.Floor([&] { return BatchedFloorMs(sql); });
        first = -1;
        clock.start();
        w.RunDetailQuery();
        const double last = clock.nsecsElapsed() / 1e6;
        // Ran gets both times in milliseconds from the same clock start.
        figures.Ran(first, last);
    }
    figures.Report(w.StringGrid1->GridModel()->Matrix(), w.DetailData.Count());
}
BENCHMARK(BM_SalesDetail100k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Fill100000Rows(benchmark::State& state)
{
    Detail::Definition d;
    d.name = QStringLiteral("商品销售明细查询");
    // Only the result columns are read from the database. The rows below are built in memory, so
    // no server is in the timed loop.
    d.results = Detail::ReadDefinition(::data->Dbsetdata, d.name).results;
    Wire::RowSet rows;
    rows.columns = { { "id", Wire::ColumnType::Integer }, { "rq", Wire::ColumnType::Text },    { "djtype", Wire::ColumnType::Text },
                     { "number", Wire::ColumnType::Text }, { "name", Wire::ColumnType::Text }, { "sl", Wire::ColumnType::Float },
                     { "price", Wire::ColumnType::Float }, { "je", Wire::ColumnType::Float } };
    // Row 7, for example, is "X7" for "王客户7" with quantity 1+7%3 = 2, price 19.35 and amount
    // 38.70.
    for (int i = 1; i <= 100000; ++i)
        rows.rows.append({ i, QStringLiteral("2024-03-01"), QStringLiteral("零售单"), QStringLiteral("X%1").arg(i), QStringLiteral("王客户%1").arg(i % 2000),
                           double(1 + i % 3), 12.35 + i % 100, (12.35 + i % 100) * (1 + i % 3) });
    StringGridModel model;
    for (auto _ : state) {
        // The whole rebuild, columns included, sits between BeginReset and EndReset in each
        // iteration.
        model.BeginReset();
        Detail::BuildColumns(model.Matrix(), d);
        Detail::FillGrid(model.Matrix(), rows, { d.name, true, 0 });
        model.EndReset();
    }
    // The header row is subtracted from RowCount.
    state.counters["rows"] = model.Matrix().RowCount() - 1;
}
BENCHMARK(BM_Fill100000Rows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

// The shop is filled first; DefineSalesDetail then writes the detail definition that every case
// reads.
int main(int argc, char** argv) { return RunClientBenchmarks(argc, argv, FillShopSet, DefineSalesDetail); }
