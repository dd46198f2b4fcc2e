// Cost adjustment re-values part of a store's stock of goods and books the
// change as cost adjustment gain; the processing-inspection record names the
// employees who processed and inspected a spectacle order.

#include "stockmove.h"

namespace {

const QString StockSubject = QStringLiteral("库存商品");
// Gains and losses of re-valuation land here, always paired with 库存商品.
const QString AdjustmentSubject = QStringLiteral("成本调价收入");

// The checks after a re-valuation; its negative-cost message sends the user
// to the price rather than to this document again.
void RefuseAfterRevaluation(PostingContext& ctx, const StockRow& row)
{
    // NegativeStock gets the common message and NegativeCost the price message; any other result
    // lets the move be saved.
    const StockProblem problem = CheckAfterMove(ctx, row, true);
    if (problem == StockProblem::NegativeStock)
        throw PostingRefusal(StockProblemText(problem, GoodsName(ctx, row.goodsid)));
    if (problem == StockProblem::NegativeCost)
        throw PostingRefusal(QStringLiteral("此操作后【") + GoodsName(ctx, row.goodsid)
            + QStringLiteral("】的成本单价将会变成负数，请调整价格后再进行此项操作。"));
}

} // namespace

void CostAdjustmentAudit(PostingContext& ctx)
{
    RequireHeader(ctx);
    const qint64 store = RequireHeaderId(ctx, QStringLiteral("jhstoreid"), QStringLiteral("请录入分店仓库。"));

    BeginBlock(ctx);
    const QList<DirectRow> lines = RequireLines(ctx, QStringLiteral("请录入调价的商品。"));
    const bool manyLines = lines.size() > StockPreloadLimit;

    long double total = 0;
    for (const DirectRow& line : lines) {
        const qint64 goodsid = Int(line, QStringLiteral("goodsid"));
        const double number = Num(line, QStringLiteral("number"));
        const double je = Num(line, QStringLiteral("je"));
        StockRow row = FindStockRow(ctx, goodsid, store, manyLines);
        // Only as many units as the store holds can be re-valued.
        if (number > row.kcnumber)
            throw PostingRefusal(QStringLiteral("【") + GoodsName(ctx, goodsid) + QStringLiteral("】的调价数量已经超过了其库存数量。"));
        // old is the current value of the units being re-valued: 10 units worth 200 with number 4
        // give 80, and je 100 then makes kcmoney 220 and a change of +20. With no stock (number
        // then 0 or below), old is the row's whole kcmoney.
        const double old = row.kcnumber == 0 ? row.kcmoney : number * row.kcmoney / row.kcnumber;
        // The checks run on a copy that carries the new value, so a refusal leaves this line's row
        // unsaved.
        StockRow moved = row;
        moved.kcmoney = row.kcmoney + je - old;
        RefuseAfterRevaluation(ctx, moved);
        SaveStockRow(ctx, moved);

        // Both pairs are written, so the reversal takes back exactly the
        // change whatever the draft held in them.
        const double change = je - old;
        // A gain goes into rkmoney and a loss, made positive, into ckmoney; the quantities stay 0
        // because only value changes.
        if (change > 0)
            UpdateLine(ctx, Int(line, QStringLiteral("id")),
                { { QStringLiteral("rknumber"), 0.0 }, { QStringLiteral("rkmoney"), change }, { QStringLiteral("cknumber"), 0.0 },
                    { QStringLiteral("ckmoney"), 0.0 } });
        else
            UpdateLine(ctx, Int(line, QStringLiteral("id")),
                { { QStringLiteral("cknumber"), 0.0 }, { QStringLiteral("ckmoney"), -change }, { QStringLiteral("rknumber"), 0.0 },
                    { QStringLiteral("rkmoney"), 0.0 } });
        total += change;
    }

    // Posts the signed total on 库存商品 and 成本调价收入 together.
    PostSubjectPairBySign(ctx, StockSubject, AdjustmentSubject, total);
    MarkAudited(ctx);
    CommitBlock(ctx, FailedReply);
}

void CostAdjustmentReversal(PostingContext& ctx)
{
    RequireHeader(ctx);
    CheckReversalMonth(ctx);
    const qint64 store = Int(ctx.header, QStringLiteral("jhstoreid"));

    BeginBlock(ctx);
    const QList<DirectRow> lines = LoadLines(ctx);
    const bool manyLines = lines.size() > StockPreloadLimit;
    long double total = 0;
    for (const DirectRow& line : lines) {
        StockRow row = FindStockRow(ctx, Int(line, QStringLiteral("goodsid")), store, manyLines);
        // rkmoney minus ckmoney rebuilds the audit's signed change, and the stock value drops by
        // it.
        const double change = Num(line, QStringLiteral("rkmoney")) - Num(line, QStringLiteral("ckmoney"));
        row.kcmoney -= change;
        // The reversal is checked like the audit, since taking a gain back can leave the cost
        // negative.
        RefuseAfterRevaluation(ctx, row);
        SaveStockRow(ctx, row);
        total += change;
    }
    // These moves are made even when the total is 0.
    MoveSubjectByName(ctx, StockSubject, -static_cast<double>(total));
    MoveSubjectByName(ctx, AdjustmentSubject, -static_cast<double>(total));

    CompleteReversal(ctx, QStringLiteral("商品调价单"));
    CommitBlock(ctx, FailedReply);
}

void InspectionAudit(PostingContext& ctx)
{
    RequireHeader(ctx);
    // No order named (empty, or the id 0 that no header has).
    const qint64 order = RequireHeaderId(ctx, QStringLiteral("pjdid"), QStringLiteral("请录入配镜单号。"));
    const qint64 jgsid = Int(ctx.header, QStringLiteral("jgsid"));
    const qint64 jyyid = Int(ctx.header, QStringLiteral("jyyid"));

    BeginBlock(ctx);
    // Only ids above zero overwrite the order's processor and inspector, so a field left empty
    // keeps what the order already names.
    if (jgsid > 0)
        PostingExec(ctx, QStringLiteral("update maincheck set jgsid=? where id=?"), { jgsid, order });
    if (jyyid > 0)
        PostingExec(ctx, QStringLiteral("update maincheck set jyyid=? where id=?"), { jyyid, order });
    MarkAudited(ctx);
    CommitBlock(ctx, FailedReply);
}

void InspectionReversal(PostingContext& ctx)
{
    RequireHeader(ctx);
    // No stock or subject moved at audit, so the reversal only marks the document and writes its
    // red-letter copy, without the month check.
    BeginBlock(ctx);
    MarkReversed(ctx);
    RedLetterHeaderCopy(ctx, QStringLiteral("加工检测单"));
    CommitBlock(ctx, FailedReply);
}
