// The stored-value card at the counter: part of a retail sale paid from a
// card, a card topped up in an other-income document, and either undone on
// its card when the document is left unsaved. The server keeps each move
// under the window's mark until the save makes it the document's.
#include "Uwcheck.h"
#include "shell/countercall.h"

#include "cardspendlimit.h"
#include "cardtext.h"
#include "encodings.h"
#include "formbinding.h"
#include "numtext.h"
#include "shell/Udialog.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/rights.h"

#include <QLabel>
#include <QRandomGenerator>

namespace {

const QString kTrue = QStringLiteral("true");

QString CardCall(const QString& op, const QString& card, const QString& amount, const QString& remark, qint64 mark)
{
    return CounterCall(QStringLiteral("cardinout"), { CardText::Join(op, card, amount, remark, mark) });
}

// A mark of a window's own: below 0, and drawn from so many that two
// windows never draw the same one.
qint64 NewCardMark() { return -qint64(QRandomGenerator::system()->bounded(quint64(1) << 52)) - 1; }

} // namespace

QString TFwcheck::CardMarkItem() const
{
    return CardMark == 0 ? QString() : RecordText::Join({ { CardText::HeaderMarkItem, QString::number(CardMark) } });
}

void TFwcheck::CardMovesSaved()
{
    // The saved document keeps its moves; what they took off its deal
    // amount is now the stored document's.
    m_storedCardSpend = DocumentCardSpend();
    PendingCardMoves.clear();
    CardMark = 0;
}

void TFwcheck::SpeedButton12Click()
{
    if (DocEntryName == QStringLiteral("零售单录入"))
        CardSpend();
    else if (DocEntryName == QStringLiteral("其它收入单录入"))
        CardTopUp();
    else
        PrintDocumentLabels();
}

void TFwcheck::CardSpend()
{
    // The card pays at most what remains of the deal: the figure the clerk
    // typed or the cards left, else the lines' total less the spends.
    const QLabel* total = TotalLabel(QStringLiteral("hjmoney"));
    const double typed = Qmcheck.Number(QStringLiteral("cjmoney"));
    const bool dealSet = typed != 0 || (DealAmountKept && !Qmcheck.Text(QStringLiteral("cjmoney")).trimmed().isEmpty());
    const double lines = total ? TextNumber(total->text()) : 0;
    const double deal = CardSpendLimit::Remaining(typed, dealSet, lines, DocumentCardSpend());
    // Never more than the lines left to pay, nor than the cash typed as
    // received leaves: the save refuses any more.
    const double payable = CardSpendLimit::Payable(deal, lines - DocumentCardSpend(), Qmcheck.Number(QStringLiteral("sfmoney")));
    const QStringList answers = MoveCard(QStringLiteral("储值卡消费权限"), QStringLiteral("储值卡消费"), QStringLiteral("消费"),
        [payable](const QString& amount) { return CardSpendLimit::Refusal(amount, payable); });
    if (answers.isEmpty())
        return;
    const QString card = answers.at(0), amount = answers.at(1), balance = answers.at(3);
    PendingCardMoves << CardMove { card, amount, false };
    SetHeaderText(QStringLiteral("cjmoney"), NumberText(CardSpendLimit::After(deal, TextNumber(amount))));
    DealAmountKept = true; // entering the field again keeps what the card left
    SetHeaderText(QStringLiteral("description"), QStringLiteral("此单客户用卡号为：【") + card + QStringLiteral("】的储值卡抵扣了：【") + amount + QStringLiteral("】。"));
    ShowMessage(QStringLiteral("此储值卡已消费：【") + amount + QStringLiteral("】，消费后此卡的余额为：【") + balance + QStringLiteral("】。")
                + QStringLiteral("\r\r") + QStringLiteral("此单的成交金额也同时减去【") + amount + QStringLiteral("】。"));
}

