#include "exchangedropped.h"
#include "maintenance/deferredflush.h"
#include "records/exchangemarks.h"
#include "chainidentity.h"
#include "exchange.h"
#include "exchangecustomers.h"
#include "exchangerecords.h"
#include "records/siteranges.h"
#include "exchangeorder.h"
#include "exchangeimport.h"
#include "heldback.h"
#include "exchangetaken.h"
#include "exchangegaps.h"
#include "exchangebranch.h"
#include "maintenance/maintenance.h"
#include "documents/redcopies.h"
#include "maintenance/tablefiles.h"
#include "packagecheck.h"
#include "records/wholetransaction.h"

#include "sqltext.h"

#include <QDir>
#include <QSqlQuery>

#include <algorithm>
#include <optional>

namespace {
const QString kFailed = QStringLiteral("操作失败。");
const QString kNotHeadOffice = QStringLiteral("此数据包不是总部导出的数据。");
const QString kStockGap = QStringLiteral("总部导出的商品信息不连续，请让总部导出全部商品后再进行此项操作。");
const QString kPackage = QStringLiteral("pk");
const QString kUsersNotTaken = QStringLiteral("数据包中的用户和权限没有导入：本店的用户、密码和权限只在本店设置（在【用户管理】中增加或修改）。");

// Replaces the local category tree of that name by the package's.
void ReplaceTree(QSqlDatabase& db, PackageFile& trees, const QString& name)
{
    const QList<QSqlRecord> rows = trees.Rows(QStringLiteral("f_name=?"), { name });
    if (rows.isEmpty())
        return;
    QSqlQuery q = RunSql(db, QStringLiteral("select count(*) from t_blob where f_name=?"), { name });
    const bool local = q.next() && q.value(0).toLongLong() > 0;
    q.finish();
    if (!local)
        return;
    RunSql(db, QStringLiteral("delete from t_blob where f_name=?"), { name });
    RunSql(db, QStringLiteral("insert into t_blob (f_name, f_value) values (?, ?)"), { name, rows.first().value(QStringLiteral("f_value")) });
}

// The range of the branch's own goods, employees, stores and subjects
// (none: low > high): head office sends them back, but only the branch
// changes them.
siteranges::Range OwnRange(QSqlDatabase& db, const QString& table)
{
    const qint64 site = siteranges::KeptSite(db);
    return site >= 0 && siteranges::IsRanged(table) ? siteranges::OfSite(site) : siteranges::Range { 0, -1 };
}

// Inside the caller's transaction: every row of a package table, attached
// under alias, into the local table by id, but the rows of the branch's own
// range. The rows carry the ids of the site that made them: new local rows
// are numbered after them (in the branch's own range once it has one).
void MergeById(QSqlDatabase& db, const QString& alias, const QString& table)
{
    const QString columns = SharedColumns(db, alias, table);
    const siteranges::Range own = OwnRange(db, table);
    RunSql(db, QStringLiteral("insert or replace into main.%1 (%2) select %2 from %3.%1 where id not between ? and ?").arg(SqlIdent(table), columns, alias),
           { own.low, own.high });
    RaiseCounter(db, table);
}

qint64 One(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q = RunSql(db, sql);
    return q.next() ? q.value(0).toLongLong() : 0;
}

// Inside the caller's transaction: the head office's stock rows, attached
// under alias, above the branch's highest, starting at their opening values;
// false (nothing written) when they do not join the branch's rows.
bool AppendStock(QSqlDatabase& db, const QString& alias)
{
    // Head office's stock rows have ids of the shared range; the branch's
    // own rows (of its own range) are left, and so are head office's rows
    // of the branch's own goods, which the branch keeps itself.
    const QString columns = SharedColumns(db, alias, QStringLiteral("storegoods"));
    const qint64 shared = siteranges::kRangesFrom;
    const siteranges::Range own = OwnRange(db, QStringLiteral("goods"));
    // The highest of head office's rows taken in or passed over, also when
    // the rows passed over were the last ones.
    QSqlQuery h = RunSql(db, QStringLiteral("select coalesce(max(id), 0), (select max(cast(f_value as integer)) from systemset where mkey=? and name=?) "
                                            "from main.storegoods where id<?"),
                         { exchangemarks::kTakenIn, exchangemarks::kLastStock, shared });
    const qint64 highest = h.next() ? std::max(h.value(0).toLongLong(), h.value(1).toLongLong()) : 0;
    h.finish();
    const qint64 first = One(db, QStringLiteral("select coalesce(min(id), 0) from %1.storegoods").arg(alias));
    if (highest != 0 && highest < first)
        return false;
    const qint64 last = One(db, QStringLiteral("select coalesce(max(id), 0) from %1.storegoods").arg(alias));
    if (last > highest && own.low <= own.high) {
        RunSql(db, QStringLiteral("delete from systemset where mkey=? and name=?"), { exchangemarks::kTakenIn, exchangemarks::kLastStock });
        RunSql(db, QStringLiteral("insert into systemset (id, mkey, name, f_value) values (?, ?, ?, ?)"),
               { NewSystemsetId(db), exchangemarks::kTakenIn, exchangemarks::kLastStock, QString::number(last) });
    }
    RunSql(db, QStringLiteral("insert into main.storegoods (%1) select %1 from %2.storegoods where id>? and id<? and goodsid not between ? and ?")
                   .arg(columns, alias),
           { highest, shared, own.low, own.high });
    RunSql(db, QStringLiteral("update main.storegoods set kcnumber=qckcnumber, kcmoney=qckcmoney where id>? and id<?"), { highest, shared });
    QSqlQuery q = RunSql(db, QStringLiteral("select coalesce(sum(kcmoney), 0) from main.storegoods where id>? and id<?"), { highest, shared });
    const double value = q.next() ? q.value(0).toDouble() : 0;
    q.finish();
    MoveOpeningSubject(db, QStringLiteral("库存商品"), value);
    MoveOpeningSubject(db, QStringLiteral("期初资本"), value);
    RaiseCounter(db, QStringLiteral("storegoods"));
    return true;
}

// The goods with their tree, their stock rows and the stores those rows are
// kept in, in one transaction: a crash never leaves goods without their
// stock or stock of a store the branch does not know. Stock that does not
// join the branch's own keeps the tree and the goods and answers false.
bool ImportGoods(QSqlDatabase& db, PackageFile& trees, PackageFile& goods, PackageFile& stock, PackageFile& stores)
{
    AttachedPackage g(db, goods.Path(), QStringLiteral("pkg"));
    AttachedPackage sg(db, stock.Path(), QStringLiteral("pksg"));
    std::optional<AttachedPackage> st;
    if (stores.IsOpen())
        st.emplace(db, stores.Path(), QStringLiteral("pkst"));
    WriteTransaction tx(db);
    ReplaceTree(db, trees, QStringLiteral("商品类别"));
    MergeById(db, QStringLiteral("pkg"), QStringLiteral("goods"));
    MarkRecordsTakenIn(db, QStringLiteral("pkg"), QStringLiteral("goods"));
    if (!AppendStock(db, QStringLiteral("pksg"))) {
        tx.Commit();
        return false;
    }
    if (st) {
        MergeById(db, QStringLiteral("pkst"), QStringLiteral("store"));
        MarkRecordsTakenIn(db, QStringLiteral("pkst"), QStringLiteral("store"));
    }
    tx.Commit();
    return true;
}

// A table that travels by id with the category tree of its rows, in one
// transaction.
void ImportById(QSqlDatabase& db, PackageFile& trees, const QString& tree, PackageFile& rows, const QString& table)
{
    // An alias of each table's own: the whole import attaches each file once.
    const QString alias = kPackage + QLatin1Char('_') + table;
    AttachedPackage attached(db, rows.Path(), alias);
    WriteTransaction tx(db);
    if (!tree.isEmpty())
        ReplaceTree(db, trees, tree);
    MergeById(db, alias, table);
    MarkRecordsTakenIn(db, alias, table);
    tx.Commit();
}

// The subjects with their tree, in one transaction.
void ImportSubjects(QSqlDatabase& db, PackageFile& trees, PackageFile& subjects)
{
    AttachedPackage attached(db, subjects.Path(), kPackage + QStringLiteral("_subject"));
    WriteTransaction tx(db);
    ReplaceTree(db, trees, QStringLiteral("科目类别"));
    for (const QSqlRecord& subject : subjects.Rows()) {
        RecordRow row(db, QStringLiteral("subject"));
        if (row.Load(subject.value(QStringLiteral("id")).toLongLong())) {
            CopyPackageRow(row, subject, { QStringLiteral("qcmoney"), QStringLiteral("ljmoney"), QStringLiteral("id"), QStringLiteral("bymoney") },
                           false, false);
            row.Update();
        } else {
            RecordRow added(db, QStringLiteral("subject"));
            CopyPackageRow(added, subject, {}, false, false);
            added.Set(QStringLiteral("ljmoney"), subject.value(QStringLiteral("qcmoney")).toDouble());
            added.Set(QStringLiteral("bymoney"), 0);
            added.Insert();
        }
    }
    RaiseCounter(db, QStringLiteral("subject"));
    MarkRecordsTakenIn(db, kPackage + QStringLiteral("_subject"), QStringLiteral("subject"));
    tx.Commit();
}

} // namespace

