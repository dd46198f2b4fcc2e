#include "maintenance.h"
#include "users/rights.h"

void RegisterMaintenanceMethods()
{
    // The system configuration, with its window's right.
    RegisterMethod(QStringLiteral("xtpz"), NeedingRight(QStringLiteral("系统配置权限"), xtpz));
    RegisterMethod(QStringLiteral("dckqdata"), dckqdata);
    // A backup, and what replaces a whole set: the backup's right, the
    // super user.
    RegisterMethod(QStringLiteral("backup"), NeedingRight(QStringLiteral("数据备份权限"), backup));
    RegisterMethod(QStringLiteral("restore"), NeedingRight(QString(), restore));
    RegisterMethod(QStringLiteral("drbeforedata"), NeedingRight(QString(), drbeforedata));
    // The exports, with the rights of the exchange windows: a package
    // carries the users and their rights.
    RegisterMethod(QStringLiteral("dcalldata"), NeedingRight(QStringLiteral("导出数据给分店"), dcalldata));
    RegisterMethod(QStringLiteral("fdtozb"), NeedingRight(QStringLiteral("导出数据给总部"), fdtozb));
    // The imports, with the rights of the exchange windows.
    RegisterMethod(QStringLiteral("dralldata"), NeedingRight(QStringLiteral("导入总部的数据"), dralldata));
    RegisterMethod(QStringLiteral("drfddata"), NeedingRight(QStringLiteral("导入分店的数据"), drfddata));
    // Head office's correction of the store a branch was taken in under, in
    // the window of that import.
    RegisterMethod(QStringLiteral("fdgck"), NeedingRight(QStringLiteral("导入分店的数据"), fdgck));
}
