// Return in a line's 价格 ends the line: the cursor goes to the goods code of
// the next line, so a code typed next never lands in the line's 金额 (the
// amount and the discount follow from the price; they are still reached by
// the mouse or the arrow keys).
#include "Uwcheck.h"

#include <QTableWidget>

bool TFwcheck::ReturnFromPrice(QTableWidget* grid, int col, int row)
{
    if (grid != Grid() || Roles.PriceCol <= 0 || col != Roles.PriceCol)
        return false;
    if (row >= grid->rowCount())
        AddGridRow(grid);
    SetCellText(grid, 1, row + 1, QString::number(row + 1));
    MoveGridCursor(grid, 2, row + 1);
    return true;
}
