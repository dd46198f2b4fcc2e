// Documents whose lines move their own subjects while the lines' total moves
// one counter subject: depreciation, deferred expenses, receivable, payable
// and fund adjustments, and carry-overs to the opening capital. The
// receivable and payable adjustments also move the counterpart's balance.

#include "books.h"
#include "finance_blocks.h"
#include "finance_steps.h"
#include "references.h"

namespace {

// What follows the counter subject's move.
enum class AfterCounter {
    Nothing,
    Counterpart, // the counterpart's balance follows (receivable and payable adjustments)
    Account,     // the counter subject is the header's account, which must be named
};

struct Variant {
    QString type;
    int lineSign;        // +1: lines grow (zjmoney), −1: lines shrink (jsmoney)
    QString counterName; // a system subject by name; empty: the header's subjectid
    int counterSign;     // +1: the counter grows (zjmoney), −1: shrinks (jsmoney)
    QString headerCheck; // refusal before the transaction when the header names no subject
    QString emptyText;
    AfterCounter after = AfterCounter::Nothing;
    int payableSign = 0;  // counterpart step: payableDelta = payableSign × T
    QString missingText {}; // counterpart row gone, or account not named
};

const QString NoAsset = QStringLiteral("请录入固定资产项目。");
const QString NoExpense = QStringLiteral("请录入费用项目。");
const QString NoDeferred = QStringLiteral("请录入待摊费用科目。");
const QString NoIncome = QStringLiteral("请录入收入项目。");
const QString Receivable = QStringLiteral("应收款");
const QString Payable = QStringLiteral("应付款");
const QString OpeningCapital = QStringLiteral("期初资本");
const AfterCounter Party = AfterCounter::Counterpart;
const AfterCounter Account = AfterCounter::Account;
const AfterCounter Nothing = AfterCounter::Nothing;

const QList<Variant>& Variants()
{
    static const QList<Variant> variants {
        { QStringLiteral("固定资产折旧单"), -1, QStringLiteral("固定资产折旧"), +1, QString(), NoAsset },
        { QStringLiteral("待摊费用发生单"), -1, QString(), +1, NoDeferred, PayingAccountText },
        { QStringLiteral("待摊费用摊销单"), +1, QString(), -1, NoDeferred, NoExpense },
        { QStringLiteral("应收款减少单"), +1, Receivable, -1, QString(), NoExpense, Party, +1, CounterpartUnitMissingText },
        { QStringLiteral("应收款增加单"), +1, Receivable, +1, QString(), NoIncome, Party, -1, CounterpartUnitMissingText },
        { QStringLiteral("应付款增加单"), +1, Payable, +1, QString(), NoExpense, Party, +1, CounterpartUnitMissingText },
        { QStringLiteral("应付款减少单"), +1, Payable, -1, QString(), NoIncome, Party, -1, CounterpartMissingText },
        { QStringLiteral("资金减少单"), +1, QString(), -1, QString(), NoExpense, Account, 0, PayingAccountText },
        { QStringLiteral("资金增加单"), +1, QString(), +1, QString(), NoIncome, Account, 0, ReceivingAccountText },
        { QStringLiteral("收入转期初单"), -1, OpeningCapital, +1, QString(), NoIncome, Nothing },
        { QStringLiteral("费用转期初单"), -1, OpeningCapital, -1, QString(), NoExpense, Nothing },
    };
    return variants;
}

const Variant& VariantOf(const PostingContext& ctx)
{
    for (const Variant& v : Variants())
        if (v.type == ctx.djtype)
            return v;
    throw MethodError(QStringLiteral("no counter-subject posting for ") + ctx.djtype);
}

JournalColumn ColumnOf(int sign) { return sign > 0 ? JournalColumn::Increase : JournalColumn::Decrease; }

qint64 CounterSubject(PostingContext& ctx, const Variant& v)
{
    return v.counterName.isEmpty() ? Int(ctx.header, QStringLiteral("subjectid")) : SubjectByName(ctx, v.counterName);
}

} // namespace

QStringList DepreciationTypes()
{
    return { QStringLiteral("固定资产折旧单"), QStringLiteral("待摊费用发生单"), QStringLiteral("待摊费用摊销单") };
}

QStringList AdjustmentTypes()
{
    return { QStringLiteral("应收款减少单"), QStringLiteral("应收款增加单"), QStringLiteral("应付款增加单"),
        QStringLiteral("应付款减少单"), QStringLiteral("资金减少单"), QStringLiteral("资金增加单"),
        QStringLiteral("收入转期初单"), QStringLiteral("费用转期初单") };
}

void CounterSubjectAudit(PostingContext& ctx)
{
    const Variant& v = VariantOf(ctx);
    RequireHeader(ctx);
    if (!v.headerCheck.isEmpty() && Int(ctx.header, QStringLiteral("subjectid")) == 0)
        throw PostingRefusal(v.headerCheck);

    BeginBlock(ctx);
    const QList<DirectRow> lines = RequireLines(ctx, v.emptyText);
    RequireLineSubjects(lines, v.emptyText);
    const long double total = PostLineSubjects(ctx, lines, ColumnOf(v.lineSign));

    // A total of 0 leaves the counter subject (and the counterpart) unasked.
    if (total != 0) {
        const double t = static_cast<double>(total);
        if (v.after == AfterCounter::Account && Int(ctx.header, QStringLiteral("subjectid")) == 0)
            throw PostingRefusal(v.missingText);
        // The counter subject takes the other side of the lines; an account
        // set without it cannot book them.
        if (v.counterName.isEmpty())
            PostAccountSubject(ctx, CounterSubject(ctx, v), ColumnOf(v.counterSign), t);
        else
            PostSystemSubject(ctx, v.counterName, ColumnOf(v.counterSign), t);
        if (v.after == AfterCounter::Counterpart) {
            RequireCounterpart(ctx, v.missingText);
            MoveHeaderCounterpart(ctx, v.payableSign, t);
        }
    }
    MarkAudited(ctx);
    CommitBlock(ctx, FailedReply);
}

void CounterSubjectReversal(PostingContext& ctx)
{
    const Variant& v = VariantOf(ctx);
    RequireHeader(ctx);
    CheckReversalMonth(ctx);
    BeginBlock(ctx);
    const long double total = MoveLineSubjects(ctx, LoadLines(ctx), -v.lineSign);
    if (total != 0) {
        const double t = static_cast<double>(total);
        const qint64 counter = CounterSubject(ctx, v);
        MoveSubject(ctx, counter, -v.counterSign * t);
        if (v.after == AfterCounter::Counterpart && counter != 0) {
            RequireCounterpartRow(ctx, v.missingText);
            ShiftHeaderCounterpart(ctx, -v.payableSign * t);
        }
    }
    CompleteReversal(ctx, v.type);
    CommitBlock(ctx, FailedReply);
}
