#pragma once
// What a statement a client sends (open, exec, apply) may do on the
// server's connections. Clients read and change the rows of their account
// set; a statement that reaches beyond them is refused while it is
// prepared: attaching or detaching a file, VACUUM, a PRAGMA that changes
// something, creating, altering or dropping anything (tables, indexes,
// views, triggers, virtual tables, temporary ones too: no client statement
// makes any), and the functions that load code or touch files. The server's
// own statements on the same connections are not checked.
#include <QSqlDatabase>
#include <QString>

namespace ClientSql {

// The error a refused statement answers.
QString RefusedText();

// Sets up a connection that runs clients' statements: the server's own SQL
// functions and the check. Every such connection is opened through here.
// False when the connection is not an open SQLite connection.
bool PrepareConnection(QSqlDatabase db);

// While a Scope lives, the statements prepared on the calling thread on a
// prepared connection are a client's and are checked; the scope notes
// whether one was refused.
class Scope {
public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    bool refused() const;

private:
    bool m_outerRefused;
};

// Whether the calling thread is inside a Scope: the parts of a client's
// statement run on other threads carry the same check.
bool Checking();

} // namespace ClientSql
