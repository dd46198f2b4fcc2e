// The drill-down rules without a window: the row dispatch, the detail
// names, the where parts handed to the detail, the condition copy, the
// running balances of the staged ledgers and the analysis rows.
#include "reports/drill/comparison.h"
#include "reports/framework/drillrules.h"
#include "reports/drill/ledgers.h"

#include <gtest/gtest.h>

using namespace Drill;

namespace {
// Decodes a narrow literal as UTF-8 so the Chinese report names compare equal.
QString U(const char* s) { return QString::fromUtf8(s); }
}

TEST(DrillRules, TheDispatchTableRunsOneActionPerReport)
{
    // Each group lists reports separated by spaces, with the handler name they must dispatch to
    // and whether the handler takes the sender. An empty handler means the rows do nothing.
    const struct {
        const char* reports;
        const char* handler;
        bool sender;
    } steps[] = {
        { "镜架库存查询 镜片库存查询 隐形眼镜库存查询 镜片销售查询 隐形眼镜销售查询 镜片进货查询 隐形眼镜进货查询 镜片销售订单统计 "
          "镜片进货订单统计 品牌销售查询 职员提成查询 销售日报查询 销售月报查询 分店帐户收款情况查询 储值卡充值消费记录查询",
          "", false },
        { "配镜记录查询 积分变化查询 应收单据查询 应付单据查询 加工检测记录查询 加工查询 配送查询 取镜查询 商品批号跟踪查询", "OpenRowDocument", true },
        { "事务查询", "ModifyAffair", false },
        { "回访客户查询 短信收发记录查询 消息记录查询 客户备注记录查询", "OpenRowRecord", false },
        { "现金银行回款统计", "OpenRowDocument", true },
        { "业务草稿查询", "ModifyRowDocument", false },
        { "职员应收应付款统计 进货订单统计 销售订单统计 职员销售统计 客户销售统计", "SortResults", true },
        { "客户职业统计 客户来店原因统计", "ShowResultChart", false },
        { "全部仓库上下限设置", "SetTotalStockLimits", false },
        { "库存上限报警 库存下限报警", "ShowGoodsDistribution", false },
        { "平均可销天数查询", "SortResults", true },
        { "库存盘点", "InputCountedQuantity", false },
        { "资产负债表(平衡表)查询", "CompareEquityMonthly", false },
        { "商品价格查询", "EditGoodsPrices", true },
        { "经营历程查询 销售流水帐查询 进货流水帐查询 调拨流水帐查询 单据帐户收款情况查询", "OpenRowDocument", true },
        { "往来客商查询 消费群查询 职员工资查询", "OpenRowRecord", false },
        { "部门工资查询 商品销售分布查询 成本异常报警 品牌销售分布查询 品牌库存分布查询 借进查询 借进还出查询 借进转进货查询 借出查询 "
          "借出还回查询 借转销售查询 商品库存分布查询",
          "", false },
        { "进货查询 借进商品查询 库存查询 现金银行查询 应收对帐 迟到早退查询 经营情况查询", "OpenDetailLedger", true },
    };
    // Splits each group on single spaces, so no report name in the table may hold a space.
    for (const auto& s : steps)
        for (const QString& report : U(s.reports).split(QLatin1Char(' '))) {
            const RowAction a = DispatchFor(report);
            EXPECT_EQ(a.handler, QString::fromLatin1(s.handler)) << report.toStdString();
            EXPECT_EQ(a.withSender, s.sender) << report.toStdString();
        }
}

