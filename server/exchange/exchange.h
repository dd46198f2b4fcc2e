#pragma once
// What the four exchange methods share: the selection text of the export
// windows, the watermark rows, the customer merge into a package file, the
// package files read by the imports and the rows copied from them.
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "records/Urecord.h"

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
// The customers a selection names ("id in (select …)"), merged into
// folder/customer.db when any matches.
void MergeCustomersNamed(QSqlDatabase& db, const QString& folder, const QString& named, const QVariantList& binds);

// The records (rule of the export windows' record choice) and documents of
// a selection with their customers and lines. Keys: the radio buttons of
// all / new / period and the two date keys of the period.
void ExportRecords(QSqlDatabase& db, const QString& folder, const ExportChoices& choices, const QStringList& keys,
                   const QString& watermark);
// A package's lines are those of its documents and its customers those
// they name, never the whole table. newOnly (a condition on maincheck, empty
// for none) narrows the documents of every choice (new, all, a period): a
// site offers its own only.
void ExportDocuments(QSqlDatabase& db, const QString& folder, const ExportChoices& choices, const QStringList& keys,
                     const QString& watermark, const QString& newOnly = QString());
// The newOnly of a site that offers its own documents only: none it took in
// from another site (those go back to no one; their maker offers them).
QString OwnDocumentsOnly();
// Both export windows: the records when "CheckBox6" is on (buttons 12, 13
// and 14, the period between the two recordDates keys), then the documents
// (documentKeys: new, all, period, from, to).
void ExportRecordsAndDocuments(QSqlDatabase& db, const QString& folder, const ExportChoices& choices, const QStringList& recordDates,
                               const QString& recordMark, const QStringList& documentKeys, const QString& documentMark,
                               const QString& newOnly = QString());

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
// Inside the caller's transaction: the opening and running balance of a
// subject found by name move by amount (no subject of that name: nothing).
void MoveOpeningSubject(QSqlDatabase& db, const QString& name, double amount);

// Attaches a package file read only under an alias for a bulk copy, and
// detaches it again.
class AttachedPackage {
public:
    AttachedPackage(QSqlDatabase& db, const QString& path, const QString& alias, bool readOnly = true);
    ~AttachedPackage();

private:
    QSqlDatabase& m_db;
    QString m_alias;
};
// The column list both the package table and the local table have, quoted.
QString SharedColumns(QSqlDatabase& db, const QString& alias, const QString& table);

// How a reply names a record: its number and name, those it has.
QString RecordLabel(const QVariant& number, const QVariant& name);

// How many records a refusal of a package names before it counts the rest.
constexpr int kRefusalNamesAtMost = 10;
// The refusal of a whole package: what is wrong, the records named (at most
// kRefusalNamesAtMost of count, then "……共<count><unit>"), what to do; empty
// when count is 0.
QString PackageRefusal(const QString& what, QStringList named, int count, const QString& unit, const QString& todo);
