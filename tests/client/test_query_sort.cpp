// Sorting and column settings of the report window: every report of the
// sort table writes (or keeps) its "排序" row under the right name and
// reruns the way it should; the column reordering of the order and loan
// reports; a cancelled dialog changes nothing; the column settings open
// the field layout window, rerun, and reprice the stock report by the
// wholesale price, masked without the cost right.
#include "dialogcases.h"
#include "dialogscript.h"
#include "reportfixture.h"

#include "reports/framework/reportactions.h"
#include "reports/framework/reportnames.h"
#include "shell/openers.h"
#include "registry/registry.h"

#include <QToolButton>

namespace {

// Turns a UTF-8 literal into a QString for the Chinese report, mode and field names.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// Copies the names into a QStringList captured by value, because the initializer_list is gone once
// the call returns. The step it builds sets each named field to "true" and then accepts the
// dialog.
DialogScript::Step Choose(std::initializer_list<const char*> names)
{
    QStringList chosen;
    for (const char* n : names)
        chosen << S(n);
    return [chosen](TFdialog& d) {
        for (const QString& n : chosen)
            SetField(d, n, QStringLiteral("true"));
        d.AcceptDialog();
    };
}

// One row of the sort table: the report and the mode set before sorting, and the dialog mode the
// sort must open. It also holds the fields to tick, the report name the 排序 row must be stored
// under, and what that row must contain.
struct SortCase {
    const char* report;
    const char* queryMode;
    const char* dialogMode;
    QList<const char*> choose; // empty: OK untouched
    const char* sortName;
    const char* qstring;       // "" : no row written
    bool existingRow = false;  // a "排序" row is there before
    int computedRuns = 0;      // runs of the computed branch
    // Null means the rerun must leave QueryMode as queryMode; otherwise the mode expected after
    // the rerun.
    const char* modeAfter = nullptr;
};

const QList<SortCase>& Cases()
{
    // Built once on first use. A 自定义 mode mostly stores the row under the report's custom name,
    // for example 商品销售自定义查询. 应收应付查询 uses its custom name even in 常用 mode. The rows with an empty
    // qstring expect nothing written when no row existed, while the matching 经营历程 row with
    // existingRow set expects the old row replaced.
    static const QList<SortCase> cases {
        { "商品销售查询", "常用一般查询", "商品销售排行", {}, "商品销售查询", "order by xsje desc" },
        { "商品销售查询", "自定义一般查询", "商品销售排行", { "r4" }, "商品销售自定义查询", "order by xsje" },
        { "客户销售查询", "常用按类查询", "客户销售排行", { "r3" }, "客户销售查询", "order by ml desc" },
        { "职员销售查询", "常用一般查询", "职员销售排行", {}, "职员销售查询", "order by xsje desc" },
        { "仓库销售查询", "常用一般查询", "仓库销售排行", {}, "仓库销售查询", "order by xsje desc" },
        { "品牌销售查询", "常用一般查询", "品牌销售排行", {}, "品牌销售查询", "order by xsje desc" },
        { "验光师销售查询", "常用一般查询", "验光师销售排行", {}, "验光师销售查询", "order by xsje desc" },
        { "配镜师销售查询", "常用一般查询", "配镜师销售排行", {}, "配镜师销售查询", "order by xsje desc" },
        { "加工师销售查询", "常用一般查询", "加工师销售排行", {}, "加工师销售查询", "order by xsje desc" },
        { "检验员销售查询", "常用一般查询", "检验员销售排行", {}, "检验员销售查询", "order by xsje desc" },
        { "供货商销售查询", "自定义一般查询", "供货商销售排行", {}, "供货商销售自定义查询", "order by xsje desc" },
        { "事务查询", "自定义一般查询", "事务排序", { "r6" }, "事务查询", "order by ifwc,rq desc" },
        { "库存查询", "常用一般查询", "库存查询排序", {}, "库存查询", "order by goods.name" },
        { "库存盘点", "常用一般查询", "库存盘点排序", { "r5" }, "库存盘点", "order by goods.name desc" },
        { "库存上限报警", "常用一般查询", "库存上限报警排序", {}, "库存上限报警", "order by goods.name" },
        { "库存下限报警", "自定义一般查询", "库存下限报警排序", {}, "库存下限自定义查询", "order by goods.name" },
        { "客户备注记录查询", "常用一般查询", "客户备注排序", {}, "客户备注记录查询", "order by rq desc" },
        { "平均可销天数查询", "常用一般查询", "平均可销天数排序", { "r5" }, "平均可销天数查询", "order by kxdays desc", false, 1, "常用一般查询" },
        { "经营历程查询", "常用一般查询", "单据排序", { "r4" }, "经营历程查询", "", false },
        { "经营历程查询", "常用一般查询", "单据排序", { "r4" }, "经营历程查询", "order by maincheck.ddbh", true },
        { "往来客商查询", "常用一般查询", "往来客商排序", {}, "往来客商查询", "order by customer.xfmoney desc", true },
        { "消费群查询", "自定义一般查询", "往来客商排序", {}, "消费群自定义查询", "", false },
        { "商品价格查询", "常用一般查询", "物价管理排序", { "r4", "r6" }, "商品价格查询", "order by goods.jhprice desc", true },
        { "借进商品查询", "常用一般查询", "借进商品排序", {}, "借进商品查询", "order by customer.name,goods.name" },
        { "借出商品查询", "常用一般查询", "借出商品排序", { "r2" }, "借出商品查询", "order by goods.name,customer.name" },
        { "进货订单统计", "自定义一般查询", "进货订单排序", {}, "进货订单自定义查询", "order by customer.name" },
        { "销售订单统计", "自定义按类查询", "销售订单排序", { "r2" }, "销售订单统计", "order by goods.name" },
        { "职员销售统计", "自定义一般查询", "职员销售业绩排行", {}, "职员销售自定义查询", "order by xssr desc", false, 1, "常用一般查询" },
        { "客户销售统计", "常用一般查询", "客户销售统计", { "r5", "r6" }, "客户销售统计", "order by bqcl", false, 1, "常用一般查询" },
        { "职员应收应付款统计", "常用一般查询", "职员应收应付款排行", {}, "职员应收应付款统计", "order by ysmoney desc", false, 1,
          "常用一般查询" },
        { "应收应付查询", "常用一般查询", "应收应付排行", {}, "应收应付自定义查询", "order by ysmoney desc" },
        { "职员回款统计", "常用一般查询", "职员回款统计", {}, "职员回款统计", "order by sfmoney desc" },
        { "客户回款统计", "常用一般查询", "职员回款统计", { "r1" }, "客户回款统计", "order by sfmoney" },
        { "供货商收款统计", "常用一般查询", "职员回款统计", {}, "供货商收款统计", "order by sfmoney desc" },
    };
    return cases;
}

class QuerySort : public ReportFixture {
protected:
    // ASSERT_NO_FATAL_FAILURE ends SetUp at once if the base fixture failed, so report handlers
    // are registered only on a working fixture.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ReportFixture::SetUp());
        RegisterReportHandlers();
    }
    // The report's rows gone; a one-column definition over goods left.
    void Minimal(const QString& report)
    {
        // Deletes the rows under both the report name and its custom name, so neither mode finds a
        // definition left over from an earlier case.
        Local(QStringLiteral("delete from readset where rname='%1' or rname='%2'").arg(report, ReportNames::CustomReportName(report)));
        Row(report, "查询表名", 0, "", "", { { "etname", QStringLiteral("goods") } });
        Row(report, "查询结果", -1, "", "goods.id");
        Row(report, "查询结果", 1, "商品编号", "goods.number");
    }
    // Lists the qstring of every 排序 row for rname in rowid order, so a second row written beside
    // the first shows up as a second entry.
    QStringList SortRows(const QString& rname)
    {
        QStringList rows;
        QSqlQuery q(m_module->Dbsetdata);
        q.prepare(QStringLiteral("select qstring from readset where rname=? and setname=? order by rowid"));
        q.addBindValue(rname);
        q.addBindValue(S("排序"));
        q.exec();
        while (q.next())
            rows << q.value(0).toString();
        return rows;
    }
};