TEST(DrillRules, EachReportOpensItsDetail)
{
    // Most details are the report name with 查询 replaced by 明细查询. Names without that suffix gain
    // 明细查询, and some map to a name of their own.
    const char* cases[][2] = {
        { "进货查询", "进货明细查询" },
        { "库存查询", "库存明细查询" },
        { "现金银行查询", "现金银行明细查询" },
        { "应收单据查询", "应收单据明细查询" },
        { "职员回款统计", "职员回款明细查询" },
        { "进销存变动表", "进销存变动表明细查询" },
        { "品牌进销存变动表", "品牌进销存变动表明细查询" },
        { "迟到早退查询", "职员签到明细查询" },
        { "库存盘点", "盘盈盘亏" },
        { "拆装/生产查询", "拆装/生产明细查询" },
        { "资产负债表(树形表)查询", "资产负债表(树形表)明细查询" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DetailNameFor(U(c[0])), U(c[1])) << c[0];
    // Any class under /零售客户 or /批发客户 opens the receivables detail, and /供货商 opens the payables
    // one.
    EXPECT_EQ(AccountDetailName(U("/零售客户/会员")), U("应收明细查询"));
    EXPECT_EQ(AccountDetailName(U("/批发客户")), U("应收明细查询"));
    EXPECT_EQ(AccountDetailName(U("/供货商")), U("应付明细查询"));
    // In custom mode the condition set drops a trailing 查询 and adds 自定义查询. General mode keeps the
    // report name.
    EXPECT_EQ(ParentConditionSet(U("进货查询"), U("自定义一般查询")), U("进货自定义查询"));
    EXPECT_EQ(ParentConditionSet(U("进销存变动表"), U("自定义一般查询")), U("进销存变动表自定义查询"));
    EXPECT_EQ(ParentConditionSet(U("进货查询"), U("一般查询")), U("进货查询"));
}

// DetailWhere keeps the parent's statement from its where, or from its first join, and appends the
// row's filter. Without a where it starts one. Class mode matches the class or any subclass.
// Staged ledgers get nothing.
TEST(DrillRules, TheWherePartNarrowsTheParentsStatementToTheRow)
{
    const QString selectFrom = QStringLiteral("select goods.id from maincheck,detailcheck,goods,store ");
    const QString where = QStringLiteral("where maincheck.id=detailcheck.checkid");
    const QString joined = QStringLiteral("select goods.id from maincheck,detailcheck,goods left join store on store.id=maincheck.chstoreid where a=1");
    const struct {
        const char* report;
        QString lastWhere;
        bool general;
        const char* key;
        const char* classPath;
        QString expected;
    } cases[] = {
        { "进货查询", selectFrom + where, true, "7", "", where + " and goods.id=7" },
        { "进货查询", selectFrom, true, "7", "", " where goods.id=7" },
        { "进货查询", selectFrom + where, false, "", "/镜片/树脂", where + " and (goods.class='/镜片/树脂' or goods.class like '%/镜片/树脂/%')" },
        { "进货查询", selectFrom, false, "", "/镜片", " where (goods.class='/镜片' or goods.class like '%/镜片/%')" },
        { "客户销售查询", selectFrom + where, true, "3", "", where + " and customer.id=3" },
        { "客户销售查询", selectFrom + where, false, "", "/零售客户", where + " and (customer.class='/零售客户' or customer.class like '%/零售客户/%')" },
        { "供货商销售查询", selectFrom + where, true, "O'Neil", "", where + " and goods.ghs='O''Neil'" },
        { "供货商销售查询", selectFrom + where, false, "x", "/a", where },
        { "职员销售查询", selectFrom + where, true, "4", "", where + " and employee.id=4" },
        { "仓库销售查询", selectFrom + where, true, "2", "", where + " and store.id=2" },
        { "销售成本查询", selectFrom + where, true, "9", "", where + " and maincheck.id=9" },
        { "客户介绍人数查询", selectFrom, true, "5", "", " where customer.id=5" },
        { "商品销售查询", joined, true, "1", "", "left join store on store.id=maincheck.chstoreid where a=1 and goods.id=1" },
        { "商品销售查询", joined + " and x in (select y from t right join u)", true, "1", "",
          "left join store on store.id=maincheck.chstoreid where a=1 and x in (select y from t left join u) and goods.id=1" },
        { "职员回款统计", selectFrom + where, true, "4", "",
          where + " and maincheck.sfmoney>0 and maincheck.customerid=customer.id and employee.id=4" },
        { "客户回款统计", selectFrom + where, true, "6", "", where + " and maincheck.sfmoney>0 and customer.id=6" },
        { "库存盘点", selectFrom + where, true, "1", "", where + " and ifcheck='√' and reallynumber<>pdnumber order by goods.name" },
        { "库存查询", selectFrom + where, true, "1", "", "" },
        { "现金银行查询", selectFrom + where, true, "1", "", "" },
        { "迟到早退查询", selectFrom + where, true, "1", "", "" },
        // A key that is no number is quoted, not pasted.
        { "进货查询", selectFrom + where, true, "1 or 1=1", "", where + " and goods.id='1 or 1=1'" },
    };
    for (const auto& c : cases) {
        WhereInput in;
        in.reportName = U(c.report);
        in.lastWhere = c.lastWhere;
        in.generalMode = c.general;
        in.rowKey = U(c.key);
        in.classPath = U(c.classPath);
        EXPECT_EQ(DetailWhere(in), c.expected) << c.report << " / " << c.lastWhere.toStdString();
    }

    // Loan details are built from the partner and goods names and the window's dates, with quotes
    // doubled, rather than from a row key.
    WhereInput loan;
    loan.reportName = U("借出商品查询");
    loan.lastWhere = selectFrom + where;
    loan.customerName = U("王'五");
    loan.goodsName = U("镜架A");
    loan.start = QStringLiteral("2024-01-01");
    loan.end = QStringLiteral("2024-12-31");
    EXPECT_EQ(DetailWhere(loan), U("where maincheck.id=detailcheck.checkid and detailcheck.goodsid=goods.id and maincheck.customerid=customer.id"
                                   " and customer.name='王''五' and goods.name='镜架A'"
                                   " and (djtype='借出单' or djtype='借出还回单' or djtype='借转销售单')"
                                   " and rq>='2024-01-01' and rq<='2024-12-31' and ifcheck='true' and ifrollback='false'"));
    loan.reportName = U("借进商品查询");
    EXPECT_TRUE(DetailWhere(loan).contains(U("(djtype='借进单' or djtype='借进还出单' or djtype='借进转进货单')")));

    // A document row takes that document and the documents whose ysdjid points at it, limited to
    // the side's document types.
    WhereInput doc;
    doc.reportName = U("应收单据查询");
    doc.lastWhere = selectFrom + where;
    doc.documentId = QStringLiteral("12");
    EXPECT_EQ(DetailWhere(doc), U(" where maincheck.ifcheck='true' and maincheck.ifrollback='false' and (maincheck.djtype='批发单' or "
                                  "maincheck.djtype='收款单' or maincheck.djtype='零售单' or maincheck.djtype='借转销售单') and "
                                  "(maincheck.ysdjid=12 or maincheck.id=12)"));
    doc.reportName = U("应付单据查询");
    EXPECT_EQ(DetailWhere(doc), U(" where maincheck.ifcheck='true' and maincheck.ifrollback='false' and (maincheck.djtype='进货单' or "
                                  "maincheck.djtype='付款单' or maincheck.djtype='借进转进货单') and (maincheck.ysdjid=12 or maincheck.id=12)"));
}

TEST(DrillRules, TheConditionCopyTakesTheParentThenTheRowAndRenames)
{
    // Builds condition rows that each hold the content "old", so anything not copied or emptied
    // would still show it.
    auto rows = [](std::initializer_list<const char*> captions) {
        QList<ConditionRow> out;
        for (const char* c : captions)
            out.append({ U(c), QStringLiteral("old") });
        return out;
    };
    auto content = [](QList<ConditionRow>& r, const char* caption) {
        ConditionRow* c = FindCondition(r, U(caption));
        return c ? c->content : QStringLiteral("<none>");
    };
    CopyInput in;
    in.parentRows = { { U("起始日期"), QStringLiteral("2024-01-01") }, { U("分店仓库"), U("总店") }, { U("商品全名"), U("镜架") } };
    in.row.headers = { QString(), U("行号"), U("商品全名"), U("商品全名"), U("数量") };
    in.row.cells = { QStringLiteral("7"), QStringLiteral("1"), U("first"), U("镜架A"), QStringLiteral("3") };
    in.rowKey = QStringLiteral("7");

    // General mode: the parent's value, then the row's (last column wins);
    // a caption neither has is emptied; the class captions become names.
    QList<ConditionRow> general = rows({ "起始日期", "分店仓库", "商品类别", "终止日期" });
    // Returns the 分店仓库 content it copied.
    EXPECT_EQ(CopyConditions(general, in), U("总店"));
    EXPECT_EQ(content(general, "起始日期"), QStringLiteral("2024-01-01"));
    // The row has two 商品全名 columns, first and 镜架A. The later one wins over both first and the
    // parent's 镜架.
    EXPECT_EQ(content(general, "商品全名"), U("镜架A"));
    EXPECT_EQ(content(general, "终止日期"), QString());

    // Class mode over a goods class column: 商品全名 shows as 商品类别 with
    // the class path.
    CopyInput byClass = in;
    // Class mode writes the class path under the caption named by classHeader.
    byClass.classMode = true;
    byClass.classHeader = U("商品类别");
    byClass.classPath = U("/镜架/金属");
    QList<ConditionRow> cls = rows({ "商品全名", "客商全名" });
    CopyConditions(cls, byClass);
    EXPECT_EQ(content(cls, "商品类别"), U("/镜架/金属"));
    EXPECT_EQ(content(cls, "客商全名"), QString());
    byClass.classHeader = U("客商类别");
    QList<ConditionRow> partners = rows({ "客商类别" });
    CopyConditions(partners, byClass);
    EXPECT_EQ(content(partners, "客商类别"), U("/镜架/金属"));

    // A subject class key shows the class under 科目类别.
    CopyInput subject;
    // The leading 类别 is dropped from the subject key and the path goes to 科目类别. No 科目全名 row is
    // added.
    subject.rowKey = U("类别/资产类/流动资产");
    QList<ConditionRow> subj = rows({ "科目类别", "此前余额" });
    CopyConditions(subj, subject);
    EXPECT_EQ(content(subj, "科目类别"), U("/资产类/流动资产"));
    EXPECT_EQ(content(subj, "科目全名"), QStringLiteral("<none>"));

    // Joins the path parts and the last name, each after a '/'.
    EXPECT_EQ(ClassPath({ U("镜片"), U("树脂") }, U("1.56")), U("/镜片/树脂/1.56"));
    EXPECT_EQ(ClassPath({}, U("镜片")), U("/镜片"));
}

// Cuts after two decimals without rounding, drops trailing zeros and never prints a negative zero:
// -0.001 gives "0".
TEST(DrillRules, CutTwoTruncatesTowardZero)
{
    const struct {
        double value;
        const char* text;
    } cases[] = { { 12.345, "12.34" }, { -12.349, "-12.34" }, { 0.29, "0.29" }, { 1.1, "1.1" }, { 100, "100" }, { 0, "0" }, { -0.001, "0" } };
    for (const auto& c : cases)
        EXPECT_EQ(CutTwo(c.value), QString::fromLatin1(c.text)) << c.value;
}

namespace {
// One movement row, where isout chooses the outgoing side for the store's own line.
QVariantMap StockRow(int store, int jh, int isout, double rkn, double rkm, double ckn, double ckm, const char* type = "零售单")
{
    return { { "id", 1 }, { "rq", "2024-03-01" }, { "djtype", U(type) }, { "storeid", store }, { "jhstoreid", jh }, { "chstoreid", 0 },
             { "isout", isout }, { "rknumber", rkn }, { "rkmoney", rkm }, { "cknumber", ckn }, { "ckmoney", ckm }, { "storename", "s" } };
}
}

// From an opening of 5 / 50: the purchase reaches 15 / 150, the transfer out leaves 12, and the
// transfer in reaches 15 again. The all-zero row and the lens row are not listed. An incoming line
// leaves field 8 null and an outgoing one leaves field 6 null.
TEST(DrillRules, StockLinesRunFromTheOpeningAndSkipEmptyRows)
{
    const Ledger::Rows rows {
        StockRow(1, 1, 0, 10, 100, 0, 0, "进货单"),
        StockRow(1, 0, 1, 0, 0, 0, 0),                   // all zero: not listed
        StockRow(1, 2, 1, 3, 30, 3, 30, "同价调拨单"),    // out of store 1
        StockRow(2, 2, 0, 3, 30, 3, 30, "同价调拨单"),    // into store 2
        StockRow(1, 1, 0, 0, 0, 2, 20),                  // a lens line that left from the lens store: not this row's
    };
    const QList<QVariantList> lines = Ledger::StockLines(rows, { 5, 50 });
    ASSERT_EQ(lines.size(), 3);
    EXPECT_DOUBLE_EQ(lines[0][10].toDouble(), 15);
    EXPECT_DOUBLE_EQ(lines[0][11].toDouble(), 150);
    EXPECT_TRUE(lines[0][8].isNull());
    EXPECT_DOUBLE_EQ(lines[1][10].toDouble(), 12);
    EXPECT_TRUE(lines[1][6].isNull());
    EXPECT_DOUBLE_EQ(lines[2][10].toDouble(), 15);
    EXPECT_TRUE(lines[2][8].isNull());
}

TEST(DrillRules, AccountLinesKeepOrSkipZeroBalanceDocuments)
{
    auto doc = [](const char* type, double inc, double dec, double cj, double sf) {
        return QVariantMap { { "djtype", U(type) }, { "increase", inc }, { "decrease", dec }, { "cjmoney", cj }, { "sfmoney", sf } };
    };
    const Ledger::Rows rows { doc("批发单", 100, 0, 100, 0), doc("零售单", 0, 0, 80, 80), doc("销售退货单", 0, 0, -30, -30), doc("收款单", 0, 40, 40, 40) };
    // From 10: the wholesale adds 100, the retail and the return net zero, and the receipt takes
    // 40, which ends at 70.
    const QList<QVariantList> kept = Ledger::AccountLines(rows, 10, true);
    ASSERT_EQ(kept.size(), 4);
    EXPECT_DOUBLE_EQ(kept[1][7].toDouble(), 80);
    EXPECT_DOUBLE_EQ(kept[1][8].toDouble(), 80);
    EXPECT_DOUBLE_EQ(kept[2][7].toDouble(), -30); // a return: sfmoney as increase
    EXPECT_DOUBLE_EQ(kept.last()[9].toDouble(), 70);
    const QList<QVariantList> skipped = Ledger::AccountLines(rows, 10, false);
    // Skipping drops the two zero-net documents, and the closing stays 70.
    ASSERT_EQ(skipped.size(), 2);
    EXPECT_DOUBLE_EQ(skipped.last()[9].toDouble(), 70);
}

TEST(DrillRules, AttendanceMakesOneLinePerDayWithItsWeekday)
{
    auto sign = [](const char* rq, const char* mark, const char* time) {
        return QVariantMap { { "rq", rq }, { "bsmc", U(mark) }, { "qdtime", time } };
    };
    // On the first day the 早班上班 mark appears twice. On the second day there is no 早班上班 at all, so
    // its slot stays null.
    const QList<QVariantList> lines = Ledger::AttendanceLines({ sign("2024-03-03", "早班上班", "08:59:00"), sign("2024-03-03", "早班下班", "12:00:00"),
                                                                sign("2024-03-03", "早班上班", "09:01:00"), sign("2024-03-04", "晚班下班", "21:00:00"),
                                                                sign("2024-03-04", "加班", "22:00:00") });
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0][2].toString(), U("星期日"));
    EXPECT_EQ(lines[0][3].toString(), QStringLiteral("09:01:00")); // the day's last wins
    EXPECT_EQ(lines[0][4].toString(), QStringLiteral("12:00:00"));
    EXPECT_EQ(lines[1][2].toString(), U("星期一"));
    EXPECT_EQ(lines[1][8].toString(), QStringLiteral("21:00:00"));
    EXPECT_TRUE(lines[1][3].isNull());
}

