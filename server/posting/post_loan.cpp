// Lending of goods: goods leave a store on loan to a counterpart at moving
// average cost, come back at the counterpart's average lent cost, or are sold
// to it out of the loan. The cost of goods out on loan is held in "借出商品".

#include "blocks.h"
#include "loans.h"
#include "loanblocks.h"
#include "primitives.h"
#include "salerules.h"
#include "records/doclinerules.h"

namespace {

// The subject that holds the cost of goods out on loan; it rises as goods are lent and falls as
// they are returned or sold.
const QString LentSubject = QStringLiteral("借出商品");
// The stock subject that lending takes from and that returns restore.
const QString StockSubject = QStringLiteral("库存商品");
// Refusal used when the counterpart is missing; the lend-to-sale audit passes it to
// MoveCounterpartBalance, and its reversal throws it itself.
const QString MissingCustomerText = QStringLiteral("此往来客商尚未录入，请先录入再审核。");
// Refusal text handed to TakeBackLoan by the lending reversal.
const QString LentBackText = QStringLiteral("借出的商品已经还回或转为销售，反冲后借出数量将会出现负数，请先反冲还回或转销售的单据。");

} // namespace

void LendOutAudit(PostingContext& ctx)
{
    RequireHeader(ctx);
    // Both the store and the counterpart must be set before the block opens.
    const qint64 store = RequireHeaderId(ctx, QStringLiteral("chstoreid"), QStringLiteral("请录入发货仓库。"));
    const qint64 customer = RequireHeaderId(ctx, QStringLiteral("customerid"), MissingCounterpartText);

    BeginBlock(ctx);
    const QList<DirectRow> lines = RequireLines(ctx, QStringLiteral("请录入借出的商品。"));
    // FindStockRow is told whether the line count exceeds StockPreloadLimit.
    const bool manyLines = lines.size() > StockPreloadLimit;

    long double total = 0;
    for (const DirectRow& line : lines) {
        const qint64 goodsid = Int(line, QStringLiteral("goodsid"));
        const double number = Num(line, QStringLiteral("number"));
        StockRow row = FindStockRow(ctx, goodsid, store, manyLines);
        // Checked on the stock row before StockOut changes it.
        RefuseNegativeCostBefore(ctx, row);
        // StockOut returns the cost of number taken at the store's cost; that cost, not any line
        // price, is what the loan and both subjects carry.
        const double cost = StockOut(ctx, row, number);
        // The reversal reads cknumber and ckmoney back from here, so it returns exactly what left.
        UpdateLine(ctx, Int(line, QStringLiteral("id")),
            { { QStringLiteral("cknumber"), number }, { QStringLiteral("ckmoney"), cost },
                { QStringLiteral("zjnumber"), number }, { QStringLiteral("zjmoney"), cost } });
        total += cost;

        // Adds number and cost to the counterpart's lent side for this goods.
        AddToLoan(ctx, customer, goodsid, LentSide, number, cost);
    }

    // A zero total posts nothing; otherwise 借出商品 rises and 库存商品 falls by the same cost.
    if (total != 0) {
        PostSubjectByName(ctx, LentSubject, JournalColumn::Increase, static_cast<double>(total));
        PostSubjectByName(ctx, StockSubject, JournalColumn::Decrease, static_cast<double>(total));
    }
    MarkAudited(ctx);
    CommitBlock(ctx, FailedReply);
}

