// The by-class walk against a real server, on both tabs, over a small goods
// tree: 镜架 (a leaf), 镜片 with 树脂 and 玻璃 below it, and goods in 镜片
// itself; the walking buttons, the category rows, the ordinary result of a
// category, and an error in the middle of a walk.
#include "reportfixture.h"

#include "reports/framework/classfold.h"
#include "reports/framework/standardquery.h"
#include "pickers/treetext.h"
#include "shell/conditions.h"

#include <QPlainTextEdit>
#include <QToolButton>

namespace {

// Same UTF-8 helper as in the action bar test, for the Chinese names, class paths and captions.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// A goods tree where 镜架 is a leaf and 镜片 has 树脂 and 玻璃 below it, with one sale over goods 1 to 3.
class ByClassWalk : public ReportFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ReportFixture::SetUp());
        // Goods 3 sits under /镜片/树脂; goods 1 and 2, 镜架A and 镜片B in the results below, are not
        // inserted here.
        Exec(QStringLiteral("insert into goods (id, number, name, unit, class, jhprice, lsprice) values (3, 'G003', '镜片C', '片', '/镜片/树脂', 10, 40)"));
        // Sets the stored goods 标识 value to 3, the id just inserted.
        Exec(QStringLiteral("update systemset set f_value='3' where mkey='标识' and name='goods'"));
        // One category per line; a leading tab places a line under the last unindented one, so 树脂
        // and 玻璃 are children of 镜片.
        Exec(S("update t_blob set f_value='镜架\r\n镜片\r\n\t树脂\r\n\t玻璃\r\n' where f_name='商品类别'"));
        // By the sums the tests expect, each triple is goods, quantity, price: 镜架 1×150 = 150; 镜片
        // 2×80 + 3×40 = 280, split into 树脂 3×40 = 120 and the node's own goods 2×80 = 160.
        Sell(S("零售单"), { { 1, 1, 150 }, { 2, 2, 80 }, { 3, 3, 40 } });
    }
    // Finds a bar button by its exact caption among Panel2's direct children, or null.
    static QToolButton* Walker(TFquery& w, const QString& caption)
    {
        for (QToolButton* b : w.Panel2->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
            if (b->text() == caption)
                return b;
        return nullptr;
    }
    // Clicks a walking button on the row labelled label (none: no row).
    static void Walk(TFquery& w, const char* caption, const char* label = nullptr)
    {
        // Without a label the current row stays, as for 上一层, which needs none.
        if (label) {
            const QStringList labels = Column(w, "商品类别");
            ASSERT_TRUE(labels.contains(S(label))) << label << " not in " << labels.join(u',').toStdString();
            // Column lists the data rows only, so the grid row is the list index plus one.
            w.StringGrid1->SetRow(int(labels.indexOf(S(label))) + 1);
        }
        QToolButton* b = Walker(w, S(caption));
        // ASSERT in this helper returns only from it; the calling test goes on.
        ASSERT_TRUE(b) << caption;
        b->click();
    }
};

