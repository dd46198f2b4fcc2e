/*
 * Keeps the documents of a package that could not be taken because a document they link to is not
 * here yet, and takes them in later. KeepHeld copies their rows, their customers and the list of
 * documents they wait for into a folder per sender, beside the database. ForgetHeldAgain drops
 * held copies when the same sender's documents come again in a package. TakeHeld goes over every
 * sender folder, imports its documents again, and forgets and reports those that went in. Only the
 * documents still linked to something missing stay held.
 */
#include "heldback.h"

#include "documents/redcopies.h"
#include "exchangebranch.h"
#include "exchangecustomers.h"
#include "exchangelinks.h"
#include "schema.h"
#include "sqltext.h"
#include "maintenance/tablefiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <optional>

namespace {
// The package files a held document keeps, and the column naming its
// document (none: the customers of the held documents, and their
// identities).
const QList<QPair<QString, QString>>& HeldFiles()
{
    // Order matters: maincheck comes before the two customer files, because KeepHeld picks their
    // rows by the customer ids of the held maincheck file already written in the same loop.
    static const QList<QPair<QString, QString>> files = {
        { QStringLiteral("maincheck"), QStringLiteral("id") },      { QStringLiteral("detailcheck"), QStringLiteral("checkid") },
        { kCheckOrigins, QStringLiteral("checkid") },              { kRedCopies, QStringLiteral("checkid") },
        { QStringLiteral("customer"), QString() },                 { kCustomerOrigins, QString() },
    };
    return files;
}

// One folder per database file, so two sets never share held documents.
QString HeldRoot(QSqlDatabase& db) { return HeldDocumentsFolder(db.databaseName()); }

// The subfolder is named by the sender's id alone; TakeHeld reads the name back as that number and
// passes over any folder whose name is not one.
QString SenderFolder(QSqlDatabase& db, qint64 sender) { return HeldRoot(db) + QStringLiteral("/") + QString::number(sender); }

// Attached under an alias while it lives (read and write), made when
// missing.
class Attach {
public:
    // The alias goes into the SQL as text, so it must be a plain identifier; the path goes as an
    // SQLite file URI, read-only when asked.
    Attach(QSqlDatabase& db, const QString& path, const QString& alias, bool readOnly) : m_db(db), m_alias(alias)
    {
        RunSql(db, QStringLiteral("ATTACH DATABASE ? AS %1").arg(alias), { SqliteFileUri(path, readOnly) });
    }
    ~Attach()
    {
        // A failed detach is not checked; two Attach objects in one scope are detached in reverse
        // order of attaching.
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("DETACH DATABASE %1").arg(m_alias));
    }

private:
    QSqlDatabase& m_db;
    QString m_alias;
};

bool HasTable(QSqlDatabase& db, const QString& alias, const QString& table)
{
    // A held file just made by attaching is empty and has no table, so callers create or skip it.
    QSqlQuery q = RunSql(db, QStringLiteral("select count(*) from %1.sqlite_master where type='table' and name=?").arg(alias), { table });
    return q.next() && q.value(0).toLongLong() > 0;
}

QStringList ColumnsOf(QSqlDatabase& db, const QString& alias, const QString& table)
{
    QStringList names;
    // Column 1 of table_info is the name; names are lowercased so that the package's and the held
    // file's columns compare whatever their case.
    QSqlQuery q = RunSql(db, QStringLiteral("PRAGMA %1.table_info(%2)").arg(alias, SqlIdent(table)));
    while (q.next())
        names << q.value(1).toString().toLower();
    return names;
}

// An empty set gives an empty list, which would make "in ()", so callers return before calling it
// with no ids.
QString IdList(const QSet<qint64>& ids)
{
    QStringList texts;
    for (const qint64 id : ids)
        texts << QString::number(id);
    return texts.join(QLatin1Char(','));
}

// The held documents of ids (sender's ids) go from the sender's files.
void Forget(QSqlDatabase& db, const QString& folder, const QSet<qint64>& ids)
{
    if (ids.isEmpty())
        return;
    for (const auto& [table, column] : HeldFiles()) {
        const QString path = QDir(folder).filePath(TableFileName(table));
        // Customer files have no document column: customers are never forgotten with a document,
        // and a file not written yet is skipped.
        if (column.isEmpty() || !QFileInfo::exists(path))
            continue;
        Attach held(db, path, QStringLiteral("heldk"), false);
        if (HasTable(db, QStringLiteral("heldk"), table))
            RunSql(db, QStringLiteral("delete from heldk.%1 where %2 in (%3)").arg(SqlIdent(table), column, IdList(ids)));
    }
}

