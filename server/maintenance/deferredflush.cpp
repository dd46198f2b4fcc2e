#include "deferredflush.h"

#include <QSqlQuery>

DeferredFlush::DeferredFlush(QSqlDatabase& db) : m_db(db)
{
    QSqlQuery q(m_db);
    if (q.exec(QStringLiteral("PRAGMA synchronous")) && q.next())
        m_previous = q.value(0).toString();
    q.finish();
    if (q.exec(QStringLiteral("PRAGMA wal_autocheckpoint")) && q.next())
        m_checkpointPages = q.value(0).toString();
    q.finish();
    q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    // Fewer, larger checkpoints: each one flushes to disk.
    q.exec(QStringLiteral("PRAGMA wal_autocheckpoint=10000"));
}

DeferredFlush::~DeferredFlush()
{
    QSqlQuery q(m_db);
    if (!m_previous.isEmpty())
        q.exec(QStringLiteral("PRAGMA synchronous=") + m_previous);
    if (!m_checkpointPages.isEmpty())
        q.exec(QStringLiteral("PRAGMA wal_autocheckpoint=") + m_checkpointPages);
    q.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
}
