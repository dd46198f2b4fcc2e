// The value-entry modes of the input dialog, one table of cases per family
// driven through the dialog: the prefilled values coming back on an
// untouched OK, each refusal with its own words (the window staying open
// with what was typed, Results empty), the field that gets the focus, the
// "0" filled into empty fields, and the modes that set Accepted.
#include "dialogcases.h"
#include "pickers/dialogvalues.h"

#include <QGroupBox>
#include <QLabel>
#include <QTest>

namespace {

// Reads each literal as UTF-8, so the Chinese texts compare equal to the dialog's QStrings.
QString S(const char* text) { return QString::fromUtf8(text); }

// Builds expected inputs and results inline from UTF-8 literals.
QStringList L(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* t : texts)
        list.append(S(t));
    return list;
}

// Pairs of object name and text to set, in the order given, converted to the Fields list the
// dialog helpers take.
Fields F(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    Fields fields;
    for (const auto& [name, text] : pairs)
        fields.append({ S(name), S(text) });
    return fields;
}

// The generic refusal, used whenever a field's text is not a number.
const QString kNumber = S("请输入数字。");

class DialogValues : public ClientFixture {
protected:
    // Runs every case through CheckDialogCase against the fixture's captured state, stopping at
    // nothing: each failing case reports on its own.
    void Check(const QList<DialogCase>& cases)
    {
        for (const DialogCase& c : cases)
            CheckDialogCase(*m_captured, c);
    }
    // The label of the row of field.
    static QString LabelBefore(TFdialog& d, const QString& field)
    {
        QWidget* w = d.Control(field);
        QString text;
        int best = -1;
        // A label belongs to the row when it lies to the left of the field and its y is within 1
        // px of the field's y + 4. Of several such labels the rightmost wins, as it is the one
        // next to the field. best starts at -1 so that a label at x 0 still counts.
        for (QWidget* c : d.Created())
            if (auto* label = qobject_cast<QLabel*>(c); label && label->x() < w->x() && qAbs(label->y() - (w->y() + 4)) <= 1 && label->x() > best) {
                best = label->x();
                text = label->text();
            }
        return text;
    }
};

// Plain functions with no dialog, so this test needs no fixture.
TEST(DialogNumbers, DecimalWholeAndDateShape)
{
    // Surrounding spaces, a leading plus, a trailing dot and an exponent are all accepted; a lone
    // dot, inf, nan and a comma decimal are not.
    for (const char* yes : { "0", "12.5", "-3", "+.5", "7.", " 8 ", "1e3" })
        EXPECT_TRUE(IsDecimalText(S(yes))) << yes;
    for (const char* no : { "", " ", "abc", "1.2.3", "12a", "--1", ".", "inf", "nan", "1,5" })
        EXPECT_FALSE(IsDecimalText(S(no))) << no;
    for (const char* yes : { "07", "2012", "-1" })
        EXPECT_TRUE(IsWholeText(S(yes))) << yes;
    // A decimal point is refused even when the fraction is zero (7.0). An eleven-digit number,
    // above 2147483647, is refused too.
    for (const char* no : { "", "7.5", "7.0", "a", "99999999999" })
        EXPECT_FALSE(IsWholeText(S(no))) << no;
    // Lengths are counted in code-page bytes: ten ASCII characters give 10, four Chinese
    // characters give 8.
    EXPECT_EQ(CodePageLength(S("2001-01-01")), 10);
    EXPECT_EQ(CodePageLength(S("二〇〇一")), 8);
    // Only the shape is checked, not the calendar: 2012-13-45 and letters pass. In 20一-01-01 the
    // character 一 counts two bytes, so the dashes still fall at bytes 5 and 8 of 10.
    for (const char* yes : { "2001-01-01", "2012-13-45", "abcd-ef-gh", "20一-01-01" })
        EXPECT_TRUE(IsDateShaped(S(yes))) << yes;
    // 二〇〇一-01-01 is 8 + 6 = 14 bytes, so it fails on length alone.
    for (const char* no : { "2001/01/01", "2001-1-1", "2001-01-011", "二〇〇一-01-01", "" })
        EXPECT_FALSE(IsDateShaped(S(no))) << no;
}