TEST_F(ByClassWalk, CommonTabWalksDownAndUp)
{
    Captured boxes;
    TFquery w;
    w.ReportName = S("商品销售查询");
    w.show();
    w.EditAfterLabel(S("起始日期"))->setText(QStringLiteral("2024-01-01"));
    // SpeedButton7 starts the common tab's by-class run and must be enabled for this report.
    ASSERT_TRUE(w.SpeedButton7->isEnabled());
    w.SpeedButton7->click();
    EXPECT_EQ(w.QueryMode, S("常用按类查询"));
    QToolButton* up = Walker(w, S("上一层(&U)"));
    QToolButton* down = Walker(w, S("下一层(&N)"));
    ASSERT_TRUE(up && down);
    // The walking buttons sit at 5 and 80, 75 wide each, ending at 155, where the action bar test
    // places the by-class bar.
    EXPECT_EQ(up->geometry(), QRect(5, 5, 75, 22));
    EXPECT_EQ(down->geometry(), QRect(80, 5, 75, 22));
    EXPECT_EQ(Column(w, "商品类别"), (QStringList { S("镜架"), S("镜片") }));
    EXPECT_EQ(Column(w, "销售金额"), (QStringList { QStringLiteral("150"), QStringLiteral("280") }));

    Walk(w, "上一层(&U)");
    // Up at the top level reruns the same level instead of failing.
    EXPECT_EQ(Column(w, "商品类别"), (QStringList { S("镜架"), S("镜片") })) << "nothing above the top";

    Walk(w, "下一层(&N)", "镜片");
    // 玻璃 gets no row because it sold nothing; /镜片 holds 镜片's own goods apart from its children.
    EXPECT_EQ(Column(w, "商品类别"), (QStringList { S("树脂"), S("/镜片") })) << "玻璃 sold nothing";
    EXPECT_EQ(Column(w, "销售金额"), (QStringList { QStringLiteral("120"), QStringLiteral("160") }));

    // The node's own records: the ordinary result of exactly its path.
    Walk(w, "下一层(&N)", "/镜片");
    // Walking into a node's own row leaves the by-class walk for the tab's ordinary query.
    EXPECT_EQ(w.QueryMode, S("常用一般查询"));
    EXPECT_EQ(Column(w, "商品全名"), (QStringList { S("镜片B") }));
    EXPECT_TRUE(w.ClassFilter.isEmpty()) << "the filter lives one run";

    // Up from an ordinary result goes back to by-class mode at 镜片's level, not at the top.
    Walk(w, "上一层(&U)");
    EXPECT_EQ(w.QueryMode, S("常用按类查询"));
    EXPECT_EQ(Column(w, "商品类别"), (QStringList { S("树脂"), S("/镜片") })) << "back to the level just left";
    Walk(w, "上一层(&U)");
    EXPECT_EQ(Column(w, "商品类别"), (QStringList { S("镜架"), S("镜片") }));

    // A leaf: its ordinary result.
    Walk(w, "下一层(&N)", "镜架");
    EXPECT_EQ(Column(w, "商品全名"), (QStringList { S("镜架A") }));
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
    w.close();
}

TEST_F(ByClassWalk, CustomTabWalksWithItsConditions)
{
    Captured boxes;
    TFquery w;
    w.ReportName = S("商品销售查询");
    w.show();
    // The condition is on a summed column; the LastWhere checks below show it is not put in the
    // statement as a having part.
    w.Memo1->setPlainText(S("销售金额 [大于] 130"));
    // SpeedButton12 starts the custom tab's by-class run.
    w.SpeedButton12->click();
    EXPECT_EQ(w.QueryMode, S("自定义按类查询"));
    EXPECT_TRUE(w.LastWhere.contains(QStringLiteral("where"))) << w.LastWhere.toStdString();
    EXPECT_FALSE(w.LastWhere.contains(QStringLiteral("having")));
    // At the top both categories pass 销售金额 > 130, with 150 and 280.
    EXPECT_EQ(Column(w, "商品类别"), (QStringList { S("镜架"), S("镜片") }));
    EXPECT_EQ(Column(w, "销售金额"), (QStringList { QStringLiteral("150"), QStringLiteral("280") }));

    Walk(w, "下一层(&N)", "镜片");
    // The having part applies per category: 树脂 sold 120.
    EXPECT_EQ(Column(w, "商品类别"), (QStringList { S("/镜片") }));
    Walk(w, "下一层(&N)", "/镜片");
    // As on the common tab, the node's own row gives the ordinary query, here the custom one.
    EXPECT_EQ(w.QueryMode, S("自定义一般查询"));
    EXPECT_EQ(Column(w, "商品全名"), (QStringList { S("镜片B") }));
    Walk(w, "上一层(&U)");
    EXPECT_EQ(w.QueryMode, S("自定义按类查询"));
    // This goes from 镜片's level to the top; the next up finds nothing above and stays there.
    Walk(w, "上一层(&U)");
    Walk(w, "上一层(&U)");
    EXPECT_EQ(Column(w, "商品类别"), (QStringList { S("镜架"), S("镜片") }));
    Walk(w, "下一层(&N)", "镜架");
    EXPECT_EQ(Column(w, "商品全名"), (QStringList { S("镜架A") }));

    // Pressing the start again and again rebuilds the bar each time.
    for (int i = 0; i < 3; ++i)
        w.SpeedButton12->click();
    // Flushes deferred deletes so findChildren sees only the buttons of the last rebuild.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // At least the two walking buttons remain after the repeated starts.
    EXPECT_EQ(w.Panel2->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly).size() >= 2, true);
    EXPECT_TRUE(Walker(w, S("上一层(&U)")));
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
    w.close();
}

