#include "records/wholetransaction.h"

#include "records/Urecord.h"

#include <QHash>
#include <QMutex>
#include <QSqlQuery>
#include <QStringList>

namespace {
QMutex g_lock;
// By connection name: the aliases to detach when its whole transaction ends.
QHash<QString, QStringList> g_open;
} // namespace

WholeTransaction::WholeTransaction(QSqlDatabase& db) : m_db(db)
{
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
        aliases = g_open.take(m_db.connectionName());
    }
    // Rolled back or committed first, then detached.
    if (m_tx && m_tx->IsOpen())
        m_tx->Rollback();
    for (const QString& alias : aliases) {
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("DETACH DATABASE %1").arg(alias));
    }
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
    if (it != g_open.end() && !it->contains(alias))
        it->append(alias);
}
