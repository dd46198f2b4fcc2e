// Retail and wholesale sales: goods leave their stores at cost, the buyer and
// the introducer earn points, the unpaid part becomes a receivable, and the
// subjects take revenue, cost, discount and cash.

#include "blocks.h"
#include "cardmoves.h"
#include "orderfill.h"
#include "points.h"
#include "posting_sale.h"
#include "primitives.h"
#include "salerules.h"
#include "records/doclinerules.h"
#include "stockstores.h"
#include "users/rights.h"

#include "numtext.h"

#include <algorithm>
#include <cmath>

namespace {

const QString RetailType = QStringLiteral("零售单");
const QString DiscountKey = QStringLiteral("打折配置");
const QString OtherKey = QStringLiteral("其它配置");

// The order is looked for among both 销售订单 and 零售订单 documents.
qint64 SaleOrder(PostingContext& ctx)
{
    return FindOrder(ctx, { QStringLiteral("销售订单"), QStringLiteral("零售订单") });
}

// A missing settings row, or text that does not parse as a number, gives 0. An absent ratio or
// rate therefore counts as zero.
double SettingNumber(PostingContext& ctx, const QString& mkey, const QString& name, const QString& column)
{
    const auto row = SettingRow(ctx, mkey, name);
    if (!row)
        return 0;
    bool ok = false;
    const double v = TextNumber(Txt(*row, column), &ok);
    return ok ? v : 0;
}

// Id 0 skips the query and gives no row.
std::optional<DirectRow> CustomerRow(PostingContext& ctx, qint64 id)
{
    if (id == 0)
        return std::nullopt;
    return PostingRow(ctx, QStringLiteral("select * from customer where id=?"), { id });
}

// Adds points to a customer row; with recount the member level is worked out
// again from the new points.
void CreditPoints(PostingContext& ctx, qint64 customerid, double points, bool recount)
{
    const auto row = CustomerRow(ctx, customerid);
    if (!row)
        return;
    // The sum is made in long double and passed through ShopPoints, the same form every stored
    // points figure takes in this file.
    const double jf = ShopPoints(static_cast<long double>(Num(*row, QStringLiteral("jf"))) + points);
    QString level = Txt(*row, QStringLiteral("hyjb"));
    if (recount)
        level = MemberLevel(ctx, jf, level);
    PostingExec(ctx, QStringLiteral("update customer set jf=?, hyjb=? where id=?"), { jf, level, customerid });
}

// The buyer's own figures: amount spent, points, purchases.
void MoveBuyer(PostingContext& ctx, qint64 customerid, double spent, double points, double purchases, bool recount)
{
    const auto row = CustomerRow(ctx, customerid);
    if (!row)
        return;
    const double xfmoney = Num(*row, QStringLiteral("xfmoney")) + spent;
    const double jf = ShopPoints(static_cast<long double>(Num(*row, QStringLiteral("jf"))) + points);
    // purchases is a count of sales: the audit passes 1 and the reversal -1.
    const double gmcs = Num(*row, QStringLiteral("gmcs")) + purchases;
    QString level = Txt(*row, QStringLiteral("hyjb"));
    if (recount)
        level = MemberLevel(ctx, jf, level);
    PostingExec(ctx, QStringLiteral("update customer set xfmoney=?, jf=?, gmcs=?, hyjb=? where id=?"),
        { xfmoney, jf, gmcs, level, customerid });
}

// The points a reversal takes back from a customer (take < 0): never more
// than the customer holds, so the points do not go below zero (a reset may
// have cleared them since the sale). What it cannot take back is recorded
// as a points adjustment of the customer, so the points list explains the
// balance.
double ReversiblePoints(PostingContext& ctx, qint64 customerid, double take)
{
    if (take >= 0)
        return take;
    const auto row = CustomerRow(ctx, customerid);
    // With no customer row, the full take is returned unchanged.
    if (!row)
        return take;
    const double held = std::max(0.0, Num(*row, QStringLiteral("jf")));
    // With take -50 and 30 held, taken is -30 and left is 20, which is recorded. With 80 held,
    // taken is -50 and left is 0, so nothing is recorded. A negative jf counts as nothing held.
    const double taken = -std::min(-take, held);
    const double left = ShopPoints(static_cast<long double>(taken) - take);
    if (left > 0)
        RecordPointsLeft(ctx, customerid, left,
            QStringLiteral("反冲单据【") + Txt(ctx.header, QStringLiteral("number")) + QStringLiteral("】时积分不足，未扣回的积分"));
    return taken;
}

// Keeps the last price and discount a customer got for a goods. The lowest-id customergoods row
// for the pair is updated, or a new row is inserted under the next id.
void TrackPrice(PostingContext& ctx, qint64 customerid, qint64 goodsid, double price, double zk)
{
    const auto row = PostingRow(ctx, QStringLiteral("select id from customergoods where customerid=? and goodsid=? order by id"),
        { customerid, goodsid });
    if (row) {
        PostingExec(ctx, QStringLiteral("update customergoods set price=?, zk=? where id=?"), { price, zk, Int(*row, QStringLiteral("id")) });
        return;
    }
    const qint64 id = NextId(ctx.db, QStringLiteral("customergoods"));
    PostingExec(ctx, QStringLiteral("insert into customergoods (id, customerid, goodsid, price, zk) values (?,?,?,?,?)"),
        { id, customerid, goodsid, price, zk });
}

} // namespace

