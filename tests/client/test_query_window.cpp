// The report window end to end against a real server: the panel built from
// the definitions, the query run with the rows, computed columns, masked
// costs and totals the posted documents imply, the presets and the widths
// kept. Every report entry of the navigation table is walked with the
// documents of each area in test_query_reports.cpp.
#include "reportfixture.h"

#include "pickers/Uchoose.h"
#include "shell/openers.h"
#include "registry/registry.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace {

// Turns a UTF-8 literal into a QString so the Chinese captions and names below compare as text.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// Adds nothing to ReportFixture: each test posts its own documents or readset rows on top of the
// fixture's data and builds its own window.
class QueryWindow : public ReportFixture { };

// Opens the sales report the way the menu does, through navigation entry N20 and the registered
// openers, so the window comes up modal and every check on it has to run inside that modal loop.
TEST_F(QueryWindow, SalesReportFromTheMenu)
{
    Captured boxes;
    // Each line is goods id, quantity and price: goods 1 sells 2 at 150 and goods 2 sells 1 at 80,
    // then goods 2 sells 3 more, and a return takes back 1 of goods 1, leaving 1 × 150 = 150 and 4
    // × 80 = 320.
    Sell(S("零售单"), { { 1, 2, 150 }, { 2, 1, 80 } });
    Sell(S("零售单"), { { 2, 3, 80 } });
    Sell(S("销售退货单"), { { 1, 1, 150 } });
    // Only the start date is stored in readset; the window must show it as the last value used,
    // while the end date shows the current date.
    Local(QStringLiteral("update readset set content='2024-01-01' where rname='商品销售查询' and cfname='起始日期'"));

    const NavEntry* entry = FindNavEntry(QStringLiteral("N20"));
    ASSERT_TRUE(entry);
    ASSERT_EQ(entry->target, QStringLiteral("TFquery"));
    RegisterAllWindowOpeners();
    WindowFields fields = entry->fields;
    bool seen = false;
    // A zero-delay timer fires once the modal window's own loop runs, so activeModalWidget is the
    // report; an ASSERT in here only leaves the lambda, which is why the seen flag is checked
    // after OpenWindow returns.
    QTimer::singleShot(0, [&] {
        auto* w = dynamic_cast<TFquery*>(QApplication::activeModalWidget());
        ASSERT_TRUE(w);
        seen = true;
        EXPECT_EQ(w->windowTitle(), S("商品销售查询"));
        auto* from = w->EditAfterLabel(S("起始日期"));
        auto* to = w->EditAfterLabel(S("终止日期"));
        ASSERT_TRUE(from && to);
        EXPECT_EQ(from->text(), QStringLiteral("2024-01-01")) << "上一次的值";
        EXPECT_EQ(to->text(), QStringLiteral("2024-03-01")) << "当前日期";
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        // Sorted by amount: 镜片B (4 × 80 = 320) before 镜架A (2 − 1 = 1 × 150).
        EXPECT_EQ(At(*w, "商品全名", 1), S("镜片B"));
        EXPECT_EQ(At(*w, "销售数量", 1), QStringLiteral("4"));
        EXPECT_EQ(At(*w, "销售金额", 1), QStringLiteral("320"));
        EXPECT_EQ(At(*w, "销售均价", 1), QStringLiteral("80"));
        EXPECT_EQ(At(*w, "商品全名", 2), S("镜架A"));
        EXPECT_EQ(At(*w, "销售数量", 2), QStringLiteral("1"));
        EXPECT_EQ(At(*w, "销售金额", 2), QStringLiteral("150"));
        // Goods 2's share is 320 of the 470 total, 68.085…%, shown as 68.08%.
        EXPECT_EQ(At(*w, "销售比重", 1), QStringLiteral("68.08%"));
        EXPECT_EQ(At(*w, "行号", 3), QString());
        const QStringList panels = Panels(w->StatusBar1);
        // Totals are quantity 4 + 1 = 5 and amount 320 + 150 = 470; the profit panel is checked
        // only for its label.
        ASSERT_EQ(panels.size(), 3);
        EXPECT_EQ(panels[0], S(" 合计数量：5"));
        EXPECT_EQ(panels[1], S(" 合计金额：470"));
        EXPECT_TRUE(panels[2].startsWith(S(" 合计毛利："))) << panels[2].toStdString();
        // Without the return box the return does not count.
        for (QCheckBox* box : w->ScrollContents->findChildren<QCheckBox*>())
            if (box->text() == S("销售退货单"))
                box->setChecked(false);
        // With the return left out, goods 1 counts its full 2 sold, 300, still below goods 2's
        // 320, so it stays in row 2.
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        EXPECT_EQ(At(*w, "商品全名", 2), S("镜架A"));
        EXPECT_EQ(At(*w, "销售数量", 2), QStringLiteral("2"));
        w->close();
    });
    ASSERT_TRUE(OpenWindow(entry->target, fields));
    EXPECT_TRUE(seen);
    // The unchecked return box is written back to readset's etname when the window closes.
    EXPECT_EQ(LocalOne(QStringLiteral("select etname from readset where rname='商品销售查询' and cfname='销售退货单'")), QStringLiteral("false"))
        << "the box's state is kept for the next run";
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
}