QString dralldata(Session& s, const QStringList&)
{
    ExchangeFolderLock hold;
    const QString folder = ExchangeFolder(QStringLiteral("intemp"));
    // An older head office's package carries its users and rights: passed
    // over, and said, so no one looks for head office's users here.
    const bool carriesUsers = !QDir(folder).entryList({ QStringLiteral("userinfo.db"), QStringLiteral("userright.db") }, QDir::Files).isEmpty();
    if (!FolderWritable(folder))
        return QStringLiteral("false");
    if (const QString unsealed = UnsealedPackageFiles(folder); !unsealed.isEmpty())
        return unsealed;
    PackageFile trees(folder, QStringLiteral("t_blob"));
    if (!trees.Exists())
        return kNotHeadOffice;
    PackageFile customers(folder, QStringLiteral("customer"));
    PackageFile customerOrigins(folder, kCustomerOrigins);
    PackageFile records(folder, QStringLiteral("customerbl"));
    PackageFile goods(folder, QStringLiteral("goods"));
    PackageFile stock(folder, QStringLiteral("storegoods"));
    PackageFile stores(folder, QStringLiteral("store"));
    PackageFile employees(folder, QStringLiteral("employee"));
    PackageFile subjects(folder, QStringLiteral("subject"));
    PackageFile headers(folder, QStringLiteral("maincheck"));
    PackageFile lines(folder, QStringLiteral("detailcheck"));
    PackageFile origins(folder, kCheckOrigins);
    PackageFile redCopies(folder, kRedCopies);
    PackageFile stamp(folder, QStringLiteral("systemset"));
    PackageFile dropped(folder, kDroppedDocuments);
    // Every file is checked before anything is written.
    const auto damaged = [](PackageFile& file, const QStringList& columns) { return file.Exists() && !file.Check(columns); };
    if (!trees.Check({ QStringLiteral("f_name"), QStringLiteral("f_value") })
        || damaged(customers, { QStringLiteral("id"), QStringLiteral("number"), QStringLiteral("pjrq"), QStringLiteral("qcysmoney"),
                                QStringLiteral("qcyfmoney"), QStringLiteral("qcxfmoney"), QStringLiteral("qcjf") })
        || damaged(customerOrigins, { QStringLiteral("siteid"), QStringLiteral("sourceid"), QStringLiteral("customerid") })
        || damaged(records, { QStringLiteral("number"), QStringLiteral("jcrq") })
        || damaged(goods, { QStringLiteral("id"), QStringLiteral("number"), QStringLiteral("name") })
        || damaged(stock, { QStringLiteral("id"), QStringLiteral("kcnumber"), QStringLiteral("kcmoney"), QStringLiteral("qckcnumber"),
                            QStringLiteral("qckcmoney") })
        || damaged(stores, { QStringLiteral("id") }) || damaged(employees, { QStringLiteral("id") })
        || damaged(subjects, { QStringLiteral("id"), QStringLiteral("qcmoney"), QStringLiteral("ljmoney"), QStringLiteral("bymoney") })
        || damaged(headers, { QStringLiteral("id"), QStringLiteral("number"), QStringLiteral("ifrollback"), QStringLiteral("customerid"),
                              QStringLiteral("djtype") })
        || damaged(lines, { QStringLiteral("checkid") })
        || damaged(origins, { QStringLiteral("storeid"), QStringLiteral("sourceid"), QStringLiteral("checkid") })
        || damaged(redCopies, { QStringLiteral("checkid"), QStringLiteral("originalid") })
        || damaged(stamp, { QStringLiteral("mkey"), QStringLiteral("name"), QStringLiteral("f_value"), QStringLiteral("f_param") })
        || damaged(dropped, { QStringLiteral("storeid"), QStringLiteral("sourceid") }))
        return kFailed;
    if ((goods.IsOpen() && !stock.IsOpen()) || (headers.IsOpen() && !lines.IsOpen()))
        return kFailed;
    try {
        if (const QString other = OtherChainRefusal(s.db, stamp, true); !other.isEmpty())
            return other;
        if (const QString keyless = KeylessRefusal(s.db, stamp, -1); !keyless.isEmpty())
            return keyless;
        if (const QString unsealed = UnsealedPackage(stamp); !unsealed.isEmpty())
            return unsealed;
        if (const QString older = OlderPackage(s.db, stamp); !older.isEmpty())
            return older;
        const QString refusal = RecordsOfTheBranch(s.db, { { QStringLiteral("goods"), &goods },
                                                           { QStringLiteral("employee"), &employees },
                                                           { QStringLiteral("subject"), &subjects },
                                                           { QStringLiteral("store"), &stores } });
        if (!refusal.isEmpty())
            return refusal;
        if (const QString faults = PackageFaults(s.db, folder); !faults.isEmpty())
            return faults;
    } catch (const std::exception&) {
        return kFailed;
    }
    DeferredFlush flush(s.db);
    DocumentImport how;
    how.packageFault = kFailed;
    how.sender = kHeadOfficeSite;
    how.suffix = QStringLiteral("总部");
    how.redCopies = &redCopies;
    QStringList later;
    QStringList gone;
    QString gap;
    CustomerImport people;
    people.sender = kHeadOfficeSite;
    people.suffix = how.suffix;
    people.openingBalances = true;
    try {
        // Everything the package brings in one transaction: refused or
        // failing anywhere, the import leaves the set as it was.
        WholeTransaction whole(s.db);
        AdoptHeadOfficeDocuments(s.db);
        KeepPackageStamp(s.db, stamp);
        TakeOwnSite(s.db);
        people.here = exchangemarks::BranchStore(s.db);
        ImportCustomers(s.db, customers, customerOrigins, people);
        how.customers = people.local;
        if (records.IsOpen())
            ImportRecords(s.db, records, people.local);
        if (goods.IsOpen()) {
            if (!ImportGoods(s.db, trees, goods, stock, stores))
                return kStockGap;
        } else if (stores.IsOpen()) {
            ImportById(s.db, trees, QString(), stores, QStringLiteral("store"));
        }
        if (employees.IsOpen())
            ImportById(s.db, trees, QStringLiteral("职员类别"), employees, QStringLiteral("employee"));
        if (subjects.IsOpen())
            ImportSubjects(s.db, trees, subjects);
        // Who may log in is the branch's own: the users and rights of a
        // package are never taken.
        how.here = exchangemarks::BranchStore(s.db);
        // Its own back rooms as head office keeps them, named as here.
        how.stores = OwnStoresAtHeadOffice(stamp, how.here);
        how.session = &s;
        if (headers.IsOpen())
            ImportDocuments(s.db, headers, lines, origins, how);
        whole.Commit();
        if (headers.IsOpen()) {
            // The held-back files beside the set, after the commit: those
            // the package brings again wait no longer, those it holds wait.
            ForgetHeldAgain(s.db, how.sender, headers);
            KeepHeld(s.db, how.sender, headers, how.linkHeld);
            gap = HeadOfficeGapNote(s.db, stamp);
            KeepTakenOfHeadOffice(s.db, stamp, headers, how);
        }
        gone = TakeDroppedDocuments(s, dropped, how.sender, how.here);
        later = TakeHeld(s.db, how);
    } catch (const ImportStop& stop) {
        return stop.reply;
    } catch (const std::exception&) {
        return kFailed;
    }
    if (!flush.Durable())
        return kFailed;
    QStringList reply { QStringLiteral("true") };
    reply << people.renumbered << how.renumbered << how.notTaken << gone << later;
    if (!gap.isEmpty())
        reply << gap;
    if (carriesUsers)
        reply << kUsersNotTaken;
    return reply.join(QLatin1Char('\n'));
}
