// Borrowing of goods: goods enter a store on loan from a counterpart at the
// store's own unit cost, go back at the counterpart's average borrowed cost,
// or are bought from it out of the loan. The value of borrowed goods is held
// in "借进商品"; a purchase out of the loan books the gap between the
// borrowed cost and the purchase amount in "借转进货结算与成本差".

#include "blocks.h"
#include "loanblocks.h"
#include "loans.h"
#include "primitives.h"

namespace {

// Every audit and reversal here moves this subject, which holds the value of borrowed goods,
// against either the stock subject or the difference subject, so both sides of the journal carry
// the same total.
const QString BorrowedSubject = QStringLiteral("借进商品");
const QString StockSubject = QStringLiteral("库存商品");
const QString DifferenceSubject = QStringLiteral("借转进货结算与成本差");
// Handed to TakeBackLoan when a borrowing is undone: it tells the user the borrowed goods were
// already given back or bought, so those later documents must be reversed first.
const QString BorrowedBackText = QStringLiteral("借进的商品已经还出或转为进货，反冲后借进数量将会出现负数，请先反冲还出或转进货的单据。");

} // namespace

void BorrowInAudit(PostingContext& ctx)
{
    // The header's store and counterpart are checked before BeginBlock, so a missing one is
    // refused before the block opens.
    RequireHeader(ctx);
    const qint64 store = RequireHeaderId(ctx, QStringLiteral("jhstoreid"), QStringLiteral("请录入收货仓库。"));
    const qint64 customer = RequireHeaderId(ctx, QStringLiteral("customerid"), MissingCounterpartText);

    BeginBlock(ctx);
    const QList<DirectRow> lines = RequireLines(ctx, QStringLiteral("请录入借进商品。"));
    // The same flag goes to every FindStockRow of this document; it only compares the line count
    // with StockPreloadLimit.
    const bool manyLines = lines.size() > StockPreloadLimit;

    long double total = 0;
    for (const DirectRow& line : lines) {
        const qint64 goodsid = Int(line, QStringLiteral("goodsid"));
        const double number = Num(line, QStringLiteral("number"));
        StockRow row = FindStockRow(ctx, goodsid, store, manyLines);
        RefuseNegativeCostBefore(ctx, row);
        // Borrowed goods enter at the store's own average cost.
        const double value = StockInAtCost(ctx, row, number);
        // Both pairs get the same number and value; the reversal reads rknumber and rkmoney back,
        // so it takes out exactly what went in.
        UpdateLine(ctx, Int(line, QStringLiteral("id")),
            { { QStringLiteral("rknumber"), number }, { QStringLiteral("rkmoney"), value },
                { QStringLiteral("zjnumber"), number }, { QStringLiteral("zjmoney"), value } });
        // Summed as long double and posted once after the loop, as one pair of journal rows for
        // all lines.
        total += value;

        // The counterpart's borrowed quantity and value grow here; later give-backs and purchases
        // out of the loan draw on them.
        AddToLoan(ctx, customer, goodsid, BorrowedSide, number, value);
    }

    // A zero total writes no journal rows; otherwise both subjects grow by the same amount.
    if (total != 0) {
        PostSubjectByName(ctx, BorrowedSubject, JournalColumn::Increase, static_cast<double>(total));
        PostSubjectByName(ctx, StockSubject, JournalColumn::Increase, static_cast<double>(total));
    }
    MarkAudited(ctx);
    CommitBlock(ctx, FailedReply);
}

