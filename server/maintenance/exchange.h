#pragma once
// What the four exchange methods share: the selection text of the export
// windows, the watermark rows, the customer merge into a package file, the
// package files read by the imports and the rows copied from them.
#include <QHash>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "core/Urecord.h"

struct Session;

// The "name=value" items of an export window's selection, split at "|";
// names any case, a choice on only when its value is exactly "true".
class ExportChoices {
public:
    explicit ExportChoices(const QString& text);
    bool On(const QString& key) const;
    QString Value(const QString& key) const;

private:
    QHash<QString, QString> m_values;
};

// Seeds the missing watermark rows of a group with "0" in one transaction
// and answers each name's f_value. Throws RecordError.
QHash<QString, QString> SeedWatermarks(QSqlDatabase& db, const QString& group, const QStringList& names);
// The integer of a watermark value (a bound key, never pasted).
qint64 WatermarkId(const QString& value);

// Writes folder/customer.db from the customers matching where, merged by id
// into the file already there, or as a new file when there is none.
void MergeCustomerFile(QSqlDatabase& db, const QString& folder, const QString& where, const QVariantList& binds);
// The customers a selection reaches, from their ids: "id in (…)" for at
// most 1000 ids counted, every customer above. Merged when any row matches.
void MergeCustomersOf(QSqlDatabase& db, const QString& folder, const QVariantList& ids, int counted);

// The records (rule of the export windows' record choice) and documents of
// a selection with their customers and lines. Keys: the radio buttons of
// all / new / period and the two date keys of the period.
void ExportRecords(QSqlDatabase& db, const QString& folder, const ExportChoices& choices, const QStringList& keys,
                   const QString& watermark);
void ExportDocuments(QSqlDatabase& db, const QString& folder, const ExportChoices& choices, const QStringList& keys,
                     const QString& watermark);
// Both export windows: the records when "CheckBox6" is on (buttons 12, 13
// and 14, the period between the two recordDates keys), then the documents
// (documentKeys: new, all, period, from, to).
void ExportRecordsAndDocuments(QSqlDatabase& db, const QString& folder, const ExportChoices& choices, const QStringList& recordDates,
                               const QString& recordMark, const QStringList& documentKeys, const QString& documentMark);

// The text columns of a business table that hold free text, from the marks
// in the business schema script.
QStringList MemoColumns(const QString& table);

// One package file of intemp, read on a connection of its own, read only.
// Open checks the file (integrity, its table, the named columns); a missing
// file is not open and not damaged.
class PackageFile {
public:
    PackageFile(const QString& folder, const QString& table);
    ~PackageFile();
    PackageFile(const PackageFile&) = delete;
    PackageFile& operator=(const PackageFile&) = delete;
    bool Exists() const { return m_exists; }
    // Opens and checks; false when the file is damaged or lacks a column.
    bool Check(const QStringList& columns);
    bool IsOpen() const { return m_open; }
    QString Path() const { return m_path; }
    QList<QSqlRecord> Rows(const QString& where = QString(), const QVariantList& binds = {});
    // The rowids of the rows by the integer value of a column, read in one
    // pass: a package table has no index but its key, so rows of one value
    // are then fetched by rowid instead of by scanning the file each time.
    QHash<qint64, QVariantList> RowidsBy(const QString& column);

private:
    QString m_table;
    QString m_path;
    QString m_connection;
    bool m_exists = false;
    bool m_open = false;
};

// Copies a package row into a local row by column name. Skipped names (any
// case) are left; with memoRule an empty memo text keeps the local value.
// A package column "use" goes into yt when useToYt is set.

void CopyPackageRow(RecordRow& row, const QSqlRecord& from, const QStringList& skipped, bool memoRule, bool useToYt);

// Attaches a package file read only under an alias for a bulk copy, and
// detaches it again.
class AttachedPackage {
public:
    AttachedPackage(QSqlDatabase& db, const QString& path, const QString& alias);
    ~AttachedPackage();

private:
    QSqlDatabase& m_db;
    QString m_alias;
};
// The column list both the package table and the local table have, quoted.
QString SharedColumns(QSqlDatabase& db, const QString& alias, const QString& table);

// Goods, employees, subjects and stores of a head-office package (table
// and file) against the branch's own, before anything is written: empty when
// the package may be merged by id, else the refusal naming the records the
// branch added itself that package rows of other records would take over.
QString RecordsOfTheBranch(QSqlDatabase& db, const QList<QPair<QString, PackageFile*>>& packages);
// Inside the caller's transaction: the rows of a table of a package,
// attached under alias, counted as taken in from head office.
void MarkRecordsTakenIn(QSqlDatabase& db, const QString& alias, const QString& table);
// At the head office, in a transaction of its own: every record of those
// tables is head office's, so a branch made from its backup knows them.
void MarkHeadOfficeRecords(QSqlDatabase& db, const QStringList& tables);

