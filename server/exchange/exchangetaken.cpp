#include "exchangetaken.h"
#include "storemove.h"

#include <limits>

#include "chainidentity.h"
#include "exchangememory.h"
#include "records/exchangemarks.h"

#include <QSet>
#include <QSqlQuery>

#include <algorithm>

namespace {
using namespace exchangemarks;
const QString& kHeldHere = kHeldAtHeadOffice;

// A settings row: its id (0: none) and whole-number value (-1: none).
QPair<qint64, qint64> ReadValue(QSqlDatabase& db, const QString& group, const QString& name)
{
    QSqlQuery q = RunSql(db, QStringLiteral("select id, f_value from systemset where mkey=? and name=? order by id"), { group, name });
    if (!q.next())
        return { 0, -1 };
    bool ok = false;
    const qint64 value = q.value(1).toString().trimmed().toLongLong(&ok);
    return { q.value(0).toLongLong(), ok ? value : -1 };
}

void WriteValue(QSqlDatabase& db, const QString& group, const QString& name, qint64 value)
{
    const auto [row, old] = ReadValue(db, group, name);
    if (row == 0)
        RunSql(db, QStringLiteral("insert into systemset (id, mkey, name, f_value) values (?, ?, ?, ?)"),
               { NewSystemsetId(db), group, name, QString::number(value) });
    else if (old != value)
        RunSql(db, QStringLiteral("update systemset set f_value=? where id=?"), { QString::number(value), row });
}

// The whole-number value of a package's settings row; -1 when it has none.
qint64 PackageValue(PackageFile& settings, const QString& group, const QString& name)
{
    if (!settings.IsOpen())
        return -1;
    const QList<QSqlRecord> rows = settings.Rows(QStringLiteral("mkey=? and name=?"), { group, name });
    bool ok = false;
    const qint64 value = rows.isEmpty() ? -1 : rows.first().value(QStringLiteral("f_value")).toString().trimmed().toLongLong(&ok);
    return ok && value >= 0 ? value : -1;
}

// How far a receiver holds a sender's documents after one of its packages:
// it held them up to before; the package offered every one from first on,
// its documents (as counted) go up to highest, and the first of them not
// taken (-1: none) is firstMissing. Only on from what it held: documents
// between were in a package that never came.
qint64 HeldAfter(qint64 before, qint64 first, qint64 highest, qint64 firstMissing)
{
    if (first > before + 1)
        return before;
    return firstMissing >= 0 ? std::max(before, firstMissing - 1) : std::max(before, highest);
}

// HeldAfter over the documents of a package (by their ids at the sender),
// leaving out those in skip.
qint64 HeldAfterPackage(qint64 before, qint64 first, PackageFile& headers, const DocumentImport& how, const QSet<qint64>& skip = {})
{
    qint64 highest = -1;
    qint64 firstMissing = -1;
    for (const QSqlRecord& header : headers.Rows()) {
        const qint64 id = header.value(QStringLiteral("id")).toLongLong();
        if (skip.contains(id))
            continue;
        highest = std::max(highest, id);
        if ((how.held.contains(id) || how.linkHeld.contains(id)) && (firstMissing < 0 || id < firstMissing))
            firstMissing = id;
    }
    return HeldAfter(before, first, highest, firstMissing);
}
} // namespace

void KeepFirstOffered(QSqlDatabase& db, qint64 first, const QString& group)
{
    WriteTransaction tx(db);
    WriteValue(db, group, kFirstOffered, first);
    tx.Commit();
}

QString FirstOfferedWhere(QVariantList* binds)
{
    *binds << kBranchExport << kFirstOffered;
    return QStringLiteral("(mkey=? and name=?)");
}

void KeepTakenOfBranch(QSqlDatabase& db, qint64 branch, PackageFile& settings, PackageFile& headers, PackageFile& origins,
                       const DocumentImport& how)
{
    if (!headers.IsOpen() || !settings.IsOpen())
        return;
    const qint64 first = PackageValue(settings, kBranchExport, kFirstOffered);
    if (first < 0)
        return; // a period's documents, or a package made before
    const qint64 before = std::max<qint64>(ReadValue(db, kBranchesTakenIn, HeldOfBranchName(branch)).second, 0);
    QSet<qint64> carried;
    if (origins.IsOpen())
        for (const QSqlRecord& o : origins.Rows(QStringLiteral("storeid>=0")))
            carried.insert(o.value(QStringLiteral("checkid")).toLongLong());
    const qint64 held = HeldAfterPackage(before, first, headers, how, carried);
    WriteTransaction tx(db);
    WriteValue(db, kBranchesTakenIn, HeldOfBranchName(branch), held);
    tx.Commit();
}