void BorrowInReversal(PostingContext& ctx)
{
    RequireHeader(ctx);
    CheckReversalMonth(ctx);
    // Read without the audit's refusals, because the document being reversed already passed them
    // when it was audited.
    const qint64 store = Int(ctx.header, QStringLiteral("jhstoreid"));
    const qint64 customer = Int(ctx.header, QStringLiteral("customerid"));

    BeginBlock(ctx);
    const QList<DirectRow> lines = LoadLines(ctx);
    const bool manyLines = lines.size() > StockPreloadLimit;
    long double total = 0;
    for (const DirectRow& line : lines) {
        const qint64 goodsid = Int(line, QStringLiteral("goodsid"));
        const double rknumber = Num(line, QStringLiteral("rknumber"));
        StockRow row = FindStockRow(ctx, goodsid, store, manyLines);
        // StockOut is given the rknumber and rkmoney the audit recorded; the cost it returns is
        // what the loan and both subjects lose.
        const double cost = StockOut(ctx, row, rknumber, Num(line, QStringLiteral("rkmoney")));
        total += cost;
        // Refuses with BorrowedBackText when the loan no longer holds this much, as after a
        // give-back or a purchase out of it.
        TakeBackLoan(ctx, customer, goodsid, BorrowedSide, rknumber, cost, BorrowedBackText);
    }

    if (total != 0) {
        // Negated amounts undo the audit's two Increase postings.
        MoveSubjectByName(ctx, BorrowedSubject, -static_cast<double>(total));
        MoveSubjectByName(ctx, StockSubject, -static_cast<double>(total));
    }
    CompleteReversal(ctx, QStringLiteral("借进单"));
    CommitBlock(ctx, FailedReply);
}

void BorrowGiveBackAudit(PostingContext& ctx)
{
    RequireHeader(ctx);
    const qint64 store = RequireHeaderId(ctx, QStringLiteral("chstoreid"), QStringLiteral("请录入发货仓库。"));
    const qint64 customer = RequireHeaderId(ctx, QStringLiteral("customerid"), MissingCounterpartText);

    BeginBlock(ctx);
    const QList<DirectRow> lines = RequireLines(ctx, QStringLiteral("请录入借进还出的商品。"));
    const bool manyLines = lines.size() > StockPreloadLimit;

    long double total = 0;
    for (const DirectRow& line : lines) {
        const qint64 goodsid = Int(line, QStringLiteral("goodsid"));
        const double number = Num(line, QStringLiteral("number"));
        StockRow row = FindStockRow(ctx, goodsid, store, manyLines);
        // Refuses when more is given back than the counterpart has lent of these goods.
        LoanRow loan = RequireLoan(ctx, customer, goodsid, BorrowedSide, number, QStringLiteral("还出数量大于借进数量。"));

        // Goods go back at what they were borrowed for. Giving back what is
        // owed is never refused for the stock it leaves behind.
        double cost = number * (loan.jjmoney / loan.jjnumber);
        row.kcnumber -= number;
        row.kcmoney -= cost;
        // When the store runs empty, whatever value is left joins the cost, so no value stays on
        // zero stock: 5 units worth 50 given back at a borrowed cost of 12 each make cost 60 and
        // kcmoney -10, then cost 50 and kcmoney 0.
        if (row.kcnumber == 0) {
            cost += row.kcmoney;
            row.kcmoney = 0;
        }
        // Saved without the negative checks the other moves make, as the comment above requires.
        SaveStockRow(ctx, row);
        // The reversal reads cknumber and ckmoney back, so it returns the cost as adjusted for an
        // emptied store.
        UpdateLine(ctx, Int(line, QStringLiteral("id")),
            { { QStringLiteral("cknumber"), number }, { QStringLiteral("ckmoney"), cost },
                { QStringLiteral("jsnumber"), number }, { QStringLiteral("jsmoney"), cost } });
        total += cost;
        // Negated, the loan shrinks by the quantity and the cost that left the store.
        MoveLoan(ctx, loan, BorrowedSide, -number, -cost);
    }

    if (total != 0) {
        // Both subjects take the total in the Decrease column, mirroring the borrowing's Increase.
        PostSubjectByName(ctx, BorrowedSubject, JournalColumn::Decrease, static_cast<double>(total));
        PostSubjectByName(ctx, StockSubject, JournalColumn::Decrease, static_cast<double>(total));
    }
    MarkAudited(ctx);
    CommitBlock(ctx, FailedReply);
}

