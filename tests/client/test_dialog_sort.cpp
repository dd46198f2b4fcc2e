// The sort and ranking modes and the price and margin basis modes of the
// input dialog, driven as a user would: OK untouched gives each mode's
// defaults; choosing the last key and the other direction gives their
// values (which are not always the captions); Cancel and Esc give nothing.
#include "dialogcases.h"

#include <QGroupBox>
#include <QTest>

namespace {

// Reads each literal as UTF-8, so the Chinese mode names, captions and values compare equal to the
// QString texts the dialog holds.
QString S(const char* text) { return QString::fromUtf8(text); }

// One row per sort or ranking mode: what the window must look like when it opens, what an
// untouched OK gives, and what OK gives after the listed controls are set.
struct SortCase {
    const char* mode;
    const char* caption;        // window caption
    // Pixel width GroupBox1 must have; the expected window width and the offset of the direction
    // group are both derived from it.
    int keyWidth;               // of the key group
    // Only the layout check reads this: 单据排序 has one group yet two results, the second coming from
    // checkbox1.
    bool twoGroups;
    QStringList defaults;       // OK untouched
    // Each name is set to "true" in turn, so a radio name picks that button and checkbox1 flips
    // the check box.
    QList<const char*> choose;  // buttons (or checkbox1) to set
    QStringList chosen;         // OK after choosing them
};

// Turns a braced list of UTF-8 literals into a QStringList, so expected results can be written
// inline.
QStringList L(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* t : texts)
        list.append(S(t));
    return list;
}

// The table is a function-local static, built on the first call and then shared by every test in
// this file.
const QList<SortCase>& SortCases()
{
    // The ten sales rankings (客户 through 供货商, 商品 and 品牌) share these defaults; their chosen
    // results differ, because each mode names another key button.
    static const QStringList salesDefault = L({ "xsje", "从大到小排行" });
    // Several modes share a caption (选择, 选择排序, 排序条件, 排序方式), and a value can be a column list such
    // as goods.class,goods.number,goods.name rather than the caption of the checked button.
    static const QList<SortCase> cases {
        { "事务排序", "事务排序", 220, true, L({ "ifwc,rq", "从小到大排行" }), { "r3", "r6" }, L({ "ifwc,rq", "从大到小排行" }) },
        { "客户销售排行", "客户销售排行", 170, true, salesDefault, { "r3", "r4" }, L({ "ml", "从小到大排行" }) },
        { "职员销售排行", "职员销售排行", 170, true, salesDefault, { "r3", "r4" }, L({ "ml", "从小到大排行" }) },
        { "仓库销售排行", "仓库销售排行", 170, true, salesDefault, { "r3", "r4" }, L({ "ml", "从小到大排行" }) },
        { "验光师销售排行", "验光师销售排行", 170, true, salesDefault, { "r3", "r4" }, L({ "ml", "从小到大排行" }) },
        { "配镜师销售排行", "配镜师销售排行", 170, true, salesDefault, { "r3", "r4" }, L({ "ml", "从小到大排行" }) },
        { "加工师销售排行", "加工师销售排行", 170, true, salesDefault, { "r3", "r4" }, L({ "ml", "从小到大排行" }) },
        { "检验员销售排行", "检验员销售排行", 170, true, salesDefault, { "r3", "r4" }, L({ "ml", "从小到大排行" }) },
        { "供货商销售排行", "供货商销售排行", 170, true, salesDefault, { "r3", "r4" }, L({ "ml", "从小到大排行" }) },
        { "客户备注排序", "客户备注排序", 170, true, L({ "rq", "从大到小排行" }), { "r4", "r5" }, L({ "jsr", "从小到大排行" }) },
        { "商品销售排行", "商品销售排行", 170, true, salesDefault, { "r7", "r4" }, L({ "name", "从小到大排行" }) },
        { "库存查询排序", "库存查询排序", 170, true, L({ "goods.name", "从小到大排行" }), { "r6", "r5" },
          L({ "goods.ghs,goods.number,goods.name", "从大到小排行" }) },
        { "库存盘点排序", "库存盘点排序", 170, true, L({ "goods.name", "从小到大排行" }), { "r3", "r5" },
          L({ "goods.class,goods.number,goods.name", "从大到小排行" }) },
        { "库存上限报警排序", "库存上限报警排序", 170, true, L({ "goods.name", "从小到大排行" }), { "r2", "r5" },
          L({ "goods.name", "从大到小排行" }) },
        { "库存下限报警排序", "库存下限报警排序", 170, true, L({ "goods.name", "从小到大排行" }), { "r1", "r5" },
          L({ "goods.number,goods.name", "从大到小排行" }) },
        { "品牌销售排行", "品牌销售排行", 170, true, salesDefault, { "r6", "r4" }, L({ "pm", "从小到大排行" }) },
        { "平均可销天数排序", "平均可销天数排序", 170, true, L({ "kxdays", "从小到大排序" }), { "r3", "r5" },
          L({ "kxdays", "从大到小排序" }) },
        { "往来客商排序", "往来客商排序", 170, true, L({ "按消费金额排序", "降序排列" }), { "r9", "r5" }, L({ "按消费积分排序", "升序排列" }) },
        { "物价管理排序", "物价管理排序", 170, true, L({ "按商品编号排序", "升序排列" }), { "r4", "r6" }, L({ "按最近进价排序", "降序排列" }) },
        { "借进商品排序", "选择", 170, false, L({ "customer.name,goods.name" }), { "r2" }, L({ "goods.name,customer.name" }) },
        { "借出商品排序", "选择", 170, false, L({ "customer.name,goods.name" }), { "r2" }, L({ "goods.name,customer.name" }) },
        { "单据排序", "选择", 270, false, L({ "按单据录入顺序排序", "true" }), { "r4", "checkbox1" }, L({ "按订单编号排序", "false" }) },
        { "草稿排序", "选择", 270, false, L({ "按单据录入顺序排序" }), { "r3" }, L({ "按单据编号排序" }) },
        { "进货订单排序", "选择排序", 170, false, L({ "customer.name" }), { "r2" }, L({ "goods.name" }) },
        { "销售订单排序", "选择排序", 170, false, L({ "customer.name" }), { "r2" }, L({ "goods.name" }) },
        { "职员销售业绩排行", "排序条件", 170, true, L({ "xssr", "从大到小排序" }), { "r5", "r6" }, L({ "bqcl", "从小到大排序" }) },
        { "客户销售统计", "排序条件", 170, true, L({ "xssr", "从大到小排序" }), { "r5", "r6" }, L({ "bqcl", "从小到大排序" }) },
        { "职员应收应付款排行", "排序条件", 170, true, L({ "ysmoney", "从大到小排序" }), { "r2", "r3" }, L({ "yfmoney", "从小到大排序" }) },
        { "应收应付排行", "应收应付排行", 170, true, L({ "ysmoney", "从大到小排行" }), { "r2", "r4" }, L({ "yfmoney", "从小到大排行" }) },
        { "职员回款统计", "排序方式", 170, false, L({ "从大到小排行" }), { "r1" }, L({ "从小到大排行" }) },
        { "职员客户回款详情", "排序方式", 170, false, L({ "从大到小排行" }), { "r1" }, L({ "从小到大排行" }) },
        { "客户回款详情", "排序方式", 170, false, L({ "从大到小排行" }), { "r1" }, L({ "从小到大排行" }) },
    };
    return cases;
}

