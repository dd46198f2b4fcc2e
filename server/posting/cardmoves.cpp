#include "cardmoves.h"

#include "primitives.h"

#include "core/cardlinks.h"
#include "numtext.h"
#include "postingreply.h"

#include <QRegularExpression>
#include <cmath>

namespace {

// Rounded past any cent, as the card method keeps balances.
double Cents(double value) { return std::round(value * 1e8) / 1e8; }

QString Amount(double value) { return NumberText(value); }

// What the note of a sale saved before card moves were recorded says was
// taken from cards: (card number, amount) in the order written.
QList<QPair<QString, QString>> SpendsInNote(const QString& note)
{
    static const QRegularExpression spend(QStringLiteral("此单客户用卡号为：【(.*?)】的储值卡抵扣了：【(.*?)】。"));
    QList<QPair<QString, QString>> found;
    for (auto it = spend.globalMatch(note); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        found.append({ m.captured(1), m.captured(2) });
    }
    return found;
}

} // namespace

void GiveBackCardSpends(PostingContext& ctx)
{
    QStringList notes;
    const QString number = Txt(ctx.header, QStringLiteral("number"));
    const QList<QSqlRecord> moves = HasCardMoveLinks(ctx.db)
        ? PostingRows(ctx,
              QStringLiteral("select cardid, total(jsmoney)-total(zjmoney) as spent from cardinout where checkid=? "
                             "group by cardid order by min(id)"),
              { ctx.id })
        : QList<QSqlRecord>();
    for (const QSqlRecord& move : moves) {
        const qint64 cardid = Int(move, QStringLiteral("cardid"));
        // Above 0 the document spent from the card; below 0 it topped it up.
        const double spent = Cents(Num(move, QStringLiteral("spent")));
        if (spent == 0)
            continue;
        const bool spend = spent > 0;
        const QString amount = Amount(std::abs(spent));
        const auto card = PostingRow(ctx, QStringLiteral("select number, ljmoney from card where id=?"), { cardid });
        if (!card) {
            notes << (spend ? QStringLiteral("此单用储值卡抵扣的【") : QStringLiteral("此单给储值卡充值的【")) + amount
                    + (spend ? QStringLiteral("】未能退回：此储值卡已被删除。") : QStringLiteral("】未能扣回：此储值卡已被删除。"));
            continue;
        }
        const QString cardNumber = Txt(*card, QStringLiteral("number"));
        // A top-up the card has spent since cannot be taken back: the money
        // came in and went out, so the document stands.
        if (!spend && Num(*card, QStringLiteral("ljmoney")) + 1e-9 < -spent)
            throw PostingRefusal(QStringLiteral("卡号为：【") + cardNumber + QStringLiteral("】的储值卡余额不足以扣回此单充值的【") + amount
                + QStringLiteral("】，不能反冲。"));
        const double balance = Cents(Num(*card, QStringLiteral("ljmoney")) + spent);
        PostingExec(ctx, QStringLiteral("update card set ljmoney=? where id=?"), { balance, cardid });
        const qint64 id = NextId(ctx.db, QStringLiteral("cardinout"));
        PostingExec(ctx,
            QStringLiteral("insert into cardinout (id, cardid, rq, runner, zjmoney, jsmoney, description, checkid) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?)"),
            { id, cardid, ctx.curdate, ctx.username, spend ? spent : 0.0, spend ? 0.0 : -spent,
                QStringLiteral("红字反冲") + Txt(ctx.header, QStringLiteral("djtype")) + QStringLiteral("【") + number
                    + (spend ? QStringLiteral("】，退回此单的储值卡消费：【") : QStringLiteral("】，扣回此单的储值卡充值：【")) + amount
                    + QStringLiteral("】。"),
                ctx.id });
        notes << QStringLiteral("卡号为：【") + cardNumber
                + (spend ? QStringLiteral("】的储值卡已退回此单抵扣的：【") : QStringLiteral("】的储值卡已扣回此单充值的：【")) + amount
                + (spend ? QStringLiteral("】，退回后此卡的余额为：【") : QStringLiteral("】，扣回后此卡的余额为：【")) + Amount(balance)
                + QStringLiteral("】。");
    }
    if (moves.isEmpty()) {
        for (const auto& [card, amount] : SpendsInNote(Txt(ctx.header, QStringLiteral("description"))))
            notes << QStringLiteral("此单保存时还不记录储值卡消费，备注中卡号为：【") + card + QStringLiteral("】的储值卡抵扣的【") + amount
                    + QStringLiteral("】没有退回此卡，请核对后手工更正此卡的余额。");
    }
    if (!notes.isEmpty())
        ctx.reply = PostingReplyText::Posted(notes);
}
