#include "exchangebranch.h"
#include "records/exchangemarks.h"
#include "exchangelinks.h"
#include "exchangerecords.h"
#include "branchgoods.h"
#include "records/siteranges.h"
#include "writers/Uwriters.h"
#include "session/methods.h"
#include "maintenance/tablefiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <optional>

namespace {
using namespace exchangemarks;
const QString& kBranchGroup = kBranchExport;
const QString& kBranchName = kBranchStore;
// The branch's mark of the goods it took in from head office: every goods
// id up to it is head office's item; the goods of the branch's own that a
// head-office package passed over, at or below the mark, are listed.
const QString& kTakenInGroup = kTakenIn;
const QString& kTakenInGoods = kLastGoods;
const QString kOwnGoods = OwnRecordsName(QStringLiteral("商品"));

qint64 BranchMark(PackageFile& settings)
{
    if (!settings.IsOpen())
        return -1;
    const QList<QSqlRecord> rows = settings.Rows(QStringLiteral("mkey=? and name=?"), { kTakenInGroup, kTakenInGoods });
    if (rows.isEmpty())
        return -1;
    bool ok = false;
    const qint64 mark = rows.first().value(QStringLiteral("f_value")).toString().trimmed().toLongLong(&ok);
    return ok && mark >= 0 ? mark : -1;
}

// The branch's own goods under its mark, as the list the branch keeps
// ("id,id,…"); empty when there are none.
QString BranchOwnGoods(PackageFile& settings)
{
    if (!settings.IsOpen())
        return QString();
    const QList<QSqlRecord> rows = settings.Rows(QStringLiteral("mkey=? and name=?"), { kTakenInGroup, kOwnGoods });
    return rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("f_value")).toString().remove(QLatin1Char(' '));
}
} // namespace

void ExportLineGoods(QSqlDatabase& db, const QString& folder)
{
    // Every goods item of the branch's own range goes along (they are few),
    // so a rename here is a rename at head office.
    const auto [low, high] = OwnGoodsRange(db);
    QString where = QStringLiteral("id between ? and ?");
    const QVariantList binds { low, high };
    const QString lines = QDir(folder).filePath(TableFileName(QStringLiteral("detailcheck")));
    std::optional<AttachedPackage> attached;
    if (QFileInfo::exists(lines)) {
        attached.emplace(db, lines, QStringLiteral("pklinegoods"));
        where += QStringLiteral(" or id in (select goodsid from pklinegoods.detailcheck)");
    }
    QSqlQuery q = RunSql(db, QStringLiteral("select count(*) from main.goods where ") + where, binds);
    const bool any = q.next() && q.value(0).toLongLong() > 0;
    q.finish();
    if (any)
        WriteTableFile(db, QStringLiteral("goods"), folder, where, binds);
}

void ExportOwnStores(QSqlDatabase& db, const QString& folder)
{
    // The store it named is head office's, whatever its id; a branch that
    // named none is refused at head office anyway. It goes along as well, so
    // that head office restored to before it gave it can take it back.
    const qint64 named = BranchStore(db);
    if (named < 0)
        return;
    QStringList ids { QString::number(named) };
    for (const qint64 id : OwnRecordIds(db, QStringLiteral("store")))
        if (id != named)
            ids << QString::number(id);
    WriteTableFile(db, QStringLiteral("store"), folder, QStringLiteral("id in (%1)").arg(ids.join(QLatin1Char(','))));
}

namespace {
QString BranchStoreName(qint64 branch, qint64 store) { return QStringLiteral("分店%1的仓库%2").arg(branch).arg(store); }
} // namespace

QHash<qint64, qint64> BranchStoresHere(QSqlDatabase& db, qint64 branch)
{
    QHash<qint64, qint64> map;
    const QString prefix = QStringLiteral("分店%1的仓库").arg(branch);
    QSqlQuery q = RunSql(db, QStringLiteral("select name, f_value from systemset where mkey=? and substr(name, 1, ?)=?"),
                         { kBranchesTakenIn, prefix.size(), prefix });
    while (q.next()) {
        bool ok = false;
        const qint64 there = q.value(0).toString().mid(prefix.size()).toLongLong(&ok);
        const qint64 here = q.value(1).toString().trimmed().toLongLong();
        if (ok && here > 0)
            map.insert(there, here);
    }
    return map;
}

namespace {
// The rows "分店<branch>的仓库<its id>" under kBranchesTakenIn, whatever the branch.
const QString kAnyBranchStore = QStringLiteral("substr(name, 1, 2)='分店' and instr(name, '的仓库')>0");
} // namespace

