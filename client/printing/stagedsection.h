#pragma once
// What the print window and the label window share: the staged tables of
// chosen items (ord, lft, tp, width, height, cfname, idstring) with their
// check lists and grids, and the paper choice.

#include "shell/metadata.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

class QComboBox;
class QListWidget;
class QListWidgetItem;
class QObject;
class QSpinBox;
class QSqlTableModel;
class QTableView;

// Makes the staged table afresh (an old one is replaced).
void CreateStagedTable(QSqlDatabase db, const QString& table);
// Appends a staged row for a layout row with the given ord.
void StageLayoutRow(QSqlDatabase db, const QString& table, int ord, const PrintsetRow& row);
// Adds an item to a check list, ticked or not, without reporting a change.
void AddCheckItem(QListWidget* list, const QString& text, bool ticked);

// The layout row of a section whose caption is text (any case); null when none.
const PrintsetRow* FindItemRow(const QList<PrintsetRow>& rows, const QString& section, const QString& text);

// An item of the section's check list was ticked or unticked: ticking stages
// its layout row after the last staged one; unticking removes its staged
// row and closes the gap in the numbering. Nothing when its layout row
// cannot be found.
void TickStagedItem(QSqlDatabase db, const QString& table, const QList<PrintsetRow>& rows, const QString& section,
                    const QString& text, bool ticked);

// A grid over a staged table: 打印顺序, 打印项目, 宽度, 左间距, 上间距, 高度,
// titles centred; order read-only, the caption too unless captionEditable.
QSqlTableModel* SetUpStagedGrid(QObject* owner, QSqlDatabase db, const QString& table, QTableView* grid, bool captionEditable);

// The paper combo's choice: a named paper shows its length and width and
// locks them; "自定义" shows 297 by 210 and unlocks them; the printer's
// paper unlocks them as they are.
void PaperChoiceChanged(QComboBox* combo, QSpinBox* length, QSpinBox* width);
// A layout's "打印纸" row shown in the controls.
void ShowPaperRow(const PrintsetRow& row, QComboBox* combo, QSpinBox* length, QSpinBox* width);
// A paper given by its name and size (a default, not a stored row) shown
// in the controls the same way.
void ShowPaperChoice(const QString& pagesize, int length, int width, QComboBox* combo, QSpinBox* lengthBox, QSpinBox* widthBox);
