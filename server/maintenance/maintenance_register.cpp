#include "maintenance.h"

void RegisterMaintenanceMethods()
{
    RegisterMethod(QStringLiteral("xtpz"), xtpz);
    RegisterMethod(QStringLiteral("dckqdata"), dckqdata);
    RegisterMethod(QStringLiteral("backup"), backup);
    RegisterMethod(QStringLiteral("restore"), restore);
    RegisterMethod(QStringLiteral("drbeforedata"), drbeforedata);
    RegisterMethod(QStringLiteral("dcalldata"), dcalldata);
    RegisterMethod(QStringLiteral("fdtozb"), fdtozb);
    RegisterMethod(QStringLiteral("dralldata"), dralldata);
    RegisterMethod(QStringLiteral("drfddata"), drfddata);
}
