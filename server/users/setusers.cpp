/*
 * Tracks, under one mutex, which sessions are on each database and which databases are taken by
 * exclusive work. Enter and Leave add and remove the calling thread's record through a
 * thread-local pointer, so both must run on the same thread, and SignedIn and Displaced only act
 * after Enter. Hold waits until no other signed-in session remains, then marks the database held
 * and flags the sessions that have not signed in as displaced. g_released is woken on every Leave
 * and every Hold release, and both Enter and Hold re-check their conditions when it is.
 */
#include "users/setusers.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QWaitCondition>

#include <utility>

namespace SetUsers {

namespace {

// A session on a set.
struct User {
    QString name; // who logged in; empty until someone has
    // Only records with this set are counted by Hold.
    bool signedIn = false;
    // Set by Hold on records that have not signed in; SignedIn refuses while it is set, and
    // Displaced clears it.
    bool displaced = false;
};

QMutex g_lock;
QWaitCondition g_released;
QHash<QString, QList<User*>> g_users;
// Databases taken by a live Hold; Enter blocks while its database is in this set.
QSet<QString> g_held;
// The calling thread's session, while it is on a set.
thread_local User* t_user = nullptr;

} // namespace

void Enter(const QString& db)
{
    QMutexLocker hold(&g_lock);
    // This is a loop because wakeAll wakes waiters of every database, and wakeups can also be
    // spurious.
    while (g_held.contains(db))
        g_released.wait(&g_lock);
    auto* user = new User;
    g_users[db].append(user);
    t_user = user;
}

void Leave(const QString& db)
{
    QMutexLocker hold(&g_lock);
    auto it = g_users.find(db);
    // A Leave for a database this thread did not enter, or a second Leave, does nothing.
    if (it == g_users.end() || !t_user || !it.value().removeOne(t_user))
        return;
    delete std::exchange(t_user, nullptr);
    if (it.value().isEmpty())
        g_users.erase(it);
    g_released.wakeAll();
}

std::function<void()> g_beforeSignedIn;

void SetBeforeSignedInForTests(std::function<void()> hook)
{
    QMutexLocker hold(&g_lock);
    g_beforeSignedIn = std::move(hook);
}

void SignedIn(const QString& user)
{
    std::function<void()> before;
    {
        QMutexLocker hold(&g_lock);
        // The hook is copied under the lock and run outside it, so a hook that starts a Hold can
        // take the lock itself.
        before = g_beforeSignedIn;
    }
    if (before)
        before();
    QMutexLocker hold(&g_lock);
    if (!t_user)
        return;
    // The check and the marking happen under the lock that Hold counts under, so a Hold either
    // sees this login or has already displaced the session.
    if (t_user->displaced)
        throw Overtaken {};
    t_user->signedIn = true;
    t_user->name = user;
}

bool Displaced()
{
    QMutexLocker hold(&g_lock);
    // The exchange resets the flag, so each displacement is reported once.
    return t_user && std::exchange(t_user->displaced, false);
}

int Count(const QString& db)
{
    QMutexLocker hold(&g_lock);
    return int(g_users.value(db).size());
}

Hold::Hold(const QString& db, int own, int graceMs) : m_db(db)
{
    QMutexLocker hold(&g_lock);
    // A client that has just signed off may still be ending its session:
    // the others are given a moment to leave.
    QDeadlineTimer grace(graceMs);
    for (;;) {
        int signedIn = 0;
        m_users.clear();
        for (const User* user : g_users.value(db)) {
            if (!user->signedIn)
                continue;
            ++signedIn;
            // The caller counts toward signedIn but is kept out of the names. For example, with
            // own=1 and three sessions signed in including the caller, m_others is 2.
            if (user != t_user && !m_users.contains(user->name))
                m_users.append(user->name);
        }
        m_others = qMax(0, signedIn - own);
        if ((m_others == 0 && !g_held.contains(db)) || grace.hasExpired())
            break;
        g_released.wait(&g_lock, grace);
    }
    // After the grace period runs out, the Hold gives up if others remain or another Hold has the
    // database; m_users keeps their names for the refusal.
    if (m_others > 0 || g_held.contains(db))
        return;
    g_held.insert(db);
    m_held = true;
    m_users.clear();
    for (User* user : g_users.value(db))
        if (!user->signedIn)
            user->displaced = true;
}

Hold::~Hold()
{
    // Only a Hold that took the database gives it back.
    if (!m_held)
        return;
    QMutexLocker hold(&g_lock);
    g_held.remove(m_db);
    g_released.wakeAll();
}

QString InUseText(int others, const QString& work, const QStringList& users)
{
    const QString who = users.isEmpty() ? QString() : QStringLiteral("（用户：%1）").arg(users.join(QStringLiteral("、")));
    return QStringLiteral("有%1个客户端正在使用此帐套%2，请让这些客户端先退出系统，再%3。").arg(others).arg(who, work);
}

} // namespace SetUsers
