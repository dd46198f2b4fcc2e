#include "deferredflush.h"

#include "sqlitehandle.h"

#include <QSqlQuery>

#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// Waits until the file's contents are on the disk; a file that is not there
// has nothing to wait for.
bool SyncPath(const char* path)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Syncs the connection's file of the kind op names (its log or its database
// file) through the file SQLite holds open, so the sync is the one SQLite
// itself would make; by the path where the connection holds no such file.
bool SyncFileOf(sqlite3* db, int op, const char* path)
{
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", op, &file) == SQLITE_OK && file && file->pMethods)
        return file->pMethods->xSync(file, SQLITE_SYNC_FULL) == SQLITE_OK;
    return SyncPath(path);
}

} // namespace

DeferredFlush::DeferredFlush(QSqlDatabase& db) : m_db(db)
{
    QSqlQuery q(m_db);
    if (q.exec(QStringLiteral("PRAGMA synchronous")) && q.next())
        m_previous = q.value(0).toString();
    q.finish();
    if (q.exec(QStringLiteral("PRAGMA wal_autocheckpoint")) && q.next())
        m_checkpointPages = q.value(0).toString();
    q.finish();
    q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    // Fewer, larger checkpoints.
    q.exec(QStringLiteral("PRAGMA wal_autocheckpoint=10000"));
}

DeferredFlush::~DeferredFlush()
{
    // Once Durable() has synced, the connection syncs each commit itself.
    if (!m_durable)
        Durable();
}

void DeferredFlush::RestoreSettings()
{
    if (m_restored)
        return;
    m_restored = true;
    QSqlQuery q(m_db);
    if (!m_previous.isEmpty())
        q.exec(QStringLiteral("PRAGMA synchronous=") + m_previous);
    if (!m_checkpointPages.isEmpty())
        q.exec(QStringLiteral("PRAGMA wal_autocheckpoint=") + m_checkpointPages);
    // What the readers let through goes into the database file now rather
    // than at the next commit of a clerk.
    q.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
}

bool DeferredFlush::Durable()
{
    RestoreSettings();
    sqlite3* db = SqliteHandle(m_db);
    if (!db)
        return false;
    const char* file = sqlite3_db_filename(db, "main");
    if (!file || !*file)
        return false;
    // The log holds the commits; the database file what checkpoints copied
    // out of the log.
    m_durable = SyncFileOf(db, SQLITE_FCNTL_JOURNAL_POINTER, sqlite3_filename_wal(file))
        && SyncFileOf(db, SQLITE_FCNTL_FILE_POINTER, file);
    return m_durable;
}