// Picks the store a sale line leaves from. It uses chstoreid unless jpstoreid or jjstoreid is set;
// then SaleLineStore chooses by the goods' class. Goods with no row give an empty class.
qint64 LineStore(PostingContext& ctx, qint64 goodsid)
{
    DocumentStores stores;
    stores.chstoreid = Int(ctx.header, QStringLiteral("chstoreid"));
    stores.jpstoreid = Int(ctx.header, QStringLiteral("jpstoreid"));
    stores.jjstoreid = Int(ctx.header, QStringLiteral("jjstoreid"));
    if (stores.jpstoreid <= 0 && stores.jjstoreid <= 0)
        return stores.chstoreid; // the goods' class decides nothing
    const auto goods = PostingRow(ctx, QStringLiteral("select class from goods where id=?"), { goodsid });
    return SaleLineStore(stores, goods ? Txt(*goods, QStringLiteral("class")) : QString());
}

// Counts the 打折配置 rows whose name is a threshold at or below jf, skipping the named option rows,
// and the count indexes the level names. With thresholds 100, 500 and 2000 and jf 600, the count
// is 2 and gives 二级会员. No threshold reached gives the empty level, and more than seven keeps the
// current one. A name that is neither an option nor a number stops the posting with MethodError.
QString MemberLevel(PostingContext& ctx, double jf, const QString& current)
{
    static const QStringList notLadder {
        QStringLiteral("购买次数积分率"), QStringLiteral("自动打折"), QStringLiteral("打折依据"),
        QStringLiteral("积分变为零的条件：折扣小于"), QStringLiteral("介绍人的积分比率"),
        QStringLiteral("可按介绍人打折"), QStringLiteral("销售时按成交金额积分"),
    };
    static const QStringList levels {
        QString(), QStringLiteral("一级会员"), QStringLiteral("二级会员"), QStringLiteral("三级会员"),
        QStringLiteral("四级会员"), QStringLiteral("五级会员"), QStringLiteral("六级会员"), QStringLiteral("七级会员"),
    };
    int n = 0;
    for (const DirectRow& row : SettingRows(ctx, DiscountKey)) {
        const QString name = Txt(row, QStringLiteral("name"));
        if (notLadder.contains(name))
            continue;
        bool ok = false;
        const double threshold = TextNumber(name, &ok);
        if (!ok)
            throw MethodError(QStringLiteral("member ladder row is not a number: ") + name);
        if (threshold <= jf)
            ++n;
    }
    return n < levels.size() ? levels.at(n) : current;
}

