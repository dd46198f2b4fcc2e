/*
 * Checks a sale against the user's rights (discount factor, below-cost price, amount taken off)
 * and works out the payment figures that those checks and the customer's 累计消费 use. Money is
 * compared in whole cents: each amount is rounded through HalfUpCents, then llround of ×100.
 */
#include "salerules.h"

#include "cardmoves.h"
#include "primitives.h"
#include "users/rights.h"

#include "cents.h"
#include "numtext.h"

#include <cmath>

QString DiscountRightRefusal(Session& session, double zk)
{
    // A factor of exactly 1 is no discount and needs no right.
    if (zk == 1)
        return QString();
    QString param;
    if (!HasRightParam(session, QStringLiteral("销售打折权限"), param))
        return QStringLiteral("对不起，您没有销售打折的权限。");
    bool ok = false;
    // A limit that does not read as a number allows any factor; a limit of 0.8 refuses zk 0.7 and
    // passes 0.85.
    double lowest = TextNumber(param, &ok);
    if (!ok)
        lowest = 0;
    else if (!std::isfinite(lowest))
        lowest = 1; // "nan" or "inf" stored as the limit allows no discount
    if (lowest > zk)
        return QStringLiteral("对不起，您所能打的最低折扣是：") + NumberText(lowest) + QStringLiteral("。");
    return QString();
}

void CheckBelowCost(PostingContext& ctx, qint64 goodsid, double margin)
{
    // Compared in cents: a residue of the cost below a cent is no loss.
    if (std::llround(HalfUpCents(margin) * 100) >= 0)
        return;
    // Only a user who may see costs answers the below-cost question; anybody
    // else learns that the sale needs such a user and nothing about the cost.
    if (!HasRight(ctx.session, QStringLiteral("查看成本及毛利权限")))
        throw PostingRefusal(QStringLiteral("对不起，此单据须由有权审批的人员审核入帐。"));
    // The refusal puts the goods' name in a question; only a confirmed context gets past it.
    if (!ctx.Confirmed())
        throw PostingRefusal(QStringLiteral("【") + GoodsName(ctx, goodsid) + QStringLiteral("】")
            + QStringLiteral("的销售价低于成本价，是否继续审核？"));
}

namespace {

long long CentsOf(long double amount)
{
    return std::llround(HalfUpCents(static_cast<double>(amount)) * 100);
}

} // namespace

long long RoundedOffCents(const SalePayment& p)
{
    // Each term is rounded to cents before the subtraction: goods 100.37, deal 100.00 and cards 0
    // give 37.
    return CentsOf(p.goods) - CentsOf(p.deal) - CentsOf(p.cards);
}

QString SalePaymentRefusal(Session& session, const SalePayment& p)
{
    const long long off = RoundedOffCents(p);
    // A deal above the goods gives a negative figure. It still needs the right, but it can never
    // go over a limit.
    if (off == 0)
        return QString();
    if (!HasRight(session, QStringLiteral("收款去零头权限")))
        return QStringLiteral("对不起，您没有收款去零头的权限。");
    QString limitText;
    if (HasRightParam(session, QStringLiteral("收款去零头权限"), limitText)) {
        bool ok = false;
        const double limit = TextNumber(limitText, &ok);
        if (!ok || !std::isfinite(limit))
            throw MethodError(QStringLiteral("rounding limit is not a number"));
        const long long limitCents = std::llround(HalfUpCents(limit) * 100);
        // A limit of 0 cents sets no cap; a limit of "0.5" is 50 cents, so 37 passes and 60 is
        // refused.
        if (limitCents != 0 && off > limitCents)
            return QStringLiteral("对不起，您的收款去零头上限是：") + limitText + QStringLiteral("元。");
    }
    return QString();
}

SalePayment DocumentPayment(PostingContext& ctx, long double goods)
{
    SalePayment p;
    p.goods = goods;
    p.deal = Num(ctx.header, QStringLiteral("cjmoney"));
    p.paid = Num(ctx.header, QStringLiteral("sfmoney"));
    p.cards = DocumentCardSpend(ctx);
    return p;
}

double CountedSpending(double paid, double cards)
{
    return paid + cards;
}

double SaleSpending(const QString& djtype, double paid, double cards)
{
    if (djtype == QStringLiteral("零售单") || djtype == QStringLiteral("批发单"))
        return CountedSpending(paid, cards);
    // A return counts what it paid back as negative spending: paid 30 gives −30.
    if (djtype == QStringLiteral("销售退货单"))
        return -paid;
    return 0;
}

double SaleCents(long double amount)
{
    return HalfUpCents(static_cast<double>(amount));
}