// A clerk holding only the report's right sees amounts but no cost, so the profit cells, the
// margin column and the profit panel all show an ellipsis.
TEST_F(QueryWindow, CostsHiddenWithoutTheRight)
{
    Captured boxes;
    Sell(S("零售单"), { { 1, 1, 150 } });
    UseUser(S("店员"), { S("商品销售查询权限") });
    TFquery w;
    w.ReportName = S("商品销售查询");
    w.show();
    ASSERT_FALSE(w.CanSeeCost);
    w.EditAfterLabel(S("起始日期"))->setText(QStringLiteral("2024-01-01"));
    w.SpeedButton1Click();
    EXPECT_EQ(At(w, "销售金额", 1), QStringLiteral("150"));
    EXPECT_EQ(At(w, "销售毛利", 1), QStringLiteral("..."));
    EXPECT_EQ(At(w, "毛利率(%)", 1), QStringLiteral("..."));
    const QStringList panels = Panels(w.StatusBar1);
    ASSERT_EQ(panels.size(), 3);
    EXPECT_EQ(panels[2], S("     合计毛利：..."));
    w.close();
}

// Five queries in a row must leave the window at the width it was built with and keep the right
// edges of buttons 1, 7 and 19 inside it.
TEST_F(QueryWindow, QueriesLeaveTheWindowsWidthAndItsButtonsAlone)
{
    Captured boxes;
    Sell(S("零售单"), { { 1, 2, 150 }, { 2, 1, 80 } });
    TFquery w;
    w.ReportName = S("商品销售查询");
    // Read before show(), so the reference is the width the window is constructed with.
    const int wanted = w.width();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.EditAfterLabel(S("起始日期"))->setText(QStringLiteral("2024-01-01"));
    for (int run = 1; run <= 5; ++run) {
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_EQ(w.width(), wanted) << "query " << run;
        // mapTo turns each button's top-right corner into window coordinates, so its x is the
        // button's right edge within the window.
        for (QWidget* b : { static_cast<QWidget*>(w.SpeedButton1), static_cast<QWidget*>(w.SpeedButton7), static_cast<QWidget*>(w.SpeedButton19) })
            EXPECT_LE(b->mapTo(&w, QPoint(b->width(), 0)).x(), w.width()) << b->objectName().toStdString() << " query " << run;
    }
    // Three panels of W/3 less 20, W/3 and W/3, from the window's width.
    QList<QLabel*> panels = w.StatusBar1->findChildren<QLabel*>(QStringLiteral("panel"));
    // Only labels named panel count; with W = 900 the first would be 900 / 3 − 20 = 280 and the
    // second 300, in integer division.
    ASSERT_EQ(panels.size(), 3);
    EXPECT_EQ(panels[0]->text(), S(" 合计数量：3"));
    EXPECT_EQ(panels[0]->width(), wanted / 3 - 20);
    EXPECT_EQ(panels[1]->width(), wanted / 3);
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
    w.close();
}

