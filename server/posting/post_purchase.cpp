// Purchases bring goods in at their line values and owe the supplier the
// unpaid part; purchase returns send goods back at moving average cost.

#include "blocks.h"
#include "orderfill.h"
#include "primitives.h"

namespace {

const QString PurchaseOrderType = QStringLiteral("进货订单");
const QString MissingCustomerText = QStringLiteral("此往来客商尚未录入，请先录入再审核。");

// cjmoney is the amount the document settles at and sfmoney the part paid now through account
// subjectid. The difference between them is what moves the supplier balance and the payable.
struct HeaderMoney {
    double cjmoney = 0;
    double sfmoney = 0;
    qint64 subjectid = 0;
};

HeaderMoney ReadMoney(const PostingContext& ctx)
{
    HeaderMoney m;
    m.cjmoney = Num(ctx.header, QStringLiteral("cjmoney"));
    m.sfmoney = Num(ctx.header, QStringLiteral("sfmoney"));
    m.subjectid = Int(ctx.header, QStringLiteral("subjectid"));
    return m;
}

// The order this document draws on is looked up among 进货订单 documents. The result is passed on to
// LinkOrder, FillOrderLines and AdvanceOrderLine.
qint64 PurchaseOrder(PostingContext& ctx)
{
    return FindOrder(ctx, { PurchaseOrderType });
}

} // namespace

void PurchaseAudit(PostingContext& ctx)
{
    RequireHeader(ctx);
    const qint64 store = RequireHeaderId(ctx, QStringLiteral("jhstoreid"), QStringLiteral("请录入收货仓库。"));
    if (Int(ctx.header, QStringLiteral("customerid")) == 0)
        throw PostingRefusal(MissingCounterpartText);
    const HeaderMoney m = ReadMoney(ctx);
    // These checks and lookups need no writes, so they come before BeginBlock. Every stock and
    // journal change below runs inside the block up to CommitBlock.
    const qint64 order = PurchaseOrder(ctx);

    BeginBlock(ctx);
    LinkOrder(ctx, order);
    // FillOrderLines runs before RequireLines reads the lines, so the loop sees the lines as they
    // stand after the order has been applied.
    FillOrderLines(ctx, order);
    const QList<DirectRow> lines = RequireLines(ctx, QStringLiteral("请录入进货的商品。"));
    // The flag is worked out once per document and handed to every FindStockRow call.
    const bool manyLines = lines.size() > StockPreloadLimit;

    // Line amounts are summed in long double, and cjmoney is cast up to long double for the
    // comparisons below.
    long double total = 0;
    for (const DirectRow& line : lines) {
        const qint64 goodsid = Int(line, QStringLiteral("goodsid"));
        const double number = Num(line, QStringLiteral("number"));
        const double je = Num(line, QStringLiteral("je"));
        StockRow row = FindStockRow(ctx, goodsid, store, manyLines);
        RefuseNegativeCostBefore(ctx, row);
        // Each line enters stock at its own amount je. rknumber and rkmoney on the line record the
        // quantity and value taken in.
        StockIn(ctx, row, number, je);
        UpdateLine(ctx, Int(line, QStringLiteral("id")), { { QStringLiteral("rknumber"), number }, { QStringLiteral("rkmoney"), je } });
        total += je;
        UpdatePurchasePrices(ctx, goodsid, Num(line, QStringLiteral("price")), Num(line, QStringLiteral("lsj")));
        AdvanceOrderLine(ctx, order, line, number);
    }

    // Only the unpaid part moves the supplier and the payable: cjmoney 1000 with sfmoney 600 moves
    // 400. PostSubjectBySign picks the column from the sign, so an overpayment moves the other
    // way.
    if (m.sfmoney != m.cjmoney) {
        MoveCounterpartBalance(ctx, m.cjmoney - m.sfmoney, MissingCustomerText);
        PostSubjectBySign(ctx, QStringLiteral("应付款"), m.cjmoney - m.sfmoney);
    }
    // A payment needs an account, and the paid amount leaves that account in the Decrease column.
    if (m.sfmoney > 0) {
        if (m.subjectid == 0)
            throw PostingRefusal(QStringLiteral("请录入付款帐户。"));
        PostSubject(ctx, m.subjectid, JournalColumn::Decrease, m.sfmoney);
    }
    // When the lines add up to more than cjmoney, the gap goes to 进货打折收入: lines of 1000 settled at
    // 950 post 50. A cjmoney above the lines posts a negative amount.
    if (static_cast<long double>(m.cjmoney) != total)
        PostSubjectByName(ctx, QStringLiteral("进货打折收入"), JournalColumn::Increase, static_cast<double>(total - m.cjmoney));
    if (total != 0)
        PostSubjectByName(ctx, QStringLiteral("库存商品"), JournalColumn::Increase, static_cast<double>(total));

    // skje is set to the amount paid now.
    MarkAudited(ctx, { { QStringLiteral("skje"), m.sfmoney } });
    CommitBlock(ctx, QStringLiteral("单据审核失败。"));
}

