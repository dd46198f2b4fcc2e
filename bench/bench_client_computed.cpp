// The computed reports over the report benchmarks' account set (about
// 1,000,000 lines), end to end through the server program on loopback with
// the window offscreen: from the query button to the filled grid with its
// totals. The set gains what these reports read and the generator leaves
// out: the accounts of the documents, the receipts' lines and the journal
// of receivables and payables.
#include "reports/framework/Uquery.h"
#include "shell/Umain.h"
#include "reportbench.h"
#include "reportshopset.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QLineEdit>
#include <QTreeWidget>

#include <memory>

namespace {

using namespace ReportShopSet;

// Runs one statement and on failure prints the statement text, not the driver's error, then
// returns false; the error argument of the caller is not set here.
bool Run(QSqlDatabase d, const QString& sql)
{
    QSqlQuery q(d);
    if (!q.exec(sql)) {
        std::fprintf(stderr, "%s\n", qPrintable(sql));
        return false;
    }
    return true;
}

// Accounts, receipt lines and the receivable and payable journal.
bool AddMoney(const QString& file, QString* error)
{
    QSqlDatabase d = OpenDatabaseFile(file, QStringLiteral("money"), error);
    if (!d.isOpen())
        return false;
    d.transaction();
    // The order matters: subject 9001 exists before maincheck points at it, and
    // maincheck.subjectid is set before the receipt lines copy it. Every third document goes to
    // the bank account and the rest to cash. Receivables and payables record only the unpaid part
    // (cjmoney-sfmoney) where it is positive. The && chain stops at the first failure, and analyze
    // runs last so its statistics include the new rows.
    const bool ok = Run(d, S("insert into subject (id, name, class) values (9001, '银行存款-工行', '/资产类/银行存款合计')"))
        && Run(d, S("update maincheck set subjectid=case when id%3=0 then 9001 else (select id from subject where name='现金') end"))
        && Run(d, S("insert into detailcheck (checkid, subjectid, je) select id, subjectid, cjmoney from maincheck where djtype='收款单'"))
        && Run(d, S("insert into subchange (checkid, subjectid, zjmoney) select id, (select id from subject where name='应收款'), cjmoney-sfmoney "
                    "from maincheck where djtype in ('零售单','批发单') and cjmoney>sfmoney"))
        && Run(d, S("insert into subchange (checkid, subjectid, jsmoney) select id, (select id from subject where name='应收款'), cjmoney "
                    "from maincheck where djtype='收款单'"))
        && Run(d, S("insert into subchange (checkid, subjectid, zjmoney) select id, (select id from subject where name='应付款'), cjmoney-sfmoney "
                    "from maincheck where djtype='进货单' and cjmoney>sfmoney"))
        && Run(d, S("update storegoods set qckcnumber=kcnumber, qckcmoney=kcmoney"))
        && Run(d, S("analyze"));
    // The commit runs whether or not every statement succeeded.
    d.commit();
    d = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("money"));
    return ok;
}

// Types text into the edit that follows the caption; a caption the report lacks is skipped, and an
// empty text clears the field.
void Type(TFquery& w, const char* caption, const QString& text)
{
    if (QLineEdit* e = w.EditAfterLabel(S(caption)))
        e->setText(text);
}

// One report run: the report name, the values for the date and store conditions (empty ones leave
// the field empty), and whether to run the by-class query instead of the query button.
struct Case {
    const char* report;
    QString from, to, store;
    bool byClass = false;
};

void RunReport(benchmark::State& state, const Case& r)
{
    TFquery w;
    w.ReportName = S(r.report);
    w.resize(1024, 720);
    w.show();
    Type(w, "起始日期", r.from);
    Type(w, "终止日期", r.to);
    Type(w, "分店仓库", r.store);
    // When the class tree is empty, two root categories are added so the by-class query has
    // something to run over.
    if (r.byClass && w.ClassTree->topLevelItemCount() == 0)
        for (const char* top : { "镜片", "镜架" })
            new QTreeWidgetItem(w.ClassTree, { S(top) });
    int rows = 0;
    for (auto _ : state) {
        if (r.byClass) {
            w.QueryMode = S("常用按类查询");
            // ClassNode is cleared each time so that every rerun starts from the top of the tree.
            w.ClassNode = nullptr;
            w.Rerun();
        } else {
            w.SpeedButton1Click();
        }
    }
    // Data rows are counted from row 1 on, wherever the first or the second column holds text.
    for (int row = 1; row < w.Grid().RowCount(); ++row)
        if (!w.Grid().Cell(0, row).isEmpty() || !w.Grid().Cell(1, row).isEmpty())
            ++rows;
    state.counters["rows"] = rows;
    state.counters["cols"] = w.Grid().ColCount();
    w.close();
}

// Builds the Case from the arguments in member order (report, from, to, store, byClass), with
// byClass false when left out, and registers the benchmark with three real-time iterations.
#define COMPUTED_BENCHMARK(name, ...)                                                                                                   \
    void name(benchmark::State& state) { RunReport(state, Case { __VA_ARGS__ }); }                                                     \
    BENCHMARK(name)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)

COMPUTED_BENCHMARK(BM_StockMoveByGoods, "进销存变动表", QStringLiteral("2024-01-01"), QString(), QString());
COMPUTED_BENCHMARK(BM_StockMoveByGoodsOneStore, "进销存变动表", QStringLiteral("2024-01-01"), QString(), S("分店5"));
// The trailing true selects the by-class run.
COMPUTED_BENCHMARK(BM_StockMoveByClassTop, "进销存变动表", QStringLiteral("2024-01-01"), QString(), QString(), true);
COMPUTED_BENCHMARK(BM_BrandStockMove, "品牌进销存变动表", QStringLiteral("2024-01-01"), QString(), QString());
COMPUTED_BENCHMARK(BM_SalesDistribution, "商品销售分布查询", QString(), QString(), QString());
COMPUTED_BENCHMARK(BM_StockDistribution, "商品库存分布查询", QString(), QString(), QString());
COMPUTED_BENCHMARK(BM_StoreReceipts, "分店帐户收款情况查询", QString(), QString(), QString());
COMPUTED_BENCHMARK(BM_DocumentReceiptsOfAMonth, "单据帐户收款情况查询", QStringLiteral("2024-06-01"), QStringLiteral("2024-06-30"), QString());
COMPUTED_BENCHMARK(BM_EmployeeSales, "职员销售统计", QString(), QString(), QString());
COMPUTED_BENCHMARK(BM_CustomerSales, "客户销售统计", QString(), QString(), QString());
COMPUTED_BENCHMARK(BM_EmployeeReceivables, "职员应收应付款统计", QString(), QString(), QString());

} // namespace

int main(int argc, char** argv)
{
    return RunReportBenchmarks(
        argc, argv,
        Timed([](const QString& file, QString* error) {
            // A set kept before, to measure again without making it anew.
            if (qEnvironmentVariableIsSet("PQ_BENCH_USE_SET")) {
                QFile::remove(file);
                return QFile::copy(qEnvironmentVariable("PQ_BENCH_USE_SET"), file);
            }
            // AddMoney runs on the filled set because its statements read the generated documents
            // and subjects.
            if (!FillShopSet(file, error) || !AddMoney(file, error))
                return false;
            // A copy to study the plans by hand.
            const QString keep = qEnvironmentVariable("PQ_BENCH_KEEP_SET");
            // The copy's result is not checked, so a failed copy does not stop the benchmarks.
            if (!keep.isEmpty())
                QFile::copy(file, keep);
            return true;
        }),
        QStringLiteral("2024-12-31"));
}
