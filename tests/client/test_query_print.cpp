// Printing a result: the layout names, the printset rows after a first
// and a second print (kept, updated, hidden, appended), the rows staged in
// printtemp, the matrices' print areas, the custom query's empty header
// values, and an empty result that prints nothing.
#include "reportfixture.h"

#include "printing/printlayout.h"
#include "printing/rowsource.h"
#include "reports/framework/reportactions.h"
#include "reports/framework/resultprint.h"
#include "shell/openers.h"
#include "registry/registry.h"

#include <QToolButton>

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// The first four keep all but their last two characters and add 打印; the rest add 打印 to the whole
// name, even those ending in 查询.
TEST(ResultPrintNames, StemOrWholeName)
{
    const QList<QPair<const char*, const char*>> cases {
        { "商品销售查询", "商品销售打印" },       { "库存查询", "库存打印" },
        { "进销存变动表", "进销存变打印" },       { "库存上限报警", "库存上限打印" },
        { "职员销售统计", "职员销售统计打印" },   { "客户销售统计", "客户销售统计打印" },
        { "库存盘点", "库存盘点打印" },           { "进货订单统计", "进货订单统计打印" },
        { "销售订单统计", "销售订单统计打印" },   { "其它收入查询", "其它收入查询打印" },
        { "固定资产查询", "固定资产查询打印" },   { "事务查询", "事务查询打印" },
    };
    for (const auto& [report, layout] : cases)
        EXPECT_EQ(ResultPrint::LayoutName(S(report)), S(layout)) << report;
}

// Empty content prints 全部, 期初 or 今天 for these three captions and stays empty for the work-time
// ones; non-empty content prints as it is.
TEST(ResultPrintNames, ConditionValues)
{
    struct Case {
        const char* caption;
        const char* content;
        const char* printed;
    };
    for (const Case& c : { Case { "商品全名", "", "全部" }, Case { "起始日期", "", "期初" }, Case { "终止日期", "", "今天" },
                           Case { "上午上班时间", "", "" }, Case { "下午下班时间", "", "" }, Case { "起始日期", "2024-01-01", "2024-01-01" } }) {
        ReadsetRow r;
        r.cfname = S(c.caption);
        r.content = S(c.content);
        EXPECT_EQ(ResultPrint::ConditionValue(r), S(c.printed)) << c.caption;
    }
}

class QueryPrint : public ReportFixture {
protected:
    // The previous TFprintset opener is kept so TearDown can put it back, because the lambda
    // captures this and must not outlive the fixture.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ReportFixture::SetUp());
        RegisterReportHandlers();
        m_previous = FindWindowOpener(QStringLiteral("TFprintset"));
        // The print window's stand-in reads what it is handed.
        RegisterWindowOpener(QStringLiteral("TFprintset"), [this](WindowFields& fields) {
            m_printName = fields.value(QStringLiteral("PrintName"));
            m_printTitle = fields.value(QStringLiteral("PrintTitle"));
            m_figureItems = fields.value(QStringLiteral("FigureItems")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            m_figures = PrintLayout::FigureFields(m_module->Dbsetdata, fields.value(QStringLiteral("PrintTable")));
            const TableRows rows(m_module->Dbsetdata, fields.value(QStringLiteral("PrintTable")));
            m_fields = rows.Fields();
            m_lines.clear();
            for (int r = 0; r < rows.Count(); ++r) {
                QStringList line;
                for (const QString& f : m_fields)
                    line << rows.Value(r, f);
                m_lines << line;
            }
            ++m_prints;
        });
    }
    void TearDown() override
    {
        RegisterWindowOpener(QStringLiteral("TFprintset"), m_previous);
        ReportFixture::TearDown();
    }
    // setname -> cfname -> row
    QHash<QString, PrintsetRow> Section(const QString& pname, const char* setname)
    {
        QHash<QString, PrintsetRow> rows;
        for (const PrintsetRow& r : PrintLayout::Read(m_module->Dbsetdata, pname))
            if (r.setname == S(setname))
                rows.insert(r.cfname, r);
        return rows;
    }
    WindowOpener m_previous;
    QString m_printName;
    QString m_printTitle;
    QStringList m_figureItems;
    QSet<QString> m_figures;
    QStringList m_fields;
    QList<QStringList> m_lines;
    int m_prints = 0;
};

