/*
 * Writes single-table SQLite files and handles the exchange folders. WriteTableFile takes its
 * CREATE TABLE from CopyTableSql, fills a ".part" file attached to the connection in one
 * transaction, detaches it and renames it into place. ExchangeFolderLock serialises its holders
 * through one process-wide mutex. IndexesSetAside, LargeCache and AttachedFile change the
 * connection for a scope. The indexes come back only through Restore; the other two undo their
 * change in their destructors.
 */
#include "tablefiles.h"

#include "records/Urecord.h"
#include "sqltext.h"
#include "storage/statementcache.h"
#include "datadir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryFile>
#include <QUrl>
#include <QUuid>

namespace {
// A non-recursive mutex: a thread that makes a second ExchangeFolderLock while holding one waits
// on itself.
QMutex g_exchangeFolders;

} // namespace

QString ExchangeFolder(const QString& name)
{
    // With the data folder at /srv/app/data, "outtemp" gives /srv/app/outtemp.
    return QDir::cleanPath(QDir(DataDir()).absoluteFilePath(QStringLiteral("../") + name));
}

bool FolderWritable(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isDir())
        return false;
    // The probe file is removed when it goes out of scope; only whether it could be opened
    // matters.
    QTemporaryFile probe(QDir(path).filePath(QStringLiteral(".probe-XXXXXX")));
    return probe.open();
}

ExchangeFolderLock::ExchangeFolderLock() { g_exchangeFolders.lock(); }
ExchangeFolderLock::~ExchangeFolderLock() { g_exchangeFolders.unlock(); }

QString TableFileName(const QString& table) { return table.toLower() + QStringLiteral(".db"); }

QString SqliteFileUri(const QString& path, bool readOnly)
{
    // Full encoding keeps spaces and non-ASCII characters of the path as percent escapes inside
    // the URI.
    QString uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
    if (readOnly)
        uri += QStringLiteral("?mode=ro");
    return uri;
}

QString CopyTableSql(QSqlDatabase& db, const QString& schema, const QString& table, const QString& targetSchema,
                     const QString& targetName)
{
    // table_info gives per column: 1 name, 2 declared type, 3 not-null flag, 4 default expression,
    // 5 position in the primary key (0 when not in it).
    QSqlQuery q = RunSql(db, QStringLiteral("PRAGMA %1.table_info(%2)").arg(SqlIdent(schema), SqlIdent(table)));
    QStringList columns;
    QStringList keys;
    while (q.next()) {
        const QString name = q.value(1).toString();
        QString column = SqlIdent(name);
        if (!q.value(2).toString().isEmpty())
            column += QLatin1Char(' ') + q.value(2).toString();
        if (q.value(3).toInt() != 0)
            column += QStringLiteral(" NOT NULL");
        if (!q.isNull(4))
            column += QStringLiteral(" DEFAULT ") + q.value(4).toString();
        columns << column;
        if (q.value(5).toInt() > 0)
            keys << SqlIdent(name);
    }
    if (columns.isEmpty())
        throw RecordError(QStringLiteral("没有表：%1").arg(table));
    if (!keys.isEmpty())
        columns << QStringLiteral("PRIMARY KEY (%1)").arg(keys.join(QLatin1Char(',')));
    // Only columns and the key are copied; indexes and other constraints of the source are not.
    return QStringLiteral("CREATE TABLE %1.%2 (%3)").arg(SqlIdent(targetSchema), SqlIdent(targetName), columns.join(QLatin1Char(',')));
}

