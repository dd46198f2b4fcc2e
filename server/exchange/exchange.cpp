/*
 * Writes the tables of an exchange package into a folder and reads them back at import. Export
 * choices arrive as one text of name=value items; ExportRecordsAndDocuments turns them into
 * selections over customerbl, maincheck and detailcheck, each written as its own table file, with
 * the customers those rows name merged into one customer file. Watermarks kept in systemset give
 * the lowest id a "new" export takes. On import, PackageFile opens one table file read-only and
 * checks it before any row is read, bounding what its rows hold in memory; AttachedPackage instead
 * attaches a file to the account set for SQL across both.
 */
#include "exchange.h"
#include "checkorigins.h"
#include "exchangelinks.h"
#include "packagerows.h"
#include "maintenance/tablefiles.h"

#include "records/wholetransaction.h"
#include "writers/changeddrafts.h"
#include "schema.h"
#include "sqltext.h"
#include "textfuncs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

ExportChoices::ExportChoices(const QString& text)
{
    // Items are split on "|"; an item with no "=", or with "=" first, has no name and is skipped.
    for (const QString& item : SplitString(text, QStringLiteral("|"))) {
        const int eq = item.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        // Names are lowercased so lookups ignore case, and the first item of a name wins:
        // "A=1|a=2" keeps 1.
        const QString name = item.left(eq).toLower();
        if (!m_values.contains(name))
            m_values.insert(name, item.mid(eq + 1));
    }
}

// A choice is on only when its value is exactly "true", case kept: "CheckBox6=True" is off, and a
// name never given reads empty, so off.
bool ExportChoices::On(const QString& key) const { return m_values.value(key.toLower()) == QLatin1String("true"); }

QString ExportChoices::Value(const QString& key) const { return m_values.value(key.toLower()); }

// Reads each named watermark of group from systemset and inserts a row with value 0 for each one
// missing, all inside one transaction. Returns the values by name.
QHash<QString, QString> SeedWatermarks(QSqlDatabase& db, const QString& group, const QStringList& names)
{
    QHash<QString, QString> values;
    WriteTransaction tx(db);
    for (const QString& name : names) {
        QSqlQuery q = RunSql(db, QStringLiteral("select f_value from systemset where mkey=? and name=?"), { group, name });
        if (q.next()) {
            values.insert(name, q.value(0).toString());
            continue;
        }
        // The select is closed before NewSystemsetId and the insert run on the same connection.
        q.finish();
        const qint64 id = NewSystemsetId(db);
        RunSql(db, QStringLiteral("insert into systemset (id, mkey, name, f_value) values (?, ?, ?, '0')"), { id, group, name });
        values.insert(name, QStringLiteral("0"));
    }
    tx.Commit();
    return values;
}

// The trimmed text must parse as a whole integer: " 42 " gives 42, while "", "4.2" or "x" throw
// RecordError naming the value, since toLongLong would otherwise give 0 and select from id 0.
qint64 WatermarkId(const QString& value)
{
    bool ok = false;
    const qint64 id = value.trimmed().toLongLong(&ok);
    if (!ok)
        throw RecordError(QStringLiteral("导出标识不是整数：%1").arg(value));
    return id;
}

