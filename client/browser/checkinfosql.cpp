/*
 * Builds the SQL text for the browser's list modes and the names and captions that go with them.
 * Compose joins the select list from the flagged result definitions, the from list from the
 * tables, and the mode's own conditions. Drafts and history then get type, store and sell filters
 * and the stored order. Executed orders keep a base query that OrderQuery extends with further
 * conditions before adding the date and id order. Text values are put in with SqlQuote and ids as
 * numbers.
 */
#include "checkinfosql.h"

#include "sqltext.h"

namespace CheckinfoSql {

namespace {
const QString kEmployeeJoin = QStringLiteral(" left outer join employee on (maincheck.agentid=employee.id)");
const QString kCustomerJoin = QStringLiteral(" left outer join customer on (maincheck.customerid=customer.id)");
const QString kNoTemplate = QStringLiteral(" and maincheck.djtype not like '%模板%'");
const QString kOpenOrderTail = QStringLiteral(" and maincheck.djtype not like '%模板%' order by maincheck.rq,maincheck.id");
const QString kByDateAndId = QStringLiteral(" order by maincheck.rq,maincheck.id");

// Both ends are inclusive, and rq is compared with the quoted texts.
QString DateRange(const QString& startDate, const QString& endDate)
{
    return QStringLiteral(" and maincheck.rq>=") + SqlQuote(startDate) + QStringLiteral(" and maincheck.rq<=") + SqlQuote(endDate);
}
} // namespace

const QStringList& Modes()
{
    // Built once on the first call.
    static const QStringList modes { kDrafts, kTemplates, kHistory, kOpenPurchaseOrders, kOpenSalesOrders,
                                     kOpenRetailOrders, kDonePurchaseOrders, kDoneSalesOrders };
    return modes;
}

bool IsMode(const QString& mode) { return Modes().contains(mode); }

// Open and executed orders of the same side share one definition.
QString DefinitionName(const QString& mode)
{
    if (mode == kDrafts)
        return QStringLiteral("业务草稿查询");
    if (mode == kTemplates)
        return QStringLiteral("业务模板");
    if (mode == kHistory)
        return QStringLiteral("经营历程查询");
    if (mode == kOpenPurchaseOrders || mode == kDonePurchaseOrders)
        return QStringLiteral("进货订单");
    if (mode == kOpenSalesOrders || mode == kOpenRetailOrders || mode == kDoneSalesOrders)
        return QStringLiteral("销售订单");
    return QString();
}

QString Caption(const QString& mode)
{
    if (mode == kOpenPurchaseOrders)
        return QStringLiteral("进货订货收货");
    if (mode == kOpenSalesOrders)
        return QStringLiteral("批发订单发货");
    if (mode == kOpenRetailOrders)
        return QStringLiteral("零售订单发货");
    if (mode == kDonePurchaseOrders)
        return QStringLiteral("已执行进货订单");
    if (mode == kDoneSalesOrders)
        return QStringLiteral("已执行销售订单");
    // Any other known mode is its own caption; an unknown mode gets a generic one.
    if (IsMode(mode))
        return mode;
    return QStringLiteral("单据信息");
}

bool IsDoneOrders(const QString& mode) { return mode == kDonePurchaseOrders || mode == kDoneSalesOrders; }
// Only these modes receive the type, store and sell filters and the stored order.
bool IsScoped(const QString& mode) { return mode == kDrafts || mode == kHistory; }

QString SelectList(const QList<ReadsetRow>& results)
{
    QString sql = QStringLiteral("select ");
    bool first = true;
    for (const ReadsetRow& row : results) {
        // Only results whose ifr flag is on are selected.
        if (!FlagOn(row.ifr))
            continue;
        const QStringList parts = row.efname.split(QLatin1Char(','));
        // An efname of exactly three comma parts contributes its first part, so "a,b,c" gives "a"
        // while "a,b" stays "a,b". When nothing is flagged, the text is just "select ".
        const QString taken = parts.size() == 3 ? parts.first() : row.efname;
        if (!first)
            sql += QLatin1Char(',');
        sql += taken;
        first = false;
    }
    return sql;
}

QString FromList(const QList<ReadsetRow>& tables)
{
    QStringList names;
    for (const ReadsetRow& row : tables)
        names.append(row.etname);
    return QStringLiteral(" from ") + names.join(QLatin1Char(','));
}

QString ModeConditions(const QString& mode, const QString& startDate, const QString& endDate, bool showReversed)
{
    if (mode == kDrafts)
        return kEmployeeJoin + QStringLiteral(" where maincheck.ifcheck='false' and maincheck.djtype not like '%订单%'") + kNoTemplate;
    if (mode == kTemplates)
        return QStringLiteral(" where maincheck.djtype like '%模板%' order by maincheck.djtype");
    if (mode == kHistory) {
        QString text = kEmployeeJoin + QStringLiteral(" where maincheck.ifcheck='true'") + DateRange(startDate, endDate)
            + QStringLiteral(" and maincheck.djtype not like '%订单%' and maincheck.djtype not like '%模板%'");
        // Reversed documents are left out unless showReversed is set.
        if (!showReversed)
            text += QStringLiteral(" and maincheck.ifrollback='false'");
        return text;
    }
    if (mode == kDonePurchaseOrders || mode == kDoneSalesOrders) {
        const QString text = kCustomerJoin + QStringLiteral(" where maincheck.ifcheck='true'") + DateRange(startDate, endDate);
        if (mode == kDonePurchaseOrders)
            return text + QStringLiteral(" and maincheck.djtype='进货订单'");
        return text + QStringLiteral(" and (maincheck.djtype='销售订单' or maincheck.djtype='零售订单')");
    }
    if (mode == kOpenPurchaseOrders)
        return kCustomerJoin + QStringLiteral("  where maincheck.ifcheck='false' and maincheck.djtype='进货订单'") + kOpenOrderTail;
    if (mode == kOpenSalesOrders)
        return kCustomerJoin + QStringLiteral(" where maincheck.ifcheck='false' and maincheck.djtype='销售订单'") + kOpenOrderTail;
    if (mode == kOpenRetailOrders)
        return kCustomerJoin + QStringLiteral(" where maincheck.ifcheck='false' and maincheck.djtype='零售订单'") + kOpenOrderTail;
    return QString();
}

QString TypeFilter(const QString& kind)
{
    if (kind.isEmpty())
        return QString();
    return QStringLiteral(" and maincheck.djtype=") + SqlQuote(kind);
}

QString StoreScope(const OperatorScope& scope)
{
    // No store filter unless the operator is restricted and a store list was given.
    if (!scope.restricted || !scope.storeListed)
        return QString();
    // A document whose store columns were never filled carries no store.
    const QString noStore = QStringLiteral("(ifnull(maincheck.chstoreid,0)=0 and ifnull(maincheck.jhstoreid,0)=0)");
    QString text = QStringLiteral(" and (");
    // Each id matches either store column. For ids 3 and 7 this gives " and (maincheck.chstoreid=3
    // or maincheck.jhstoreid=3 or maincheck.chstoreid=7 or maincheck.jhstoreid=7 or (…no
    // store…))". An empty list keeps only documents that carry no store.
    for (qint64 id : scope.storeIds) {
        const QString n = QString::number(id);
        text += QStringLiteral("maincheck.chstoreid=") + n + QStringLiteral(" or maincheck.jhstoreid=") + n + QStringLiteral(" or ");
    }
    return text + noStore + QLatin1Char(')');
}

QString SellScope(const OperatorScope& scope)
{
    // Applies the same rule as CheckSellScope: a retail-only operator does not see wholesale
    // documents, and a wholesale-only operator does not see retail ones.
    if (!scope.restricted)
        return QString();
    if (scope.sell == QStringLiteral("零售"))
        return QStringLiteral(" and maincheck.djtype<>'批发单'");
    if (scope.sell == QStringLiteral("批发"))
        return QStringLiteral(" and maincheck.djtype<>'零售单'");
    return QString();
}

QString UserSql(const QString& operatorName)
{
    return QStringLiteral("select * from userinfo where name=") + SqlQuote(operatorName);
}

QString StoreIdsSql(const QStringList& names)
{
    QStringList quoted;
    for (const QString& name : names)
        quoted.append(SqlQuote(name));
    return QStringLiteral("select id,name from store where name in (") + quoted.join(QLatin1Char(',')) + QLatin1Char(')');
}

Statement Compose(const Inputs& in)
{
    Statement out;
    // An unknown mode gives an empty Statement.
    if (!IsMode(in.mode))
        return out;
    QString sql = SelectList(in.results) + FromList(in.tables) + ModeConditions(in.mode, in.startDate, in.endDate, in.showReversed);
    if (IsScoped(in.mode)) {
        // The filters must come before storedOrder, since they extend the where clause.
        sql += TypeFilter(in.kindFilter) + StoreScope(in.scope) + SellScope(in.scope);
        if (!in.storedOrder.isEmpty())
            sql += QLatin1Char(' ') + in.storedOrder;
    } else if (IsDoneOrders(in.mode)) {
        // The base query is taken before the order clause, so OrderQuery can still add conditions
        // to it.
        out.baseQuery = sql;
        sql += kByDateAndId;
    }
    out.sql = sql;
    return out;
}

QString OrderQuery(const QString& baseQuery, const QStringList& conditions)
{
    QString sql = baseQuery;
    // A case-insensitive search for " where " decides how the first added condition is joined. For
    // example, base "… where x" with conditions a and b gives "… where x and a and b order by …".
    bool hasWhere = baseQuery.contains(QStringLiteral(" where "), Qt::CaseInsensitive);
    for (const QString& condition : conditions) {
        sql += (hasWhere ? QStringLiteral(" and ") : QStringLiteral(" where ")) + condition;
        hasWhere = true;
    }
    return sql + kByDateAndId;
}

bool CostAmountKind(const QString& djtype)
{
    static const QStringList kinds { QStringLiteral("进货单"), QStringLiteral("进货退货单"), QStringLiteral("借进转进货单"),
                                     QStringLiteral("进货订单") };
    // The match is exact, against four purchase kinds. ListFill uses it to hide the amount of
    // these documents in the drafts from operators without the cost right.
    return kinds.contains(djtype);
}

} // namespace CheckinfoSql
