/*
 * Takes in a package a branch exported to head office: its customers and their records, its
 * documents, and beside them its stores and goods. drfddata holds the exchange folder lock and
 * finishes an interrupted held-document move. It checks the columns of each package file present,
 * then refuses a package of another chain, an unsealed or older one, or one naming no branch here
 * or carrying another branch's documents or ids. Only then does it write everything inside one
 * whole transaction and commit. After that it handles held-back and dropped documents and answers
 * "true" followed by the notes collected, one per line.
 */
#include "maintenance/deferredflush.h"
#include "records/exchangemarks.h"
#include "chainidentity.h"
#include "exchange.h"
#include "exchangecustomers.h"
#include "exchangeorder.h"
#include "exchangeimport.h"
#include "exchangebranch.h"
#include "branchgoods.h"
#include "heldback.h"
#include "storemove.h"
#include "lostrecords.h"
#include "exchangedropped.h"
#include "exchangetaken.h"
#include "exchangegaps.h"
#include "maintenance/maintenance.h"
#include "documents/redcopies.h"
#include "maintenance/tablefiles.h"
#include "packagecheck.h"
#include "records/wholetransaction.h"

#include <QSqlQuery>

namespace {
// The answer to a damaged package file, to headers without their lines, and to a package with no
// documents.
const QString kNotBranch = QStringLiteral("此数据包不是分店导出的数据。");
// Answered when no branch is named or found, unless OfficePackage shows that head office made the
// package, which gets kOfficePackage instead.
const QString kNoBranchNamed = QStringLiteral("此数据包没有注明是哪个分店导出的（或注明的分店在总部不存在），请分店选择本分店的全名后重新导出数据。");

// The branch a package names: its store's id and the number its documents
// are renumbered with. False when the package names none, or a store that
// is not here.
const QString kOfficePackage = QStringLiteral("此数据包是总部导出的数据，不是分店的数据，不能在总部导入。请在分店用【导入总部的数据】导入它；"
                                             "要导入分店的数据，请选择分店用【分店导出数据到总部】导出的数据包。");

// A package head office made: it carries head office's export marks and
// none of a branch's.
bool OfficePackage(PackageFile& settings)
{
    // A package with both marks counts as a branch's, and one with no settings file is not head
    // office's either.
    return settings.IsOpen() && settings.Rows(QStringLiteral("mkey=?"), { exchangemarks::kBranchExport }).isEmpty()
        && !settings.Rows(QStringLiteral("mkey=?"), { exchangemarks::kOfficeExport }).isEmpty();
}

// The branch store id is stored as text in f_value; it is trimmed and parsed, and it must name a
// store here. For example, " 12 " gives store 12, and if that store's number is blank the suffix
// becomes "12".
bool NamedBranch(QSqlDatabase& db, PackageFile& settings, qint64* store, QString* number)
{
    if (!settings.IsOpen())
        return false;
    // When several rows match, only the first one counts.
    const QList<QSqlRecord> rows = settings.Rows(QStringLiteral("mkey=? and name=?"),
                                                 { exchangemarks::kBranchExport, exchangemarks::kBranchStore });
    if (rows.isEmpty())
        return false;
    bool ok = false;
    *store = rows.first().value(QStringLiteral("f_value")).toString().trimmed().toLongLong(&ok);
    if (!ok)
        return false;
    QSqlQuery q = RunSql(db, QStringLiteral("select number from store where id=?"), { *store });
    if (!q.next())
        return false;
    *number = q.value(0).toString().trimmed();
    // A store without a number falls back to its id, so on true the suffix is never empty.
    if (number->isEmpty())
        *number = QString::number(*store);
    return true;
}
} // namespace