TEST(DrillRules, TheAnalysisRowsGiveSharesAndHideTheMarginWithoutTheCostRight)
{
    // Each period holds quantity, amount and margin for the goods, for the whole, and for the
    // class.
    QList<Compare::PeriodFigures> periods {
        { QStringLiteral("2024-01"), { 2, 200, 50 }, { 10, 1000, 300 }, { 4, 400, 100 } },
        { QStringLiteral("2024-02"), { 0, 0, 0 }, { 0, 0, 0 }, { 0, 0, 0 } },
        { QStringLiteral("本月"), { 6, 600, 150 }, { 20, 2000, 600 }, { 6, 600, 150 } },
    };
    const QList<QVariantList> rows = Compare::AnalysisRows(periods, true, true);
    // Field 2 holds totals over the periods: 2 + 0 + 6 = 8 sold, with a margin of 200 on an amount
    // of 800.
    ASSERT_EQ(rows.size(), 13);
    EXPECT_EQ(rows[0][1].toString(), U("销售数量"));
    EXPECT_DOUBLE_EQ(rows[0][2].toDouble(), 8);
    EXPECT_DOUBLE_EQ(rows[2][2].toDouble(), 200);
    EXPECT_DOUBLE_EQ(rows[3][2].toDouble(), 25);          // margin share of the amount
    EXPECT_TRUE(rows[4][2].isNull());                     // per-period only
    EXPECT_DOUBLE_EQ(rows[4][3].toDouble(), 25);          // 2 of 8
    EXPECT_DOUBLE_EQ(rows[4][4].toDouble(), 0);           // nothing sold
    EXPECT_DOUBLE_EQ(rows[7][2].toDouble(), 80);          // 8 of the class's 10
    EXPECT_DOUBLE_EQ(rows[7][3].toDouble(), 50);
    EXPECT_DOUBLE_EQ(rows[10][2].toDouble(), 8.0 / 30 * 100);
    // Without the cost right, the total margin cells are zeroed and the period cells stay.
    const QList<QVariantList> noCost = Compare::AnalysisRows(periods, false, false);
    EXPECT_DOUBLE_EQ(noCost[2][2].toDouble(), 0);
    EXPECT_DOUBLE_EQ(noCost[3][2].toDouble(), 0);
    EXPECT_DOUBLE_EQ(noCost[2][3].toDouble(), 50);        // period cells stay
    // With no class the class share is 100 in every cell.
    EXPECT_DOUBLE_EQ(noCost[8][2].toDouble(), 100);       // no class: 100
    EXPECT_DOUBLE_EQ(noCost[8][4].toDouble(), 100);
}

