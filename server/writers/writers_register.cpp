#include "writers/Uwriters.h"
#include "writers/classtree.h"
#include "session/methods.h"
#include "writers/pointrecords.h"
#include "users/rights.h"
#include "posting/writerrights.h"

#include <QHash>

namespace {

// An opening value is written with the right of its entry window, named by
// the call's first argument.
MethodFn OpeningRightNeeded(MethodFn fn)
{
    return [fn = std::move(fn)](Session& s, const QStringList& args) {
        const QString right = WriterRights::OpeningWindows().value(args.value(0));
        // A window the writer does not know is refused as such.
        if (right.isEmpty())
            throw MethodError(WriterRights::UnknownWindowText(args.value(0)));
        return NeedingRight(right, fn)(s, args);
    };
}

// A single row a service window writes, with the right of that window: the
// SMS log and a setting check their own (Uwriteinfo.cpp, settingrights.h);
// the claim of the day's timed SMS is every session's. Any other window is
// refused as unknown.
MethodFn InfoRightNeeded(MethodFn fn)
{
    static const QHash<QString, QString> rights {
        { QStringLiteral("短信收发记录录入"), QString() },
        { QStringLiteral("系统配置信息录入"), QString() },
        { QStringLiteral("定时短信发送"), QString() },
    };
    return [fn = std::move(fn)](Session& s, const QStringList& args) {
        const auto it = rights.constFind(args.value(0));
        if (it == rights.constEnd())
            throw MethodError(WriterRights::UnknownWindowText(args.value(0)));
        return it->isEmpty() ? fn(s, args) : NeedingRight(*it, fn)(s, args);
    };
}

} // namespace

void RegisterWriterMethods()
{
    // A base record with the right of its list, a draft or template with
    // the right to enter its kind.
    RegisterWritingMethod(QStringLiteral("writeBaseinfo"),
                          WriterRights::Needing([](Session&, const QStringList& args) {
                              return WriterRights::BaseListRights(args.value(0), args.value(1));
                          }, writeBaseinfo));
    RegisterWritingMethod(QStringLiteral("writebegininfo"), OpeningRightNeeded(writebegininfo));
    RegisterWritingMethod(QStringLiteral("writecheckinfo"), WriterRights::Needing(WriterRights::DocumentWriterRights, writecheckinfo));
    // The save's rights as writecheckinfo's; the audit's, in the call.
    RegisterWritingMethod(QStringLiteral("writeshcheck"), WriterRights::Needing(WriterRights::DocumentWriterRights, writeshcheck));
    // Users, passwords and rights: for a user who may manage them.
    const QString users = QStringLiteral("用户管理权限");
    RegisterWritingMethod(QStringLiteral("writeuserinfo"), NeedingRight(users, writeuserinfo));
    RegisterWritingMethod(QStringLiteral("userright"), NeedingRight(users, userright));
    RegisterMethod(QStringLiteral("userpassword"), NeedingRight(users, userpassword));
    RegisterWritingMethod(QStringLiteral("copygz"), NeedingRight(QStringLiteral("工资管理权限"), copygz));
    RegisterWritingMethod(QStringLiteral("zyqd"), zyqd);
    // The rounding of residues rewrites figures of the books: the super
    // user's, as its menu item.
    RegisterWritingMethod(QStringLiteral("errorcl"), NeedingRight(QString(), errorcl));
    RegisterWritingMethod(QStringLiteral("writeinfo"), InfoRightNeeded(writeinfo));
    RegisterWritingMethod(QStringLiteral("copyqx"), NeedingRight(users, copyqx));
    RegisterWritingMethod(QStringLiteral("cardinout"), cardinout);
    RegisterWritingMethod(QStringLiteral("resetpoints"), resetpoints);
    RegisterWritingMethod(QStringLiteral("writeclasstree"), NeedingRight(QStringLiteral("类别树管理权限"), writeclasstree));
}
