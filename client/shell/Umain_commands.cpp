// Commands of the main window that do one business action through a server
// method: the purchase order for the goods whose stock went below zero.
#include "Udata.h"
#include "Uerror.h"
#include "Umain.h"
#include "openers.h"

void TFmain::N197Click()
{
    if (!CheckRight(QStringLiteral("进货订货权限"), true))
        return;
    const QString reply = ::data->Call(QStringLiteral("makejhdd_main"));
    if (reply == QLatin1String("false")) {
        ShowMessage(QStringLiteral("对不起，没有负库存的商品。"), kInfoCaption);
        return;
    }
    WindowFields fields { { QStringLiteral("DocEntryName"), QStringLiteral("进货订单录入") },
                          { QStringLiteral("DocAction"), QStringLiteral("修改") },
                          { QStringLiteral("DocId"), QString::number(reply.toLongLong()) } };
    OpenWindow(QStringLiteral("TFwcheck"), fields);
}