TEST_F(ByClassWalk, StockByClassOnTheCustomTabGivesOneRowPerCategory)
{
    Captured boxes;
    // Goods 3 gets 7 in stock in store 1, raising 镜片's stock by 7.
    Exec(QStringLiteral("insert into storegoods (id, storeid, goodsid, kcnumber, kcmoney) values (4, 1, 3, 7, 70)"));
    TFquery w;
    w.ReportName = S("库存查询");
    w.show();
    w.SpeedButton12->click();
    EXPECT_EQ(Column(w, "商品类别"), (QStringList { S("镜架"), S("镜片") }));
    // 镜片's 30 includes the 7 just added for goods 3, so without it 镜片 holds 23, as the next test's
    // rows show.
    EXPECT_EQ(Column(w, "库存数量"), (QStringList { QStringLiteral("9"), QStringLiteral("30") })) << "after the sale";
    w.Memo1->setPlainText(S("库存数量 [大于] 20"));
    w.SpeedButton12->click();
    // With 库存数量 > 20 only 镜片's 30 passes; 镜架's 9 drops out.
    EXPECT_EQ(Column(w, "商品类别"), (QStringList { S("镜片") }));
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
    w.close();
}

// The rows of a level add up to the ordinary result, on both tabs: goods
// without a class or with a class the tree does not hold come in one 未分类
// row, goods of a class the tree does not hold under a node in the node's
// own row, and a name the tree holds twice is one row.
TEST_F(ByClassWalk, StockByClassAddsUpToTheOrdinaryTotal)
{
    Captured boxes;
    // Goods 4 and 5 have an empty and a NULL class, goods 6 a class outside the tree, and goods 7
    // and 8 classes under 镜架 of which only 金属 is in the tree.
    Exec(QStringLiteral("insert into goods (id, number, name, unit, class) values (4, 'G004', '无类商品', '个', ''), (5, 'G005', '旧类商品', '个', NULL), "
                        "(6, 'G006', '旧分类商品', '个', '/旧类/甲'), (7, 'G007', '金属镜架', '副', '/镜架/金属'), (8, 'G008', '钛镜架', '副', '/镜架/钛')"));
    Exec(QStringLiteral("insert into storegoods (id, storeid, goodsid, kcnumber, kcmoney) values (4, 1, 4, 2, 20), (5, 1, 5, 3, 30), (6, 1, 6, 4, 40), "
                        "(7, 1, 7, 5, 50), (8, 1, 8, 6, 60)"));
    // Sets both the goods and the storegoods 标识 values to 8.
    Exec(QStringLiteral("update systemset set f_value='8' where mkey='标识' and name in ('goods','storegoods')"));
    // 金属 is listed twice under 镜架 and 镜架 twice at the top; each must still give one row.
    Exec(S("update t_blob set f_value='镜架\r\n\t金属\r\n\t金属\r\n镜片\r\n\t树脂\r\n\t玻璃\r\n镜架\r\n' where f_name='商品类别'"));
    // Adds a column's cells as numbers, for comparing totals.
    const auto sum = [](const QStringList& cells) {
        double total = 0;
        for (const QString& c : cells)
            total += c.toDouble();
        return total;
    };
    TFquery w;
    w.ReportName = S("库存查询");
    w.show();
    // The ordinary run comes first, giving the total every by-class level must match.
    w.SpeedButton1Click();
    const double ordinary = sum(Column(w, "库存数量"));
    // ASSERT: without a matching base total the sums below would prove nothing.
    ASSERT_EQ(ordinary, One(QStringLiteral("select sum(kcnumber) from storegoods")).toDouble());
    // Both tabs' by-class starts, one after the other on the same window.
    for (QToolButton* start : { w.SpeedButton7, w.SpeedButton12 }) {
        SCOPED_TRACE(start == w.SpeedButton7 ? "common tab" : "custom tab");
        start->click();
        EXPECT_EQ(Column(w, "商品类别"), (QStringList { S("镜架"), S("镜片"), S("未分类") }));
        // 未分类 is 2+3+4 = 9 from goods 4, 5 and 6; 镜架 is its own 9 plus 5 and 6 = 20; with 镜片's 23,
        // 20+23+9 = 52 equals the ordinary total.
        EXPECT_EQ(Column(w, "库存数量"), (QStringList { QStringLiteral("20"), QStringLiteral("23"), QStringLiteral("9") }));
        EXPECT_EQ(sum(Column(w, "库存数量")), ordinary);
        // Under 镜架: 金属 once; 钛, which the tree does not hold, with the
        // node's own goods.
        Walk(w, "下一层(&N)", "镜架");
        EXPECT_EQ(Column(w, "商品类别"), (QStringList { S("金属"), S("/镜架") }));
        // /镜架 holds 镜架's own 9 plus 钛's 6 = 15, since 钛 is not in the tree; 金属 has 5.
        EXPECT_EQ(Column(w, "库存数量"), (QStringList { QStringLiteral("5"), QStringLiteral("15") }));
    }
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
    w.close();
}

