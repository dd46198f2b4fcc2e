#pragma once
// A connection of a test's own to a set file that a running server holds.
#include "schema.h"
#include "sqlitehandle.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <functional>
#include <utility>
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

// Runs work on a connection of the test's own, beside the server, to the
// set file at path; false (with *error) when it cannot open or work fails.
inline bool OnFileBesideServer(const QString& path, const std::function<bool(QSqlDatabase&, QString*)>& work, QString* error)
{
    const QString name = QStringLiteral("beside_server_work");
    bool ok = false;
    {
        QSqlDatabase d = OpenBesideServer(path, name, error);
        ok = d.isOpen() && work(d, error);
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// One statement's text on such a connection; false with the statement and
// SQLite's words in *error.
inline bool RunSqlText(QSqlDatabase& d, const QString& sql, QString* error)
{
    QSqlQuery q(d);
    if (q.exec(sql))
        return true;
    *error = sql + QStringLiteral(": ") + q.lastError().text();
    return false;
}

// Each statement of sqls in turn, stopping at the first that fails.
inline bool RunSqlTexts(QSqlDatabase& d, const QStringList& sqls, QString* error)
{
    for (const QString& sql : sqls)
        if (!RunSqlText(d, sql, error))
            return false;
    return true;
}

// What read gives of the set file at path, read beside the server; a value
// made empty, with *error, when the file cannot be opened.
template <typename Read>
auto ReadBesideServer(const QString& path, Read read, QString* error) -> decltype(read(std::declval<QSqlDatabase&>()))
{
    decltype(read(std::declval<QSqlDatabase&>())) value {};
    const bool opened = OnFileBesideServer(
        path,
        [&](QSqlDatabase& d, QString*) {
            value = read(d);
            return true;
        },
        error);
    if (!opened && error->isEmpty())
        *error = QStringLiteral("cannot open ") + path;
    return value;
}