// Adds no members; it only gives these tests the shared fixture and its m_captured.
class DialogSort : public ClientFixture {};

TEST_F(DialogSort, EveryModeGivesItsDefaultsAndTheValuesOfTheChosenButtons)
{
    // Guards the table size, so a row that is added or lost fails here rather than going untested.
    ASSERT_EQ(SortCases().size(), 32);
    for (const SortCase& c : SortCases()) {
        // Puts the mode name on every failure raised inside this iteration.
        SCOPED_TRACE(c.mode);
        // First run: no inputs and no fields set; the lambda inspects the dialog while it is still
        // open.
        const DialogRun untouched = RunDialogCase(*m_captured, S(c.mode), {}, {}, {}, [&](TFdialog& d) {
            EXPECT_EQ(d.windowTitle(), S(c.caption));
            EXPECT_EQ(d.GroupBox1->width(), c.keyWidth);
            // 事务排序 is the only mode whose OK carries the &O accelerator; every other mode uses &A.
            EXPECT_EQ(d.OkButton->text(), S(c.mode) == S("事务排序") ? S("确定(&O)") : S("确定(&A)"));
            EXPECT_EQ(d.CancelButton->text(), S("取消(&C)"));
            // One group or two of the same size side by side, 20 apart.
            const QList<QGroupBox*> groups = d.findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly);
            // Only direct children are counted, so any group nested inside another does not change
            // the count.
            ASSERT_EQ(groups.size(), c.twoGroups ? 2 : 1);
            // With two 170 groups the outer width is 2 * 170 + 57 = 397, so the dialog's width()
            // is 389. With one 270 group it is 270 + 25 = 295, so width() is 287.
            const int outer = c.twoGroups ? 2 * c.keyWidth + 57 : c.keyWidth + 25;
            EXPECT_EQ(d.width() + 8, outer);
            if (c.twoGroups) {
                // Takes whichever group is not GroupBox1, so the check does not depend on the
                // order Qt returns the children in.
                QGroupBox* direction = groups.at(0) == d.GroupBox1 ? groups.at(1) : groups.at(0);
                // Same size and height; moved right by the key width plus 20. For 170 the
                // direction group starts 190 px to the right of GroupBox1.
                EXPECT_EQ(direction->geometry(), d.GroupBox1->geometry().translated(c.keyWidth + 20, 0));
            }
            // The buttons must sit wholly below the key group, not beside it.
            EXPECT_GT(d.OkButton->y(), d.GroupBox1->geometry().bottom());
        });
        // Default results come straight from the dialog's initial checked buttons, with nothing
        // typed.
        EXPECT_EQ(untouched.results, c.defaults);
        // No sort mode reports Accepted, not even after a plain OK.
        EXPECT_FALSE(untouched.accepted);
        EXPECT_TRUE(untouched.shown.isEmpty());

        Fields chosen;
        // For 单据排序, checkbox1 starts checked, so setting it here turns its default "true" into
        // "false".
        for (const char* name : c.choose)
            chosen.append({ S(name), S("true") });
        // Second run with the chosen buttons set and no inspection lambda.
        const DialogRun changed = RunDialogCase(*m_captured, S(c.mode), {}, chosen);
        EXPECT_EQ(changed.results, c.chosen);
        EXPECT_FALSE(changed.accepted);
    }
}