// Adds the customer rows matching where to the package's customer file. An existing file is
// attached under a fresh alias and the rows go in with INSERT OR REPLACE inside a transaction, so
// a row whose key is already in the file replaces it. If attaching or copying throws RecordError,
// the transaction is rolled back, the file detached, and a new file is written instead.
void MergeCustomerFile(QSqlDatabase& db, const QString& folder, const QString& where, const QVariantList& binds)
{
    const QString path = QDir(folder).filePath(TableFileName(QStringLiteral("customer")));
    if (QFileInfo::exists(path)) {
        const QString alias = QStringLiteral("cm_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
        // Cleanup runs through this query, whose failures are not checked, rather than through
        // RunSql, whose failures throw.
        QSqlQuery run(db);
        bool attached = false;
        bool begun = false;
        try {
            RunSql(db, QStringLiteral("ATTACH DATABASE ? AS %1").arg(alias), { SqliteFileUri(path, false) });
            attached = true;
            RunSql(db, QStringLiteral("BEGIN"));
            begun = true;
            RunSql(db, QStringLiteral("INSERT OR REPLACE INTO %1.customer SELECT * FROM main.customer WHERE %2").arg(alias, where), binds);
            RunSql(db, QStringLiteral("COMMIT"));
            // Cleared once committed, so a failing DETACH does not issue a ROLLBACK with no
            // transaction open.
            begun = false;
            RunSql(db, QStringLiteral("DETACH DATABASE %1").arg(alias));
            return;
        } catch (const RecordError&) {
            if (begun)
                run.exec(QStringLiteral("ROLLBACK"));
            if (attached)
                run.exec(QStringLiteral("DETACH DATABASE %1").arg(alias));
        }
    }
    // No file yet, or one the rows cannot be merged into: a new file.
    WriteTableFile(db, QStringLiteral("customer"), folder, where, binds);
}

// Counts first, so no customer file is made or touched when named selects nobody.
void MergeCustomersNamed(QSqlDatabase& db, const QString& folder, const QString& named, const QVariantList& binds)
{
    QSqlQuery q = RunSql(db, QStringLiteral("select count(*) from customer where ") + named, binds);
    const bool any = q.next() && q.value(0).toLongLong() > 0;
    q.finish();
    if (any)
        MergeCustomerFile(db, folder, named, binds);
}

void ExportRecords(QSqlDatabase& db, const QString& folder, const ExportChoices& choices, const QStringList& keys,
                   const QString& watermark)
{
    // keys: all, new, period, from, to
    QString where;
    QVariantList binds;
    // With the "all" choice every customerbl row goes, and customer only when it has rows.
    if (choices.On(keys.at(0))) {
        WriteTableFile(db, QStringLiteral("customerbl"), folder);
        QSqlQuery q = RunSql(db, QStringLiteral("select count(*) from customer"));
        const bool any = q.next() && q.value(0).toLongLong() > 0;
        q.finish();
        if (any)
            WriteTableFile(db, QStringLiteral("customer"), folder);
    }
    const bool recent = choices.On(keys.at(1));
    const bool period = choices.On(keys.at(2));
    // Mode 0 is the "new" choice and mode 1 the "period" choice; both may be on, and each writes
    // its own selection.
    for (int mode = 0; mode < 2; ++mode) {
        if (mode == 0 && !recent)
            continue;
        if (mode == 1 && !period)
            continue;
        if (mode == 0) {
            where = QStringLiteral("id>=?");
            // With watermark "120" the new mode takes the customerbl rows with id>=120.
            binds = { WatermarkId(watermark) };
        } else {
            where = QStringLiteral("jcrq>=? and jcrq<=?");
            // The period's bounds are the texts of keys 3 and 4, compared with jcrq as given.
            binds = { choices.Value(keys.at(3)), choices.Value(keys.at(4)) };
        }
        WriteTableFile(db, QStringLiteral("customerbl"), folder, where, binds);
        // The customers of the chosen records, selected by the records
        // themselves however many there are.
        MergeCustomersNamed(db, folder, QStringLiteral("id in (select customerid from customerbl where ") + where + QStringLiteral(")"), binds);
    }
}

// A document is this site's own when no checkorigin row of a real site (storeid>=0) names it; the
// -1 row marks documents held before origins were kept and does not count. A red copy whose
// original has such a row is left out too.
QString OwnDocumentsOnly()
{
    // A red copy goes with its original: one made here of a document taken
    // in reverses the maker's document and is the maker's to send.
    return QStringLiteral("not exists (select 1 from checkorigin co where co.checkid=maincheck.id and co.storeid>=0) "
                          "and not exists (select 1 from redcopy rc join checkorigin ro on ro.checkid=rc.originalid and ro.storeid>=0 "
                          "where rc.checkid=maincheck.id)");
}

// Keys 0 to 2 are the "new", "all" and "period" choices, tried in that order; each one that is on
// writes its own selection.
void ExportDocuments(QSqlDatabase& db, const QString& folder, const ExportChoices& choices, const QStringList& keys,
                     const QString& watermark, const QString& newOnly)
{
    // keys: new, all, period, from, to
    for (int mode = 0; mode < 3; ++mode) {
        if (!choices.On(keys.at(mode)))
            continue;
        // "All" with no newOnly filter writes the whole tables, origins and red copies without
        // building a selection.
        if (mode == 1 && newOnly.isEmpty()) {
            WriteTableFile(db, QStringLiteral("maincheck"), folder);
            WriteTableFile(db, QStringLiteral("detailcheck"), folder);
            WriteTableFile(db, QStringLiteral("customer"), folder);
            ExportCheckOrigins(db, folder, QString(), {});
            ExportRedCopies(db, folder, QString(), {});
            continue;
        }
        QString where;
        QVariantList binds;
        if (mode == 0) {
            where = QStringLiteral("id>=?");
            binds = { WatermarkId(watermark) };
            // With them the drafts changed since they went.
            if (!newOnly.isEmpty()) {
                QStringList changed;
                for (const qint64 id : ChangedDocuments(db))
                    changed << QString::number(id);
                if (!changed.isEmpty())
                    where = QStringLiteral("(id>=? or id in (%1))").arg(changed.join(QLatin1Char(',')));
            }
        } else if (mode == 1) {
            where = QStringLiteral("1=1");
        } else {
            where = QStringLiteral("rq>=? and rq<=?");
            binds = { choices.Value(keys.at(3)), choices.Value(keys.at(4)) };
        }
        // Whichever documents are chosen, a site that offers its own
        // offers no other site's: a relay would bring a change by a second,
        // stale path.
        if (!newOnly.isEmpty())
            where += QStringLiteral(" and ") + newOnly;
        where = WithLinkedDocuments(where, &binds);
        WriteTableFile(db, QStringLiteral("maincheck"), folder, where, binds);
        ExportCheckOrigins(db, folder, where, binds);
        ExportRedCopies(db, folder, where, binds);
        // The lines of the chosen documents and the customers they name,
        // selected by the documents themselves however many there are.
        const QString chosen = QStringLiteral("(select id from maincheck where ") + where + QStringLiteral(")");
        // Lines are chosen through the documents' selection, so they match it exactly, and binds
        // are reused unchanged.
        WriteTableFile(db, QStringLiteral("detailcheck"), folder, QStringLiteral("checkid in ") + chosen, binds);
        // A sale names its introducer, a customer too.
        MergeCustomersNamed(db, folder,
                            QStringLiteral("id in (select customerid from maincheck where %1) or id in (select jsrid from maincheck where %1)").arg(where),
                            binds + binds);
        // Those waiting to go again that this package carried, in any mode.
        if (QStringList waiting; !newOnly.isEmpty()) {
            // The changed drafts are read again, and only those that this mode's selection
            // actually matched go to ForgetSentChanges; a changed draft outside the period stays
            // waiting for a later export.
            for (const qint64 id : ChangedDocuments(db))
                waiting << QString::number(id);
            // With nothing waiting, this mode ends here and the loop goes on to the next mode.
            if (waiting.isEmpty())
                continue;
            QSet<qint64> carried;
            // The ids are written in as text, so binds still line up with the placeholders of
            // where.
            QSqlQuery q = RunSql(db, QStringLiteral("select id from maincheck where id in (%1) and (%2)").arg(waiting.join(QLatin1Char(',')), where), binds);
            while (q.next())
                carried.insert(q.value(0).toLongLong());
            q.finish();
            ForgetSentChanges(db, carried);
        }
    }
}

void ExportRecordsAndDocuments(QSqlDatabase& db, const QString& folder, const ExportChoices& choices, const QStringList& recordDates,
                               const QString& recordMark, const QStringList& documentKeys, const QString& documentMark,
                               const QString& newOnly)
{
    // Records go only when CheckBox6 is on, with RadioButton12 to 14 as their all, new and period
    // keys, followed by recordDates' from and to. Documents are always considered, each mode by
    // its own key.
    if (choices.On(QStringLiteral("CheckBox6")))
        ExportRecords(db, folder, choices,
                      QStringList { QStringLiteral("RadioButton12"), QStringLiteral("RadioButton13"), QStringLiteral("RadioButton14") } + recordDates,
                      recordMark);
    ExportDocuments(db, folder, choices, documentKeys, documentMark, newOnly);
}

// Reads schema/business.sql once per process, under a mutex, and keeps for each lowercased table
// the columns whose line ends with "-- memo". A table's lines run from its CREATE TABLE line to
// the next line starting with ")". If the file cannot be opened, nothing is cached and read stays
// false, so the next call tries again; an unknown table gives an empty list.
QStringList MemoColumns(const QString& table)
{
    static QMutex mutex;
    static QHash<QString, QStringList> memos;
    static bool read = false;
    QMutexLocker lock(&mutex);
    if (!read) {
        QFile file(QDir(ScriptDir()).filePath(QStringLiteral("schema/business.sql")));
        if (file.open(QIODevice::ReadOnly)) {
            QString current;
            for (const QString& raw : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
                const QString line = raw.trimmed();
                if (line.startsWith(QLatin1String("CREATE TABLE "), Qt::CaseInsensitive)) {
                    // "CREATE TABLE " is 13 characters long: "CREATE TABLE customer(id INTEGER"
                    // gives customer, and "CREATE TABLE Subject (" gives subject.
                    current = line.mid(13).section(QLatin1Char(' '), 0, 0).section(QLatin1Char('('), 0, 0).toLower();
                    continue;
                }
                if (!current.isEmpty() && line.endsWith(QLatin1String("-- memo")))
                    memos[current] << line.section(QLatin1Char(' '), 0, 0).toLower();
                if (line.startsWith(QLatin1Char(')')))
                    current.clear();
            }
            read = true;
        }
    }
    return memos.value(table.toLower());
}

// Only records whether the table's file is there; nothing is opened until Check.
PackageFile::PackageFile(const QString& folder, const QString& table)
    : m_table(table.toLower()), m_path(QDir(folder).filePath(TableFileName(table)))
{
    m_exists = QFileInfo(m_path).isFile();
}

PackageFile::~PackageFile()
{
    // Nothing to release when Check never ran; otherwise its private connection is closed and
    // removed, including one that failed to open.
    if (m_connection.isEmpty())
        return;
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
}

// Opens the file once, read-only, on a connection of its own named by a fresh UUID. It keeps the
// file open only if the integrity check says ok, the table has columns, and every column asked for
// is present, ignoring case. The first call fixes the answer: later calls return it without
// checking their columns, and a failed first call stays failed.
bool PackageFile::Check(const QStringList& columns)
{
    if (!m_exists)
        return false;
    if (m_connection.isEmpty()) {
        m_connection = QStringLiteral("package-") + QUuid::createUuid().toString(QUuid::Id128);
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        d.setDatabaseName(m_path);
        d.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!d.open())
            return false;
        QSqlQuery q(d);
        if (!q.exec(QStringLiteral("PRAGMA integrity_check")) || !q.next() || q.value(0).toString() != QLatin1String("ok"))
            return false;
        q.finish();
        QStringList present;
        if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(SqlIdent(m_table))))
            return false;
        while (q.next())
            present << q.value(1).toString().toLower();
        if (present.isEmpty())
            return false;
        for (const QString& column : columns)
            if (!present.contains(column.toLower()))
                return false;
        m_open = true;
    }
    return m_open;
}

