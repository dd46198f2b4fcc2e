// Sales returns take goods back at the store's current unit cost and give the
// customer's money back, in cash now or against the receivable.

#include "blocks.h"
#include "primitives.h"
#include "salerules.h"

namespace {

const QString MissingCustomerText = QStringLiteral("此往来客商尚未录入，请先录入再审核。");

// The customer's net quantity of the goods over audited, not reversed sales,
// lend-to-sale documents and returns.
double NetQuantitySold(PostingContext& ctx, qint64 customerid, qint64 goodsid)
{
    const auto row = PostingRow(ctx,
        QStringLiteral("select sum(detailcheck.number) as xssl from maincheck, detailcheck "
                       "where maincheck.id=detailcheck.checkid and (maincheck.djtype='零售单' or maincheck.djtype='批发单' "
                       "or maincheck.djtype='借转销售单' or maincheck.djtype='销售退货单') "
                       "and maincheck.ifcheck='true' and maincheck.ifrollback='false' "
                       "and maincheck.customerid=? and detailcheck.goodsid=?"),
        { customerid, goodsid });
    return row ? Num(*row, QStringLiteral("xssl")) : 0;
}

// Adds delta to the customer's points through ShopPoints. An unknown customer is left as is.
void MoveCustomerPoints(PostingContext& ctx, qint64 customerid, double delta)
{
    const auto row = PostingRow(ctx, QStringLiteral("select jf from customer where id=?"), { customerid });
    if (!row)
        return;
    PostingExec(ctx, QStringLiteral("update customer set jf=? where id=?"), { ShopPoints(static_cast<long double>(Num(*row, QStringLiteral("jf"))) + delta), customerid });
}

// Adds delta to xfmoney as it stands, with no ShopPoints form applied.
void MoveSpent(PostingContext& ctx, qint64 customerid, double delta)
{
    const auto row = PostingRow(ctx, QStringLiteral("select xfmoney from customer where id=?"), { customerid });
    if (!row)
        return;
    PostingExec(ctx, QStringLiteral("update customer set xfmoney=? where id=?"),
        { Num(*row, QStringLiteral("xfmoney")) + delta, customerid });
}

} // namespace

// Audits a sales return. Each line comes back into stock at cost, and the refund moves cash and
// the receivable. The subjects take the mirror image of a sale, and the header's jfchange is added
// to the customer's points as entered.
void SalesReturnAudit(PostingContext& ctx)
{
    // The setting is read before the header is checked. When it is on, goods the customer has not
    // bought on net are refused.
    const bool checkReturns = PostingRow(ctx,
        QStringLiteral("select * from systemset where mkey='其它配置' and name='不符合条件的商品不允许退货' and f_value='true'"))
                                  .has_value();
    RequireHeader(ctx);
    const qint64 store = Int(ctx.header, QStringLiteral("jhstoreid"));
    const qint64 customerid = Int(ctx.header, QStringLiteral("customerid"));
    if (store == 0)
        throw PostingRefusal(QStringLiteral("请录入收货仓库。"));
    if (customerid == 0)
        throw PostingRefusal(MissingCounterpartText);
    const double cjmoney = Num(ctx.header, QStringLiteral("cjmoney"));
    const double sfmoney = Num(ctx.header, QStringLiteral("sfmoney"));
    const double jfchange = Num(ctx.header, QStringLiteral("jfchange"));

    BeginBlock(ctx);
    const QList<DirectRow> lines = RequireLines(ctx, QStringLiteral("请录入销售退货的商品。"));
    const bool manyLines = lines.size() > StockPreloadLimit;

    long double A = 0, C = 0;
    for (const DirectRow& line : lines) {
        const qint64 goodsid = Int(line, QStringLiteral("goodsid"));
        const double number = Num(line, QStringLiteral("number"));
        const double je = Num(line, QStringLiteral("je"));
        // Sold 5 and already returned 5 nets to 0, so a further return of those goods is refused.
        if (checkReturns && NetQuantitySold(ctx, customerid, goodsid) <= 0)
            throw PostingRefusal(QStringLiteral("商品全名：【") + GoodsName(ctx, goodsid) + QStringLiteral("】。")
                + QStringLiteral("\r\r") + QStringLiteral("此商品不符合销售退货的条件，不允许退货。"));
        StockRow row = FindStockRow(ctx, goodsid, store, manyLines);
        RefuseNegativeCostBefore(ctx, row);
        // Return lines carry negative number and je, so -number is the quantity coming back. With
        // je -120 and value 90, ml is -30, the margin given up.
        const double value = StockInAtCost(ctx, row, -number);
        UpdateLine(ctx, Int(line, QStringLiteral("id")),
            { { QStringLiteral("rknumber"), -number }, { QStringLiteral("rkmoney"), value }, { QStringLiteral("ml"), je + value } });
        C += value;
        A += -je;
    }

    // Nothing is settled when both amounts are zero. Otherwise the customer must exist even if
    // only cash is refunded.
    if (!(sfmoney == 0 && cjmoney == 0)) {
        if (!CounterpartExists(ctx, customerid))
            throw PostingRefusal(MissingCustomerText);
        if (sfmoney != 0)
            MoveSpent(ctx, customerid, SaleSpending(ctx.djtype, sfmoney, 0));
        if (sfmoney != cjmoney) {
            // Take cjmoney 300 with 100 refunded in cash: the balance moves by +200 and the
            // receivable is posted 200 in the Decrease column.
            MoveCounterpartRow(ctx, customerid, cjmoney - sfmoney);
            PostSubjectByName(ctx, QStringLiteral("应收款"), JournalColumn::Decrease, cjmoney - sfmoney);
        }
    }

    if (sfmoney > 0) {
        const qint64 cash = RequireHeaderId(ctx, QStringLiteral("subjectid"), QStringLiteral("请录入付款帐户。"));
        PostSubject(ctx, cash, JournalColumn::Decrease, sfmoney);
    }
    // The lines' total over cjmoney goes to 销售退货打折收入, so returning 320 settled at 300 posts 20.
    if (static_cast<long double>(cjmoney) != A)
        PostSubjectByName(ctx, QStringLiteral("销售退货打折收入"), JournalColumn::Increase, static_cast<double>(A - cjmoney));
    if (C != 0)
        PostSubjectByName(ctx, QStringLiteral("库存商品"), JournalColumn::Increase, static_cast<double>(C));
    if (A != 0)
        PostSubjectByName(ctx, QStringLiteral("销售收入"), JournalColumn::Decrease, static_cast<double>(A));
    if (C != 0)
        PostSubjectByName(ctx, QStringLiteral("销售成本"), JournalColumn::Decrease, static_cast<double>(C));

    // jfchange is taken from the header as entered, not worked out from the lines.
    if (jfchange != 0)
        MoveCustomerPoints(ctx, customerid, jfchange);

    MarkAudited(ctx);
    CommitBlock(ctx, QStringLiteral("操作失败"));
}

