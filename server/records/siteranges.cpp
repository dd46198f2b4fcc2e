#include "records/siteranges.h"

#include "records/Urecord.h"

#include <QSqlQuery>

#include <algorithm>

namespace siteranges {

bool IsRanged(const QString& table)
{
    return table.compare(QLatin1String("goods"), Qt::CaseInsensitive) == 0
        || table.compare(QLatin1String("storegoods"), Qt::CaseInsensitive) == 0
        || table.compare(QLatin1String("employee"), Qt::CaseInsensitive) == 0
        || table.compare(QLatin1String("store"), Qt::CaseInsensitive) == 0;
}

Range OfSite(qint64 site)
{
    const qint64 low = kRangesFrom + site * kRangeSize;
    return { low, low + kRangeSize - 1 };
}

Range OfSiteFor(const QString& table, qint64 site)
{
    return table.compare(QLatin1String("storegoods"), Qt::CaseInsensitive) == 0 ? kLocalRows : OfSite(site);
}

Range OfCounter(qint64 value)
{
    const qint64 next = value + 1;
    if (next < kRangesFrom)
        return kShared;
    if (kLocalRows.Holds(next))
        return kLocalRows;
    return OfSite((next - kRangesFrom) / kRangeSize);
}

QString FullRangeText(const QString& table, const Range& range)
{
    const QString what = table.compare(QLatin1String("goods"), Qt::CaseInsensitive) == 0       ? QStringLiteral("商品")
                       : table.compare(QLatin1String("storegoods"), Qt::CaseInsensitive) == 0 ? QStringLiteral("库存商品")
                       : table.compare(QLatin1String("store"), Qt::CaseInsensitive) == 0      ? QStringLiteral("仓库")
                                                                                              : QStringLiteral("职员");
    return QStringLiteral("本分店的%1标识已经用完（从%2到%3），不能再添加%1：再添加的%1会和其他分店的%1用同一个标识。请与总部联系。")
        .arg(what)
        .arg(range.low)
        .arg(range.high);
}

void TakeSite(QSqlDatabase& db, qint64 site)
{
    if (site < 0)
        return;
    for (const QString& table : { QStringLiteral("goods"), QStringLiteral("storegoods"), QStringLiteral("employee"), QStringLiteral("store") }) {
        const Range range = OfSiteFor(table, site);
        RaiseCounter(db, table);
        const qint64 now = ReadCounter(db, table);
        if (range.Holds(now) || now == range.low - 1)
            continue;
        QSqlQuery q = RunSql(db, QStringLiteral("select coalesce(max(id), 0) from %1 where id between ? and ?").arg(table), { range.low, range.high });
        const qint64 highest = q.next() ? q.value(0).toLongLong() : 0;
        q.finish();
        SetCounter(db, table, std::max(range.low - 1, highest));
    }
}

} // namespace siteranges
