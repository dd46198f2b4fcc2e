#pragma once
// The document window's lines without a widget: number texts, column roles,
// the recomputation of one line when the cursor leaves it, the totals under
// the grid and the member discount rule.
#include "shell/metadata.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>
#include <initializer_list>

namespace DocLines {

// ---- numbers and texts

// The general number text: 15 significant digits, "." as point, no
// thousands separator, no trailing zeros, zero as "0".
QString NumText(double value);
// An optionally signed decimal number with optional fraction and exponent.
// Empty or anything else: false.
bool ReadNumber(const QString& text, double* value);
// Trunc(x * 10^n) / 10^n: cut toward zero. Binary noise just below a cut
// point (16.999999999999996 for 17) is taken as the value it stands for.
double CutTo(double value, int decimals);
// Trunc(x) with the same allowance for binary noise.
double CutWhole(double value);
// Two decimals on display: "3" -> "3.00", "2.5" -> "2.50", "1.238" -> "1.23";
// an empty text or one with several points stays.
QString TwoDecimalText(const QString& text);

// "零售单录入" -> "零售单".
QString DocTypeOf(const QString& entryName);
// Whether the entry's document type is one of types.
bool DocTypeIn(const QString& entryName, std::initializer_list<const char16_t*> types);

// ---- column roles of the detail grids (0 = the grid has no such column)

struct ColumnRoles {
    int QtyCol = 0, BatchCol = 0, ExpiryCol = 0, PriceCol = 0, RetailPriceCol = 0, AmountCol = 0;
    int DebitCol = 0, CreditCol = 0, StockCol = 0, PointsCol = 0, DiscountCol = 0, NetPriceCol = 0;
    int ShipQtyCol = 0, TaxRateCol = 0, TaxCol = 0, UntaxedPriceCol = 0, UntaxedAmountCol = 0;
};
// Sets the role of a column by its header caption. The second grid of a
// dismantling document knows fewer captions and overwrites the first's.
void AssignRole(ColumnRoles& roles, const QString& caption, int column, bool secondGrid = false);

// ---- the cells of a grid: column 0 the line's key, column 1 its number,
// column c >= 2 the detail field with ord c - 1; row 0 the captions.

class CellGrid {
public:
    virtual ~CellGrid() = default;
    virtual int RowCount() const = 0;
    virtual int ColCount() const = 0;
    virtual QString Cell(int col, int row) const = 0;
    virtual void SetCell(int col, int row, const QString& text) = 0;
};

class PlainGrid : public CellGrid {
public:
    PlainGrid(int cols, int rows);
    int RowCount() const override { return m_rows; }
    int ColCount() const override { return m_cols; }
    QString Cell(int col, int row) const override;
    void SetCell(int col, int row, const QString& text) override;
    void AddRow();

private:
    int m_cols, m_rows;
    QVector<QString> m_cells;
};

// ---- recomputation of a line

struct LineContext {
    QString entryName; // "零售单录入"
    QString action;    // "添加", "修改", "查看"
    ColumnRoles roles;
    QList<WritesetRow> detailRows; // the visible detail rows, by ord
    bool twoDecimals = false;
    bool noPointsWithoutCard = false;
    double zeroPointsBelowDiscount = 0;
    double memberDiscount = 0;
    QMap<QString, QString> rowPointRates;    // line number text -> goods.jfl
    QMap<QString, QString> rowDiscountFlags; // line number text -> goods.ifdz
    QString headerHykh;
    qint64 headerJsrid = 0;
    bool secondGrid = false;
};

struct LineOutcome {
    QString amountTotal, qtyTotal;     // the labels under the grid
    bool debitCreditShown = false;     // the column left was debit or credit
    QString debitTotal, creditTotal;
    bool sendDisplay = false;          // the pole display gets the total
    QString displayTotal;              // the full text of the amount sum
    bool editable = true;              // editing of the cell entered
};

// The line gridRow left at column gridCol is recomputed; enteredCol is the
// column the cursor goes to (its field decides whether the grid edits).
LineOutcome RecalcDetailRow(CellGrid& grid, const LineContext& ctx, int gridRow, int gridCol, int enteredCol);

// Every total of a grid as the labels show them (amount, quantity, and the
// debit and credit sums where the grid has those columns), without
// touching a line: what a whole-line change leaves.
LineOutcome TotalsOf(const CellGrid& grid, const LineContext& ctx);

// The amount and quantity sums of a grid as the labels show them.
QPair<QString, QString> GridTotals(const CellGrid& grid, const LineContext& ctx);

// The writeset row of a grid column (ord = column - 1); null when none.
const WritesetRow* RowOfColumn(const QList<WritesetRow>& rows, int column);
const WritesetRow* RowOfCaption(const QList<WritesetRow>& rows, const QString& caption);
const WritesetRow* RowOfField(const QList<WritesetRow>& rows, const QString& efname);

// ---- member discount over the rows of 打折配置 (name, f_value), in the
// order the configuration save wrote them. Points and level of the
// customer; discount and level are changed as the rule says. False when a
// ladder value is not a number (the caller treats that as an error).
bool ComputeMemberDiscount(double points, const QString& level, const QList<QPair<QString, QString>>& rows,
    double* memberDiscount, QString* memberLevel);

// prefix + (counter + 1), padded with "0" to at least six digits.
QString AutoNumberText(const QString& prefix, qint64 counter);

} // namespace DocLines
