/*
 * Reaches past Qt's SQL layer to the SQLite connection and statement beneath it, and reads column
 * values straight from a statement. Both handle getters trust the QVariant only when its type name
 * is exactly the SQLite pointer type, and answer nothing otherwise.
 */
#include "sqlitehandle.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlResult>
#include <QVariant>

#include <sqlite3.h>

sqlite3* SqliteHandle(const QSqlDatabase& db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // Another driver answers a handle of another type, so the name check keeps a connection of
    // another driver from being read as SQLite.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

sqlite3_stmt* StatementHandle(const QSqlQuery& q)
{
    const QVariant handle = q.result() ? q.result()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt* const*>(handle.constData());
}

QVariant ColumnValue(sqlite3_stmt* stmt, int i, const QVariant& null)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(stmt, i));
    // NULL answers the caller's value, so a caller can ask for an empty text or a zero instead of
    // an invalid QVariant.
    case SQLITE_NULL: return null;
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, i)), sqlite3_column_bytes(stmt, i)));
    default: {
        // The files keep their texts in UTF-8: read as they are stored,
        // SQLite translates nothing and allocates nothing for them.
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(stmt, i)));
    }
    }
}
