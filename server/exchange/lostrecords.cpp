#include "lostrecords.h"
#include "exchangecustomers.h"
#include "packagerows.h"
#include "records/exchangemarks.h"
#include "maintenance/tablefiles.h"
#include "writers/Uwriters.h"

#include "records/Urecord.h"
#include "records/siteranges.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>

#include <optional>

namespace {
// The last id head office's counter of a table gave.
qint64 LastGiven(QSqlDatabase& db, const QString& table)
{
    QSqlQuery q = RunSql(db, QStringLiteral("select f_value from systemset where mkey='标识' and name=?"), { table });
    bool ok = false;
    const qint64 last = q.next() ? q.value(0).toString().trimmed().toLongLong(&ok) : -1;
    return ok ? last : -1;
}

bool Holds(QSqlDatabase& db, const QString& table, qint64 id)
{
    QSqlQuery q = RunSql(db, QStringLiteral("select 1 from %1 where id=?").arg(table), { id });
    return q.next();
}

// An id of the shared space head office's counter of the table gave, whose
// record it no longer holds.
bool GivenAndLost(QSqlDatabase& db, const QString& table, qint64 id)
{
    return id > 0 && id < siteranges::kRangesFrom && id <= LastGiven(db, table) && !Holds(db, table, id);
}

// A package's settings value under the branch's import of head office's
// packages ("" when none).
QString TakenInValue(PackageFile& settings, const QString& name)
{
    if (!settings.IsOpen())
        return QString();
    const QList<QSqlRecord> rows = settings.Rows(QStringLiteral("mkey=? and name=?"), { exchangemarks::kTakenIn, name });
    return rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("f_value")).toString().trimmed();
}

// The store row of the package under that id; empty when it carries none,
// or when head office never gave that id.
QSqlRecord GivenStore(QSqlDatabase& db, PackageFile& stores, qint64 id)
{
    if (!stores.IsOpen() || id <= 0 || id >= siteranges::kRangesFrom || id > LastGiven(db, QStringLiteral("store")))
        return QSqlRecord();
    const QList<QSqlRecord> rows = stores.Rows(QStringLiteral("id=?"), { id });
    return rows.isEmpty() ? QSqlRecord() : rows.first();
}

QString TakenBackLine(const QString& kind, const QSqlRecord& row, qint64 id)
{
    return QStringLiteral("%1“%2”本处恢复数据后已没有，已按分店的数据重新录入（标识%3）。")
        .arg(kind, RecordLabel(row.value(QStringLiteral("number")), row.value(QStringLiteral("name"))))
        .arg(id);
}

// Records the branch keeps under head office's ids: the ones it took in from
// head office are those at or below its mark of the table and not on its
// list of its own.
struct Kept {
    QString table;
    QString kind;  // in the reply
    QString label; // of the branch's list of its own
    QString mark;
    QStringList zeroed; // figures head office keeps itself
    bool renumbered = true; // a number taken here since gets a suffix
};

// The number a record taken back keeps: its own, or, when a record here
// took that number since the restore, the number with "-总部" (and a count
// after that when even that is taken); "" when it has none.
QString FreeRecordNumber(QSqlDatabase& db, const QString& table, const QString& number)
{
    const auto taken = [&](const QString& candidate) {
        QSqlQuery q = RunSql(db, QStringLiteral("select 1 from %1 where lower(trim(coalesce(number, '')))=lower(trim(?)) limit 1").arg(table), { candidate });
        return q.next();
    };
    if (number.trimmed().isEmpty() || !taken(number))
        return number;
    const QString base = number.trimmed() + QStringLiteral("-总部");
    QString candidate = base;
    for (int n = 2; taken(candidate); ++n)
        candidate = base + QStringLiteral("-") + QString::number(n);
    return candidate;
}

// Goods taken back, or a store: a stock row, at zero, in every store for
// every goods item that has none there, as entering them makes.
void StockRowsOf(QSqlDatabase& db, const QString& where, const QVariantList& binds)
{
    QList<QPair<qint64, qint64>> missing;
    QSqlQuery q = RunSql(db, QStringLiteral("select s.id, g.id from store s, goods g where (%1) and not exists "
                                            "(select 1 from storegoods x where x.storeid=s.id and x.goodsid=g.id) order by s.id, g.id")
                                 .arg(where),
                         binds);
    while (q.next())
        missing << qMakePair(q.value(0).toLongLong(), q.value(1).toLongLong());
    q.finish();
    if (!missing.isEmpty())
        InsertStockRows(db, missing);
}

