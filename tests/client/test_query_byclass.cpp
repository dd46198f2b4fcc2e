// The by-class walk against a real server, on both tabs, over a small goods
// tree: 镜架 (a leaf), 镜片 with 树脂 and 玻璃 below it, and goods in 镜片
// itself; the walking buttons, the category rows, the ordinary result of a
// category, and an error in the middle of a walk.
#include "reportfixture.h"

#include "shell/conditions.h"

#include <QPlainTextEdit>
#include <QToolButton>

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

class ByClassWalk : public ReportFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ReportFixture::SetUp());
        Exec(QStringLiteral("insert into goods (id, number, name, unit, class, jhprice, lsprice) values (3, 'G003', '镜片C', '片', '/镜片/树脂', 10, 40)"));
        Exec(QStringLiteral("update systemset set f_value='3' where mkey='标识' and name='goods'"));
        Exec(S("update t_blob set f_value='镜架\r\n镜片\r\n\t树脂\r\n\t玻璃\r\n' where f_name='商品类别'"));
        Sell(S("零售单"), { { 1, 1, 150 }, { 2, 2, 80 }, { 3, 3, 40 } });
    }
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
        if (label) {
            const QStringList labels = Column(w, "商品类别");
            ASSERT_TRUE(labels.contains(S(label))) << label << " not in " << labels.join(u',').toStdString();
            w.StringGrid1->SetRow(int(labels.indexOf(S(label))) + 1);
        }
        QToolButton* b = Walker(w, S(caption));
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
    ASSERT_TRUE(w.SpeedButton7->isEnabled());
    w.SpeedButton7->click();
    EXPECT_EQ(w.QueryMode, S("常用按类查询"));
    QToolButton* up = Walker(w, S("上一层(&U)"));
    QToolButton* down = Walker(w, S("下一层(&N)"));
    ASSERT_TRUE(up && down);
    EXPECT_EQ(up->geometry(), QRect(5, 5, 75, 22));
    EXPECT_EQ(down->geometry(), QRect(80, 5, 75, 22));
    EXPECT_EQ(Column(w, "商品类别"), (QStringList { S("镜架"), S("镜片") }));
    EXPECT_EQ(Column(w, "销售金额"), (QStringList { QStringLiteral("150"), QStringLiteral("280") }));

    Walk(w, "上一层(&U)");
    EXPECT_EQ(Column(w, "商品类别"), (QStringList { S("镜架"), S("镜片") })) << "nothing above the top";

    Walk(w, "下一层(&N)", "镜片");
    EXPECT_EQ(Column(w, "商品类别"), (QStringList { S("树脂"), S("/镜片") })) << "玻璃 sold nothing";
    EXPECT_EQ(Column(w, "销售金额"), (QStringList { QStringLiteral("120"), QStringLiteral("160") }));

    // The node's own records: the ordinary result of exactly its path.
    Walk(w, "下一层(&N)", "/镜片");
    EXPECT_EQ(w.QueryMode, S("常用一般查询"));
    EXPECT_EQ(Column(w, "商品全名"), (QStringList { S("镜片B") }));
    EXPECT_TRUE(w.ClassFilter.isEmpty()) << "the filter lives one run";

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
    w.Memo1->setPlainText(S("销售金额 [大于] 130"));
    w.SpeedButton12->click();
    EXPECT_EQ(w.QueryMode, S("自定义按类查询"));
    EXPECT_TRUE(w.LastWhere.contains(QStringLiteral("where"))) << w.LastWhere.toStdString();
    EXPECT_FALSE(w.LastWhere.contains(QStringLiteral("having")));
    EXPECT_EQ(Column(w, "商品类别"), (QStringList { S("镜架"), S("镜片") }));
    EXPECT_EQ(Column(w, "销售金额"), (QStringList { QStringLiteral("150"), QStringLiteral("280") }));

    Walk(w, "下一层(&N)", "镜片");
    // The having part applies per category: 树脂 sold 120.
    EXPECT_EQ(Column(w, "商品类别"), (QStringList { S("/镜片") }));
    Walk(w, "下一层(&N)", "/镜片");
    EXPECT_EQ(w.QueryMode, S("自定义一般查询"));
    EXPECT_EQ(Column(w, "商品全名"), (QStringList { S("镜片B") }));
    Walk(w, "上一层(&U)");
    EXPECT_EQ(w.QueryMode, S("自定义按类查询"));
    Walk(w, "上一层(&U)");
    Walk(w, "上一层(&U)");
    EXPECT_EQ(Column(w, "商品类别"), (QStringList { S("镜架"), S("镜片") }));
    Walk(w, "下一层(&N)", "镜架");
    EXPECT_EQ(Column(w, "商品全名"), (QStringList { S("镜架A") }));

    // Pressing the start again and again rebuilds the bar each time.
    for (int i = 0; i < 3; ++i)
        w.SpeedButton12->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w.Panel2->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly).size() >= 2, true);
    EXPECT_TRUE(Walker(w, S("上一层(&U)")));
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
    w.close();
}

TEST_F(ByClassWalk, StockByClassOnTheCustomTabGivesOneRowPerCategory)
{
    Captured boxes;
    Exec(QStringLiteral("insert into storegoods (id, storeid, goodsid, kcnumber, kcmoney) values (4, 1, 3, 7, 70)"));
    TFquery w;
    w.ReportName = S("库存查询");
    w.show();
    w.SpeedButton12->click();
    EXPECT_EQ(Column(w, "商品类别"), (QStringList { S("镜架"), S("镜片") }));
    EXPECT_EQ(Column(w, "库存数量"), (QStringList { QStringLiteral("9"), QStringLiteral("30") })) << "after the sale";
    w.Memo1->setPlainText(S("库存数量 [大于] 20"));
    w.SpeedButton12->click();
    EXPECT_EQ(Column(w, "商品类别"), (QStringList { S("镜片") }));
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
    w.close();
}

TEST_F(ByClassWalk, AnErrorMidWalkKeepsTheCategoriesShown)
{
    Captured boxes;
    // A column the database can only read for 镜架's goods: the walk fails at 镜片.
    Exec(QStringLiteral("update goods set number='1' where id=1"));
    Row(S("商品销售按类查询"), "查询结果", 20, "校验", "sum(json(goods.number)) as jy");
    TFquery w;
    w.ReportName = S("商品销售查询");
    w.show();
    w.SpeedButton12->click();
    EXPECT_EQ(boxes.shown, (QList<Shown> { { kConditionErrorText, S("提示") } }));
    EXPECT_EQ(Column(w, "商品类别"), (QStringList { S("镜架") }));
    w.close();
}

} // namespace

namespace {

// 商品销售查询 by class with its walking buttons, as a clerk sees it.
TEST_F(ByClassWalk, Picture)
{
    Captured boxes;
    TFquery w;
    w.ReportName = S("商品销售查询");
    w.resize(1024, 700);
    w.show();
    w.EditAfterLabel(S("起始日期"))->setText(QStringLiteral("2024-01-01"));
    w.SpeedButton7->click();
    Walk(w, "下一层(&N)", "镜片");
    QCoreApplication::processEvents();
    const QImage image = w.grab().toImage();
    EXPECT_TRUE(Drawn(image));
    SaveShot(image, QStringLiteral("query-sales-by-class.png"));
    EXPECT_TRUE(boxes.shown.isEmpty());
    w.close();
}

} // namespace
