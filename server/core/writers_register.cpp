#include "Uwriters.h"
#include "methods.h"

void RegisterWriterMethods()
{
    RegisterMethod(QStringLiteral("writeBaseinfo"), writeBaseinfo);
    RegisterMethod(QStringLiteral("writebegininfo"), writebegininfo);
    RegisterMethod(QStringLiteral("writecheckinfo"), writecheckinfo);
    RegisterMethod(QStringLiteral("writeuserinfo"), writeuserinfo);
    RegisterMethod(QStringLiteral("userright"), userright);
    RegisterMethod(QStringLiteral("copygz"), copygz);
    RegisterMethod(QStringLiteral("zyqd"), zyqd);
    RegisterMethod(QStringLiteral("errorcl"), errorcl);
    RegisterMethod(QStringLiteral("writeinfo"), writeinfo);
    RegisterMethod(QStringLiteral("copyqx"), copyqx);
    RegisterMethod(QStringLiteral("cardinout"), cardinout);
}