namespace {
// About what a row read into memory takes.
qint64 HeldSize(const QSqlRecord& row)
{
    // A row counts 64, plus 48 per field, plus two bytes per text character and the bytes of a
    // blob: an integer and the text "abc" count 64+48+48+6=166.
    qint64 size = 64;
    for (int i = 0; i < row.count(); ++i) {
        const QVariant v = row.value(i);
        size += 48;
        if (v.typeId() == QMetaType::QString)
            size += v.toString().size() * 2;
        else if (v.typeId() == QMetaType::QByteArray)
            size += v.toByteArray().size();
    }
    return size;
}
} // namespace

// Reads the rows matching where, in rowid order, into memory, and reads none if Check has not
// succeeded. Prepare or exec failures throw the driver's text. Once the running HeldSize total
// passes kPackageRowsHeldAtMost, TooLargeRefusal is thrown, naming the file.
QList<QSqlRecord> PackageFile::Rows(const QString& where, const QVariantList& binds)
{
    QList<QSqlRecord> rows;
    if (!m_open)
        return rows;
    QSqlDatabase d = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(d);
    q.setForwardOnly(true);
    QString sql = QStringLiteral("select * from %1").arg(SqlIdent(m_table));
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where;
    sql += QStringLiteral(" order by rowid");
    if (!q.prepare(sql))
        throw RecordError(q.lastError().text());
    for (const QVariant& v : binds)
        q.addBindValue(v);
    if (!q.exec())
        throw RecordError(q.lastError().text());
    qint64 held = 0;
    while (q.next()) {
        rows << q.record();
        held += HeldSize(rows.constLast());
        if (held > kPackageRowsHeldAtMost)
            throw RecordError(TooLargeRefusal(m_path));
    }
    return rows;
}

