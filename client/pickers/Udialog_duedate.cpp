// The due-date modes of the input dialog: a customer's receivable and
// payable terms (往来期限) and a document's receivable or payable due date.
// A typed date must have the form xxxx-xx-xx; an empty one clears the term.
// The last item tells whether the caller applies the dates to the whole
// list it shows.
#include "shell/Udialog.h"
#include "dialogvalues.h"

#include "encodings.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {

struct DueDateMode {
    const char* mode;
    const char* prompt;
    QList<const char*> rows; // labels; the fields are edit1, edit2
    const char* applyAll;
    int lineBelowPicker;     // from the last picker's top to the separator line
};

const QList<DueDateMode>& DueDateModes()
{
    static const QList<DueDateMode> modes {
        { "往来期限", "请输入往来期限", { "应收期限", "应付期限" }, "统一设置当前列表的应收应付期限", 25 },
        { "单据应收期限", "请输入应收期限", { "应收期限" }, "统一设置当前列表的应收期限", 35 },
        { "单据应付期限", "请输入应付期限", { "应付期限" }, "统一设置当前列表的应付期限", 35 },
    };
    return modes;
}

const DueDateMode* FindDueDateMode(const QString& mode)
{
    for (const DueDateMode& m : DueDateModes())
        if (mode == QString::fromUtf8(m.mode))
            return &m;
    return nullptr;
}

const QString kDateShape = QStringLiteral("日期的格式应为'xxxx-xx-xx',例如：'2001-01-01'。");

void BuildDueDate(TFdialog& d)
{
    const DueDateMode* m = FindDueDateMode(d.DialogMode);
    d.setWindowTitle(kDialogCaption); // these modes set no caption
    d.SetPrompt(QString::fromUtf8(m->prompt));
    QWidget* lastPicker = nullptr;
    for (int i = 0; i < m->rows.size(); ++i) {
        const QString n = QString::number(i + 1);
        QLineEdit* edit = d.Row(QString::fromUtf8(m->rows[i]), d.AddEdit(QStringLiteral("edit") + n, 0, 0, 120));
        edit->setText(d.Input(i));
        lastPicker = d.AddDatePicker(QStringLiteral("DateTimePicker") + QString::number(i + 2), edit);
        d.RowTop = lastPicker->y() + 35;
    }
    const int lineTop = lastPicker->y() + m->lineBelowPicker;
    d.AddBevel(10, lineTop, 203);
    QCheckBox* all = d.AddCheckBox(QStringLiteral("checkbox1"), QString::fromUtf8(m->applyAll), 10, lineTop + 7 + 7, 210);
    all->setChecked(false);
    d.FinishLayout(all->x() + all->width() + 10, all->y() + all->height() + 5, 25);
}

void AcceptDueDate(TFdialog& d)
{
    const DueDateMode* m = FindDueDateMode(d.DialogMode);
    QStringList results;
    for (int i = 0; i < m->rows.size(); ++i) {
        auto* edit = d.Find<QLineEdit>(QStringLiteral("edit") + QString::number(i + 1));
        // Read as a date: 2026-02-30 has the shape of one and is none.
        QString iso;
        if (!edit->text().isEmpty() && (!IsDateShaped(edit->text().trimmed()) || !ReadTypedDate(edit->text(), &iso))) {
            d.Message(kDateShape);
            edit->setFocus();
            return;
        }
        results.append(edit->text().isEmpty() ? QString() : iso);
    }
    results.append(BoolText(d.Find<QCheckBox>(QStringLiteral("checkbox1"))->isChecked()));
    d.Results = results;
    d.CloseWithResults();
}

} // namespace

void RegisterDueDateDialogModes()
{
    QStringList modes;
    for (const DueDateMode& m : DueDateModes())
        modes.append(QString::fromUtf8(m.mode));
    RegisterDialogModeBlock({ modes, BuildDueDate, AcceptDueDate, {} });
}
