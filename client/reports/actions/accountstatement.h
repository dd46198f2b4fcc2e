#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include "wire.h"

// The reconciliation statement of one customer or supplier, without a
// window: which of the four statements a customer gets, the reads, and the
// walk over the period's document lines that stages the rows (document
// lines, "打折", "付款" and "收款" rows, the running balance).
namespace AccountStatement {

struct Kind {
    bool receivable = true;
    bool byClass = false;
    // "应收对帐查询", "应收对帐按类查询", "应付对帐查询" or "应付对帐按类查询".
    QString Name() const;
};
// Retail and wholesale customers get the receivable statement, everyone
// else the payable one; byClass as the report window's setting.
Kind KindOf(const QString& classPath, bool byClass);

// The staged fields in their order ("id INTEGER", "rq TEXT" …): the goods
// number and name, or the goods class in the by-class kinds.
QStringList Columns(const Kind& kind);

// Every audited line of the period, gifts, borrowing and orders left out,
// in date and document order (one row per document, goods class and price
// in the by-class kinds).
QString LinesStatement(const Kind& kind, const QString& customerId, const QString& from, const QString& to);

// The staged rows, one value per column of Columns(kind). opening starts
// the running balance as it is (not cut); showZeroBalance false leaves out
// documents whose increase and decrease are both 0.
QList<QVariantList> Walk(const Wire::RowSet& lines, const Kind& kind, double opening, bool showZeroBalance);

} // namespace AccountStatement
