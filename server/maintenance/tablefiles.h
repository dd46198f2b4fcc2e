#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

// Table files and the exchange folders.
//
// A table file is one SQLite file "<table>.db" (lower case) in a folder,
// holding one table of that name made with the business table's columns
// (declared types, NOT NULL, defaults and the id key) and the rows selected.
// It is written with a rollback journal under a temporary name and renamed
// into place, so the folder holds exactly one complete file per table once
// the writer returns.
//
// outtemp and intemp lie beside the data folder (DataDir()/..), are always
// used by absolute path, and every method that uses them holds the
// ExchangeFolderLock for its whole run: one such method at a time in the
// process, a second caller waits.

// The absolute path of an exchange folder ("outtemp", "intemp").
QString ExchangeFolder(const QString& name);
// True when the folder exists and a file can be made in it.
bool FolderWritable(const QString& path);

class ExchangeFolderLock {
public:
    ExchangeFolderLock();
    ~ExchangeFolderLock();
    ExchangeFolderLock(const ExchangeFolderLock&) = delete;
    ExchangeFolderLock& operator=(const ExchangeFolderLock&) = delete;
};

// The file name of a table's file: lower case table name + ".db".
QString TableFileName(const QString& table);

// An SQLite URI for ATTACH (the connection opens URIs), read only or not.
QString SqliteFileUri(const QString& path, bool readOnly);

// A file attached read only under an alias of its own for the time of a
// check or a copy, detached again when it goes.
class AttachedFile {
public:
    AttachedFile(QSqlDatabase& db, const QString& path);
    ~AttachedFile();
    AttachedFile(const AttachedFile&) = delete;
    AttachedFile& operator=(const AttachedFile&) = delete;
    const QString& Alias() const { return m_alias; }

private:
    QSqlDatabase& m_db;
    QString m_alias;
};

// The CREATE TABLE statement of schema.table's columns for a table
// targetSchema.targetName. Throws RecordError when the table is missing.
QString CopyTableSql(QSqlDatabase& db, const QString& schema, const QString& table, const QString& targetSchema,
                     const QString& targetName);

// Writes folder/<table>.db from the table of db's main schema with the rows
// that match where (bound values, no "where" word; empty for all rows). An
// existing file is replaced. db must not be inside a transaction (the file
// is attached to it for the copy). Throws RecordError on any failure, and
// then no part of the new file is left. With a mark, the file also holds
// the table kBackupMarkTable with that mark as its one row: the files of one
// backup carry one mark.
void WriteTableFile(QSqlDatabase& db, const QString& table, const QString& folder, const QString& where = QString(),
                    const QVariantList& binds = {}, const QString& mark = QString());

inline const QString kBackupMarkTable = QStringLiteral("backupmark");

// While it lives, the indexes of a main-schema table are dropped; they are
// made again (inside the caller's transaction) when Restore runs. Filling a
// table of a million rows without its indexes and indexing it afterwards is
// several times faster than keeping them up to date row by row.
class IndexesSetAside {
public:
    IndexesSetAside(QSqlDatabase& db, const QString& table);
    void Restore();

private:
    QSqlDatabase& m_db;
    QStringList m_create;
};

// A larger page cache for the connection while a big copy runs (256 MiB
// unless said otherwise).
class LargeCache {
public:
    explicit LargeCache(QSqlDatabase& db, int mebibytes = 256);
    ~LargeCache();

private:
    QSqlDatabase& m_db;
    QString m_previous;
};