void LendOutReversal(PostingContext& ctx)
{
    RequireHeader(ctx);
    CheckReversalMonth(ctx);
    // The reversal reads the store and the counterpart without requiring them.
    const qint64 store = Int(ctx.header, QStringLiteral("chstoreid"));
    const qint64 customer = Int(ctx.header, QStringLiteral("customerid"));

    BeginBlock(ctx);
    const QList<DirectRow> lines = LoadLines(ctx);
    const bool manyLines = lines.size() > StockPreloadLimit;
    long double total = 0;
    for (const DirectRow& line : lines) {
        const qint64 goodsid = Int(line, QStringLiteral("goodsid"));
        // Uses the quantity and cost the audit recorded, not the line's number, so the stock comes
        // back at the value it left with.
        const double cknumber = Num(line, QStringLiteral("cknumber"));
        const double ckmoney = Num(line, QStringLiteral("ckmoney"));
        StockRow row = FindStockRow(ctx, goodsid, store, manyLines);
        // StockIn puts back ckmoney as recorded, whatever the store's cost is now.
        StockIn(ctx, row, cknumber, ckmoney);
        total += ckmoney;
        // The goods are back in the store even when the loan row is gone.
        TakeBackLoan(ctx, customer, goodsid, LentSide, cknumber, ckmoney, LentBackText);
    }

    // Moves the two subjects back by the same total the audit posted.
    if (total != 0) {
        MoveSubjectByName(ctx, LentSubject, -static_cast<double>(total));
        MoveSubjectByName(ctx, StockSubject, static_cast<double>(total));
    }
    CompleteReversal(ctx, QStringLiteral("借出单"));
    CommitBlock(ctx, FailedReply);
}

void LendReturnAudit(PostingContext& ctx)
{
    RequireHeader(ctx);
    // Returned goods come into jhstoreid, a separate header field from the lending store.
    const qint64 store = RequireHeaderId(ctx, QStringLiteral("jhstoreid"), QStringLiteral("请录入收货仓库。"));
    const qint64 customer = RequireHeaderId(ctx, QStringLiteral("customerid"), MissingCounterpartText);

    BeginBlock(ctx);
    const QList<DirectRow> lines = RequireLines(ctx, QStringLiteral("请录入借出还回的商品。"));
    const bool manyLines = lines.size() > StockPreloadLimit;

    long double total = 0;
    for (const DirectRow& line : lines) {
        const qint64 goodsid = Int(line, QStringLiteral("goodsid"));
        const double number = Num(line, QStringLiteral("number"));
        StockRow row = FindStockRow(ctx, goodsid, store, manyLines);
        RefuseNegativeCostBefore(ctx, row);
        // Refused when number exceeds what the counterpart holds lent of this goods.
        LoanRow loan = RequireLoan(ctx, customer, goodsid, LentSide, number, QStringLiteral("还回数量大于借出数量。"));

        // Returned goods come back at what they cost when lent, and a return
        // is never refused for the stock it leaves behind.
        const double unit = loan.jcmoney / loan.jcnumber;
        // Worked case: a loan of 10 with jcmoney 300 gives a unit of 30, so returning 4 brings in
        // 120.
        const double amount = number * unit;
        StockInUnchecked(ctx, row, number, amount);
        // The reversal takes rknumber and rkmoney out again; jsnumber and jsmoney carry the same
        // figures.
        UpdateLine(ctx, Int(line, QStringLiteral("id")),
            { { QStringLiteral("rknumber"), number }, { QStringLiteral("rkmoney"), amount },
                { QStringLiteral("jsnumber"), number }, { QStringLiteral("jsmoney"), amount } });
        total += amount;
        // Takes number and amount off the loan row found above, so its unit stays 30 in the
        // example: 180 over 6.
        MoveLoan(ctx, loan, LentSide, -number, -amount);
    }

    // 借出商品 falls and 库存商品 rises by the value returned.
    if (total != 0) {
        PostSubjectByName(ctx, LentSubject, JournalColumn::Decrease, static_cast<double>(total));
        PostSubjectByName(ctx, StockSubject, JournalColumn::Increase, static_cast<double>(total));
    }
    MarkAudited(ctx);
    CommitBlock(ctx, FailedReply);
}

