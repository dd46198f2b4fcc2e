#include "records/branchstorechange.h"
#include "records/exchangemarks.h"
#include "records/siteranges.h"

#include "records/Urecord.h"

#include <QSet>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>

namespace {
using namespace exchangemarks;

bool HasRow(QSqlDatabase& db, const QString& group, const QString& name)
{
    QSqlQuery q = RunSql(db, QStringLiteral("select 1 from systemset where mkey=? and name=? limit 1"), { group, name });
    return q.next();
}

QString StoreName(QSqlDatabase& db, const QString& id)
{
    QSqlQuery q = RunSql(db, QStringLiteral("select name from store where id=?"), { id.trimmed() });
    const QString name = q.next() ? q.value(0).toString().trimmed() : QString();
    return name.isEmpty() ? id.trimmed() : name;
}
} // namespace

namespace {
// A store head office already takes another branch's packages under is
// that branch's, as head office's last package said; empty when it is not.
QString OtherBranchsStore(QSqlDatabase& db, const QString& value)
{
    bool isNumber = false;
    const qint64 store = value.trimmed().toLongLong(&isNumber);
    if (!isNumber)
        return QString();
    // A back room of a branch's own has an id of its range: it is no store
    // of head office's to send under.
    if (store >= siteranges::kRangesFrom)
        return QStringLiteral("“%1”是分店自己的仓库，不是总部的仓库，不能作为本分店向总部导出数据用的仓库：请选择总部给本分店的仓库。")
            .arg(StoreName(db, value));
    QSqlQuery k = RunSql(db, QStringLiteral("select f_value from systemset where mkey=? and name=? order by id limit 1"), { kTakenIn, BranchKeyName(store) });
    const QString taken = k.next() ? k.value(0).toString().trimmed() : QString();
    k.finish();
    k = RunSql(db, QStringLiteral("select f_value from systemset where mkey=? and name=? order by id limit 1"), { kKeysGroup, kBranchKey });
    const QString own = k.next() ? k.value(0).toString().trimmed() : QString();
    k.finish();
    if (taken.isEmpty() || taken == own)
        return QString();
    return QStringLiteral("“%1”是另一个分店向总部导出数据时用的仓库，不能选为本分店的仓库：否则两个分店的数据会混在一起。"
                          "请选择本分店自己的仓库；如果是另一个分店选错了这个仓库，请总部在【导入分店的数据】窗口中用“改分店的仓库”"
                          "把那个分店改到它自己的仓库，本分店导入总部下一个数据包后再选择这个仓库。")
        .arg(StoreName(db, value));
}
} // namespace

QString BranchStoreChangeRefusal(QSqlDatabase& db, const QString& mkey, const QString& name, const QString& value)
{
    if (mkey.compare(kBranchExport, Qt::CaseInsensitive) != 0 || name.compare(kBranchStore, Qt::CaseInsensitive) != 0)
        return QString();
    // Never a store head office's package says another branch sends under.
    if (const QString other = OtherBranchsStore(db, value); !other.isEmpty())
        return other;
    QSqlQuery q = RunSql(db, QStringLiteral("select f_value from systemset where mkey=? and name=? order by id limit 1"), { kBranchExport, kBranchStore });
    if (!q.next())
        return OtherBranchsStore(db, value);
    const QString named = q.value(0).toString().trimmed();
    q.finish();
    if (named.isEmpty() || named == value.trimmed())
        return named.isEmpty() ? OtherBranchsStore(db, value) : QString();
    // Before its first export head office holds nothing under it; nor
    // after, when head office's package says another branch's set exports
    // under the store it named (head office refused this one's packages).
    if (!HasRow(db, kBranchExport, kPackageNumber) || !OtherBranchsStore(db, named).isEmpty())
        return OtherBranchsStore(db, value);
    return QStringLiteral("本分店已经以“%1”的名义向总部导出过数据，不能再改为“%2”：总部按“%1”收存本店的单据，"
                          "改了以后本店已导出的单据会被当作别的分店的，本店的数据包总部也不再接收。"
                          "如果本店选错了仓库，请总部在【导入分店的数据】窗口中用“改分店的仓库”把本店从“%1”改到“%2”，"
                          "本店导入总部下一个数据包后即改用“%2”，不必在这里改。")
        .arg(StoreName(db, named), StoreName(db, value));
}

