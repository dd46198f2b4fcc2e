/*
 * Reverses a draft's stored-value card moves when the draft is deleted. It nets each card's
 * cardinout rows for the draft and puts the net back on the card's ljmoney. It then writes a
 * counter row under the same checkid and collects one note per card. A top-up that has already
 * been spent stops the walk with a refusal, and the caller rolls back what earlier cards wrote.
 */
#include "draftcards.h"

#include "Urecord.h"
#include "cardlinks.h"
#include "numtext.h"

#include <cmath>

namespace {

// Rounded past any cent, as the card method keeps balances.
double Cents(double value) { return std::round(value * 1e8) / 1e8; }

} // namespace

QStringList UndoDraftCardMoves(QSqlDatabase& db, const DraftCardMoves& draft, QString* refusal)
{
    QStringList notes;
    if (!HasCardMoveLinks(db))
        return notes;
    struct Net {
        qint64 card;
        double taken; // above 0: spent from the card; below 0: put on it
    };
    QList<Net> nets;
    {
        // Grouped per card, in the order each card first appeared; a card whose spends and top-ups
        // cancel nets to 0 and is skipped below.
        QSqlQuery q = RunSql(db,
            QStringLiteral("select cardid, total(jsmoney)-total(zjmoney) from cardinout where checkid=? group by cardid order by min(id)"),
            { draft.id });
        while (q.next())
            nets.append({ q.value(0).toLongLong(), Cents(q.value(1).toDouble()) });
    }
    const QString label = draft.djtype + QStringLiteral("草稿【") + draft.number + QStringLiteral("】");
    for (const Net& net : nets) {
        if (net.taken == 0)
            continue;
        QSqlQuery card = RunSql(db, QStringLiteral("select number, ljmoney from card where id=?"), { net.card });
        const bool spend = net.taken > 0;
        const QString amount = NumberText(std::abs(net.taken));
        if (!card.next()) {
            notes << (spend ? QStringLiteral("此单用储值卡抵扣的【") : QStringLiteral("此单给储值卡充值的【")) + amount
                    + QStringLiteral("】未能") + (spend ? QStringLiteral("退回") : QStringLiteral("扣回"))
                    + QStringLiteral("：此储值卡已被删除。");
            continue;
        }
        const QString number = card.value(0).toString();
        const double balance = card.value(1).toDouble();
        card.finish();
        // A top-up is taken back only while the balance covers it, with 1e-9 of slack for
        // rounding: balance 20 against a top-up of 50 (taken -50) refuses, while balance 50 passes
        // and leaves 0.
        if (!spend && balance + 1e-9 < -net.taken) {
            if (refusal)
                *refusal = QStringLiteral("卡号为：【") + number + QStringLiteral("】的储值卡余额不足以扣回此单充值的【") + amount
                    + QStringLiteral("】，不能删除此单；此单的充值已被消费，请审核此单。");
            return {};
        }
        // Adding taken both gives back a spend (balance 70, taken 30 gives 100) and takes back a
        // top-up (balance 70, taken -50 gives 20).
        const double after = Cents(balance + net.taken);
        RunSql(db, QStringLiteral("update card set ljmoney=? where id=?"), { after, net.card });
        RecordRow row(db, QStringLiteral("cardinout"));
        row.Set(QStringLiteral("id"), NextId(db, QStringLiteral("cardinout")));
        row.Set(QStringLiteral("cardid"), net.card);
        row.Set(QStringLiteral("rq"), draft.date);
        row.Set(QStringLiteral("runner"), draft.user);
        // The counter row goes into the opposite column under the same checkid, so the draft's net
        // on this card becomes 0 and a repeated call finds nothing to undo.
        row.Set(spend ? QStringLiteral("zjmoney") : QStringLiteral("jsmoney"), std::abs(net.taken));
        row.Set(QStringLiteral("description"),
            QStringLiteral("删除") + label + (spend ? QStringLiteral("，退回此单的储值卡消费：【") : QStringLiteral("，扣回此单的储值卡充值：【"))
                + amount + QStringLiteral("】。"));
        row.Set(QStringLiteral("checkid"), draft.id);
        row.Insert();
        notes << QStringLiteral("卡号为：【") + number + (spend ? QStringLiteral("】的储值卡已退回此单抵扣的：【") : QStringLiteral("】的储值卡已扣回此单充值的：【"))
                + amount + (spend ? QStringLiteral("】，退回后此卡的余额为：【") : QStringLiteral("】，扣回后此卡的余额为：【"))
                + NumberText(after) + QStringLiteral("】。");
    }
    return notes;
}
