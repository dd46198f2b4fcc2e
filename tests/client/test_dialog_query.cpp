// The query-condition modes of the input dialog as the user meets them:
// the fields, picker buttons and date pickers each mode builds, the focus,
// OK giving the conditions of the filled fields, Cancel giving none, and
// the picker's query button running through the dialog.
#include "clientfixture.h"
#include "pickers/Udialog.h"
#include "pickers/pickerlinks.h"
#include "pickers/queryconditions.h"

#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QToolButton>

namespace {

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

class DialogQuery : public ClientFixture {
protected:
    void SetUp() override
    {
        ClientFixture::SetUp();
        RegisterQueryDialogModes();
    }
    // Runs the dialog of mode: shows it, types the texts and presses OK
    // (or Cancel).
    DialogOutcome Run(const QString& mode, const QHash<QString, QString>& texts, bool ok = true,
                      std::function<void(TFdialog&)> look = {})
    {
        // The runner captures this call's arguments: the one before it is
        // put back before they are gone.
        const DialogRunner before = SetDialogRunner([&](TFdialog& d) {
            d.show();
            QCoreApplication::processEvents();
            if (look)
                look(d);
            for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
                auto* edit = d.Find<QLineEdit>(it.key());
                ASSERT_NE(edit, nullptr) << it.key().toStdString();
                edit->setText(it.value());
            }
            if (ok)
                d.OkButton->click();
            else
                d.CancelButton->click();
        });
        const DialogOutcome outcome = AskDialog(mode);
        SetDialogRunner(before);
        return outcome;
    }
};

TEST_F(DialogQuery, EveryModeBuildsItsFieldsAndGivesItsConditions)
{
    for (const QString& mode : QueryModeNames()) {
        const QueryMode* m = FindQueryMode(mode);
        QHash<QString, QString> texts;
        for (const QueryField& f : m->fields)
            texts.insert(f.name, f.name == QStringLiteral("edit9") && mode == S("客商查询") ? S("ab") : S("1"));
        const DialogOutcome outcome = Run(mode, texts, true, [&](TFdialog& d) {
            EXPECT_EQ(d.windowTitle(), m->caption) << mode.toStdString();
            EXPECT_EQ(d.OkButton->text(), m->okCaption);
            EXPECT_EQ(d.GroupBox1->title(), S("请输入查询条件(可进行模糊查询)"));
            EXPECT_EQ(d.focusWidget(), d.Control(m->focus)) << mode.toStdString();
            for (const QueryField& f : m->fields) {
                QWidget* field = d.Control(f.name);
                ASSERT_NE(field, nullptr) << f.name.toStdString();
                EXPECT_EQ(field->width(), f.width) << f.name.toStdString();
                EXPECT_EQ(field->property("Tag").toInt(), f.tag) << f.name.toStdString();
            }
        });
        EXPECT_TRUE(outcome.accepted) << mode.toStdString();
        EXPECT_EQ(outcome.results, QueryConditions(mode, texts)) << mode.toStdString();
        EXPECT_EQ(outcome.results.size(), m->fields.size()) << mode.toStdString();
    }
}

TEST_F(DialogQuery, CustomersHaveDatePickersAndCancelGivesNothing)
{
    const DialogOutcome typed = Run(S("客商查询"), { { S("edit11"), S("138") } }, true, [](TFdialog& d) {
        EXPECT_NE(d.Control(S("DateTimePicker4")), nullptr);
        EXPECT_NE(d.Control(S("DateTimePicker5")), nullptr);
        d.DatePickerChange(S("DateTimePicker5"), QDate(2012, 8, 28));
        EXPECT_EQ(d.Text(S("edit5")), S("2012-08-28"));
        EXPECT_TRUE(d.Text(S("edit4")).isEmpty());
        d.Find<QLineEdit>(S("edit5"))->clear();
    });
    EXPECT_EQ(typed.results, QStringList { S("bp like '%138%'") });

    const DialogOutcome cancelled = Run(S("商品查询"), { { S("edit4"), S("镜") } }, false);
    EXPECT_FALSE(cancelled.accepted);
    EXPECT_TRUE(cancelled.results.isEmpty());

    const DialogOutcome empty = Run(S("储值卡查询"), {});
    EXPECT_TRUE(empty.accepted);
    EXPECT_TRUE(empty.results.isEmpty());
}

TEST_F(DialogQuery, GoodsQueryPicture)
{
    Run(S("商品查询"), { { S("edit4"), S("树脂") }, { S("edit16"), S("1.00") }, { S("edit17"), S("2.00") } }, true, [](TFdialog& d) {
        EXPECT_EQ(d.GroupBox1->width(), 630);
        const QImage image = d.grab().toImage();
        SaveShot(image, S("goods-query-dialog.png"));
    });
}

} // namespace