TEST_F(DialogValues, GoodsPricesAndDiscounts)
{
    // Seven prices, one per field edit1 to edit7, returned as given on an untouched OK.
    const QStringList prices = L({ "10", "20", "30", "40", "50", "6.5", "7" });
    const QStringList discounts = L({ "1", "0.95", "0.9", "0.85", "0.8", "0.75", "0.7", "0.65" });
    // Five inputs, but the mode returns six values.
    const QStringList ones = L({ "1", "1", "1", "1", "1" });
    // After mode, inputs, fields and results, the later members give Accepted, the refusal words,
    // the field that must hold the focus and the texts left in the fields after a refusal.
    Check({
        { S("修改商品价格"), prices, {}, prices },
        { S("修改商品价格"), prices, F({ { "edit1", "" }, { "edit2", "" }, { "edit3", "" }, { "edit4", "" }, { "edit5", "" }, { "edit6", "" }, { "edit7", "" } }),
          L({ "0", "0", "0", "0", "0", "0", "0" }) },
        { S("修改商品价格"), prices, F({ { "edit2", "" }, { "edit3", "3元" } }), {}, false, kNumber, {},
          F({ { "edit2", "0" }, { "edit3", "3元" } }) },
        { S("修改商品价格"), prices, F({ { "edit7", "1.2.3" } }), {}, false, kNumber },
        { S("修改商品价格"), prices, F({ { "edit1", "-5" } }), L({ "-5", "20", "30", "40", "50", "6.5", "7" }) },

        { S("修改零售折扣"), discounts, {}, discounts },
        { S("修改零售折扣"), discounts, F({ { "edit1", "0.9" }, { "edit3", "" }, { "edit5", "abc" }, { "edit8", "" } }), {}, false, kNumber,
          S("edit5"), F({ { "edit3", "0" }, { "edit5", "abc" }, { "edit8", "0" } }) },
        { S("修改零售折扣"), discounts, F({ { "edit2", "" } }), L({ "1", "0", "0.9", "0.85", "0.8", "0.75", "0.7", "0.65" }) },

        // Fields five and six show Inputs 1 and 2 again.
        { S("修改商品折扣"), ones, {}, L({ "1", "1", "1", "1", "1", "1" }) },
        { S("修改商品折扣"), L({ "0.9", "0.8", "0.7", "0.6", "0.5" }), {}, L({ "0.9", "0.8", "0.7", "0.6", "0.8", "0.7" }) },
        { S("修改商品折扣"), ones, F({ { "edit2", "" }, { "edit6", "" } }), L({ "1", "1", "1", "1", "1", "1" }) },
        { S("修改商品折扣"), ones, F({ { "edit4", "" }, { "edit5", "x" } }), {}, false, kNumber, {}, F({ { "edit4", "1" } }) },

        { S("商品批量修改"), {}, F({ { "edit1", "太阳镜" } }), L({ "太阳镜", "", "", "", "", "", "", "", "", "" }), true },
        { S("商品批量修改"), {},
          F({ { "edit1", "镜架" }, { "edit2", " " }, { "edit3", "加硬" }, { "edit4", "副" }, { "edit5", "明光" }, { "edit6", "2" },
              { "edit7", "0.05" }, { "edit8", "3" }, { "edit9", "是" }, { "edit10", "/商品/镜架" } }),
          L({ "镜架", " ", "加硬", "副", "明光", "2", "0.05", "3", "是", "/商品/镜架" }), true },
        { S("商品批量修改"), {}, F({ { "edit7", "x" }, { "edit8", "y" } }), {}, false, S("提成比例请输入数字。") },
        { S("商品批量修改"), {}, F({ { "edit8", "y" }, { "edit6", "z" } }), {}, false, S("提成金额请输入数字。") },
        { S("商品批量修改"), {}, F({ { "edit6", "1.1.1" } }), {}, false, S("积分比例请输入数字。") },
    });
}

