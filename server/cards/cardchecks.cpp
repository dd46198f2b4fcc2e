/*
 * Decides whether a stored-value card top-up or spend may go ahead, returning an empty string to
 * allow it or a refusal text to stop it. The checks run in a fixed order: the right, then the
 * amount's range, sign and cents, then the session date and the current month's start.
 */
#include "cards/cardchecks.h"

#include "records/Urecord.h"
#include "records/datecheck.h"
#include "records/doclinerules.h"
#include "session/methods.h"
#include "users/rights.h"

#include <QSqlQuery>

namespace CardChecks {

QString Refusal(Session& s, bool topUp, const QString& amountText)
{
    const QString right = topUp ? QStringLiteral("储值卡充值权限") : QStringLiteral("储值卡消费权限");
    if (!HasRight(s, right))
        return QStringLiteral("对不起，您没有此项操作的权限（%1）。").arg(right);
    const QString move = topUp ? QStringLiteral("储值卡充值") : QStringLiteral("储值卡消费");
    bool ok = false;
    const double amount = amountText.trimmed().toDouble(&ok);
    if (!ok)
        return QString(); // no number: the move itself fails on it
    CheckFigure(amount); // beyond what the books hold: FigureRangeError
    // Written as a negated comparison so a NaN is refused here along with zero and negatives.
    if (!(amount > 0))
        return move + QStringLiteral("的金额必须大于零。");
    if (!WholeCents(amount))
        return QStringLiteral("金额【%1】不是整分的金额，金额只能录入到分。").arg(amountText.trimmed());
    const QString day = s.SessionDate;
    // An empty session date is refused without asking IsAcceptableDate.
    if (day.isEmpty() || !IsAcceptableDate(QStringLiteral("rq"), day))
        return QStringLiteral("当前日期不是有效的日期，不能进行") + move + QStringLiteral("。");
    QSqlQuery q = RunSql(s.db, QStringLiteral("select qsdate from monthtable where yf='本月' order by id limit 1"));
    // Dates are compared as strings, so this holds only while both share one fixed-width format;
    // with no matching month row the check is skipped.
    if (q.next() && day < q.value(0).toString())
        return QStringLiteral("当前日期小于本月的起始日期，不能进行") + move + QStringLiteral("，请调整当前日期后再操作。本月的起始日期是：")
            + q.value(0).toString();
    return QString();
}

} // namespace CardChecks
