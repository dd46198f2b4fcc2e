// The question an audit asks before it books goods lines whose amounts do not
// follow from their quantities and prices.
#include "lineamounts.h"

#include "cents.h"
#include "numtext.h"
#include "shell/clientdataset.h"

#include <cmath>

namespace LineAmounts {

namespace {

// The kinds whose goods lines are priced and booked at their amounts.
bool PricedKind(const QString& type)
{
    static const QStringList kinds { QStringLiteral("进货单"), QStringLiteral("进货退货单"), QStringLiteral("借进转进货单"),
        QStringLiteral("零售单"), QStringLiteral("批发单"), QStringLiteral("销售退货单"), QStringLiteral("借转销售单"),
        QStringLiteral("变价调拨单"), QStringLiteral("报损单"), QStringLiteral("报溢单"), QStringLiteral("商品调价单") };
    return kinds.contains(type);
}

} // namespace

QString LineText(int line, const QString& goods, double quantity, double price, double discount, double amount)
{
    QString product = NumberText(quantity) + QStringLiteral(" × ") + NumberText(price);
    if (discount != 1)
        product += QStringLiteral(" × ") + NumberText(discount);
    return QStringLiteral("第%1行【").arg(line) + goods + QStringLiteral("】金额 ") + NumberText(amount) + QStringLiteral("，而 ") + product
        + QStringLiteral(" = ") + NumberText(HalfUpCents(quantity * price * discount));
}

QString QuestionOf(const QString& docType, const QList<PricedLine>& lines)
{
    if (!PricedKind(docType))
        return QString();
    QStringList named;
    for (const PricedLine& l : lines) {
        // Whole cents compared, the product rounded as the grid rounds it; a
        // cent either way is what a discount kept to three decimals leaves.
        if (std::llabs(std::llround(l.amount * 100) - std::llround(HalfUpCents(l.quantity * l.price * l.discount) * 100)) <= 1)
            continue;
        named << LineText(l.line, l.goods, l.quantity, l.price, l.discount, l.amount);
    }
    if (named.isEmpty())
        return QString();
    return QStringLiteral("以下商品行的金额不等于数量×价格×折扣，审核后将按金额入帐：\n") + named.join(QLatin1Char('\n'))
        + QStringLiteral("\n是否继续审核？");
}

QString Question(ClientDataSet& ds, const QString& docType, qint64 docId)
{
    if (!PricedKind(docType) || docId <= 0)
        return QString();
    ds.Close();
    ds.Open(QStringLiteral("select g.name as name, d.goodsid as goodsid, ifnull(d.number, 0) as number, ifnull(d.price, 0) as price,"
                           " ifnull(d.zk, 1) as zk, ifnull(d.je, 0) as je from detailcheck d left join goods g on g.id=d.goodsid"
                           " where d.checkid=%1 order by d.id")
                .arg(docId));
    QList<PricedLine> lines;
    for (int r = 0; r < ds.RecordCount(); ++r) {
        if (ds.Text(r, QStringLiteral("goodsid")).isEmpty())
            continue;
        lines.append({ r + 1, ds.Text(r, QStringLiteral("name")), ds.Value(r, QStringLiteral("number")).toDouble(),
            ds.Value(r, QStringLiteral("price")).toDouble(), ds.Value(r, QStringLiteral("zk")).toDouble(),
            ds.Value(r, QStringLiteral("je")).toDouble() });
    }
    ds.Close();
    return QuestionOf(docType, lines);
}

} // namespace LineAmounts