QString TakenWhere(QVariantList* binds)
{
    *binds << kBranchesTakenIn << kHeldOfBranchEnding << kOfficeExport << kFirstOffered << kBranchesTakenIn << kAnyBranchKey << kBranchesTakenIn
           << kAnyBranchSite;
    return QStringLiteral("(mkey=? and instr(name, ?)>0) or (mkey=? and name=?) or (mkey=? and name like ?) or (mkey=? and name like ?)");
}

void KeepTakenByHeadOffice(QSqlDatabase& db, PackageFile& stamp)
{
    if (!stamp.IsOpen())
        return;
    // Which set head office takes under each branch's store: a store another
    // set sends under is refused when this branch names its store.
    const QList<QSqlRecord> keys = stamp.Rows(QStringLiteral("mkey=? and name like ?"), { kBranchesTakenIn, kAnyBranchKey });
    if (!keys.isEmpty()) {
        RunSql(db, QStringLiteral("delete from systemset where mkey=? and name like ?"), { kTakenIn, kAnyBranchKey });
        for (const QSqlRecord& key : keys)
            RunSql(db, QStringLiteral("insert into systemset (id, mkey, name, f_value) values (?, ?, ?, ?)"),
                   { NewSystemsetId(db), kTakenIn, key.value(QStringLiteral("name")), key.value(QStringLiteral("f_value")) });
    }
    // And the site number each of them sends under: a branch draws none of
    // them, and gives up its own when another branch holds it.
    const QList<QSqlRecord> sites = stamp.Rows(QStringLiteral("mkey=? and name like ?"), { kBranchesTakenIn, kAnyBranchSite });
    if (!sites.isEmpty()) {
        RunSql(db, QStringLiteral("delete from systemset where mkey=? and name like ?"), { kTakenIn, kAnyBranchSite });
        for (const QSqlRecord& site : sites)
            RunSql(db, QStringLiteral("insert into systemset (id, mkey, name, f_value) values (?, ?, ?, ?)"),
                   { NewSystemsetId(db), kTakenIn, site.value(QStringLiteral("name")), site.value(QStringLiteral("f_value")) });
    }
    // Head office moved this set to another store: it follows.
    FollowStoreMove(db, keys);
    const qint64 store = BranchStore(db);
    if (store < 0)
        return;
    // Head office takes another set under the store this one named (named
    // by mistake): what it holds under that store is the other set's.
    for (const QSqlRecord& key : keys)
        if (key.value(QStringLiteral("name")).toString() == BranchKeyName(store)) {
            QSqlQuery own = RunSql(db, QStringLiteral("select f_value from systemset where mkey=? and name=? order by id limit 1"), { kKeysGroup, kBranchKey });
            if (!own.next() || own.value(0).toString().trimmed() != key.value(QStringLiteral("f_value")).toString().trimmed())
                return;
        }
    const QList<QSqlRecord> rows = stamp.Rows(QStringLiteral("mkey=? and name=?"), { kBranchesTakenIn, HeldOfBranchName(store) });
    if (rows.isEmpty()) {
        // A head office that tells what it holds (its packages carry the
        // chain key) and names nothing of this branch holds none of it.
        if (!stamp.Rows(QStringLiteral("mkey=? and name=?"), { kChainGroup, kChainKey }).isEmpty())
            WriteValue(db, kBranchExport, kHeldHere, 0);
        return;
    }
    bool ok = false;
    const qint64 held = rows.first().value(QStringLiteral("f_value")).toString().trimmed().toLongLong(&ok);
    if (ok && held >= 0)
        WriteValue(db, kBranchExport, kHeldHere, held);
}

