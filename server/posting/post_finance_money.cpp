// Expenses paid in cash or from an account, other income, and transfers
// between accounts: the lines move their subjects, the header's account and
// counterpart take the other side.

#include "cardmoves.h"
#include "finance_blocks.h"
#include "finance_steps.h"
#include "references.h"

namespace {

// Document type names handed to FinishReversal; each reversal below passes its own.
const QString CashExpense = QStringLiteral("现金费用单");
const QString GeneralExpense = QStringLiteral("一般费用单");
const QString OtherIncome = QStringLiteral("其它收入单");
const QString FundTransfer = QStringLiteral("提现/存现/转帐单");

// Refusal text for both expense audits, which OpenMoneyDoc uses both for a document with no lines
// and for lines without a subject.
const QString NoExpenseText = QStringLiteral("请录入费用项目。");

// What OpenMoneyDoc gathers once the lines have moved: their je summed, and the header's paid
// amount sfmoney, its account subjectid and its counterpart customerid.
struct MoneyDoc {
    QList<DirectRow> lines;
    // Summed in long double over the lines; every posting casts it back to double.
    long double total = 0;
    double sfmoney = 0;
    qint64 subjectid = 0;
    qint64 customerid = 0;
    // total − sfmoney, kept with its sign.
    double Remainder() const { return static_cast<double>(total - static_cast<long double>(sfmoney)); }
    // Exact comparison: a total of 100 with sfmoney 60 differs, so the 40 in between goes to the
    // counterpart and to the receivable or payable subject.
    bool PaidOtherThanTotal() const { return total != static_cast<long double>(sfmoney); }
};

// Opens the block: header, transaction, lines (refusing none with
// emptyText when given), each line's subject moved by lineSign × je.
MoneyDoc OpenMoneyDoc(PostingContext& ctx, bool reversal, const QString& emptyText)
{
    RequireHeader(ctx);
    // The reversal month is checked before BeginBlock, so a refused reversal throws before any
    // block opens.
    if (reversal)
        CheckReversalMonth(ctx);
    BeginBlock(ctx);
    MoneyDoc doc;
    doc.lines = LoadLines(ctx);
    // Only an audit refuses empty lines; a reversal with no lines leaves total at 0.
    if (!reversal && doc.lines.isEmpty())
        throw PostingRefusal(emptyText);
    if (!reversal)
        RequireLineSubjects(doc.lines, emptyText);
    for (const DirectRow& line : doc.lines) {
        const qint64 subject = Int(line, QStringLiteral("subjectid"));
        const double je = Num(line, QStringLiteral("je"));
        // A reversal moves each subject back by −je, while an audit posts je in the Increase
        // column.
        if (reversal)
            MoveSubject(ctx, subject, -je);
        else
            PostLineSubject(ctx, subject, JournalColumn::Increase, je);
        doc.total += je;
    }
    doc.sfmoney = Num(ctx.header, QStringLiteral("sfmoney"));
    doc.subjectid = Int(ctx.header, QStringLiteral("subjectid"));
    doc.customerid = Int(ctx.header, QStringLiteral("customerid"));
    return doc;
}

void FinishAudit(PostingContext& ctx)
{
    MarkAudited(ctx);
    CommitBlock(ctx, FailedReply);
}

void FinishReversal(PostingContext& ctx, const QString& typeName)
{
    CompleteReversal(ctx, typeName);
    CommitBlock(ctx, FailedReply);
}

bool HeaderCounterpartIsCustomer(PostingContext& ctx, qint64 customerid)
{
    // A customerid of 0 or below means there is no counterpart, so no query is run.
    if (customerid <= 0)
        return false;
    const auto row = PostingRow(ctx, QStringLiteral("select class from customer where id=?"), { customerid });
    // A counterpart row that is gone, or whose class maps to another kind, counts as not a
    // customer.
    return row && KindOfClass(Txt(*row, QStringLiteral("class"))) == CounterpartKind::Customer;
}

void AddSpending(PostingContext& ctx, qint64 customerid, double amount)
{
    // Adds amount to the customer's xfmoney; the reversal passes the same amount negated.
    AddToFigures(ctx, QStringLiteral("customer"), customerid, { { QStringLiteral("xfmoney"), amount } });
}

} // namespace

void CashExpenseAudit(PostingContext& ctx)
{
    const MoneyDoc doc = OpenMoneyDoc(ctx, false, NoExpenseText);
    // Cash pays the whole total, a total of 0 included.
    PostSystemSubject(ctx, QStringLiteral("现金"), JournalColumn::Decrease, static_cast<double>(doc.total));
    FinishAudit(ctx);
}

void CashExpenseReversal(PostingContext& ctx)
{
    const MoneyDoc doc = OpenMoneyDoc(ctx, true, QString());
    // Gives back the cash that the audit's Decrease took, by the same total.
    MoveSubjectByName(ctx, QStringLiteral("现金"), static_cast<double>(doc.total));
    FinishReversal(ctx, CashExpense);
}

