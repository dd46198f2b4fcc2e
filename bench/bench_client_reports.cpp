// The report window over a shop's two years: about 200,000 audited
// documents with about 1,000,000 lines, 10 stores, 20,000 goods, 5,000
// customers, against the server program on loopback. From the query button
// to the filled grid with its totals: sales by goods and by customer, the
// stock; the first rows and the last of the sales day book over 100,000
// lines and of the business history of a year; the client's memory for the
// day book.
#include "datadir.h"
#include "pickers/Udialog.h"
#include "reports/framework/Uquery.h"
#include "schema.h"
#include "shell/Udata.h"
#include "shell/Umain.h"
#include "shell/openers.h"
#include "clientbench.h"
#include "shopset.h"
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

constexpr int kDocuments = 200000;
constexpr int kGoods = 20000;
QString g_bookStart = QStringLiteral("2023-01-01"), g_bookEnd;

void Exec(QSqlQuery& q) { ShopSet::Run(q); }

// Goods, stock and document lines over the shop set of ShopSet: lenses by
// power and frames by model and colour; each sale has one to nine lines.
bool FillShopSet(const QString& file, QString* error)
{
    QSqlDatabase d = OpenDatabaseFile(file, QStringLiteral("bench"), error);
    if (!d.isOpen())
        return false;
    ShopSet::MakeTwoYearShop(d, kDocuments, kGoods);
    QSqlQuery q(d);
    q.prepare(QStringLiteral("analyze"));
    Exec(q);
    // The end of a day-book period of about 100,000 sales lines from the start.
    q.prepare(QStringLiteral("select m.rq from maincheck m join detailcheck dl on dl.checkid=m.id "
                             "where m.djtype in ('零售单','批发单','销售退货单') order by m.rq limit 1 offset 99999"));
    Exec(q);
    if (q.next())
        g_bookEnd = q.value(0).toString();
    // The plans and the straight-SQLite floor of the benchmarked statements,
    // without and with a covering index of the line sums.
    const QString sales = S("select goods.id,sum(detailcheck.ml) as ml,goods.number,goods.name,sum(detailcheck.number) as xssl,"
                            "sum(detailcheck.je) as xsje from maincheck,detailcheck,goods where maincheck.id=detailcheck.checkid "
                            "and detailcheck.goodsid=goods.id and maincheck.ifcheck='true' and maincheck.ifrollback='false' "
                            "and maincheck.djtype in ('零售单','批发单','销售退货单') group by goods.id,goods.number,goods.name");
    const QString stock = S("select goods.id,goods.number,goods.name,sum(storegoods.kcnumber) as kcsl,sum(storegoods.kcmoney) as kcje "
                            "from storegoods,goods,store where storegoods.goodsid=goods.id and storegoods.storeid=store.id "
                            "group by goods.id,goods.number,goods.name order by goods.number");
    auto measure = [&](const char* label, const QString& sql) {
        QSqlQuery plan(d);
        plan.exec(QStringLiteral("explain query plan ") + sql);
        QStringList steps;
        while (plan.next())
            steps << plan.value(3).toString();
        QElapsedTimer t;
        t.start();
        QSqlQuery run(d);
        run.setForwardOnly(true);
        run.exec(sql);
        int rows = 0;
        while (run.next())
            ++rows;
        std::fprintf(stderr, "%s: %d rows in %lld ms; plan: %s\n", label, rows, t.elapsed(), qPrintable(steps.join(QStringLiteral(" | "))));
    };
    measure("sales by goods", sales);
    measure("stock by goods", stock);
    if (qEnvironmentVariableIsSet("PQ_BENCH_COVERING")) {
        q.prepare(QStringLiteral("create index if not exists detailcheck_check_sums on detailcheck (checkid, goodsid, number, je, ml)"));
        Exec(q);
        q.prepare(QStringLiteral("create index if not exists detailcheck_goods_sums on detailcheck (goodsid, checkid, number, je, ml)"));
        Exec(q);
        q.prepare(QStringLiteral("create index if not exists storegoods_goods_sums on storegoods (goodsid, storeid, kcnumber, kcmoney)"));
        Exec(q);
        q.prepare(QStringLiteral("analyze"));
        Exec(q);
        measure("sales by goods, covering index", sales);
        measure("stock by goods, covering index", stock);
    }
    d = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    return true;
}

