// Accounting vouchers: each line debits and credits its subject, which moves
// by the difference on the side of its nature.

#include "books.h"
#include "finance_blocks.h"
#include "finance_steps.h"
#include "references.h"

#include "subjectclass.h"

namespace {

// The amount by which a line raises its subject's balance; none when the
// subject is gone. Asset and expense subjects grow with debits, every other
// subject with credits, by the root of its class as it is now.
std::optional<double> LineAmount(PostingContext& ctx, const DirectRow& line)
{
    const auto subject = PostingRow(ctx, QStringLiteral("select class from subject where id=?"), { Int(line, QStringLiteral("subjectid")) });
    if (!subject)
        return std::nullopt;
    const double debit = Num(line, QStringLiteral("debit"));
    const double lender = Num(line, QStringLiteral("lender"));
    return GrowsWithDebits(Txt(*subject, QStringLiteral("class"))) ? debit - lender : lender - debit;
}

} // namespace

void VoucherAudit(PostingContext& ctx)
{
    RequireHeader(ctx);
    // Its debits and credits agree: the audit has refused one that does not
    // before anything moves (references.h).
    BeginBlock(ctx);
    const QList<DirectRow> lines = LoadLines(ctx);
    RequireLineSubjects(lines, MissingSubjectText);
    for (const DirectRow& line : lines) {
        // A line whose subject is gone has no nature, so no amount: it moves
        // nothing and gets no journal row.
        const auto amount = LineAmount(ctx, line);
        if (!amount)
            continue;
        const qint64 subject = Int(line, QStringLiteral("subjectid"));
        if (*amount > 0)
            PostSubject(ctx, subject, JournalColumn::Increase, *amount);
        else
            PostSubject(ctx, subject, JournalColumn::Decrease, 0.0 - *amount); // a line that cancels out writes 0, not -0
    }
    MarkAudited(ctx);
    CommitBlock(ctx, FailedReply);
}

void VoucherReversal(PostingContext& ctx)
{
    RequireHeader(ctx);
    const auto month = PostingRow(ctx, QStringLiteral("select qsdate from monthtable where yf='本月' order by id"));
    if (month && Txt(ctx.header, QStringLiteral("rq")) < Txt(*month, QStringLiteral("qsdate")))
        throw PostingRefusal(QStringLiteral("本会计凭证的日期小于本月的起始日期，不能进行红字反冲。"));
    BeginBlock(ctx);
    // Each subject moves back by what the audit booked on it, as its journal
    // rows of this voucher record it. Reading the nature again would move a
    // subject that changed class since the audit the wrong way.
    const QList<DirectRow> booked = PostingRows(ctx,
        QStringLiteral("select subjectid, coalesce(sum(zjmoney),0) - coalesce(sum(jsmoney),0) as moved "
                       "from subchange where checkid=? group by subjectid order by min(id)"),
        { ctx.id });
    for (const DirectRow& row : booked)
        MoveSubject(ctx, Int(row, QStringLiteral("subjectid")), -Num(row, QStringLiteral("moved")));
    CompleteReversal(ctx, QStringLiteral("会计凭证"));
    CommitBlock(ctx, FailedReply);
}
