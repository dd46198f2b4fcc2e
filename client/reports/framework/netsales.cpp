#include "netsales.h"

#include <algorithm>

namespace NetSales {

namespace {

QString Share(bool cardPaid)
{
    // The deal amount over the lines' sum (a return's lines are negative,
    // its deal amount is not); a document whose lines sum to nothing or
    // without a deal amount keeps its lines as they are. With cardPaid the
    // deal amount has back what the customer paid from a stored-value card:
    // the card journal's moves that name the document (a spend of a sale,
    // a refund put on the card by a return).
    const QString deal = cardPaid ? QStringLiteral("(maincheck.cjmoney+abs((select total(cardmove.jsmoney)-total(cardmove.zjmoney) "
                                                   "from cardinout cardmove where cardmove.checkid=maincheck.id)))")
                                  : QStringLiteral("maincheck.cjmoney");
    return QStringLiteral("(case when maincheck.djtype in ('零售单','批发单','销售退货单','借转销售单') then coalesce(") + deal
        + QStringLiteral("/nullif(abs((select sum(netline.je) from detailcheck netline where netline.checkid=maincheck.id)),0),1) "
                         "else 1 end)");
}

} // namespace

QString LineAmountSql(bool cardPaid) { return QStringLiteral("(detailcheck.je*") + Share(cardPaid) + QLatin1Char(')'); }

QString LineMarginSql(bool cardPaid) { return QStringLiteral("(detailcheck.ml-detailcheck.je+") + LineAmountSql(cardPaid) + QLatin1Char(')'); }

QString CommissionSelect(const QString& report, const QString& selectList)
{
    if (report != QStringLiteral("职员提成查询"))
        return selectList;
    QString out = selectList;
    out.replace(QStringLiteral("sum(detailcheck.je)"), QStringLiteral("sum(") + LineAmountSql(true) + QLatin1Char(')'), Qt::CaseInsensitive);
    return out;
}

long double Commission(long double sales, long double target, long double ratePercent)
{
    return std::max<long double>(0, sales - target) * ratePercent / 100;
}

} // namespace NetSales
