#pragma once
// The lens matrix without its window: the sphere-by-cylinder grid of one
// product in one sign quadrant, the power of every cell and back, what a
// cell holds (an entry, a stock text, a proposal, a total), the range entry,
// the totals, the stock display and the replenishment proposal, and what OK
// makes of the entries: the CellValues lines, the goods select and the
// pairing of every entered cell with the one goods record of its power.
//
// Cells are addressed as the window's grid shows them: row 0 and column 0
// are the labels, rows 1..121 the spheres 0.00..30.00, columns 1..25 the
// cylinders 0.00..6.00 (steps of 0.25), row 122 and column 26 the totals.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace Jp {

inline constexpr int kRowCount = 123;
inline constexpr int kColCount = 27;
inline constexpr int kLastSphereRow = 121;
inline constexpr int kLastCylinderCol = 25;
inline constexpr int kTotalsRow = 122;
inline constexpr int kTotalsCol = 26;
inline constexpr int kMaxSphereIndex = 120;
inline constexpr int kMaxCylinderIndex = 24;
inline constexpr double kStep = 0.25;

// The four sign quadrants, as the radio buttons and goods.jplx write them;
// the character before "/" is the sphere's sign, the one after it the
// cylinder's. "-/-" is the one chosen at start.
inline const QString kPlusPlus = QStringLiteral("+/+");
inline const QString kMinusMinus = QStringLiteral("-/-");
inline const QString kPlusMinus = QStringLiteral("+/-");
inline const QString kMinusPlus = QStringLiteral("-/+");
const QStringList& Quadrants();
QChar SphereSign(const QString& quadrant);
QChar CylinderSign(const QString& quadrant);

// The modes of the picker (JpMode).
inline const QString kPurchase = QStringLiteral("进货");
inline const QString kWholesale = QStringLiteral("批发");
inline const QString kOpening = QStringLiteral("镜片期初");
inline const QString kStockCount = QStringLiteral("镜片盘点");

// Texts the picker shows.
inline const QString kStockMark = QStringLiteral("：");
inline const QString kCornerText = QStringLiteral("球/柱");
inline const QString kTotalsText = QStringLiteral("合计：");
inline const QString kNoEntryText = QStringLiteral("请录入镜片的数量。");
inline const QString kNotNumberText = QStringLiteral("请输入数字。");
// A count of the shelf is never below zero.
inline const QString kNegativeCountText = QStringLiteral("实际数量不能小于零。");
inline const QString kOpeningFormatText = QStringLiteral("请输入镜片的期初库存和期初成本单价，格式为：数量*成本单价。");
inline const QString kChooseProductText = QStringLiteral("请先选择品名，折射率，膜层情况等。");
inline const QString kDealNotNumberText = QStringLiteral("数量和价格请输入数字。");
// Two goods records of the chosen product share one power: the quantity of
// that cell would go to each of them.
inline const QString kPowerNotUniqueText =
    QStringLiteral("所选条件下同一度数有多个商品，请再选择品名，折射率，膜层情况等。");
// The goods records of that power are lots of one product: the lot chooses.
QString LotNotChosenText(const QStringList& lots);

// A magnitude as the goods columns qgd and sgd store it and as the labels
// show it: at least two decimals ("0.00", "1.25", "10.50").
QString MagnitudeText(double magnitude);
// sign followed by MagnitudeText ("-0.00", "+1.50").
QString PowerLabel(QChar sign, double magnitude);
// The label of a row or column without its sign ("-1.50" -> "1.50").
QString LabelMagnitude(const QString& label);

struct Cell {
    int row = -1;
    int col = -1;
    bool valid() const { return row >= 0 && col >= 0; }
    bool operator==(const Cell&) const = default;
};

// The cell of a signed sphere and cylinder in a quadrant: each power's sign
// must be the quadrant's (a zero power fits either sign), its magnitude on
// the 0.25 grid within 0..30 (sphere) and 0..6 (cylinder). An invalid cell
// otherwise.
Cell CellOfPower(const QString& quadrant, double sphere, double cylinder);
struct Power {
    double sphere = 0;
    double cylinder = 0;
};
// The signed powers of a cell of rows 1..121, columns 1..25 in a quadrant.
Power PowerOfCell(const QString& quadrant, int row, int col);
// The CellValues name of a cell: sphere index "*" cylinder index ("5*2").
QString CellKey(int row, int col);

// The index of a goods magnitude text (qgd or sgd) on the grid: the text
// divided by 0.25 when that is a whole number, up to maxIndex. -1 when the
// text is not a number, is negative, lies off the 0.25 grid or beyond the
// matrix: such a record has no cell of its own (it is never shown in the
// cell of another power).
int MagnitudeIndex(const QString& text, int maxIndex);
// The cell of a goods record by its qgd and sgd; invalid when it has none.
Cell CellOfGoods(const QString& qgd, const QString& sgd);

// What a cell holds.
bool IsStockText(const QString& text);
// Not empty and not a stock text: typed, written by the range entry or
// proposed by the replenishment.
bool IsEntry(const QString& text);
// A decimal number as the user types it (blanks around it allowed); an
// empty text is no number.
bool IsNumber(const QString& text);
double Number(const QString& text);

// The 123 x 27 texts of the grid.
class Matrix {
public:
    Matrix();
    const QString& at(int row, int col) const { return m_cells[row * kColCount + col]; }
    void set(int row, int col, const QString& text) { m_cells[row * kColCount + col] = text; }
    // Corner, totals heads and the power labels of the quadrant; the cells
    // stay as they are.
    void Label(const QString& quadrant);
    QString Quadrant() const { return m_quadrant; }
    // Any entry in rows 1..121, columns 1..25.
    bool HasEntry() const;

private:
    QList<QString> m_cells;
    QString m_quadrant;
};

