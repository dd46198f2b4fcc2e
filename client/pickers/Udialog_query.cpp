// The query-condition modes of the input dialog: 事务模板查询, 商品查询,
// 订单查询, 客商查询, 科目查询, 员工查询, 短信查询, 储值卡查询. Each builds its
// labelled fields from the mode table of queryconditions.h; OK turns every
// filled field into one SQL condition in Results.
#include "shell/Udialog.h"
#include "queryconditions.h"

#include <QLabel>
#include <QLineEdit>

namespace {

const QString kPrompt = QStringLiteral("请输入查询条件(可进行模糊查询)");

int RightOf(const QWidget* w)
{
    return w->x() + w->width();
}

void BuildQuery(TFdialog& d)
{
    const QueryMode* mode = FindQueryMode(d.DialogMode);
    if (!mode)
        return;
    const bool goods = mode->mode == QStringLiteral("商品查询");
    const bool customers = mode->mode == QStringLiteral("客商查询");
    d.setWindowTitle(mode->caption);
    d.SetPrompt(kPrompt);

    // Gaps of a row's further fields: before a further label, and around
    // the "至" of a range.
    const int nextGap = goods ? 30 : 15;
    const int rangeGap = goods ? 22 : 10;
    const int rowGap = 15;

    int row = 0;
    int rowBottom = 0;
    int lastRight = 0;
    QWidget* datePicker5 = nullptr;
    for (const QueryField& f : mode->fields) {
        if (f.row != row) {
            if (row != 0)
                d.RowTop = rowBottom + rowGap;
            if (goods && f.row == 4) {
                // The separator between the names and the lens values.
                d.AddBevel(10, d.RowTop, 600);
                d.RowTop += 3 + rowGap;
            }
            row = f.row;
            rowBottom = 0;
            lastRight = 0;
        }
        QLineEdit* edit = d.AddEdit(f.name, 0, 0, f.width);
        if (lastRight == 0) {
            QLabel* label = d.AddLabel(f.label, 10, d.RowTop);
            edit->move(RightOf(label) + 3, d.RowTop - 4);
        } else if (f.label == QStringLiteral("至")) {
            QLabel* label = d.AddLabel(f.label, lastRight + rangeGap, d.RowTop);
            edit->move(RightOf(label) + rangeGap, d.RowTop - 4);
        } else {
            QLabel* label = d.AddLabel(f.label, lastRight + nextGap, d.RowTop);
            edit->move(RightOf(label) + 3, d.RowTop - 4);
        }
        lastRight = RightOf(edit);
        rowBottom = qMax(rowBottom, edit->y() + edit->height());
        if (f.tag != 0) {
            edit->setProperty("Tag", f.tag); // the field a pick goes into
            QWidget* button = d.AddPickerButton(edit, f.tag);
            lastRight = RightOf(button);
        }
        if (customers && (f.name == QStringLiteral("edit4") || f.name == QStringLiteral("edit5"))) {
            QWidget* picker = d.AddDatePicker(f.name == QStringLiteral("edit4") ? QStringLiteral("DateTimePicker4")
                                                                                : QStringLiteral("DateTimePicker5"),
                                              edit);
            lastRight = RightOf(picker);
            if (f.name == QStringLiteral("edit5"))
                datePicker5 = picker;
        }
        switch (f.enter) {
        case QueryEnter::Next:
            d.EnterNext(edit);
            break;
        case QueryEnter::Accept:
            d.EnterAccepts(edit);
            break;
        case QueryEnter::Pick: {
            TFdialog* dialog = &d;
            const int tag = f.tag;
            d.OnKey(edit, [dialog, edit, tag](int key) {
                if (key != Qt::Key_Return && key != Qt::Key_Enter)
                    return false;
                if (!edit->text().isEmpty())
                    dialog->PickIntoDialogField(edit, tag);
                dialog->focusNextChild();
                return true;
            });
            break;
        }
        }
    }
    d.FocusOnShow = d.Control(mode->focus);
    int groupWidth = -1;
    if (goods)
        groupWidth = 630;
    else if (customers && datePicker5)
        groupWidth = RightOf(datePicker5) + 160;
    d.FinishLayout(groupWidth, -1, 27, false, mode->okCaption);
}

void AcceptQuery(TFdialog& d)
{
    const QueryMode* mode = FindQueryMode(d.DialogMode);
    if (!mode)
        return;
    QHash<QString, QString> texts;
    for (const QueryField& f : mode->fields)
        texts.insert(f.name, d.Text(f.name));
    // A bound that is no number or no date would find nothing, or the wrong
    // rows, without a word: the clerk is told and the window stays.
    QString field;
    if (const QString refusal = QueryModeRefusal(mode->mode, texts, &field); !refusal.isEmpty()) {
        d.Message(refusal);
        if (QWidget* w = d.Control(field))
            w->setFocus();
        return;
    }
    d.Results = QueryConditions(mode->mode, texts);
    d.Accepted = true;
    d.CloseWithResults();
}

} // namespace

void RegisterQueryDialogModes()
{
    RegisterDialogModeBlock({ QueryModeNames(), BuildQuery, AcceptQuery, {} });
}