// Layout only; every run here goes through an OK after the inspection.
TEST_F(DialogValues, GoodsLayouts)
{
    // The mode name is 修改零售折扣, but the window and the group show 会员折扣.
    RunDialogCase(*m_captured, S("修改零售折扣"), L({ "1", "1", "1", "1", "1", "1", "1", "1" }), {}, {}, [](TFdialog& d) {
        EXPECT_EQ(d.windowTitle(), S("修改会员折扣"));
        EXPECT_EQ(d.GroupBox1->title(), S("请输入会员折扣"));
        // Rows 15 apart: the next row's label 15 below the field above, its field 4 higher.
        EXPECT_EQ(d.Control(S("edit2"))->y() + 4, d.Control(S("edit1"))->geometry().bottom() + 1 + 15);
    });
    RunDialogCase(*m_captured, S("商品批量修改"), {}, {}, {}, [](TFdialog& d) {
        // The category field cannot be typed into and spans 400 px.
        auto* category = d.Find<QLineEdit>(S("edit10"));
        EXPECT_TRUE(category->isReadOnly());
        EXPECT_EQ(category->width(), 400);
        // Tag values are compared as stored on the widgets; the test takes no position on what
        // they select.
        EXPECT_EQ(category->property("Tag").toInt(), 3);
        EXPECT_EQ(d.Control(S("edit5"))->property("Tag").toInt(), 1);
        // The same row: 品名 and 折射率; 提成比率, 提成金额 and 是否参与打折.
        EXPECT_EQ(d.Control(S("edit2"))->y(), d.Control(S("edit1"))->y());
        EXPECT_EQ(d.Control(S("edit9"))->y(), d.Control(S("edit7"))->y());
        EXPECT_GT(d.Control(S("edit3"))->y(), d.Control(S("edit1"))->y());
    });
}

// Stock modes: counts, codes, opening stock and limits, each with the refusals that keep the
// window open.
TEST_F(DialogValues, StockCountsAndLimits)
{
    // Empty prefilled count: OK is refused straight away with the prompt, not with the number
    // message.
    Check({
        { S("盘点数量"), L({ "" }), {}, {}, false, S("请输入盘点数量") },
        { S("盘点数量"), L({ "12" }), {}, L({ "12" }) },
        // A count of the shelf is never below zero.
        { S("盘点数量"), L({ "12" }), F({ { "edit1", "-3.5" } }), {}, false, S("实际数量不能小于零。"), S("edit1") },
        { S("盘点数量"), L({ "12" }), F({ { "edit1", "3个" } }), {}, false, kNumber, {}, F({ { "edit1", "3个" } }) },

        { S("条码盘点"), {}, {}, {}, false, S("请输入商品编号") },
        { S("条码盘点"), {}, F({ { "edit1", "A01" } }), L({ "A01" }), false },
        { S("期初条码扫描"), {}, {}, {}, false, S("请输入商品编号。") },
        { S("期初条码扫描"), {}, F({ { "edit1", "A01" } }), L({ "goods.number='A01'" }), true },
        // A quote in the typed number stays inside the literal.
        { S("期初条码扫描"), {}, F({ { "edit1", "A'01" } }), L({ "goods.number='A''01'" }), true },
        { S("期初条码扫描"), {}, F({ { "edit1", "x' or '1'='1" } }), L({ "goods.number='x'' or ''1''=''1'" }), true },

        { S("期初库存商品"), L({ "5", "12.5", "false" }), {}, L({ "5", "12.5" }) },
        { S("期初库存商品"), L({ "5", "12.5", "false" }), F({ { "edit2", "" } }), {}, false,
          S("请输入期初单价，如果不需要管理库存金额可以输入\"0\"。") },
        { S("期初库存商品"), L({ "5", "12.5", "true" }), {}, {}, false, S("请输入期初金额，如果不需要管理库存金额可以输入\"0\"。"), {},
          F({ { "edit1", "5" }, { "edit2", "" } }) },
        { S("期初库存商品"), L({ "5", "12.5", "" }), F({ { "edit2", "60" } }), L({ "5", "60" }) },
        { S("期初库存商品"), L({ "5", "12.5", "false" }), F({ { "edit1", "" } }), L({ "", "12.5" }) },
        { S("期初库存商品"), L({ "5", "12.5", "false" }), F({ { "edit1", "五" } }), {}, false, kNumber },
        { S("期初库存商品"), L({ "5", "12.5", "false" }), F({ { "edit2", "x" } }), {}, false, kNumber },

        { S("设置库存上下限"), L({ "100", "10" }), {}, L({ "100", "10" }) },
        { S("设置库存上下限"), L({ "100", "10" }), F({ { "edit1", "50" }, { "edit2", "5" } }), L({ "50", "5" }) },
        { S("设置库存上下限"), L({ "100", "10" }), F({ { "edit1", "5" }, { "edit2", "50" } }), {}, false, S("库存下限不能大于库存上限。") },
        { S("设置库存上下限"), L({ "100", "10" }), F({ { "edit1", "" }, { "edit2", "" } }), {}, false, S("请输入库存上限") },
        { S("设置库存上下限"), L({ "100", "10" }), F({ { "edit2", "" } }), {}, false, S("请输入库存下限") },
        { S("设置库存上下限"), L({ "100", "10" }), F({ { "edit2", "x" } }), {}, false, kNumber },

        { S("设置单个仓库上下限"), L({ "0", "0" }), {}, {}, false, S("请选择仓库") },
        { S("设置单个仓库上下限"), L({ "0", "0" }), F({ { "edit1", "没有的店" } }), L({ "没有的店", "0", "0" }) },
        { S("设置单个仓库上下限"), L({ "0", "0" }), F({ { "edit1", "总店" }, { "edit2", "" } }), {}, false, S("请输入库存上限") },
        { S("设置单个仓库上下限"), L({ "0", "0" }), F({ { "edit1", "总店" }, { "edit3", "" } }), {}, false, S("请输入库存下限") },
        { S("设置单个仓库上下限"), L({ "0", "0" }), F({ { "edit1", "总店" }, { "edit3", "多" } }), {}, false, kNumber },
    });
}