// Undoes PurchaseAudit from the saved document. Each line leaves stock through StockIn with
// negated quantity and amount, and the order line steps back. Each subject and the supplier
// balance move by the negation of what the audit posted. The store and lines are read without the
// checks the audit made.
void PurchaseReversal(PostingContext& ctx)
{
    RequireHeader(ctx);
    CheckReversalMonth(ctx);
    const qint64 store = Int(ctx.header, QStringLiteral("jhstoreid"));
    const HeaderMoney m = ReadMoney(ctx);
    const qint64 order = PurchaseOrder(ctx);

    BeginBlock(ctx);
    const QList<DirectRow> lines = LoadLines(ctx);
    const bool manyLines = lines.size() > StockPreloadLimit;
    long double total = 0;
    for (const DirectRow& line : lines) {
        const qint64 goodsid = Int(line, QStringLiteral("goodsid"));
        const double number = Num(line, QStringLiteral("number"));
        const double je = Num(line, QStringLiteral("je"));
        StockRow row = FindStockRow(ctx, goodsid, store, manyLines);
        // Passing -number and -je takes out exactly the value the audit put in, not the store's
        // current cost.
        StockIn(ctx, row, -number, -je);
        total += je;
        AdvanceOrderLine(ctx, order, line, -number);
    }

    // With the same 1000 and 600, the supplier balance and the payable each move by -400. A
    // supplier that no longer exists stops the reversal.
    if (m.sfmoney != m.cjmoney) {
        const qint64 customerid = Int(ctx.header, QStringLiteral("customerid"));
        if (!CounterpartExists(ctx, customerid))
            throw PostingRefusal(QStringLiteral("此往来客商尚未录入，请先在供货商信息里录入再审核。"));
        ShiftCounterpartBalance(ctx, customerid, -(m.cjmoney - m.sfmoney));
        MoveSubjectByName(ctx, QStringLiteral("应付款"), -(m.cjmoney - m.sfmoney));
    }
    if (m.sfmoney > 0)
        MoveSubject(ctx, m.subjectid, m.sfmoney);
    if (static_cast<long double>(m.cjmoney) != total)
        MoveSubjectByName(ctx, QStringLiteral("进货打折收入"), -static_cast<double>(total - m.cjmoney));
    if (total != 0)
        MoveSubjectByName(ctx, QStringLiteral("库存商品"), -static_cast<double>(total));

    CompleteReversal(ctx, QStringLiteral("进货单"));
    CommitBlock(ctx, QStringLiteral("单据反冲失败。"));
}