QString NotBranchesStores(const QString& column)
{
    return QStringLiteral("%1 not in (select cast(f_value as integer) from systemset where mkey='%2' and %3)")
        .arg(column, kBranchesTakenIn, kAnyBranchStore);
}

QString BranchStoresWhere(QVariantList* binds)
{
    *binds << kBranchesTakenIn;
    return QStringLiteral("(mkey=? and %1)").arg(kAnyBranchStore);
}

QHash<qint64, qint64> OwnStoresAtHeadOffice(PackageFile& settings, qint64 branch)
{
    QHash<qint64, qint64> map;
    if (!settings.IsOpen() || branch < 0)
        return map;
    const QString prefix = BranchStoreName(branch, 0).chopped(1);
    for (const QSqlRecord& row : settings.Rows(QStringLiteral("mkey=? and substr(name, 1, ?)=?"), { kBranchesTakenIn, prefix.size(), prefix })) {
        bool ok = false;
        const qint64 there = row.value(QStringLiteral("name")).toString().mid(prefix.size()).toLongLong(&ok);
        const qint64 here = row.value(QStringLiteral("f_value")).toString().trimmed().toLongLong();
        if (ok && here > 0)
            map.insert(here, there);
    }
    return map;
}

QSet<qint64> BranchOwnStores(QSqlDatabase& db, PackageFile& stores, qint64 branch)
{
    QSet<qint64> own;
    if (!stores.IsOpen())
        return own;
    // A store that head office has under its id, number and name is head
    // office's, whatever the branch's marks say (a set made by hand).
    for (const QSqlRecord& store : stores.Rows()) {
        const qint64 id = store.value(QStringLiteral("id")).toLongLong();
        if (id == branch)
            continue;
        QSqlQuery q = RunSql(db, QStringLiteral("select 1 from store where id=? and lower(trim(coalesce(number, '')))=lower(trim(?)) "
                                                "and trim(coalesce(name, ''))=trim(?)"),
                             { id, store.value(QStringLiteral("number")).toString(), store.value(QStringLiteral("name")).toString() });
        if (!q.next())
            own.insert(id);
    }
    return own;
}

QHash<qint64, qint64> TakeBranchStores(Session& s, PackageFile& stores, qint64 branch)
{
    QSqlDatabase& db = s.db;
    QHash<qint64, qint64> map = BranchStoresHere(db, branch);
    if (!stores.IsOpen())
        return map;
    QSqlQuery q = RunSql(db, QStringLiteral("select name, number from store where id=?"), { branch });
    const bool named = q.next();
    const QString branchName = named ? q.value(0).toString() : QString::number(branch);
    const QString branchNumber = named && !q.value(1).toString().trimmed().isEmpty() ? q.value(1).toString().trimmed() : QString::number(branch);
    q.finish();
    const auto taken = [&](qint64 self, const QString& number, const QString& name) {
        QSqlQuery t = RunSql(db, QStringLiteral("select 1 from store where id<>? and ((number=? and ?<>'') or name=?) limit 1"), { self, number, number, name });
        return t.next();
    };
    const QSet<qint64> own = BranchOwnStores(db, stores, branch);
    for (const QSqlRecord& store : stores.Rows()) {
        const qint64 there = store.value(QStringLiteral("id")).toLongLong();
        if (!own.contains(there))
            continue;
        QString number = store.value(QStringLiteral("number")).toString().trimmed();
        QString name = store.value(QStringLiteral("name")).toString().trimmed();
        // Another store here of that number or name: the branch's is told
        // apart by the branch's.
        qint64 here = map.value(there);
        if (taken(here, number, name)) {
            number = number.isEmpty() ? number : number + QStringLiteral("-") + branchNumber;
            name = name + QStringLiteral("（") + branchName + QStringLiteral("）");
        }
        if (here != 0) {
            q = RunSql(db, QStringLiteral("select number, name from store where id=?"), { here });
            const bool kept = q.next();
            const bool same = kept && q.value(0).toString() == number && q.value(1).toString() == name;
            q.finish();
            if (kept) {
                // A rename there is a rename here.
                if (!same && !taken(here, number, name)) {
                    WriteTransaction tx(db);
                    RunSql(db, QStringLiteral("update store set number=?, name=? where id=?"), { number, name, here });
                    tx.Commit();
                }
                continue;
            }
        }
        // Made as the record editor makes a store, with its stock rows.
        const QString added = writeBaseinfo(s, { QStringLiteral("分店仓库录入"), QStringLiteral("添加"), QString(),
                                                 QStringLiteral("number=^=%1|^|name=^=%2|^|description=^=%3")
                                                     .arg(number, name, QStringLiteral("分店“%1”自己的仓库").arg(branchName)),
                                                 QStringLiteral("false") });
        bool ok = false;
        here = added.toLongLong(&ok);
        if (!ok || here <= 0)
            continue; // its documents are then refused as another branch's
        WriteTransaction tx(db);
        RunSql(db, QStringLiteral("delete from systemset where mkey=? and name=?"), { kBranchesTakenIn, BranchStoreName(branch, there) });
        RunSql(db, QStringLiteral("insert into systemset (id, mkey, name, f_value) values (?, ?, ?, ?)"),
               { NewSystemsetId(db), kBranchesTakenIn, BranchStoreName(branch, there), QString::number(here) });
        tx.Commit();
        map.insert(there, here);
    }
    return map;
}