void LendReturnReversal(PostingContext& ctx)
{
    RequireHeader(ctx);
    CheckReversalMonth(ctx);
    // Reads the receiving store and the counterpart without requiring them.
    const qint64 store = Int(ctx.header, QStringLiteral("jhstoreid"));
    const qint64 customer = Int(ctx.header, QStringLiteral("customerid"));

    BeginBlock(ctx);
    const QList<DirectRow> lines = LoadLines(ctx);
    const bool manyLines = lines.size() > StockPreloadLimit;
    long double total = 0;
    for (const DirectRow& line : lines) {
        const qint64 goodsid = Int(line, QStringLiteral("goodsid"));
        // The quantity recorded as returned, taken out below at rkmoney.
        const double rknumber = Num(line, QStringLiteral("rknumber"));
        StockRow row = FindStockRow(ctx, goodsid, store, manyLines);
        // The returned goods leave again at their recorded value, also when
        // the loan row is gone: the audit's journal goes, so its stock and
        // subject moves must go too.
        const double cost = StockOut(ctx, row, rknumber, Num(line, QStringLiteral("rkmoney")));
        total += cost;
        // Puts rknumber and cost back on the lent side only when a loan row still exists.
        MoveLoanIfThere(ctx, customer, goodsid, LentSide, rknumber, cost);
    }

    // Reverses the audit's subject moves by the same total.
    if (total != 0) {
        MoveSubjectByName(ctx, LentSubject, static_cast<double>(total));
        MoveSubjectByName(ctx, StockSubject, -static_cast<double>(total));
    }
    CompleteReversal(ctx, QStringLiteral("借出还回单"));
    CommitBlock(ctx, FailedReply);
}

void LendToSaleAudit(PostingContext& ctx)
{
    RequireHeader(ctx);
    // The counterpart is required; cjmoney, sfmoney and the receiving account are read from the
    // header before the block opens.
    const qint64 customer = RequireHeaderId(ctx, QStringLiteral("customerid"), MissingCounterpartText);
    const double cjmoney = Num(ctx.header, QStringLiteral("cjmoney"));
    const double sfmoney = Num(ctx.header, QStringLiteral("sfmoney"));
    const qint64 account = Int(ctx.header, QStringLiteral("subjectid"));

    BeginBlock(ctx);
    const QList<DirectRow> lines = RequireLines(ctx, QStringLiteral("请录入借转销售的商品。"));

    long double costTotal = 0, salesTotal = 0;
    for (const DirectRow& line : lines) {
        const qint64 goodsid = Int(line, QStringLiteral("goodsid"));
        const double number = Num(line, QStringLiteral("number"));
        const double je = Num(line, QStringLiteral("je"));
        // Each line's discount is checked against the session's rights before its loan is settled.
        if (const QString refusal = DiscountRightRefusal(ctx.session, StoredDiscount(Field(line, QStringLiteral("zk")))); !refusal.isEmpty())
            throw PostingRefusal(refusal);
        LoanRow loan = RequireLoan(ctx, customer, goodsid, LentSide, number, QStringLiteral("结算数量大于借出数量。"));
        // SettleFromLoan returns the cost of number settled from the loan, and that cost becomes
        // the line's jsmoney.
        const double cost = SettleFromLoan(ctx, loan, LentSide, number);
        // Checks the margin je − cost for this goods before it is recorded as ml.
        CheckBelowCost(ctx, goodsid, je - cost);
        UpdateLine(ctx, Int(line, QStringLiteral("id")),
            { { QStringLiteral("jsnumber"), number }, { QStringLiteral("jsmoney"), cost }, { QStringLiteral("ml"), je - cost } });
        costTotal += cost;
        salesTotal += je;
    }
    // Payment is checked once, on the summed line amounts, after every line has settled.
    if (const QString refusal = SalePaymentRefusal(ctx.session, DocumentPayment(ctx, salesTotal)); !refusal.isEmpty())
        throw PostingRefusal(refusal);

    // Worked case: cjmoney 500 with sfmoney 200 moves the counterpart balance by −300 and raises
    // 应收款 by 300.
    if (sfmoney != cjmoney) {
        MoveCounterpartBalance(ctx, sfmoney - cjmoney, MissingCustomerText);
        PostSubjectByName(ctx, QStringLiteral("应收款"), JournalColumn::Increase, cjmoney - sfmoney);
    }
    // A receiving account is demanded only when something was paid.
    if (sfmoney != 0) {
        if (account == 0)
            throw PostingRefusal(QStringLiteral("请录入收款帐户。"));
        PostSubject(ctx, account, JournalColumn::Increase, sfmoney);
    }
    // The gap between the summed line amounts and cjmoney goes to 销售打折亏损: lines of 520 against
    // cjmoney 500 post 20, rounded by SaleCents, and a zero gap posts nothing.
    if (const double loss = SaleCents(salesTotal - cjmoney); loss != 0)
        PostSubjectByName(ctx, QStringLiteral("销售打折亏损"), JournalColumn::Increase, loss);
    // The cost settled out of the loan leaves 借出商品.
    if (costTotal != 0)
        PostSubjectByName(ctx, LentSubject, JournalColumn::Decrease, static_cast<double>(costTotal));
    if (salesTotal != 0)
        PostSubjectByName(ctx, QStringLiteral("销售收入"), JournalColumn::Increase, SaleCents(salesTotal));
    // The cost leaves "借出商品" and lands in the cost of sales even when the
    // goods were sold for nothing, so the books stay balanced.
    if (salesTotal != 0 || costTotal != 0)
        PostSubjectByName(ctx, QStringLiteral("销售成本"), JournalColumn::Increase, static_cast<double>(costTotal));

    // skje starts as what was paid at the sale.
    MarkAudited(ctx, { { QStringLiteral("skje"), sfmoney } });
    CommitBlock(ctx, FailedReply);
}