// A chooser beside an empty field must list every value, and beside a typed value only those
// holding it; cancelling must leave the field untouched.
TEST_F(QueryWindow, AChooserBesideAnEmptyFieldOpensItsPickerUnfiltered)
{
    Captured boxes;
    RegisterAllWindowOpeners();
    // Gives the picker two refraction values to list, 1.56 and 1.60.
    Exec(QStringLiteral("update goods set zsl='1.56' where id=2"));
    Exec(QStringLiteral("insert into goods (id, number, name, unit, class, zsl) values (5, 'G005', '镜片E', '片', '/镜片', '1.60')"));
    TFquery w;
    w.ReportName = S("镜片库存查询");
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto* field = w.ScrollContents->findChild<QLineEdit*>(QStringLiteral("spzsl"));
    ASSERT_TRUE(field);
    QToolButton* chooser = nullptr;
    // The chooser is found by position: the tool button on the field's row whose left edge is one
    // pixel past the field's right edge.
    for (QToolButton* b : w.ScrollContents->findChildren<QToolButton*>())
        if (b->y() == field->y() && b->x() == field->x() + field->width() + 1)
            chooser = b;
    ASSERT_TRUE(chooser) << "the 折射率 field has its chooser";
    const struct {
        const char* typed;
        QStringList listed;
    } cases[] = {
        { "", { QStringLiteral("1.56"), QStringLiteral("1.60") } },
        { "1.6", { QStringLiteral("1.60") } },
    };
    // An empty field lists both values; 1.6 is inside 1.60 but not inside 1.56, so it lists one.
    for (const auto& c : cases) {
        field->setText(QString::fromUtf8(c.typed));
        QStringList listed;
        QString condition;
        // WhenModal runs the callback once the picker is up; it reads the filter and the non-empty
        // cells of the 折射率 column from row 1 down, then Escape cancels the picker.
        WhenModal<TFchoose>([&](TFchoose* picker) {
            condition = picker->ExtraCondition;
            for (int r = 1; r <= picker->RowCount(); ++r)
                for (int col = 0; col < picker->ColumnCount(); ++col)
                    if (picker->Header(col) == S("折射率") && !picker->Cell(r, col).isEmpty())
                        listed << picker->Cell(r, col);
            QTest::keyClick(picker, Qt::Key_Escape);
        });
        QTest::mouseClick(chooser, Qt::LeftButton);
        listed.sort();
        EXPECT_EQ(listed, c.listed) << "typed '" << c.typed << "', condition " << condition.toStdString();
        EXPECT_FALSE(condition.contains(chooser->text())) << condition.toStdString();
        EXPECT_EQ(field->text(), QString::fromUtf8(c.typed)) << "cancelled: the field keeps its text";
    }
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
    w.close();
}

// The stock report values the fixture's stock at cost, then at retail price, then again for a user
// limited to the branch store.
TEST_F(QueryWindow, StockReportPriceBasisAndStoreScope)
{
    Captured boxes;
    TFquery w;
    w.ReportName = S("库存查询");
    w.show();
    w.SpeedButton1Click();
    EXPECT_EQ(At(w, "商品编号", 1), QStringLiteral("G001"));
    EXPECT_EQ(At(w, "库存数量", 2), QStringLiteral("25"));
    EXPECT_EQ(At(w, "成本均价", 2), QStringLiteral("20"));
    EXPECT_EQ(Panels(w.StatusBar1), (QStringList { S("     合计数量：35"), S("     合计金额：1100") }));
    w.PriceMode = S("零售价");
    w.SpeedButton1Click();
    EXPECT_EQ(w.Grid().Cell(ColumnOf(w, S("零售价")), 2), QStringLiteral("80"));
    // At retail price row 2 becomes 25 × 80 = 2000, and the total rises to 3500.
    EXPECT_EQ(At(w, "库存金额", 2), QStringLiteral("2000"));
    EXPECT_EQ(Panels(w.StatusBar1).value(1), S("     合计金额：3500"));

    // A user limited to the branch store sees only its stock; a store name
    // typed with a quote is compared as typed.
    UseUser(S("分店员"), { S("库存查询权限") }, S("分店|"));
    w.PriceMode = S("成本均价");
    w.SpeedButton1Click();
    EXPECT_EQ(At(w, "商品编号", 1), QStringLiteral("G002"));
    EXPECT_EQ(At(w, "库存数量", 1), QStringLiteral("5"));
    EXPECT_EQ(At(w, "行号", 2), QString());
    // The quote is part of the compared name, so no store matches and the grid stays empty.
    w.EditAfterLabel(S("分店仓库"))->setText(S("分店' or '1'='1"));
    w.SpeedButton1Click();
    EXPECT_EQ(At(w, "行号", 1), QString());
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
    w.close();
}

