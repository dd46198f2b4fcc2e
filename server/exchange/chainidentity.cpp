/*
 * Keeps a chain's identity marks in systemset and checks each package against them before import.
 * A chain key, made once as a UUID, ties a head office to its branches; a branch takes the key
 * from head office's package. A key for each data set and a site number for each branch store stop
 * two data sets from sending under one store or one id range. Each ...Refusal function returns an
 * empty string when the package may be taken in, or else the message to show, and the matching
 * Keep functions record what a store's first package showed. SealPackage writes a digest of each
 * package file for UnsealedPackage to check, and ReadLiveCounters with ContinueCounters carry id
 * counters and package numbers, only ever raising them.
 */
#include "chainidentity.h"
#include "records/exchangemarks.h"
#include "records/siteranges.h"
#include "maintenance/tablefiles.h"

#include "sqltext.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>
#include <QUuid>

#include <algorithm>

namespace {
// The rows of a package's settings file that list its other files.
const QString kFilesGroup = QStringLiteral("数据包文件");
// The systemset group whose rows name a table and hold its id counter, read by ReadLiveCounters
// and raised by ContinueCounters.
const QString kCounterGroup = QStringLiteral("标识");

// The chain key the package carries, trimmed; only the first matching row counts, and it is empty
// when the settings file is not open or has no such row.
QString PackageChainKey(PackageFile& settings)
{
    if (!settings.IsOpen())
        return QString();
    const QList<QSqlRecord> rows = settings.Rows(QStringLiteral("mkey=? and name=?"), { kChainGroup, kChainKey });
    return rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("f_value")).toString().trimmed();
}

// Hex SHA-256 of the file's bytes, read from the open file; empty when the file cannot be opened.
QString Digest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}

// The package's files beside its settings file, by lower-case name.
QHash<QString, QString> FilesBeside(const QString& folder)
{
    QHash<QString, QString> files;
    // The settings file is left out because SealPackage writes the digests into it, which would
    // change its own digest.
    const QString settings = TableFileName(QStringLiteral("systemset"));
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files))
        if (info.suffix().compare(QLatin1String("db"), Qt::CaseInsensitive) == 0
            && info.fileName().compare(settings, Qt::CaseInsensitive) != 0)
            files.insert(info.fileName().toLower(), info.absoluteFilePath());
    return files;
}
} // namespace

