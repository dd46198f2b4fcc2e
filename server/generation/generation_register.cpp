/*
 * Registers the draft-making, closing, rebuild and customer purge methods under their wire names,
 * each wrapped in a rights check before it reaches the session's method table. Some methods get a
 * fixed right name through NeedingRight. The others get a wrapper that WriterRights::ForDraftMaker
 * builds from the method's own name.
 */
#include "closing.h"
#include "draftframe.h"
#include "session/methods.h"
#include "users/rights.h"
#include "posting/writerrights.h"

void RegisterGenerationMethods()
{
    // A draft made from a report or an order is a document of its kind: it
    // needs the right to enter that document.
    const QString purchase = QStringLiteral("进货单录入权限");
    // The purchase constant is shared with makejhd_checkinfo, so changing it changes the right
    // both methods need.
    RegisterMethod(QStringLiteral("makejhd_query"), NeedingRight(purchase, makejhd_query));
    RegisterMethod(QStringLiteral("makedbd_query"), NeedingRight(QStringLiteral("同价调拨单录入权限"), makedbd_query));
    RegisterMethod(QStringLiteral("makejhthd_query"), NeedingRight(QStringLiteral("进货退货单录入权限"), makejhthd_query));
    RegisterMethod(QStringLiteral("maketjd_query"), NeedingRight(QStringLiteral("商品调价单录入权限"), maketjd_query));
    // ForDraftMaker receives the same name the method is registered under. When adding or renaming
    // one of these lines, keep the two strings equal, or the wrapper works from another method's
    // name.
    RegisterMethod(QStringLiteral("makexsdd_query"), WriterRights::ForDraftMaker(QStringLiteral("makexsdd_query"), makexsdd_query));
    RegisterMethod(QStringLiteral("makejhdd_query"), WriterRights::ForDraftMaker(QStringLiteral("makejhdd_query"), makejhdd_query));
    RegisterMethod(QStringLiteral("pypk_qdetail"), WriterRights::ForDraftMaker(QStringLiteral("pypk_qdetail"), pypk_qdetail));
    RegisterMethod(QStringLiteral("makeskd_query"), WriterRights::ForDraftMaker(QStringLiteral("makeskd_query"), makeskd_query));
    RegisterMethod(QStringLiteral("makefkd_query"), WriterRights::ForDraftMaker(QStringLiteral("makefkd_query"), makefkd_query));
    // Unlike makejhdd_query, which goes through ForDraftMaker, this entry checks the fixed 进货订货
    // right.
    RegisterMethod(QStringLiteral("makejhdd_main"), NeedingRight(QStringLiteral("进货订货权限"), makejhdd_main));
    RegisterMethod(QStringLiteral("makejhd_checkinfo"), NeedingRight(purchase, makejhd_checkinfo));
    RegisterMethod(QStringLiteral("makexsd_checkinfo"), WriterRights::ForDraftMaker(QStringLiteral("makexsd_checkinfo"), makexsd_checkinfo));
    RegisterMethod(QStringLiteral("xsddtojhdd_checkinfo"), WriterRights::ForDraftMaker(QStringLiteral("xsddtojhdd_checkinfo"), xsddtojhdd_checkinfo));
    RegisterMethod(QStringLiteral("makeywdj_checkinfo"), WriterRights::ForDraftMaker(QStringLiteral("makeywdj_checkinfo"), makeywdj_checkinfo));
    RegisterMethod(QStringLiteral("makemb_query"), WriterRights::ForDraftMaker(QStringLiteral("makemb_query"), makemb_query));
    RegisterMethod(QStringLiteral("copydj"), WriterRights::ForDraftMaker(QStringLiteral("copydj"), copydj));
    // The closings and their undoing, the rebuild and the customer purge
    // with the rights of their windows; the rebuild for the super user.
    const QString closing = QStringLiteral("月结存权限");
    // yjc, fyj and njc all share the closing right through this one constant.
    RegisterMethod(QStringLiteral("yjc"), NeedingRight(closing, yjc));
    RegisterMethod(QStringLiteral("fyj"), NeedingRight(closing, fyj));
    RegisterMethod(QStringLiteral("njc"), NeedingRight(closing, njc));
    RegisterMethod(QStringLiteral("xtcj"), NeedingRight(QString(), xtcj));
    RegisterMethod(QStringLiteral("khclear"), NeedingRight(QStringLiteral("客户清理权限"), khclear));
}