void TFwcheck::CardTopUp()
{
    const QStringList answers = MoveCard(QStringLiteral("储值卡充值权限"), QStringLiteral("储值卡充值"), QStringLiteral("充值"));
    if (answers.isEmpty())
        return;
    const QString card = answers.at(0), amount = answers.at(1), balance = answers.at(3);
    PendingCardMoves << CardMove { card, amount, true };
    SetHeaderText(QStringLiteral("description"), QStringLiteral("客户给储值卡充值：【") + amount + QStringLiteral("】。"));
    ShowMessage(QStringLiteral("此储值卡已充值：【") + amount + QStringLiteral("】，充值后此卡的余额为：【") + balance + QStringLiteral("】。"));
}

QStringList TFwcheck::MoveCard(const QString& right, const QString& mode, const QString& op,
    const std::function<QString(const QString& amount)>& refusal)
{
    if (!CheckRightOn(*ClientDataSet4, FormBinding::Op(), right, true))
        return {};
    const DialogOutcome outcome = AskDialog(mode, {}, this);
    if (!outcome.accepted || outcome.results.size() < 4)
        return {};
    const QStringList& r = outcome.results;
    if (refusal) {
        if (const QString text = refusal(r.at(1)); !text.isEmpty()) {
            ShowMessage(text);
            return {};
        }
    }
    if (CardMark == 0)
        CardMark = NewCardMark();
    const QString reply = CardCall(op, r.at(0), r.at(1), r.at(2), CardMark);
    if (reply != kTrue) {
        ShowMessage(reply);
        return {};
    }
    return r;
}

void TFwcheck::UndoAbandonedCardMoves()
{
    const QList<CardMove> moves = std::exchange(PendingCardMoves, {});
    const qint64 mark = std::exchange(CardMark, 0);
    if (CardMarkSent) {
        // A save that carried the mark went out and its outcome is unknown:
        // the moves may be the stored document's.
        for (const CardMove& move : moves)
            ShowMessage(CardMoveOfUnknownSaveText(move.card, move.amount, move.topUp));
        return;
    }
    for (const CardMove& move : moves) {
        // A spend goes back onto the card, a top-up is taken off it again.
        const QString what = move.topUp ? QStringLiteral("充值") : QStringLiteral("消费");
        const QString note = move.topUp ? QStringLiteral("扣回未保存其它收入单的储值卡充值：【") : QStringLiteral("退回未保存零售单的储值卡消费：【");
        QString reply;
        bool linkLost = false;
        try {
            // Under the same mark: the two moves stay together, and no
            // document ever claims them.
            reply = CardCall(move.topUp ? QStringLiteral("消费") : QStringLiteral("充值"), move.card, move.amount,
                             note + move.amount + QStringLiteral("】。"), mark);
        } catch (const LinkError&) {
            linkLost = true;
        } catch (const std::exception& e) {
            reply = QString::fromUtf8(e.what());
        }
        const QString head = QStringLiteral("此单未保存，卡号为：【") + move.card + QStringLiteral("】的储值卡") + what + QStringLiteral("的【") + move.amount;
        if (reply == kTrue)
            ShowMessage(head + (move.topUp ? QStringLiteral("】已从此卡扣回。") : QStringLiteral("】已退回此卡。")));
        else if (linkLost) // the server undoes the window's moves as the connection ends
            ShowMessage(head + (move.topUp ? QStringLiteral("】未能从此卡扣回：与应用服务器的连接已断开，应用服务器会在此连接结束时把它从此卡扣回")
                                           : QStringLiteral("】未能退回此卡：与应用服务器的连接已断开，应用服务器会在此连接结束时把它退回此卡"))
                        + QStringLiteral("，请不要手工更正此卡的余额。"));
        else
            ShowMessage(head + (move.topUp ? QStringLiteral("】未能从此卡扣回") : QStringLiteral("】未能退回此卡"))
                        + QStringLiteral("，请手工更正此卡的余额。"));
    }
}
