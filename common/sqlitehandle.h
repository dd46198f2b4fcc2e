#pragma once
// The SQLite connection under a Qt connection, for what Qt's driver does not
// offer (functions of our own, the transaction state, fast bulk binding).
// Qt's driver runs on the same SQLite library as these programs.
#include <QSqlDatabase>
#include <QVariant>

class QSqlQuery;
struct sqlite3;
struct sqlite3_stmt;

// Nothing when db is not an open SQLite connection.
sqlite3* SqliteHandle(const QSqlDatabase& db);

// The statement Qt holds for a query; nothing when it holds none (not
// prepared, or its connection closed).
sqlite3_stmt* StatementHandle(const QSqlQuery& q);

// Column i of the row stmt stands on, as Qt's driver reads it: an integer as
// qlonglong, a real as double, a blob as QByteArray, text as QString; NULL
// as null.
QVariant ColumnValue(sqlite3_stmt* stmt, int i, const QVariant& null = QVariant());