qint64 FirstNewDocument(QSqlDatabase& db, qint64)
{
    // Every document head office has not confirmed, from the first export
    // on: a package lost or overwritten before head office read it loses
    // nothing, and one head office confirmed never goes again.
    const qint64 held = ReadValue(db, kBranchExport, kHeldHere).second;
    return held < 0 ? 0 : held + 1;
}

QString HeldOfHeadOfficeWhere(QVariantList* binds)
{
    *binds << kTakenIn << kHeldOfHeadOffice;
    return QStringLiteral("(mkey=? and name=?)");
}

void KeepTakenOfHeadOffice(QSqlDatabase& db, PackageFile& stamp, PackageFile& headers, const DocumentImport& how)
{
    if (!headers.IsOpen())
        return;
    const qint64 first = PackageValue(stamp, kOfficeExport, kFirstOffered);
    if (first < 0)
        return; // a period's documents, or a package made before
    const qint64 known = ReadValue(db, kTakenIn, kHeldOfHeadOffice).second;
    // A branch that has told nothing yet starts at the package: what came
    // before it came by the export window's mark, as it always did.
    const qint64 before = known >= 0 ? known : std::max<qint64>(first - 1, 0);
    // Every document of the package counts, by its id at head office: head
    // office's own, and those it took in from the branches (this one's own
    // among them, which it holds already).
    const qint64 held = HeldAfterPackage(before, first, headers, how);
    WriteTransaction tx(db);
    WriteValue(db, kTakenIn, kHeldOfHeadOffice, held);
    tx.Commit();
}

void KeepHeldAtBranch(QSqlDatabase& db, qint64 branch, PackageFile& settings)
{
    const qint64 held = PackageValue(settings, kTakenIn, kHeldOfHeadOffice);
    if (held < 0)
        return; // a branch that has not said yet: it is not waited for
    WriteTransaction tx(db);
    WriteValue(db, kOfficeExport, HeldAtBranchName(branch), held);
    tx.Commit();
}

qint64 FirstNewOfficeDocument(QSqlDatabase& db, qint64 mark)
{
    qint64 first = mark;
    QSqlQuery q = RunSql(db, QStringLiteral("select f_value from systemset where mkey=? and instr(name, ?)>0"),
                         { kOfficeExport, kHeldAtBranchEnding });
    while (q.next()) {
        bool ok = false;
        const qint64 held = q.value(0).toString().trimmed().toLongLong(&ok);
        if (ok && held >= 0)
            first = std::min(first, held + 1);
    }
    return first;
}

void AdoptHeadOfficeDocuments(QSqlDatabase& db)
{
    // (Head office's backup carries its count of exports once it exported,
    // and the mark of its documents in any case.)
    if (ReadValue(db, kTakenIn, kPackageNumber).first != 0 || ReadValue(db, kTakenIn, kHeldOfHeadOffice).first != 0
        || (ReadValue(db, kOfficeExport, kPackageNumber).first == 0 && ReadValue(db, kOfficeExport, kDocumentsOfBackup).first == 0))
        return;
    // The documents the set had when head office made the backup it came
    // from are head office's; one the branch saved since is its own. A
    // backup made before head office kept that count gives every document
    // to head office.
    const auto [backupRow, ofBackup] = ReadValue(db, kOfficeExport, kDocumentsOfBackup);
    const qint64 upTo = backupRow != 0 && ofBackup >= 0 ? ofBackup : std::numeric_limits<qint64>::max();
    EnsureCheckOrigins(db);
    WriteTransaction tx(db);
    RunSql(db, QStringLiteral("insert or ignore into checkorigin (storeid, sourceid, checkid) select ?, m.id, m.id from maincheck m "
                              "where m.id<=? and not exists (select 1 from checkorigin o where o.checkid=m.id and o.storeid>=0)"),
           { kHeadOfficeSite, upTo });
    AdoptClosedDocuments(db, upTo);
    tx.Commit();
}

void KeepDocumentsOfBackup(QSqlDatabase& db)
{
    QSqlQuery q = RunSql(db, QStringLiteral("select coalesce(max(id), 0) from maincheck"));
    const qint64 highest = q.next() ? q.value(0).toLongLong() : 0;
    q.finish();
    WriteTransaction tx(db);
    WriteValue(db, kOfficeExport, kDocumentsOfBackup, highest);
    tx.Commit();
}
