// A document window whose link to the server broke after a save or an
// audit went out: the server may have done the work, and its answer is
// lost. The clerk is told the outcome is unknown and where to look once
// connected again, before the link message ends the program; a card move
// the save may have made the document's is neither given back nor
// promised back.
#include "Uwcheck.h"

#include "shell/Uerror.h"
#include "replywait.h"

QString CardMoveOfUnknownSaveText(const QString& card, const QString& amount, bool topUp)
{
    return QStringLiteral("卡号为：【") + card + QStringLiteral("】的储值卡") + (topUp ? QStringLiteral("充值") : QStringLiteral("消费"))
        + QStringLiteral("的【") + amount
        + QStringLiteral("】已随此单的保存发给应用服务器，此单是否已经保存不能确定，所以没有") + (topUp ? QStringLiteral("从此卡扣回") : QStringLiteral("退回此卡"))
        + QStringLiteral("。请重新进入系统后先在【业务草稿】中查找此单据（此单已保存时这笔") + (topUp ? QStringLiteral("充值") : QStringLiteral("消费"))
        + QStringLiteral("属于此单），再核对此卡的余额。");
}

void TFwcheck::SaveLinkLost()
{
    if (!ReplyWait::RequestSent())
        return; // nothing reached the server: the save failed, and the link message says why
    if (CardMark != 0)
        CardMarkSent = true;
    ShowMessage(kSaveOutcomeUnknownText);
}

void TFwcheck::AuditLinkLost()
{
    if (ReplyWait::RequestSent())
        ShowMessage(kAuditOutcomeUnknownText);
}
