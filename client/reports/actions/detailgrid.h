#pragma once
// What the detail window does without a widget: its definition read from
// readset, the statement, where it runs, the grid's columns and cells, the
// computed and running columns, the masking of cost columns and the prices
// of the goods distribution.
#include "browser/stringgrid.h"
#include "reports/framework/detailprint.h"
#include "shell/metadata.h"
#include "stringblock.h"
#include "wire.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace Detail {

inline const QString kChooseResults = QStringLiteral("请选择查询结果。");
inline const QString kMask = QStringLiteral("...");
inline const QString kDistribution = QStringLiteral("商品分布查询");
inline const QString kStocktake = QStringLiteral("盘盈盘亏");
inline const QString kCostBasis = QStringLiteral("成本均价");

// The readset rows of one detail.
struct Definition {
    QString name;
    QList<ReadsetRow> conditions; // "查询条件", ifr "true", by ord
    QList<ReadsetRow> results;    // "查询结果", ifr "true", by ord
    QList<ReadsetRow> tables;     // "查询表名", all rows
    QString group;                // qstring of the first "分组" row
    QString order;                // qstring of the first "排序" row
};
Definition ReadDefinition(QSqlDatabase db, const QString& name);

// ---- number text
// The general form cut to two decimals: the digits after the one "." are
// cut to two (3.3391 -> "3.33", -3.3391 -> "-3.33"); a text with no or
// several "." stays.
QString CutTwoDecimals(const QString& text);
// A float as a cell: "0" strictly between -0.00001 and 0.00001, else the
// number text cut to two decimals.
QString FloatCell(double value);
// A field of a result as a cell by its column type: a float as above, an
// integer as its digits, a text as it stands; NULL reads 0 for numbers and
// "" for texts.
QString FieldCell(const QVariant& value, Wire::ColumnType type);
// price × quantity cut toward zero to cents as number text; binary noise
// never drops a cent (12.35 × 3 gives "37.05").
QString CentsText(double price, double quantity);

// ---- the statement
// "select …\n from …\n ParentWhere[\n group][\n order]"; empty when the
// detail has no selectable result column.
QString ComposeStatement(const Definition& d, const QString& parentWhere);
// Runs on local.db (the staged readtemp and kin) rather than the server.
bool RunsLocally(const Definition& d);
// Computed columns keep their place in the grid but select nothing.
bool IsComputedRow(const ReadsetRow& row);

// ---- the grid
// Builds the columns: k hidden key columns (no caption), "行号", then one
// per captioned result row; 17 rows. False (FixedCols 0) when the rows
// exist but none has a caption.
bool BuildColumns(StringMatrix& m, const Definition& d);
// The number of hidden key columns of a built grid.
inline int HiddenCount(const StringMatrix& m) { return m.FixedCols > 0 ? m.FixedCols - 1 : 0; }

bool IsCostCaption(const QString& caption);
// Whether a caption is a computed column in this detail.
bool IsComputedCaption(const QString& detailName, const QString& caption);

struct FillOptions {
    QString detailName;
    bool canSeeCost = true;
    long double openingAmount = 0; // start of the running balance
};
// Clears the data rows and fills one row per record (row count raised,
// never lowered); an all-NULL first record fills nothing.
void FillGrid(StringMatrix& m, const Wire::RowSet& rows, const FillOptions& o);

// The same fill for records arriving in parts: made, it clears the data
// rows; each Add fills the next rows below the ones before, the running
// columns running on across the parts.
class GridFill {
public:
    GridFill(StringMatrix& m, const FillOptions& o);
    ~GridFill();
    GridFill(const GridFill&) = delete;
    GridFill& operator=(const GridFill&) = delete;
    // The columns of the records (before the first Add).
    void SetColumns(const QList<Wire::Column>& columns);
    void Add(const QList<QVariantList>& records);
    // Data rows filled so far.
    int Filled() const { return m_filled; }

private:
    enum Kind { Field, Masked, MaskedComputed, Computed };
    struct Col {
        int index;
        Kind kind;
        QString caption;
    };
    QString FieldText(const QVariantList& rec, int i);

    StringMatrix& m_m;
    // The records' columns, read by name for the computed columns.
    Wire::RowSet m_columns;
    QList<Wire::ColumnType> m_types;
    QList<Col> m_cols;
    // The texts of numbers kept in shared blocks: a grid of 100,000 rows
    // fills and frees in a few allocations.
    StringBlock m_texts;
    long double m_balance, m_quantity = 0, m_amount = 0;
    int m_k;
    int m_filled = 0;
    bool m_skipped = false;
};

// A goods item's four prices of the distribution.
struct GoodsPrices {
    double jhprice = 0, lsprice = 0, price2 = 0, dbprice = 0;
};
// The goods column the price mode reads and whether it needs the cost
// right; false for "成本均价" and unknown modes.
bool PriceModeColumn(const QString& mode, QString* column, bool* costOnly);
// Re-prices the goods distribution by the mode: price, and amount from the
// quantity, for the rows down to the first without a goods id; the price
// column is captioned with the mode.
void ApplyDistributionPrices(StringMatrix& m, const QString& mode, bool canSeeCost, const QHash<qint64, GoodsPrices>& goods);

// The column of a caption (the right-most when it repeats); -1 when none.
int ColumnOf(const StringMatrix& m, const QString& caption);

// ---- what the name decides
QString Caption(const QString& detailName);
// The action groups: "documents", "channel", "plain", "chart",
// "stocktake", "limits", "receipts"; empty for a name in no group.
QString ButtonGroup(const QString& detailName);
// The handler a double click (or Enter) runs: "OpenDetailDocument",
// "DrillDetailFurther", "SetDetailStoreLimits", "OpenCustomerCard" or "".
QString DoubleClickAction(const QString& detailName);
// The details with totals in the status bar.
bool HasTotals(const QString& detailName);
// Every detail name the window knows (the family and the special ones).
const QStringList& KnownDetailNames();

} // namespace Detail
