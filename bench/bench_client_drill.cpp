// The drill-downs and the subject, reconciliation, attendance, follow-up
// and days-of-cover reports over a shop's two years: about 200,000
// documents with about 1,000,000 lines, 10 stores, 20,000 goods, 5,000
// customers, a subject journal of two rows a document, a sign-in book and
// 24 closed months, against the server program on loopback. Each case runs
// from the click to the filled grid, or from the drill-down to the staged
// ledger and the detail window filled.
#include "shell/Udialog.h"
#include "reports/actions/Uqdetail.h"
#include "reports/drill/drilldowns.h"
#include "reports/framework/Uquery.h"
#include "schema.h"
#include "shell/Udata.h"
#include "shell/Umain.h"
#include "shell/openers.h"
#include "reportbench.h"
#include "shopset.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTreeWidget>

#include <cstdio>
#include <memory>

namespace {

// S turns a UTF-8 literal into a QString, since most captions and statements here are in Chinese.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

constexpr int kDocuments = 200000;
constexpr int kGoods = 20000;
// g_cash holds the id of the subject named "现金", read in FillShopSet. The cash ledger and subject
// comparison cases use it as their drill key.
qint64 g_cash = 0;

// Exec only prepares the statement and hands it to ShopSet::Run. Nothing is bound, so the text
// must be complete.
void Exec(QSqlDatabase d, const QString& sql)
{
    QSqlQuery q(d);
    q.prepare(sql);
    ShopSet::Run(q);
}

// FillShopSet generates the two-year shop, then adds the journal, balances, sign-ins and months.
// It releases its named connection before returning.
bool FillShopSet(const QString& file, QString* error)
{
    QSqlDatabase d = OpenDatabaseFile(file, QStringLiteral("bench"), error);
    if (!d.isOpen())
        return false;
    ShopSet::MakeTwoYearShop(d, kDocuments, kGoods);
    // The additions run in one transaction, and analyze runs only after commit so that its
    // statistics see the final rows.
    d.transaction();
    QSqlQuery one(d);
    // If no subject has that name, next() finds no row and value(0) is invalid, so g_cash becomes
    // 0.
    one.exec(S("select id from subject where name='现金'"));
    one.next();
    g_cash = one.value(0).toLongLong();
    // Suppliers, the balances the documents moved, a journal of two rows a
    // document, fittings and a sign-in book.
    Exec(d, S("update customer set class='/供货商' where id % 25 = 0"));
    // A retail or wholesale document with cjmoney 100 and sfmoney 80 gets increase 20 and decrease
    // 0. Receipts and sales returns move their whole cjmoney to decrease. Every other type gets
    // zero in both.
    Exec(d, S("update maincheck set increase=case when djtype in ('零售单','批发单') then cjmoney-sfmoney else 0 end,"
              " decrease=case when djtype in ('收款单','销售退货单') then cjmoney else 0 end"));
    Exec(d, S("delete from subchange"));
    // The cash row takes id*2 and the sales-income row takes id*2+1, so document 7 yields rows 14
    // and 15 and no ids collide.
    Exec(d, QStringLiteral("insert into subchange (id, checkid, subjectid, zjmoney, jsmoney) select id*2, id, %1, sfmoney, null from maincheck").arg(g_cash));
    Exec(d, S("insert into subchange (id, checkid, subjectid, zjmoney, jsmoney) select id*2+1, id, (select id from subject where name='销售收入'),"
              " cjmoney, null from maincheck where djtype in ('零售单','批发单')"));
    // Dates step back from 2024-12-31 by id%400 days: customer 401 gets 2024-12-30.
    Exec(d, S("update customer set pjrq=date('2024-12-31', '-' || (id % 400) || ' days'), ifhf='是'"));
    Exec(d, S("delete from timebook"));
    // Each employee gets two sign-ins a day for n = 0 to 729 from 2023-01-01. For n=3 and employee
    // 5, the minutes are (3+5)%60 = 8, giving 08:08:00, and (3*7+5)%60 = 26, giving 17:26:00.
    for (const char* sign : { "printf('08:%02d:00', (n+employee.id) % 60), '早班上班'", "printf('17:%02d:00', (n*7+employee.id) % 60), '中班下班'" })
        Exec(d, S("with recursive day(n) as (select 0 union all select n+1 from day where n<729) insert into timebook (rq, employeeid, qdtime, bsmc)"
                  " select date('2023-01-01', '+' || n || ' days'), employee.id, ") + S(sign) + S(" from day, employee"));
    Exec(d, S("delete from monthtable"));
    Exec(d, S("delete from submonth"));
    // Months are numbered n = 0 to 23. n=0 becomes id 1, "2023-01", from 2023-01-01 to 2023-01-31.
    Exec(d, S("with recursive m(n) as (select 0 union all select n+1 from m where n<23)"
              " insert into monthtable (id, yf, qsdate, zzdate) select n+1, strftime('%Y-%m', date('2023-01-01', '+' || n || ' months')),"
              " date('2023-01-01', '+' || n || ' months'), date('2023-01-01', '+' || (n+1) || ' months', '-1 day') from m"));
    // Month 25 has a start date but no end date.
    Exec(d, S("insert into monthtable (id, yf, qsdate) values (25, '本月', '2025-01-01')"));
    // Each closed month gets one row per subject, summing zjmoney−jsmoney with nulls taken as 0.
    // Month 25's null zzdate never satisfies between, so it gets no rows.
    Exec(d, S("insert into submonth (monthid, subjectid, bymoney) select monthtable.id, subchange.subjectid,"
              " sum(coalesce(zjmoney,0)-coalesce(jsmoney,0)) from monthtable, maincheck, subchange where subchange.checkid=maincheck.id"
              " and maincheck.rq between monthtable.qsdate and monthtable.zzdate group by monthtable.id, subchange.subjectid"));
    d.commit();
    Exec(d, S("analyze"));
    // The last handle is dropped before removeDatabase so the named connection is no longer in use
    // when it is removed.
    d = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    // A copy of the set for looking at plans by hand.
    if (qEnvironmentVariableIsSet("PQ_BENCH_KEEP_SET"))
        QFile::copy(file, qEnvironmentVariable("PQ_BENCH_KEEP_SET"));
    return true;
}

// ---- the cases

void SetText(TFquery& w, const char* caption, const QString& text)
{
    // A field is found by the label before it. An unknown caption is skipped silently, which
    // leaves that field at its default.
    if (QLineEdit* e = w.EditAfterLabel(S(caption)))
        e->setText(text);
}

// The window is opened and its fields set once; only the query button's click and the row count
// are inside the timed loop.
void RunReport(benchmark::State& state, const char* report, const QList<QPair<const char*, QString>>& values)
{
    TFquery w;
    w.ReportName = S(report);
    w.resize(780, 560);
    w.show();
    for (const auto& [caption, text] : values)
        SetText(w, caption, text);
    int rows = 0;
    for (auto _ : state) {
        w.SpeedButton1Click();
        rows = 0;
        // Rows are counted from row 1 up to the first empty cell in the last fixed column. With
        // FixedCols 2 that is column 1.
        for (int r = 1; r < w.Grid().RowCount() && !w.Grid().Cell(w.Grid().FixedCols - 1, r).isEmpty(); ++r)
            ++rows;
    }
    state.counters["rows"] = rows;
    w.close();
}

const QString kStart = QStringLiteral("2023-01-01"), kEnd = QStringLiteral("2024-12-31");

void BM_OperatingResults(benchmark::State& s) { RunReport(s, "经营情况查询", { { "起始日期", kStart }, { "终止日期", kEnd }, { "分店仓库", QString() } }); }
void BM_OperatingResultsOneStore(benchmark::State& s)
{
    RunReport(s, "经营情况查询", { { "起始日期", kStart }, { "终止日期", kEnd }, { "分店仓库", S("分店3") } });
}
void BM_BalanceTree(benchmark::State& s) { RunReport(s, "资产负债表(树形表)查询", { { "起始日期", kStart }, { "终止日期", kEnd } }); }
// The balanced sheet sets no fields and runs on the window's defaults.
void BM_BalancedSheet(benchmark::State& s) { RunReport(s, "资产负债表(平衡表)查询", {}); }
void BM_ReceivablesMonth(benchmark::State& s) { RunReport(s, "应收对帐", { { "起始日期", S("2024-06-01") }, { "终止日期", S("2024-06-30") } }); }
void BM_ReceivablesQuarter(benchmark::State& s) { RunReport(s, "应收对帐", { { "起始日期", S("2024-04-01") }, { "终止日期", S("2024-06-30") } }); }
void BM_PayablesMonth(benchmark::State& s) { RunReport(s, "应付对帐", { { "起始日期", S("2024-06-01") }, { "终止日期", S("2024-06-30") } }); }
void BM_PayablesQuarter(benchmark::State& s) { RunReport(s, "应付对帐", { { "起始日期", S("2024-04-01") }, { "终止日期", S("2024-06-30") } }); }
void BM_DaysOfCover(benchmark::State& s) { RunReport(s, "平均可销天数查询", { { "起始日期", kStart }, { "终止日期", kEnd } }); }
void BM_LatenessMonth(benchmark::State& s) { RunReport(s, "迟到早退查询", { { "起始日期", S("2024-06-01") }, { "终止日期", S("2024-06-30") } }); }
void BM_FollowUp(benchmark::State& s)
{
    RunReport(s, "回访客户查询", { { "第一次回访间隔(天)", S("7") }, { "第二次回访间隔(天)", S("30") }, { "第三次回访间隔(天)", S("90") },
                                   { "第四次回访间隔(天)", S("180") }, { "第五次回访间隔(天)", S("365") } });
}

// The drill-downs: the row staged and the detail window filled, the
// period dialog answered at once.
QStringList g_period;
// g_detailRows is written by the TFqdetail opener registered in main, and Drill reads it after the
// runs.
int g_detailRows = 0;

// Drill builds the one-row grid a report would show: the key in column 0, row number "1", and a
// "商品全名" column. It selects row 1, then calls the drill-down action as a click would.
void Drill(benchmark::State& state, const char* report, const QString& key, const QStringList& period, void (*action)(TFquery&, QWidget*),
           const QString& lastWhere = QString(), const QString& store = QString())
{
    TFquery w;
    w.ReportName = S(report);
    w.QueryMode = S("一般查询");
    w.CanSeeCost = w.CanSeeReceivables = w.CanSeePayables = true;
    w.LastWhere = lastWhere;
    QSqlQuery q(::data->Dbsetdata);
    // The report's "分店仓库" setting is overwritten on every case. All-store cases write an empty
    // store, so a store set by an earlier case does not carry over.
    q.prepare(S("update readset set content=? where rname=? and cfname='分店仓库'"));
    q.addBindValue(store);
    q.addBindValue(S(report));
    q.exec();
    StringMatrix& m = w.Grid();
    m.SetColCount(3);
    m.SetRowCount(2);
    m.FixedCols = 2;
    m.SetCell(1, 0, S("行号"));
    m.SetCell(2, 0, S("商品全名"));
    m.SetCell(0, 1, key);
    m.SetCell(1, 1, QStringLiteral("1"));
    w.StringGrid1->SetRow(1);
    // The dialog runner reads g_period. Two dates fill the dialog's edits; with an empty list the
    // dialog is accepted with its own values.
    g_period = period;
    for (auto _ : state)
        action(w, nullptr);
    state.counters["rows"] = g_detailRows;
}

void BM_StockLedgerOneStore(benchmark::State& s) { Drill(s, "库存查询", QStringLiteral("17"), { kStart, kEnd }, OpenDetailLedger, {}, S("总店")); }
void BM_StockLedgerAllStores(benchmark::State& s) { Drill(s, "库存查询", QStringLiteral("17"), { kStart, kEnd }, OpenDetailLedger); }
void BM_CashLedgerYear(benchmark::State& s)
{
    Drill(s, "现金银行查询", QString::number(g_cash), { S("2024-01-01"), kEnd }, OpenDetailLedger);
}
void BM_CustomerLedger(benchmark::State& s) { Drill(s, "应收应付查询", QStringLiteral("17"), { kStart, kEnd }, OpenDetailLedger); }
void BM_PurchaseDetailOfGoods(benchmark::State& s)
{
    // This case passes no period but gives the report's previous statement as LastWhere, with the
    // two-year range written into it.
    Drill(s, "进货查询", QStringLiteral("17"), {}, OpenDetailLedger,
          S("select goods.id from maincheck,detailcheck,goods,store where maincheck.ifcheck='true' and maincheck.ifrollback='false' and "
            "detailcheck.checkid=maincheck.id and goods.id=detailcheck.goodsid and store.id=ifnull(nullif(maincheck.jhstoreid,0),maincheck.chstoreid)"
            " and maincheck.rq>='2023-01-01' and maincheck.rq<='2024-12-31'"));
}
void BM_SubjectComparison24(benchmark::State& s) { Drill(s, "现金银行查询", QString::number(g_cash), {}, OpenMonthlyComparison); }
void BM_GoodsComparison24(benchmark::State& s) { Drill(s, "商品销售查询", QStringLiteral("17"), {}, OpenMonthlyComparison); }
void BM_SingleGoodsAnalysis24(benchmark::State& s) { Drill(s, "商品销售查询", QStringLiteral("17"), {}, OpenSingleGoodsAnalysis); }

// Every case runs three iterations on wall-clock time, reported in milliseconds.
#define CASE(fn) BENCHMARK(fn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)
CASE(BM_OperatingResults);
CASE(BM_OperatingResultsOneStore);
CASE(BM_BalanceTree);
CASE(BM_BalancedSheet);
CASE(BM_ReceivablesMonth);
CASE(BM_ReceivablesQuarter);
CASE(BM_PayablesMonth);
CASE(BM_PayablesQuarter);
CASE(BM_DaysOfCover);
CASE(BM_LatenessMonth);
CASE(BM_FollowUp);
CASE(BM_StockLedgerOneStore);
CASE(BM_StockLedgerAllStores);
CASE(BM_CashLedgerYear);
CASE(BM_CustomerLedger);
CASE(BM_PurchaseDetailOfGoods);
CASE(BM_SubjectComparison24);
CASE(BM_GoodsComparison24);
CASE(BM_SingleGoodsAnalysis24);

} // namespace