TEST_F(QuerySort, EveryReportOfTheTable)
{
    // Each case resets the report, its sort row and its handler, so cases sharing a report or sort
    // name do not see each other's rows.
    for (const SortCase& c : Cases()) {
        const QString report = S(c.report);
        SCOPED_TRACE(report.toStdString() + " " + c.queryMode);
        Captured boxes;
        Minimal(report);
        Local(QStringLiteral("delete from readset where rname='%1' and setname='排序'").arg(S(c.sortName)));
        // Seeds "order by old" so the case can tell whether an existing row is replaced or left as
        // it was.
        if (c.existingRow)
            Row(S(c.sortName), "排序", 0, "", "", { { "qstring", QStringLiteral("order by old") } });
        int computed = 0;
        // The handler counts the runs of the computed branch and expects the mode without its 常用
        // or 自定义 prefix.
        if (c.computedRuns)
            ReportActions::RegisterComputed(report, [&](TFquery&, const QString& mode) {
                ++computed;
                EXPECT_EQ(mode, S("一般查询"));
            });
        TFquery w;
        w.ReportName = report;
        w.show();
        w.QueryMode = S(c.queryMode);
        DialogScript script;
        if (c.choose.isEmpty())
            script.Then(DialogScript::Ok());
        else {
            // Captures c by reference; this is enough because the step runs inside this iteration,
            // during SortResults.
            DialogScript::Step step = [&c](TFdialog& d) {
                for (const char* n : c.choose)
                    SetField(d, S(n), QStringLiteral("true"));
                d.AcceptDialog();
            };
            script.Then(step);
        }
        Guarded([&] { w.SortResults(nullptr); });
        // Exactly one dialog must open, and it must open in the case's dialog mode.
        EXPECT_EQ(script.modes, QStringList { S(c.dialogMode) });
        const QStringList rows = SortRows(S(c.sortName));
        if (QByteArray(c.qstring).isEmpty())
            EXPECT_TRUE(rows.isEmpty()) << "only an existing row changes";
        else
            EXPECT_EQ(rows.value(0), S(c.qstring));
        // At most one 排序 row: writing replaces the stored row rather than adding another.
        EXPECT_LE(rows.size(), 1);
        EXPECT_EQ(computed, c.computedRuns);
        if (c.modeAfter)
            EXPECT_EQ(w.QueryMode, S(c.modeAfter));
        else
            EXPECT_EQ(w.QueryMode, S(c.queryMode)) << "the rerun keeps the mode";
        // Clears the handler so a later case on the same report does not count runs against this
        // one.
        if (c.computedRuns)
            ReportActions::RegisterComputed(report, {});
        w.close();
    }
}

