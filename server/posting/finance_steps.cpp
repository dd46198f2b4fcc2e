/*
 * Shared steps for the money documents' blocks. Line subjects move, and each gets a subchange
 * journal row holding a positive amount in zjmoney or jsmoney; the reversal side moves subjects
 * without journal rows. The opposite side goes to a header account or a named system subject, and
 * either one refuses when missing. The counterpart's balances move by its class.
 */
#include "finance_steps.h"

#include "records/Urecord.h"
#include "books.h"
#include "references.h"

// Summed in long double so long lists of cent amounts lose less to rounding; an empty list answers
// 0.
long double LinesTotal(const QList<DirectRow>& lines)
{
    long double total = 0;
    for (const DirectRow& line : lines)
        total += Num(line, QStringLiteral("je"));
    return total;
}

void PostLineSubject(PostingContext& ctx, qint64 subjectid, JournalColumn column, double amount)
{
    // The journal keeps amount as given and the column carries the direction: 50 in Decrease moves
    // the subject by −50 and writes jsmoney 50.
    const double delta = column == JournalColumn::Increase ? amount : -amount;
    MoveSubject(ctx, subjectid, delta);
    const qint64 id = NewJournalId(ctx);
    // col is always one of these two fixed names; only the amount column of the insert varies.
    const QString col = column == JournalColumn::Increase ? QStringLiteral("zjmoney") : QStringLiteral("jsmoney");
    PostingExec(ctx,
        QStringLiteral("insert into subchange (id, checkid, subjectid, ") + col + QStringLiteral(") values (?,?,?,?)"),
        { id, ctx.id, subjectid, amount });
}

long double PostLineSubjects(PostingContext& ctx, const QList<DirectRow>& lines, JournalColumn column)
{
    long double total = 0;
    for (const DirectRow& line : lines) {
        const double je = Num(line, QStringLiteral("je"));
        PostLineSubject(ctx, Int(line, QStringLiteral("subjectid")), column, je);
        total += je;
    }
    return total;
}

// The answer sums the unsigned je: lines of 30 and 20 with sign −1 move their subjects by −30 and
// −20 and answer 50.
long double MoveLineSubjects(PostingContext& ctx, const QList<DirectRow>& lines, int sign)
{
    long double total = 0;
    for (const DirectRow& line : lines) {
        const double je = Num(line, QStringLiteral("je"));
        MoveSubject(ctx, Int(line, QStringLiteral("subjectid")), sign * je);
        total += je;
    }
    return total;
}

void PostAccountSubject(PostingContext& ctx, qint64 subjectid, JournalColumn column, double amount)
{
    // A subjectid of 0 refuses without a lookup.
    if (subjectid == 0 || !SubjectExists(ctx, subjectid))
        throw PostingRefusal(MissingSubjectText);
    PostSubject(ctx, subjectid, column, amount);
}

void PostSystemSubject(PostingContext& ctx, const QString& name, JournalColumn column, double amount)
{
    const qint64 subjectid = SubjectByName(ctx, name);
    if (subjectid == 0)
        throw PostingRefusal(MissingSystemSubjectText(name));
    PostSubject(ctx, subjectid, column, amount);
}

QString MissingSystemSubjectText(const QString& name)
{
    return QStringLiteral("系统科目【%1】尚未录入，请先录入再审核。").arg(name);
}

void RequireCounterpart(PostingContext& ctx, const QString& missingText)
{
    // A customerid of 0 refuses with the fixed MissingCounterpartText, so missingText is used only
    // for a row that is gone.
    if (Int(ctx.header, QStringLiteral("customerid")) == 0)
        throw PostingRefusal(MissingCounterpartText);
    RequireCounterpartRow(ctx, missingText);
}

void RequireCounterpartRow(PostingContext& ctx, const QString& missingText)
{
    const qint64 customerid = Int(ctx.header, QStringLiteral("customerid"));
    if (!CounterpartExists(ctx, customerid))
        throw PostingRefusal(missingText);
}

CounterpartKind ShiftHeaderCounterpart(PostingContext& ctx, double payableDelta, double spending)
{
    const qint64 customerid = Int(ctx.header, QStringLiteral("customerid"));
    const auto row = PostingRow(ctx, QStringLiteral("select class from customer where id=?"), { customerid });
    // A vanished row here throws MethodError, not a refusal worded for the clerk.
    if (!row)
        throw MethodError(QStringLiteral("counterpart row is gone"));
    const CounterpartKind kind = KindOfClass(Txt(*row, QStringLiteral("class")));
    // For payableDelta 100, a supplier's yfmoney rises by 100. A customer's ysmoney falls by 100
    // and its xfmoney rises by spending. Spending is ignored for suppliers.
    if (kind == CounterpartKind::Supplier)
        AddToFigures(ctx, QStringLiteral("customer"), customerid, { { QStringLiteral("yfmoney"), payableDelta } });
    else if (kind == CounterpartKind::Customer)
        AddToFigures(ctx, QStringLiteral("customer"), customerid,
            { { QStringLiteral("ysmoney"), -payableDelta }, { QStringLiteral("xfmoney"), spending } });
    return kind;
}

void MoveHeaderCounterpart(PostingContext& ctx, int sign, double amount, double spending)
{
    // With sign −1 and amount 200, a supplier's yfmoney falls by 200 and the header gets decrease
    // 200. A customer's ysmoney rises by 200 and the header gets increase 200. Any other kind
    // leaves the header untouched.
    const CounterpartKind kind = ShiftHeaderCounterpart(ctx, sign * amount, spending);
    // A supplier's payable moves with the sign, a customer's receivable against it.
    if (kind == CounterpartKind::Supplier)
        EditHeader(ctx, { { sign > 0 ? QStringLiteral("increase") : QStringLiteral("decrease"), amount } });
    else if (kind == CounterpartKind::Customer)
        EditHeader(ctx, { { sign > 0 ? QStringLiteral("decrease") : QStringLiteral("increase"), amount } });
}
