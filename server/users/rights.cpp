/*
 * Decides whether the session's user holds a named right by reading that user's grant row, joined
 * from userright, rightinfo and userinfo. The super user skips the lookup. HasRight and
 * HasRightParam both go through GrantRow and differ only in also handing back f_param.
 * NeedingRight wraps a method so that the check runs before each call. The audit helpers turn a
 * document type into the right names that PostingRightRefusal checks in turn.
 */
#include "users/rights.h"

#include "session/methods.h"
#include "storage/statementcache.h"

namespace {

const QString SuperUser = QStringLiteral("超级用户");

// ifhave and f_param of the user's grant row of the right; false when none.
bool GrantRow(Session& session, const QString& rightName, QString* ifhave, QString* param)
{
    // When a user has several grant rows for one right, the one with the lowest userright.id
    // decides.
    DirectQuery q(session.db,
        QStringLiteral("select userright.ifhave, userright.f_param from rightinfo, userright, userinfo "
                       "where userright.userid=userinfo.id and userright.rightid=rightinfo.id "
                       "and userinfo.name=? and rightinfo.name=? order by userright.id limit 1"));
    if (!q.exec({ session.SessionUser, rightName }))
        throw MethodError(q.lastError());
    // next() is false both when there is no row and when the query failed, and failed() tells the
    // two apart, so a database error throws instead of reading as "no grant".
    if (!q.next()) {
        if (q.failed())
            throw MethodError(q.lastError());
        return false;
    }
    *ifhave = q.value(0).toString();
    *param = q.value(1).toString();
    return true;
}

} // namespace

bool HasRight(Session& session, const QString& rightName)
{
    if (session.SessionUser == SuperUser)
        return true;
    QString ifhave, param;
    if (!GrantRow(session, rightName, &ifhave, &param))
        return false;
    // Only the exact text "true" grants the right; any other ifhave, including an empty one,
    // refuses it.
    return ifhave == QLatin1String("true");
}

MethodFn NeedingRight(const QString& rightName, MethodFn fn)
{
    return [rightName, fn = std::move(fn)](Session& s, const QStringList& args) {
        // The check runs at each call, not when the method is wrapped, so rights changed later
        // take effect on the next call.
        if (rightName.isEmpty() ? s.SessionUser != SuperUser : !HasRight(s, rightName))
            throw MethodError(rightName.isEmpty() ? QStringLiteral("只有超级用户才有此项操作的权限。")
                                                  : QStringLiteral("对不起，您没有此项操作的权限（%1）。").arg(rightName));
        return fn(s, args);
    };
}

bool HasRightParam(Session& session, const QString& rightName, QString& param)
{
    if (session.SessionUser == SuperUser) {
        param = QStringLiteral("0");
        return true;
    }
    QString ifhave;
    param.clear();
    // param keeps f_param even when ifhave refuses the right, and ends empty only when no row
    // exists.
    if (!GrantRow(session, rightName, &ifhave, &param)) {
        param.clear();
        return false;
    }
    return ifhave == QLatin1String("true");
}

QString AuditRightName(const QString& djtype)
{
    // For example "采购单" gives "采购单审核权限".
    if (djtype == QStringLiteral("零售单") || djtype == QStringLiteral("批发单"))
        return QStringLiteral("销售单审核权限");
    return djtype + QStringLiteral("审核权限");
}

QString PostingRightRefusal(Session& session, const QString& djtype, const QString& dotype)
{
    QStringList rights { AuditRightName(djtype) };
    if (dotype == QStringLiteral("反冲"))
        rights << QStringLiteral("红字反冲权限");
    // The rights are checked in order, so a reversal lacking both reports the audit right.
    for (const QString& right : rights)
        if (!HasRight(session, right))
            return QStringLiteral("对不起，您没有此项操作的权限（%1）。").arg(right);
    return QString();
}
