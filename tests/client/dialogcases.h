#pragma once
// Table-driven runs of input-dialog modes: each case opens a mode through
// AskDialog with its Inputs, sets fields as a user would, presses OK once
// and records what the window did (the boxes it showed, whether it stayed
// open, the focus and the fields afterwards), then leaves by Cancel.
#include "clientfixture.h"
#include "shell/Udialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

using Fields = QList<QPair<QString, QString>>;

struct DialogCase {
    QString mode;
    QStringList inputs;
    Fields typed;              // field → text; "checkbox1"/"rN" → "true" ticks it
    QStringList results;       // Results after OK (empty: refused)
    bool accepted = false;
    QString message {};        // the one box OK shows; empty: none
    QString focus {};          // the field with the focus after OK; empty: not looked at
    Fields after {};           // field texts after OK (the "0" filled in …)
};
inline void PrintTo(const DialogCase& c, std::ostream* os)
{
    *os << c.mode.toStdString() << " " << c.typed.size() << " typed, " << c.message.toStdString();
}

struct DialogRun {
    QStringList results;
    bool accepted = false;
    QList<Shown> shown;
    bool openAfterOk = false;
    QString focus;
    QHash<QString, QString> texts; // of the named fields after OK
    QString title;
};

inline void SetField(TFdialog& d, const QString& name, const QString& text)
{
    QWidget* w = d.Control(name);
    ASSERT_NE(w, nullptr) << name.toStdString();
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->setText(text);
    else if (auto* box = qobject_cast<QComboBox*>(w))
        box->setCurrentIndex(box->findText(text, Qt::MatchExactly));
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
        memo->setPlainText(text);
    else if (auto* check = qobject_cast<QCheckBox*>(w))
        check->setChecked(text == QStringLiteral("true"));
    else if (auto* radio = qobject_cast<QRadioButton*>(w))
        radio->setChecked(text == QStringLiteral("true"));
    else
        FAIL() << "no field " << name.toStdString();
}

// Opens mode, runs look (with the built window), sets typed, presses OK
// and, when the window stays open, Cancel.
inline DialogRun RunDialogCase(Captured& captured, const QString& mode, const QStringList& inputs, const Fields& typed,
                               const QStringList& watch = {}, std::function<void(TFdialog&)> look = {})
{
    DialogRun run;
    const int before = int(captured.shown.size());
    const DialogRunner previous = SetDialogRunner([&](TFdialog& d) {
        d.show();
        d.activateWindow();
        QCoreApplication::processEvents();
        run.title = d.windowTitle();
        if (look)
            look(d);
        for (const auto& [name, text] : typed)
            SetField(d, name, text);
        if (d.OkButton)
            d.OkButton->click();
        run.openAfterOk = d.isVisible();
        if (QWidget* f = d.focusWidget())
            run.focus = f->objectName();
        for (const QString& name : watch)
            run.texts.insert(name, d.Text(name));
        if (run.openAfterOk) {
            // What a refused OK leaves before Cancel.
            EXPECT_TRUE(d.Results.isEmpty()) << mode.toStdString();
            EXPECT_FALSE(d.Accepted) << mode.toStdString();
            d.CancelButton->click();
        }
    });
    const DialogOutcome outcome = AskDialog(mode, inputs);
    SetDialogRunner(previous);
    run.results = outcome.results;
    run.accepted = outcome.accepted;
    run.shown = captured.shown.mid(before);
    return run;
}

inline void CheckDialogCase(Captured& captured, const DialogCase& c)
{
    SCOPED_TRACE(c.mode.toStdString() + (c.message.isEmpty() ? std::string() : " / " + c.message.toStdString()));
    QStringList watch;
    for (const auto& [name, text] : c.after)
        watch.append(name);
    const DialogRun run = RunDialogCase(captured, c.mode, c.inputs, c.typed, watch);
    EXPECT_EQ(run.results, c.results);
    EXPECT_EQ(run.accepted, c.accepted);
    if (c.message.isEmpty()) {
        EXPECT_TRUE(run.shown.isEmpty()) << (run.shown.isEmpty() ? "" : run.shown.first().text.toStdString());
        EXPECT_FALSE(run.openAfterOk);
    } else {
        ASSERT_EQ(run.shown.size(), 1);
        EXPECT_EQ(run.shown.first(), (Shown { c.message, QStringLiteral("提示") }));
        EXPECT_TRUE(run.openAfterOk);
        EXPECT_TRUE(run.results.isEmpty());
    }
    if (!c.focus.isEmpty()) {
        EXPECT_EQ(run.focus.toLower(), c.focus.toLower());
    }
    for (const auto& [name, text] : c.after)
        EXPECT_EQ(run.texts.value(name), text) << name.toStdString();
}
