#include "documents/orderlinks.h"

#include "records/Urecord.h"
#include "numtext.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QVariant>

#include <exception>
#include <functional>

namespace OrderLinks {

namespace {

const QStringList& OrderTypes()
{
    static const QStringList types { QStringLiteral("进货订单"), QStringLiteral("销售订单"), QStringLiteral("零售订单") };
    return types;
}

const QString kOrderTypesSql = QStringLiteral("('进货订单','销售订单','零售订单')");

bool HasColumn(QSqlDatabase& db, const QString& table, const QString& name)
{
    for (const TableColumn& c : TableColumns(db, table))
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString GoodsName(QSqlDatabase& db, qint64 goods)
{
    QSqlQuery q = RunSql(db, QStringLiteral("select name from goods where id=?"), { goods });
    return q.next() ? q.value(0).toString() : QString::number(goods);
}

// The order kinds a delivery of the type executes.
QString KindsOf(const QString& djtype)
{
    if (djtype == QStringLiteral("进货单"))
        return QStringLiteral("('进货订单')");
    return QStringLiteral("('销售订单','零售订单')");
}

// The links of the documents stored before them. A delivery named its order
// by number only, and its audit counted it on the first order of that number
// (any counterpart) and on the order's first line of each goods. So:
// - a delivery whose number names one order is linked to it;
// - an audited one whose number several orders share is linked to the first
//   of them, where its audit counted it, so that its reversal takes back
//   what was counted; its lines to the first line of their goods, likewise;
// - a draft whose number several orders share is linked to the open order of
//   its own counterpart when there is exactly one, else left unlinked: its
//   audit then looks the number up among its counterpart's orders;
// - a draft's lines are left to its audit (the first line of the goods that
//   still waits for some).
// Templates name no order and carry nothing delivered.
} // namespace

void LinkStoredDocuments(QSqlDatabase& db)
{
    RunSql(db, QStringLiteral("update detailcheck set ddhid=id where ddhid is null and checkid in "
                              "(select id from maincheck where djtype in ") + kOrderTypesSql + QStringLiteral(")"));
    RunSql(db, QStringLiteral("update maincheck set ddbh=null, ddid=null where djtype like '%模板'"));
    RunSql(db, QStringLiteral("update detailcheck set sfnumberhj=0, ddhid=null where checkid in (select id from maincheck where djtype like '%模板')"));

    struct Order {
        qint64 id;
        QString kind;
        qint64 customer;
        bool open;
    };
    QHash<QString, QList<Order>> orders;
    {
        QSqlQuery q = RunSql(db, QStringLiteral("select id, djtype, ifnull(customerid,0), ifcheck, number from maincheck where djtype in ")
                                     + kOrderTypesSql + QStringLiteral(" order by id"));
        while (q.next())
            orders[q.value(4).toString()].append(
                { q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toLongLong(), q.value(3).toString() != QLatin1String("true") });
    }
    struct Delivery {
        qint64 id;
        QString kinds;
        qint64 customer;
        bool audited;
        QString number;
    };
    QList<Delivery> deliveries;
    {
        QSqlQuery q = RunSql(db, QStringLiteral("select id, djtype, ifnull(customerid,0), ifcheck, ddbh from maincheck "
                                                "where djtype in ('进货单','批发单','零售单') and ifnull(ddbh,'')<>'' and ddid is null"));
        while (q.next())
            deliveries.append({ q.value(0).toLongLong(), KindsOf(q.value(1).toString()), q.value(2).toLongLong(),
                                q.value(3).toString() == QLatin1String("true"), q.value(4).toString() });
    }
    for (const Delivery& d : deliveries) {
        QList<Order> candidates;
        for (const Order& o : orders.value(d.number))
            if (d.kinds.contains(QLatin1Char('\'') + o.kind + QLatin1Char('\'')))
                candidates << o;
        qint64 order = 0;
        if (candidates.size() == 1 || (d.audited && !candidates.isEmpty())) {
            order = candidates.first().id;
        } else {
            QList<qint64> own;
            for (const Order& o : candidates)
                if (o.open && o.customer == d.customer)
                    own << o.id;
            if (own.size() == 1)
                order = own.first();
        }
        if (order == 0)
            continue;
        RunSql(db, QStringLiteral("update maincheck set ddid=? where id=?"), { order, d.id });
        if (!d.audited)
            continue;
        RunSql(db, QStringLiteral("update detailcheck set ddhid=(select coalesce(o.ddhid,o.id) from detailcheck o where o.checkid=? "
                                  "and o.goodsid=detailcheck.goodsid order by o.id limit 1) where checkid=?"),
               { order, d.id });
    }
}

bool IsOrderType(const QString& djtype) { return OrderTypes().contains(djtype); }

void AddOrderLinks(QSqlDatabase& db)
{
    const bool header = HasColumn(db, QStringLiteral("maincheck"), QStringLiteral("ddid"));
    const bool lines = HasColumn(db, QStringLiteral("detailcheck"), QStringLiteral("ddhid"));
    if (header && lines)
        return;
    // Added last, as the schema script declares them.
    if (!header)
        RunSql(db, QStringLiteral("alter table maincheck add column ddid INTEGER"));
    if (!lines)
        RunSql(db, QStringLiteral("alter table detailcheck add column ddhid INTEGER"));
    RunSql(db, QStringLiteral("create index if not exists maincheck_ddid on maincheck (ddid)"));
    LinkStoredDocuments(db);
}

void AddMissingOrderLinks(QSqlDatabase db)
{
    try {
        if (HasColumn(db, QStringLiteral("maincheck"), QStringLiteral("ddid")) && HasColumn(db, QStringLiteral("detailcheck"), QStringLiteral("ddhid")))
            return;
        WriteTransaction tx(db);
        AddOrderLinks(db);
        tx.Commit();
    } catch (const std::exception&) {
    }
}

QString NumberTakenRefusal(QSqlDatabase& db, const QString& djtype, const QString& number, qint64 id)
{
    if (!IsOrderType(djtype) || number.trimmed().isEmpty())
        return QString();
    QSqlQuery q = RunSql(db,
        QStringLiteral("select 1 from maincheck where djtype in ") + kOrderTypesSql
            + QStringLiteral(" and ifcheck<>'true' and number=? and id<>? limit 1"),
        { number, id });
    if (!q.next())
        return QString();
    return QStringLiteral("已存在编号为【") + number + QStringLiteral("】的未执行订单，请重新输入单据编号。");
}

void KeyOrderLines(QSqlDatabase& db, const QString& djtype, qint64 checkid)
{
    if (IsOrderType(djtype))
        RunSql(db, QStringLiteral("update detailcheck set ddhid=id where checkid=? and ddhid is null"), { checkid });
}

QList<StoredLine> StoredLines(QSqlDatabase& db, qint64 checkid)
{
    QList<StoredLine> lines;
    QSqlQuery q = RunSql(db,
        QStringLiteral("select id, ifnull(goodsid,0), price, ifnull(sfnumberhj,0), ifnull(ddhid,0), number from detailcheck where checkid=? order by id"),
        { checkid });
    while (q.next())
        lines.append({ q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toDouble(), q.value(3).toDouble(), q.value(4).toLongLong(),
                       q.value(5).toDouble() });
    return lines;
}

QString CarryLines(QSqlDatabase& db, const QString& djtype, qint64 checkid, const QList<StoredLine>& before)
{
    const bool order = IsOrderType(djtype);
    struct NewLine {
        qint64 id;
        qint64 goods;
        double price;
        double number;
        int from = -1; // index in before
    };
    QList<NewLine> now;
    {
        QSqlQuery q = RunSql(db, QStringLiteral("select id, ifnull(goodsid,0), price, number from detailcheck where checkid=? order by id"), { checkid });
        while (q.next())
            now.append({ q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toDouble(), q.value(3).toDouble() });
    }
    QList<bool> matched(before.size(), false);
    const auto match = [&](const std::function<bool(const StoredLine&, const NewLine&)>& same) {
        for (int b = 0; b < before.size(); ++b) {
            if (matched[b])
                continue;
            for (NewLine& n : now)
                if (n.from < 0 && n.goods == before[b].goods && same(before[b], n)) {
                    n.from = b;
                    matched[b] = true;
                    break;
                }
        }
    };
    // A line left as it was (the lines may be in another order).
    match([](const StoredLine& b, const NewLine& n) { return n.price == b.price && n.number == b.number; });
    // Goods with as many lines left as before: the same lines in the same
    // order, whatever the clerk changed on them (a price, a quantity).
    {
        QHash<qint64, int> left;
        for (int b = 0; b < before.size(); ++b)
            if (!matched[b])
                ++left[before[b].goods];
        for (const NewLine& n : now)
            if (n.from < 0)
                --left[n.goods];
        for (int b = 0; b < before.size(); ++b) {
            if (matched[b] || left.value(before[b].goods) != 0)
                continue;
            for (NewLine& n : now)
                if (n.from < 0 && n.goods == before[b].goods) {
                    n.from = b;
                    matched[b] = true;
                    break;
                }
        }
    }
    // Goods whose lines were added or removed: the same price, then in order.
    match([](const StoredLine& b, const NewLine& n) { return n.price == b.price; });
    match([](const StoredLine&, const NewLine&) { return true; });
    if (order) {
        for (int b = 0; b < before.size(); ++b)
            if (!matched[b] && before[b].delivered != 0)
                return QStringLiteral("订单中的【") + GoodsName(db, before[b].goods) + QStringLiteral("】已执行")
                    + NumberText(before[b].delivered) + QStringLiteral("，不能删除或改为别的商品。");
        for (const NewLine& n : now)
            if (n.from >= 0 && before[n.from].delivered > 0 && n.number < before[n.from].delivered)
                return QStringLiteral("订单中的【") + GoodsName(db, n.goods) + QStringLiteral("】的数量不能小于已执行数量")
                    + NumberText(before[n.from].delivered) + QStringLiteral("。");
    }
    QSet<qint64> keys;
    for (const NewLine& n : now)
        if (n.from >= 0 && before[n.from].key != 0)
            keys.insert(before[n.from].key);
    qint64 highest = 0;
    for (const qint64 k : keys)
        highest = std::max(highest, k);
    for (const NewLine& n : now) {
        if (n.from >= 0) {
            const StoredLine& b = before[n.from];
            if (order)
                RunSql(db, QStringLiteral("update detailcheck set ddhid=?, sfnumberhj=? where id=?"), { b.key != 0 ? b.key : b.id, b.delivered, n.id });
            else if (b.key != 0)
                RunSql(db, QStringLiteral("update detailcheck set ddhid=? where id=?"), { b.key, n.id });
        } else if (order) {
            // A new line of the order: its own id, unless a kept line's
            // identity (brought from another site) is that number.
            qint64 key = n.id;
            if (keys.contains(key))
                key = std::max(highest, n.id) + 1;
            keys.insert(key);
            highest = std::max(highest, key);
            RunSql(db, QStringLiteral("update detailcheck set ddhid=? where id=?"), { key, n.id });
        }
    }
    return QString();
}

void FollowOrderNumber(QSqlDatabase& db, qint64 orderId, const QString& number)
{
    RunSql(db, QStringLiteral("update maincheck set ddbh=? where ddid=? and ifnull(ddbh,'')<>?"), { number, orderId, number });
}

} // namespace OrderLinks
