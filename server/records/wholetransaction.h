#pragma once
#include <QSqlDatabase>
#include <QString>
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