// Definitions of the benchmarked reports in the client's readset.
void Define()
{
    QSqlDatabase db = ::data->Dbsetdata;
    QSqlQuery q(db);
    q.exec(QStringLiteral("delete from readset where rname in ('商品销售查询','客户销售查询','库存查询','销售流水帐查询')"));
    auto row = [&](const char* rname, const char* setname, int ord, const char* cfname, const QString& efname, const QString& etname = QString(),
                   const QString& qstring = QString(), const char* wobject = "", const QString& content = QString()) {
        q.prepare(QStringLiteral("insert into readset (rname, setname, ord, cfname, efname, etname, qstring, wobject, content, ifr, width, def) "
                                 "values (?,?,?,?,?,?,?,?,?, 'true', 80, ?)"));
        q.addBindValue(S(rname));
        q.addBindValue(S(setname));
        q.addBindValue(ord);
        q.addBindValue(S(cfname));
        q.addBindValue(efname);
        q.addBindValue(*wobject == 'c' ? QStringLiteral("true") : etname);
        q.addBindValue(qstring);
        q.addBindValue(S(wobject));
        q.addBindValue(content);
        q.addBindValue(QString::fromUtf8(*wobject == 'c' ? "上一次的值" : ""));
        q.exec();
    };
    const QString sign = S("(case when maincheck.djtype='销售退货单' then -1 else 1 end)");
    const QString salesWhere = S("where maincheck.id=detailcheck.checkid and maincheck.ifcheck='true' and maincheck.ifrollback='false'");
    for (const char* r : { "商品销售查询", "客户销售查询" }) {
        const bool byGoods = QString::fromUtf8(r) == S("商品销售查询");
        for (const char* t : { "maincheck", "detailcheck" })
            row(r, "查询表名", 0, "", QString(), S(t));
        row(r, "查询表名", 0, "", QString(), byGoods ? S("goods") : S("customer"));
        row(r, "查询条件", -1, "", QString(), QString(),
            salesWhere + (byGoods ? S(" and detailcheck.goodsid=goods.id") : S(" and maincheck.customerid=customer.id")));
        row(r, "查询条件", 1, "起始日期", S("maincheck.rq"), QString(), QString(), "edit");
        row(r, "查询条件", 2, "终止日期", S("maincheck.rq"), QString(), QString(), "edit");
        row(r, "查询条件", 3, "零售单", S("maincheck.djtype"), QString(), QString(), "checkbox", S("零售单"));
        row(r, "查询条件", 4, "批发单", S("maincheck.djtype"), QString(), QString(), "checkbox", S("批发单"));
        row(r, "查询条件", 5, "销售退货单", S("maincheck.djtype"), QString(), QString(), "checkbox", S("销售退货单"));
        row(r, "查询结果", -1, "", byGoods ? S("goods.id") : S("customer.id"));
        row(r, "查询结果", 0, "", S("sum(detailcheck.ml*") + sign + S(") as ml"));
        row(r, "查询结果", 1, byGoods ? "商品编号" : "客商编号", byGoods ? S("goods.number") : S("customer.number"));
        row(r, "查询结果", 2, byGoods ? "商品全名" : "客商全名", byGoods ? S("goods.name") : S("customer.name"));
        row(r, "查询结果", 3, "销售数量", S("sum(detailcheck.number*") + sign + S(") as xssl"));
        row(r, "查询结果", 4, "销售金额", S("sum(detailcheck.je*") + sign + S(") as xsje"));
        row(r, "查询结果", 5, "销售均价", S("truth-xsjj"));
        row(r, "查询结果", 6, "销售毛利", S("sum(detailcheck.ml*") + sign + S(") as xsml"));
        row(r, "查询结果", 7, "毛利率(%)", S("truth-mll"));
        row(r, "查询结果", 8, "销售比重", S("truth-xsbz"));
        row(r, "分组", 0, "", QString(), QString(), byGoods ? S("group by goods.id,goods.number,goods.name") : S("group by customer.id,customer.number,customer.name"));
        row(r, "排序", 0, "", QString(), QString(), S("order by xsje desc"));
    }
    const char* st = "库存查询";
    for (const char* t : { "storegoods", "goods", "store" })
        row(st, "查询表名", 0, "", QString(), S(t));
    row(st, "查询条件", -1, "", QString(), QString(), S("where storegoods.goodsid=goods.id and storegoods.storeid=store.id"));
    row(st, "查询条件", 1, "商品全名", S("goods.name"), QString(), QString(), "edit");
    int ord = -4;
    for (const char* f : { "goods.id", "goods.jhprice", "goods.lsprice", "goods.price2", "goods.dbprice" })
        row(st, "查询结果", ord++, "", S(f));
    row(st, "查询结果", 1, "商品编号", S("goods.number"));
    row(st, "查询结果", 2, "商品全名", S("goods.name"));
    row(st, "查询结果", 3, "库存数量", S("sum(storegoods.kcnumber) as kcsl"));
    row(st, "查询结果", 4, "成本均价", S("truth-cbjj"));
    row(st, "查询结果", 5, "库存金额", S("sum(storegoods.kcmoney) as kcje"));
    row(st, "分组", 0, "", QString(), QString(), S("group by goods.id,goods.jhprice,goods.lsprice,goods.price2,goods.dbprice,goods.number,goods.name"));
    row(st, "排序", 0, "", QString(), QString(), S("order by goods.number"));
    const char* book = "销售流水帐查询";
    for (const char* t : { "maincheck", "detailcheck", "goods" })
        row(book, "查询表名", 0, "", QString(), S(t));
    row(book, "查询条件", -1, "", QString(), QString(),
        S("where maincheck.id=detailcheck.checkid and detailcheck.goodsid=goods.id and maincheck.ifcheck='true' and maincheck.ifrollback='false'"));
    row(book, "查询条件", 1, "起始日期", S("maincheck.rq"), QString(), QString(), "edit");
    row(book, "查询条件", 2, "终止日期", S("maincheck.rq"), QString(), QString(), "edit");
    row(book, "查询条件", 3, "零售单", S("maincheck.djtype"), QString(), QString(), "checkbox", S("零售单"));
    row(book, "查询条件", 4, "批发单", S("maincheck.djtype"), QString(), QString(), "checkbox", S("批发单"));
    row(book, "查询条件", 5, "销售退货单", S("maincheck.djtype"), QString(), QString(), "checkbox", S("销售退货单"));
    row(book, "查询结果", -1, "", S("maincheck.id"));
    row(book, "查询结果", 0, "", S("maincheck.djtype"));
    row(book, "查询结果", 1, "单据日期", S("maincheck.rq"));
    row(book, "查询结果", 2, "单据编号", S("maincheck.number"));
    row(book, "查询结果", 3, "商品编号", S("goods.number"));
    row(book, "查询结果", 4, "商品全名", S("goods.name"));
    row(book, "查询结果", 5, "数量", S("detailcheck.number"));
    row(book, "查询结果", 6, "价格", S("detailcheck.price"));
    row(book, "查询结果", 7, "金额", S("detailcheck.je"));
    row(book, "查询结果", 8, "成交金额", S("maincheck.cjmoney"));
    row(book, "查询结果", 9, "收付金额", S("maincheck.sfmoney"));
    row(book, "排序", 0, "", QString(), QString(), S("order by maincheck.rq,maincheck.id"));
    // The business history's conditions (its columns are the browser's).
    q.exec(QStringLiteral("delete from readset where rname='经营历程查询' and setname='查询条件'"));
    row("经营历程查询", "查询条件", -1, "", QString(), QString(), S("where maincheck.ifcheck='true'"));
    row("经营历程查询", "查询条件", 1, "起始日期", S("maincheck.rq"), QString(), QString(), "edit");
    row("经营历程查询", "查询条件", 2, "终止日期", S("maincheck.rq"), QString(), QString(), "edit");
}

