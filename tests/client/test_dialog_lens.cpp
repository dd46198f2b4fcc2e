// The lens and range modes of the input dialog against a real server:
// the power range with its step counts, the model and colour range from the
// data dictionary, and their refusals.
#include "clientfixture.h"
#include "dialogscript.h"
#include "shell/Udialog.h"
#include "showswhole.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

// Turns a UTF-8 literal into a QString, since the expected titles and messages are Chinese text.
QString S(const char* text)
{
    return QString::fromUtf8(text);
}

class LensDialogModes : public ServerFixture {
protected:
    void SetUp() override
    {
        // A failed server start or connection ends the test here instead of running the dialogs
        // unconnected.
        ASSERT_NO_FATAL_FAILURE(ServerFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(Connect());
    }
    void Exec(const QString& sql) { OnSet(sql); }

};

// Each row gives the start sphere as the first input and the start cylinder as 0.00, then the
// script types the ends and picks the sphere interval. Going by the rows, the six results are: the
// sphere start over 0.25, the sphere steps of the chosen interval, the cylinder start over 0.25,
// the cylinder steps, then both intervals. For the first row, 1.00 over 0.25 gives 4, and 1.00 to
// 4.00 in steps of 0.50 gives 6.
TEST_F(LensDialogModes, PowerRangeDialog)
{
    const struct {
        const char* name;
        const char* s1;
        const char* s2;
        const char* c1;
        const char* c2;
        // Index 0 gives the 0.25 interval and index 1 gives 0.50, as the fifth result shows.
        int sphereInterval; // combo index
        QStringList results;
        const char* message;
    } cases[] = {
        { "seven spheres, one cylinder", "1.00", "4.00", "0.00", "0.00", 1, { "4", "6", "0", "0", "0.50", "0.25" }, "" },
        { "start cut to the grid", "1.10", "2.00", "0.00", "0.00", 0, { "4", "4", "0", "0", "0.25", "0.25" }, "" },
        { "default end", "5.00", "6.00", "0.50", "0.00", 0, {}, "起始度数不能大于终止度数。" },
        { "default end, cylinder", "5.00", "6.00", "0.00", "0.00", 0, { "20", "4", "0", "0", "0.25", "0.25" }, "" },
        { "sign dropped", "-1.00", "-2.00", "0", "0", 0, { "4", "4", "0", "0", "0.25", "0.25" }, "" },
        { "start above end", "3.00", "2.00", "0", "0", 0, {}, "起始度数不能大于终止度数。" },
        { "sphere not a number", "a", "2.00", "0", "0", 0, {}, "球镜度输入不正确。" },
        { "cylinder not a number", "1", "2.00", "0", "b", 0, {}, "柱镜度输入不正确。" },
        { "missing end", "1", "", "0", "0", 0, {}, "请输入终止球镜度。" },
        // The ends are magnitudes of one sign: a range across zero is two
        // templates' lenses, and a minus range runs from the weaker power.
        { "sphere across zero", "-3.00", "3.00", "0", "0", 0, {}, "起始度数与终止度数的正负号不同，一次只能录入同一正负号的度数范围。" },
        { "cylinder across zero", "1.00", "2.00", "-0.50", "0.50", 0, {}, "起始度数与终止度数的正负号不同，一次只能录入同一正负号的度数范围。" },
        { "minus range typed rising", "-2.00", "-0.50", "0", "0", 0, {}, "起始度数不能大于终止度数。" },
        { "minus range from the weaker power", "-0.50", "-2.00", "-0.00", "-0.50", 0, { "2", "6", "0", "2", "0.25", "0.25" }, "" },
        { "from zero into minus", "0.00", "-1.00", "0", "0", 0, { "0", "4", "0", "0", "0.25", "0.25" }, "" },
    };
    for (const auto& c : cases) {
        // Cleared for each row so that value(0) reads this row's first message, not one left over
        // from an earlier row.
        m_captured->shown.clear();
        DialogScript script;
        // c lives through the call because AskDialog runs the script within the same iteration.
        script.Then([&c](TFdialog& d) {
            EXPECT_EQ(d.windowTitle(), S("对话框"));
            // The end fields show their defaults, 6.00 and 0.00, before the script overwrites
            // them.
            EXPECT_EQ(d.Text(QStringLiteral("edit2")), QStringLiteral("6.00"));
            EXPECT_EQ(d.Text(QStringLiteral("edit4")), QStringLiteral("0.00"));
            d.Find<QLineEdit>(QStringLiteral("edit2"))->setText(S(c.s2));
            d.Find<QLineEdit>(QStringLiteral("edit3"))->setText(S(c.c1));
            d.Find<QLineEdit>(QStringLiteral("edit4"))->setText(S(c.c2));
            d.Find<QComboBox>(QStringLiteral("combobox1"))->setCurrentIndex(c.sphereInterval);
            d.AcceptDialog();
        });
        const DialogOutcome out = AskDialog(S("度数范围录入"), { S(c.s1), QStringLiteral("0.00") });
        EXPECT_EQ(out.results, c.results) << c.name;
        // A refused entry leaves the results empty and the dialog not accepted, so the test
        // expects the two to move together.
        EXPECT_EQ(out.accepted, !c.results.isEmpty()) << c.name;
        EXPECT_EQ(m_captured->shown.value(0).text, S(c.message)) << c.name;
    }
}

// With the template's lens type given, a typed sign must be the type's;
// a power beyond the matrix (sphere 30.00, cylinder 6.00) is refused before
// any lens is made.
TEST_F(LensDialogModes, PowerRangeKeepsTheTypesSignsAndTheMatrix)
{
    // The third input is the template's lens type, and the sign pair it names fixes which signs
    // the typed powers may carry.
    const struct {
        const char* quadrant;
        const char* s1;
        const char* s2;
        const char* c1;
        const char* c2;
        QStringList results;
        const char* message;
    } cases[] = {
        { "+/+", "1.00", "2.00", "-1.00", "-2.00", {}, "镜片类型为【+/+】，柱镜度应为正数，不能录入【-1.00】。" },
        { "+/+", "1.00", "-2.00", "0", "0", {}, "起始度数与终止度数的正负号不同，一次只能录入同一正负号的度数范围。" },
        { "-/-", "+1.00", "2.00", "0", "0", {}, "镜片类型为【-/-】，球镜度应为负数，不能录入【+1.00】。" },
        { "-/+", "-1.00", "-1.00", "0.50", "-0.50", {}, "起始度数与终止度数的正负号不同，一次只能录入同一正负号的度数范围。" },
        { "+/-", "1.00", "1.00", "0", "-0.50", { "4", "0", "0", "2", "0.25", "0.25" }, "" },
        { "-/-", "-1.00", "-1.00", "-4.00", "-8.00", {}, "柱镜度【-8.00】超出了镜片的度数范围，柱镜度最大为6.00。" },
        { "+/+", "29.00", "30.25", "0", "0", {}, "球镜度【30.25】超出了镜片的度数范围，球镜度最大为30.00。" },
        { "-/-", "-30.00", "-30.00", "-4.00", "-6.00", { "120", "0", "16", "8", "0.25", "0.25" }, "" },
    };
    for (const auto& c : cases) {
        // Quadrants repeat across rows, so the trace spells out the whole row for a failing case.
        SCOPED_TRACE(std::string(c.quadrant) + " " + c.s1 + ".." + c.s2 + " / " + c.c1 + ".." + c.c2);
        m_captured->shown.clear();
        DialogScript script;
        script.Then([&c](TFdialog& d) {
            d.Find<QLineEdit>(QStringLiteral("edit2"))->setText(S(c.s2));
            d.Find<QLineEdit>(QStringLiteral("edit3"))->setText(S(c.c1));
            d.Find<QLineEdit>(QStringLiteral("edit4"))->setText(S(c.c2));
            d.AcceptDialog();
        });
        // Last row traced: 30.00 over 0.25 gives 120 with no sphere steps; 4.00 over 0.25 gives
        // 16, and 4.00 to 6.00 gives 8. So the matrix limits 30.00 and 6.00 are themselves
        // accepted, while 30.25 and 8.00 are refused.
        const DialogOutcome out = AskDialog(S("度数范围录入"), { S(c.s1), QStringLiteral("0.00"), S(c.quadrant) });
        EXPECT_EQ(out.results, c.results);
        EXPECT_EQ(m_captured->shown.value(0).text, S(c.message));
    }
}

// The interval boxes show their items whole ("0.25", not "0.2") and stay
// inside the dialog.
TEST_F(LensDialogModes, PowerRangeIntervalsShowWhole)
{
    DialogScript script;
    script.Then([](TFdialog& d) {
        // Shown first so the layout has given the boxes their real geometry before it is measured.
        d.show();
        for (const char* name : { "combobox1", "combobox2" }) {
            auto* box = d.Find<QComboBox>(QString::fromLatin1(name));
            ASSERT_NE(box, nullptr) << name;
            QString cut;
            EXPECT_TRUE(ShowsItemsWhole(box, &cut)) << name << " cuts " << cut.toStdString();
            // Two levels are checked: the box inside its group, and the group inside the dialog.
            EXPECT_TRUE(box->parentWidget()->rect().contains(box->geometry())) << name;
            EXPECT_TRUE(d.rect().contains(box->parentWidget()->geometry())) << name;
        }
        // Rejecting closes the dialog without results, since the test only looks at the layout.
        d.reject();
    });
    AskDialog(S("度数范围录入"), { QStringLiteral("1.00"), QStringLiteral("0.00") });
    EXPECT_EQ(script.modes.size(), 1);
}

TEST_F(LensDialogModes, ModelColourRangeDialog)
{
    // Clearing ids above 900 first lets the insert below run again without meeting rows from an
    // earlier run.
    Exec(S("delete from systemparam where id>900"));
    Exec(S("insert into systemparam (id, mkey, pname, pvalue) values (901, '数据字典', '型号', 'M1'), "
           "(902, '数据字典', '型号', 'M2'), (903, '数据字典', '颜色', '红'), (904, '数据字典', '颜色', '蓝')"));
    const struct {
        const char* name;
        const char* m1;
        const char* m2;
        const char* c1;
        const char* c2;
        // The results are the dictionary row ids of the start model, end model, start colour and
        // end colour, with 0 for an empty end; "starts only" gives 901, 0, 903, 0.
        QStringList results;
        const char* message;
    } cases[] = {
        { "starts only", "M1", "", "红", "", { "901", "0", "903", "0" }, "" },
        { "both ranges", "M1", "M2", "红", "蓝", { "901", "902", "903", "904" }, "" },
        { "model backwards", "M2", "M1", "红", "", {}, "型号范围不正确，请重新选择。" },
        { "colour backwards", "M1", "", "蓝", "红", {}, "颜色范围不正确，请重新选择。" },
        { "no start model", "", "", "红", "", {}, "请输入起始型号。" },
        { "no start colour", "M1", "", "", "", {}, "请输入起始颜色。" },
    };
    for (const auto& c : cases) {
        m_captured->shown.clear();
        DialogScript script;
        script.Then([&c](TFdialog& d) {
            // The start model comes in through the inputs and cannot be typed over, so only the
            // end boxes are edited.
            EXPECT_TRUE(d.Find<QLineEdit>(QStringLiteral("edit1"))->isReadOnly());
            d.Find<QLineEdit>(QStringLiteral("edit2"))->setText(S(c.m2));
            d.Find<QLineEdit>(QStringLiteral("edit4"))->setText(S(c.c2));
            d.AcceptDialog();
        });
        const DialogOutcome out = AskDialog(S("型号颜色范围录入"), { S(c.m1), S(c.c1) });
        EXPECT_EQ(out.results, c.results) << c.name;
        EXPECT_EQ(m_captured->shown.value(0).text, S(c.message)) << c.name;
    }
}

TEST_F(LensDialogModes, QuantityPriceLeftEmptyGivesTwoEmptyResults)
{
    DialogScript script;
    script.Then(DialogScript::Ok());
    const DialogOutcome out = AskDialog(S("镜片数量价格录入"));
    // Two empty strings come back even though nothing was accepted and no message was shown.
    EXPECT_EQ(out.results, (QStringList { QString(), QString() }));
    EXPECT_FALSE(out.accepted);
    EXPECT_TRUE(m_captured->shown.isEmpty());
}

} // namespace
