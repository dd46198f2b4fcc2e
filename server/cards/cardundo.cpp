/*
 * Reverses, card by card, the net of every journal move stored under one document or window mark.
 * Moves are summed per card in the order each card was first moved. Each card with a non-zero net
 * gets its balance corrected and a journal row of the opposite kind under the same checkid. That
 * row leaves the net under the checkid at zero, which is how the mark code recognises moves
 * already settled.
 */
#include "cards/cardundo.h"

#include "records/Urecord.h"
#include "cards/cardlinks.h"
#include "numtext.h"

#include <cmath>

namespace {

// Rounded past any cent, as the card method keeps balances.
double Cents(double value) { return std::round(value * 1e8) / 1e8; }

} // namespace

CardUndoResult UndoCardMoves(QSqlDatabase& db, const CardUndo& undo)
{
    CardUndoResult result;
    // Without the checkid column no move is stored under any document, so the result says nothing
    // moved.
    if (!HasCardMoveLinks(db))
        return result;
    struct Net {
        qint64 card;
        double taken; // above 0: spent from the card; below 0: put on it
    };
    QList<Net> nets;
    {
        QSqlQuery q = RunSql(db,
            QStringLiteral("select cardid, total(jsmoney)-total(zjmoney) from cardinout where checkid=? group by cardid order by min(id)"),
            { undo.checkid });
        while (q.next())
            nets.append({ q.value(0).toLongLong(), Cents(q.value(1).toDouble()) });
    }
    result.moved = !nets.isEmpty();
    for (const Net& net : nets) {
        // Moves that already cancel out, such as a window that took back its own move, need no
        // undoing row.
        if (net.taken == 0)
            continue;
        const bool spend = net.taken > 0;
        const QString amount = NumberText(std::abs(net.taken));
        QSqlQuery card = RunSql(db, QStringLiteral("select number, ljmoney from card where id=?"), { net.card });
        // The card row is gone, so the amount is only reported in a note and no balance changes.
        if (!card.next()) {
            result.notes << (spend ? QStringLiteral("此单用储值卡抵扣的【") : QStringLiteral("此单给储值卡充值的【")) + amount
                    + (spend ? QStringLiteral("】未能退回：此储值卡已被删除。") : QStringLiteral("】未能扣回：此储值卡已被删除。"));
            continue;
        }
        const QString number = card.value(0).toString();
        const double balance = card.value(1).toDouble();
        card.finish();
        // Example: a card spent 30 and was topped up 100 under this checkid, so taken is -70. With
        // a balance of 50 the top-up cannot be taken back, and the caller rolls back whatever
        // earlier cards this call wrote.
        if (!spend && balance + 1e-9 < -net.taken) {
            result.refusal = QStringLiteral("卡号为：【") + number + QStringLiteral("】的储值卡余额不足以扣回此单充值的【") + amount
                + QStringLiteral("】") + undo.refused;
            result.notes.clear();
            return result;
        }
        const double after = Cents(balance + net.taken);
        RunSql(db, QStringLiteral("update card set ljmoney=? where id=?"), { after, net.card });
        RecordRow row(db, QStringLiteral("cardinout"));
        row.Set(QStringLiteral("id"), NextId(db, QStringLiteral("cardinout")));
        row.Set(QStringLiteral("cardid"), net.card);
        row.Set(QStringLiteral("rq"), undo.date);
        row.Set(QStringLiteral("runner"), undo.user);
        // A spend is reversed as money put on the card, and a top-up as money taken off it.
        row.Set(spend ? QStringLiteral("zjmoney") : QStringLiteral("jsmoney"), std::abs(net.taken));
        row.Set(QStringLiteral("description"),
            undo.what + (spend ? QStringLiteral("，退回此单的储值卡消费：【") : QStringLiteral("，扣回此单的储值卡充值：【")) + amount
                + QStringLiteral("】。"));
        row.Set(QStringLiteral("checkid"), undo.checkid);
        if (undo.markBack)
            row.Set(QStringLiteral("markback"), 1);
        row.Insert();
        result.notes << QStringLiteral("卡号为：【") + number
                + (spend ? QStringLiteral("】的储值卡已退回此单抵扣的：【") : QStringLiteral("】的储值卡已扣回此单充值的：【")) + amount
                + (spend ? QStringLiteral("】，退回后此卡的余额为：【") : QStringLiteral("】，扣回后此卡的余额为：【")) + NumberText(after)
                + QStringLiteral("】。");
    }
    return result;
}