qint64 RssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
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
    TFquery w;
    w.ReportName = S(report);
    w.resize(780, 560);
    w.show();
    SetDates(w, from, to);
    double firstMs = 0;
    qint64 rows = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        bool first = true;
        w.RowsDrawn = [&](qint64 n) {
            if (first) {
                firstMs = clock.nsecsElapsed() / 1e6;
                first = false;
            }
            rows = n;
        };
        w.SpeedButton1Click();
    }
    state.counters["rows"] = double(rows);
    state.counters["first_ms"] = firstMs;
    w.close();
}

void BM_GoodsSales(benchmark::State& state) { RunReport(state, "商品销售查询", QStringLiteral("2023-01-01"), QStringLiteral("2024-12-31")); }
BENCHMARK(BM_GoodsSales)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_CustomerSales(benchmark::State& state) { RunReport(state, "客户销售查询", QStringLiteral("2023-01-01"), QStringLiteral("2024-12-31")); }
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

void BM_SalesBook100k(benchmark::State& state)
{
    const qint64 before = RssKb();
    RunReport(state, "销售流水帐查询", g_bookStart, g_bookEnd);
    state.counters["rss_growth_mb"] = (RssKb() - before) / 1024.0;
}
BENCHMARK(BM_SalesBook100k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_HistoryOfAYear(benchmark::State& state) { RunReport(state, "经营历程查询", QStringLiteral("2024-01-01"), QStringLiteral("2024-12-31")); }
BENCHMARK(BM_HistoryOfAYear)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // The report window reads the operator, date and database kind of the
    // main window; one stands behind the benchmarks for their whole run.
    std::unique_ptr<TFmain> main;
    const int status = RunClientBenchmarks(
        argc, argv,
        [](const QString& file, QString* error) {
            QElapsedTimer made;
            made.start();
            if (!FillShopSet(file, error))
                return false;
            std::fprintf(stderr, "shop set made in %.1f s; day book %s .. %s\n", made.elapsed() / 1000.0, qPrintable(g_bookStart),
                         qPrintable(g_bookEnd));
            return true;
        },
        [&main] {
            main = std::make_unique<TFmain>();
            main->OperatorName = S("超级用户");
            main->BusinessDate = QStringLiteral("2024-12-31");
            main->DatabaseKind = QStringLiteral("interbase");
            Fmain = main.get();
            Define();
        },
        [&main] {
            Fmain = nullptr;
            main.reset();
        });
    return status;
}
