#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include "wire.h"

#include <functional>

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

// One staged row, typed: column 0 the document id, the texts of the
// columns up to the amount, then the increase, decrease and running
// balance; a column whose bit is not in present stays NULL.
struct StagedRow {
    static constexpr int kMaxColumns = 14;
    qlonglong id = 0;
    QString text[kMaxColumns];
    double amount[kMaxColumns] = {};
    quint32 present = 0;
    bool Has(int column) const { return present & (1u << column); }
    void SetText(int column, const QString& value)
    {
        text[column] = value;
        present |= 1u << column;
    }
    void SetAmount(int column, double value)
    {
        amount[column] = value;
        present |= 1u << column;
    }
};
// The columns of a kind's staged row: the first amount (the increase)
// and the width; the columns before the increase are texts.
int FirstAmountColumn(const Kind& kind);
int ColumnCount(const Kind& kind);
// A staged row as values, one per column of Columns(kind).
QVariantList Values(const StagedRow& row, const Kind& kind);

// The walk: the staged rows in order, each handed to sink (which may keep
// no reference to it). opening starts the running balance as it is (not
// cut); showZeroBalance false leaves out documents whose increase and
// decrease are both 0.
void Walk(const Wire::RowSet& lines, const Kind& kind, double opening, bool showZeroBalance, const std::function<void(const StagedRow&)>& sink);
// The same rows as values.
QList<QVariantList> Walk(const Wire::RowSet& lines, const Kind& kind, double opening, bool showZeroBalance);

} // namespace AccountStatement