QStringList TakeBackKept(QSqlDatabase& db, PackageFile& file, PackageFile& settings, const Kept& kept)
{
    QStringList reply;
    if (!file.IsOpen())
        return reply;
    bool ok = false;
    const qint64 mark = TakenInValue(settings, kept.mark).toLongLong(&ok);
    if (!ok)
        return reply;
    const QStringList own
        = TakenInValue(settings, exchangemarks::OwnRecordsName(kept.label)).remove(QLatin1Char(' ')).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QSqlRecord& record : file.Rows(QStringLiteral("id>0 and id<=?"), { mark })) {
        const qint64 id = record.value(QStringLiteral("id")).toLongLong();
        if (own.contains(QString::number(id)) || !GivenAndLost(db, kept.table, id))
            continue;
        RecordRow row(db, kept.table);
        CopyPackageRow(row, record, {}, false, false);
        for (const QString& figure : kept.zeroed)
            row.SetIfColumn(figure, 0);
        // Numbers are what clerks pick records by: a record entered here
        // since the restore keeps its number, the one taken back is told.
        const QString given = record.value(QStringLiteral("number")).toString();
        const QString number = kept.renumbered ? FreeRecordNumber(db, kept.table, given) : given;
        if (number != given)
            row.Set(QStringLiteral("number"), number);
        row.Insert();
        reply << TakenBackLine(kept.kind, record, id);
        if (number != given)
            reply << QStringLiteral("%1“%2”的编号“%3”在本处已有，改为“%4”。")
                         .arg(kept.kind, record.value(QStringLiteral("name")).toString().trimmed(), given.trimmed(), number);
        if (kept.table == QLatin1String("goods"))
            StockRowsOf(db, QStringLiteral("g.id=?"), { id });
    }
    return reply;
}

// Head office's own customers the branch took from it (known there by head
// office's identity, not matched with one of the branch's own): the branch
// numbers them itself, the identity says which they are here.
QStringList TakeBackCustomers(QSqlDatabase& db, PackageFile& customers, PackageFile& origins)
{
    QStringList reply;
    if (!customers.IsOpen() || !origins.IsOpen())
        return reply;
    QHash<qint64, qint64> made; // the branch's id -> head office's
    for (const QSqlRecord& o : origins.Rows(QStringLiteral("siteid=?"), { kHeadOfficeSite })) {
        if (o.contains(QStringLiteral("matched")) && o.value(QStringLiteral("matched")).toInt() != 0)
            continue;
        made.insert(o.value(QStringLiteral("customerid")).toLongLong(), o.value(QStringLiteral("sourceid")).toLongLong());
    }
    if (made.isEmpty())
        return reply;
    for (PackageRows rows(customers); rows.Next();) {
        const QSqlRecord& customer = rows.Row();
        const qint64 id = made.value(customer.value(QStringLiteral("id")).toLongLong());
        if (!GivenAndLost(db, QStringLiteral("customer"), id))
            continue;
        RecordRow row(db, QStringLiteral("customer"));
        CopyPackageRow(row, customer, { QStringLiteral("id") }, true, true);
        row.Set(QStringLiteral("id"), id);
        // Its balances here are what the documents here make them.
        for (const QString& balance : CustomerBalanceColumns())
            row.SetIfColumn(balance, 0);
        row.Insert();
        reply << TakenBackLine(QStringLiteral("客户"), customer, id);
    }
    return reply;
}
} // namespace

void ExportNamedRecords(QSqlDatabase& db, const QString& folder)
{
    const QString headers = QDir(folder).filePath(TableFileName(QStringLiteral("maincheck")));
    if (!QFileInfo::exists(headers))
        return;
    AttachedPackage attachedHeaders(db, headers, QStringLiteral("pknamedheads"));
    QStringList roles;
    for (const QString& role : StaffRoleColumns())
        roles << QStringLiteral("select %1 from pknamedheads.maincheck").arg(role);
    QString subjects = QStringLiteral("id in (select subjectid from pknamedheads.maincheck)");
    const QString lines = QDir(folder).filePath(TableFileName(QStringLiteral("detailcheck")));
    std::optional<AttachedPackage> attachedLines;
    if (QFileInfo::exists(lines)) {
        attachedLines.emplace(db, lines, QStringLiteral("pknamedlines"));
        subjects += QStringLiteral(" or id in (select subjectid from pknamedlines.detailcheck)");
    }
    const QList<QPair<QString, QString>> named { { QStringLiteral("employee"), QStringLiteral("id in (%1)").arg(roles.join(QStringLiteral(" union "))) },
                                                 { QStringLiteral("subject"), subjects } };
    for (const auto& [table, where] : named) {
        QSqlQuery q = RunSql(db, QStringLiteral("select count(*) from main.%1 where %2").arg(table, where));
        const bool any = q.next() && q.value(0).toLongLong() > 0;
        q.finish();
        if (any)
            WriteTableFile(db, table, folder, where);
    }
}

