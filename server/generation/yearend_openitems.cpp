/*
 * Builds SQL condition text over maincheck for the year-end closing, then clears the movement
 * columns of the documents those conditions keep. Standing and Credit are fragments that feed
 * OpenItemCondition. OpenBusinessCondition joins that with the receipts and payments tied to open
 * items, and CarryOpenBusiness applies the result in one update.
 */
#include "yearend_openitems.h"

#include "records/Urecord.h"
#include "sqltext.h"

namespace {

QString Standing(const QString& alias)
{
    // A null ifrollback counts as not rolled back.
    return QStringLiteral("%1.ifcheck='true' and ifnull(%1.ifrollback,'')<>'true'").arg(alias);
}

const QString kSettlements = QStringLiteral("('收款单','付款单')");

// A receipt or payment with a part no document took.
QString Credit(const QString& alias)
{
    // A credit of skje 0.004 rounds to 0 cents and is not kept; 0.01 gives 1 and is.
    return QStringLiteral("(%1.djtype in %2 and %3 and round(ifnull(%1.skje,0)*100)>=1)").arg(alias, kSettlements, Standing(alias));
}

} // namespace

QString OpenItemCondition(const QString& alias, const QString& day)
{
    // When no later settlement exists, total() yields 0, so only receipts and payments dated after
    // the day add back to what remains open.
    const QString settledLater = QStringLiteral("(select total(ifnull(r.sfmoney,0)-ifnull(r.skje,0)) from maincheck r where r.ysdjid=%1.id "
                                                "and r.djtype in %2 and %3 and substr(ifnull(r.rq,''),1,10)>%4)")
                                     .arg(alias, kSettlements, Standing(QStringLiteral("r")), SqlQuote(day));
    // Example: with cjmoney 100, skje 100 and a later receipt of 60, the amount is 100-100+60=60
    // cents-rounded to 6000, so the document is open.
    return QStringLiteral("(%1 and ifnull(%2.customerid,0)<>0 and %2.djtype in ('零售单','批发单','借转销售单','进货单','借进转进货单') "
                          "and round((ifnull(%2.cjmoney,0)-ifnull(%2.skje,0)+%3)*100)>=1)")
        .arg(Standing(alias), alias, settledLater);
}

QString OpenBusinessCondition(const QString& day)
{
    // A receipt or payment is kept either when it is a credit itself, or when the document it
    // names through ysdjid is open. Any document a credit names is kept too.
    return QStringLiteral("(") + OpenItemCondition(QStringLiteral("m"), day) + QStringLiteral(" or ") + Credit(QStringLiteral("m"))
        + QStringLiteral(" or (m.djtype in %1 and %2 and exists (select 1 from maincheck o where o.id=m.ysdjid and %3))")
              .arg(kSettlements, Standing(QStringLiteral("m")), OpenItemCondition(QStringLiteral("o"), day))
        + QStringLiteral(" or exists (select 1 from maincheck c where c.ysdjid=m.id and %1))").arg(Credit(QStringLiteral("c")));
}

void CarryOpenBusiness(Session& s, const QString& day)
{
    // The condition is written for alias m, so it runs in a subselect, which also limits the
    // update to documents dated up to the day.
    RunSql(s.db,
        QStringLiteral("update maincheck set increase=0, decrease=0 where id in (select m.id from maincheck m where substr(ifnull(m.rq,''),1,10)<=? and ")
            + OpenBusinessCondition(day) + QStringLiteral(")"),
        { day });
}
