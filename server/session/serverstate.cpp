/*
 * Keeps the server's shared settings in one struct behind one mutex. Each getter returns a copy
 * taken under the lock, and each setter changes its fields under it. Account sets and news ids are
 * lists of "name=value" strings that are searched by the name before the first '='.
 */
#include "session/serverstate.h"

#include <QMutex>

namespace {

// A default State has every field empty; Reset restores one.
struct State {
    QString activeName, activeDb, serverPath, adminName, adminPassword;
    QStringList accountSets, newsIds;
};

QMutex g_lock;
State g_state;

qsizetype IndexOfName(const QStringList& list, const QString& name)
{
    // The '=' in the prefix keeps "shop" from matching "shops=b.db". The match is case-sensitive,
    // and the first item wins.
    const QString prefix = name + QLatin1Char('=');
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.at(i).startsWith(prefix))
            return i;
    return -1;
}

QString ValueOf(const QStringList& list, const QString& name)
{
    const qsizetype i = IndexOfName(list, name);
    // Skips the name and its '=': for "shop=a.db" and "shop" this gives "a.db". With no item it
    // gives a null string.
    return i < 0 ? QString() : list.at(i).mid(name.size() + 1);
}

} // namespace

namespace ServerState {

QString DbKind() { return QStringLiteral("interbase"); }

QString ActiveSetName() { QMutexLocker l(&g_lock); return g_state.activeName; }
QString ActiveSetDb() { QMutexLocker l(&g_lock); return g_state.activeDb; }
// Both fields change in one locked step. A reader who calls the two getters still takes the lock
// twice.
void SetActiveSet(const QString& name, const QString& db)
{
    QMutexLocker l(&g_lock);
    g_state.activeName = name;
    g_state.activeDb = db;
}

QString DbServerPath() { QMutexLocker l(&g_lock); return g_state.serverPath; }
void SetDbServerPath(const QString& path) { QMutexLocker l(&g_lock); g_state.serverPath = path; }

QString AdminName() { QMutexLocker l(&g_lock); return g_state.adminName; }
QString AdminPassword() { QMutexLocker l(&g_lock); return g_state.adminPassword; }
void SetAdmin(const QString& name, const QString& password)
{
    QMutexLocker l(&g_lock);
    g_state.adminName = name;
    g_state.adminPassword = password;
}

QStringList AccountSetList() { QMutexLocker l(&g_lock); return g_state.accountSets; }
void SetAccountSetList(const QStringList& items) { QMutexLocker l(&g_lock); g_state.accountSets = items; }
void AddAccountSet(const QString& name, const QString& db)
{
    QMutexLocker l(&g_lock);
    // Nothing checks for a duplicate name. Lookups and removal then see only the first such item.
    g_state.accountSets.append(name + QLatin1Char('=') + db);
}
bool RemoveAccountSet(const QString& name)
{
    QMutexLocker l(&g_lock);
    const qsizetype i = IndexOfName(g_state.accountSets, name);
    if (i < 0)
        return false;
    g_state.accountSets.removeAt(i);
    return true;
}
QString AccountSetDb(const QString& name) { QMutexLocker l(&g_lock); return ValueOf(g_state.accountSets, name); }

QStringList NewsIdList() { QMutexLocker l(&g_lock); return g_state.newsIds; }
QString NewsId(const QString& setName) { QMutexLocker l(&g_lock); return ValueOf(g_state.newsIds, setName); }
void SetNewsId(const QString& setName, const QString& id)
{
    QMutexLocker l(&g_lock);
    // An existing item is replaced in place, so the list keeps its order.
    const QString item = setName + QLatin1Char('=') + id;
    const qsizetype i = IndexOfName(g_state.newsIds, setName);
    if (i < 0)
        g_state.newsIds.append(item);
    else
        g_state.newsIds[i] = item;
}
bool HasNewsItem(const QString& setName) { QMutexLocker l(&g_lock); return IndexOfName(g_state.newsIds, setName) >= 0; }

void Reset()
{
    QMutexLocker l(&g_lock);
    // Assigning a fresh State empties all fields and lists at once.
    g_state = State();
}

} // namespace ServerState