void BorrowGiveBackReversal(PostingContext& ctx)
{
    RequireHeader(ctx);
    CheckReversalMonth(ctx);
    const qint64 store = Int(ctx.header, QStringLiteral("chstoreid"));
    const qint64 customer = Int(ctx.header, QStringLiteral("customerid"));

    BeginBlock(ctx);
    const QList<DirectRow> lines = LoadLines(ctx);
    const bool manyLines = lines.size() > StockPreloadLimit;
    long double total = 0;
    for (const DirectRow& line : lines) {
        const qint64 goodsid = Int(line, QStringLiteral("goodsid"));
        // The quantity and cost the audit wrote, after any empty-store adjustment, are what come
        // back.
        const double cknumber = Num(line, QStringLiteral("cknumber"));
        const double ckmoney = Num(line, QStringLiteral("ckmoney"));
        StockRow row = FindStockRow(ctx, goodsid, store, manyLines);
        // The goods come back into the store also when the loan row is gone:
        // the audit's journal goes, so its stock and subject moves must go too.
        StockInUnchecked(ctx, row, cknumber, ckmoney);
        total += ckmoney;
        // Puts the quantity and cost back on the loan only where its row still exists; the stock
        // and subjects move regardless.
        MoveLoanIfThere(ctx, customer, goodsid, BorrowedSide, cknumber, ckmoney);
    }

    if (total != 0) {
        MoveSubjectByName(ctx, BorrowedSubject, static_cast<double>(total));
        MoveSubjectByName(ctx, StockSubject, static_cast<double>(total));
    }
    CompleteReversal(ctx, QStringLiteral("借进还出单"));
    CommitBlock(ctx, FailedReply);
}

void BorrowToPurchaseAudit(PostingContext& ctx)
{
    RequireHeader(ctx);
    const qint64 customer = RequireHeaderId(ctx, QStringLiteral("customerid"), MissingCounterpartText);
    const double cjmoney = Num(ctx.header, QStringLiteral("cjmoney"));
    const double sfmoney = Num(ctx.header, QStringLiteral("sfmoney"));
    // The account is read here but demanded only below, when something is paid now.
    const qint64 account = Int(ctx.header, QStringLiteral("subjectid"));

    BeginBlock(ctx);
    const QList<DirectRow> lines = RequireLines(ctx, QStringLiteral("请录入借进转进货的商品。"));

    long double costTotal = 0, purchaseTotal = 0, difference = 0;
    for (const DirectRow& line : lines) {
        const qint64 goodsid = Int(line, QStringLiteral("goodsid"));
        const double number = Num(line, QStringLiteral("number"));
        const double je = Num(line, QStringLiteral("je"));
        LoanRow loan = RequireLoan(ctx, customer, goodsid, BorrowedSide, number, QStringLiteral("结算数量大于借进数量。"));
        // The cost SettleFromLoan returns, not the purchase amount je, is what leaves 借进商品 and is
        // written as jsmoney.
        const double cost = SettleFromLoan(ctx, loan, BorrowedSide, number);
        UpdateLine(ctx, Int(line, QStringLiteral("id")), { { QStringLiteral("jsnumber"), number }, { QStringLiteral("jsmoney"), cost } });
        costTotal += cost;
        // Per line, cost minus purchase amount: goods borrowed at 80 and bought for 100 add -20.
        difference += static_cast<long double>(cost) - je;
        purchaseTotal += je;
    }

    // The unpaid part goes to the counterpart's balance and to payable: cjmoney 100 and sfmoney 30
    // move both by 70, and the account below pays 30.
    if (sfmoney != cjmoney) {
        MoveCounterpartBalance(ctx, cjmoney - sfmoney, QStringLiteral("此往来客商尚未录入，请先录入再审核。"));
        PostSubjectByName(ctx, QStringLiteral("应付款"), JournalColumn::Increase, cjmoney - sfmoney);
    }
    if (sfmoney != 0) {
        if (account == 0)
            throw PostingRefusal(QStringLiteral("请录入付款帐户。"));
        PostSubject(ctx, account, JournalColumn::Decrease, sfmoney);
    }
    // When the lines' amounts differ from the header's cjmoney, the gap is booked as purchase
    // discount income: lines of 100 against a cjmoney of 95 book 5.
    if (purchaseTotal != static_cast<long double>(cjmoney))
        PostSubjectByName(ctx, QStringLiteral("进货打折收入"), JournalColumn::Increase, static_cast<double>(purchaseTotal - cjmoney));
    if (costTotal != 0)
        PostSubjectByName(ctx, BorrowedSubject, JournalColumn::Decrease, static_cast<double>(costTotal));
    // Unlike the postings above, the difference is passed with its sign and is not tested for zero
    // here.
    PostSubjectBySign(ctx, DifferenceSubject, difference);

    // What was paid now is settled against the document, as for a purchase,
    // so the payment lists do not offer it again.
    MarkAudited(ctx, { { QStringLiteral("skje"), sfmoney } });
    CommitBlock(ctx, FailedReply);
}