QString BranchSettingsWhere(QVariantList* binds)
{
    // The marks and lists of the employees and subjects too: head office
    // restored to before it gave one takes it back by them.
    *binds = { kBranchGroup, kBranchName, kTakenInGroup, kTakenInGoods, kTakenInGroup, kOwnGoods };
    const QStringList kept { kLastEmployee, OwnRecordsName(QStringLiteral("职员")), kLastSubject, OwnRecordsName(QStringLiteral("科目")) };
    QString where = QStringLiteral("(mkey=? and name=?) or (mkey=? and name=?) or (mkey=? and name=?)");
    for (const QString& name : kept) {
        *binds << kTakenInGroup << name;
        where += QStringLiteral(" or (mkey=? and name=?)");
    }
    return where;
}

QHash<qint64, QString> DocumentsOfOtherGoods(QSqlDatabase& db, PackageFile& headers, PackageFile& lines, PackageFile& goods,
                                             PackageFile& settings, qint64 branch)
{
    QHash<qint64, QString> held;
    if (!headers.IsOpen() || !lines.IsOpen())
        return held;
    const qint64 mark = BranchMark(settings);
    const QString own = BranchOwnGoods(settings);
    AttachedPackage attachedLines(db, lines.Path(), QStringLiteral("pkheldlines"));
    std::optional<AttachedPackage> attachedGoods;
    if (goods.IsOpen())
        attachedGoods.emplace(db, goods.Path(), QStringLiteral("pkheldgoods"));
    // A line's goods item is head office's item of that id when head office
    // has one, and the branch took it in from head office (at or below its
    // mark and not on its own list) or it has the number and name the branch
    // sent. What the branch did not describe is only looked for. An id of a
    // range is the item itself: the branch's own items it carries are taken
    // in before its documents (branchgoods.h), another site's must be here.
    const siteranges::Range range = siteranges::OfSite(siteranges::SiteOfBranch(db, branch));
    const QString sent = attachedGoods ? QStringLiteral("p.number, p.name, p.id is not null") : QStringLiteral("null, null, 0");
    const QString join = attachedGoods ? QStringLiteral("left join pkheldgoods.goods p on p.id=l.goodsid") : QString();
    const QString missing = attachedGoods ? QStringLiteral("g.id is null and not (p.id is not null and l.goodsid between ? and ?)")
                                          : QStringLiteral("g.id is null");
    const QString other = attachedGoods
        ? QStringLiteral(" or (p.id is not null and l.goodsid<? and (l.goodsid>? or instr(',' || ? || ',', ',' || l.goodsid || ',')>0) "
                         "and not (lower(trim(coalesce(p.number, '')))=lower(trim(coalesce(g.number, ''))) "
                         "and trim(coalesce(p.name, ''))=trim(coalesce(g.name, ''))))")
        : QString();
    QSqlQuery q = RunSql(db,
                         QStringLiteral("select distinct l.checkid, l.goodsid, %1, g.id is not null, g.number, g.name from pkheldlines.detailcheck l %2 "
                                        "left join main.goods g on g.id=l.goodsid where coalesce(l.goodsid, 0)<>0 and (%3%4) "
                                        "order by l.checkid, l.goodsid")
                             .arg(sent, join, missing, other),
                         attachedGoods ? QVariantList { range.low, range.high, siteranges::kRangesFrom, mark, own } : QVariantList {});
    // Goods head office holds no item of: whose they are, and who can send
    // them (the branch whose document names them holds them; a branch's item
    // its maker may hold too).
    const auto storeName = [&](qint64 store) {
        QSqlQuery n = RunSql(db, QStringLiteral("select name from store where id=?"), { store });
        const QString name = n.next() ? n.value(0).toString().trimmed() : QString();
        return name.isEmpty() ? QString::number(store) : name;
    };
    const auto notHere = [&](const QString& item, qint64 goods) {
        if (goods < siteranges::kRangesFrom || goods >= siteranges::kLocalRows.low)
            return QStringLiteral("%1在总部没有录入").arg(item);
        const QString sender = storeName(branch);
        const qint64 maker = siteranges::BranchOfSite(db, (goods - siteranges::kRangesFrom) / siteranges::kRangeSize);
        if (maker == branch)
            return QStringLiteral("%1（分店“%2”自己录入的商品）总部没有，此数据包也没有带来：请分店“%2”重新导出全部单据，数据包会带上这个商品")
                .arg(item, sender);
        return QStringLiteral("%1（分店“%2”录入的商品）总部没有，此数据包也没有带来：请分店“%3”重新导出全部单据，数据包会带上这个商品；"
                              "分店“%2”若还有它，也可由分店“%2”重新导出")
            .arg(item, storeName(maker), sender);
    };
    QHash<qint64, QStringList> goodsOf;
    QList<qint64> order;
    while (q.next()) {
        const qint64 document = q.value(0).toLongLong();
        const QString id = q.value(1).toString();
        const QString branchItem = q.value(4).toBool()
            ? QStringLiteral("商品“%1”（分店的标识%2）").arg(RecordLabel(q.value(2), q.value(3)), id)
            : QStringLiteral("标识为%1的商品").arg(id);
        if (!goodsOf.contains(document))
            order << document;
        goodsOf[document] << (q.value(5).toBool()
                                  ? QStringLiteral("%1在总部是另一个商品“%2”").arg(branchItem, RecordLabel(q.value(6), q.value(7)))
                                  : notHere(branchItem, id.toLongLong()));
    }
    q.finish();
    if (order.isEmpty())
        return held;
    for (const QSqlRecord& header : headers.Rows()) {
        const qint64 id = header.value(QStringLiteral("id")).toLongLong();
        const auto named = goodsOf.constFind(id);
        if (named == goodsOf.constEnd())
            continue;
        held.insert(id, QStringLiteral("单据%1没有导入：%2。")
                            .arg(DocumentLabel(header.value(QStringLiteral("number")), header.value(QStringLiteral("djtype"))),
                                 named->join(QStringLiteral("；"))));
    }
    return held;
}