TEST_F(QuerySort, SalesRankingReorders)
{
    Captured boxes;
    // The two sales come to 300 and 80, so the default descending order puts the 300 line first
    // and r4's ascending order puts the 80 line first.
    Sell(S("零售单"), { { 1, 2, 150 }, { 2, 1, 80 } });
    // Stores the start date as the condition's content, so the date edit begins at 2024-01-01
    // without typing.
    Local(QStringLiteral("update readset set content='2024-01-01' where rname='商品销售查询' and cfname='起始日期'"));
    TFquery w;
    w.ReportName = S("商品销售查询");
    w.show();
    w.SpeedButton1Click();
    EXPECT_EQ(At(w, "商品全名", 1), S("镜架A")) << "by amount, largest first";
    DialogScript script;
    script.Then(Choose({ "r4" }));
    // Reaches SortResults through the 排序(&V) tool button on Panel2, the way a clerk does, rather
    // than by calling it.
    for (QToolButton* b : w.Panel2->findChildren<QToolButton*>())
        if (b->text() == S("排序(&V)"))
            QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(script.modes, QStringList { S("商品销售排行") });
    EXPECT_EQ(At(w, "商品全名", 1), S("镜片B")) << "smallest first after the rerun";
    EXPECT_EQ(SortRows(S("商品销售查询")), QStringList { QStringLiteral("order by xsje") });
    EXPECT_FALSE(Panels(w.StatusBar1).isEmpty()) << "totals shown again";

    // Cancelled: nothing written, nothing rerun.
    w.Grid().SetCell(ColumnOf(w, S("商品全名")), 1, S("标记"));
    DialogScript cancel;
    cancel.Then(DialogScript::Cancel());
    w.SortResults(nullptr);
    EXPECT_EQ(At(w, "商品全名", 1), S("标记"));
    EXPECT_EQ(SortRows(S("商品销售查询")), QStringList { QStringLiteral("order by xsje") });
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
    w.close();
}

