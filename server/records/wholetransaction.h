#pragma once
#include <QSqlDatabase>
#include <QString>
#include <any>
#include <memory>

class WriteTransaction;

// One transaction around the whole of a call made of steps that keep
// transactions of their own: an import, or a move that has posting audit a
// document it makes (a card top-up, a reset of points). While it lives,
// every WriteTransaction of the connection is a savepoint inside it, so the
// steps keep their own commits and rollbacks, and a call refused or failing
// at any step leaves the set as it was before the call began.
//
// A file attached for a step and read inside the transaction cannot be
// detached before the transaction ends; it is detached then.
class WholeTransaction {
public:
    explicit WholeTransaction(QSqlDatabase& db);
    ~WholeTransaction(); // rolls back when not committed
    WholeTransaction(const WholeTransaction&) = delete;
    WholeTransaction& operator=(const WholeTransaction&) = delete;
    void Commit();

    // Whether a whole transaction of the connection is open.
    static bool Holds(const QSqlDatabase& db);
    // An attached database to detach when the whole transaction ends.
    static void DetachLater(const QSqlDatabase& db, const QString& alias);

private:
    void End();

    QSqlDatabase m_db;
    std::unique_ptr<WriteTransaction> m_tx;
};

// One write transaction for the steps of one call that stand or fall
// together (a document saved and audited at once). While it lives, every
// WriteTransaction of the connection joins it: it begins nothing, its
// commit commits nothing, and its rollback spoils the whole, which then
// rolls back at its end; no savepoint is kept, so the steps cost what one
// transaction costs. A step that rolled back and then went on writes into
// the spoiled transaction, which never commits.
class JoinedTransaction {
public:
    explicit JoinedTransaction(QSqlDatabase& db);
    ~JoinedTransaction(); // rolls back when not committed
    JoinedTransaction(const JoinedTransaction&) = delete;
    JoinedTransaction& operator=(const JoinedTransaction&) = delete;
    // Commits what the steps wrote; false, and rolled back, when a step
    // rolled its part back. A failed commit throws as WriteTransaction's.
    bool Commit();

    // Whether a joined transaction of the connection is open.
    static bool Holds(const QSqlDatabase& db);
    // A step of it rolled back.
    static void Spoil(const QSqlDatabase& db);

    // What a step read of a document (what: the kind of reading), handed
    // to a later step of the same call that would read the same: it is
    // given back only while no row was added, changed or removed on the
    // connection since it was handed, so it is what a read would find.
    // Outside a joined transaction nothing is handed or given back.
    static void Hand(const QSqlDatabase& db, const QString& what, qint64 id, std::any value);
    // The value handed, or an empty one.
    static std::any Handed(const QSqlDatabase& db, const QString& what, qint64 id);

private:
    QSqlDatabase m_db;
    std::unique_ptr<WriteTransaction> m_tx;
};
