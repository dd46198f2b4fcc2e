#pragma once
// What a statement a client sends (open, exec, apply) may do on the
// server's connections. Clients read the rows of their account set, and
// write only what the declared list (clientwrites.h) holds: every other
// table and column is refused to every user, 超级用户 included, while the
// statement is prepared, as is attaching or detaching a file, VACUUM, a
// PRAGMA that changes something, creating, altering or dropping anything
// (tables, indexes, views, triggers, virtual tables, temporary ones too: no
// client statement makes any), the functions that load code or touch
// files, and beginning or ending a transaction or a savepoint: each of a
// client's statements commits on its own, so none holds the file's locks
// past its call. A write that needs a right runs only for a user holding it
// (Rights); every user's password reads as NULL. The rules of rows (a
// draft's lines, a row holding nothing) are checked as the statement runs,
// on the connection that writes clients' statements alone (booksguard.h).
// A client's statement also runs under the bounds of clientbounds.h. The
// server's own statements on the same connections are neither checked nor
// bounded.
#include "storage/clientbounds.h"

#include <QSqlDatabase>
#include <QHash>
#include <QString>

#include <functional>

#include <memory>

class QSqlError;

namespace ClientSql {

// The error a refused statement answers.
QString RefusedText();
// The error a transaction statement answers.
QString TransactionRefusedText();
// The error a text of several statements answers.
QString SeveralRefusedText();
// The error a change of a user's scopes answers when its user may not
// manage users.
QString ScopesRefusedText();

// The error a write the declared list (clientwrites.h) does not hold
// answers; what names the table, or the table and column.
QString ListRefusedText(const QString& what);
// The error a write answers when its user does not hold its right.
QString RightRefusedText(const QString& right);
// The error every client's statement answers on a connection whose guard
// could not be installed.
QString UnguardedText();

// While it lives, the statements of the calling thread are its user's:
// a write that needs a right runs only when holds says he holds it (asked
// once per right). Without one, no write that needs a right runs.
class Rights {
public:
    explicit Rights(std::function<bool(const QString& right)> holds);
    ~Rights();
    Rights(const Rights&) = delete;
    Rights& operator=(const Rights&) = delete;
    bool Holds(const QString& right) const;

private:
    std::function<bool(const QString&)> m_holds;
    mutable QHash<QString, bool> m_known;
    const Rights* m_outer;
};

// Whether the calling thread's user holds one of rights ("a|b"); true for
// none.
bool MayByRight(const QString& rights);
// Whether he may enter documents of type djtype.
bool MayEnter(const QString& djtype);

// The text of a client's statement without what follows its last
// statement when that is only semicolons, blanks and comments: "DELETE FROM
// news WHERE id=-1; -- done" is the one statement it holds. A text of a
// second statement keeps it, and is refused as several.
QString WithoutTrailingEmpties(const QString& sql);

// Whether sql, prepared on db, is one statement that only reads: it changes
// nothing, so it needs no turn at the write gate. False when it does not
// prepare.
bool OnlyReads(QSqlDatabase db, const QString& sql);

// Sets up a connection that runs clients' statements: the server's own SQL
// functions and the check, and with guardRows the row rules of the
// declared writes (booksguard.h), for the connection that writes clients'
// statements. Every such connection is opened through here. False when
// the connection is not an open SQLite connection or its guard could not
// be installed whole: the check then refuses every client's statement on
// it, and *unguarded (when given) is set so that the caller logs it.
bool PrepareConnection(QSqlDatabase db, bool guardRows = false, bool* unguarded = nullptr);

// What a part of a client's statement run on another thread carries there:
// the check, and the statement's bound (empty outside a Scope).
struct Carried {
    std::shared_ptr<ClientBounds::Bound> bound;
    explicit operator bool() const { return bool(bound); }
};

// While a Scope lives, the statements prepared on the calling thread on a
// prepared connection are a client's and are checked, and what runs on them
// is bounded; the scope notes whether one was refused, and why one ended.
// A Scope inside another is part of the same statement and keeps its bound.
class Scope {
public:
    // A statement that reads (statementTimeoutMs of the session limits) or
    // that changes rows while it holds the write gate (writeTimeoutMs).
    enum class Kind { Read, Write };
    explicit Scope(Kind kind = Kind::Read);
    // A part of the statement carried, on another thread.
    explicit Scope(const Carried& carried);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    bool refused() const;
    // Whether a bound ended the statement.
    bool stopped() const;
    // The text a failed statement answers: the refusal, the bound that
    // ended it, a value beyond the length limit, a text of several
    // statements, else the database's own.
    QString failureText(const QSqlError& error) const;
    QString failureText(const QString& databaseText, int sqliteCode = 0) const;
    ClientBounds::Bound& bound() const { return *m_bound; }

private:
    int m_outerRefused;
    std::shared_ptr<ClientBounds::Bound> m_bound;
    std::unique_ptr<ClientBounds::Enter> m_entered;
};

// Whether the calling thread is inside a Scope.
bool Checking();
// The calling thread's Scope, to be carried to the threads of its parts.
Carried Carry();

} // namespace ClientSql