// The same mode builds a different second row depending on its third input.
TEST_F(DialogValues, OpeningStockWordsItsSecondFieldByTheEntryKind)
{
    RunDialogCase(*m_captured, S("期初库存商品"), L({ "5", "12.5", "false" }), {}, {}, [this](TFdialog& d) {
        EXPECT_EQ(LabelBefore(d, S("edit2")), S("期初单价"));
        EXPECT_EQ(d.Text(S("edit2")), S("12.5"));
    });
    // Only the exact text false gives the unit-price wording; False, with a capital, gives the
    // amount wording and an empty field.
    RunDialogCase(*m_captured, S("期初库存商品"), L({ "5", "12.5", "False" }), {}, {}, [this](TFdialog& d) {
        EXPECT_EQ(LabelBefore(d, S("edit2")), S("期初金额"));
        EXPECT_EQ(d.Text(S("edit2")), QString());
        EXPECT_EQ(d.GroupBox1->title(), S("请输入期初数量和单价"));
    });
    RunDialogCase(*m_captured, S("设置单个仓库上下限"), L({ "1", "2" }), {}, {}, [](TFdialog& d) {
        EXPECT_EQ(d.windowTitle(), S("批量设置单个仓库上下限"));
        EXPECT_EQ(d.Control(S("edit1"))->property("Tag").toInt(), 7);
        QWidget* lower = d.Control(S("edit3"));
        // The group is 80 px wider than the right edge of the lower-limit field.
        EXPECT_EQ(d.GroupBox1->width(), lower->x() + lower->width() + 80);
    });
}