void GeneralExpenseAudit(PostingContext& ctx)
{
    const MoneyDoc doc = OpenMoneyDoc(ctx, false, NoExpenseText);
    // Worked case: a total of 100 with sfmoney 60 calls MoveHeaderCounterpart with direction +1
    // and 40, raises 应付款 by 40 and takes 60 from the paying account; when sfmoney is above the
    // total, the remainder is negative.
    if (doc.PaidOtherThanTotal()) {
        RequireCounterpart(ctx, CounterpartMissingText);
        MoveHeaderCounterpart(ctx, +1, doc.Remainder());
        PostSystemSubject(ctx, QStringLiteral("应付款"), JournalColumn::Increase, doc.Remainder());
    }
    // An account is demanded only when something was paid; with sfmoney 0, nothing is posted to
    // any account.
    if (doc.sfmoney != 0) {
        if (doc.subjectid == 0)
            throw PostingRefusal(PayingAccountText);
        PostAccountSubject(ctx, doc.subjectid, JournalColumn::Decrease, doc.sfmoney);
    }
    FinishAudit(ctx);
}

void GeneralExpenseReversal(PostingContext& ctx)
{
    const MoneyDoc doc = OpenMoneyDoc(ctx, true, QString());
    if (doc.PaidOtherThanTotal()) {
        RequireCounterpartRow(ctx, CounterpartMissingText);
        // Undoes the audit's counterpart move with −Remainder and lowers 应付款 by the same amount.
        ShiftHeaderCounterpart(ctx, -doc.Remainder());
        MoveSubjectByName(ctx, QStringLiteral("应付款"), -doc.Remainder());
    }
    // Returns sfmoney to the paying account without testing either sfmoney or subjectid.
    MoveSubject(ctx, doc.subjectid, doc.sfmoney);
    FinishReversal(ctx, GeneralExpense);
}

void OtherIncomeAudit(PostingContext& ctx)
{
    const MoneyDoc doc = OpenMoneyDoc(ctx, false, QStringLiteral("请录入其它收入项目。"));
    // Mirrors the general expense with direction −1 and 应收款: a total of 100 with sfmoney 30 puts
    // 70 on 应收款.
    if (doc.PaidOtherThanTotal()) {
        RequireCounterpart(ctx, CounterpartMissingText);
        MoveHeaderCounterpart(ctx, -1, doc.Remainder());
        PostSystemSubject(ctx, QStringLiteral("应收款"), JournalColumn::Increase, doc.Remainder());
    }
    // Only a positive sfmoney touches the receiving account and the customer's spending.
    if (doc.sfmoney > 0) {
        // What a customer pays counts as its spending; nothing else is asked of the counterpart.
        if (HeaderCounterpartIsCustomer(ctx, doc.customerid))
            AddSpending(ctx, doc.customerid, doc.sfmoney);
        if (doc.subjectid == 0)
            throw PostingRefusal(ReceivingAccountText);
        PostAccountSubject(ctx, doc.subjectid, JournalColumn::Increase, doc.sfmoney);
    }
    FinishAudit(ctx);
}

void OtherIncomeReversal(PostingContext& ctx)
{
    const MoneyDoc doc = OpenMoneyDoc(ctx, true, QString());
    if (doc.PaidOtherThanTotal()) {
        RequireCounterpartRow(ctx, CounterpartMissingText);
        // The audit moved the counterpart with direction −1, so the reversal shifts it by
        // +Remainder.
        ShiftHeaderCounterpart(ctx, doc.Remainder());
        MoveSubjectByName(ctx, QStringLiteral("应收款"), -doc.Remainder());
    }
    if (doc.sfmoney > 0) {
        // Takes back the spending the audit added, under the same customer test.
        if (HeaderCounterpartIsCustomer(ctx, doc.customerid))
            AddSpending(ctx, doc.customerid, -doc.sfmoney);
        MoveSubject(ctx, doc.subjectid, -doc.sfmoney);
    }
    GiveBackCardSpends(ctx); // a card the income topped up gives it back
    FinishReversal(ctx, OtherIncome);
}

void FundTransferAudit(PostingContext& ctx)
{
    // The lines here are the receiving accounts, so an empty document or a line without a subject
    // is refused with ReceivingAccountText.
    const MoneyDoc doc = OpenMoneyDoc(ctx, false, ReceivingAccountText);
    // A total of 0 or below moves no paying account and needs none; the reversal repeats this same
    // test.
    if (doc.total > 0) {
        if (doc.subjectid == 0)
            throw PostingRefusal(PayingAccountText);
        PostAccountSubject(ctx, doc.subjectid, JournalColumn::Decrease, static_cast<double>(doc.total));
    }
    FinishAudit(ctx);
}

void FundTransferReversal(PostingContext& ctx)
{
    const MoneyDoc doc = OpenMoneyDoc(ctx, true, QString());
    // The paying account moved only for a positive total; so it moves back.
    if (doc.total > 0)
        MoveSubject(ctx, doc.subjectid, static_cast<double>(doc.total));
    FinishReversal(ctx, FundTransfer);
}
