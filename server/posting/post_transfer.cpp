// Transfers between stores. A same-price transfer carries the goods' cost
// from one store into the other and books nothing; a price-change transfer
// takes the goods out at cost, puts them in at the document's price and books
// the difference. A transfer into the store it comes from is refused.

#include "stockmove.h"

namespace {

// Texts shared by both audits' store checks.
const QString ReceivingStoreText = QStringLiteral("请录入收货仓库。");
const QString SendingStoreText = QStringLiteral("请录入发货仓库。");
const QString SameStoreText = QStringLiteral("收货仓库不能与发货仓库相同。");

// One detailcheck row, read once. The ck fields are the sending side and the rk fields the
// receiving side: audits write them and reversals read them back. je is what a price-change
// transfer puts into the receiving store.
struct TransferLine {
    qint64 id = 0;
    qint64 goodsid = 0;
    double number = 0;
    double price = 0;
    double je = 0;
    double cknumber = 0;
    double ckmoney = 0;
    double rknumber = 0;
    double rkmoney = 0;
};

// Missing or null columns read as 0 through Int and Num.
TransferLine ReadLine(const DirectRow& r)
{
    TransferLine l;
    l.id = Int(r, QStringLiteral("id"));
    l.goodsid = Int(r, QStringLiteral("goodsid"));
    l.number = Num(r, QStringLiteral("number"));
    l.price = Num(r, QStringLiteral("price"));
    l.je = Num(r, QStringLiteral("je"));
    l.cknumber = Num(r, QStringLiteral("cknumber"));
    l.ckmoney = Num(r, QStringLiteral("ckmoney"));
    l.rknumber = Num(r, QStringLiteral("rknumber"));
    l.rkmoney = Num(r, QStringLiteral("rkmoney"));
    return l;
}

// The sending side of a transfer line, which only adds to the problem list:
// answers false (with the problem appended) when the line cannot leave.
bool SendLine(PostingContext& ctx, StockRow& row, const TransferLine& line, std::optional<double> cost,
    QString& problems, double& taken)
{
    // Problems are appended, not thrown, so the audit can name every failing line in one refusal
    // with "|" between them.
    if (NegativeCostBefore(ctx, row)) {
        problems += QStringLiteral("|") + NegativeCostBeforeText(GoodsName(ctx, line.goodsid));
        return false;
    }
    // A given cost is used as is; nullopt takes the unit cost times number. When a problem is
    // found the row is not saved.
    const StockOutResult out = TryStockOut(ctx, row, line.number, cost);
    if (out.problem != StockProblem::None) {
        problems += QStringLiteral("|") + StockProblemText(out.problem, GoodsName(ctx, line.goodsid));
        return false;
    }
    // taken is set only on success. The caller skips a failed line, so its zero is never written.
    taken = out.cost;
    return true;
}

} // namespace

void SamePriceTransferAudit(PostingContext& ctx)
{
    RequireHeader(ctx);
    const qint64 into = Int(ctx.header, QStringLiteral("jhstoreid"));
    const qint64 from = Int(ctx.header, QStringLiteral("chstoreid"));
    // The receiving store is checked first here; the price-change audit checks the sending store
    // first.
    if (into == 0)
        throw PostingRefusal(ReceivingStoreText);
    if (from == 0)
        throw PostingRefusal(SendingStoreText);
    if (into == from)
        throw PostingRefusal(SameStoreText);

    BeginBlock(ctx);
    const QList<DirectRow> lines = RequireLines(ctx, QStringLiteral("请录入同价调拨的商品。"));
    const bool manyLines = lines.size() > StockPreloadLimit;

    QString problems;
    for (const DirectRow& r : lines) {
        const TransferLine line = ReadLine(r);
        StockRow sending = FindStockRow(ctx, line.goodsid, from, manyLines);
        double cost = 0;
        // The cost comes from ValueAtCost before the move, and the same cost enters the receiving
        // store, so nothing is booked.
        if (!SendLine(ctx, sending, line, ValueAtCost(ctx, sending, line.number), problems, cost))
            continue;
        UpdateLine(ctx, line.id, { { QStringLiteral("cknumber"), line.number }, { QStringLiteral("ckmoney"), cost } });
        StockRow receiving = FindStockRow(ctx, line.goodsid, into, manyLines);
        // A positive number runs no after-move check on the receiving store.
        StockInUnchecked(ctx, receiving, line.number, cost);
        UpdateLine(ctx, line.id, { { QStringLiteral("rknumber"), line.number }, { QStringLiteral("rkmoney"), cost } });
    }
    if (!problems.isEmpty())
        throw PostingRefusal(problems);

    MarkAudited(ctx);
    CommitBlock(ctx, FailedReply);
}