// Customer modes: credit limits, batch category, opening balances and the operator's scope.
TEST_F(DialogValues, CustomerAccountAndScope)
{
    // The limit mode adds the checkbox state as a third result, "false" when it is left untouched.
    Check({
        { S("往来限额"), L({ "1000", "500" }), {}, L({ "1000", "500", "false" }) },
        { S("往来限额"), L({ "1000", "500" }), F({ { "checkbox1", "true" }, { "edit2", "0" } }), L({ "1000", "0", "true" }) },
        { S("往来限额"), L({ "1000", "500" }), F({ { "edit1", "" }, { "edit2", "" } }), {}, false, S("请输入应收上限。") },
        { S("往来限额"), L({ "1000", "500" }), F({ { "edit1", "" }, { "edit2", "x" } }), {}, false, S("请输入应收上限。") },
        { S("往来限额"), L({ "1000", "500" }), F({ { "edit2", "" } }), {}, false, S("请输入应付上限。") },
        { S("往来限额"), L({ "1000", "500" }), F({ { "edit1", "一千" } }), {}, false, kNumber },
        { S("往来限额"), L({ "1000", "500" }), F({ { "edit1", "-1" } }), L({ "-1", "500", "false" }) },

        { S("客商批量修改"), {}, {}, {}, false, S("请输入客商的类别。") },
        { S("客商批量修改"), {}, F({ { "edit1", "/客户/批发客户" } }), L({ "/客户/批发客户" }), true },

        { S("期初应收应付款"), L({ "0", "0" }), F({ { "edit1", "" }, { "edit2", "" } }), L({ "0", "0" }) },
        { S("期初应收应付款"), L({ "0", "0" }), F({ { "edit1", "100" }, { "edit2", "50" } }), {}, false, S("应收款和应付款不能同时为非零值。") },
        { S("期初应收应付款"), L({ "0", "0" }), F({ { "edit1", "0" }, { "edit2", "ab" } }), {}, false, kNumber },
        { S("期初应收应付款"), L({ "0", "0" }), F({ { "edit1", "100" }, { "edit2", "" } }), L({ "100", "0" }) },
        { S("期初应收应付款"), L({ "20", "0.00" }), {}, L({ "20", "0.00" }) },

        { S("期初客户消费金额"), L({ "0", "0" }), F({ { "edit1", "" }, { "edit2", "" } }), L({ "0", "0" }) },
        { S("期初客户消费金额"), L({ "0", "0" }), F({ { "edit1", "x" }, { "edit2", "" } }), {}, false, kNumber, {},
          F({ { "edit1", "x" }, { "edit2", "" } }) },
        { S("期初客户消费金额"), L({ "0", "0" }), F({ { "edit1", "" }, { "edit2", "y" } }), {}, false, kNumber, {},
          F({ { "edit1", "0" }, { "edit2", "y" } }) },
        { S("期初客户消费金额"), L({ "800", "80" }), {}, L({ "800", "80" }) },

        { S("其它科目期初"), L({ "" }), {}, {}, false, S("请输入期初金额") },
        { S("其它科目期初"), L({ "0" }), F({ { "edit1", "12.5.0" } }), {}, false, kNumber },
        { S("其它科目期初"), L({ "300" }), {}, L({ "300" }) },

        { S("权限范围"), L({ "总店|东店", "零售", "/客户/零售客户", "现金|工行" }), {}, L({ "总店|东店", "零售", "/客户/零售客户", "现金|工行" }) },
        { S("权限范围"), L({ "", "", "", "" }), {}, L({ "", "", "", "" }) },
        { S("权限范围"), L({ "", "其它", "", "" }), {}, L({ "", "", "", "" }) },
        { S("权限范围"), L({ "", "", "", "" }), F({ { "ComboBox1", "批发" }, { "edit3", "现金" } }), L({ "", "批发", "", "现金" }) },
    });
}

// The combo holds three kinds, and the given kind is selected only when its text matches an item
// exactly.
TEST_F(DialogValues, ScopeSelectsTheGivenSalesKindAndCustomerModesTheirCaptions)
{
    RunDialogCase(*m_captured, S("权限范围"), L({ "", "批发", "", "" }), {}, {}, [](TFdialog& d) {
        auto* kind = d.Find<QComboBox>(S("combobox1"));
        ASSERT_NE(kind, nullptr);
        EXPECT_EQ(kind->count(), 3);
        EXPECT_EQ(kind->currentText(), S("批发"));
        EXPECT_EQ(d.GroupBox1->width(), 427);
        EXPECT_EQ(d.Control(S("edit1"))->property("Tag").toInt(), 7);
        EXPECT_EQ(d.Control(S("edit2"))->property("Tag").toInt(), 4);
        EXPECT_EQ(d.Control(S("edit3"))->property("Tag").toInt(), 17);
    });
    RunDialogCase(*m_captured, S("权限范围"), L({ "", "零售x", "", "" }), {}, {}, [](TFdialog& d) {
        // 零售x matches no item, so nothing is selected instead of the nearest text.
        EXPECT_EQ(d.Find<QComboBox>(S("ComboBox1"))->currentIndex(), -1);
    });
    // Each customer mode's window caption differs from its mode name.
    for (const auto& [mode, caption] : { std::pair { "往来限额", "设置往来限额" }, { "期初客户消费金额", "期初客户消费金额消费积分" }, { "其它科目期初", "科目期初" } })
        EXPECT_EQ(RunDialogCase(*m_captured, S(mode), L({ "0", "0" }), {}).title, S(caption));
}

