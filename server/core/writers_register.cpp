/*
 * Binds method names to their handlers; some handlers are wrapped by NeedingRight with the text of
 * a right.
 */
#include "Uwriters.h"
#include "classtree.h"
#include "methods.h"
#include "pointrecords.h"
#include "posting/rights.h"

void RegisterWriterMethods()
{
    RegisterWritingMethod(QStringLiteral("writeBaseinfo"), writeBaseinfo);
    RegisterWritingMethod(QStringLiteral("writebegininfo"), writebegininfo);
    RegisterWritingMethod(QStringLiteral("writecheckinfo"), writecheckinfo);
    // Users, passwords and rights: for a user who may manage them.
    const QString users = QStringLiteral("用户管理权限");
    RegisterWritingMethod(QStringLiteral("writeuserinfo"), NeedingRight(users, writeuserinfo));
    RegisterWritingMethod(QStringLiteral("userright"), NeedingRight(users, userright));
    // userpassword is registered through RegisterMethod rather than RegisterWritingMethod.
    RegisterMethod(QStringLiteral("userpassword"), NeedingRight(users, userpassword));
    RegisterWritingMethod(QStringLiteral("copygz"), copygz);
    RegisterWritingMethod(QStringLiteral("zyqd"), zyqd);
    RegisterWritingMethod(QStringLiteral("errorcl"), errorcl);
    RegisterWritingMethod(QStringLiteral("writeinfo"), writeinfo);
    RegisterWritingMethod(QStringLiteral("copyqx"), NeedingRight(users, copyqx));
    RegisterWritingMethod(QStringLiteral("cardinout"), cardinout);
    // resetpoints is registered here with no NeedingRight wrapper.
    RegisterWritingMethod(QStringLiteral("resetpoints"), resetpoints);
    // The class tree writer is wrapped with a right of its own, not the user-management one.
    RegisterWritingMethod(QStringLiteral("writeclasstree"), NeedingRight(QStringLiteral("类别树管理权限"), writeclasstree));
}