QString drfddata(Session& s, const QStringList&)
{
    ExchangeFolderLock hold;
    const QString folder = ExchangeFolder(QStringLiteral("intemp"));
    if (!FolderWritable(folder))
        return QStringLiteral("false");
    if (const QString unsealed = UnsealedPackageFiles(folder); !unsealed.isEmpty())
        return unsealed;
    // This runs before the package is checked at all; a failure here answers plain false.
    try {
        // A branch moved to another store whose held documents had still
        // to follow when the server stopped.
        FinishHeldMove(s.db);
    } catch (const std::exception&) {
        return QStringLiteral("false");
    }
    PackageFile customers(folder, QStringLiteral("customer"));
    PackageFile customerOrigins(folder, kCustomerOrigins);
    PackageFile records(folder, QStringLiteral("customerbl"));
    PackageFile headers(folder, QStringLiteral("maincheck"));
    PackageFile lines(folder, QStringLiteral("detailcheck"));
    PackageFile settings(folder, QStringLiteral("systemset"));
    PackageFile origins(folder, kCheckOrigins);
    PackageFile redCopies(folder, kRedCopies);
    PackageFile goods(folder, QStringLiteral("goods"));
    PackageFile stores(folder, QStringLiteral("store"));
    PackageFile employees(folder, QStringLiteral("employee"));
    PackageFile subjects(folder, QStringLiteral("subject"));
    PackageFile dropped(folder, kDroppedDocuments);
    // Every file is checked before anything is written.
    const auto damaged = [](PackageFile& file, const QStringList& columns) { return file.Exists() && !file.Check(columns); };
    // A file that is absent passes this check, and a present one lacking any listed column refuses
    // the whole package.
    if (damaged(customers, { QStringLiteral("id"), QStringLiteral("number"), QStringLiteral("pjrq") })
        || damaged(customerOrigins, { QStringLiteral("siteid"), QStringLiteral("sourceid"), QStringLiteral("customerid") })
        || damaged(records, { QStringLiteral("number"), QStringLiteral("jcrq") })
        || damaged(headers, { QStringLiteral("id"), QStringLiteral("number"), QStringLiteral("ifrollback"), QStringLiteral("customerid"),
                              QStringLiteral("djtype") })
        || damaged(lines, { QStringLiteral("checkid") })
        || damaged(settings, { QStringLiteral("mkey"), QStringLiteral("name"), QStringLiteral("f_value") })
        || damaged(origins, { QStringLiteral("storeid"), QStringLiteral("sourceid"), QStringLiteral("checkid") })
        || damaged(redCopies, { QStringLiteral("checkid"), QStringLiteral("originalid") })
        || damaged(goods, { QStringLiteral("id"), QStringLiteral("number"), QStringLiteral("name") })
        || damaged(stores, { QStringLiteral("id"), QStringLiteral("number"), QStringLiteral("name") })
        || damaged(employees, { QStringLiteral("id"), QStringLiteral("number"), QStringLiteral("name") })
        || damaged(subjects, { QStringLiteral("id"), QStringLiteral("name") })
        || damaged(dropped, { QStringLiteral("storeid"), QStringLiteral("sourceid") }))
        return kNotBranch;
    if (headers.IsOpen() && !lines.IsOpen())
        return kNotBranch;
    // Refusals of a faulty package will read kNotBranch, and documents land at head office's site.
    // Sender and suffix are filled in below by NamedBranch or LostBranchStore.
    DocumentImport how;
    how.packageFault = kNotBranch;
    how.here = kHeadOfficeSite;
    how.redCopies = &redCopies;
    try {
        // Whose documents these are decides what is new: a package that
        // does not say is refused whole.
        if (const QString other = OtherChainRefusal(s.db, settings, false); !other.isEmpty())
            return other;
        if (const QString unsealed = UnsealedPackage(settings); !unsealed.isEmpty())
            return unsealed;
        // (A store head office gave and lost to a restore comes back with
        // the package that names it.)
        if (!NamedBranch(s.db, settings, &how.sender, &how.suffix) && !LostBranchStore(s.db, settings, stores, &how.sender, &how.suffix))
            return OfficePackage(settings) ? kOfficePackage : kNoBranchNamed;
        // The key, set and age checks need the sender, so they come after the branch is
        // identified.
        if (const QString keyless = KeylessRefusal(s.db, settings, how.sender); !keyless.isEmpty())
            return keyless;
        if (const QString other = OtherSetRefusal(s.db, settings, how.sender); !other.isEmpty())
            return other;
        if (const QString older = OlderBranchPackage(s.db, settings, how.sender); !older.isEmpty())
            return older;
        // Nor is a package taken whose documents are another branch's.
        const QSet<qint64> ownStores = BranchOwnStores(s.db, stores, how.sender);
        if (const QString refusal = OtherBranchRefusal(s.db, headers, origins, how.sender, ownStores); !refusal.isEmpty())
            return refusal;
        // Nor one whose records' ids are of another branch's range.
        if (const QString other = OtherSiteRefusal(s.db, settings, how.sender); !other.isEmpty())
            return other;
        if (const QString faults = PackageFaults(s.db, folder); !faults.isEmpty())
            return faults;
        // The session is handed to the import only once every check has passed.
        how.session = &s;
    } catch (const std::exception&) {
        return QStringLiteral("false");
    }
    // It is made before the transaction and asked by Durable at the end. When Durable answers
    // false the reply is false, even though the commit has been made.
    DeferredFlush flush(s.db);
    try {
        // Everything the package brings in one transaction: refused or
        // failing anywhere, the import leaves the set as it was.
        WholeTransaction whole(s.db);
        // The branch's site, stamp, key and held marks are written inside the transaction, so a
        // refusal further on rolls them back with the rest.
        KeepBranchSite(s.db, settings, how.sender);
        // Lost records and other sites' goods are taken back first; their notes lead the reply.
        QStringList regained = TakeBackLostRecords(s.db, { settings, stores, goods, employees, subjects, customers, customerOrigins }, how.sender);
        regained << TakeBackOtherSitesGoods(s.db, goods, lines, how.sender);
        how.held = DocumentsOfOtherGoods(s.db, headers, lines, goods, settings, how.sender);
        KeepBranchPackageStamp(s.db, settings, how.sender);
        KeepKeyedBranch(s.db, settings, how.sender);
        KeepBranchKey(s.db, settings, how.sender);
        KeepHeldAtBranch(s.db, how.sender, settings);
        // how.stores and how.held must be set before ImportDocuments, which is given how.
        how.stores = TakeBranchStores(s, stores, how.sender);
        CustomerImport people;
        people.sender = how.sender;
        people.here = kHeadOfficeSite;
        people.suffix = how.suffix;
        // Customers come in before records and documents, which both map customers through
        // people.local as ImportCustomers fills it.
        ImportCustomers(s.db, customers, customerOrigins, people);
        how.customers = people.local;
        if (records.IsOpen())
            ImportRecords(s.db, records, people.local);
        // This refusal happens inside the transaction, so the customers and records just written
        // are undone.
        if (!headers.IsOpen())
            return kNotBranch;
        // The branch's own goods before the documents that name them.
        const QStringList goodsAdded = TakeBranchGoods(s.db, goods, how.sender);
        // An ImportStop thrown here becomes the answer, with the whole transaction undone.
        ImportDocuments(s.db, headers, lines, origins, how);
        // Everything after this stands even if a later step throws; that throw still answers false
        // or the stop's reply.
        whole.Commit();
        // The held-back files beside the set, after the commit.
        ForgetHeldAgain(s.db, how.sender, headers);
        KeepHeld(s.db, how.sender, headers, how.linkHeld);
        const QString gap = BranchGapNote(s.db, how.sender, settings);
        KeepTakenOfBranch(s.db, how.sender, settings, headers, origins, how);
        // Dropped and held documents are dealt with only after the commit.
        const QStringList gone = TakeDroppedDocuments(s, dropped, how.sender, how.here);
        const QStringList later = TakeHeld(s.db, how);
        if (!flush.Durable())
            return QStringLiteral("false");
        QStringList reply { QStringLiteral("true") };
        // The reply is "true" and then the notes of regained records, added goods, renumbered
        // customers and documents, documents not taken, dropped ones and ones still held, with the
        // gap note last. For example, one renumbered customer alone gives "true" and that note on
        // a second line.
        reply << regained << goodsAdded << people.renumbered << how.renumbered << how.notTaken << gone << later;
        if (!gap.isEmpty())
            reply << gap;
        return reply.join(QLatin1Char('\n'));
    } catch (const ImportStop& stop) {
        return stop.reply;
    } catch (const std::exception&) {
        return QStringLiteral("false");
    }
}
