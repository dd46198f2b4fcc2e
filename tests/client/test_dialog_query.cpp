// The query-condition modes of the input dialog as the user meets them:
// the fields, picker buttons and date pickers each mode builds, the focus,
// OK giving the conditions of the filled fields, Cancel giving none, and
// the picker's query button running through the dialog.
#include "clientfixture.h"
#include "shell/Udialog.h"
#include "pickers/pickerlinks.h"
#include "pickers/queryconditions.h"

#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QToolButton>

namespace {

// Converts a UTF-8 literal so that the Chinese mode names, captions and expected texts compare
// equal to the dialog's QStrings.
QString S(const char* text)
{
    return QString::fromUtf8(text);
}

class DialogQuery : public ClientFixture {
protected:
    void SetUp() override
    {
        ClientFixture::SetUp();
        // Registration runs after the base fixture's setup and before any test looks a mode up
        // through QueryModeNames, FindQueryMode or AskDialog.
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
            // look runs after show and processEvents, so it sees the laid-out window with its
            // focus already set. It also runs before any text is typed, so whatever it checks or
            // grabs shows empty fields.
            if (look)
                look(d);
            for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
                auto* edit = d.Find<QLineEdit>(it.key());
                // A name with no QLineEdit fails here, and the lambda returns without clicking OK
                // or Cancel.
                ASSERT_NE(edit, nullptr) << it.key().toStdString();
                edit->setText(it.value());
            }
            if (ok)
                d.OkButton->click();
            else
                d.CancelButton->click();
        });
        // AskDialog opens the mode and hands the window to the runner installed above; its outcome
        // carries accepted and the result strings.
        const DialogOutcome outcome = AskDialog(mode);
        SetDialogRunner(before);
        return outcome;
    }
};

TEST_F(DialogQuery, EveryModeBuildsItsFieldsAndGivesItsConditions)
{
    // Iterates over whatever QueryModeNames returns, so a newly registered mode is checked without
    // editing this test.
    for (const QString& mode : QueryModeNames()) {
        const QueryMode* m = FindQueryMode(mode);
        QHash<QString, QString> texts;
        for (const QueryField& f : m->fields) {
            const bool date = f.form == QueryForm::DateMin || f.form == QueryForm::DateMax;
            // Every field gets a text: date bounds get a well-formed date, because a non-date
            // bound is refused and the window stays open; edit9 of 客商查询 gets "ab"; the rest get
            // "1". With all fields filled, the last check can expect exactly one condition per
            // field.
            texts.insert(f.name, f.name == QStringLiteral("edit9") && mode == S("客商查询") ? S("ab") : date ? S("2024-03-05") : S("1"));
        }
        const DialogOutcome outcome = Run(mode, texts, true, [&](TFdialog& d) {
            EXPECT_EQ(d.windowTitle(), m->caption) << mode.toStdString();
            EXPECT_EQ(d.OkButton->text(), m->okCaption);
            EXPECT_EQ(d.GroupBox1->title(), S("请输入查询条件(可进行模糊查询)"));
            // Focus must already sit on the control the mode names as its focus when the window
            // first shows.
            EXPECT_EQ(d.focusWidget(), d.Control(m->focus)) << mode.toStdString();
            for (const QueryField& f : m->fields) {
                QWidget* field = d.Control(f.name);
                ASSERT_NE(field, nullptr) << f.name.toStdString();
                EXPECT_EQ(field->width(), f.width) << f.name.toStdString();
                // Width and the Tag property of each control must match the mode's field table.
                EXPECT_EQ(field->property("Tag").toInt(), f.tag) << f.name.toStdString();
            }
        });
        EXPECT_TRUE(outcome.accepted) << mode.toStdString();
        // The expected list is built by QueryConditions from the same texts, so the dialog and
        // that function must yield identical strings in the same order.
        EXPECT_EQ(outcome.results, QueryConditions(mode, texts)) << mode.toStdString();
        EXPECT_EQ(outcome.results.size(), m->fields.size()) << mode.toStdString();
    }
}

