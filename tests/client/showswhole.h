#pragma once
// Whether a control shows a text whole, as a clerk sees it: not scrolled in
// an edit, not clipped in a combo box, not elided in a grid column.
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableView>

// The edit's text from its first to its last character without scrolling:
// with the cursor at the end the text would scroll left when it is wider
// than the edit, and the cursor would then stand less than the text's
// width right of where it stands at the start.
inline bool ShowsWhole(QLineEdit* edit)
{
    edit->setCursorPosition(0);
    edit->grab(); // the edit works out its scroll when it paints
    const int start = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
    edit->setCursorPosition(int(edit->text().size()));
    edit->grab();
    const int end = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
    return end - start >= edit->fontMetrics().horizontalAdvance(edit->text());
}

// Every item of the combo box fits the box's text field, which the box
// draws its current text into without eliding.
inline bool ShowsItemsWhole(QComboBox* box, QString* cut = nullptr)
{
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.rect = box->rect();
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
    for (int i = 0; i < box->count(); ++i)
        if (box->fontMetrics().horizontalAdvance(box->itemText(i)) > field.width() - 2) {
            if (cut)
                *cut = box->itemText(i);
            return false;
        }
    return true;
}

// The grid column is wide enough for the text and the cell's margins on
// both sides (the item view's text margin is the focus frame's plus one).
inline bool ShowsWhole(QTableView* grid, int column, const QString& text)
{
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    return grid->columnWidth(column) >= grid->fontMetrics().horizontalAdvance(text) + 2 * margin + 1;
}