void SamePriceTransferReversal(PostingContext& ctx)
{
    RequireHeader(ctx);
    CheckReversalMonth(ctx);
    const qint64 into = Int(ctx.header, QStringLiteral("jhstoreid"));
    const qint64 from = Int(ctx.header, QStringLiteral("chstoreid"));

    BeginBlock(ctx);
    const QList<DirectRow> lines = LoadLines(ctx);
    const bool manyLines = lines.size() > StockPreloadLimit;
    for (const DirectRow& r : lines) {
        const TransferLine line = ReadLine(r);
        // The goods come back from the receiving store first, and the sending store gets the value
        // TakeBackStock answers rather than the stored ckmoney.
        StockRow receiving = FindStockRow(ctx, line.goodsid, into, manyLines);
        const double back = TakeBackStock(ctx, receiving, line.rknumber, line.rkmoney, true);
        StockRow sending = FindStockRow(ctx, line.goodsid, from, manyLines);
        StockInUnchecked(ctx, sending, line.cknumber, back);
    }

    // No subjects move because the audit booked none; CompleteReversal still deletes journal rows
    // and makes the red-letter copy.
    CompleteReversal(ctx, QStringLiteral("同价调拨单"));
    CommitBlock(ctx, FailedReply);
}

void PriceChangeTransferAudit(PostingContext& ctx)
{
    RequireHeader(ctx);
    const qint64 from = Int(ctx.header, QStringLiteral("chstoreid"));
    const qint64 into = Int(ctx.header, QStringLiteral("jhstoreid"));
    if (from == 0)
        throw PostingRefusal(SendingStoreText);
    if (into == 0)
        throw PostingRefusal(ReceivingStoreText);
    if (into == from)
        throw PostingRefusal(SameStoreText);

    BeginBlock(ctx);
    const QList<DirectRow> lines = RequireLines(ctx, QStringLiteral("请录入变价调拨的商品。"));
    const bool manyLines = lines.size() > StockPreloadLimit;

    QString problems;
    long double difference = 0;
    for (const DirectRow& r : lines) {
        const TransferLine line = ReadLine(r);
        StockRow sending = FindStockRow(ctx, line.goodsid, from, manyLines);
        double cost = 0;
        // nullopt: the goods leave at the sending store's unit cost.
        if (!SendLine(ctx, sending, line, std::nullopt, problems, cost))
            continue;
        UpdateLine(ctx, line.id, { { QStringLiteral("cknumber"), line.number }, { QStringLiteral("ckmoney"), cost } });
        StockRow receiving = FindStockRow(ctx, line.goodsid, into, manyLines);
        // Unlike the same-price audit, this receipt is checked. A negative stock or cost in the
        // receiving store throws at once instead of joining the problem list.
        StockIn(ctx, receiving, line.number, line.je);
        // For example, 5 units leaving at cost 40 and entering at je 50 add 10 to the difference.
        difference += static_cast<long double>(line.je) - cost;
        // ml keeps the line's own share of the difference.
        UpdateLine(ctx, line.id,
            { { QStringLiteral("ml"), line.je - cost }, { QStringLiteral("rknumber"), line.number },
                { QStringLiteral("rkmoney"), line.je } });
        // Each line writes its price as the goods' dbprice, so a later line of the same goods
        // overwrites an earlier one.
        PostingExec(ctx, QStringLiteral("update goods set dbprice=? where id=?"), { line.price, line.goodsid });
    }
    if (!problems.isEmpty())
        throw PostingRefusal(problems);

    // The summed difference is booked once for the whole document, not per line.
    PostSubjectPairBySign(ctx, QStringLiteral("库存商品"), QStringLiteral("变价调拨差价"), difference);
    MarkAudited(ctx);
    CommitBlock(ctx, FailedReply);
}

void PriceChangeTransferReversal(PostingContext& ctx)
{
    RequireHeader(ctx);
    CheckReversalMonth(ctx);
    const qint64 into = Int(ctx.header, QStringLiteral("jhstoreid"));
    const qint64 from = Int(ctx.header, QStringLiteral("chstoreid"));

    BeginBlock(ctx);
    const QList<DirectRow> lines = LoadLines(ctx);
    const bool manyLines = lines.size() > StockPreloadLimit;
    long double difference = 0;
    for (const DirectRow& r : lines) {
        const TransferLine line = ReadLine(r);
        StockRow receiving = FindStockRow(ctx, line.goodsid, into, manyLines);
        // difference is what left the receiving store less what left the sending store. For
        // example, taken 50 against ckmoney 40 gives 10, and both subjects then fall by 10.
        const double taken = TakeBackStock(ctx, receiving, line.rknumber, line.rkmoney, true);
        difference += static_cast<long double>(taken) - line.ckmoney;
        StockRow sending = FindStockRow(ctx, line.goodsid, from, manyLines);
        // The sending store gets back exactly its recorded ckmoney, through the checked StockIn,
        // so this can refuse.
        StockIn(ctx, sending, line.cknumber, line.ckmoney);
    }
    // Both subjects move even when the difference is zero, with no journal rows, since
    // CompleteReversal deletes the audit's.
    MoveSubjectByName(ctx, QStringLiteral("库存商品"), -static_cast<double>(difference));
    MoveSubjectByName(ctx, QStringLiteral("变价调拨差价"), -static_cast<double>(difference));

    CompleteReversal(ctx, QStringLiteral("变价调拨单"));
    CommitBlock(ctx, FailedReply);
}
