#pragma once
// Whole-line actions of the document window without a widget: the lens
// batch entry (the goods handed back by the lens matrix picker become
// document lines, or, in a modified order, the shipped or received
// quantities of its lines), and the emptying of one line.
#include "doclines.h"
#include "pickers/jpmatrix.h"
#include "shell/metadata.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

namespace LensBatch {

// The kinds whose button offers the batch entry instead of the deletion.
bool IsBatchKind(const QString& entryName);
// The picker's mode: "进货", "批发" or empty.
QString JpModeOf(const QString& entryName);
// Whether the header labels are handed to the picker (all but 零售订单).
bool SendsHeader(const QString& entryName);
// The picker's name for a header label caption ("日期" -> "rq"); empty
// for a caption it does not show.
QString HeaderNameOf(const QString& caption);
// An order opened for a change: the picker enters shipped or received
// quantities of its lines.
bool IsOrderChange(const QString& entryName, const QString& action);
// Whether the customer's own prices (customergoods) are read for the lines.
bool UsesCustomerPrices(const QString& entryName, bool priceTracking, qint64 customerId);

// The first line (from 1) whose key cell is empty; 0 when every line has one.
int StartLine(const DocLines::CellGrid& grid);

// The grid's cursor as the window moves it: every move recomputes the line
// left; a row added at the bottom is numbered by whoever adds it.
class Cursor {
public:
    virtual ~Cursor() = default;
    virtual int Col() const = 0;
    virtual int Row() const = 0;
    virtual void MoveTo(int col, int row) = 0;
    virtual void AddRow() = 0;
};

struct LineRules {
    QString entryName;
    DocLines::ColumnRoles roles;
    QList<WritesetRow> detailRows; // the grid's columns from 2 on, by ord
    bool autoLastPurchasePrice = false;
    bool canSeeCost = false;
    QString memberLevel;
    // The customer's prices by goods id (price, zk); only when read.
    bool customerPricesRead = false;
    QHash<QString, QPair<QString, QString>> customerPrices;
};

// Each pick fills one line from the cursor's line on; the cursor goes one
// line down after each and back to the first line at the end. Points rates
// and discount flags of the lines are kept by line number.
void EnterNewLines(DocLines::CellGrid& grid, Cursor& cursor, const LineRules& rules, const QList<Jp::Pick>& picks,
    QMap<QString, QString>* rowPointRates, QMap<QString, QString>* rowDiscountFlags);

// The column captioned 收货数量 or 发货数量 (the first from column 0); 0
// when none.
int OrderQuantityColumn(const DocLines::CellGrid& grid);
// A modified order: each pick's quantity goes into the shipped/received
// cell of the first line holding its goods (a typed price into the price
// cell); goods not in the order are passed over. The cursor ends on line
// 1, column 2. False when the grid has no such column (nothing entered).
bool EnterOrderQuantities(DocLines::CellGrid& grid, Cursor& cursor, const DocLines::ColumnRoles& roles,
    const QList<Jp::Pick>& picks);

// Empties every cell of a line and writes its number back into column 1.
void ClearLine(DocLines::CellGrid& grid, int row);

} // namespace LensBatch