TEST_F(ByClassWalk, AnErrorMidWalkKeepsTheCategoriesShown)
{
    Captured boxes;
    // A column the database can only read for 镜架's goods: the walk fails at 镜片.
    Exec(QStringLiteral("update goods set number='1' where id=1"));
    // Adds to 商品销售按类查询's 查询结果 a 校验 column summing json(goods.number), which fails once goods other
    // than goods 1 are summed.
    Row(S("商品销售按类查询"), "查询结果", 20, "校验", "sum(json(goods.number)) as jy");
    TFquery w;
    w.ReportName = S("商品销售查询");
    w.show();
    w.SpeedButton12->click();
    // Exactly one box: the condition error text, titled 提示.
    EXPECT_EQ(boxes.shown, (QList<Shown> { { kConditionErrorText, S("提示") } }));
    // 镜架's row, computed before the failure, stays in the grid.
    EXPECT_EQ(Column(w, "商品类别"), (QStringList { S("镜架") }));
    w.close();
}

// A level of the walk runs one statement grouped by category; here against
// the same level run one statement per category, cell by cell: more roots,
// one without sales, goods without a class, a return, a reversed document,
// and a class spelt in two letter cases (whose category runs alone).
class ByClassFold : public ByClassWalk {
protected:
    // Builds sales that test the grouped statement's edge cases.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ByClassWalk::SetUp());
        // Goods 6 and 7 carry /OK镜 and /ok镜/片, one name in two letter cases; goods 5 has no class;
        // 护理产品 in the tree gets no goods.
        Exec(S("insert into goods (id, number, name, unit, class, jhprice, lsprice) values "
               "(4, 'G004', '偏光镜', '副', '/太阳镜/偏光', 30, 99.5), (5, 'G005', '擦布', '块', '', 1, 10), "
               "(6, 'G006', '防蓝光', '副', '/OK镜', 9, 33.3), (7, 'G007', '防雾', '副', '/ok镜/片', 3, 12.25)"));
        Exec(QStringLiteral("insert into storegoods (id, storeid, goodsid, kcnumber, kcmoney) values "
                            "(4, 1, 4, 50, 1500), (5, 1, 5, 50, 50), (6, 1, 6, 50, 450), (7, 1, 7, 50, 150)"));
        Exec(QStringLiteral("update systemset set f_value='7' where mkey='标识' and name in ('goods','storegoods')"));
        Exec(S("update t_blob set f_value='镜架\r\n镜片\r\n\t树脂\r\n\t玻璃\r\n太阳镜\r\n\t偏光\r\n护理产品\r\nOK镜\r\n' "
               "where f_name='商品类别'"));
        // Replaces the customer class tree, with A区 and B区 under 批发客户.
        Exec(S("delete from t_blob where f_name='客商类别'"));
        Exec(S("insert into t_blob (f_name, f_value) values ('客商类别', '零售客户\r\n批发客户\r\n\tA区\r\n\tB区\r\n团体客户\r\n')"));
        // Customer 2 is under 批发客户, 3 under A区, and 4 has no class.
        Exec(S("insert into customer (id, number, name, class) values (2, 'C002', '眼镜批发', '/批发客户'), "
               "(3, 'C003', '北城店', '/批发客户/A区'), (4, 'C004', '散客', '')"));
        Exec(QStringLiteral("update systemset set f_value='4' where mkey='标识' and name='customer'"));
        // Each Sell is followed by ToCustomer, which moves that newest document to a customer.
        Sell(S("零售单"), { { 4, 2, 99.5 }, { 5, 1, 10 }, { 6, 1, 33.3 }, { 7, 2, 12.25 } });
        ToCustomer(2);
        // A return document, then moved to customer 3.
        Sell(S("销售退货单"), { { 2, 1, 80 }, { 4, 1, 99.5 } });
        ToCustomer(3);
        Sell(S("零售单"), { { 1, 3, 150 }, { 3, 1, 40 }, { 7, 1, 12.25 } });
        ToCustomer(3);
        // Marks the newest document, the third sale, as reversed through ifrollback.
        Exec(QStringLiteral("update maincheck set ifrollback='true' where id=(select max(id) from maincheck)"));
        // Fractional quantity and prices make the grouped and per-category sums agree digit by
        // digit or not at all.
        Sell(S("零售单"), { { 3, 0.5, 41.1 }, { 4, 1, 35.5 } });
        ToCustomer(4);
    }
    // Points the newest maincheck row at the given customer.
    void ToCustomer(int id) { Exec(QStringLiteral("update maincheck set customerid=%1 where id=(select max(id) from maincheck)").arg(id)); }

    // Everything a level leaves: every cell, the progress text, the totals
    // and the last statement's rows the actions and the chart read.
    static QStringList Shown(TFquery& w)
    {
        QStringList out;
        for (int r = 0; r < w.Grid().RowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < w.Grid().ColCount(); ++c)
                cells << w.Grid().Cell(c, r);
            out << cells.join(u'|');
        }
        // After the cells: the progress text, the status panels joined by '|', and the last
        // command text.
        out << w.ProgressLabel->text() << Panels(w.StatusBar1).join(u'|') << w.ClientDataSet1.CommandText;
        // Column names with their wire types, so the grouped run must also give the same column
        // types.
        for (const Wire::Column& c : w.ClientDataSet1.Rows().columns)
            out << c.name + QLatin1Char(':') + Wire::ColumnTypeName(c.type);
        for (const QVariantList& row : w.ClientDataSet1.Rows().rows) {
            QStringList cells;
            for (const QVariant& v : row)
                cells << QString::fromUtf8(v.typeName() ? v.typeName() : "null") + QLatin1Char('=') + v.toString();
            out << cells.join(u'|');
        }
        return out;
    }

    struct Case {
        const char* report;
        bool custom;
        const char* down; // the row walked into; none: the top level
        bool folds;       // the level is one grouped statement
    };
    // The level of a case, run literally or grouped.
    QStringList Level(const Case& c, bool literal, bool* folds = nullptr)
    {
        TFquery w;
        w.ReportName = S(c.report);
        // True runs one statement per category; false lets the level fold into one grouped
        // statement.
        w.LiteralClassLoop = literal;
        w.show();
        w.EditAfterLabel(S("起始日期"))->setText(QStringLiteral("2024-01-01"));
        (c.custom ? w.SpeedButton12 : w.SpeedButton7)->click();
        if (c.down) {
            const QString label = S(c.down);
            // Customer reports walk the 客商类别 tree, all others the 商品类别 tree, and the category
            // column is titled after it.
            const QString caption = ReportNames::ByClassReportName(w.ReportName) == S("客户销售按类查询") ? S("客商类别") : S("商品类别");
            const QStringList labels = Column(w, caption.toUtf8().constData());
            EXPECT_TRUE(labels.contains(label)) << labels.join(u',').toStdString();
            w.StringGrid1->SetRow(int(labels.indexOf(label)) + 1);
            Walker(w, S("下一层(&N)"))->click();
        }
        // Asks ClassFold directly whether this level's statement groups, with the same where part,
        // class column, node path and categories the window used.
        if (folds)
            *folds = ClassFold::GroupedStatement(w.LastWhere, StandardQuery::ClassColumn(w.ReportName),
                                                 w.ClassNode ? ClassPath(w.ClassNode) : QString(), w.ClassCategories())
                         .has_value();
        // Read before close, while the window still holds the level.
        const QStringList shown = Shown(w);
        w.close();
        return shown;
    }
};

