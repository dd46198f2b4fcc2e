#pragma once
#include "wire.h"

#include <QList>
#include <QString>
#include <QStringList>

class ClientDataSet;

// What the record picker composes without a window: the list query of a
// chooser, the tree filter, the query of the query button, the pick, the
// rows of the grid, and the statements of its actions.
//
// Every condition is joined to a select in brackets, " where (c)" or
// " and (c)", so that a condition holding an "or" never reaches past the
// conditions before it (the operator's customer scope above all); typed and
// read values reach the SQL only as quoted literals.

// ---- chooser modes

// 零售客户选择, 批发客户选择, 供货商选择 and 往来客商选择, the list of
// customers and suppliers alike: one tree, one behaviour.
bool IsCustomerChooser(const QString& mode);
bool IsLensAttributeChooser(const QString& mode); // 品名选择 ... 下加光选择
// The column a lens attribute list picks by (pm, mcqk, ...); empty otherwise.
QString LensAttributeColumn(const QString& mode);
// The t_blob tree of a chooser; empty for a chooser without one.
QString ChooserTreeName(const QString& mode);
// True when the list stays empty at show until a tree node or a condition.
bool ChooserWaitsForCondition(const QString& mode);
// The order after a tree node is chosen.
QString ChooserNodeOrder(const QString& mode, bool pickCountOrder);
// The kind of a list: the chooser name without its last two characters.
QString ChooserKind(const QString& mode);

// ---- SQL pieces

// " and (condition)" when sql has its own where clause (one outside
// parentheses and quotes), else " where (condition)".
QString AppendCondition(const QString& sql, const QString& condition);
// An id read from a grid or given by an opener: the text itself when it is
// a whole number, else a quoted literal.
QString SqlIdText(const QString& id);
// The operator's customer scope (userinfo.customer, parts joined by "|") as
// one condition; empty when the scope is empty or names no class at all.
// Empty pieces are passed over: they would match every customer.
QString CustomerScopeCondition(const QString& scope);

// The parts of a chooser's list query.
struct ChooseListInput {
    QString mode;
    QStringList selectExpressions; // efname of every "查询结果" row, in ord order
    QStringList selectCaptions;    // cfname of the same rows (the pick counter is "选择次数")
    QString tableName;
    QString pickStyle;
    QString stockStoreId;     // already cleared when the operator may not see stock
    bool zeroStockHidden = false; // the option, already off for ChooseParam "进货"
    bool pickCountOrder = false;
    QString customerScope;    // only for the customer choosers and another operator than the super user
    QString extraCondition;
    QString chooseParam;
};

struct ChooseListSql {
    QString baseSql; // without the opener's condition, tree filter and order
    QString sql;     // the list query at show
    bool fillNow = false; // the list is filled at show
};

// Goods listed with ticks and the stock column of a store.
bool GoodsMultiPick(const QString& mode, const QString& pickStyle);
bool GoodsStockMode(const QString& mode, const QString& pickStyle, const QString& stockStoreId);

// A select expression of a "查询结果" row: of a three-part efname only the
// first part.
QString SelectExpression(const QString& efname);

ChooseListSql ComposeChooseList(const ChooseListInput& in);

// The list of a tree node: BaseSql, the node's path and the node order.
QString ChooseTreeFilterSql(const QString& baseSql, const QString& classPath, const QString& mode, bool pickCountOrder);
// The list of the query button: BaseSql, every condition, the mode's order.
QString ChooseQuerySql(const QString& baseSql, const QStringList& conditions, const QString& mode);
// The dialog mode of the query button; empty when the list has none.
QString ChooseQueryDialogMode(const QString& mode);

// The ResultSet select of a pick. id: column 0 of the current row;
// pickedIds: the ticked goods; listSql: the list's current query; value:
// column 1 of the current row (lens attribute lists). Empty when nothing is
// to be read (a multi-pick without ticks).
QString ChoosePickSql(const QString& mode, const QString& tableName, const QString& pickStyle, const QString& id,
                      const QStringList& pickedIds, const QString& listSql, const QString& value);

// The pick counter: ticking counts down, unticking up.
QString PickCounterSql(const QString& id, bool ticked);

// ---- the grid

// A value as the grid shows it: a float whose text has one "." cut (not
// rounded) to two decimals; NULL empty.
QString GridText(const QVariant& value, Wire::ColumnType type);

// The cells of the grid rows from a list: hidden columns 0 .. k-1 take
// fields 0 .. k-1, column k the row number, columns k+1 on the next fields
// by position. The column headed "选否" shows "  √" for an id in pickedIds.
// An empty list gives one blank row.
QList<QStringList> ChooseGridRows(const Wire::RowSet& rows, int hiddenCount, const QStringList& headers,
                                  const QStringList& pickedIds);

// The prices of "价格选择": lsprice, price2, price3, price4 of the goods row,
// each when not NULL, each in full (no cut to two decimals).
QStringList PriceChoices(const Wire::RowSet& goods);

// ---- actions

// The customer kind of a class path: 零售客户, 批发客户 or 供货商 (the last
// of them the class contains wins); empty when none. withSlash: match
// "/零售客户" and so on.
QString CustomerKindOfClass(const QString& cls, bool withSlash = true);
// The kind the add button opens the record editor for: rootText and
// nodeText are those of the selected tree node (empty when none).
QString ChooseAddKind(const QString& mode, const QString& rootText, const QString& nodeText);

// One statement deleting the data-dictionary rows of the ids.
QString DictionaryDeleteSql(const QStringList& ids);
// The three statements that exchange the ids a and b of two values.
QStringList DictionaryMoveSql(const QString& a, const QString& b);

// One row of the stock distribution.
struct StockShare {
    qint64 goodsId = 0;
    QString storeName;
    double kcnumber = 0;
    bool hasCbjj = false;
    double cbjj = 0;
    double kcmoney = 0;
};
// Average cost kcmoney / kcnumber, cut to two decimals.
double CutCost(double kcmoney, double kcnumber);
// The store rows of a goods item (goodsid, storename, kcnumber, kcmoney)
// and the total row "全部仓库合计：".
QList<StockShare> StockDistribution(const Wire::RowSet& rows);
// Reads the stock of a goods item per store through ds and stages it as
// readtemp (id, storename, kcnumber, cbjj, kcmoney) for "商品分布查询".
void StageStockDistribution(ClientDataSet& ds, const QString& goodsId);
