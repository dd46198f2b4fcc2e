// Receipts and payments: the lines' accounts take the money in or pay it out,
// the counterpart's balance and the receivable or payable subject settle it,
// and the document it settles records the amount in skje.

#include "books.h"
#include "finance_blocks.h"
#include "finance_steps.h"
#include "references.h"

#include "documents/settlements.h"
#include "cents.h"

#include <algorithm>
#include <cmath>

namespace {

// The two documents are one design turned round: direction +1 is a receipt,
// −1 a payment.
struct Settlement {
    QString type;
    int direction;
    QString systemSubject;
    QString emptyText;
    QString reversalMissingText;
};

const Settlement Receipt { QStringLiteral("收款单"), +1, QStringLiteral("应收款"), ReceivingAccountText, CounterpartUnitMissingText };
const Settlement Payment { QStringLiteral("付款单"), -1, QStringLiteral("应付款"), PayingAccountText, CounterpartMissingText };

// A receipt or payment settles only an audited, standing document of its own
// counterpart (one without a counterpart yet meets RequireCounterpart).
void RequireSettledDocument(PostingContext& ctx)
{
    const QString refusal = SettledDocumentRefusal(ctx.db, Int(ctx.header, QStringLiteral("customerid")),
        Int(ctx.header, QStringLiteral("ysdjid")), true);
    if (!refusal.isEmpty())
        throw PostingRefusal(refusal);
}

// The settled document's skje moves by delta; a document that is gone is passed over.
void MoveSettled(PostingContext& ctx, double delta)
{
    const qint64 ysdjid = Int(ctx.header, QStringLiteral("ysdjid"));
    if (ysdjid != 0)
        AddToFigures(ctx, QStringLiteral("maincheck"), ysdjid, { { QStringLiteral("skje"), delta } });
}

// What of amount the settled document can still take: at most what remains
// unsettled of it (a document marked as paid, or settled by another receipt,
// takes nothing more). The counterpart's balance moves by the whole amount
// all the same.
double SettledPart(PostingContext& ctx, double amount)
{
    const qint64 ysdjid = Int(ctx.header, QStringLiteral("ysdjid"));
    if (ysdjid == 0 || amount <= 0)
        return amount;
    const auto settled = PostingRow(ctx, QStringLiteral("select cjmoney, skje from maincheck where id=?"), { ysdjid });
    if (!settled)
        return amount;
    const double open = std::max(0.0, Num(*settled, QStringLiteral("cjmoney")) - Num(*settled, QStringLiteral("skje")));
    return std::min(amount, open);
}

// After the reversal of a receipt (or payment): the document it settled
// keeps what the settlements still standing settle of it, worked out again
// in the order they were entered, each taking at most what the ones before
// it left open, so whichever of them goes first the document shows what
// remains owed. What the document holds as settled besides them (paid at
// the sale, marked paid) stays. Each standing settlement keeps in its own
// skje what the document could not take.
double Cents(long double amount) { return HalfUpCents(static_cast<double>(amount)); }

void ResettleAfterReversal(PostingContext& ctx, double amount)
{
    const qint64 ysdjid = Int(ctx.header, QStringLiteral("ysdjid"));
    if (ysdjid == 0)
        return;
    const auto settled = PostingRow(ctx, QStringLiteral("select cjmoney, skje from maincheck where id=?"), { ysdjid });
    if (!settled)
        return;
    const QList<DirectRow> standing = PostingRows(ctx,
        QStringLiteral("select id, sfmoney, skje from maincheck where ysdjid=? and djtype=? and id<>? and ifcheck='true' "
                       "and ifrollback='false' order by id"),
        { ysdjid, ctx.djtype, ctx.id });
    const long double cjmoney = Num(*settled, QStringLiteral("cjmoney"));
    long double done = static_cast<long double>(Num(*settled, QStringLiteral("skje"))) - (amount - Num(ctx.header, QStringLiteral("skje")));
    for (const DirectRow& r : standing)
        done -= static_cast<long double>(Num(r, QStringLiteral("sfmoney"))) - Num(r, QStringLiteral("skje"));
    for (const DirectRow& r : standing) {
        const long double paid = Num(r, QStringLiteral("sfmoney"));
        const long double part = paid <= 0 ? paid : std::min(paid, std::max<long double>(0, cjmoney - done));
        const double left = Cents(paid - part);
        if (left != Num(r, QStringLiteral("skje")))
            PostingExec(ctx, QStringLiteral("update maincheck set skje=? where id=?"), { left, Int(r, QStringLiteral("id")) });
        done += part;
    }
    PostingExec(ctx, QStringLiteral("update maincheck set skje=? where id=?"), { Cents(done), ysdjid });
}

void SettlementAudit(PostingContext& ctx, const Settlement& s)
{
    RequireHeader(ctx);
    BeginBlock(ctx);
    RequireSettledDocument(ctx);
    const QList<DirectRow> lines = RequireLines(ctx, s.emptyText);
    RequireLineSubjects(lines, s.emptyText);
    const JournalColumn lineColumn = s.direction > 0 ? JournalColumn::Increase : JournalColumn::Decrease;
    const long double total = PostLineSubjects(ctx, lines, lineColumn);
    const double amount = static_cast<double>(total);
    if (total > 0) {
        RequireCounterpart(ctx, CounterpartMissingText);
        // A customer's payments count as its spending.
        MoveHeaderCounterpart(ctx, s.direction, amount, s.direction * amount);
        PostSystemSubject(ctx, s.systemSubject, JournalColumn::Decrease, amount);
    }
    // The receipt's own skje keeps what of it the document could not take,
    // so its reversal gives back only what it settled (0 for every receipt
    // that settled its whole amount).
    const double settled = SettledPart(ctx, amount);
    MarkAudited(ctx, { { QStringLiteral("sfmoney"), amount }, { QStringLiteral("skje"), amount - settled } });
    MoveSettled(ctx, settled);
    CommitBlock(ctx, FailedReply);
}

void SettlementReversal(PostingContext& ctx, const Settlement& s)
{
    RequireHeader(ctx);
    CheckReversalMonth(ctx);
    BeginBlock(ctx);
    const long double total = MoveLineSubjects(ctx, LoadLines(ctx), -s.direction);
    const double amount = static_cast<double>(total);
    if (total > 0) {
        RequireCounterpartRow(ctx, s.reversalMissingText);
        ShiftHeaderCounterpart(ctx, -s.direction * amount, -s.direction * amount);
        MoveSubjectByName(ctx, s.systemSubject, amount);
    }
    DeleteJournal(ctx);
    MarkReversed(ctx);
    ResettleAfterReversal(ctx, amount);
    RedLetterCopy(ctx, s.type);
    CommitBlock(ctx, FailedReply);
}

} // namespace

void ReceiptAudit(PostingContext& ctx) { SettlementAudit(ctx, Receipt); }
void ReceiptReversal(PostingContext& ctx) { SettlementReversal(ctx, Receipt); }
void PaymentAudit(PostingContext& ctx) { SettlementAudit(ctx, Payment); }
void PaymentReversal(PostingContext& ctx) { SettlementReversal(ctx, Payment); }