TEST_F(QueryPrint, FirstAndSecondPrint)
{
    Captured boxes;
    Sell(S("零售单"), { { 1, 2, 150 }, { 2, 1, 80 } });
    Local(QStringLiteral("update readset set content='2024-01-01' where rname='商品销售查询' and cfname='起始日期'"));
    m_main->OperatorName = S("超级用户");
    TFquery w;
    w.ReportName = S("商品销售查询");
    w.show();
    // With the end date cleared, the header item prints 今天.
    w.EditAfterLabel(S("终止日期"))->setText(QString());
    w.SpeedButton1Click();
    // The print button is found by its caption and clicked, as a user would.
    for (QToolButton* b : w.Panel2->findChildren<QToolButton*>())
        if (b->text() == S("打印(&P)"))
            QTest::mouseClick(b, Qt::LeftButton);
    ASSERT_EQ(m_prints, 1);
    const QString pname = S("商品销售打印");
    EXPECT_EQ(m_printName, pname);
    // A layout without a big title prints the report's name.
    EXPECT_EQ(m_printTitle, S("商品销售查询"));
    EXPECT_FALSE(PrintLayout::TableExists(m_module->Dbsetdata, PrintLayout::kPrintTemp)) << "dropped after the print";

    // Staged: the row number, then every grid column after it.
    ASSERT_EQ(m_lines.size(), 2);
    // The fields are AB1 for the row number, then AB2 to AB9 for the eight grid columns.
    EXPECT_EQ(m_fields.first(), QStringLiteral("AB1"));
    EXPECT_EQ(m_fields.size(), 9);
    // Row one is row number 1, goods G001, name 镜架A and quantity 2.
    EXPECT_EQ(m_lines[0].mid(0, 4), (QStringList { "1", "G001", S("镜架A"), "2" }));
    EXPECT_EQ(m_lines[1].value(2), S("镜片B"));
    // As the answer holds them: the number and name of the goods are text,
    // the quantities, amounts and the computed shares figures; the totals
    // under the table are figures, the conditions above it not.
    EXPECT_FALSE(m_figures.contains(QStringLiteral("ab1")));
    EXPECT_FALSE(m_figures.contains(QStringLiteral("ab2")));
    EXPECT_FALSE(m_figures.contains(QStringLiteral("ab3")));
    EXPECT_TRUE(m_figures.contains(QStringLiteral("ab4")));
    EXPECT_TRUE(m_figures.contains(QStringLiteral("ab9")));
    QStringList totals;
    for (const QString& item : m_figureItems)
        totals << item.trimmed();
    EXPECT_TRUE(totals.contains(S("合计数量")) && totals.contains(S("合计金额"))) << totals.join(QLatin1Char(',')).toStdString();
    EXPECT_FALSE(totals.contains(S("起始日期")));

    QHash<QString, PrintsetRow> upper = Section(pname, "上部");
    EXPECT_EQ(upper.value(S("起始日期")).content, QStringLiteral("2024-01-01"));
    EXPECT_EQ(upper.value(S("终止日期")).content, S("今天"));
    EXPECT_EQ(upper.value(S("商品全名")).content, S("全部"));
    EXPECT_EQ(upper.value(S("商品全名")).ptype, S("名+值"));
    EXPECT_EQ(upper.value(S("商品全名")).width, 50);
    EXPECT_FALSE(upper.contains(S("零售单"))) << "check boxes are not header items";
    QHash<QString, PrintsetRow> lower = Section(pname, "下部");
    // The quantity total is 2+1=3; the amount total is 2×150+80=380.
    EXPECT_EQ(lower.value(S("合计数量")).content, QStringLiteral("3"));
    EXPECT_EQ(lower.value(S("合计金额")).content, QStringLiteral("380"));
    EXPECT_EQ(lower.value(S("合计金额")).ord, 2);
    QHash<QString, PrintsetRow> table = Section(pname, "表格");
    EXPECT_EQ(table.value(S("行号")).efname, QStringLiteral("AB1"));
    EXPECT_EQ(table.value(S("行号")).width, 10);
    EXPECT_EQ(table.value(S("商品编号")).efname, QStringLiteral("AB2"));
    EXPECT_EQ(table.value(S("销售比重")).efname, QStringLiteral("AB9"));
    EXPECT_EQ(table.value(S("销售比重")).ord, 9);
    QHash<QString, PrintsetRow> tail = Section(pname, "表尾");
    EXPECT_EQ(tail.value(S("操作员")).content, S("超级用户"));
    EXPECT_EQ(tail.value(S("打印日期")).ptype, S("打印日期"));
    EXPECT_EQ(tail.value(S("页号")).width, 30);

    // The user hides two columns and widens one; stale items of an older
    // layout are there too.
    Local(QStringLiteral("update printset set ifp='false' where pname='商品销售打印' and cfname in ('商品编号','销售均价')"));
    // This update has no setname filter, but the check that follows reads the width from the 表格
    // row.
    Local(QStringLiteral("update printset set width=33 where pname='商品销售打印' and cfname='商品全名'"));
    Local(QStringLiteral("insert into printset (pname, setname, cfname, idstring, ptype, ifp) values "
                         "('商品销售打印','上部','旧条件','旧条件','名+值','true'), ('商品销售打印','上部','标题行','标题行','名','true'), "
                         "('商品销售打印','表格','旧列','旧列','','true'), ('商品销售打印','下部','旧合计','旧合计','名+值','true')"));
    Local(QStringLiteral("update printset set content='' where pname='商品销售打印' and cfname='操作员'"));
    // The second print goes through PrintResult rather than the button.
    w.SpeedButton1Click();
    w.PrintResult();
    ASSERT_EQ(m_prints, 2);
    table = Section(pname, "表格");
    // 商品编号 is turned back on; 销售均价 stays hidden.
    EXPECT_EQ(table.value(S("商品编号")).ifp, QStringLiteral("true")) << "a key column prints again";
    EXPECT_EQ(table.value(S("销售均价")).ifp, QStringLiteral("false")) << "the user's choice stays";
    EXPECT_EQ(table.value(S("商品全名")).width, 33);
    EXPECT_EQ(table.value(S("旧列")).ifp, QStringLiteral("false"));
    upper = Section(pname, "上部");
    EXPECT_EQ(upper.value(S("旧条件")).ifp, QStringLiteral("false"));
    // The stale 名+值 items above and below the table are switched off, while 标题行, whose ptype is 名,
    // stays on.
    EXPECT_EQ(upper.value(S("标题行")).ifp, QStringLiteral("true")) << "only name-and-value items are switched off";
    EXPECT_EQ(Section(pname, "下部").value(S("旧合计")).ifp, QStringLiteral("false"));
    // The cleared operator content is filled in again.
    EXPECT_EQ(Section(pname, "表尾").value(S("操作员")).content, S("超级用户"));
    // 行号, eight columns and the stale 旧列 make 10 rows, so the second print appended no duplicates.
    int rows = LocalOne(QStringLiteral("select count(*) from printset where pname='商品销售打印' and setname='表格'")).toInt();
    EXPECT_EQ(rows, 10) << "行号, eight columns and the stale one; nothing doubled";

    // The custom tab's result prints its header items without values.
    w.QueryMode = S("自定义一般查询");
    w.PrintResult();
    for (const PrintsetRow& r : Section(pname, "上部"))
        EXPECT_EQ(r.content, QString()) << r.cfname.toStdString();
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
    w.close();
}