void BorrowToPurchaseReversal(PostingContext& ctx)
{
    RequireHeader(ctx);
    CheckReversalMonth(ctx);
    const qint64 customer = Int(ctx.header, QStringLiteral("customerid"));
    const double cjmoney = Num(ctx.header, QStringLiteral("cjmoney"));
    const double sfmoney = Num(ctx.header, QStringLiteral("sfmoney"));
    const qint64 account = Int(ctx.header, QStringLiteral("subjectid"));

    BeginBlock(ctx);
    const QList<DirectRow> lines = LoadLines(ctx);
    long double costTotal = 0, purchaseTotal = 0, difference = 0;
    for (const DirectRow& line : lines) {
        const double jsmoney = Num(line, QStringLiteral("jsmoney"));
        const double je = Num(line, QStringLiteral("je"));
        // Puts the line's number and its recorded jsmoney back on the loan only where the loan row
        // still exists.
        MoveLoanIfThere(ctx, customer, Int(line, QStringLiteral("goodsid")), BorrowedSide, Num(line, QStringLiteral("number")), jsmoney);
        // The audit took this cost out of "借进商品" whatever became of the
        // loan row since; it goes back in full.
        costTotal += jsmoney;
        difference += static_cast<long double>(jsmoney) - je;
        purchaseTotal += je;
    }

    if (sfmoney != cjmoney) {
        // The counterpart must still exist for its balance to be put back; its balance and payable
        // both fall by the unpaid part.
        if (!CounterpartExists(ctx, customer))
            throw PostingRefusal(QStringLiteral("此往来客商尚未录入，请先录入再反冲。"));
        ShiftCounterpartBalance(ctx, customer, -(cjmoney - sfmoney));
        MoveSubjectByName(ctx, QStringLiteral("应付款"), -(cjmoney - sfmoney));
    }
    // The account gets back what the audit paid out of it.
    if (sfmoney != 0)
        MoveSubject(ctx, account, sfmoney);
    if (purchaseTotal != static_cast<long double>(cjmoney))
        MoveSubjectByName(ctx, QStringLiteral("进货打折收入"), -static_cast<double>(purchaseTotal - cjmoney));
    if (costTotal != 0)
        MoveSubjectByName(ctx, BorrowedSubject, static_cast<double>(costTotal));
    // The difference subject moves by the negated signed difference, taking back the audit's
    // posting.
    if (difference != 0)
        MoveSubjectByName(ctx, DifferenceSubject, -static_cast<double>(difference));

    // The red-letter copy keeps the document's type but names it by its
    // short name.
    CompleteReversal(ctx, QStringLiteral("借转进货单"));
    CommitBlock(ctx, FailedReply);
}
