// The salary page of the list window: a month's salary rows added, changed,
// deleted, and the page's field layout.
#include "Ubaseinfo.h"
#include "baselist.h"
#include "pickers/choosesql.h"
#include "pickers/pickerlinks.h"
#include "shell/openers.h"

void TFbaseinfo::SpeedButton9Click()
{
    qint64 id = 0;
    // The list reloads only when OpenEditor returns true.
    if (OpenEditor(QStringLiteral("添加"), QString(), false, &id))
        FormShow(); // the whole month again, in the database's order
}

void TFbaseinfo::SpeedButton10Click()
{
    // CurrentRow below 1 (the caption row) or an empty id opens nothing.
    const QString id = Grid().Cell(0, CurrentRow());
    if (CurrentRow() < 1 || id.isEmpty())
        return;
    qint64 saved = 0;
    // saved receives the stored record's id from the editor, and only that grid row is reloaded.
    if (OpenEditor(QStringLiteral("修改"), id, false, &saved))
        ReloadGridRow(saved, QStringLiteral("修改"));
}

void TFbaseinfo::SpeedButton11Click()
{
    const int row = CurrentRow();
    const QString id = Grid().Cell(0, row);
    if (row < 1 || id.isEmpty())
        return;
    if (!AskYesNo(QStringLiteral("数据删除后，将不可恢复，是否真的删除？")))
        return;
    // Deletes the row by id from ListTable once the user confirms. Nothing else is checked first.
    ClientDataSet1->CommandText = QStringLiteral("delete from ") + ListTable + QStringLiteral(" where id=") + SqlIdText(id);
    ClientDataSet1->Execute();
    // After the reload the same row index stays current while it is in range, otherwise the last
    // row. For example, deleting row 10 of 10 leaves RowCount 10, so row 9 becomes current.
    FormShow();
    SetCurrentRow(row < Grid().RowCount() ? row : Grid().RowCount() - 1);
}

void TFbaseinfo::SpeedButton12Click()
{
    // Opens the field-settings window on this kind's main table. The list reloads only when it
    // reports SetChanged as "true".
    WindowFields fields { { QStringLiteral("SetKind"), QStringLiteral("录入") },
                          { QStringLiteral("SetName"), ListKind },
                          { QStringLiteral("SetTablePart"), QStringLiteral("主表") } };
    if (OpenWindow(QStringLiteral("TFset"), fields) && fields.value(QStringLiteral("SetChanged")) == QLatin1String("true"))
        FormShow();
}