qint64 SiteBeforeStoreChange(QSqlDatabase& db)
{
    // A branch that leaves a store another set exports under: what head
    // office said it holds under that store was the other set's.
    QSqlQuery q = RunSql(db, QStringLiteral("select f_value from systemset where mkey=? and name=? order by id limit 1"), { kBranchExport, kBranchStore });
    const QString named = q.next() ? q.value(0).toString().trimmed() : QString();
    q.finish();
    if (!named.isEmpty() && !OtherBranchsStore(db, named).isEmpty())
        RunSql(db, QStringLiteral("delete from systemset where mkey=? and name=?"), { kBranchExport, kHeldAtHeadOffice });
    if (!HasRow(db, kKeysGroup, kBranchSite) && HasRow(db, kBranchExport, kPackageNumber))
        return siteranges::OwnSite(db);
    return siteranges::KeptSite(db);
}

int MoveOwnGoodsToSite(QSqlDatabase& db, qint64 previous)
{
    if (HasRow(db, kBranchExport, kPackageNumber))
        return 0;
    const qint64 site = siteranges::OwnSite(db);
    if (site < 0)
        return 0;
    // Its own below head office's space's end: above the mark of head
    // office's goods it took in, or on its list of its own under it.
    QSqlQuery q = RunSql(db, QStringLiteral("select f_value from systemset where mkey=? and name=? order by id limit 1"), { kTakenIn, kLastGoods });
    bool marked = false;
    const qint64 mark = q.next() ? q.value(0).toString().trimmed().toLongLong(&marked) : -1;
    q.finish();
    q = RunSql(db, QStringLiteral("select id, f_value from systemset where mkey=? and name=? order by id limit 1"), { kTakenIn, OwnRecordsName(QStringLiteral("商品")) });
    qint64 ownRow = 0;
    QSet<qint64> ownList;
    if (q.next()) {
        ownRow = q.value(0).toLongLong();
        for (const QString& text : q.value(1).toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
            ownList.insert(text.trimmed().toLongLong());
    }
    q.finish();
    QList<qint64> moving;
    if (marked && mark >= 0) {
        q = RunSql(db, QStringLiteral("select id from goods where id>0 and id<? order by id"), { siteranges::kRangesFrom });
        while (q.next()) {
            const qint64 id = q.value(0).toLongLong();
            if (id > mark || ownList.contains(id))
                moving << id;
        }
        q.finish();
    }
    // Those it entered in the range of the store an older version named
    // before: a package never brings goods of a set's own range, so they
    // are all its own.
    if (previous >= 0 && previous < siteranges::kSiteNumbers && previous != site) {
        const siteranges::Range before = siteranges::OfSite(previous);
        q = RunSql(db, QStringLiteral("select id from goods where id between ? and ? order by id"), { before.low, before.high });
        while (q.next())
            moving << q.value(0).toLongLong();
        q.finish();
    }
    for (const qint64 id : std::as_const(moving)) {
        const qint64 to = NextId(db, QStringLiteral("goods"));
        RunSql(db, QStringLiteral("update goods set id=? where id=?"), { to, id });
        for (const char* table : { "detailcheck", "storegoods", "customergoods", "goodsinout" })
            RunSql(db, QStringLiteral("update %1 set goodsid=? where goodsid=?").arg(QLatin1String(table)), { to, id });
        ownList.remove(id);
    }
    if (!moving.isEmpty() && ownRow != 0) {
        QList<qint64> left(ownList.begin(), ownList.end());
        std::sort(left.begin(), left.end());
        QStringList texts;
        for (const qint64 id : left)
            texts << QString::number(id);
        RunSql(db, QStringLiteral("update systemset set f_value=? where id=?"), { texts.join(QLatin1Char(',')), ownRow });
    }
    return int(moving.size());
}

namespace {
// The columns of table that exist in the set, of those named.
QStringList ColumnsOf(QSqlDatabase& db, const QString& table, const QStringList& named)
{
    QStringList found;
    QSqlQuery q = RunSql(db, QStringLiteral("select name from pragma_table_info(?)"), { table });
    while (q.next()) {
        const QString column = q.value(0).toString().toLower();
        if (named.contains(column))
            found << column;
    }
    return found;
}

// Inside the caller's transaction: the rows of table with ids of range
// from take ids of the range of site, with every column naming them.
void MoveRange(QSqlDatabase& db, const QString& table, const siteranges::Range& from, const QList<QPair<QString, QStringList>>& naming)
{
    QList<qint64> moving;
    QSqlQuery q = RunSql(db, QStringLiteral("select id from %1 where id between ? and ? order by id").arg(table), { from.low, from.high });
    while (q.next())
        moving << q.value(0).toLongLong();
    q.finish();
    for (const qint64 id : std::as_const(moving)) {
        const qint64 to = NextId(db, table);
        RunSql(db, QStringLiteral("update %1 set id=? where id=?").arg(table), { to, id });
        for (const auto& [other, columns] : naming)
            for (const QString& column : ColumnsOf(db, other, columns))
                RunSql(db, QStringLiteral("update %1 set %2=? where %2=?").arg(other, column), { to, id });
    }
}
} // namespace

qint64 DrawSiteAgain(QSqlDatabase& db)
{
    const qint64 kept = siteranges::KeptSite(db);
    const qint64 store = BranchStore(db);
    if (kept < 0 || store < 0)
        return kept;
    // Another branch sends under it, as head office's last package says.
    QSqlQuery q = RunSql(db, QStringLiteral("select name from systemset where mkey=? and name like ? and trim(f_value)=?"),
                         { kTakenIn, kAnyBranchSite, QString::number(kept) });
    bool another = false;
    while (q.next())
        another = another || q.value(0).toString() != BranchSiteName(store);
    q.finish();
    if (!another)
        return kept;
    // Head office took this set in: its records are known under the number,
    // and head office refuses the other branch instead.
    q = RunSql(db, QStringLiteral("select (select f_value from systemset where mkey=? and name=? order by id limit 1), "
                                  "(select f_value from systemset where mkey=? and name=? order by id limit 1)"),
               { kTakenIn, BranchKeyName(store), kKeysGroup, kBranchKey });
    if (q.next() && !q.value(0).toString().trimmed().isEmpty() && q.value(0).toString().trimmed() == q.value(1).toString().trimmed())
        return kept;
    q.finish();
    RunSql(db, QStringLiteral("delete from systemset where mkey=? and name=?"), { kKeysGroup, kBranchSite });
    const qint64 site = siteranges::OwnSite(db);
    const siteranges::Range from = siteranges::OfSite(kept);
    siteranges::TakeSite(db, site);
    MoveRange(db, QStringLiteral("goods"), from,
              { { QStringLiteral("detailcheck"), { QStringLiteral("goodsid") } },
                { QStringLiteral("storegoods"), { QStringLiteral("goodsid") } },
                { QStringLiteral("customergoods"), { QStringLiteral("goodsid") } },
                { QStringLiteral("goodsinout"), { QStringLiteral("goodsid") } } });
    MoveRange(db, QStringLiteral("store"), from,
              { { QStringLiteral("maincheck"), { QStringLiteral("jhstoreid"), QStringLiteral("chstoreid"), QStringLiteral("jpstoreid"), QStringLiteral("jjstoreid") } },
                { QStringLiteral("storegoods"), { QStringLiteral("storeid") } } });
    MoveRange(db, QStringLiteral("employee"), from,
              { { QStringLiteral("maincheck"),
                  { QStringLiteral("agentid"), QStringLiteral("ygsid"), QStringLiteral("pjsid"), QStringLiteral("jgsid"), QStringLiteral("jyyid"),
                    QStringLiteral("llyid"), QStringLiteral("kgyid"), QStringLiteral("syyid") } },
                { QStringLiteral("timebook"), { QStringLiteral("employeeid") } },
                { QStringLiteral("pay"), { QStringLiteral("employeeid") } } });
    MoveRange(db, QStringLiteral("subject"), from,
              { { QStringLiteral("maincheck"), { QStringLiteral("subjectid") } },
                { QStringLiteral("detailcheck"), { QStringLiteral("subjectid") } },
                { QStringLiteral("subchange"), { QStringLiteral("subjectid") } },
                { QStringLiteral("submonth"), { QStringLiteral("subjectid") } } });
    return site;
}