// Undoes the return. Stock leaves again at each line's saved rknumber and rkmoney, and the
// balances and subjects move back. The journal rows are then deleted and the points taken back
// with no cap on what the customer holds. Finally the document is marked reversed and a red-letter
// copy is made.
void SalesReturnReversal(PostingContext& ctx)
{
    RequireHeader(ctx);
    CheckReversalMonth(ctx);
    const qint64 store = Int(ctx.header, QStringLiteral("jhstoreid"));
    const qint64 customerid = Int(ctx.header, QStringLiteral("customerid"));
    const double cjmoney = Num(ctx.header, QStringLiteral("cjmoney"));
    const double sfmoney = Num(ctx.header, QStringLiteral("sfmoney"));
    const double jfchange = Num(ctx.header, QStringLiteral("jfchange"));

    BeginBlock(ctx);
    const QList<DirectRow> lines = LoadLines(ctx);
    const bool manyLines = lines.size() > StockPreloadLimit;
    long double A = 0, C = 0;
    for (const DirectRow& line : lines) {
        StockRow row = FindStockRow(ctx, Int(line, QStringLiteral("goodsid")), store, manyLines);
        // Passing the saved value takes out exactly what the audit put in, and C sums those
        // values.
        C += StockOut(ctx, row, Num(line, QStringLiteral("rknumber")), Num(line, QStringLiteral("rkmoney")));
        A += -Num(line, QStringLiteral("je"));
    }

    if (!(sfmoney == 0 && cjmoney == 0)) {
        if (!CounterpartExists(ctx, customerid))
            throw PostingRefusal(MissingCustomerText);
        if (sfmoney != 0)
            MoveSpent(ctx, customerid, -SaleSpending(ctx.djtype, sfmoney, 0));
        if (sfmoney != cjmoney) {
            ShiftCounterpartBalance(ctx, customerid, -(cjmoney - sfmoney));
            MoveSubjectByName(ctx, QStringLiteral("应收款"), cjmoney - sfmoney);
        }
    }

    if (sfmoney > 0)
        MoveSubject(ctx, Int(ctx.header, QStringLiteral("subjectid")), sfmoney);
    if (static_cast<long double>(cjmoney) != A)
        MoveSubjectByName(ctx, QStringLiteral("销售退货打折收入"), -static_cast<double>(A - cjmoney));
    if (C != 0)
        MoveSubjectByName(ctx, QStringLiteral("库存商品"), -static_cast<double>(C));
    if (A != 0)
        MoveSubjectByName(ctx, QStringLiteral("销售收入"), static_cast<double>(A));
    if (C != 0)
        MoveSubjectByName(ctx, QStringLiteral("销售成本"), static_cast<double>(C));

    DeleteJournal(ctx);
    if (jfchange != 0 && customerid != 0)
        MoveCustomerPoints(ctx, customerid, -jfchange);
    MarkReversed(ctx);
    RedLetterCopy(ctx, QStringLiteral("销售退货单"));
    CommitBlock(ctx, FailedReply);
}
