#pragma once
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

// Prepared statements kept per database connection, on the thread that uses
// the connection (a session's connection lives on its session's thread).
// Preparing SQL text costs more than running most statements of a posting,
// so the statements a call runs again and again are prepared once per
// connection. A connection that was closed or replaced starts afresh.

// A prepared query for sql on db, taken from the connection's cache when it
// is there and idle. The caller binds, executes and reads it out or
// finishes it; a query still being read is never handed out twice (a
// second user gets a query of its own). *prepared is false when the text
// does not prepare (the query's lastError says why).
QSqlQuery CachedQuery(QSqlDatabase& db, const QString& sql, bool* prepared);

// While a writing transaction is open on db, RunSql takes its statements
// from the cache; at its end every cached statement is reset, so that none
// keeps a read open past the transaction.
void MarkWriting(QSqlDatabase& db, bool writing);
bool IsWriting(QSqlDatabase& db);
