#pragma once
#include "shell/metadata.h"

#include <QList>
#include <QString>
#include <QStringList>

// How the document browser composes the select of each of its lists: from
// the report definitions (readset), the fixed conditions of the list, the
// document-type filter, the operator's store and sales scope and the stored
// order. Plain functions, so that the statements can be checked without a
// window.
namespace CheckinfoSql {

// The eight lists.
inline const QString kDrafts = QStringLiteral("业务草稿");
inline const QString kTemplates = QStringLiteral("业务模板");
inline const QString kHistory = QStringLiteral("经营历程");
inline const QString kOpenPurchaseOrders = QStringLiteral("未处理进货订单");
inline const QString kOpenSalesOrders = QStringLiteral("未处理销售订单");
inline const QString kOpenRetailOrders = QStringLiteral("未处理零售订单");
inline const QString kDonePurchaseOrders = QStringLiteral("已处理进货订单");
inline const QString kDoneSalesOrders = QStringLiteral("已处理销售订单");

const QStringList& Modes();
bool IsMode(const QString& mode);
// The definition (readset rname) a list reads; empty for an unknown list.
QString DefinitionName(const QString& mode);
// The window caption of a list.
QString Caption(const QString& mode);
// The two executed-order lists keep their statement without an order
// clause (the base of the order query).
bool IsDoneOrders(const QString& mode);
// The drafts and the history are limited to the operator's scope, take a
// type filter and a stored order.
bool IsScoped(const QString& mode);

// "select " and the expression of each used result row (ifr "true", in ord
// order): an efname of exactly three comma-separated parts gives its first
// part, any other the whole text.
QString SelectList(const QList<ReadsetRow>& results);
// " from " and the tables of the "查询表名" rows, joined by ",".
QString FromList(const QList<ReadsetRow>& tables);
// The fixed text of a list after its from list; for the templates and the
// open orders it is complete (order clause included).
QString ModeConditions(const QString& mode, const QString& startDate, const QString& endDate, bool showReversed);
// " and maincheck.djtype='<kind>'" or "" for an empty kind.
QString TypeFilter(const QString& kind);

// The operator's scope as read from userinfo and store.
struct OperatorScope {
    bool restricted = false;       // not the super user and a userinfo row exists
    bool storeListed = false;      // userinfo.store is not empty
    QList<qint64> storeIds;        // ids of the listed stores that exist, in list order
    QString sell;                  // userinfo.sell
};
// The store part: documents of the listed stores and those that carry no
// store. Names that no store has are left out; when none of them exists
// only documents without a store remain.
QString StoreScope(const OperatorScope& scope);
// " and maincheck.djtype<>'批发单'" for "零售", "...'零售单'" for "批发".
QString SellScope(const OperatorScope& scope);

// The select that reads the user's row, and the one that reads the ids of
// the listed stores (names split at "|", each quoted).
QString UserSql(const QString& operatorName);
QString StoreIdsSql(const QStringList& names);

struct Inputs {
    QString mode, startDate, endDate, kindFilter;
    bool showReversed = true;
    QList<ReadsetRow> results;  // "查询结果" rows of the definition
    QList<ReadsetRow> tables;   // "查询表名" rows
    QString storedOrder;        // qstring of the "排序" row; empty when none
    OperatorScope scope;
};
struct Statement {
    QString sql;        // empty for an unknown list
    QString baseQuery;  // the executed-order lists: without the order clause
};
Statement Compose(const Inputs& in);

// The order query: the base statement narrowed by each condition and
// ordered by date and id.
QString OrderQuery(const QString& baseQuery, const QStringList& conditions);

// The documents whose amount is what the goods cost (their lines priced at
// purchase prices): a list shows it as "..." to an operator without the
// right to see costs, as their window hides their prices.
bool CostAmountKind(const QString& djtype);
inline const QString kMaskedAmount = QStringLiteral("...");

} // namespace CheckinfoSql