QString OtherBranchRefusal(QSqlDatabase& db, PackageFile& headers, PackageFile& origins, qint64 branch, const QSet<qint64>& own)
{
    if (!headers.IsOpen())
        return QString();
    QSet<qint64> carried;
    if (origins.IsOpen())
        for (const QSqlRecord& o : origins.Rows(QStringLiteral("storeid>=0")))
            carried.insert(o.value(QStringLiteral("checkid")).toLongLong());
    QHash<qint64, QString> storeNames;
    QSqlQuery q = RunSql(db, QStringLiteral("select id, name from store"));
    while (q.next())
        storeNames.insert(q.value(0).toLongLong(), q.value(1).toString());
    q.finish();
    QStringList named;
    int count = 0;
    for (const QSqlRecord& header : headers.Rows()) {
        if (carried.contains(header.value(QStringLiteral("id")).toLongLong()))
            continue;
        QList<qint64> stores;
        for (const char* column : { "chstoreid", "jhstoreid", "jpstoreid", "jjstoreid" }) {
            const qint64 store = header.value(QLatin1String(column)).toLongLong();
            if (store > 0 && !stores.contains(store))
                stores << store;
        }
        if (stores.isEmpty() || stores.contains(branch) || std::any_of(stores.begin(), stores.end(), [&](qint64 s) { return own.contains(s); }))
            continue;
        if (++count > kRefusalNamesAtMost)
            continue;
        QStringList names;
        for (const qint64 store : stores)
            names << QStringLiteral("“%1”").arg(storeNames.value(store, QString::number(store)));
        named << QStringLiteral("单据%1：%2")
                     .arg(DocumentLabel(header.value(QStringLiteral("number")), header.value(QStringLiteral("djtype"))), names.join(QStringLiteral("、")));
    }
    return PackageRefusal(QStringLiteral("没有导入任何数据：此数据包注明是分店“%1”导出的，但其中的单据用的是别的分店仓库：")
            .arg(storeNames.value(branch, QString::number(branch))),
        named, count, QStringLiteral("张单据"),
        QStringLiteral("请分店选择本分店的全名后重新导出数据。"));
}