bool LostBranchStore(QSqlDatabase& db, PackageFile& settings, PackageFile& stores, qint64* store, QString* number)
{
    if (!settings.IsOpen())
        return false;
    const QList<QSqlRecord> rows = settings.Rows(QStringLiteral("mkey=? and name=?"), { exchangemarks::kBranchExport, exchangemarks::kBranchStore });
    if (rows.isEmpty())
        return false;
    bool ok = false;
    const qint64 named = rows.first().value(QStringLiteral("f_value")).toString().trimmed().toLongLong(&ok);
    if (!ok || Holds(db, QStringLiteral("store"), named))
        return false;
    const QSqlRecord row = GivenStore(db, stores, named);
    if (row.isEmpty())
        return false;
    *store = named;
    *number = row.value(QStringLiteral("number")).toString().trimmed();
    if (number->isEmpty())
        *number = QString::number(named);
    return true;
}

QStringList TakeBackLostRecords(QSqlDatabase& db, const BranchRecordFiles& files, qint64 branch)
{
    QStringList reply;
    if (!Holds(db, QStringLiteral("store"), branch)) {
        const QSqlRecord store = GivenStore(db, files.stores, branch);
        if (!store.isEmpty()) {
            RecordRow row(db, QStringLiteral("store"));
            CopyPackageRow(row, store, {}, false, false);
            row.Insert();
            StockRowsOf(db, QStringLiteral("s.id=?"), { branch });
            reply << QStringLiteral("分店仓库%1本处恢复数据后已没有，已按分店的数据重新录入。")
                         .arg(RecordLabel(store.value(QStringLiteral("number")), store.value(QStringLiteral("name"))));
        }
    }
    using namespace exchangemarks;
    reply << TakeBackKept(db, files.goods, files.settings, { QStringLiteral("goods"), QStringLiteral("商品"), QStringLiteral("商品"), kLastGoods, {} });
    reply << TakeBackKept(db, files.employees, files.settings,
                          { QStringLiteral("employee"), QStringLiteral("职员"), QStringLiteral("职员"), kLastEmployee, {} });
    // A subject's figures here are what head office's own journal makes them.
    // (An account's number places it in the tree: it keeps it.)
    reply << TakeBackKept(db, files.subjects, files.settings,
                          { QStringLiteral("subject"), QStringLiteral("会计科目"), QStringLiteral("科目"), kLastSubject,
                            { QStringLiteral("qcmoney"), QStringLiteral("ljmoney"), QStringLiteral("bymoney") }, false });
    reply << TakeBackCustomers(db, files.customers, files.customerOrigins);
    return reply;
}

QStringList TakeBackOtherSitesGoods(QSqlDatabase& db, PackageFile& goods, PackageFile& lines, qint64 branch)
{
    QStringList reply;
    if (!goods.IsOpen() || !lines.IsOpen())
        return reply;
    // The goods of another branch's range the package's lines name.
    const siteranges::Range own = siteranges::OfSite(siteranges::SiteOfBranch(db, branch));
    QList<qint64> named;
    {
        AttachedPackage attached(db, lines.Path(), QStringLiteral("pkotherlines"));
        QSqlQuery q = RunSql(db, QStringLiteral("select distinct goodsid from pkotherlines.detailcheck where goodsid>=? and goodsid<? "
                                                "and not goodsid between ? and ? order by goodsid"),
                             { siteranges::kRangesFrom, siteranges::kLocalRows.low, own.low, own.high });
        while (q.next())
            named << q.value(0).toLongLong();
    }
    for (const qint64 id : std::as_const(named)) {
        if (Holds(db, QStringLiteral("goods"), id))
            continue;
        const QList<QSqlRecord> rows = goods.Rows(QStringLiteral("id=?"), { id });
        if (rows.isEmpty())
            continue; // not described: the import names it as missing
        const QSqlRecord& record = rows.first();
        RecordRow row(db, QStringLiteral("goods"));
        CopyPackageRow(row, record, {}, false, false);
        const QString given = record.value(QStringLiteral("number")).toString();
        const QString number = FreeRecordNumber(db, QStringLiteral("goods"), given);
        if (number != given)
            row.Set(QStringLiteral("number"), number);
        row.Insert();
        StockRowsOf(db, QStringLiteral("g.id=?"), { id });
        const qint64 maker = siteranges::BranchOfSite(db, (id - siteranges::kRangesFrom) / siteranges::kRangeSize);
        QSqlQuery q = RunSql(db, QStringLiteral("select name from store where id=?"), { maker });
        const QString makerName = q.next() ? q.value(0).toString() : QString::number(maker);
        q.finish();
        reply << QStringLiteral("商品“%1”（分店“%2”的商品）本处和它的分店都已没有，已按此数据包重新录入（标识%3）。")
                     .arg(RecordLabel(record.value(QStringLiteral("number")), record.value(QStringLiteral("name"))), makerName)
                     .arg(id);
        if (number != given)
            reply << QStringLiteral("商品“%1”的编号“%2”在本处已有，改为“%3”。").arg(record.value(QStringLiteral("name")).toString().trimmed(), given.trimmed(), number);
    }
    return reply;
}
