/*
 * Maps site numbers to id ranges, and reads or draws this set's own site number. Ranges follow
 * from arithmetic on the constants alone. The number comes from the settings rows, through
 * NumberIn, which accepts only 0 … 999. OwnSite draws and keeps a number when none is kept.
 * TakeSite then moves each ranged table's counter into that number's range.
 */
#include "records/siteranges.h"

#include "records/Urecord.h"
#include "records/exchangemarks.h"

#include <QRandomGenerator>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>

namespace siteranges {

bool IsRanged(const QString& table)
{
    return table.compare(QLatin1String("goods"), Qt::CaseInsensitive) == 0
        || table.compare(QLatin1String("storegoods"), Qt::CaseInsensitive) == 0
        || table.compare(QLatin1String("employee"), Qt::CaseInsensitive) == 0
        || table.compare(QLatin1String("store"), Qt::CaseInsensitive) == 0
        || table.compare(QLatin1String("subject"), Qt::CaseInsensitive) == 0;
}

Range OfSite(qint64 site)
{
    // Example: site 3 gives low 1,000,000,000 + 3 × 1,000,000 = 1,003,000,000 and high
    // 1,003,999,999.
    const qint64 low = kRangesFrom + site * kRangeSize;
    return { low, low + kRangeSize - 1 };
}

Range OfSiteFor(const QString& table, qint64 site)
{
    return table.compare(QLatin1String("storegoods"), Qt::CaseInsensitive) == 0 ? kLocalRows : OfSite(site);
}

Range OfCounter(qint64 value)
{
    // The range is judged by the next id the counter gives, not by the counter itself.
    const qint64 next = value + 1;
    if (next < kRangesFrom)
        return kShared;
    // Checked before the division, so an id of 2,000,000,000 or above goes to the local space and
    // is never taken for site 1000 or beyond.
    if (kLocalRows.Holds(next))
        return kLocalRows;
    // Example: value 1,003,000,041 gives next 1,003,000,042, and (3,000,042) / 1,000,000 = 3, so
    // site 3's range.
    return OfSite((next - kRangesFrom) / kRangeSize);
}

QString FullRangeText(const QString& table, const Range& range)
{
    const QString what = table.compare(QLatin1String("goods"), Qt::CaseInsensitive) == 0       ? QStringLiteral("商品")
                       : table.compare(QLatin1String("storegoods"), Qt::CaseInsensitive) == 0 ? QStringLiteral("库存商品")
                       : table.compare(QLatin1String("store"), Qt::CaseInsensitive) == 0      ? QStringLiteral("仓库")
                       : table.compare(QLatin1String("subject"), Qt::CaseInsensitive) == 0    ? QStringLiteral("会计科目")
                                                                                              : QStringLiteral("职员");
    return QStringLiteral("本分店的%1标识已经用完（从%2到%3），不能再添加%1：再添加的%1会和其他分店的%1用同一个标识。请与总部联系。")
        .arg(what)
        .arg(range.low)
        .arg(range.high);
}

namespace {
using namespace exchangemarks;

qint64 NumberIn(QSqlQuery& q, bool* ok)
{
    *ok = false;
    if (!q.next())
        return -1;
    // ok is true only for a whole number from 0 to kSiteNumbers - 1; anything else, or no row,
    // gives -1.
    const qint64 number = q.value(0).toString().trimmed().toLongLong(ok);
    *ok = *ok && number >= 0 && number < kSiteNumbers;
    return *ok ? number : -1;
}

qint64 KeptNumber(QSqlDatabase& db)
{
    // When several rows exist, the one with the lowest id counts.
    QSqlQuery q = RunSql(db, QStringLiteral("select f_value from systemset where mkey=? and name=? order by id limit 1"), { kKeysGroup, kBranchSite });
    bool ok = false;
    return NumberIn(q, &ok);
}

// A branch of an older version counts in the range of the store it named:
// it has exported under it, or a counter of its own records stands in it.
qint64 OlderBranchsSite(QSqlDatabase& db)
{
    const qint64 store = BranchStore(db);
    // A store outside 0 … 999 has no range of its own.
    if (store < 0 || store >= kSiteNumbers)
        return -1;
    QSqlQuery q = RunSql(db, QStringLiteral("select 1 from systemset where mkey=? and name=? limit 1"), { kBranchExport, kPackageNumber });
    if (q.next())
        return store;
    // The first query is finished before the counters are read on the same connection.
    q.finish();
    const Range range = OfSite(store);
    for (const char* table : { "goods", "employee", "store" }) {
        const qint64 now = ReadCounter(db, QLatin1String(table));
        if (now >= range.low && now <= range.high)
            return store;
    }
    return -1;
}
} // namespace

qint64 KeptSite(QSqlDatabase& db)
{
    // Reads only: unlike OwnSite, it never draws or writes a number.
    const qint64 kept = KeptNumber(db);
    return kept >= 0 ? kept : OlderBranchsSite(db);
}

qint64 OwnSite(QSqlDatabase& db)
{
    const qint64 kept = KeptNumber(db);
    if (kept >= 0)
        return kept;
    // A set that is no branch gets -1, and nothing is written.
    if (!IsBranch(db))
        return -1;
    qint64 number = OlderBranchsSite(db);
    if (number < 0) {
        // Every store it knows may be the store of a branch that counts in
        // that store's range.
        QSet<qint64> passed { 0 };
        QSqlQuery q = RunSql(db, QStringLiteral("select id from store where id>=0 and id<?"), { kSiteNumbers });
        while (q.next())
            passed.insert(q.value(0).toLongLong());
        q.finish();
        // And every number head office's package says a branch sends under
        // (or head office's own rows, in a set made from its backup).
        q = RunSql(db, QStringLiteral("select f_value from systemset where mkey in (?, ?) and name like ?"), { kTakenIn, kBranchesTakenIn, kAnyBranchSite });
        while (q.next())
            passed.insert(q.value(0).toString().trimmed().toLongLong());
        q.finish();
        // Throwing here ensures the draw loop below has a free number to find.
        if (passed.size() >= kSiteNumbers)
            throw RecordError(QStringLiteral("总部的仓库已占用了全部分店标识段，本分店无法取得自己的标识段。请与总部联系。"));
        do
            number = QRandomGenerator::global()->bounded(qint64(1), kSiteNumbers);
        while (passed.contains(number));
    }
    // Kept under the chain's group, where KeptNumber finds it from then on, so the draw happens
    // once per set.
    RunSql(db, QStringLiteral("insert into systemset (id, mkey, name, f_value) values (?, ?, ?, ?)"),
           { NewSystemsetId(db), kKeysGroup, kBranchSite, QString::number(number) });
    return number;
}

qint64 SiteOfBranch(QSqlDatabase& db, qint64 branch)
{
    QSqlQuery q = RunSql(db, QStringLiteral("select f_value from systemset where mkey=? and name=? order by id limit 1"),
                         { kBranchesTakenIn, BranchSiteName(branch) });
    bool ok = false;
    const qint64 number = NumberIn(q, &ok);
    // With no valid row kept for the branch, its store stands as its number, as for a branch of an
    // older version.
    return ok ? number : branch;
}

qint64 BranchOfSite(QSqlDatabase& db, qint64 site)
{
    // The value is trimmed and compared as text, so a kept value with spaces still matches.
    QSqlQuery q = RunSql(db, QStringLiteral("select name from systemset where mkey=? and name like ? and trim(f_value)=? order by id limit 1"),
                         { kBranchesTakenIn, kAnyBranchSite, QString::number(site) });
    const qint64 branch = q.next() ? BranchOfSiteName(q.value(0).toString()) : -1;
    // A name not of the form "分店<n>的标识段" yields -1, and then the site number itself is returned.
    return branch >= 0 ? branch : site;
}

void TakeSite(QSqlDatabase& db, qint64 site)
{
    if (site < 0)
        return;
    for (const QString& table :
         { QStringLiteral("goods"), QStringLiteral("storegoods"), QStringLiteral("employee"), QStringLiteral("store"), QStringLiteral("subject") }) {
        const Range range = OfSiteFor(table, site);
        RaiseCounter(db, table);
        const qint64 now = ReadCounter(db, table);
        // A counter at low - 1 already gives the range's first id next, so it is left where it
        // stands.
        if (range.Holds(now) || now == range.low - 1)
            continue;
        QSqlQuery q = RunSql(db, QStringLiteral("select coalesce(max(id), 0) from %1 where id between ? and ?").arg(table), { range.low, range.high });
        const qint64 highest = q.next() ? q.value(0).toLongLong() : 0;
        q.finish();
        // Example: goods for site 3, counter at 57 and no ids held in the range, gives
        // max(1,002,999,999, 0), so the next goods id is 1,003,000,000.
        SetCounter(db, table, std::max(range.low - 1, highest));
    }
}

} // namespace siteranges
