#include "Uwriters.h"
#include "methods.h"

void RegisterWriterMethods()
{
    RegisterWritingMethod(QStringLiteral("writeBaseinfo"), writeBaseinfo);
    RegisterWritingMethod(QStringLiteral("writebegininfo"), writebegininfo);
    RegisterWritingMethod(QStringLiteral("writecheckinfo"), writecheckinfo);
    RegisterWritingMethod(QStringLiteral("writeuserinfo"), writeuserinfo);
    RegisterWritingMethod(QStringLiteral("userright"), userright);
    RegisterWritingMethod(QStringLiteral("copygz"), copygz);
    RegisterWritingMethod(QStringLiteral("zyqd"), zyqd);
    RegisterWritingMethod(QStringLiteral("errorcl"), errorcl);
    RegisterWritingMethod(QStringLiteral("writeinfo"), writeinfo);
    RegisterWritingMethod(QStringLiteral("copyqx"), copyqx);
    RegisterWritingMethod(QStringLiteral("cardinout"), cardinout);
}