// Audits a retail or wholesale sale in one block. Lines leave stock at cost and add up to A
// (amount), C (cost) and P (points), and stock problems from every line are refused together. Then
// the introducer and buyer get points, the receivable is checked against the credit limit, and the
// subjects are posted. The points actually credited are stored on the header for SaleReversal.
void SaleAudit(PostingContext& ctx)
{
    RequireHeader(ctx);
    const bool retail = ctx.djtype == RetailType;
    const qint64 customerid = Int(ctx.header, QStringLiteral("customerid"));
    const qint64 jsrid = Int(ctx.header, QStringLiteral("jsrid"));
    const double cjmoney = Num(ctx.header, QStringLiteral("cjmoney"));
    const double sfmoney = Num(ctx.header, QStringLiteral("sfmoney"));

    // Price tracking applies only to wholesale documents that name a customer.
    const bool tracking = SettingOn(ctx, OtherKey, QStringLiteral("启用客户价格跟踪")) && customerid != 0 && !retail;
    const bool noCardNoPoints = SettingOn(ctx, OtherKey, QStringLiteral("没有会员卡不积分"));
    // The introducer ratio is read only for retail. Wholesale keeps r at 0, so the introducer is
    // never credited there.
    const double r = retail ? SettingNumber(ctx, DiscountKey, QStringLiteral("介绍人的积分比率"), QStringLiteral("f_value")) : 0;
    const bool pointsByAmount = SettingOn(ctx, DiscountKey, QStringLiteral("销售时按成交金额积分"));
    const double pointsRate = pointsByAmount
        ? SettingNumber(ctx, DiscountKey, QStringLiteral("销售时按成交金额积分"), QStringLiteral("f_param")) : 0;

    if (Int(ctx.header, QStringLiteral("chstoreid")) == 0)
        throw PostingRefusal(QStringLiteral("请录入发货仓库。"));
    const qint64 order = SaleOrder(ctx);

    BeginBlock(ctx);
    LinkOrder(ctx, order);
    FillOrderLines(ctx, order);
    const QList<DirectRow> lines = RequireLines(ctx, QStringLiteral("请录入销售的商品。"));
    const bool manyLines = lines.size() > StockPreloadLimit;

    long double A = 0, C = 0, P = 0;
    QString problems;
    for (const DirectRow& line : lines) {
        const qint64 lineId = Int(line, QStringLiteral("id"));
        const qint64 goodsid = Int(line, QStringLiteral("goodsid"));
        const double number = Num(line, QStringLiteral("number"));
        const double je = Num(line, QStringLiteral("je"));
        const double zk = StoredDiscount(Field(line, QStringLiteral("zk")));

        // A missing discount right refuses at once. Stock problems, unlike this, are gathered
        // first.
        if (const QString refusal = DiscountRightRefusal(ctx.session, zk); !refusal.isEmpty())
            throw PostingRefusal(refusal);

        // A line whose goods have no stock row in its store is still sold: its whole amount counts
        // as margin and no cost is taken. Goods that do not exist at all are refused.
        auto row = LookupStockRow(ctx, goodsid, LineStore(ctx, goodsid), manyLines);
        if (row) {
            // A stock problem skips the rest of the line and adds a bar-prefixed text. This way
            // every failing line is named in one refusal after the loop.
            if (NegativeCostBefore(ctx, *row)) {
                problems += QStringLiteral("|") + NegativeCostBeforeText(GoodsName(ctx, goodsid));
                continue;
            }
            const StockOutResult out = TryStockOut(ctx, *row, number);
            if (out.problem != StockProblem::None) {
                problems += QStringLiteral("|") + StockProblemText(out.problem, GoodsName(ctx, goodsid));
                continue;
            }
            // The margin is amount less cost, so je 120 with cost 90 gives 30. CheckBelowCost is
            // given that margin.
            const double ml = je - out.cost;
            CheckBelowCost(ctx, goodsid, ml);
            UpdateLine(ctx, lineId,
                { { QStringLiteral("cknumber"), number }, { QStringLiteral("ckmoney"), out.cost }, { QStringLiteral("ml"), ml } });
            C += out.cost;
        } else {
            UpdateLine(ctx, lineId, { { QStringLiteral("ml"), je } });
            if (!GoodsExists(ctx, goodsid))
                throw PostingRefusal(MissingStockText);
        }
        A += je;
        P += Num(line, QStringLiteral("jf"));
        if (tracking)
            TrackPrice(ctx, customerid, goodsid, Num(line, QStringLiteral("price")), zk);
        AdvanceOrderLine(ctx, order, line, number);
    }
    if (!problems.isEmpty())
        throw PostingRefusal(problems);

    // Payment is worked out from the line total A, only after every stock check has passed.
    const SalePayment payment = DocumentPayment(ctx, A);
    if (const QString refusal = SalePaymentRefusal(ctx.session, payment); !refusal.isEmpty())
        throw PostingRefusal(refusal);

    // Points of the document.
    if (const auto perPurchase = SettingRow(ctx, DiscountKey, QStringLiteral("购买次数积分率"))) {
        bool ok = false;
        const double v = TextNumber(Txt(*perPurchase, QStringLiteral("f_value")), &ok);
        P += ok ? v : 0;
    }
    // Points by amount replace everything summed so far, line points and the per-purchase bonus
    // alike. cjmoney 200 at rate 0.5 gives 100.
    if (pointsByAmount)
        P = static_cast<long double>(cjmoney) * pointsRate;
    // A retail sale with no introducer and no member card number earns nothing when 没有会员卡不积分 is
    // on.
    if (retail && noCardNoPoints && jsrid == 0 && Txt(ctx.header, QStringLiteral("hykh")).isEmpty())
        P = 0;
    P = ShopPoints(P);

    // The introducer's share and the buyer's, each as the shop keeps points;
    // below a ratio of 1 the two add up to the document's points.
    long double I = 0, B = P;
    // With P 100 and r 0.2, the introducer gets 20 and the buyer 80. With r 1.5, the introducer
    // gets 50 and the buyer keeps the full 100.
    if (jsrid != 0) {
        I = ShopPoints(r > 1 ? (r - 1) * P : r * P);
        B = r > 1 ? P : ShopPoints(P - I);
    }

    // Introducer first; what was credited is kept on the header so that a
    // reversal takes exactly that back.
    long double introducerCredit = 0;
    // The introducer is credited only when he has a customer row. His level is recounted only when
    // P and r have the same sign.
    if (P != 0 && jsrid != 0 && r != 0 && CustomerRow(ctx, jsrid)) {
        CreditPoints(ctx, jsrid, static_cast<double>(I), P * r > 0);
        introducerCredit = I;
    }
    // What the buyer spent: the cash received and what his cards paid.
    const double spent = CountedSpending(sfmoney, payment.cards);
    // The buyer's row also counts one purchase, and the level is recounted only when P is
    // positive.
    if ((spent != 0 || P != 0) && customerid != 0)
        MoveBuyer(ctx, customerid, spent, static_cast<double>(B), 1, P > 0);

    if (sfmoney != cjmoney) {
        if (customerid == 0)
            throw PostingRefusal(MissingCounterpartText);
        const auto buyer = CustomerRow(ctx, customerid);
        if (!buyer)
            throw PostingRefusal(QStringLiteral("此往来客商尚未录入，请先录入再审核。"));
        const double limit = Num(*buyer, QStringLiteral("ysuplimit"));
        // Take limit 5000, a current receivable of 4800, cjmoney 500 and sfmoney 100: that gives
        // 5200, over the limit. The first pass refuses with a question, and a confirmed repeat
        // still needs the right.
        if (limit > 0 && Num(*buyer, QStringLiteral("ysmoney")) + cjmoney - sfmoney > limit) {
            if (!ctx.Confirmed())
                throw PostingRefusal(Txt(*buyer, QStringLiteral("name")) + QStringLiteral("的应收款已经超过其应收上限，是否继续发货？"));
            // Going on past the limit is a right of its own.
            if (!HasRight(ctx.session, QStringLiteral("允许审核有超额应收款的批发单")))
                throw PostingRefusal(QStringLiteral("对不起，您不能审核有超额应收款的批发单。"));
        }
        // The balance moves by sfmoney - cjmoney, which is negative for an unpaid part.
        MoveCounterpartRow(ctx, customerid, sfmoney - cjmoney);
    }

    if (sfmoney != cjmoney)
        PostSubjectByName(ctx, QStringLiteral("应收款"), JournalColumn::Increase, cjmoney - sfmoney);
    if (sfmoney > 0) {
        const qint64 cash = RequireHeaderId(ctx, QStringLiteral("subjectid"), QStringLiteral("请录入收款帐户。"));
        PostSubject(ctx, cash, JournalColumn::Increase, sfmoney);
    }
    // The lines' amounts and what was taken off them are whole cents, and
    // so are the journal rows that take them.
    if (const double loss = SaleCents(A - cjmoney); loss != 0)
        PostSubjectByName(ctx, QStringLiteral("销售打折亏损"), JournalColumn::Increase, loss);
    // Stock leaves at cost C, and the same C is booked as the cost of sales, while revenue takes
    // the lines' total A.
    if (C != 0)
        PostSubjectByName(ctx, QStringLiteral("库存商品"), JournalColumn::Decrease, static_cast<double>(C));
    if (A != 0)
        PostSubjectByName(ctx, QStringLiteral("销售收入"), JournalColumn::Increase, SaleCents(A));
    if (C != 0)
        PostSubjectByName(ctx, QStringLiteral("销售成本"), JournalColumn::Increase, static_cast<double>(C));

    if (customerid != 0)
        // The date of the customer's latest sale, whatever order the sales
        // are audited in: the follow-up calls are made from it.
        PostingExec(ctx,
            QStringLiteral("update customer set pjrq=? where id=? and class like '%/零售客户%' "
                           "and (pjrq is null or pjrq='' or pjrq<?)"),
            { Txt(ctx.header, QStringLiteral("rq")), customerid, Txt(ctx.header, QStringLiteral("rq")) });

    // The header keeps what each side actually got. With an introducer, that is the buyer's share
    // B and the introducer credit, which is 0 if he was not credited; without one, it is all of P.
    // jfchange is written only when there is a buyer.
    QList<QPair<QString, QVariant>> fields;
    if (jsrid != 0) {
        if (customerid != 0)
            fields.append({ QStringLiteral("jfchange"), static_cast<double>(B) });
        fields.append({ QStringLiteral("jsrjfchange"), static_cast<double>(introducerCredit) });
    } else {
        if (customerid != 0)
            fields.append({ QStringLiteral("jfchange"), static_cast<double>(P) });
        fields.append({ QStringLiteral("jsrjfchange"), 0.0 });
    }
    // skje accumulates: the cash received now is added to what the header already held.
    fields.append({ QStringLiteral("skje"), Num(ctx.header, QStringLiteral("skje")) + sfmoney });
    MarkAudited(ctx, fields);
    CommitBlock(ctx, QStringLiteral("操作失败"));
}

