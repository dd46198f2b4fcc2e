/*
 * Per database name, counts the sessions inside an account set and marks the sets held for
 * exclusive work, all under one mutex. A single wait condition is woken for all waiters on every
 * leave and release, and each waiter then rechecks its own condition.
 */
#include "setusers.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QWaitCondition>

namespace SetUsers {

namespace {

QMutex g_lock;
QWaitCondition g_released;
QHash<QString, int> g_users;
QSet<QString> g_held;

} // namespace

void Enter(const QString& db)
{
    QMutexLocker hold(&g_lock);
    // The loop rechecks after each wake because one signal serves every set.
    while (g_held.contains(db))
        g_released.wait(&g_lock);
    ++g_users[db];
}

void Leave(const QString& db)
{
    QMutexLocker hold(&g_lock);
    auto it = g_users.find(db);
    if (it == g_users.end())
        return;
    // The entry is dropped at zero, so Count and Hold read 0 from the missing key.
    if (--it.value() <= 0)
        g_users.erase(it);
    g_released.wakeAll();
}

int Count(const QString& db)
{
    QMutexLocker hold(&g_lock);
    return g_users.value(db);
}

Hold::Hold(const QString& db, int own, int graceMs) : m_db(db)
{
    QMutexLocker hold(&g_lock);
    // A client that has just signed off may still be ending its session:
    // the others are given a moment to leave.
    QDeadlineTimer grace(graceMs);
    for (;;) {
        // With 3 sessions on db and own 1, others is 2; an own above the count clamps to 0.
        m_others = qMax(0, g_users.value(db) - own);
        if ((m_others == 0 && !g_held.contains(db)) || grace.hasExpired())
            break;
        g_released.wait(&g_lock, grace);
    }
    // If the grace expires with others still on the set, or another Hold has it, the set is not
    // taken and held() stays false.
    if (m_others > 0 || g_held.contains(db))
        return;
    g_held.insert(db);
    m_held = true;
}

Hold::~Hold()
{
    if (!m_held)
        return;
    QMutexLocker hold(&g_lock);
    g_held.remove(m_db);
    g_released.wakeAll();
}

QString InUseText(int others, const QString& work)
{
    return QStringLiteral("有%1个客户端正在使用此帐套，请让这些客户端先退出系统，再%2。").arg(others).arg(work);
}

} // namespace SetUsers
