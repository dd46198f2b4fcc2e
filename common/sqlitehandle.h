#pragma once
// The SQLite connection under a Qt connection, for what Qt's driver does not
// offer (functions of our own, the transaction state, fast bulk binding).
// Qt's driver runs on the same SQLite library as these programs.
#include <QSqlDatabase>

struct sqlite3;

// Nothing when db is not an open SQLite connection.
sqlite3* SqliteHandle(const QSqlDatabase& db);