TEST_F(ByClassFold, GroupedLevelShowsWhatTheStatementsPerCategoryShow)
{
    Captured boxes;
    // Count, highest and average besides the sums: a category without
    // sales then has a row of its own.
    const QString counted = S("商品销售按类查询");
    const Case cases[] = {
        { "商品销售查询", false, nullptr, true }, { "商品销售查询", false, "镜片", true }, { "商品销售查询", true, nullptr, true },
        { "商品销售查询", true, "镜片", true },   { "客户销售查询", false, nullptr, true }, { "客户销售查询", false, "批发客户", true },
        { "客户销售查询", true, nullptr, true },  { "客户销售查询", true, "批发客户", true },
    };
    // Pass 0 runs the reports as they are, pass 1 with the three extra columns.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            Row(counted, "查询结果", 12, "笔数", "count(*) as bs");
            Row(counted, "查询结果", 13, "最高价", "max(detailcheck.price) as zgj");
            Row(counted, "查询结果", 14, "平均价", "avg(detailcheck.price)*1 as pjj");
        }
        for (const Case& c : cases) {
            // The extra columns belong to the goods report only, so pass 1 skips the customer
            // cases.
            if (pass == 1 && S(c.report) != S("商品销售查询"))
                continue;
            SCOPED_TRACE(std::string(c.report) + (c.custom ? " custom " : " common ") + (c.down ? c.down : "top") + (pass ? " counted" : ""));
            bool folds = false;
            const QStringList grouped = Level(c, false, &folds);
            EXPECT_EQ(folds, c.folds);
            const QStringList literal = Level(c, true);
            // The grouped level must show exactly what the per-category run shows, types included.
            EXPECT_EQ(grouped, literal);
            // More than six lines, so the two outputs compared are not both near-empty.
            EXPECT_GT(grouped.size(), 6);
        }
    }
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
}