// Payroll, glasses status, document number, print item and the edit choice.
TEST_F(DialogValues, OtherValues)
{
    Check({
        { S("工资录入"), L({ "2012", "8" }), {}, L({ "2012", "8" }) },
        { S("工资录入"), L({ "2012", "8" }), F({ { "edit2", "07" } }), L({ "2012", "07" }) },
        { S("工资录入"), L({ "2012", "8" }), F({ { "edit2", "13" } }), L({ "2012", "13" }) },
        { S("工资录入"), L({ "2012", "8" }), F({ { "edit2", "7.5" } }), {}, false, kNumber },
        { S("工资录入"), L({ "2012", "8" }), F({ { "edit1", "二〇一二" } }), {}, false, kNumber },
        { S("工资录入"), L({ "", "" }), {}, {}, false, S("请输入年份。") },
        { S("工资录入"), L({ "2012", "" }), {}, {}, false, S("请输入月份。") },

        { S("眼镜状态"), {}, {}, {}, false, S("请选择眼镜状态。") },
        { S("眼镜状态"), {}, F({ { "combobox1", "等待取镜" } }), L({ "等待取镜" }) },
        { S("眼镜状态"), {}, F({ { "combobox1", "已取镜" } }), L({ "已取镜" }) },

        { S("修改单据编号"), L({ "XS-001", "零售", "说明" }), {}, L({ "XS-001", "零售", "说明" }) },
        { S("修改单据编号"), L({ "XS-001", "零售", "说明" }), F({ { "edit1", "" }, { "edit2", "" }, { "edit3", "" } }), L({ "", "", "" }) },

        { S("打印项目名称"), {}, {}, {}, false, S("请输入打印项目名称。") },
        { S("打印项目名称"), {}, F({ { "edit1", "备注" } }), {}, false, S("请输入打印项目的内容。") },
        { S("打印项目名称"), {}, F({ { "edit1", "备注" }, { "memo2", "第一行\n第二行" } }), L({ "备注", "第一行\r\n第二行" }) },

        { S("修改单据"), {}, {}, L({ "修改经手人" }) },
        { S("修改单据"), {}, F({ { "r2", "true" } }), L({ "修改单据编号" }) },
        { S("修改单据"), {}, F({ { "r3", "true" } }), L({ "修改眼镜状态" }) },
    });
    // This mode's cancel button reads 退出 rather than 取消.
    RunDialogCase(*m_captured, S("眼镜状态"), {}, {}, {}, [](TFdialog& d) {
        EXPECT_EQ(d.CancelButton->text(), S("退出(&C)"));
        EXPECT_EQ(d.Find<QComboBox>(S("combobox1"))->currentIndex(), -1);
    });
    RunDialogCase(*m_captured, S("修改单据"), {}, {}, {}, [](TFdialog& d) {
        EXPECT_EQ(d.windowTitle(), S("选择"));
        EXPECT_EQ(d.GroupBox1->width(), 300);
        EXPECT_EQ(d.width() + 8, 300 + 25);
    });
    // Enter in the memo starts a new line; it does not accept.
    const DialogRun memo = RunDialogCase(*m_captured, S("打印项目名称"), {}, {}, { S("memo2") }, [](TFdialog& d) {
        d.Find<QLineEdit>(S("edit1"))->setText(S("名称"));
        QWidget* m = d.Control(S("memo2"));
        m->setFocus();
        QTest::keyClicks(m, S("a"));
        QTest::keyClick(m, Qt::Key_Return);
        QTest::keyClicks(m, S("b"));
        EXPECT_TRUE(d.isVisible());
    });
    EXPECT_EQ(memo.results, L({ "名称", "a\r\nb" }));
}

