#pragma once
// A connection of a test's own to a set file that a running server holds.
#include "schema.h"
#include "sqlitehandle.h"

#include <QSqlDatabase>
#include <sqlite3.h>

// Reads and writes as any connection does, but leaves the write-ahead log
// and its index where they are when it closes. A connection that believes it
// is the file's last one checkpoints and removes both as it closes; beside a
// server that opens and closes its own connections at that moment, the
// server may take it for the last one and lose its log under its sessions.
inline QSqlDatabase OpenBesideServer(const QString& path, const QString& name, QString* error = nullptr)
{
    QSqlDatabase d = OpenDatabaseFile(path, name, error);
    if (sqlite3* handle = SqliteHandle(d))
        sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    return d;
}