// Undoes SaleAudit from what it saved. Stock returns at each line's cknumber and ckmoney, and
// points come back from the header's jfchange and jsrjfchange, capped by ReversiblePoints. Every
// subject moves by the negation of the audit's posting, and card spends are given back last.
void SaleReversal(PostingContext& ctx)
{
    RequireHeader(ctx);
    CheckReversalMonth(ctx);
    const qint64 customerid = Int(ctx.header, QStringLiteral("customerid"));
    const qint64 jsrid = Int(ctx.header, QStringLiteral("jsrid"));
    const double cjmoney = Num(ctx.header, QStringLiteral("cjmoney"));
    const double sfmoney = Num(ctx.header, QStringLiteral("sfmoney"));
    const double jfchange = Num(ctx.header, QStringLiteral("jfchange"));
    const double jsrjfchange = Num(ctx.header, QStringLiteral("jsrjfchange"));
    const qint64 order = SaleOrder(ctx);

    BeginBlock(ctx);
    const QList<DirectRow> lines = LoadLines(ctx);
    const bool manyLines = lines.size() > StockPreloadLimit;
    long double A = 0, C = 0;
    for (const DirectRow& line : lines) {
        const qint64 goodsid = Int(line, QStringLiteral("goodsid"));
        // Lines sold without a stock row took no cost, so here they only add to A.
        auto row = LookupStockRow(ctx, goodsid, LineStore(ctx, goodsid), manyLines);
        if (row) {
            const double ckmoney = Num(line, QStringLiteral("ckmoney"));
            StockIn(ctx, *row, Num(line, QStringLiteral("cknumber")), ckmoney);
            C += ckmoney;
        } else if (!GoodsExists(ctx, goodsid)) {
            throw PostingRefusal(MissingStockText);
        }
        A += Num(line, QStringLiteral("je"));
        AdvanceOrderLine(ctx, order, line, -Num(line, QStringLiteral("number")));
    }

    // The introducer loses at most what he holds. ReversiblePoints records any rest as an
    // adjustment before CreditPoints applies the negative amount.
    if (jsrjfchange != 0 && jsrid != 0)
        CreditPoints(ctx, jsrid, ReversiblePoints(ctx, jsrid, -jsrjfchange), jsrjfchange > 0);
    // The audit counted the purchase whenever it credited the buyer anything,
    // points to the introducer included; the reversal takes the count back
    // in the same cases.
    // The cards' part is read before the cards get it back below.
    const double spent = CountedSpending(sfmoney, DocumentCardSpend(ctx));
    // The -1 purchase mirrors the audit's +1, and the level is recounted when the audit's buyer
    // points were positive.
    if ((spent != 0 || jfchange != 0 || jsrjfchange != 0) && customerid != 0)
        MoveBuyer(ctx, customerid, -spent, ReversiblePoints(ctx, customerid, -jfchange), -1, jfchange > 0);

    if (sfmoney != cjmoney) {
        if (!CustomerRow(ctx, customerid))
            throw PostingRefusal(QStringLiteral("此往来客商尚未录入，请先录入再反冲。"));
        ShiftCounterpartBalance(ctx, customerid, cjmoney - sfmoney);
    }

    if (sfmoney != cjmoney)
        MoveSubjectByName(ctx, QStringLiteral("应收款"), -(cjmoney - sfmoney));
    if (sfmoney > 0)
        MoveSubject(ctx, Int(ctx.header, QStringLiteral("subjectid")), -sfmoney);
    if (const double loss = SaleCents(A - cjmoney); loss != 0)
        MoveSubjectByName(ctx, QStringLiteral("销售打折亏损"), -loss);
    if (C != 0)
        MoveSubjectByName(ctx, QStringLiteral("库存商品"), static_cast<double>(C));
    if (A != 0)
        MoveSubjectByName(ctx, QStringLiteral("销售收入"), -SaleCents(A));
    if (C != 0)
        MoveSubjectByName(ctx, QStringLiteral("销售成本"), -static_cast<double>(C));

    GiveBackCardSpends(ctx);
    CompleteReversal(ctx, QStringLiteral("销售单"));
    CommitBlock(ctx, FailedReply);
}
