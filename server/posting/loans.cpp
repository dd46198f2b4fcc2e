/*
 * Keeps the goodsinout loan balances of a counterpart and goods item. A LoanSide holds member
 * pointers to one number/money pair, so each function serves lending and borrowing alike. Callers
 * find a row, change one side in memory and write all four balances back at once. Take-backs and
 * settlements first check that the side holds enough, and refuse with a reply naming the
 * counterpart and the goods.
 */
#include "loans.h"

#include "primitives.h"

#include <cmath>

std::optional<LoanRow> FindLoanRow(PostingContext& ctx, qint64 customerid, qint64 goodsid)
{
    // Ordered by id so that, if several rows exist for the pair, the first row yielded has the
    // lowest id.
    const auto r = PostingRow(ctx,
        QStringLiteral("select id, jcnumber, jcmoney, jjnumber, jjmoney from goodsinout "
                       "where customerid=? and goodsid=? order by id"),
        { customerid, goodsid });
    if (!r)
        return std::nullopt;
    LoanRow row;
    row.id = Int(*r, QStringLiteral("id"));
    row.jcnumber = Num(*r, QStringLiteral("jcnumber"));
    row.jcmoney = Num(*r, QStringLiteral("jcmoney"));
    row.jjnumber = Num(*r, QStringLiteral("jjnumber"));
    row.jjmoney = Num(*r, QStringLiteral("jjmoney"));
    return row;
}

void SaveLoanRow(PostingContext& ctx, const LoanRow& row)
{
    // All four balances are written, so the row passed in must carry current values on the side it
    // does not change.
    PostingExec(ctx, QStringLiteral("update goodsinout set jcnumber=?, jcmoney=?, jjnumber=?, jjmoney=? where id=?"),
        { row.jcnumber, row.jcmoney, row.jjnumber, row.jjmoney, row.id });
}

LoanRow AddLoanRow(PostingContext& ctx, qint64 customerid, qint64 goodsid, const LoanRow& balances)
{
    // Any id in balances is replaced by the counter's next goodsinout id.
    LoanRow row = balances;
    row.id = NextId(ctx.db, QStringLiteral("goodsinout"));
    // Every balance gets a number, the side this document does not touch a 0.
    PostingExec(ctx,
        QStringLiteral("insert into goodsinout (id, customerid, goodsid, jcnumber, jcmoney, jjnumber, jjmoney, "
                       "qcjcnumber, qcjcmoney, qcjjnumber, qcjjmoney) values (?,?,?,?,?,?,?,0,0,0,0)"),
        { row.id, customerid, goodsid, row.jcnumber, row.jcmoney, row.jjnumber, row.jjmoney });
    return row;
}

QString LoanShortReply(PostingContext& ctx, qint64 customerid, qint64 goodsid, const QString& tail)
{
    const auto customer = PostingRow(ctx, QStringLiteral("select name from customer where id=?"), { customerid });
    const QString customerName = customer ? Txt(*customer, QStringLiteral("name")) : QString();
    // A carriage return puts each part on its own line; a counterpart that is gone shows an empty
    // name.
    const QChar cr(13);
    return QStringLiteral("往来客商：【") + customerName + QStringLiteral("】。") + cr + QStringLiteral("商品全名：【")
        + GoodsName(ctx, goodsid) + QStringLiteral("】。") + cr + tail;
}

void MoveLoan(PostingContext& ctx, LoanRow& row, LoanSide side, double number, double money)
{
    // With LentSide this adds to row.jcnumber and row.jcmoney. The row is saved at once, so a
    // later FindLoanRow in the same transaction sees the move.
    row.*side.number += number;
    row.*side.money += money;
    SaveLoanRow(ctx, row);
}

void AddToLoan(PostingContext& ctx, qint64 customerid, qint64 goodsid, LoanSide side, double number, double money)
{
    if (auto loan = FindLoanRow(ctx, customerid, goodsid)) {
        MoveLoan(ctx, *loan, side, number, money);
    } else {
        // With BorrowedSide, 5 and 500 give a row with jjnumber 5 and jjmoney 500.
        LoanRow balances;
        balances.*side.number = number;
        balances.*side.money = money;
        AddLoanRow(ctx, customerid, goodsid, balances);
    }
}

void MoveLoanIfThere(PostingContext& ctx, qint64 customerid, qint64 goodsid, LoanSide side, double number, double money)
{
    if (auto loan = FindLoanRow(ctx, customerid, goodsid))
        MoveLoan(ctx, *loan, side, number, money);
}

void TakeBackLoan(PostingContext& ctx, qint64 customerid, qint64 goodsid, LoanSide side, double number, double money, const QString& tail)
{
    auto loan = FindLoanRow(ctx, customerid, goodsid);
    if (!loan)
        return;
    // Compared in millionths, as quantities are typed.
    if (std::llround(((*loan).*side.number - number) * 1e6) < 0)
        throw PostingRefusal(LoanShortReply(ctx, customerid, goodsid, tail));
    // Only a row holding number to within half a millionth gets here: 2.9999999 against 3 rounds
    // to 0 and passes, while 2.999 gives −1000 and is refused.
    MoveLoan(ctx, *loan, side, -number, -money);
}

LoanRow RequireLoan(PostingContext& ctx, qint64 customerid, qint64 goodsid, LoanSide side, double number, const QString& tail)
{
    const auto loan = FindLoanRow(ctx, customerid, goodsid);
    // Unlike TakeBackLoan, this check is exact, and a missing row refuses instead of being passed
    // over; the dereference below is reached only with a row.
    if (LoanTooShort(loan, loan ? (*loan).*side.number : 0, number))
        throw PostingRefusal(LoanShortReply(ctx, customerid, goodsid, tail));
    return *loan;
}

double SettleFromLoan(PostingContext& ctx, LoanRow& row, LoanSide side, double number)
{
    double& onLoan = row.*side.number;
    double& value = row.*side.money;
    // Cost is taken at the side's average value: with 3 on loan worth 300, settling 1 costs 100
    // and leaves 2 worth 200.
    double cost = number * (value / onLoan);
    onLoan -= number;
    value -= cost;
    // When the side reaches exactly 0, whatever value the division left behind is added to the
    // cost.
    if (onLoan == 0) {
        cost += value;
        value = 0;
    }
    SaveLoanRow(ctx, row);
    return cost;
}

const QStringList& LendingKinds()
{
    // Built once on the first call and returned by reference.
    static const QStringList kinds { QStringLiteral("借出单"), QStringLiteral("借出还回单"), QStringLiteral("借转销售单") };
    return kinds;
}

const QStringList& BorrowingKinds()
{
    static const QStringList kinds { QStringLiteral("借进单"), QStringLiteral("借进还出单"), QStringLiteral("借进转进货单") };
    return kinds;
}