TEST_F(DialogSort, TheTwoGroupsAreIndependent)
{
    // A new key keeps the direction, a new direction keeps the key.
    EXPECT_EQ(RunDialogCase(*m_captured, S("客户销售排行"), {}, { { S("r1"), S("true") } }).results, L({ "xssl", "从大到小排行" }));
    EXPECT_EQ(RunDialogCase(*m_captured, S("客户销售排行"), {}, { { S("r4"), S("true") } }).results, L({ "xsje", "从小到大排行" }));
}

TEST_F(DialogSort, CancelEscAndTheCloseBoxGiveNothing)
{
    // Covers one mode of each kind, including the two basis modes of the last test, whose results
    // are single captions.
    for (const char* mode : { "单据排序", "往来客商排序", "职员回款统计", "价格方式", "毛利方式" }) {
        SCOPED_TRACE(mode);
        // way 0 presses Cancel, way 1 sends Esc and way 2 uses the close box, as if the window
        // frame's button were pressed.
        for (int way = 0; way < 3; ++way) {
            // Swaps in a runner that drives the dialog by hand; the runner that was set before is
            // kept and put back after AskDialog returns.
            const DialogRunner previous = SetDialogRunner([&](TFdialog& d) {
                d.show();
                // Lets the show take effect before any input reaches the window.
                QCoreApplication::processEvents();
                // Leaves a choice pending, so the test proves that closing discards it rather than
                // returning it.
                SetField(d, QStringLiteral("r2"), QStringLiteral("true"));
                if (way == 0)
                    d.CancelButton->click();
                else if (way == 1)
                    QTest::keyClick(d.Control(QStringLiteral("r2")), Qt::Key_Escape);
                else
                    d.close();
                // Each of the three ways must close the window before AskDialog returns.
                EXPECT_FALSE(d.isVisible());
            });
            const DialogOutcome outcome = AskDialog(S(mode));
            // Restored before the checks, so a failing expectation cannot leave this runner active
            // for later tests.
            SetDialogRunner(previous);
            EXPECT_TRUE(outcome.results.isEmpty());
            EXPECT_FALSE(outcome.accepted);
        }
    }
}

TEST_F(DialogSort, PriceAndMarginBasisReturnTheCheckedCaption)
{
    // Mode, inputs, fields to set and expected results. Here the result is the caption of the
    // checked radio button.
    const QList<DialogCase> cases {
        { S("价格方式"), {}, {}, L({ "成本均价" }) },
        { S("价格方式"), {}, { { S("r2"), S("true") } }, L({ "进货价" }) },
        { S("价格方式"), {}, { { S("r3"), S("true") } }, L({ "零售价" }) },
        { S("价格方式"), {}, { { S("r4"), S("true") } }, L({ "批发价" }) },
        { S("价格方式"), {}, { { S("r5"), S("true") } }, L({ "调拨价" }) },
        { S("毛利方式"), {}, {}, L({ "按销售金额计算毛利" }) },
        { S("毛利方式"), {}, { { S("r2"), S("true") } }, L({ "按成交金额计算毛利" }) },
        { S("毛利方式"), {}, { { S("r3"), S("true") } }, L({ "按实收金额计算毛利" }) },
    };
    for (const DialogCase& c : cases)
        CheckDialogCase(*m_captured, c);
    // The first choice is checked at every opening, whatever was chosen before.
    RunDialogCase(*m_captured, S("毛利方式"), {}, {}, {}, [](TFdialog& d) {
        EXPECT_EQ(d.windowTitle(), S("选择"));
        EXPECT_EQ(d.GroupBox1->width(), 250);
        // One-group width rule: 250 + 25 = 275, so width() is 267.
        EXPECT_EQ(d.width() + 8, 250 + 25);
        EXPECT_TRUE(d.Find<QRadioButton>(QStringLiteral("r1"))->isChecked());
    });
}

} // namespace
