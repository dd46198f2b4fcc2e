#include "closing.h"
#include "draftframe.h"
#include "core/methods.h"

void RegisterGenerationMethods()
{
    RegisterMethod(QStringLiteral("makejhd_query"), makejhd_query);
    RegisterMethod(QStringLiteral("makedbd_query"), makedbd_query);
    RegisterMethod(QStringLiteral("makejhthd_query"), makejhthd_query);
    RegisterMethod(QStringLiteral("maketjd_query"), maketjd_query);
    RegisterMethod(QStringLiteral("makexsdd_query"), makexsdd_query);
    RegisterMethod(QStringLiteral("makejhdd_query"), makejhdd_query);
    RegisterMethod(QStringLiteral("pypk_qdetail"), pypk_qdetail);
    RegisterMethod(QStringLiteral("makeskd_query"), makeskd_query);
    RegisterMethod(QStringLiteral("makefkd_query"), makefkd_query);
    RegisterMethod(QStringLiteral("makejhdd_main"), makejhdd_main);
    RegisterMethod(QStringLiteral("makejhd_checkinfo"), makejhd_checkinfo);
    RegisterMethod(QStringLiteral("makexsd_checkinfo"), makexsd_checkinfo);
    RegisterMethod(QStringLiteral("xsddtojhdd_checkinfo"), xsddtojhdd_checkinfo);
    RegisterMethod(QStringLiteral("makeywdj_checkinfo"), makeywdj_checkinfo);
    RegisterMethod(QStringLiteral("makemb_query"), makemb_query);
    RegisterMethod(QStringLiteral("copydj"), copydj);
    RegisterMethod(QStringLiteral("yjc"), yjc);
    RegisterMethod(QStringLiteral("fyj"), fyj);
    RegisterMethod(QStringLiteral("njc"), njc);
    RegisterMethod(QStringLiteral("xtcj"), xtcj);
    RegisterMethod(QStringLiteral("khclear"), khclear);
}
