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
    static const QHash<QString, QString> rights {
        { QStringLiteral("期初库存商品录入"), QStringLiteral("期初库存商品录入权限") },
        { QStringLiteral("期初应收应付款录入"), QStringLiteral("期初应收应付录入权限") },
        { QStringLiteral("现金银行期初录入"), QStringLiteral("期初现金银行录入权限") },
        { QStringLiteral("固定资产期初录入"), QStringLiteral("期初固定资产录入权限") },
        { QStringLiteral("待摊费用期初录入"), QStringLiteral("期初待摊费用录入权限") },
        { QStringLiteral("期初借进商品录入"), QStringLiteral("期初借进商品录入权限") },
        { QStringLiteral("期初借出商品录入"), QStringLiteral("期初借出商品录入权限") },
        { QStringLiteral("期初客户消费金额录入"), QStringLiteral("期初客户消费金额录入权限") },
    };
    return [fn = std::move(fn)](Session& s, const QStringList& args) {
        const QString right = rights.value(args.value(0));
        // A window the writer does not know writes nothing.
        return right.isEmpty() ? fn(s, args) : NeedingRight(right, fn)(s, args);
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
    RegisterWritingMethod(QStringLiteral("writeinfo"), writeinfo);
    RegisterWritingMethod(QStringLiteral("copyqx"), NeedingRight(users, copyqx));
    RegisterWritingMethod(QStringLiteral("cardinout"), cardinout);
    RegisterWritingMethod(QStringLiteral("resetpoints"), resetpoints);
    RegisterWritingMethod(QStringLiteral("writeclasstree"), NeedingRight(QStringLiteral("类别树管理权限"), writeclasstree));
}
