/*
 * Undoes a reversed document's stored-value card moves through UndoCardMoves, labelled with the
 * reversal text, and turns what it reports into the block's reply; it also sums what the
 * document's recorded card moves took. A refusal from the undo aborts the block, and the note is
 * read only when the undo moved nothing.
 */
#include "cardmoves.h"

#include "primitives.h"

#include "cards/cardlinks.h"
#include "cards/cardundo.h"
#include "postingreply.h"

#include <QRegularExpression>

namespace {

// What the note of a sale saved before card moves were recorded says was
// taken from cards: (card number, amount) in the order written.
QList<QPair<QString, QString>> SpendsInNote(const QString& note)
{
    // Static, so the pattern is compiled once; both groups are lazy, so each capture stops at the
    // first closing bracket and globalMatch yields every occurrence in note order.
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
    const CardUndoResult undone = UndoCardMoves(ctx.db,
        { ctx.id,
            QStringLiteral("红字反冲") + Txt(ctx.header, QStringLiteral("djtype")) + QStringLiteral("【") + Txt(ctx.header, QStringLiteral("number"))
                + QStringLiteral("】"),
            ctx.curdate, ctx.username, QStringLiteral("，不能反冲。") });
    if (!undone.refusal.isEmpty())
        throw PostingRefusal(undone.refusal);
    QStringList notes = undone.notes;
    if (!undone.moved) {
        for (const auto& [card, amount] : SpendsInNote(Txt(ctx.header, QStringLiteral("description"))))
            notes << QStringLiteral("此单保存时还不记录储值卡消费，备注中卡号为：【") + card + QStringLiteral("】的储值卡抵扣的【") + amount
                    + QStringLiteral("】没有退回此卡，请核对后手工更正此卡的余额。");
    }
    // The reply is replaced only when there is something to tell; with no notes ctx.reply stays as
    // it was.
    if (!notes.isEmpty())
        ctx.reply = PostingReplyText::Posted(notes);
}

double DocumentCardSpend(PostingContext& ctx)
{
    if (!HasCardMoveLinks(ctx.db))
        return 0;
    // total() gives 0.0 over no rows; rows with jsmoney 80 and 20 and one zjmoney 30 answer 70.
    const auto row = PostingRow(ctx, QStringLiteral("select total(jsmoney) - total(zjmoney) as spent from cardinout where checkid=?"), { ctx.id });
    return row ? Num(*row, QStringLiteral("spent")) : 0;
}
