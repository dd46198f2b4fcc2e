#include "statementcache.h"

#include <QHash>
#include <QPointer>
#include <QSqlDriver>
#include <QSqlError>
#include <memory>

namespace {

struct Connection {
    QPointer<QSqlDriver> driver;
    QVariant handle;
    bool writing = false;
    QHash<QString, QSqlQuery> queries;
};

// Connection name -> its statements, on this thread.
thread_local std::unique_ptr<QHash<QString, Connection>> t_connections;

bool SameHandle(const QVariant& a, const QVariant& b)
{
    return a.isValid() && b.isValid() && a.typeId() == b.typeId() && a.data() && b.data()
        && *static_cast<void* const*>(a.constData()) == *static_cast<void* const*>(b.constData());
}

Connection& ConnectionOf(QSqlDatabase& db)
{
    if (!t_connections)
        t_connections = std::make_unique<QHash<QString, Connection>>();
    Connection& c = (*t_connections)[db.connectionName()];
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (c.driver != db.driver() || !SameHandle(c.handle, handle)) {
        c.queries.clear();
        c.writing = false;
        c.driver = db.driver();
        c.handle = handle;
    }
    return c;
}

// A select that was executed and not read to its end nor finished.
bool InUse(const QSqlQuery& q)
{
    return q.isActive() && q.isSelect() && q.at() != QSql::AfterLastRow;
}

} // namespace

// A copy of a QSqlQuery shares its prepared statement: the cache keeps one
// copy and hands out another, which is the point of the cache.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED

QSqlQuery CachedQuery(QSqlDatabase& db, const QString& sql, bool* prepared)
{
    Connection& c = ConnectionOf(db);
    auto it = c.queries.find(sql);
    if (it != c.queries.end() && !InUse(*it)) {
        *prepared = true;
        return *it;
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    *prepared = q.prepare(sql);
    if (*prepared && it == c.queries.end())
        c.queries.insert(sql, q);
    return q;
}

QT_WARNING_POP

void MarkWriting(QSqlDatabase& db, bool writing)
{
    Connection& c = ConnectionOf(db);
    c.writing = writing;
    if (!writing)
        for (QSqlQuery& q : c.queries)
            q.finish();
}

bool IsWriting(QSqlDatabase& db)
{
    return ConnectionOf(db).writing;
}
