// Receipts and payments: the lines' accounts take the money in or pay it out,
// the counterpart's balance and the receivable or payable subject settle it,
// and the document it settles records the amount in skje.

#include "books.h"
#include "finance_blocks.h"
#include "finance_steps.h"
#include "references.h"

#include "core/settlements.h"

#include <algorithm>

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
    MoveSettled(ctx, -(amount - Num(ctx.header, QStringLiteral("skje"))));
    RedLetterCopy(ctx, s.type);
    CommitBlock(ctx, FailedReply);
}

} // namespace

void ReceiptAudit(PostingContext& ctx) { SettlementAudit(ctx, Receipt); }
void ReceiptReversal(PostingContext& ctx) { SettlementReversal(ctx, Receipt); }
void PaymentAudit(PostingContext& ctx) { SettlementAudit(ctx, Payment); }
void PaymentReversal(PostingContext& ctx) { SettlementReversal(ctx, Payment); }