TEST_F(DialogValues, DueDates)
{
    // One message serves every date refusal in these modes.
    const QString shape = S("日期的格式应为'xxxx-xx-xx',例如：'2001-01-01'。");
    Check({
        { S("往来期限"), L({ "2012-01-01", "" }), {}, L({ "2012-01-01", "", "false" }) },
        { S("往来期限"), L({ "", "" }), F({ { "checkbox1", "true" } }), L({ "", "", "true" }) },
        { S("往来期限"), L({ "", "" }), F({ { "edit1", "2001/01/01" } }), {}, false, shape, S("edit1"), F({ { "edit1", "2001/01/01" } }) },
        { S("往来期限"), L({ "", "" }), F({ { "edit1", "2001-1-1" } }), {}, false, shape, S("edit1") },
        // The shape of a date is not enough: the calendar must have it.
        { S("往来期限"), L({ "", "" }), F({ { "edit1", "2001-13-45" }, { "edit2", "2012-12-31" } }), {}, false, shape, S("edit1") },
        // Both bad: only the receivable term is reported.
        { S("往来期限"), L({ "", "" }), F({ { "edit1", "x" }, { "edit2", "y" } }), {}, false, shape, S("edit1") },
        { S("往来期限"), L({ "", "" }), F({ { "edit1", "2001-01-01" }, { "edit2", "2001.01.01" } }), {}, false, shape, S("edit2") },
        // A prefilled value of another form is refused like a typed one.
        { S("往来期限"), L({ "2012/1/1", "" }), {}, {}, false, shape, S("edit1") },
        // Counted in code-page bytes: a Chinese character counts two.
        { S("往来期限"), L({ "", "" }), F({ { "edit1", "20一-01-01" } }), {}, false, shape, S("edit1") },
        { S("往来期限"), L({ "", "" }), F({ { "edit1", "2001-01-0一" } }), {}, false, shape, S("edit1") },

        { S("单据应收期限"), L({ "" }), {}, L({ "", "false" }) },
        { S("单据应收期限"), L({ "2012-08-28" }), F({ { "checkbox1", "true" } }), L({ "2012-08-28", "true" }) },
        { S("单据应收期限"), L({ "" }), F({ { "edit1", "20120828" } }), {}, false, shape, S("edit1") },
        { S("单据应付期限"), L({ "2012-09-30" }), {}, L({ "2012-09-30", "false" }) },
        { S("单据应付期限"), L({ "" }), F({ { "edit1", "2012-9-30" } }), {}, false, shape, S("edit1") },
    });
    // Each date mode shows its own checkbox caption; the window title is 对话框 for all three.
    for (const auto& [mode, check] : { std::pair { "往来期限", "统一设置当前列表的应收应付期限" }, { "单据应收期限", "统一设置当前列表的应收期限" },
                                       { "单据应付期限", "统一设置当前列表的应付期限" } }) {
        RunDialogCase(*m_captured, S(mode), L({ "", "" }), {}, {}, [&](TFdialog& d) {
            EXPECT_EQ(d.windowTitle(), S("对话框"));
            EXPECT_EQ(d.Find<QCheckBox>(S("checkbox1"))->text(), S(check));
            EXPECT_EQ(d.Control(S("edit1"))->width(), 120);
            // Picking a date writes the field beside the picker only.
            auto* picker = dynamic_cast<TDropDate*>(d.Control(S("DateTimePicker2")));
            ASSERT_NE(picker, nullptr);
            picker->setDate(QDate(2013, 2, 3));
            EXPECT_EQ(d.Text(S("edit1")), S("2013-02-03"));
            // Only 往来期限 has an edit2, and picking a date must leave it empty.
            if (d.Control(S("edit2"))) {
                EXPECT_EQ(d.Text(S("edit2")), QString());
            }
            const QCheckBox* all = d.Find<QCheckBox>(S("checkbox1"));
            // The group ends 10 px past the checkbox's right edge, and the window follows the
            // one-group rule of group width + 25.
            EXPECT_EQ(d.GroupBox1->width(), all->x() + all->width() + 10);
            EXPECT_EQ(d.width() + 8, d.GroupBox1->width() + 25);
        });
    }
}

