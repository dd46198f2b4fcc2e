#pragma once
// The opening-balances window without its widgets: the eight kinds of
// opening balances, their captions and selects, the operator's store scope,
// the number texts of the grid, the status-bar totals, the texts sent to
// writebegininfo and what a row shows after an edit.
#include "shell/metadata.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace Opening {

inline const QString kStock = QStringLiteral("期初库存商品录入");
inline const QString kDebts = QStringLiteral("期初应收应付款录入");
inline const QString kSpending = QStringLiteral("期初客户消费金额录入");
inline const QString kCash = QStringLiteral("现金银行期初录入");
inline const QString kAssets = QStringLiteral("固定资产期初录入");
inline const QString kPrepaid = QStringLiteral("待摊费用期初录入");
inline const QString kBorrowedIn = QStringLiteral("期初借进商品录入");
inline const QString kLentOut = QStringLiteral("期初借出商品录入");

enum class Kind { Stock, Debts, Spending, Subject, BorrowedIn, LentOut, Unknown };
Kind KindOf(const QString& mode);
const QStringList& Modes();

// ---- captions
QString StockCaption(const QString& storeName); // empty name: all stores
// Outside stock mode: the mode without "录入".
QString ModeCaption(const QString& mode);
// The print layout: the mode without its last two characters + "打印".
QString PrintName(const QString& mode);

// ---- selects
// A three-part efname ("name,customerid,id") stands for its first part.
QString FieldExpression(const QString& efname);
QString SubjectSql(const QString& mode, const QString& table, const QList<WritesetRow>& fields);
// afterAdd: the list read after an addition leaves out the rows of the
// other direction.
QString BorrowedSql(Kind kind, bool afterAdd = false);
// The stock of one store (storeId) or of all stores summed (empty); the
// query command's order: the conditions, then the scope.
QString StockQuerySql(const QString& storeId, const QString& conditions, const QString& scope);
// After a store change: the scope, then the conditions.
QString StoreChangeSql(const QString& storeId, const QString& scope, const QString& conditions);
QString ScanSql(const QString& storeId, const QString& conditions);
// The customer query of the receivables and spending modes.
QString CustomerSql(bool spending, const QList<WritesetRow>& fields, const QStringList& conditions);
// " and " + each condition.
QString JoinConditions(const QStringList& conditions);

// The operator's store scope: " (storeid=1 or storeid=2)" for the stores
// of the user's list that exist (names compared without regard to case);
// empty for a user without a list. A list naming no existing store gives
// " (1=0)": such a user sees no stock.
QString StoreScope(const QString& userStores, const QList<QPair<QString, QString>>& stores /* id, name */);
// The scope joined to a select: " and " when it has a where, else " where ".
QString WithScope(const QString& sql, const QString& scope);
QString UserSql(const QString& operatorName);

// ---- numbers
// How a fill writes a field: the first fill and the fill after a store
// change cut floating values to two decimals; later fills write them whole.
enum class Fill { First, StoreChange, Later };
QString FieldText(const QVariant& value, bool floating, Fill fill);
// The computed unit cost of a row: money / quantity, "0" when the quantity
// is 0; rounded half to even to cents except in the first fill.
QString CostText(double money, double quantity, Fill fill);
double RoundCents(double value);
// The shortest decimal text (up to 15 significant digits).
QString Shortest(double value);

// ---- the computed column of a mode ("期初成本价", "成本单价"; "" when none)
QString ComputedCaption(Kind kind);

// ---- totals: each panel's label and the caption of the column it sums
struct TotalPanel {
    QString label;
    QString caption;
};
QList<TotalPanel> TotalPanels(Kind kind);
QString PanelText(const TotalPanel& panel, double sum);

// ---- after a stock edit: the row's new quantity, cost and amount texts
struct StockFinish {
    QString quantity; // empty: the cell keeps its text
    QString cost;
    QString amount;
};
// q: the quantity used (typed, or the row's own); v: the value typed.
StockFinish FinishStock(bool quantityTyped, double q, double v, bool directAmount);
QString PipeText(const QStringList& items);

} // namespace Opening
