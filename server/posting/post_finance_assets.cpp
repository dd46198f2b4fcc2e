// Fixed-asset purchases and sales: the lines' asset subjects move, the header's
// account pays or receives what is settled now, and the counterpart owes or
// is owed the rest through the payable or receivable subject.

#include "finance_blocks.h"
#include "finance_steps.h"
#include "references.h"

namespace {

// Direction +1 is a purchase, −1 a sale.
struct AssetDeal {
    QString type;
    int direction;
    QString systemSubject;
    QString accountText;
};

const AssetDeal Purchase { QStringLiteral("固定资产购置单"), +1, QStringLiteral("应付款"), PayingAccountText };
const AssetDeal Sale { QStringLiteral("固定资产变卖单"), -1, QStringLiteral("应收款"), ReceivingAccountText };

JournalColumn Along(int direction) { return direction > 0 ? JournalColumn::Increase : JournalColumn::Decrease; }
JournalColumn Against(int direction) { return direction > 0 ? JournalColumn::Decrease : JournalColumn::Increase; }

void AssetAudit(PostingContext& ctx, const AssetDeal& d)
{
    RequireHeader(ctx);
    BeginBlock(ctx);
    const QList<DirectRow> lines = RequireLines(ctx, QStringLiteral("请录入固定资产项目。"));
    RequireLineSubjects(lines, QStringLiteral("请录入固定资产项目。"));
    const long double total = PostLineSubjects(ctx, lines, Along(d.direction));
    const double sfmoney = Num(ctx.header, QStringLiteral("sfmoney"));
    if (total != static_cast<long double>(sfmoney)) {
        const double remainder = static_cast<double>(total - sfmoney);
        RequireCounterpart(ctx, CounterpartMissingText);
        MoveHeaderCounterpart(ctx, d.direction, remainder);
        // Payable (or receivable) grows by the remainder; its journal row
        // carries the amount positive, in the column of its sign.
        if (total > static_cast<long double>(sfmoney))
            PostSystemSubject(ctx, d.systemSubject, JournalColumn::Increase, remainder);
        else
            PostSystemSubject(ctx, d.systemSubject, JournalColumn::Decrease, static_cast<double>(sfmoney - total));
    }
    if (sfmoney > 0) {
        const qint64 account = RequireHeaderId(ctx, QStringLiteral("subjectid"), d.accountText);
        PostAccountSubject(ctx, account, Against(d.direction), sfmoney);
    }
    MarkAudited(ctx);
    CommitBlock(ctx, FailedReply);
}

void AssetReversal(PostingContext& ctx, const AssetDeal& d)
{
    RequireHeader(ctx);
    CheckReversalMonth(ctx);
    BeginBlock(ctx);
    const long double total = MoveLineSubjects(ctx, LoadLines(ctx), -d.direction);
    const double sfmoney = Num(ctx.header, QStringLiteral("sfmoney"));
    if (total != static_cast<long double>(sfmoney)) {
        const double remainder = static_cast<double>(total - sfmoney);
        RequireCounterpartRow(ctx, CounterpartMissingText);
        ShiftHeaderCounterpart(ctx, -d.direction * remainder);
        MoveSubjectByName(ctx, d.systemSubject, -remainder);
    }
    if (sfmoney > 0)
        MoveSubject(ctx, Int(ctx.header, QStringLiteral("subjectid")), d.direction * sfmoney);
    CompleteReversal(ctx, d.type);
    CommitBlock(ctx, FailedReply);
}

} // namespace

void AssetPurchaseAudit(PostingContext& ctx) { AssetAudit(ctx, Purchase); }
void AssetPurchaseReversal(PostingContext& ctx) { AssetReversal(ctx, Purchase); }
void AssetSaleAudit(PostingContext& ctx) { AssetAudit(ctx, Sale); }
void AssetSaleReversal(PostingContext& ctx) { AssetReversal(ctx, Sale); }