TEST_F(QueryPrint, EmptyResultPrintsNothing)
{
    Captured boxes;
    TFquery w;
    w.ReportName = S("商品销售查询");
    w.show();
    // A start date in 2030 leaves the result empty.
    w.EditAfterLabel(S("起始日期"))->setText(QStringLiteral("2030-01-01"));
    w.SpeedButton1Click();
    w.PrintResult();
    EXPECT_EQ(m_prints, 0);
    EXPECT_TRUE(boxes.shown.isEmpty());
    // No print window, no message box, and no printset rows are written for the layout.
    EXPECT_TRUE(PrintLayout::Read(m_module->Dbsetdata, S("商品销售打印")).isEmpty());
    w.close();
}

TEST_F(QueryPrint, CustomerListNeedsThePrintRight)
{
    Captured boxes;
    // A user with an empty list of rights gets exactly one refusal box and no print.
    UseUser(S("店员"), {});
    TFquery w;
    w.ReportName = S("往来客商查询");
    w.show();
    w.PrintResult();
    EXPECT_EQ(m_prints, 0);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, S("对不起，您没有此项操作的权限。"));
    w.close();
}

// A lens matrix: 27 columns, 122 rows (121 spheres and the total row).
StringMatrix LensMatrix()
{
    // The header row has 球镜 and -1 to -26; column 0 holds the row numbers.
    StringMatrix m;
    m.SetColCount(27);
    m.SetRowCount(123);
    m.FixedCols = 1;
    m.SetCell(0, 0, S("球镜"));
    for (int c = 1; c < 27; ++c)
        m.SetCell(c, 0, QStringLiteral("-%1").arg(c));
    for (int r = 1; r <= 122; ++r)
        m.SetCell(0, r, QString::number(r));
    m.SetCell(4, 12, QStringLiteral("3"));
    m.SetCell(25, 30, QStringLiteral("1"));
    // Row 40 has a figure only in column 26, so it is not staged.
    m.SetCell(26, 40, QStringLiteral("9")); // the total column alone does not count
    return m;
}