// Ordered by id, so with duplicate rows the oldest one is the key.
QString ChainKey(QSqlDatabase& db)
{
    QSqlQuery q = RunSql(db, QStringLiteral("select f_value from systemset where mkey=? and name=? order by id"), { kChainGroup, kChainKey });
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

// Reads and writes inside one transaction. An existing key comes back unchanged; otherwise a fresh
// UUID replaces every row of that name.
QString MakeChainKey(QSqlDatabase& db)
{
    WriteTransaction tx(db);
    QString key = ChainKey(db);
    if (key.isEmpty()) {
        key = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // Clears rows whose value is blank, which ChainKey reads as no key, so only the new row
        // remains.
        RunSql(db, QStringLiteral("delete from systemset where mkey=? and name=?"), { kChainGroup, kChainKey });
        RunSql(db, QStringLiteral("insert into systemset (id, mkey, name, f_value) values (?, ?, ?, ?)"),
               { NewSystemsetId(db), kChainGroup, kChainKey, key });
    }
    tx.Commit();
    return key;
}

// Appends its binds in the order of its placeholders, so a caller that joins several such
// fragments with "or" must append binds in the same order it joins the fragments.
QString ChainWhere(QVariantList* binds)
{
    *binds << kChainGroup << kChainKey;
    return QStringLiteral("(mkey=? and name=?)");
}

// Worked cases: a branch with no key takes a head-office package keyed K, and TakeChainKey can
// then keep K. A branch keyed K refuses a package keyed L. At head office (fromHeadOffice false)
// keyed K, a branch package keyed L is refused, and a head office with no key of its own refuses
// any keyed branch package.
QString OtherChainRefusal(QSqlDatabase& db, PackageFile& settings, bool fromHeadOffice)
{
    const QString package = PackageChainKey(settings);
    const QString here = ChainKey(db);
    // A head office that numbers its packages puts its key in every one: a
    // numbered package without it, here where the chain has a key, had its
    // key taken out. (A branch's package carries none until the branch took
    // its first package of head office.)
    if (fromHeadOffice && package.isEmpty() && !here.isEmpty() && settings.IsOpen()
        && !settings.Rows(QStringLiteral("name=?"), { exchangemarks::kPackageNumber }).isEmpty())
        return QStringLiteral("没有导入任何数据：此数据包没有注明它来自哪个连锁（数据包中连锁的标识已被删除），不能确定它是本连锁总部导出的。"
                              "请导入导出时的完整数据包，或请总部重新导出。");
    // A keyless package passes this check; KeylessRefusal decides whether a keyless one is
    // acceptable.
    if (package.isEmpty() || package == here)
        return QString();
    // A branch takes the key of its first head-office package; a head office
    // hands its key to its branches only.
    if (fromHeadOffice && here.isEmpty())
        return QString();
    if (fromHeadOffice)
        return QStringLiteral("没有导入任何数据：此数据包不是本连锁总部导出的，它来自另一个连锁的总部（另一套总部帐套）。"
                              "请导入本店所属总部导出的数据；如果本店确实改属这个总部，请由该总部用它的备份为本店建立新的帐套。");
    return QStringLiteral("没有导入任何数据：此数据包不是本连锁分店导出的，导出它的分店从未导入过本总部的数据（或属于另一个连锁的总部）。"
                          "请先把本总部导出的数据导入该分店，再由分店重新导出数据。");
}

namespace {
// The kBranchesTakenIn row marking that a branch has sent a keyed package. KeylessRefusal and
// KeepKeyedBranch build the name here so both look up the same row.
QString KeyedBranchName(qint64 branch) { return QStringLiteral("分店%1用连锁标识").arg(branch); }
} // namespace

// Only a keyless package arriving where a chain key exists is checked. With no branch named it is
// refused outright; with a branch, it is refused only if that branch already sent a keyed package,
// so keyless packages from branches never keyed still pass.
QString KeylessRefusal(QSqlDatabase& db, PackageFile& settings, qint64 branch)
{
    if (!settings.IsOpen() || !PackageChainKey(settings).isEmpty() || ChainKey(db).isEmpty())
        return QString();
    if (branch < 0)
        return QStringLiteral("没有导入任何数据：此数据包没有连锁标识，不是本店所属总部现在导出的（它是旧版本或另一家店导出的）。"
                              "请导入本店所属总部最新导出的数据。");
    QSqlQuery q = RunSql(db, QStringLiteral("select 1 from systemset where mkey=? and name=?"),
                         { exchangemarks::kBranchesTakenIn, KeyedBranchName(branch) });
    if (!q.next())
        return QString();
    return QStringLiteral("没有导入任何数据：此数据包没有连锁标识，是旧版本或另一家店导出的，而它注明的分店早已导出过带本连锁标识的数据："
                          "它不是这个分店导出的。请导入这个分店最新导出的数据。");
}

// Records a branch once, and only for a keyed package. The lookup and the insert share one
// transaction, so a repeated call adds no second row.
void KeepKeyedBranch(QSqlDatabase& db, PackageFile& settings, qint64 branch)
{
    if (branch < 0 || PackageChainKey(settings).isEmpty())
        return;
    WriteTransaction tx(db);
    QSqlQuery q = RunSql(db, QStringLiteral("select 1 from systemset where mkey=? and name=?"),
                         { exchangemarks::kBranchesTakenIn, KeyedBranchName(branch) });
    const bool known = q.next();
    q.finish();
    if (!known)
        RunSql(db, QStringLiteral("insert into systemset (id, mkey, name, f_value) values (?, ?, ?, '1')"),
               { NewSystemsetId(db), exchangemarks::kBranchesTakenIn, KeyedBranchName(branch) });
    tx.Commit();
}

namespace {
// This data set's own key, in the chain group; MakeBranchKey creates it once.
QString OwnBranchKey(QSqlDatabase& db)
{
    QSqlQuery q = RunSql(db, QStringLiteral("select f_value from systemset where mkey=? and name=? order by id limit 1"), { kChainGroup, exchangemarks::kBranchKey });
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

QString PackageBranchKey(PackageFile& settings)
{
    if (!settings.IsOpen())
        return QString();
    const QList<QSqlRecord> rows = settings.Rows(QStringLiteral("mkey=? and name=?"), { kChainGroup, exchangemarks::kBranchKey });
    return rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("f_value")).toString().trimmed();
}

// The set key head office recorded for a store id, taken from that store's first keyed package by
// KeepBranchKey.
QString KeptBranchKey(QSqlDatabase& db, qint64 branch)
{
    QSqlQuery q = RunSql(db, QStringLiteral("select f_value from systemset where mkey=? and name=? order by id limit 1"),
                         { exchangemarks::kBranchesTakenIn, exchangemarks::BranchKeyName(branch) });
    return q.next() ? q.value(0).toString().trimmed() : QString();
}
} // namespace

// The key is written as 32 hex digits with no braces or dashes.
void MakeBranchKey(QSqlDatabase& db)
{
    if (!OwnBranchKey(db).isEmpty())
        return;
    WriteTransaction tx(db);
    RunSql(db, QStringLiteral("insert into systemset (id, mkey, name, f_value) values (?, ?, ?, ?)"),
           { NewSystemsetId(db), kChainGroup, exchangemarks::kBranchKey, QUuid::createUuid().toString(QUuid::Id128) });
    tx.Commit();
}

// Same bind-order rule as ChainWhere; fdtozb joins this fragment after the others with "or".
QString BranchKeyWhere(QVariantList* binds)
{
    *binds << kChainGroup << exchangemarks::kBranchKey;
    return QStringLiteral("(mkey=? and name=?)");
}

// First, a package key that differs from the kept key (or meets no kept key) is refused if a moved
// row exists for this store and this key, naming the old and new stores. Otherwise it is refused
// only when both keys exist and differ. Example: store 5 kept key A, and a package for store 5
// carries key B; with no moved row for (5, B), the message says two sets used store 5.
QString OtherSetRefusal(QSqlDatabase& db, PackageFile& settings, qint64 branch)
{
    const QString package = PackageBranchKey(settings);
    const QString kept = branch >= 0 ? KeptBranchKey(db, branch) : QString();
    if (!package.isEmpty() && branch >= 0 && package != kept) {
        // Head office moved this set to another store since the package was
        // made: the branch follows with head office's next package.
        QSqlQuery q = RunSql(db, QStringLiteral("select f_value from systemset where mkey=? and name=? order by id limit 1"),
                             { exchangemarks::kBranchesTakenIn, exchangemarks::MovedBranchName(branch, package) });
        if (q.next()) {
            const qint64 other = q.value(0).toString().trimmed().toLongLong();
            q.finish();
            // Both store names come from one query; each one falls back to its id when the name is
            // empty.
            QSqlQuery n = RunSql(db, QStringLiteral("select (select name from store where id=?), (select name from store where id=?)"), { branch, other });
            n.next();
            const QString was = n.value(0).toString().isEmpty() ? QString::number(branch) : n.value(0).toString();
            const QString now = n.value(1).toString().isEmpty() ? QString::number(other) : n.value(1).toString();
            return QStringLiteral("没有导入任何数据：导出此数据包的分店，总部已把它从“%1”改到了“%2”名下，此数据包是它改用“%2”以前导出的。"
                                  "请在该分店先导入总部最新的数据包（导入后它即改用“%2”），再重新导出。")
                .arg(was, now);
        }
    }
    // With no kept key yet (a store's first keyed package) or a keyless package, the set check
    // passes, and KeepBranchKey can then record the key.
    if (package.isEmpty() || kept.isEmpty() || package == kept)
        return QString();
    QSqlQuery q = RunSql(db, QStringLiteral("select name from store where id=?"), { branch });
    const QString store = q.next() ? q.value(0).toString() : QString::number(branch);
    return QStringLiteral("没有导入任何数据：此数据包是以分店“%1”的名义导出的，但总部已从另一个分店（另一套分店帐套）收到过以“%1”的名义导出的数据。"
                          "两个分店不能用同一个仓库的名义导出，否则两个分店的商品和单据会被当作同一个分店的。"
                          "请查明哪个分店选错了仓库：选错的分店若总部还没有收过它的数据，请它先导入总部最新的数据包，"
                          "再在导出窗口中选择本分店自己的仓库后重新导出（它的商品等记录的标识不随仓库改变，不必改动）；"
                          "若总部已按这个仓库收过选错的分店的数据，请总部在【导入分店的数据】窗口中用“改分店的仓库”把选错的分店改到它自己的仓库"
                          "（选错的分店导入总部下一个数据包后即改用自己的仓库），然后本分店重新导出。")
        .arg(store);
}

// Only a store's first key is kept and it is never replaced. Unlike KeepKeyedBranch, this opens no
// transaction of its own.
void KeepBranchKey(QSqlDatabase& db, PackageFile& settings, qint64 branch)
{
    const QString package = PackageBranchKey(settings);
    if (branch < 0 || package.isEmpty() || !KeptBranchKey(db, branch).isEmpty())
        return;
    RunSql(db, QStringLiteral("insert into systemset (id, mkey, name, f_value) values (?, ?, ?, ?)"),
           { NewSystemsetId(db), exchangemarks::kBranchesTakenIn, exchangemarks::BranchKeyName(branch), package });
}

// Same bind-order rule as ChainWhere.
QString BranchSiteWhere(QVariantList* binds)
{
    *binds << kChainGroup << exchangemarks::kBranchSite;
    return QStringLiteral("(mkey=? and name=?)");
}

namespace {
// The site number a package sends under: the one it carries, or its
// store's as older versions counted.
qint64 PackageSite(PackageFile& settings, qint64 branch)
{
    // Example: a carried value "7" gives site 7 when 7 is below kSiteNumbers. A missing,
    // non-numeric, negative or too-large value gives the store id instead.
    if (!settings.IsOpen())
        return branch;
    const QList<QSqlRecord> rows = settings.Rows(QStringLiteral("mkey=? and name=?"), { kChainGroup, exchangemarks::kBranchSite });
    bool ok = false;
    const qint64 number = rows.isEmpty() ? -1 : rows.first().value(QStringLiteral("f_value")).toString().trimmed().toLongLong(&ok);
    return ok && number >= 0 && number < siteranges::kSiteNumbers ? number : branch;
}

// Trimmed store name, or the id as text when the name is empty or missing, for use in messages.
QString StoreNameOf(QSqlDatabase& db, qint64 store)
{
    QSqlQuery q = RunSql(db, QStringLiteral("select name from store where id=?"), { store });
    const QString name = q.next() ? q.value(0).toString().trimmed() : QString();
    return name.isEmpty() ? QString::number(store) : name;
}

// The branch other than branch that sends under site number site: one kept
// with it, or one taken in before numbers were kept, which counts in its
// store's range; -1 for none.
qint64 OtherBranchOfSite(QSqlDatabase& db, qint64 site, qint64 branch)
{
    // Any other store whose kept site row holds this number owns the site; the oldest row by id
    // that names a different store wins.
    QSqlQuery q = RunSql(db, QStringLiteral("select name from systemset where mkey=? and name like ? and trim(f_value)=? order by id"),
                         { exchangemarks::kBranchesTakenIn, exchangemarks::kAnyBranchSite, QString::number(site) });
    while (q.next()) {
        const qint64 other = exchangemarks::BranchOfSiteName(q.value(0).toString());
        if (other >= 0 && other != branch)
            return other;
    }
    q.finish();
    // A site equal to this store's own id can only be this store's under the older counting, so no
    // other owner is sought.
    if (site == branch)
        return -1;
    // (A branch taken in keeps its key, the count of its packages or how far
    // head office holds its documents.)
    q = RunSql(db, QStringLiteral("select (select count(*) from systemset where mkey=? and name=?), "
                                  "(select count(*) from systemset where mkey=? and name in (?, ?, ?))"),
               { exchangemarks::kBranchesTakenIn, exchangemarks::BranchSiteName(site), exchangemarks::kBranchesTakenIn,
                 exchangemarks::BranchKeyName(site), exchangemarks::HeldOfBranchName(site), QStringLiteral("分店%1的数据包序号").arg(site) });
    // Older counting: store `site` has no site row but does have a key, a held mark or a
    // package-count row, so it was taken in before site numbers were kept and its site was its
    // store id. Example: a package from store 9 carries site 4, and store 4 has a key row but no
    // site row, so 4 is returned.
    if (q.next() && q.value(0).toLongLong() == 0 && q.value(1).toLongLong() > 0)
        return site;
    return -1;
}
} // namespace

// Example: store 9 kept site 3 and the package carries 4, so it is refused, naming 3 and 4. If
// kept and carried are both 3, it passes without looking at other stores. With no kept row (a
// first package), it is refused only when another store owns the site.
QString OtherSiteRefusal(QSqlDatabase& db, PackageFile& settings, qint64 branch)
{
    if (branch < 0)
        return QString();
    const qint64 site = PackageSite(settings, branch);
    QSqlQuery q = RunSql(db, QStringLiteral("select f_value from systemset where mkey=? and name=? order by id limit 1"),
                         { exchangemarks::kBranchesTakenIn, exchangemarks::BranchSiteName(branch) });
    bool ok = false;
    // A missing row or a non-numeric value leaves ok false, and the store is treated as having no
    // site kept.
    const qint64 kept = q.next() ? q.value(0).toString().trimmed().toLongLong(&ok) : -1;
    q.finish();
    if (ok && kept != site)
        return QStringLiteral("没有导入任何数据：分店“%1”的记录（商品、职员、仓库）原来用第%2号标识段，此数据包却用第%3号标识段，"
                              "导入会把两个标识段的记录当作不同的记录。请查明此数据包是否来自分店“%1”原来的帐套；如果分店换了帐套，请与总部联系。")
            .arg(StoreNameOf(db, branch))
            .arg(kept)
            .arg(site);
    if (ok)
        return QString();
    const qint64 other = OtherBranchOfSite(db, site, branch);
    if (other < 0)
        return QString();
    return QStringLiteral("没有导入任何数据：分店“%1”的数据包用第%2号标识段给自己的商品、职员和仓库编标识，但这个标识段已是分店“%3”的，"
                          "两个分店的记录会用同一个标识。分店“%1”的数据总部还没有收过：请在分店“%1”先导入总部最新的数据包，"
                          "它会换一个自己的标识段，然后重新导出。")
        .arg(StoreNameOf(db, branch))
        .arg(site)
        .arg(StoreNameOf(db, other));
}

// Keeps a store's first site and never updates it; opens no transaction of its own.
void KeepBranchSite(QSqlDatabase& db, PackageFile& settings, qint64 branch)
{
    if (branch < 0)
        return;
    QSqlQuery q = RunSql(db, QStringLiteral("select 1 from systemset where mkey=? and name=? limit 1"),
                         { exchangemarks::kBranchesTakenIn, exchangemarks::BranchSiteName(branch) });
    if (q.next())
        return;
    q.finish();
    RunSql(db, QStringLiteral("insert into systemset (id, mkey, name, f_value) values (?, ?, ?, ?)"),
           { NewSystemsetId(db), exchangemarks::kBranchesTakenIn, exchangemarks::BranchSiteName(branch), QString::number(PackageSite(settings, branch)) });
}

// A key already held is never replaced; only a set without a key adopts the package's key.
void TakeChainKey(QSqlDatabase& db, PackageFile& settings)
{
    const QString package = PackageChainKey(settings);
    if (package.isEmpty() || !ChainKey(db).isEmpty())
        return;
    RunSql(db, QStringLiteral("insert into systemset (id, mkey, name, f_value) values (?, ?, ?, ?)"),
           { NewSystemsetId(db), kChainGroup, kChainKey, package });
}

// Attaches the package's settings file under pkseal, removes the old file list, and writes one row
// for each .db file beside it, holding the lower-case name and its digest. It has to run after
// every other file is written, because any later change to a file breaks its digest.
void SealPackage(QSqlDatabase& db, const QString& folder)
{
    const QString settings = QDir(folder).filePath(TableFileName(QStringLiteral("systemset")));
    const QString alias = QStringLiteral("pkseal");
    AttachedPackage attached(db, settings, alias, false);
    const QHash<QString, QString> files = FilesBeside(folder);
    qint64 id = 0;
    // New rows take ids above the largest existing id; an empty table starts them at 1.
    QSqlQuery q = RunSql(db, QStringLiteral("select coalesce(max(id), 0) from %1.systemset").arg(alias));
    if (q.next())
        id = q.value(0).toLongLong();
    q.finish();
    RunSql(db, QStringLiteral("delete from %1.systemset where mkey=?").arg(alias), { kFilesGroup });
    for (auto it = files.constBegin(); it != files.constEnd(); ++it)
        RunSql(db, QStringLiteral("insert into %1.systemset (id, mkey, name, f_value) values (?, ?, ?, ?)").arg(alias),
               { ++id, kFilesGroup, it.key(), Digest(it.value()) });
}

// A package that lists no files passes. Example: listed a.db and b.db, while the folder holds a
// changed a.db and an extra c.db, so a.db, b.db and c.db are named, sorted. Extra files are named
// as they are on disk, missing ones by their lower-case listed name.
QString UnsealedPackage(PackageFile& settings)
{
    if (!settings.IsOpen())
        return QString();
    QHash<QString, QString> listed;
    for (const QSqlRecord& row : settings.Rows(QStringLiteral("mkey=?"), { kFilesGroup }))
        listed.insert(row.value(QStringLiteral("name")).toString().toLower(), row.value(QStringLiteral("f_value")).toString());
    if (listed.isEmpty())
        return QString();
    const QString folder = QFileInfo(settings.Path()).absolutePath();
    const QHash<QString, QString> files = FilesBeside(folder);
    QStringList wrong;
    for (auto it = files.constBegin(); it != files.constEnd(); ++it)
        if (!listed.contains(it.key()) || listed.value(it.key()) != Digest(it.value()))
            wrong << QFileInfo(it.value()).fileName();
    for (auto it = listed.constBegin(); it != listed.constEnd(); ++it)
        if (!files.contains(it.key()))
            wrong << it.key();
    if (wrong.isEmpty())
        return QString();
    wrong.sort();
    return QStringLiteral("没有导入任何数据：数据包中的文件“%1”不是与此数据包一起导出的（或已缺失、已改动），"
                          "数据包不完整。请导入导出时的完整数据包，或请对方重新导出。")
        .arg(wrong.join(QStringLiteral("”、“")));
}

// Compares the backup attached under alias with the live set in main. It refuses only when the
// live set is a branch that has exchanged (a package number under branch export or taken in), and
// the backup carries head-office export marks but no branch marks.
QString OfficeBackupOverBranchRefusal(QSqlDatabase& db, const QString& alias)
{
    using namespace exchangemarks;
    const auto has = [&](const QString& schema, const QString& group, const QString& name) {
        QSqlQuery q = RunSql(db, QStringLiteral("select 1 from %1.systemset where mkey=? and name=? limit 1").arg(schema), { group, name });
        return q.next();
    };
    const bool exchanged = has(QStringLiteral("main"), kBranchExport, kPackageNumber) || has(QStringLiteral("main"), kTakenIn, kPackageNumber);
    if (BranchStore(db) < 0 || !exchanged)
        return QString();
    const bool branchBackup = has(alias, kBranchExport, kBranchStore) || has(alias, kTakenIn, kPackageNumber);
    const bool officeBackup = has(alias, kOfficeExport, kPackageNumber) || has(alias, kOfficeExport, kDocumentsOfBackup);
    if (branchBackup || !officeBackup)
        return QString();
    return QStringLiteral("没有恢复：这是总部帐套的备份，本帐套是已经与总部交换过数据的分店帐套。恢复它，本分店会失去本分店标识"
                          "和还没有导出到总部的单据、商品。请用本分店自己的备份恢复；要用总部的备份建立分店，请新建一个帐套再恢复。");
}

// Each counter that names an existing table other than systemset is raised to HighestOwnId of that
// table; counters naming no table keep their stored value. Both export package numbers are added
// when their rows exist. A non-numeric value reads as 0.
LiveCounters ReadLiveCounters(QSqlDatabase& db)
{
    LiveCounters live;
    QSqlQuery q = RunSql(db, QStringLiteral("select name, f_value from systemset where mkey=?"), { kCounterGroup });
    QList<QPair<QString, qint64>> counters;
    while (q.next())
        counters.append({ q.value(0).toString(), q.value(1).toString().trimmed().toLongLong() });
    q.finish();
    QSet<QString> tables;
    q = RunSql(db, QStringLiteral("select lower(name) from main.sqlite_master where type='table'"));
    while (q.next())
        tables.insert(q.value(0).toString());
    q.finish();
    for (auto& [table, value] : counters) {
        // Only the ids the counter may continue from: a head office's
        // counter of goods never moves into a branch's range.
        if (tables.contains(table.toLower()) && table.compare(QLatin1String("systemset"), Qt::CaseInsensitive) != 0)
            value = std::max(value, HighestOwnId(db, table));
        live.counters.append({ table, value });
    }
    for (const auto& [group, name] : { QPair<QString, QString> { exchangemarks::kOfficeExport, exchangemarks::kPackageNumber },
                                       QPair<QString, QString> { exchangemarks::kBranchExport, exchangemarks::kPackageNumber } }) {
        q = RunSql(db, QStringLiteral("select f_value from systemset where mkey=? and name=?"), { group, name });
        if (q.next())
            live.exports.append({ { group, name }, q.value(0).toString().trimmed().toLongLong() });
        q.finish();
    }
    return live;
}

namespace {

// Raises the systemset row (group, name) to value, or adds it; a row
// already at or above it stays.
void RaiseSetting(QSqlDatabase& db, const QString& group, const QString& name, qint64 value)
{
    // Only the first matching row is read. Values compare as numbers: a stored "12" against 10
    // stays, a stored "8" becomes "10", and a missing row is added with the value.
    QSqlQuery q = RunSql(db, QStringLiteral("select id, f_value from systemset where mkey=? and name=?"), { group, name });
    if (q.next()) {
        const qint64 row = q.value(0).toLongLong();
        const qint64 now = q.value(1).toString().trimmed().toLongLong();
        q.finish();
        if (now < value)
            RunSql(db, QStringLiteral("update systemset set f_value=? where id=?"), { QString::number(value), row });
    } else {
        q.finish();
        RunSql(db, QStringLiteral("insert into systemset (id, mkey, name, f_value) values (?, ?, ?, ?)"),
               { NewSystemsetId(db), group, name, QString::number(value) });
    }
}

} // namespace

// Writes back what ReadLiveCounters gathered, only ever raising values, so reading before a change
// and continuing after it leaves no counter or package number below its earlier value. Opens no
// transaction of its own.
void ContinueCounters(QSqlDatabase& db, const LiveCounters& live)
{
    for (const auto& [table, value] : live.counters)
        RaiseSetting(db, kCounterGroup, table, value);
    for (const auto& [key, value] : live.exports)
        RaiseSetting(db, key.first, key.second, value);
}
