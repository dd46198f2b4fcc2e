#pragma once
#include "storage/directrow.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <memory>

struct sqlite3_stmt;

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

// One read transaction over the statements a call runs before it writes:
// they share one snapshot and take the file's locks once, instead of once
// each. It ends when the call's first writing transaction on the connection
// begins (WriteTransaction ends it before its turn at the write gate), or
// when it goes out of scope. On a connection already inside a transaction it
// does nothing.
class ReadSnapshot {
public:
    explicit ReadSnapshot(QSqlDatabase& db);
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

private:
    QSqlDatabase m_db;
    bool m_began = false;
};
// Ends the read snapshot open on db, if any.
void EndReadSnapshot(QSqlDatabase& db);

// A statement of the cache that DirectQuery binds, steps and reads through
// SQLite itself. Qt prepared it and finalizes it when the connection closes.
struct DirectStatement {
    QSqlQuery owner;
    sqlite3_stmt* stmt = nullptr;
    // The columns named and typed as Qt reads them; none before the first
    // run, or for a statement without columns.
    std::shared_ptr<const DirectShape> shape;
    bool running = false; // a DirectQuery has it
};

// A statement run through SQLite itself, without Qt's copies of every bound
// and read value: the statements that a record writer or a posting runs for
// each line and each counter. It comes prepared from the connection's cache
// and is reset when the query ends, so no read outlives it. Values bind and
// read as Qt's driver binds and reads them (a null QString binds NULL; an
// integer reads as qlonglong, a real as double, a NULL as a null value of
// the column's declared type), and errors are worded as Qt words them.
class DirectQuery {
public:
    DirectQuery(QSqlDatabase& db, const QString& sql);
    ~DirectQuery();
    DirectQuery(const DirectQuery&) = delete;
    DirectQuery& operator=(const DirectQuery&) = delete;

    bool isPrepared() const { return m_statement != nullptr; }
    // Binds values by position and runs the statement up to its first row;
    // false on an error (lastError).
    bool exec(const QVariantList& values = {});
    // The next row (the first one after exec); false after the last row or
    // on an error (failed()).
    bool next();
    int count() const;
    QString fieldName(int i) const;
    QVariant value(int i) const;
    // The row's values with the statement's columns (record() gives it as
    // QSqlQuery::record() would), without a copy of the columns for every
    // row.
    DirectRow row() const;
    // Rows changed by the statement just run.
    int numRowsAffected() const { return m_changes; }
    bool failed() const { return !m_error.isEmpty(); }
    QString lastError() const { return m_error; }
    // Ends the run (the statement is reset for its next user).
    void finish();

private:
    bool step();

    std::shared_ptr<DirectStatement> m_statement;
    QVariantList m_values; // bound, kept while the statement may read them
    QList<QByteArray> m_texts; // the bound texts in UTF-8, kept likewise
    QString m_error;
    bool m_pendingRow = false; // exec stepped onto the first row
    bool m_onRow = false;
    bool m_done = true;
    int m_changes = 0;
};
