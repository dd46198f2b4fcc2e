/*
 * Appends head office's stock rows from an attached package to the branch's storegoods.
 * AppendStock first checks that the package's lowest id does not lie above the kept mark. It then
 * raises the mark to the package's highest id below the shared range. Next it copies the rows
 * above the old mark under new ids and starts their stock at the opening values. Last, it moves
 * two opening subjects by their value.
 */
#include "stockrows.h"
#include "exchange.h"
#include "exchangemarks.h"

#include "core/Urecord.h"
#include "core/siteranges.h"
#include "sqltext.h"

#include <QSqlQuery>

#include <algorithm>

namespace {
// The first column of the first row as an integer; 0 when the query gives no row.
qint64 One(QSqlDatabase& db, const QString& sql, const QVariantList& binds = {})
{
    QSqlQuery q = RunSql(db, sql, binds);
    return q.next() ? q.value(0).toLongLong() : 0;
}
} // namespace

qint64 HeadOfficeStockTaken(QSqlDatabase& db)
{
    // None kept yet: every row is offered, and those of a store and goods
    // kept here already are passed over.
    QSqlQuery q = RunSql(db, QStringLiteral("select max(cast(f_value as integer)) from systemset where mkey=? and name=?"),
                         { exchangemarks::kTakenIn, exchangemarks::kLastStock });
    return q.next() ? q.value(0).toLongLong() : 0;
}

bool AppendStock(QSqlDatabase& db, const QString& alias)
{
    // Head office's rows have ids of the shared range; those of the
    // branch's own goods are the branch's to keep, not to take.
    const qint64 shared = siteranges::kRangesFrom;
    const qint64 site = exchangemarks::BranchStore(db);
    // A negative site gives the range 0..-1, which no id lies between, so the "not between" test
    // excludes no goods.
    const siteranges::Range own = site >= 0 ? siteranges::OfSite(site) : siteranges::Range { 0, -1 };
    const qint64 highest = HeadOfficeStockTaken(db);
    const qint64 first = One(db, QStringLiteral("select coalesce(min(id), 0) from %1.storegoods").arg(alias));
    // Rows between the mark and the package's first id were never seen: with mark 500 and a
    // package starting at 800, ids 501–799 are missing, so nothing is written. A mark of 0 skips
    // this test.
    if (highest != 0 && highest < first)
        return false;
    const qint64 last = One(db, QStringLiteral("select coalesce(max(id), 0) from %1.storegoods where id<?").arg(alias), { shared });
    // The mark covers rows passed over too: with mark 500 and the package's highest id below the
    // shared range 900, the mark becomes 900 even if no row is copied.
    if (last > highest) {
        RunSql(db, QStringLiteral("delete from systemset where mkey=? and name=?"), { exchangemarks::kTakenIn, exchangemarks::kLastStock });
        RunSql(db, QStringLiteral("insert into systemset (id, mkey, name, f_value) values (?, ?, ?, ?)"),
               { NewSystemsetId(db), exchangemarks::kTakenIn, exchangemarks::kLastStock, QString::number(last) });
    }
    const QString taken = QStringLiteral("from %1.storegoods p where p.id>? and p.id<? and p.goodsid not between ? and ? "
                                         "and not exists (select 1 from main.storegoods l where l.storeid=p.storeid and l.goodsid=p.goodsid)")
                              .arg(alias);
    const QVariantList binds { highest, shared, own.low, own.high };
    const qint64 count = One(db, QStringLiteral("select count(*) ") + taken, binds);
    // Nothing to copy still counts as joined; the mark may already have been raised above.
    if (count == 0)
        return true;
    QStringList columns = SharedColumns(db, alias, QStringLiteral("storegoods")).split(QLatin1Char(','));
    // The package's id is dropped; the rows take the ids reserved below.
    columns.removeIf([](const QString& c) { return c.compare(SqlIdent(QStringLiteral("id")), Qt::CaseInsensitive) == 0; });
    QStringList picked;
    for (const QString& c : columns)
        picked << QStringLiteral("p.") + c;
    const qint64 firstId = NextIdRun(db, QStringLiteral("storegoods"), count);
    // row_number over the package ids numbers the rows from firstId: firstId 1000 and count 3 give
    // 1000, 1001, 1002, so lastId is 1002.
    RunSql(db, QStringLiteral("insert into main.storegoods (id, %1) select ? - 1 + row_number() over (order by p.id), %2 ")
                   .arg(columns.join(QLatin1Char(',')), picked.join(QLatin1Char(',')))
                   + taken,
           QVariantList { firstId } + binds);
    const qint64 lastId = firstId + count - 1;
    RunSql(db, QStringLiteral("update main.storegoods set kcnumber=qckcnumber, kcmoney=qckcmoney where id between ? and ?"), { firstId, lastId });
    QSqlQuery q = RunSql(db, QStringLiteral("select coalesce(sum(kcmoney), 0) from main.storegoods where id between ? and ?"), { firstId, lastId });
    const double value = q.next() ? q.value(0).toDouble() : 0;
    q.finish();
    // Both subjects move by the same value, so the stock subject and the opening capital stay
    // balanced.
    MoveOpeningSubject(db, QStringLiteral("库存商品"), value);
    MoveOpeningSubject(db, QStringLiteral("期初资本"), value);
    return true;
}