// Before anything is written: the refusal naming the package customers
// whose numbers customers of other names hold here, else empty.
QString CustomersOfOtherPeople(QSqlDatabase& db, PackageFile& customers);
// A branch's export, in a transaction of its own: once the branch has named
// its store, the customer prefixes that are still the shipped ones get the
// store's number after them, so that its new customers take numbers of its
// own.
void BranchNumbering(QSqlDatabase& db);

// The order of head-office packages. The head office stamps a package with
// the number of its export, after the package's files are written; a branch
// answers the refusal for a package (its file "systemset") older than the
// last one it applied, else empty, and keeps the stamp of a package it
// applies (in a transaction of its own, before the package's rows).
// The head office's stamp also carries the chain key (made at its first
// export) and seals the package (chainidentity.h); a branch takes the key
// as it keeps the stamp.
void StampHeadOfficePackage(QSqlDatabase& db, const QString& folder);
QString OlderPackage(QSqlDatabase& db, PackageFile& stamp);
void KeepPackageStamp(QSqlDatabase& db, PackageFile& stamp);
// The same order for the packages of a branch at head office, kept per
// branch (by its store): the branch writes its settings file (the rows of
// where) with its stamp and chain key and seals the package.
void StampBranchPackage(QSqlDatabase& db, const QString& folder, const QString& where, const QVariantList& binds);
QString OlderBranchPackage(QSqlDatabase& db, PackageFile& stamp, qint64 branch);
void KeepBranchPackageStamp(QSqlDatabase& db, PackageFile& stamp, qint64 branch);

// An import that stops with a reply of its own (the rows committed before
// it stay).
struct ImportStop {
    QString reply;
};

// Medical records matched by customer number and examination date; a
// record of an unknown customer is passed over. One transaction each.
void ImportRecords(QSqlDatabase& db, PackageFile& records);

// Documents taken in from another site are kept with where they came from:
// the site (a branch by the id of its store, the head office as 0) and the
// document's id there. That pair, not the number, tells whether a document
// has come before.
constexpr qint64 kHeadOfficeSite = 0;
const QString kCheckOrigins = QStringLiteral("checkorigin");
// Makes the table in an account set made before it (in a transaction of its
// own), with every document already here counted as held before.
void EnsureCheckOrigins(QSqlDatabase& db);
// Inside the caller's transaction: the origins are forgotten and every
// document now here counts as held before origins were kept (the row of site
// -1 keeps the highest such id). Those documents may be copies taken in
// earlier, known then by number, type, date and amount.
void ResetCheckOrigins(QSqlDatabase& db);
// The origins of the documents a package holds: the rows of the set's table
// for the documents that match where (every one when where is empty),
// written as "checkorigin.db" when there are any.
void ExportCheckOrigins(QSqlDatabase& db, const QString& folder, const QString& where, const QVariantList& binds);

struct DocumentImport {
    // The text the import stops with when a document's customer or lines
    // cannot be found in the package.
    QString packageFault;
    // The site that sent the package, and this one (-1 for a branch that has
    // not named its store).
    qint64 sender = kHeadOfficeSite;
    qint64 here = -1;
    // A number that another document holds here is taken as number + "-" +
    // suffix; every such renumbering is listed.
    QString suffix;
    QStringList renumbered;
    // Documents the method holds back before the import (by package id,
    // with the reason), and every document not taken with why.
    QHash<qint64, QString> held;
    QStringList notTaken;
    // The session a copy here of a document the sender reversed is reversed
    // in (none: such a copy is only listed).
    Session* session = nullptr;
};
// Documents with their lines, as drafts (orders keep their flag), under new
// ids and with their customer mapped by number. A document that came before
// (or this site's own) is passed over. One transaction each.
void ImportDocuments(QSqlDatabase& db, PackageFile& headers, PackageFile& lines, PackageFile& customers, PackageFile& origins,
                     DocumentImport& how);

// How many records a refusal of a package names before it counts the rest.
constexpr int kRefusalNamesAtMost = 10;
// The refusal of a whole package: what is wrong, the records named (at most
// kRefusalNamesAtMost of count, then "……共<count><unit>"), what to do; empty
// when count is 0.
QString PackageRefusal(const QString& what, QStringList named, int count, const QString& unit, const QString& todo);