void WriteTableFile(QSqlDatabase& db, const QString& table, const QString& folder, const QString& where,
                    const QVariantList& binds, const QString& mark)
{
    const QString target = QDir(folder).filePath(TableFileName(table));
    const QString part = target + QStringLiteral(".part");
    // Leftovers of an earlier failed write go first, so the attach opens a new, empty file.
    QFile::remove(part);
    QFile::remove(part + QStringLiteral("-journal"));
    const QString alias = QStringLiteral("tf_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    bool attached = false;
    bool inTransaction = false;
    try {
        RunSql(db, QStringLiteral("ATTACH DATABASE ? AS %1").arg(alias), { SqliteFileUri(part, false) });
        attached = true;
        // With DELETE the part file's journal is removed at commit, leaving the single file to
        // rename.
        RunSql(db, QStringLiteral("PRAGMA %1.journal_mode=DELETE").arg(alias));
        const QString create = CopyTableSql(db, QStringLiteral("main"), table, alias, table.toLower());
        // SQLite refuses ATTACH and DETACH inside a transaction, so BEGIN comes after the attach
        // and DETACH after COMMIT.
        RunSql(db, QStringLiteral("BEGIN"));
        inTransaction = true;
        RunSql(db, create);
        // SELECT * matches because the created table has the source's columns in the same order.
        QString insert = QStringLiteral("INSERT INTO %1.%2 SELECT * FROM main.%3").arg(alias, SqlIdent(table.toLower()), SqlIdent(table));
        if (!where.isEmpty())
            insert += QStringLiteral(" WHERE ") + where;
        RunSql(db, insert, binds);
        if (!mark.isEmpty()) {
            RunSql(db, QStringLiteral("CREATE TABLE %1.%2 (mark TEXT)").arg(alias, kBackupMarkTable));
            RunSql(db, QStringLiteral("INSERT INTO %1.%2 VALUES (?)").arg(alias, kBackupMarkTable), { mark });
        }
        RunSql(db, QStringLiteral("COMMIT"));
        inTransaction = false;
        RunSql(db, QStringLiteral("DETACH DATABASE %1").arg(alias));
        attached = false;
        // QFile::rename does not overwrite, so an existing target is removed first.
        if (QFileInfo::exists(target) && !QFile::remove(target))
            throw RecordError(QStringLiteral("不能替换文件：%1").arg(target));
        if (!QFile::rename(part, target))
            throw RecordError(QStringLiteral("不能写入文件：%1").arg(target));
    } catch (...) {
        if (inTransaction) {
            QSqlQuery r(db);
            r.exec(QStringLiteral("ROLLBACK"));
        }
        if (attached) {
            QSqlQuery d(db);
            d.exec(QStringLiteral("DETACH DATABASE %1").arg(alias));
        }
        QFile::remove(part);
        QFile::remove(part + QStringLiteral("-journal"));
        throw;
    }
}

IndexesSetAside::IndexesSetAside(QSqlDatabase& db, const QString& table) : m_db(db)
{
    // A schema change needs every statement of the connection at rest,
    // the prepared ones kept for the transaction included.
    const bool writing = IsWriting(m_db);
    // Only during a write; the writing mark ends up set again as it was.
    if (writing) {
        MarkWriting(m_db, false);
        MarkWriting(m_db, true);
    }
    QStringList names;
    // Indexes SQLite makes for key and unique constraints have no sql and are left in place.
    QSqlQuery q = RunSql(m_db, QStringLiteral("select name, sql from main.sqlite_master where type='index' and lower(tbl_name)=lower(?) and sql is not null"), { table });
    while (q.next()) {
        names << q.value(0).toString();
        m_create << q.value(1).toString();
    }
    // The reading statement is finished before the drops change the schema.
    q.finish();
    for (const QString& name : names)
        RunSql(m_db, QStringLiteral("DROP INDEX main.%1").arg(SqlIdent(name)));
}

// No destructor recreates the indexes; they return only through this call, and clearing makes a
// second call do nothing.
void IndexesSetAside::Restore()
{
    for (const QString& sql : m_create)
        RunSql(m_db, sql);
    m_create.clear();
}

LargeCache::LargeCache(QSqlDatabase& db, int mebibytes) : m_db(db)
{
    QSqlQuery q(m_db);
    // When the current size cannot be read, m_previous stays empty and the destructor leaves the
    // cache as set.
    if (q.exec(QStringLiteral("PRAGMA cache_size")) && q.next())
        m_previous = q.value(0).toString();
    q.finish();
    // A negative cache_size counts KiB, so 256 MiB becomes -262144.
    q.exec(QStringLiteral("PRAGMA cache_size=-%1").arg(qint64(mebibytes) * 1024));
}

LargeCache::~LargeCache()
{
    if (m_previous.isEmpty())
        return;
    QSqlQuery q(m_db);
    q.exec(QStringLiteral("PRAGMA cache_size=") + m_previous);
}

AttachedFile::AttachedFile(QSqlDatabase& db, const QString& path) : m_db(db)
{
    m_alias = QStringLiteral("src_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    RunSql(m_db, QStringLiteral("ATTACH DATABASE ? AS %1").arg(m_alias), { SqliteFileUri(path, true) });
}

AttachedFile::~AttachedFile()
{
    QSqlQuery q(m_db);
    // Failure is not checked, so the destructor never throws.
    q.exec(QStringLiteral("DETACH DATABASE %1").arg(m_alias));
}
