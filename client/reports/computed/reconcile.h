#pragma once
#include <QHash>
#include <QString>
#include <QStringList>

// 应收对帐 and 应付对帐 without widgets: the fixed tail that closes the
// definition's open join, the balance brought forward and the amounts each
// document type stages.
namespace Reconcile {

struct Filters {
    QString number, name, cls, spelling;
};
// The select list that starts the statement.
QString Head(bool receivable);
// ") left outer join detailcheck … where" + the partners' classes and the
// filters, each quoted.
QString Tail(bool receivable, const Filters& f);
// The opening plus the moves strictly before start (only the opening
// without a start), per partner: fields id and the three sums.
QString BroughtForward(bool receivable, const QString& start, const Filters& f);
double BroughtForwardOf(bool receivable, double opening, double increase, double decrease);
// The staged columns in order ("name TYPE").
QStringList Columns(bool receivable);
// The movement columns a document of that type fills, with its amounts.
// Any other type adds what it moved the partner's balance by (increase,
// decrease) as an adjustment.
QHash<QString, double> Amounts(bool receivable, const QString& djtype, double cjmoney, double sfmoney, double hjje, double increase = 0,
                               double decrease = 0);
// " group by …" of the display.
QString DisplayGroup(bool receivable);

} // namespace Reconcile
