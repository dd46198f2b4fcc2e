/*
 * Maps each document line to the store it moves goods into or out of, as the posting blocks
 * choose, and sums those moves by goods and store over stored documents. Transfers and dismantling
 * use both header stores, sales pick a store by goods class, and other kinds fall back between
 * their two store ids.
 */
#include "stockstores.h"

#include "records/Urecord.h"

#include <QSqlQuery>

namespace {

bool MovesBetweenStores(const QString& djtype)
{
    return djtype == QStringLiteral("同价调拨单") || djtype == QStringLiteral("变价调拨单") || djtype == QStringLiteral("拆装/生产单");
}

bool IsSale(const QString& djtype) { return djtype == QStringLiteral("零售单") || djtype == QStringLiteral("批发单"); }

} // namespace

qint64 SaleLineStore(const DocumentStores& stores, const QString& goodsClass)
{
    // The class is matched by prefix, and a lens or frame store counts only when its id is above
    // 0.
    if (stores.jpstoreid > 0 && goodsClass.startsWith(QStringLiteral("/镜片")))
        return stores.jpstoreid;
    if (stores.jjstoreid > 0 && goodsClass.startsWith(QStringLiteral("/镜架")))
        return stores.jjstoreid;
    return stores.chstoreid;
}

qint64 StoreIn(const QString& djtype, const DocumentStores& stores)
{
    // For these kinds jhstoreid is used even when it is 0, with no fallback to chstoreid.
    if (MovesBetweenStores(djtype))
        return stores.jhstoreid;
    return stores.jhstoreid != 0 ? stores.jhstoreid : stores.chstoreid;
}

qint64 StoreOut(const QString& djtype, const DocumentStores& stores, const QString& goodsClass)
{
    if (MovesBetweenStores(djtype))
        return stores.chstoreid;
    if (IsSale(djtype))
        return SaleLineStore(stores, goodsClass);
    return stores.chstoreid != 0 ? stores.chstoreid : stores.jhstoreid;
}

QMap<QPair<qint64, qint64>, StockMoved> StockMovedByLines(QSqlDatabase& db, const QString& where, const QVariantList& binds)
{
    // where is spliced into the SQL text as a condition. Lines that move nothing are left out.
    // ifnull turns absent stores into 0 and an absent goods row into an empty class, which sends a
    // sale line to chstoreid.
    QSqlQuery q = RunSql(db,
        QStringLiteral("select d.goodsid, m.djtype, ifnull(m.jhstoreid,0), ifnull(m.chstoreid,0), ifnull(m.jpstoreid,0), ifnull(m.jjstoreid,0), "
                       "ifnull(g.class,''), ifnull(d.rknumber,0), ifnull(d.rkmoney,0), ifnull(d.cknumber,0), ifnull(d.ckmoney,0) "
                       "from detailcheck d join maincheck m on m.id=d.checkid left join goods g on g.id=d.goodsid where (%1) "
                       "and (ifnull(d.rknumber,0)<>0 or ifnull(d.rkmoney,0)<>0 or ifnull(d.cknumber,0)<>0 or ifnull(d.ckmoney,0)<>0) "
                       "order by d.id")
            .arg(where),
        binds);
    QMap<QPair<qint64, qint64>, StockMoved> moved; // by goods and store
    while (q.next()) {
        const qint64 goods = q.value(0).toLongLong();
        const QString djtype = q.value(1).toString();
        const DocumentStores stores { q.value(2).toLongLong(), q.value(3).toLongLong(), q.value(4).toLongLong(), q.value(5).toLongLong() };
        const double rknumber = q.value(7).toDouble(), rkmoney = q.value(8).toDouble();
        const double cknumber = q.value(9).toDouble(), ckmoney = q.value(10).toDouble();
        // A line may both take in and give out: a transfer of 5 units from store 2 to store 7 adds
        // 5 under store 7 and takes 5 from store 2.
        if (rknumber != 0 || rkmoney != 0) {
            StockMoved& in = moved[{ goods, StoreIn(djtype, stores) }];
            in.number += rknumber;
            in.value += rkmoney;
        }
        if (cknumber != 0 || ckmoney != 0) {
            StockMoved& out = moved[{ goods, StoreOut(djtype, stores, q.value(6).toString()) }];
            out.number -= cknumber;
            out.value -= ckmoney;
        }
    }
    return moved;
}
