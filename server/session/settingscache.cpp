#include "session/settingscache.h"

#include "openedwatch.h"
#include "session/sessionconnections.h"
#include "sqlitehandle.h"
#include "storage/writegate.h"

#include <QHash>
#include <QMutex>
#include <QSet>

#include <sqlite3.h>

namespace {

// What is kept of one file.
struct Kept {
    QMutex lock;
    // Moves on every drop: a read that began before a drop keeps nothing.
    quint64 generation = 0;
    // Reads under way: while one is, every change of systemset drops.
    int reading = 0;
    QSet<qint64> ids; // the rows kept, by id (systemset's rowid)
    QHash<QString, std::optional<DirectRow>> rows; // mkey + "\n" + name
    QHash<QString, QList<DirectRow>> lists;         // by mkey
    // The subjects' ids by name: "=" + the name as typed, "~" + the name
    // without case. Dropped on every subject added or removed, and on every
    // change of a subject row that is not a posting's move of its figures.
    quint64 subjectGeneration = 0;
    QHash<QString, qint64> subjects;

    void DropSubjectsLocked()
    {
        ++subjectGeneration;
        subjects.clear();
    }

    void DropLocked()
    {
        ++generation;
        ids.clear();
        rows.clear();
        lists.clear();
        DropSubjectsLocked();
    }
};

// Set while the calling thread runs a statement that moves only the figures
// of subject rows.
thread_local int t_figuresOnly = 0;

QMutex g_keptLock;
// One per file for the life of the process, as the write gate's queues.
QHash<QString, Kept*> g_kept;

Kept* KeptOf(const QString& file)
{
    QMutexLocker hold(&g_keptLock);
    Kept*& k = g_kept[file];
    if (!k)
        k = new Kept;
    return k;
}

// After a row of any table of the connection was added, removed or
// changed. A row added may be a setting that was missing; a row removed or
// changed drops when it is kept (a counter never is).
void AfterChange(void* arg, int op, const char* /*schema*/, const char* table, sqlite3_int64 rowid)
{
    if (table && sqlite3_stricmp(table, "subject") == 0) {
        if (op == SQLITE_UPDATE && t_figuresOnly > 0)
            return;
        Kept& kept = *static_cast<Kept*>(arg);
        QMutexLocker hold(&kept.lock);
        kept.DropSubjectsLocked();
        return;
    }
    if (!table || sqlite3_stricmp(table, "systemset") != 0)
        return;
    Kept& kept = *static_cast<Kept*>(arg);
    QMutexLocker hold(&kept.lock);
    if (kept.reading > 0 || op == SQLITE_INSERT || kept.ids.contains(rowid))
        kept.DropLocked();
}

// A transaction rolled back may have kept what it wrote itself.
void RolledBack(void* arg)
{
    Kept& kept = *static_cast<Kept*>(arg);
    QMutexLocker hold(&kept.lock);
    kept.DropLocked();
}

// Notes the ids of rows about to be kept; false (nothing is kept) when a
// row has none.
bool KeepIds(Kept& kept, const QList<DirectRow>& rows)
{
    QList<qint64> ids;
    for (const DirectRow& row : rows) {
        const QVariant id = row.value(QStringLiteral("id"));
        bool ok = false;
        const qint64 value = id.toLongLong(&ok);
        if (id.isNull() || !ok)
            return false;
        ids << value;
    }
    for (qint64 id : ids)
        kept.ids.insert(id);
    return true;
}

void WatchOpened(QSqlDatabase& db) { SettingsCache::Watch(db); }

// Every connection the server opens to a file watches it.
[[maybe_unused]] const bool g_watching = [] {
    SetOpenedConnectionWatch(WatchOpened);
    return true;
}();

// The read of one setting or list: kept when no change came meanwhile.
template <typename Value, typename Find, typename Keep>
Value ReadKept(const QSqlDatabase& db, const Find& find, const Keep& keep,
    const std::function<Value()>& read)
{
    const QString file = GateKeyOf(db);
    if (!SqliteHandle(db) || !WriteGate::Pass::HeldHere(file))
        return read();
    Kept& kept = *KeptOf(file);
    quint64 generation = 0;
    {
        QMutexLocker hold(&kept.lock);
        if (const auto found = find(kept))
            return *found;
        generation = kept.generation;
        ++kept.reading;
    }
    struct Done {
        Kept& kept;
        ~Done()
        {
            QMutexLocker hold(&kept.lock);
            --kept.reading;
        }
    } done { kept };
    Value value = read();
    QMutexLocker hold(&kept.lock);
    if (kept.generation == generation)
        keep(kept, value);
    return value;
}

} // namespace

namespace SettingsCache {

void Watch(const QSqlDatabase& db)
{
    sqlite3* handle = SqliteHandle(db);
    if (!handle)
        return;
    Kept* kept = KeptOf(GateKeyOf(db));
    sqlite3_update_hook(handle, AfterChange, kept);
    sqlite3_rollback_hook(handle, RolledBack, kept);
}

std::optional<DirectRow> Row(const QSqlDatabase& db, const QString& mkey, const QString& name,
    const std::function<std::optional<DirectRow>()>& read)
{
    const QString key = mkey + QLatin1Char('\n') + name;
    return ReadKept<std::optional<DirectRow>>(
        db,
        [&](const Kept& kept) -> std::optional<std::optional<DirectRow>> {
            const auto it = kept.rows.constFind(key);
            if (it == kept.rows.constEnd())
                return std::nullopt;
            return *it;
        },
        [&](Kept& kept, const std::optional<DirectRow>& value) {
            if (!value || KeepIds(kept, { *value }))
                kept.rows.insert(key, value);
        },
        read);
}

QList<DirectRow> Rows(const QSqlDatabase& db, const QString& mkey, const std::function<QList<DirectRow>()>& read)
{
    return ReadKept<QList<DirectRow>>(
        db,
        [&](const Kept& kept) -> std::optional<QList<DirectRow>> {
            const auto it = kept.lists.constFind(mkey);
            if (it == kept.lists.constEnd())
                return std::nullopt;
            return *it;
        },
        [&](Kept& kept, const QList<DirectRow>& value) {
            if (KeepIds(kept, value))
                kept.lists.insert(mkey, value);
        },
        read);
}

qint64 SubjectId(const QSqlDatabase& db, const QString& name, bool anyCase, const std::function<qint64()>& read)
{
    const QString file = GateKeyOf(db);
    if (!SqliteHandle(db) || !WriteGate::Pass::HeldHere(file))
        return read();
    const QString key = (anyCase ? QLatin1Char('~') : QLatin1Char('=')) + name;
    Kept& kept = *KeptOf(file);
    quint64 generation = 0;
    {
        QMutexLocker hold(&kept.lock);
        if (const auto it = kept.subjects.constFind(key); it != kept.subjects.constEnd())
            return *it;
        generation = kept.subjectGeneration;
    }
    const qint64 id = read();
    QMutexLocker hold(&kept.lock);
    if (kept.subjectGeneration == generation)
        kept.subjects.insert(key, id);
    return id;
}

FiguresOnly::FiguresOnly() { ++t_figuresOnly; }
FiguresOnly::~FiguresOnly() { --t_figuresOnly; }

void Drop(const QSqlDatabase& db)
{
    Kept& kept = *KeptOf(GateKeyOf(db));
    QMutexLocker hold(&kept.lock);
    kept.DropLocked();
}

} // namespace SettingsCache
