#pragma once
// The connections of a session to its account set's file, opened and closed
// here only. Every session has two: its own, on which the client's queries
// and reports read, and a writing one. The writing connections of all
// sessions on one file share one page cache. Only they commit, one at a time
// through the write gate, so the pages stay valid from one writer to the
// next; a connection of its own would find the file changed by every other
// session's commit, drop all its pages, unmap the file and read its pages
// again, and that was most of what a write cost once a few counters sold at
// the same time.
#include "session/methods.h"
#include "storage/writegate.h"

#include <QSqlDatabase>
#include <QString>
#include <memory>

// Opens the session's connections to the file at path: its own as name, the
// writing one as name + "-writer". False with *error when its own does not
// open; without the writing one the session writes on its own connection.
// The log a long read let grow is cut back on both to a size that normal
// work never reaches, once the checkpoints have caught up.
bool OpenSessionConnections(Session& session, const QString& path, const QString& name, QString* error = nullptr);
// Closes both. What they hold goes first, at once: statements still
// stepping are reset and an open transaction rolled back. Then the
// planner's statistics catch up with what the session's statements used,
// but only when no other session writes or waits to: a session that ends
// never waits at the write gate. The session's own connection stays
// registered (closed) under its name, so that its queries fail rather than
// reach another connection; the writing one goes.
void CloseSessionConnections(Session& session, const QString& name);

// Resets the statements of the connection that are still stepping and rolls
// back its open transaction, if any: nothing of it holds the file after.
void ReleaseHeld(QSqlDatabase& db);

// The file of a connection, its URI without options: what the write gate of
// an account set is keyed by, whichever connection writes.
QString GateKeyOf(const QSqlDatabase& db);

// A method that writes runs in a writer scope from its first statement to its
// last: it holds its account set's write gate, and session.db is the
// session's writing connection, so the reads before its transactions see
// the latest commits on the same warm connection as its writes. Without a
// writing connection (a failed open, a test's own session) the method runs
// on the session's connection as it always did. At its end nothing of the
// method stays open on the writing connection. A change a client sends as a
// statement takes the client's turn at the gate, after the counters' saves,
// and runs on the session's connection of clients' statements (opened at
// its first one), which carries the rules of their rows; without that
// connection it does not run (ready() is false).
class WriterScope {
public:
    explicit WriterScope(Session& session, WriteGate::Turn turn = WriteGate::Turn::Counter);
    ~WriterScope();
    bool ready() const;
    WriterScope(const WriterScope&) = delete;
    WriterScope& operator=(const WriterScope&) = delete;

private:
    Session& m_session;
    WriteGate::Turn m_turn;
    std::unique_ptr<WriteGate::Pass> m_pass;
    bool m_swapped = false;
};