TEST_F(QuerySort, OrderReportsPutTheChosenColumnFirst)
{
    Captured boxes;
    const QString report = S("进货订单统计");
    Minimal(report);
    Row(report, "查询结果", 2, "商品全名", "goods.name");
    Row(report, "查询结果", 3, "客商全名", "truth-khmc");
    // Starting order: 商品编号 1, 商品全名 2, 客商全名 3. Accepting the default moves 客商全名 to 1 and shifts the
    // other two down (2, 3, 1). Choosing r2 then gives 1, 2, 3 again.
    Local(QStringLiteral("update readset set ord=1 where rname='进货订单统计' and cfname='商品编号'"));
    TFquery w;
    w.ReportName = report;
    w.show();
    // Reads the stored ord of the three labelled result columns, always in the same column order.
    auto ords = [&] {
        QStringList list;
        for (const char* c : { "商品编号", "商品全名", "客商全名" })
            list << LocalOne(QStringLiteral("select ord from readset where rname='进货订单统计' and setname='查询结果' and cfname='%1'").arg(S(c)));
        return list;
    };
    {
        // Each script is scoped to its own block, so it ends before the next one is made.
        DialogScript script;
        script.Then(DialogScript::Ok()); // customer.name
        Guarded([&] { w.SortResults(nullptr); });
    }
    EXPECT_EQ(ords(), (QStringList { "2", "3", "1" }));
    EXPECT_EQ(SortRows(report), QStringList { QStringLiteral("order by customer.name") });
    // FixedCols is the index of the first non-fixed column, so the customer column must be the
    // first data column after the rerun.
    EXPECT_EQ(ColumnOf(w, S("客商全名")), w.Grid().FixedCols) << "the rerun shows the customer first";
    {
        DialogScript script;
        script.Then(Choose({ "r2" })); // goods.name
        Guarded([&] { w.SortResults(nullptr); });
    }
    EXPECT_EQ(ords(), (QStringList { "1", "2", "3" }));
    w.close();
}

TEST_F(QuerySort, BusinessHistoryCanHideReversedDocuments)
{
    Captured boxes;
    Minimal(S("经营历程查询"));
    TFquery w;
    w.ReportName = S("经营历程查询");
    w.show();
    ASSERT_TRUE(w.IncludeReversed);
    DialogScript script;
    // The first SortResults consumes the r2 step and leaves reversed documents included. The
    // second consumes the checkbox step and turns IncludeReversed off.
    script.Then(Choose({ "r2" })).Then([](TFdialog& d) {
        // Ticked: reversed documents are left out.
        SetField(d, QStringLiteral("checkbox1"), QStringLiteral("true"));
        d.AcceptDialog();
    });
    Guarded([&] { w.SortResults(nullptr); });
    EXPECT_TRUE(w.IncludeReversed);
    Guarded([&] { w.SortResults(nullptr); });
    EXPECT_FALSE(w.IncludeReversed);
    w.close();
}

// ---------------------------------------------------------------------------
// Column settings

class QueryColumnSettings : public QuerySort {
protected:
    // Keeps the TFset opener that was registered before and puts a recorder in its place. The
    // recorder stores the fields it was opened with and answers SettingsSaved from m_save;
    // TearDown puts the kept opener back.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(QuerySort::SetUp());
        m_previous = FindWindowOpener(QStringLiteral("TFset"));
        RegisterWindowOpener(QStringLiteral("TFset"), [this](WindowFields& fields) {
            m_opened << fields;
            fields.set(QStringLiteral("SettingsSaved"), m_save ? QStringLiteral("true") : QStringLiteral("false"));
        });
    }
    void TearDown() override
    {
        RegisterWindowOpener(QStringLiteral("TFset"), m_previous);
        QuerySort::TearDown();
    }
    WindowOpener m_previous;
    QList<WindowFields> m_opened;
    // Decides whether the fake field layout window reports the settings as saved; only a save
    // leads to a rerun.
    bool m_save = true;
};

