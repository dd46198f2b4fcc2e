#include "maintenance.h"
#include "posting/rights.h"

void RegisterMaintenanceMethods()
{
    RegisterMethod(QStringLiteral("xtpz"), xtpz);
    RegisterMethod(QStringLiteral("dckqdata"), dckqdata);
    // A backup, and what replaces a whole set: the backup's right, the
    // super user.
    RegisterMethod(QStringLiteral("backup"), NeedingRight(QStringLiteral("数据备份权限"), backup));
    RegisterMethod(QStringLiteral("restore"), NeedingRight(QString(), restore));
    RegisterMethod(QStringLiteral("drbeforedata"), NeedingRight(QString(), drbeforedata));
    RegisterMethod(QStringLiteral("dcalldata"), dcalldata);
    RegisterMethod(QStringLiteral("fdtozb"), fdtozb);
    // The imports, with the rights of the exchange windows.
    RegisterMethod(QStringLiteral("dralldata"), NeedingRight(QStringLiteral("导入总部的数据"), dralldata));
    RegisterMethod(QStringLiteral("drfddata"), NeedingRight(QStringLiteral("导入分店的数据"), drfddata));
}
