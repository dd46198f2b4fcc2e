#pragma once
// The prints of the list window, without the window: a list's columns and
// rows, the salary sheet with its totals and the salary slips, envelopes of
// the listed customers and barcode labels of the listed goods. The window
// hands over what its grid shows; these write the layout items, stage the
// rows and open the print windows.

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

namespace ListPrint {

// What the list's grid shows: the captions (row 0) and the rows below them,
// each by grid column; column 0 the record id, the column FixedCols - 1 the
// row numbers.
struct ListGrid {
    QStringList captions;
    QList<bool> figures; // by column: it holds figures
    QList<QStringList> rows; // grid rows 1, 2, …
    int fixedCols = 2;
    QString Cell(int col, int row) const; // row from 1; "" outside
    int RowNumberCol() const { return fixedCols - 1; }
    // The first column captioned so, from column `from` on; -1 when none.
    int ColumnOf(const QString& caption, int from = 0) const;
};

enum class Kind { List, SalarySheet, SalarySlip };

// The layout of a list kind: the kind without "录入" followed by "打印".
QString ListLayoutName(const QString& listKind);
// Whether the grid has a record: row 1 with a row number.
bool HasRecordRow(const ListGrid& grid);
// The printed columns: the row-number column and every data column.
QList<int> PrintedColumns(const ListGrid& grid);

// The column items of the layout's "表格": one per printed column (行号 as
// AB1), the slip's "签字" (AB177); the items of other columns deleted.
void UpdateColumnItems(QSqlDatabase db, const QString& layout, const QStringList& captions, Kind kind);
// The staged rows of printtemp: one per numbered grid row; for the slip a
// header row before every record but the first.
void StageRows(QSqlDatabase db, const ListGrid& grid, const QList<int>& printed, Kind kind);
// The footer items: 操作员, 打印日期, 页号.
void UpdateFooter(QSqlDatabase db, const QString& layout, const QString& operatorName);

struct SalaryTotals {
    double gross = 0, deductions = 0, net = 0;
};
// The statement of the totals: the list's statement from its first "from",
// led by "select * ".
QString SalaryTotalsSql(const QString& listStatement);
// The totals over the server's rows of that statement.
SalaryTotals ReadSalaryTotals(const QString& listStatement);
// The items 应发合计, 应扣合计, 实发合计 of "工资表打印" / "下部".
void UpdateSalaryTotals(QSqlDatabase db, const SalaryTotals& totals);

// SpeedButton5 / 14 / 15: everything from the right check to the print
// window. listStatement: the list's current query (the salary totals).
void PrintList(const QString& listKind, const ListGrid& grid, Kind kind, const QString& listStatement = QString());

// SpeedButton7 on a customer or supplier list: envelopes for the current
// row, or for every row in turn when "打印信封时使用连续打印" is on.
// selectRow makes a row current (and repaints) as the loop walks.
void PrintEnvelopes(const QString& listKind, const ListGrid& grid, int currentRow, const std::function<void(int row)>& selectRow = {});

// SpeedButton7 on a goods list: labels of the goods of the last query.
// setNumber shows a renumbered goods number in its row; selectRow makes a
// refused row current.
void PrintGoodsLabels(ListGrid& grid, int currentRow, const QString& lastGoodsQuery,
                      const std::function<void(int row, const QString& number)>& setNumber = {},
                      const std::function<void(int row)>& selectRow = {});

} // namespace ListPrint