// A rectangle of cells, both ends included.
struct Block {
    int top = 1, left = 1, bottom = 1, right = 1;
};

// The range entry: for every cell of the block, quantity and price both
// given: quantity "*" price; price alone: a non-empty cell keeps its first
// piece and takes the price, an empty cell stays empty; no price: the cell
// becomes the quantity (an empty quantity empties it).
void RangeEntry(Matrix& m, const Block& block, const QString& quantity, const QString& price);

// Running totals over rows 1..121, columns 1..25 (entries only): the first
// piece adds to the quantity; a two-piece entry adds quantity x price.
struct Totals {
    double quantity = 0;
    double amount = 0;
};
Totals RunningTotals(const Matrix& m);
// Writes the row sums into column 26, the column sums into row 122 and
// their sum into the corner cell (122, 26).
void FillTotals(Matrix& m);
// Empties every cell of rows 1..122, columns 1..26.
void ClearCells(Matrix& m);

// The deal amount: every cell of rows 1..122, columns 1..26 with exactly two
// pieces adds quantity x price. A piece that is not a number stops it at
// that cell (bad).
struct DealAmount {
    bool ok = true;
    double amount = 0;
    Cell bad;
};
DealAmount ComputeDealAmount(const Matrix& m);

// The product: the seven attribute fields.
struct Attributes {
    QString pm;   // 品名
    QString zsl;  // 折射率
    QString mcqk; // 膜层情况
    QString xjg;  // 下加光
    QString hd;   // 弧度
    QString hsl;  // 含水量
    QString cls;  // 类别 (goods.class)
    QString lot;  // 批号 (goods.spph): one lot of a product that keeps several
};
// The clauses that restrict goods to the product (each begins " and ").
// With a class: one equality per filled field. Without: equality for each
// filled attribute, and "empty or null" for each empty one.
QString ProductCondition(const Attributes& a);
// " and goods.jplx='-/-'" (stock and replenishment).
QString QuadrantClause(const QString& quadrant);

// The ExtraCondition of an attribute picker ("品名选择", "折射率选择",
// "膜层情况选择", "下加光选择", "弧度选择", "含水量选择"): its base
// condition and a like clause per filled field it looks at.
QString AttributePickCondition(const QString& chooseMode, const Attributes& a);

// One row of the stock or replenishment query: the power and the number
// to show (stock, opening stock or proposal) as the server wrote it.
struct PowerValue {
    QString qgd;
    QString sgd;
    QString value;
};

// The stock select. storeName: the store to count (empty: all stores).
QString StockSql(const QString& storeName, const Attributes& a, const QString& quadrant);
// The column the stock display shows: qckcnumber in "镜片期初", else kcnumber.
QString StockColumn(const QString& mode);
// Writes "：" + value into the cell of each row that holds no entry; a
// stock of 0 empties it. Rows without a cell of their own are skipped.
void ApplyStock(Matrix& m, const QList<PowerValue>& rows);

// The replenishment select: powers whose stock over all stores is below the
// lower limit, with the upper limit less that stock as tznumber; the lower
// limit stands in for an upper one that is missing or below it, so that a
// proposal is never below zero.
QString ReplenishSql(const Attributes& a, const QString& quadrant);
// Writes each proposal into its cell when that cell is empty; "0", an
// empty value or one below zero leaves it empty.
void ApplyReplenishment(Matrix& m, const QList<PowerValue>& rows);

// OK before the goods are read: the CellValues lines and the goods select,
// or the message that stops it (with the cell to make current).
struct OkPlan {
    QString message; // empty when the plan may run
    Cell bad;
    QStringList cellValues;
    QString sql;
    QList<Cell> cells; // the entered cells, in visiting order
};
OkPlan PlanOk(const Matrix& m, const QString& mode, const QString& quadrant, const Attributes& a);

// One entered cell with the goods record of its power: what the picker
// hands back, one per goods record of ResultSet.
struct Pick {
    QHash<QString, QString> goods; // every column of the goods record, as text
    int sphereIndex = 0;           // row - 1
    int cylinderIndex = 0;         // column - 1
    QString entry;                 // the CellValues value: "2", "2*85"
    QString quantity;              // its first piece
    QString price;                 // its second piece ("" when none)
};
// Pairs the goods records (ordered by number) with the CellValues lines.
// When two records share one entered power the pairing fails: *bad names
// that power's cell and nothing is paired.
QList<Pick> PairGoods(const QList<QHash<QString, QString>>& goods, const QStringList& cellValues, Cell* bad);
// The lots (spph) of the goods records at cell, when they differ; empty
// when they do not (two records of one power that no lot tells apart).
QStringList LotsAt(const QList<QHash<QString, QString>>& goods, const Cell& cell);

// The entered cells that no goods record was paired with, in visiting
// order, and the message that names their powers (empty when every entered
// cell found its goods).
QList<Cell> UnpairedCells(const QList<Cell>& entered, const QList<Pick>& picks);
QString UnpairedPowersText(const Matrix& m, const QList<Cell>& cells);

// The window caption of a mode. openerCaption: the opening-balances
// window's caption ("镜片期初").
QString CaptionOf(const QString& mode, const QString& storeName, const QString& openerCaption);
inline const QString kDesignCaption = QStringLiteral("镜片/隐形眼镜批量选择");
inline const QString kPrintHint = QStringLiteral("       【提示：打印时可按住鼠标左键选择一个区域进行打印。】");

// The value of key in name=value lines ("" when missing).
QString LineValue(const QStringList& lines, const QString& key);

} // namespace Jp