int main(int argc, char** argv)
{
    // The date passed matches the last day of the generated set. The setup lambda registers the
    // report openers, answers every dialog at once, and installs the detail opener.
    return RunReportBenchmarks(argc, argv, Timed(FillShopSet), QStringLiteral("2024-12-31"), [] {
        RegisterReportOpeners();
        SetDialogRunner([](TFdialog& d) {
            d.show();
            if (g_period.size() == 2) {
                d.Find<QLineEdit>(QStringLiteral("edit1"))->setText(g_period.at(0));
                d.Find<QLineEdit>(QStringLiteral("edit2"))->setText(g_period.at(1));
            }
            // The dialog is accepted right after it is shown, so no case waits on input.
            d.AcceptDialog();
        });
        // The detail opener builds the window from the DetailName and ParentWhere fields, fills
        // it, and counts rows until column 0 is empty.
        RegisterWindowOpener(QStringLiteral("TFqdetail"), [](WindowFields& f) {
            TFqdetail detail;
            detail.DetailName = f.value(QStringLiteral("DetailName"));
            detail.ParentWhere = f.value(QStringLiteral("ParentWhere"));
            detail.FormShow();
            g_detailRows = 0;
            const StringMatrix& m = detail.StringGrid1->GridModel()->Matrix();
            for (int r = 1; r < m.RowCount() && !m.Cell(0, r).isEmpty(); ++r)
                ++g_detailRows;
        });
    });
}
