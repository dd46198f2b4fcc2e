/*
 * Splits the ids of goods, storegoods and employee into per-site blocks of kRangeSize starting at
 * kRangesFrom, with ids below that in the shared range. It can also move each table's counter into
 * a site's block.
 */
#include "siteranges.h"

#include "Urecord.h"

#include <QSqlQuery>

#include <algorithm>

namespace siteranges {

bool IsRanged(const QString& table)
{
    return table.compare(QLatin1String("goods"), Qt::CaseInsensitive) == 0
        || table.compare(QLatin1String("storegoods"), Qt::CaseInsensitive) == 0
        || table.compare(QLatin1String("employee"), Qt::CaseInsensitive) == 0;
}

Range OfSite(qint64 site)
{
    const qint64 low = kRangesFrom + site * kRangeSize;
    return { low, low + kRangeSize - 1 };
}

Range OfCounter(qint64 value)
{
    // The counter holds the last id given out, so the next id decides the range.
    const qint64 next = value + 1;
    if (next < kRangesFrom)
        return kShared;
    // If kRangesFrom were 1000 and kRangeSize 100, a counter of 1249 gives next 1250, site 2,
    // range 1200..1299.
    return OfSite((next - kRangesFrom) / kRangeSize);
}

void TakeSite(QSqlDatabase& db, qint64 site)
{
    // A negative site leaves every counter untouched.
    if (site < 0)
        return;
    const Range range = OfSite(site);
    for (const QString table : { QStringLiteral("goods"), QStringLiteral("storegoods"), QStringLiteral("employee") }) {
        RaiseCounter(db, table);
        const qint64 now = ReadCounter(db, table);
        // The counter is kept when it is already in the range, or one below its low end so the
        // next id is the first.
        if (range.Holds(now) || now == range.low - 1)
            continue;
        QSqlQuery q = RunSql(db, QStringLiteral("select coalesce(max(id), 0) from %1 where id between ? and ?").arg(table), { range.low, range.high });
        const qint64 highest = q.next() ? q.value(0).toLongLong() : 0;
        q.finish();
        // Otherwise the counter goes to the highest id already used in the range, or to just below
        // the range when there is none.
        SetCounter(db, table, std::max(range.low - 1, highest));
    }
}

} // namespace siteranges