// Groups rowids by the integer value of column, each list in rowid order: values 7, 9, 7 in rows
// 1, 2, 3 give {7: [1, 3], 9: [2]}. A null or non-numeric value counts as 0.
QHash<qint64, QVariantList> PackageFile::RowidsBy(const QString& column)
{
    QHash<qint64, QVariantList> rowids;
    if (!m_open)
        return rowids;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select rowid, %1 from %2 order by rowid").arg(SqlIdent(column), SqlIdent(m_table))))
        throw RecordError(q.lastError().text());
    while (q.next())
        rowids[q.value(1).toLongLong()].append(q.value(0));
    return rowids;
}

void MoveOpeningSubject(QSqlDatabase& db, const QString& name, double amount)
{
    // A zero amount runs no statement; any other amount is added to both qcmoney and ljmoney of
    // the subject with that name.
    if (amount != 0)
        RunSql(db, QStringLiteral("update subject set qcmoney=qcmoney+?, ljmoney=ljmoney+? where name=?"), { amount, amount, name });
}

// Copies fields into row by lowercased name. It skips those in skipped, any the target lacks and,
// under memoRule, a memo column whose value is empty, so the target keeps its own. A field named
// use is never copied as itself; with useToYt it goes to yt when the target has that column.
void CopyPackageRow(RecordRow& row, const QSqlRecord& from, const QStringList& skipped, bool memoRule, bool useToYt)
{
    const QStringList memos = memoRule ? MemoColumns(row.Table()) : QStringList();
    for (int i = 0; i < from.count(); ++i) {
        const QString name = from.fieldName(i).toLower();
        if (skipped.contains(name, Qt::CaseInsensitive))
            continue;
        const QVariant value = from.value(i);
        if (name == QLatin1String("use")) {
            if (useToYt && row.HasColumn(QStringLiteral("yt")))
                row.Set(QStringLiteral("yt"), value);
            continue;
        }
        if (!row.HasColumn(name))
            continue;
        if (memos.contains(name) && value.toString().isEmpty())
            continue;
        row.Set(name, value);
    }
}