// Cancel, Esc and the close box leave Results empty and Accepted false in
// every mode, also after a refused OK and in the modes that set Accepted.
TEST_F(DialogValues, CancelEscAndCloseGiveNothing)
{
    // Each mode comes with inputs that let it open; the modes that take none get an empty list.
    const QList<std::pair<const char*, QStringList>> modes {
        { "修改商品价格", L({ "1", "2", "3", "4", "5", "6", "7" }) },
        { "修改零售折扣", L({ "1", "1", "1", "1", "1", "1", "1", "1" }) },
        { "修改商品折扣", L({ "1", "1", "1", "1", "1" }) },
        { "商品批量修改", {} },
        { "盘点数量", L({ "1" }) },
        { "条码盘点", {} },
        { "期初条码扫描", {} },
        { "期初库存商品", L({ "1", "2", "false" }) },
        { "设置库存上下限", L({ "1", "2" }) },
        { "设置单个仓库上下限", L({ "1", "2" }) },
        { "往来限额", L({ "1", "2" }) },
        { "客商批量修改", {} },
        { "期初应收应付款", L({ "1", "0" }) },
        { "期初客户消费金额", L({ "1", "2" }) },
        { "其它科目期初", L({ "1" }) },
        { "权限范围", L({ "a", "零售", "b", "c" }) },
        { "工资录入", L({ "2012", "8" }) },
        { "眼镜状态", {} },
        { "修改单据编号", L({ "1", "2", "3" }) },
        { "打印项目名称", {} },
        { "修改单据", {} },
        { "往来期限", L({ "", "" }) },
        { "单据应收期限", L({ "" }) },
        { "单据应付期限", L({ "" }) },
    };
    for (const auto& [mode, inputs] : modes) {
        for (int way = 0; way < 3; ++way) {
            SCOPED_TRACE(std::string(mode) + " " + std::to_string(way));
            const DialogRunner previous = SetDialogRunner([&](TFdialog& d) {
                d.show();
                QCoreApplication::processEvents();
                // Taken before any typing, as the target for Esc when no widget has the focus.
                // Every dialog here is assumed to create at least one widget.
                QWidget* first = d.Created().first();
                // A read-only edit1 is left alone, so no field is written that the user could not
                // type into.
                if (auto* edit = qobject_cast<QLineEdit*>(d.Control(S("edit1"))); edit && !edit->isReadOnly())
                    edit->setText(S("x"));
                if (way == 0) {
                    // With x in edit1 OK may close the window (商品批量修改 accepts it) or be refused; a
                    // refusal leaves the window open for Cancel.
                    d.OkButton->click(); // refused or not: Cancel decides
                    if (d.isVisible())
                        d.CancelButton->click();
                } else if (way == 1) {
                    // Esc goes to the focused widget, since a real key press reaches that widget
                    // first.
                    QTest::keyClick(d.focusWidget() ? d.focusWidget() : first, Qt::Key_Escape);
                } else {
                    d.close();
                }
            });
            const DialogOutcome outcome = AskDialog(S(mode), inputs);
            SetDialogRunner(previous);
            if (way != 0) {
                EXPECT_TRUE(outcome.results.isEmpty());
                EXPECT_FALSE(outcome.accepted);
            } else {
                // An OK that closed gives results; a refused one and Cancel give none.
                const QStringList accepting { S("商品批量修改"), S("期初条码扫描"), S("客商批量修改") };
                // A closing OK gives results but sets Accepted only in the three accepting modes.
                // A refused OK followed by Cancel gives no results and no Accepted.
                EXPECT_EQ(outcome.accepted, !outcome.results.isEmpty() && accepting.contains(S(mode)));
            }
        }
    }
}

} // namespace