TEST_F(QueryPrint, LensMatrixWithAndWithoutAPrintArea)
{
    const StringMatrix m = LensMatrix();
    const QString pname = S("镜片库存打印");
    ResultPrint::Input in;
    in.report = S("镜片库存查询");
    in.grid = &m;
    ASSERT_TRUE(ResultPrint::Prepare(m_module->Dbsetdata, in));
    TableRows staged(m_module->Dbsetdata, PrintLayout::kPrintTemp);
    // Rows 12 and 30 are staged; the AB index is the grid column plus one, so column 4 is AB5.
    ASSERT_EQ(staged.Count(), 2) << "sphere rows without a figure are left out";
    EXPECT_EQ(staged.Value(0, QStringLiteral("AB1")), QStringLiteral("12"));
    EXPECT_EQ(staged.Value(0, QStringLiteral("AB5")), QStringLiteral("3"));
    EXPECT_EQ(staged.Fields().size(), 27);
    QHash<QString, PrintsetRow> table;
    for (const PrintsetRow& r : PrintLayout::Read(m_module->Dbsetdata, pname))
        if (r.setname == S("表格"))
            table.insert(r.efname, r);
    ASSERT_EQ(table.size(), 27);
    EXPECT_EQ(table.value(QStringLiteral("AB1")).ord, 0);
    // AB3 takes the header of grid column 2, -2, as its caption.
    EXPECT_EQ(table.value(QStringLiteral("AB3")).cfname, QStringLiteral("-2"));
    EXPECT_EQ(table.value(QStringLiteral("AB3")).idstring, QStringLiteral("AB3"));
    EXPECT_EQ(table.value(QStringLiteral("AB3")).width, 15);

    // Columns 3 to 5, rows 10 to 20: the first column and those, those rows.
    Local(QStringLiteral("update printset set idstring='我的标题' where pname='镜片库存打印' and efname='AB4'"));
    // The area is columns 3 to 5 and rows 10 to 20, so AB4 to AB6 print along with AB1, and all 11
    // rows are staged, empty ones included, starting with row 10.
    in.area = ResultPrint::Area { 3, 10, 5, 20 };
    ASSERT_TRUE(ResultPrint::Prepare(m_module->Dbsetdata, in));
    TableRows area(m_module->Dbsetdata, PrintLayout::kPrintTemp);
    EXPECT_EQ(area.Count(), 11);
    EXPECT_EQ(area.Value(0, QStringLiteral("AB1")), QStringLiteral("10"));
    table.clear();
    for (const PrintsetRow& r : PrintLayout::Read(m_module->Dbsetdata, pname))
        if (r.setname == S("表格"))
            table.insert(r.efname, r);
    QStringList printed;
    for (int n = 1; n <= 27; ++n)
        if (table.value(QStringLiteral("AB%1").arg(n)).ifp == QLatin1String("true"))
            printed << QStringLiteral("AB%1").arg(n);
    EXPECT_EQ(printed, (QStringList { "AB1", "AB4", "AB5", "AB6" }));
    // Preparing the layout again keeps the label the user gave AB4.
    EXPECT_EQ(table.value(QStringLiteral("AB4")).idstring, S("我的标题")) << "the user's label stays";
    // Prepare leaves printtemp in place, so the test drops it itself.
    PrintLayout::DropTable(m_module->Dbsetdata, PrintLayout::kPrintTemp);
}