// A package whose maincheck file is closed gives no ids, and Forget then does nothing.
QSet<qint64> IdsOf(PackageFile& headers)
{
    QSet<qint64> ids;
    if (headers.IsOpen())
        for (const QSqlRecord& header : headers.Rows())
            ids.insert(header.value(QStringLiteral("id")).toLongLong());
    return ids;
}
} // namespace

// The documents of a sender's new package, by the sender's ids, leave that sender's held files;
// nothing happens when the sender has no folder.
void ForgetHeldAgain(QSqlDatabase& db, qint64 sender, PackageFile& headers)
{
    const QString folder = SenderFolder(db, sender);
    if (QFileInfo::exists(folder))
        Forget(db, folder, IdsOf(headers));
}

void KeepHeld(QSqlDatabase& db, qint64 sender, PackageFile& headers, const QSet<qint64>& ids)
{
    if (ids.isEmpty() || !headers.IsOpen())
        return;
    const QString folder = SenderFolder(db, sender);
    QDir().mkpath(folder);
    const QString from = QFileInfo(headers.Path()).absolutePath();
    // Old copies go first so that the new copy replaces all of an earlier copy's rows, not only
    // those with the same key; detail lines of an earlier copy would otherwise stay.
    Forget(db, folder, ids);
    // What they wait for, by how the reply names it: the documents of the
    // package they name.
    QSet<qint64> waited;
    {
        Attach package(db, headers.Path(), QStringLiteral("heldp"), true);
        Attach held(db, QDir(folder).filePath(QStringLiteral("waitfor.db")), QStringLiteral("heldk"), false);
        RunSql(db, QStringLiteral("create table if not exists heldk.waitfor (id INTEGER PRIMARY KEY, label TEXT)"));
        // The package rows named by any held document's ysdjid or pjdid; the union names each
        // waited-for document once.
        QSqlQuery q = RunSql(db, QStringLiteral("select n.id, n.number, n.djtype from heldp.maincheck n where n.id in "
                                                "(select ysdjid from heldp.maincheck where id in (%1) union select pjdid from heldp.maincheck where id in (%1))")
                                     .arg(IdList(ids)));
        // Rows are read to the end and the query is finished before writing, so the select is not
        // still open while the same connection inserts.
        QList<QVariantList> rows;
        while (q.next()) {
            rows << QVariantList { q.value(0), DocumentLabel(q.value(1), q.value(2)) };
            waited.insert(q.value(0).toLongLong());
        }
        q.finish();
        for (const QVariantList& row : rows)
            RunSql(db, QStringLiteral("insert or replace into heldk.waitfor (id, label) values (?, ?)"), row);
    }
    for (const auto& [table, column] : HeldFiles()) {
        const QString source = QDir(from).filePath(TableFileName(table));
        if (!QFileInfo::exists(source))
            continue;
        Attach package(db, source, QStringLiteral("heldp"), true);
        Attach held(db, QDir(folder).filePath(TableFileName(table)), QStringLiteral("heldk"), false);
        if (!HasTable(db, QStringLiteral("heldp"), table))
            continue;
        // A held file gets its table from the package's own definition the first time.
        if (!HasTable(db, QStringLiteral("heldk"), table))
            RunSql(db, CopyTableSql(db, QStringLiteral("heldp"), table, QStringLiteral("heldk"), table));
        // Only columns both sides have are copied, so a package with more or fewer columns than
        // the held file still goes in.
        const QStringList there = ColumnsOf(db, QStringLiteral("heldp"), table);
        QStringList columns;
        for (const QString& c : ColumnsOf(db, QStringLiteral("heldk"), table))
            if (there.contains(c))
                columns << SqlIdent(c);
        const QString list = columns.join(QLatin1Char(','));
        // The customers of the held documents, as the package has them;
        // the origins of theirs and of those they wait for (a document this
        // site made comes back known by its origin only).
        const QString where = column.isEmpty()
            ? QStringLiteral("%1 in (select customerid from heldk2.maincheck)")
                  .arg(table == kCustomerOrigins ? QStringLiteral("customerid") : QStringLiteral("id"))
            : QStringLiteral("%1 in (%2)").arg(column, IdList(table == kCheckOrigins ? ids + waited : ids));
        // The held maincheck file is attached read-only, and only for the customer files.
        std::optional<Attach> documents;
        if (column.isEmpty())
            documents.emplace(db, QDir(folder).filePath(TableFileName(QStringLiteral("maincheck"))), QStringLiteral("heldk2"), true);
        RunSql(db, QStringLiteral("insert or replace into heldk.%1 (%2) select %2 from heldp.%1 where %3").arg(SqlIdent(table), list, where));
    }
}