TEST(ClassFoldStatement, RefusesWhatOneGroupedStatementCannotGive)
{
    // Sums and an arithmetic of count only, a select list one grouped statement can give.
    const QString sums = QStringLiteral("select sum(detailcheck.je) as xsje,count(*)*2 as n from maincheck,detailcheck,goods");
    const QString where = sums + QStringLiteral(" where maincheck.id=detailcheck.checkid and (maincheck.djtype='a' or maincheck.djtype='b')");
    // Top-level categories under no node; below holds 树脂 under /镜片.
    const QList<ClassWalk::Category> roots = ClassWalk::Categories({ S("镜片"), S("镜架") }, QString());
    const QList<ClassWalk::Category> below = ClassWalk::Categories({ S("树脂") }, S("/镜片"));
    struct {
        const char* why;
        QString lastWhere;
        QList<ClassWalk::Category> categories;
        QString node;
        bool folds;
    } cases[] = {
        { "sums under a where", where, roots, QString(), true },
        { "no where", sums, roots, QString(), true },
        { "one level down", where, below, S("/镜片"), true },
        { "an or of the where part", where + QStringLiteral(" or goods.id=1"), roots, QString(), false },
        { "a column of a record", QStringLiteral("select goods.name,sum(je) from goods where 1=1"), roots, QString(), false },
        { "min of two values", QStringLiteral("select min(je,1) from goods where 1=1"), roots, QString(), false },
        { "a sub-select", QStringLiteral("select sum(je)+(select 1) from goods where 1=1"), roots, QString(), false },
        { "a group part", where + QStringLiteral(" group by goods.id"), roots, QString(), false },
        { "an order", where + QStringLiteral(" order by 1"), roots, QString(), false },
        { "a distinct select", QStringLiteral("select distinct sum(je) from goods where 1=1"), roots, QString(), false },
        { "a like wildcard in a name", where, ClassWalk::Categories({ S("镜_片") }, QString()), QString(), false },
        { "a '%' in the node", where, ClassWalk::Categories({ S("树脂") }, S("/镜%片")), S("/镜%片"), false },
        { "a 'where' only inside a value", QStringLiteral("select sum(je) from goods,maincheck on maincheck.rq='where'"), roots, QString(), false },
        { "a comment", where + QStringLiteral(" -- x"), roots, QString(), false },
    };
    // has_value tells whether GroupedStatement accepts the case; each why names the part that
    // makes it refuse.
    for (const auto& c : cases)
        EXPECT_EQ(ClassFold::GroupedStatement(c.lastWhere, QStringLiteral("goods.class"), c.node, c.categories).has_value(), c.folds) << c.why;

    // The classkey cuts a class after the next '/' past the node: for '/镜片/树脂/x', 4 is the length
    // of '/镜片/', substr from 5 is '树脂/x', '/' is found at 3, so the key is the first 6 characters,
    // '/镜片/树脂'; for '/镜片' itself the appended '/' is found at 1, giving '/镜片'.
    EXPECT_EQ(*ClassFold::GroupedStatement(where, QStringLiteral("goods.class"), S("/镜片"), below, QStringLiteral("maincheck.ifrollback"),
                                           QStringLiteral("sum(je)>1")),
              S("select substr(goods.class,1,4+instr(substr(goods.class,4+1)||'/','/')-1) as classkey, sum(detailcheck.je) as xsje,count(*)*2 as n "
                "from maincheck,detailcheck,goods where maincheck.id=detailcheck.checkid and (maincheck.djtype='a' or maincheck.djtype='b') "
                "and (goods.class='/镜片' or goods.class like '/镜片/%') group by substr(goods.class,1,4+instr(substr(goods.class,4+1)||'/','/')-1),"
                "maincheck.ifrollback having sum(je)>1"));
}

} // namespace

namespace {

// 商品销售查询 by class with its walking buttons, as a clerk sees it.
TEST_F(ByClassWalk, Picture)
{
    Captured boxes;
    TFquery w;
    w.ReportName = S("商品销售查询");
    // Sized before show, so the grab has the 1024-wide layout.
    w.resize(1024, 700);
    w.show();
    w.EditAfterLabel(S("起始日期"))->setText(QStringLiteral("2024-01-01"));
    w.SpeedButton7->click();
    // Walks into 镜片 so the picture shows a level below the top, with its walking buttons.
    Walk(w, "下一层(&N)", "镜片");
    QCoreApplication::processEvents();
    const QImage image = w.grab().toImage();
    EXPECT_TRUE(Drawn(image));
    SaveShot(image, QStringLiteral("query-sales-by-class.png"));
    EXPECT_TRUE(boxes.shown.isEmpty());
    w.close();
}

} // namespace