AttachedPackage::AttachedPackage(QSqlDatabase& db, const QString& path, const QString& alias, bool readOnly) : m_db(db), m_alias(alias)
{
    // The file stays attached under alias for the object's lifetime, read-only when readOnly is
    // set.
    RunSql(m_db, QStringLiteral("ATTACH DATABASE ? AS %1").arg(m_alias), { SqliteFileUri(path, readOnly) });
}

AttachedPackage::~AttachedPackage()
{
    QSqlQuery q(m_db);
    // Read inside a whole import's transaction, it stays until that ends.
    if (!q.exec(QStringLiteral("DETACH DATABASE %1").arg(m_alias)))
        WholeTransaction::DetachLater(m_db, m_alias);
}

// Lists the columns of the attached table that main's table also has, in the attached file's order
// and quoted, for an insert-select between the two. When no column is shared, including when
// either table is missing, it throws RecordError.
QString SharedColumns(QSqlDatabase& db, const QString& alias, const QString& table)
{
    QStringList local;
    QSqlQuery q = RunSql(db, QStringLiteral("PRAGMA main.table_info(%1)").arg(SqlIdent(table)));
    while (q.next())
        local << q.value(1).toString().toLower();
    q.finish();
    QStringList shared;
    q = RunSql(db, QStringLiteral("PRAGMA %1.table_info(%2)").arg(alias, SqlIdent(table.toLower())));
    while (q.next())
        if (local.contains(q.value(1).toString().toLower()))
            shared << SqlIdent(q.value(1).toString());
    q.finish();
    if (shared.isEmpty())
        throw RecordError(QStringLiteral("没有表：%1").arg(table));
    return shared.join(QLatin1Char(','));
}

// Joins the trimmed number and name with a space, leaving out an empty one: (" 12 ", "") gives
// "12".
QString RecordLabel(const QVariant& number, const QVariant& name)
{
    QStringList parts;
    for (const QVariant& part : { number, name })
        if (!part.toString().trimmed().isEmpty())
            parts << part.toString().trimmed();
    return parts.join(QLatin1Char(' '));
}

QString PackageRefusal(const QString& what, QStringList named, int count, const QString& unit, const QString& todo)
{
    if (count == 0)
        return QString();
    if (count > kRefusalNamesAtMost)
        named << QStringLiteral("……共%1%2").arg(count).arg(unit);
    return QStringList { what, named.join(QLatin1Char('\n')), todo }.join(QLatin1Char('\n'));
}