// Powers kept as text are compared as numbers, a date is read in either
// spelling, and a bound that is no number or no date is refused with a
// word while the window stays open.
TEST_F(DialogQuery, NumberAndDateBoundsAreComparedAsNumbersAndDates)
{
    // Bounds 1.00 and 2.00 are checked against text values. A text comparison would keep '10.00'
    // and '12.50', because both sort between '1.00' and '2.00', and would drop '+1.50'. Only a
    // numeric comparison gives rows 1, 2 and 5.
    const DialogOutcome powers = Run(S("商品查询"), { { S("edit16"), S("1.00") }, { S("edit17"), S("2.00") } });
    ASSERT_TRUE(powers.accepted);
    // A named in-memory SQLite connection runs the dialog's conditions as a real where clause.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("powers"));
    {
        db.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("create table goods (id integer, qgd text, sgd text)")));
        ASSERT_TRUE(q.exec(QStringLiteral("insert into goods values (1, '1.00', ''), (2, '+1.50', ''), (3, '10.00', ''), "
                                          "(4, '12.50', ''), (5, '2.00', ''), (6, '', ''), (7, '-1.50', '')")));
        // The conditions are joined with "and", so every bound must hold for a row to be returned.
        ASSERT_TRUE(q.exec(QStringLiteral("select id from goods where ") + powers.results.join(QStringLiteral(" and ")) + QStringLiteral(" order by id")));
        QList<int> ids;
        while (q.next())
            ids << q.value(0).toInt();
        EXPECT_EQ(ids, (QList<int> { 1, 2, 5 }));
    }
    // The handle is released before removeDatabase, because Qt warns about a connection that is
    // still referenced.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("powers"));

    // Both spellings, 2026-3-5 and 2026/03/05, come back as the zero-padded dash form on pjrq,
    // with edit4 as the lower bound and edit5 as the upper bound.
    const DialogOutcome dates = Run(S("客商查询"), { { S("edit4"), S("2026-3-5") }, { S("edit5"), S("2026/03/05") } });
    EXPECT_EQ(dates.results, (QStringList { S("pjrq>='2026-03-05'"), S("pjrq<='2026-03-05'") }));

    // Each row gives a mode, a field, the text typed and the exact refusal. A letter O in place of
    // a zero and 30 February are the malformed bounds.
    const struct {
        const char* mode;
        const char* field;
        const char* text;
        const char* refusal;
    } refused[] = {
        { "客商查询", "edit6", "1OO", "消费积分请输入数字。" },
        { "客商查询", "edit13", "abc", "消费金额请输入数字。" },
        { "客商查询", "edit5", "2026-2-30", "配镜日期请输入正确的日期，例如2026-03-05。" },
        { "商品查询", "edit19", "1.OO", "柱镜度范围请输入数字。" },
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.text);
        Captured boxes;
        bool focused = false;
        const DialogOutcome outcome = Run(S(r.mode), { { QString::fromLatin1(r.field), S(r.text) } }, true, [&](TFdialog& d) {
            // Connected after the window is shown, this slot runs when OK is clicked and records
            // where focus landed after the refusal. Cancelling then closes the window that stayed
            // open, so accepted is false.
            QObject::connect(d.OkButton, &QAbstractButton::clicked, &d, [&] {
                focused = d.focusWidget() == d.Control(QString::fromLatin1(r.field));
                d.CancelButton->click(); // the window stayed: leave it
            });
        });
        EXPECT_FALSE(outcome.accepted);
        ASSERT_FALSE(boxes.shown.isEmpty());
        EXPECT_EQ(boxes.shown.first().text, S(r.refusal));
        EXPECT_TRUE(focused);
    }
}

TEST_F(DialogQuery, CustomersHaveDatePickersAndCancelGivesNothing)
{
    // DatePickerChange on DateTimePicker5 writes its date only into edit5 and leaves edit4 empty.
    // Clearing edit5 afterwards leaves edit11 as the only filled field, which gives a like pattern
    // with % on both sides.
    const DialogOutcome typed = Run(S("客商查询"), { { S("edit11"), S("138") } }, true, [](TFdialog& d) {
        EXPECT_NE(d.Control(S("DateTimePicker4")), nullptr);
        EXPECT_NE(d.Control(S("DateTimePicker5")), nullptr);
        d.DatePickerChange(S("DateTimePicker5"), QDate(2012, 8, 28));
        EXPECT_EQ(d.Text(S("edit5")), S("2012-08-28"));
        EXPECT_TRUE(d.Text(S("edit4")).isEmpty());
        d.Find<QLineEdit>(S("edit5"))->clear();
    });
    EXPECT_EQ(typed.results, QStringList { S("bp like '%138%'") });

    // Cancel discards what was typed: no results even though edit4 was filled.
    const DialogOutcome cancelled = Run(S("商品查询"), { { S("edit4"), S("镜") } }, false);
    EXPECT_FALSE(cancelled.accepted);
    EXPECT_TRUE(cancelled.results.isEmpty());

    // With nothing typed, OK still accepts and gives an empty list, since only filled fields yield
    // conditions.
    const DialogOutcome empty = Run(S("储值卡查询"), {});
    EXPECT_TRUE(empty.accepted);
    EXPECT_TRUE(empty.results.isEmpty());
}

TEST_F(DialogQuery, GoodsQueryPicture)
{
    Run(S("商品查询"), { { S("edit4"), S("树脂") }, { S("edit16"), S("1.00") }, { S("edit17"), S("2.00") } }, true, [](TFdialog& d) {
        EXPECT_EQ(d.GroupBox1->width(), 630);
        // The grab happens inside look, before the texts are typed, so the saved picture shows the
        // empty fields.
        const QImage image = d.grab().toImage();
        SaveShot(image, S("goods-query-dialog.png"));
    });
}

} // namespace
