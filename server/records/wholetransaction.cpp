/*
 * Tracks, per connection name, whether a whole or a joined transaction is open. The tables are
 * process-wide and share one mutex, so static calls that have only a QSqlDatabase can find the
 * state. WholeTransaction collects aliases to detach after its commit or rollback.
 * JoinedTransaction keeps a spoiled flag and readings handed between its steps, and drops both at
 * its commit or end.
 */
#include "records/wholetransaction.h"

#include "records/Urecord.h"

#include <QHash>
#include <QMutex>
#include <QSqlQuery>
#include <QStringList>

#include "sqlitehandle.h"

#include <sqlite3.h>

namespace {
// Guards g_open, g_joined and g_handed together.
QMutex g_lock;
// By connection name: the aliases to detach when its whole transaction ends.
QHash<QString, QStringList> g_open;
// By connection name: whether a step of its joined transaction rolled back.
QHash<QString, bool> g_joined;

// A reading handed from one step of a joined transaction to the next, with
// the connection's count of rows changed when it was handed.
struct HandedValue {
    qint64 id = 0;
    // Compared with the connection's total changes when read back; any write in between makes the
    // value stale.
    sqlite3_int64 changes = -1;
    std::any value;
};
// By connection name, then by the kind of reading.
QHash<QString, QHash<QString, HandedValue>> g_handed;

sqlite3_int64 ChangesOf(const QSqlDatabase& db)
{
    sqlite3* handle = SqliteHandle(db);
    // Without an SQLite handle the result is -1, and then Hand keeps nothing and Handed gives
    // nothing back.
    return handle ? sqlite3_total_changes64(handle) : -1;
}
} // namespace

WholeTransaction::WholeTransaction(QSqlDatabase& db) : m_db(db)
{
    // The outer WriteTransaction begins before the connection enters g_open, so Holds is still
    // false while it opens.
    m_tx = std::make_unique<WriteTransaction>(db);
    QMutexLocker hold(&g_lock);
    g_open.insert(m_db.connectionName(), {});
}

WholeTransaction::~WholeTransaction()
{
    if (m_tx)
        End();
}

void WholeTransaction::End()
{
    QStringList aliases;
    {
        QMutexLocker hold(&g_lock);
        // Taking the entry makes Holds false and stops DetachLater from adding aliases while the
        // end is under way.
        aliases = g_open.take(m_db.connectionName());
    }
    // Rolled back or committed first, then detached.
    if (m_tx && m_tx->IsOpen())
        m_tx->Rollback();
    for (const QString& alias : aliases) {
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("DETACH DATABASE %1").arg(alias));
    }
    // A null m_tx keeps the destructor from calling End again.
    m_tx.reset();
}

void WholeTransaction::Commit()
{
    if (!m_tx)
        return;
    QStringList aliases;
    {
        // Savepoints no longer: the commit is the outer transaction's.
        QMutexLocker hold(&g_lock);
        aliases = g_open.take(m_db.connectionName());
    }
    try {
        m_tx->Commit();
    } catch (...) {
        for (const QString& alias : aliases) {
            QSqlQuery q(m_db);
            q.exec(QStringLiteral("DETACH DATABASE %1").arg(alias));
        }
        m_tx.reset();
        throw;
    }
    for (const QString& alias : aliases) {
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("DETACH DATABASE %1").arg(alias));
    }
    m_tx.reset();
}

bool WholeTransaction::Holds(const QSqlDatabase& db)
{
    QMutexLocker hold(&g_lock);
    return g_open.contains(db.connectionName());
}

void WholeTransaction::DetachLater(const QSqlDatabase& db, const QString& alias)
{
    QMutexLocker hold(&g_lock);
    auto it = g_open.find(db.connectionName());
    // An alias already listed is kept once; with no whole transaction open, the alias is not
    // recorded at all.
    if (it != g_open.end() && !it->contains(alias))
        it->append(alias);
}

JoinedTransaction::JoinedTransaction(QSqlDatabase& db) : m_db(db)
{
    m_tx = std::make_unique<WriteTransaction>(db);
    QMutexLocker hold(&g_lock);
    // false means no step has rolled back yet.
    g_joined.insert(m_db.connectionName(), false);
}

JoinedTransaction::~JoinedTransaction()
{
    {
        QMutexLocker hold(&g_lock);
        // The entries go before the rollback, so Holds is false once the end begins and no later
        // step joins.
        g_joined.remove(m_db.connectionName());
        g_handed.remove(m_db.connectionName());
    }
    m_tx.reset(); // rolls back when not committed
}

bool JoinedTransaction::Commit()
{
    bool spoiled = true;
    {
        QMutexLocker hold(&g_lock);
        // take removes the entry, so from here on steps on this connection no longer join.
        spoiled = g_joined.take(m_db.connectionName());
        g_handed.remove(m_db.connectionName());
    }
    if (spoiled) {
        m_tx->Rollback();
        return false;
    }
    m_tx->Commit();
    return true;
}

bool JoinedTransaction::Holds(const QSqlDatabase& db)
{
    QMutexLocker hold(&g_lock);
    return g_joined.contains(db.connectionName());
}

void JoinedTransaction::Spoil(const QSqlDatabase& db)
{
    QMutexLocker hold(&g_lock);
    auto it = g_joined.find(db.connectionName());
    if (it != g_joined.end())
        *it = true;
}

void JoinedTransaction::Hand(const QSqlDatabase& db, const QString& what, qint64 id, std::any value)
{
    // Read before taking the lock; a connection with no handle (-1) hands nothing.
    const sqlite3_int64 changes = ChangesOf(db);
    QMutexLocker hold(&g_lock);
    if (changes < 0 || !g_joined.contains(db.connectionName()))
        return;
    // One value per kind of reading: a later Hand of the same kind replaces it.
    g_handed[db.connectionName()].insert(what, HandedValue { id, changes, std::move(value) });
}

std::any JoinedTransaction::Handed(const QSqlDatabase& db, const QString& what, qint64 id)
{
    const sqlite3_int64 changes = ChangesOf(db);
    QMutexLocker hold(&g_lock);
    const auto connection = g_handed.constFind(db.connectionName());
    if (connection == g_handed.constEnd() || !g_joined.contains(db.connectionName()))
        return {};
    const auto it = connection->constFind(what);
    // Example: a value handed for id 7 at 40 changes is given back for id 7 at 40; after one more
    // write (41) or for id 8, the result is empty.
    if (it == connection->constEnd() || it->id != id || it->changes != changes || changes < 0)
        return {};
    return it->value;
}