// Checks the condition panel's layout from the report definition, the defaults it loads and what
// the reset button clears.
TEST_F(QueryWindow, PanelFlowDefaultsAndReset)
{
    Captured boxes;
    TFquery w;
    w.ReportName = S("商品销售查询");
    w.show();
    QLineEdit* from = w.EditAfterLabel(S("起始日期"));
    QLineEdit* name = w.EditAfterLabel(S("商品全名"));
    ASSERT_TRUE(from && name);
    EXPECT_EQ(w.ControlByTag(1), from) << "the edit is the first control with the row's tag";
    EXPECT_EQ(from->width(), 80);
    EXPECT_EQ(name->width(), 120);
    EXPECT_EQ(from->y(), 8) << "y − 4 on the first line";
    auto* retail = qobject_cast<QCheckBox*>(w.ControlByTag(4));
    ASSERT_TRUE(retail);
    EXPECT_TRUE(retail->isChecked()) << "上一次的值 with etname true";
    // Every control stays inside the box; rows wrap instead.
    for (QWidget* c : w.ScrollContents->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        EXPECT_LE(c->x() + c->width(), w.ScrollBox1->width() + 40) << c->metaObject()->className();
    name->setText(QStringLiteral("x"));
    // SpeedButton3 is the reset: it empties the edits but leaves each box as it was.
    w.SpeedButton3Click();
    EXPECT_EQ(name->text(), QString());
    EXPECT_TRUE(retail->isChecked()) << "the reset keeps the boxes";
    w.close();
}

// Presets arrive through ReportParam; the report's condition rows are replaced so the text splits
// onto known fields in tag order.
TEST_F(QueryWindow, PresetsFillTheirConditions)
{
    Captured boxes;
    const QString report = S("配镜记录查询");
    Local(QStringLiteral("delete from readset where rname='配镜记录查询'"));
    // Row takes report, set, tag, caption, field and extra columns; here tag 0 of 查询表名 names the
    // table.
    Row(report, "查询表名", 0, "", "", { { "etname", QStringLiteral("customer") } });
    Row(report, "查询条件", 1, "客户编号", "customer.number", { { "wobject", "edit" }, { "width", 60 } });
    Row(report, "查询条件", 2, "客户全名", "customer.name", { { "wobject", "edit" }, { "width", 60 } });
    Row(report, "查询条件", 3, "手机号码", "customer.mobile", { { "wobject", "edit" }, { "width", 60 } });
    Row(report, "查询结果", 0, "", "customer.id");
    Row(report, "查询结果", 1, "客户全名", "customer.name");
    // The doubled quote in the SQL literal stores the number C'1, which the preset must carry
    // unchanged.
    Exec(QStringLiteral("insert into customer (id, number, name, class) values (2, 'C''1', '王五', '/零售客户')"));
    TFquery w;
    w.ReportName = report;
    // Pieces separated by |^| fill the edits in tag order; the empty third piece leaves 手机号码
    // blank.
    w.ReportParam = S("C'1|^|王五|^|");
    w.show();
    EXPECT_EQ(w.EditAfterLabel(S("客户编号"))->text(), S("C'1"));
    EXPECT_EQ(w.EditAfterLabel(S("客户全名"))->text(), S("王五"));
    EXPECT_EQ(w.EditAfterLabel(S("手机号码"))->text(), QString());
    EXPECT_EQ(At(w, "客户全名", 1), S("王五")) << "the preset runs the query";
    EXPECT_TRUE(boxes.shown.isEmpty());
    w.close();

    const QString staff = S("职员提成查询");
    Row(staff, "查询条件", 1, "职员姓名", "employee.name", { { "wobject", "edit" }, { "width", 60 } });
    Row(staff, "查询条件", 2, "起始日期", "maincheck.rq", { { "wobject", "edit" }, { "xzname", S("日期选择") }, { "width", 80 } });
    Row(staff, "查询条件", 3, "终止日期", "maincheck.rq", { { "wobject", "edit" }, { "xzname", S("日期选择") }, { "width", 80 } });
    TFquery s;
    s.ReportName = staff;
    // This report splits its preset on colons instead, and the end date 2024-02-31 lands in its
    // field exactly as typed.
    s.ReportParam = S("张三:2024-02-01:2024-02-31");
    s.show();
    EXPECT_EQ(s.EditAfterLabel(S("职员姓名"))->text(), S("张三"));
    EXPECT_EQ(s.EditAfterLabel(S("终止日期"))->text(), QStringLiteral("2024-02-31"));
    s.close();
}

// Sets the 商品全名 column to 200 in both the widget and the grid model, and expects that width in
// readset once the window has closed.
TEST_F(QueryWindow, WidthsSavedOnClose)
{
    Captured boxes;
    {
        TFquery w;
        w.ReportName = S("库存查询");
        w.show();
        const int c = ColumnOf(w, S("商品全名"));
        w.StringGrid1->setColumnWidth(c, 200);
        w.Grid().SetColWidth(c, 200);
        w.close();
    }
    EXPECT_EQ(LocalOne(QStringLiteral("select width from readset where rname='库存查询' and setname='查询结果' and cfname='商品全名'")), QStringLiteral("200"));
}

// An unknown report name opens with the full window, no cost right and no result columns to query.
TEST_F(QueryWindow, ReportWithoutDefinitionSaysSo)
{
    Captured boxes;
    TFquery w;
    w.ReportName = S("未有的报表");
    w.show();
    EXPECT_TRUE(w.PageControl1->isTabVisible(1)) << "an unnamed report gets the full window";
    EXPECT_FALSE(w.CanSeeCost);
    boxes.shown.clear();
    w.SpeedButton1Click();
    ASSERT_FALSE(boxes.shown.isEmpty());
    EXPECT_EQ(boxes.shown.last(), (Shown { S("请选择查询结果。"), S("提示") }));
    w.close();
}

// A stocktake report needs a store before it queries; once one is typed the window keeps it in
// StocktakeStore.
TEST_F(QueryWindow, StocktakeNeedsAStore)
{
    Captured boxes;
    const QString report = S("库存盘点");
    Local(QStringLiteral("delete from readset where rname='库存盘点'"));
    for (const char* t : { "storegoods", "goods", "store" })
        Row(report, "查询表名", 0, "", "", { { "etname", S(t) } });
    // Tag −1 carries the fixed where clause that joins stock, goods and store.
    Row(report, "查询条件", -1, "", "", { { "qstring", QStringLiteral("where storegoods.goodsid=goods.id and storegoods.storeid=store.id") } });
    Row(report, "查询条件", 1, "分店仓库", "store.name", { { "wobject", "edit" }, { "width", 80 } });
    Row(report, "查询结果", 0, "", "storegoods.id");
    Row(report, "查询结果", 1, "商品全名", "goods.name");
    Row(report, "查询结果", 2, "库存数量", "storegoods.kcnumber");
    TFquery w;
    w.ReportName = report;
    w.show();
    w.SpeedButton1Click();
    EXPECT_EQ(boxes.shown.value(0).text, S("请选择分店仓库。"));
    w.EditAfterLabel(S("分店仓库"))->setText(S("分店"));
    w.SpeedButton1Click();
    EXPECT_EQ(w.StocktakeStore, S("分店"));
    EXPECT_EQ(At(w, "库存数量", 1), QStringLiteral("5"));
    EXPECT_EQ(Panels(w.StatusBar1).value(0), S("     库存数量合计：5"));
    w.close();
}

} // namespace