TEST_F(QueryPrint, FrameMatrixPrintsEveryRowOrTheArea)
{
    StringMatrix m;
    m.SetColCount(4);
    m.SetRowCount(4);
    m.FixedCols = 1;
    for (int c = 0; c < 4; ++c)
        m.SetCell(c, 0, QStringLiteral("H%1").arg(c));
    m.SetCell(0, 1, QStringLiteral("a"));
    // In a frame matrix every data row is staged, so row 2 counts even though it is empty.
    m.SetCell(0, 3, QStringLiteral("c")); // row 2 is empty but still prints
    // An older layout had more columns.
    Local(QStringLiteral("insert into printset (pname, setname, efname, cfname, ifp) values ('镜架库存打印','表格','AB6','old','true')"));
    ResultPrint::Input in;
    in.report = S("镜架库存查询");
    in.grid = &m;
    ASSERT_TRUE(ResultPrint::Prepare(m_module->Dbsetdata, in));
    EXPECT_EQ(TableRows(m_module->Dbsetdata, PrintLayout::kPrintTemp).Count(), 3);
    // The stale AB6 is switched off, and AB2 takes its caption from grid column 1's header.
    EXPECT_EQ(LocalOne(QStringLiteral("select ifp from printset where pname='镜架库存打印' and efname='AB6'")), QStringLiteral("false"));
    EXPECT_EQ(LocalOne(QStringLiteral("select cfname from printset where pname='镜架库存打印' and efname='AB2'")), QStringLiteral("H1"));
    // Columns 2 to 3 and rows 2 to 3 stage two rows and print AB1, AB3 and AB4.
    in.area = ResultPrint::Area { 2, 2, 3, 3 };
    ASSERT_TRUE(ResultPrint::Prepare(m_module->Dbsetdata, in));
    EXPECT_EQ(TableRows(m_module->Dbsetdata, PrintLayout::kPrintTemp).Count(), 2);
    EXPECT_EQ(LocalOne(QStringLiteral("select count(*) from printset where pname='镜架库存打印' and setname='表格' and ifp='true'")), QStringLiteral("3"))
        << "AB1, AB3, AB4";
    PrintLayout::DropTable(m_module->Dbsetdata, PrintLayout::kPrintTemp);
}

} // namespace