TEST_F(QueryColumnSettings, SettingsNameByModeAndRerun)
{
    Captured boxes;
    TFquery w;
    w.ReportName = S("库存查询");
    w.show();
    w.SpeedButton1Click();
    // Unsaved, so the loop only checks the names without rerunning the report.
    m_save = false; // the names only
    struct Case {
        const char* mode;
        const char* name;
    };
    // Both 按类 modes use the 按类 name, 自定义一般查询 uses the custom name, and the common mode uses the
    // plain report name.
    for (const Case& c : { Case { "常用一般查询", "库存查询" }, Case { "常用按类查询", "库存按类查询" },
                           Case { "自定义按类查询", "库存按类查询" }, Case { "自定义一般查询", "库存自定义查询" } }) {
        w.QueryMode = S(c.mode);
        m_opened.clear();
        w.ShowResultColumnSettings();
        ASSERT_EQ(m_opened.size(), 1) << c.mode;
        EXPECT_EQ(m_opened[0].value(QStringLiteral("SetName")), S(c.name)) << c.mode;
        EXPECT_EQ(m_opened[0].value(QStringLiteral("SetKind")), S("查询"));
        EXPECT_EQ(m_opened[0].value(QStringLiteral("SetQueryPart")), S("查询结果"));
    }
    m_save = true;
    w.ReportName = S("进销存变动表");
    w.QueryMode = S("常用按类查询");
    m_opened.clear();
    int computed = 0;
    // For a computed report, saving reruns through its registered handler, once, with the mode
    // without its prefix.
    ReportActions::RegisterComputed(w.ReportName, [&](TFquery&, const QString& mode) {
        ++computed;
        EXPECT_EQ(mode, S("按类查询"));
    });
    w.ShowResultColumnSettings();
    EXPECT_EQ(m_opened.value(0).value(QStringLiteral("SetName")), S("进销存变动表按类查询"));
    EXPECT_EQ(computed, 1);
    ReportActions::RegisterComputed(w.ReportName, {});

    // Not saved: no rerun.
    w.ReportName = S("库存查询");
    w.QueryMode = S("常用一般查询");
    m_save = false;
    // Marks a cell so the unsaved call can be seen leaving the grid alone; the saved call then
    // restores G001.
    w.Grid().SetCell(ColumnOf(w, S("商品编号")), 1, S("标记"));
    w.ShowResultColumnSettings();
    EXPECT_EQ(At(w, "商品编号", 1), S("标记"));
    m_save = true;
    w.ShowResultColumnSettings();
    EXPECT_EQ(At(w, "商品编号", 1), QStringLiteral("G001"));
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
    w.close();
}

TEST_F(QueryColumnSettings, StockRepricedByWholesaleAndMasked)
{
    Captured boxes;
    // The wholesale price lives in goods.price2 only.
    Exec(QStringLiteral("update goods set price2=60, jhprice=20, dbprice=30 where id=2"));
    // The user has the stock query and result settings rights, but not the cost right.
    UseUser(S("店员"), { S("库存查询权限"), S("查询结果设置权限") });
    TFquery w;
    w.ReportName = S("库存查询");
    w.show();
    w.PriceMode = S("批发价");
    w.SpeedButton1Click();
    w.ShowResultColumnSettings();
    ASSERT_EQ(m_opened.size(), 1);
    const int price = ColumnOf(w, S("批发价"));
    ASSERT_GT(price, 0) << "the price column is named after the basis";
    EXPECT_EQ(w.Grid().Cell(price, 2), QStringLiteral("60"));
    // The expected amount is the wholesale price times the stock quantity: 60 × 25 = 1500.
    EXPECT_EQ(At(w, "库存金额", 2), QStringLiteral("1500")) << "60 × 25";
    // Cost-like bases stay hidden without the cost right.
    for (const char* basis : { "进货价", "调拨价" }) {
        w.PriceMode = S(basis);
        w.ShowResultColumnSettings();
        EXPECT_EQ(w.Grid().Cell(ColumnOf(w, S(basis)), 2), QStringLiteral("...")) << basis;
        EXPECT_EQ(At(w, "库存金额", 2), QStringLiteral("...")) << basis;
    }
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
    w.close();
}

TEST_F(QueryColumnSettings, RefusedWithoutTheRight)
{
    Captured boxes;
    // Without 查询结果设置权限 the field layout window must not open, and exactly one message box explains
    // the refusal.
    UseUser(S("收银员"), { S("库存查询权限") });
    TFquery w;
    w.ReportName = S("库存查询");
    w.show();
    w.ShowResultColumnSettings();
    EXPECT_TRUE(m_opened.isEmpty());
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, S("对不起，您没有此项操作的权限。"));
    w.close();
}

} // namespace