TEST(DrillRules, SubjectComparisonRunsThroughThePeriods)
{
    // Starts at 100 and runs +10 to 110, then -5 to 105. The 本月 row takes the given 7 and 112 as
    // they are.
    const QList<QVariantList> lines = Compare::SubjectLines(100, { { { "yf", "a" }, { "bymoney", 10 } }, { { "yf", "b" }, { "bymoney", -5 } } }, 7, 112);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0][1].toString(), U("期初"));
    EXPECT_DOUBLE_EQ(lines[0][3].toDouble(), 100);
    EXPECT_DOUBLE_EQ(lines[2][3].toDouble(), 105);
    EXPECT_EQ(lines[3][1].toString(), U("本月"));
    EXPECT_DOUBLE_EQ(lines[3][2].toDouble(), 7);
    EXPECT_DOUBLE_EQ(lines[3][3].toDouble(), 112);
    // Months in calendar order, the class with its subclasses only.
    const QString periods = Compare::SubjectPeriods(U("类别/资产类/现金"));
    EXPECT_TRUE(periods.contains(QStringLiteral("order by qsdate")));
    EXPECT_TRUE(periods.contains(U("(subject.class='/资产类/现金' or subject.class like '%/资产类/现金/%')")));
    // The false argument keeps only the sale types and the types that reverse them.
    EXPECT_TRUE(Compare::GoodsPeriodSales(false, QStringLiteral("3"), QStringLiteral("a"), QStringLiteral("b"))
                    .contains(U("maincheck.djtype in ('零售单','批发单','销售退货单','借转销售单')")));
}
