// Dismantling and production: material lines leave the sending store at
// cost, product lines enter the receiving store at that store's current unit
// cost, and the difference between the two is booked. A line marked as
// neither is both consumed and produced.

#include "stockmove.h"

namespace {

const QString ProductType = QStringLiteral("成品");
const QString MaterialType = QStringLiteral("原材料");
const QString StockSubject = QStringLiteral("库存商品");
const QString DifferenceSubject = QStringLiteral("商品拆装/生产差价");

// Every line but a 成品 one is consumed, and every line but a 原材料 one is produced, so a line with
// any other sptype does both.
bool IsConsumed(const DirectRow& line) { return Txt(line, QStringLiteral("sptype")) != ProductType; }
bool IsProduced(const DirectRow& line) { return Txt(line, QStringLiteral("sptype")) != MaterialType; }

} // namespace

void DismantlingAudit(PostingContext& ctx)
{
    RequireHeader(ctx);
    const qint64 from = Int(ctx.header, QStringLiteral("chstoreid"));
    const qint64 into = Int(ctx.header, QStringLiteral("jhstoreid"));
    if (from == 0)
        throw PostingRefusal(QStringLiteral("请录入发货仓库。"));
    if (into == 0)
        throw PostingRefusal(QStringLiteral("请录入收货仓库。"));

    BeginBlock(ctx);
    const QList<DirectRow> lines = RequireLines(ctx, QStringLiteral("请录入拆装/生产的商品。"));
    // The same flag goes to every FindStockRow here, for both stores.
    const bool manyLines = lines.size() > StockPreloadLimit;

    long double consumed = 0, produced = 0;
    // All consumption runs before any production, so goods that are both, in one store, are taken
    // out before they are valued and taken in.
    for (const DirectRow& line : lines) {
        if (!IsConsumed(line))
            continue;
        const double number = Num(line, QStringLiteral("number"));
        StockRow row = FindStockRow(ctx, Int(line, QStringLiteral("goodsid")), from, manyLines);
        RefuseNegativeCostBefore(ctx, row);
        const double cost = StockOut(ctx, row, number);
        consumed += cost;
        // cknumber and ckmoney record the material's move for the reversal.
        UpdateLine(ctx, Int(line, QStringLiteral("id")), { { QStringLiteral("cknumber"), number }, { QStringLiteral("ckmoney"), cost } });
    }
    for (const DirectRow& line : lines) {
        if (!IsProduced(line))
            continue;
        const double number = Num(line, QStringLiteral("number"));
        StockRow row = FindStockRow(ctx, Int(line, QStringLiteral("goodsid")), into, manyLines);
        RefuseNegativeCostBefore(ctx, row);
        // The product is valued from the receiving row before StockIn changes it, so it enters at
        // that row's current unit cost.
        const double value = ValueAtCost(ctx, row, number);
        StockIn(ctx, row, number, value);
        produced += value;
        UpdateLine(ctx, Int(line, QStringLiteral("id")), { { QStringLiteral("rknumber"), number }, { QStringLiteral("rkmoney"), value } });
    }

    // The difference is produced minus consumed, signed: material out at 100 and products in at 90
    // pass -10.
    PostSubjectPairBySign(ctx, StockSubject, DifferenceSubject, produced - consumed);
    MarkAudited(ctx);
    CommitBlock(ctx, FailedReply);
}

void DismantlingReversal(PostingContext& ctx)
{
    RequireHeader(ctx);
    CheckReversalMonth(ctx);
    const qint64 from = Int(ctx.header, QStringLiteral("chstoreid"));
    const qint64 into = Int(ctx.header, QStringLiteral("jhstoreid"));

    BeginBlock(ctx);
    const QList<DirectRow> lines = LoadLines(ctx);
    const bool manyLines = lines.size() > StockPreloadLimit;
    long double consumed = 0, produced = 0;
    // The reversal keeps the audit's order: materials return before products are taken back.
    for (const DirectRow& line : lines) {
        if (!IsConsumed(line))
            continue;
        const double ckmoney = Num(line, QStringLiteral("ckmoney"));
        StockRow row = FindStockRow(ctx, Int(line, QStringLiteral("goodsid")), from, manyLines);
        // The material comes back with exactly the number and cost the audit wrote.
        StockIn(ctx, row, Num(line, QStringLiteral("cknumber")), ckmoney);
        consumed += ckmoney;
    }
    for (const DirectRow& line : lines) {
        if (!IsProduced(line))
            continue;
        StockRow row = FindStockRow(ctx, Int(line, QStringLiteral("goodsid")), into, manyLines);
        // TakeBackStock gets the recorded rknumber and rkmoney; what it returns is summed as the
        // produced value.
        produced += TakeBackStock(ctx, row, Num(line, QStringLiteral("rknumber")), Num(line, QStringLiteral("rkmoney")), true);
    }

    const long double difference = produced - consumed;
    // A zero difference moves nothing; otherwise both subjects move back by the negated
    // difference.
    if (difference != 0) {
        MoveSubjectByName(ctx, StockSubject, -static_cast<double>(difference));
        MoveSubjectByName(ctx, DifferenceSubject, -static_cast<double>(difference));
    }
    CompleteReversal(ctx, QStringLiteral("拆装/生产单"));
    CommitBlock(ctx, FailedReply);
}