QStringList TakeHeld(QSqlDatabase& db, const DocumentImport& base)
{
    QStringList reply;
    QDir root(HeldRoot(db));
    if (!root.exists())
        return reply;
    // Each sender is handled apart: a failure for one leaves its files and moves on to the next.
    for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 sender = name.toLongLong(&ok);
        if (!ok)
            continue;
        const QString folder = root.filePath(name);
        QSet<qint64> waiting;
        QHash<qint64, QString> labels;
        DocumentImport how;
        {
            // These files are scoped so they are closed before Forget attaches the same files to
            // write them.
            PackageFile headers(folder, QStringLiteral("maincheck"));
            PackageFile lines(folder, QStringLiteral("detailcheck"));
            PackageFile customers(folder, QStringLiteral("customer"));
            PackageFile customerOrigins(folder, kCustomerOrigins);
            PackageFile origins(folder, kCheckOrigins);
            PackageFile redCopies(folder, kRedCopies);
            // Without the required columns the sender is skipped and its files stay as they are.
            if (!headers.Check({ QStringLiteral("id"), QStringLiteral("number"), QStringLiteral("djtype") }) || !lines.Check({ QStringLiteral("checkid") }))
                continue;
            if (customers.Exists())
                customers.Check({ QStringLiteral("id"), QStringLiteral("number") });
            if (customerOrigins.Exists())
                customerOrigins.Check({ QStringLiteral("siteid"), QStringLiteral("sourceid"), QStringLiteral("customerid") });
            if (origins.Exists())
                origins.Check({ QStringLiteral("storeid"), QStringLiteral("sourceid"), QStringLiteral("checkid") });
            if (redCopies.Exists())
                redCopies.Check({ QStringLiteral("checkid"), QStringLiteral("originalid") });
            for (const QSqlRecord& header : headers.Rows()) {
                const qint64 id = header.value(QStringLiteral("id")).toLongLong();
                waiting.insert(id);
                labels.insert(id, DocumentLabel(header.value(QStringLiteral("number")), header.value(QStringLiteral("djtype"))));
            }
            if (waiting.isEmpty())
                continue;
            {
                // This shadows the set of the same name; the labels it reads tell ImportDocuments
                // what each held document waits for.
                PackageFile waiting(folder, QStringLiteral("waitfor"));
                if (waiting.Check({ QStringLiteral("id"), QStringLiteral("label") }))
                    for (const QSqlRecord& w : waiting.Rows())
                        how.waitingFor.insert(w.value(QStringLiteral("id")).toLongLong(), w.value(QStringLiteral("label")).toString());
            }
            how.packageFault = base.packageFault;
            how.sender = sender;
            how.here = base.here;
            how.session = base.session;
            how.redCopies = &redCopies;
            how.suffix = base.suffix;
            // A branch's documents take the suffix of its store number, trimmed, or the sender id
            // as text when the store has no number.
            if (sender != kHeadOfficeSite) {
                how.stores = BranchStoresHere(db, sender);
                QSqlQuery q = RunSql(db, QStringLiteral("select number from store where id=?"), { sender });
                how.suffix = q.next() && !q.value(0).toString().trimmed().isEmpty() ? q.value(0).toString().trimmed() : QString::number(sender);
            }
            try {
                // Their customers were taken with their package: found
                // again by identity (one gone since comes again).
                CustomerImport people;
                people.sender = sender;
                people.here = base.here;
                people.suffix = how.suffix;
                people.mapOnly = true;
                ImportCustomers(db, customers, customerOrigins, people);
                how.customers = people.local;
                ImportDocuments(db, headers, lines, origins, how);
            } catch (const ImportStop&) {
                // An import that stops keeps all of this sender's documents held for the next try.
                continue; // they wait on
            }
        }
        // Example: waiting {5, 7}, linkHeld {7}: 5 is forgotten and reported, and 7 stays held
        // with its files.
        QSet<qint64> taken = waiting;
        taken.subtract(how.linkHeld);
        Forget(db, folder, taken);
        QList<qint64> order(taken.begin(), taken.end());
        // Sorted so the reply names the documents in order of their ids.
        std::sort(order.begin(), order.end());
        for (const qint64 id : order)
            reply << QStringLiteral("单据%1此前没有导入，它关联的单据现已在本处，已导入。").arg(labels.value(id));
        // The renumbering notes of the import follow the lines on taken documents.
        reply << how.renumbered;
    }
    return reply;
}