// Return lines carry negative number and je. Negating them gives the quantity sent out of store
// chstoreid and the amount due back from the supplier.
void PurchaseReturnAudit(PostingContext& ctx)
{
    RequireHeader(ctx);
    const qint64 store = RequireHeaderId(ctx, QStringLiteral("chstoreid"), QStringLiteral("请录入发货仓库。"));
    if (Int(ctx.header, QStringLiteral("customerid")) == 0)
        throw PostingRefusal(MissingCounterpartText);
    const HeaderMoney m = ReadMoney(ctx);

    BeginBlock(ctx);
    const QList<DirectRow> lines = RequireLines(ctx, QStringLiteral("请录入退货的商品。"));
    const bool manyLines = lines.size() > StockPreloadLimit;

    long double total = 0, costTotal = 0, difference = 0;
    for (const DirectRow& line : lines) {
        const qint64 goodsid = Int(line, QStringLiteral("goodsid"));
        const double number = Num(line, QStringLiteral("number"));
        const double je = Num(line, QStringLiteral("je"));
        StockRow row = FindStockRow(ctx, goodsid, store, manyLines);
        RefuseNegativeCostBefore(ctx, row);
        // StockOut returns the cost at which the goods leave. cknumber and ckmoney keep that cost,
        // so the reversal puts back exactly this value.
        const double cost = StockOut(ctx, row, -number);
        UpdateLine(ctx, Int(line, QStringLiteral("id")), { { QStringLiteral("cknumber"), -number }, { QStringLiteral("ckmoney"), cost } });
        // The return amount less its cost goes to 进货退货差价 by sign. Goods costing 80 returned for
        // 100 add 20.
        difference += static_cast<long double>(-je) - cost;
        costTotal += cost;
        total += -je;
    }

    if (m.sfmoney != m.cjmoney) {
        // The supplier balance moves by sfmoney - cjmoney, the opposite sign of a purchase. Money
        // received now is posted into the account in the Increase column below.
        MoveCounterpartBalance(ctx, m.sfmoney - m.cjmoney, MissingCustomerText);
        PostSubjectBySign(ctx, QStringLiteral("应付款"), m.sfmoney - m.cjmoney);
    }
    if (m.sfmoney > 0) {
        if (m.subjectid == 0)
            throw PostingRefusal(QStringLiteral("请录入收款帐户。"));
        PostSubject(ctx, m.subjectid, JournalColumn::Increase, m.sfmoney);
    }
    // Lines returning 100 settled at 90 post 10 to 进货退货打折亏损.
    if (static_cast<long double>(m.cjmoney) != total)
        PostSubjectByName(ctx, QStringLiteral("进货退货打折亏损"), JournalColumn::Increase, static_cast<double>(total - m.cjmoney));
    if (costTotal != 0)
        PostSubjectByName(ctx, QStringLiteral("库存商品"), JournalColumn::Decrease, static_cast<double>(costTotal));
    PostSubjectBySign(ctx, QStringLiteral("进货退货差价"), difference);

    MarkAudited(ctx);
    CommitBlock(ctx, FailedReply);
}

// Puts stock back from each line's saved cknumber and ckmoney, and moves every subject and the
// supplier balance by the negation of the audit. The 进货退货差价 move is total - costTotal, the same
// sum the audit built line by line as difference.
void PurchaseReturnReversal(PostingContext& ctx)
{
    RequireHeader(ctx);
    CheckReversalMonth(ctx);
    const qint64 store = Int(ctx.header, QStringLiteral("chstoreid"));
    const HeaderMoney m = ReadMoney(ctx);

    BeginBlock(ctx);
    const QList<DirectRow> lines = LoadLines(ctx);
    const bool manyLines = lines.size() > StockPreloadLimit;
    long double total = 0, costTotal = 0;
    for (const DirectRow& line : lines) {
        StockRow row = FindStockRow(ctx, Int(line, QStringLiteral("goodsid")), store, manyLines);
        const double ckmoney = Num(line, QStringLiteral("ckmoney"));
        StockIn(ctx, row, Num(line, QStringLiteral("cknumber")), ckmoney);
        costTotal += ckmoney;
        total += -Num(line, QStringLiteral("je"));
    }

    if (m.sfmoney != m.cjmoney) {
        const qint64 customerid = Int(ctx.header, QStringLiteral("customerid"));
        if (!CounterpartExists(ctx, customerid))
            throw PostingRefusal(MissingCustomerText);
        ShiftCounterpartBalance(ctx, customerid, m.cjmoney - m.sfmoney);
        MoveSubjectByName(ctx, QStringLiteral("应付款"), m.cjmoney - m.sfmoney);
    }
    if (m.sfmoney > 0)
        MoveSubject(ctx, m.subjectid, -m.sfmoney);
    if (static_cast<long double>(m.cjmoney) != total)
        MoveSubjectByName(ctx, QStringLiteral("进货退货打折亏损"), -static_cast<double>(total - m.cjmoney));
    if (costTotal != 0)
        MoveSubjectByName(ctx, QStringLiteral("库存商品"), static_cast<double>(costTotal));
    MoveSubjectByName(ctx, QStringLiteral("进货退货差价"), -static_cast<double>(total - costTotal));

    CompleteReversal(ctx, QStringLiteral("进货退货单"));
    CommitBlock(ctx, FailedReply);
}