void LendToSaleReversal(PostingContext& ctx)
{
    RequireHeader(ctx);
    CheckReversalMonth(ctx);
    // The header figures are read again rather than recomputed, so the reversal mirrors the
    // audit's amounts.
    const qint64 customer = Int(ctx.header, QStringLiteral("customerid"));
    const double cjmoney = Num(ctx.header, QStringLiteral("cjmoney"));
    const double sfmoney = Num(ctx.header, QStringLiteral("sfmoney"));
    const qint64 account = Int(ctx.header, QStringLiteral("subjectid"));

    BeginBlock(ctx);
    const QList<DirectRow> lines = LoadLines(ctx);
    long double costTotal = 0, salesTotal = 0;
    for (const DirectRow& line : lines) {
        const double jsmoney = Num(line, QStringLiteral("jsmoney"));
        // The loan gets back jsnumber and jsmoney only if its row still exists.
        MoveLoanIfThere(ctx, customer, Int(line, QStringLiteral("goodsid")), LentSide, Num(line, QStringLiteral("jsnumber")), jsmoney);
        // The audit took this cost out of "借出商品" whatever became of the
        // loan row since; it goes back in full.
        costTotal += jsmoney;
        salesTotal += Num(line, QStringLiteral("je"));
    }

    if (sfmoney != cjmoney) {
        // The reversal checks the counterpart itself, then shifts it by cjmoney − sfmoney, which
        // is the audit's move negated.
        if (!CounterpartExists(ctx, customer))
            throw PostingRefusal(MissingCustomerText);
        ShiftCounterpartBalance(ctx, customer, cjmoney - sfmoney);
        MoveSubjectByName(ctx, QStringLiteral("应收款"), -(cjmoney - sfmoney));
    }
    // Takes sfmoney back from the receiving account.
    if (sfmoney != 0)
        MoveSubject(ctx, account, -sfmoney);
    // Recomputes the loss from the lines' je and the header's cjmoney, so it matches the audit's
    // posting as long as neither has changed.
    if (const double loss = SaleCents(salesTotal - cjmoney); loss != 0)
        MoveSubjectByName(ctx, QStringLiteral("销售打折亏损"), -loss);
    if (costTotal != 0)
        MoveSubjectByName(ctx, LentSubject, static_cast<double>(costTotal));
    if (salesTotal != 0)
        MoveSubjectByName(ctx, QStringLiteral("销售收入"), -SaleCents(salesTotal));
    // Uses the same test as the audit, so 销售成本 moves back exactly when it was posted.
    if (salesTotal != 0 || costTotal != 0)
        MoveSubjectByName(ctx, QStringLiteral("销售成本"), -static_cast<double>(costTotal));

    CompleteReversal(ctx, QStringLiteral("借转销售单"));
    CommitBlock(ctx, FailedReply);
}
