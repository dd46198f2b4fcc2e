#include "storage/statementcache.h"

#include "sqlitehandle.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>

#include <sqlite3.h>

#include <memory>

namespace {

struct Connection {
    QPointer<QSqlDriver> driver;
    QVariant handle;
    bool writing = false;
    bool snapshot = false; // a ReadSnapshot's transaction is open
    QHash<QString, QSqlQuery> queries;
    QHash<QString, std::shared_ptr<DirectStatement>> direct;
};

// Connection name -> its statements, on this thread.
thread_local std::unique_ptr<QHash<QString, Connection>> t_connections;

bool SameHandle(const QVariant& a, const QVariant& b)
{
    return a.isValid() && b.isValid() && a.typeId() == b.typeId() && a.data() && b.data()
        && *static_cast<void* const*>(a.constData()) == *static_cast<void* const*>(b.constData());
}

// The connection this thread asked for last: a statement asks for its
// connection several times, and a driver belongs to one connection for as
// long as it lives (the entry's QPointer is emptied when it goes). The entry
// is where it was while nothing was added to the table since.
struct LastConnection {
    const QSqlDriver* driver = nullptr;
    Connection* connection = nullptr;
    qsizetype entries = -1;
};
thread_local LastConnection t_last;

Connection& ConnectionOf(QSqlDatabase& db)
{
    if (!t_connections)
        t_connections = std::make_unique<QHash<QString, Connection>>();
    QSqlDriver* driver = db.driver();
    Connection* found = nullptr;
    if (driver && t_last.driver == driver && t_last.entries == t_connections->size() && t_last.connection->driver.data() == driver)
        found = t_last.connection;
    else
        found = &(*t_connections)[db.connectionName()];
    Connection& c = *found;
    t_last = { driver, found, t_connections->size() };
    const QVariant handle = driver ? driver->handle() : QVariant();
    if (c.driver != db.driver() || !SameHandle(c.handle, handle)) {
        c.queries.clear();
        c.direct.clear();
        c.writing = false;
        c.snapshot = false;
        c.driver = db.driver();
        c.handle = handle;
    }
    return c;
}

// Ends the read snapshot open on the connection. Nothing was written in it;
// a failed end still leaves no transaction for a writing one to stumble on.
void EndSnapshotOf(Connection& c, QSqlDatabase& db)
{
    if (!c.snapshot)
        return;
    c.snapshot = false;
    sqlite3* handle = SqliteHandle(db);
    if (!handle || sqlite3_get_autocommit(handle))
        return;
    if (sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
}

// A select that was executed and not read to its end nor finished.
bool InUse(const QSqlQuery& q)
{
    return q.isActive() && q.isSelect() && q.at() != QSql::AfterLastRow;
}

// The type Qt's driver gives a column of that declared type.
QMetaType DeclaredMetaType(const char* declared)
{
    const QString t = QString::fromUtf8(declared).toLower();
    if (t == QLatin1String("integer") || t == QLatin1String("int"))
        return QMetaType(QMetaType::Int);
    if (t == QLatin1String("double") || t == QLatin1String("float") || t == QLatin1String("real")
        || t.startsWith(QLatin1String("numeric")))
        return QMetaType(QMetaType::Double);
    if (t == QLatin1String("blob"))
        return QMetaType(QMetaType::QByteArray);
    if (t == QLatin1String("boolean") || t == QLatin1String("bool"))
        return QMetaType(QMetaType::Bool);
    return QMetaType(QMetaType::QString);
}

QMetaType StorageMetaType(int storageClass)
{
    switch (storageClass) {
    case SQLITE_INTEGER: return QMetaType(QMetaType::Int);
    case SQLITE_FLOAT: return QMetaType(QMetaType::Double);
    case SQLITE_BLOB: return QMetaType(QMetaType::QByteArray);
    case SQLITE_TEXT: return QMetaType(QMetaType::QString);
    default: return QMetaType();
    }
}

// The columns of the statement as Qt's driver names and types them: the name
// after its last ".", without double quotes; the type from the declared
// type, else (an expression) from what the first row holds.
QSqlRecord ShapeOf(sqlite3_stmt* stmt, bool onRow)
{
    QSqlRecord shape;
    const int count = sqlite3_column_count(stmt);
    for (int i = 0; i < count; ++i) {
        QString name = QString::fromUtf8(sqlite3_column_name(stmt, i)).remove(QLatin1Char('"'));
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0)
            name = name.mid(dot + 1);
        const QString table = QString::fromUtf8(sqlite3_column_table_name(stmt, i)).remove(QLatin1Char('"'));
        const char* declared = sqlite3_column_decltype(stmt, i);
        const int storage = onRow ? sqlite3_column_type(stmt, i) : -1;
        QSqlField field(name, declared && *declared ? DeclaredMetaType(declared) : StorageMetaType(storage), table);
        field.setSqlType(storage);
        shape.append(field);
    }
    return shape;
}

// A NULL reads as Qt's driver reads it: a null text.
const QVariant NullText { QMetaType::fromType<QString>() };

// Qt's wording of a database error: SQLite's message, then what failed.
QString ErrorText(sqlite3* connection, const char* what)
{
    return QString::fromUtf8(sqlite3_errmsg(connection)) + QLatin1Char(' ') + QLatin1String(what);
}

// A value is bound as NULL where Qt's driver binds NULL.
bool BindsNull(const QVariant& v)
{
    if (v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString: return static_cast<const QString*>(v.constData())->isNull();
    case QMetaType::QByteArray: return static_cast<const QByteArray*>(v.constData())->isNull();
    case QMetaType::QDateTime: return !v.toDateTime().isValid();
    case QMetaType::QDate: return !v.toDate().isValid();
    case QMetaType::QTime: return !v.toTime().isValid();
    default: return false;
    }
}

// A text is bound in UTF-8, the files' own encoding, from keep, which
// holds it for every step: SQLite then compares and stores it as it is.
int Bind(sqlite3_stmt* stmt, int at, const QVariant& v, QByteArray* keep)
{
    if (BindsNull(v))
        return sqlite3_bind_null(stmt, at);
    switch (v.typeId()) {
    case QMetaType::QString: {
        *keep = static_cast<const QString*>(v.constData())->toUtf8();
        return sqlite3_bind_text(stmt, at, keep->constData(), int(keep->size()), SQLITE_STATIC);
    }
    case QMetaType::QByteArray: {
        const QByteArray* b = static_cast<const QByteArray*>(v.constData());
        return sqlite3_bind_blob(stmt, at, b->constData(), int(b->size()), SQLITE_STATIC);
    }
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(stmt, at, v.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(stmt, at, v.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(stmt, at, v.toLongLong());
    case QMetaType::QDateTime: {
        const QString s = v.toDateTime().toString(Qt::ISODateWithMs);
        return sqlite3_bind_text16(stmt, at, s.unicode(), int(s.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }
    case QMetaType::QTime: {
        const QString s = v.toTime().toString(QStringLiteral("hh:mm:ss.zzz"));
        return sqlite3_bind_text16(stmt, at, s.unicode(), int(s.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }
    default: {
        const QString s = v.toString();
        return sqlite3_bind_text16(stmt, at, s.unicode(), int(s.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }
    }
}

// A statement handed out to run: one that writes is never part of a read
// snapshot, so it ends the connection's snapshot first.
std::shared_ptr<DirectStatement> Handed(Connection& c, QSqlDatabase& db, std::shared_ptr<DirectStatement> statement)
{
    if (c.snapshot && !sqlite3_stmt_readonly(statement->stmt))
        EndSnapshotOf(c, db);
    return statement;
}

// A statement of the connection for sql, idle; prepared by Qt when the
// cache has none (or only one that is running, which stays cached).
std::shared_ptr<DirectStatement> TakeStatement(QSqlDatabase& db, const QString& sql, QString* error)
{
    Connection& c = ConnectionOf(db);
    auto it = c.direct.find(sql);
    if (it != c.direct.end() && !(*it)->running) {
        if ((*it)->stmt && StatementHandle((*it)->owner) == (*it)->stmt)
            return Handed(c, db, *it);
        // Qt finalized it when the connection closed.
        c.direct.erase(it);
        it = c.direct.end();
    }
    auto made = std::make_shared<DirectStatement>();
    made->owner = QSqlQuery(db);
    made->owner.setForwardOnly(true);
    if (!made->owner.prepare(sql)) {
        *error = made->owner.lastError().text();
        return nullptr;
    }
    if (!(made->stmt = StatementHandle(made->owner))) {
        *error = QStringLiteral("the connection is not an SQLite connection");
        return nullptr;
    }
    if (it == c.direct.end())
        c.direct.insert(sql, made);
    return Handed(c, db, made);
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

ReadSnapshot::ReadSnapshot(QSqlDatabase& db) : m_db(db)
{
    Connection& c = ConnectionOf(m_db);
    sqlite3* handle = SqliteHandle(m_db);
    if (!handle || c.snapshot || c.writing || !sqlite3_get_autocommit(handle))
        return;
    if (sqlite3_exec(handle, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return; // the statements read one by one, as without a snapshot
    c.snapshot = true;
    m_began = true;
}

ReadSnapshot::~ReadSnapshot()
{
    if (m_began)
        EndReadSnapshot(m_db);
}

void EndReadSnapshot(QSqlDatabase& db)
{
    EndSnapshotOf(ConnectionOf(db), db);
}

// ---------------------------------------------------------------------------

DirectQuery::DirectQuery(QSqlDatabase& db, const QString& sql)
{
    QString error;
    m_statement = TakeStatement(db, sql, &error);
    if (m_statement)
        m_statement->running = true;
    else
        m_error = error.isEmpty() ? QStringLiteral("Unable to execute statement") : error;
}

DirectQuery::~DirectQuery()
{
    finish();
    if (m_statement) {
        // The bound texts go with this query.
        sqlite3_clear_bindings(m_statement->stmt);
        m_statement->running = false;
    }
}

void DirectQuery::finish()
{
    if (m_statement && !m_done)
        sqlite3_reset(m_statement->stmt);
    m_done = true;
    m_onRow = false;
    m_pendingRow = false;
}

bool DirectQuery::step()
{
    sqlite3_stmt* stmt = m_statement->stmt;
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        return true;
    m_done = true;
    if (rc == SQLITE_DONE) {
        m_changes = sqlite3_changes(sqlite3_db_handle(stmt));
        sqlite3_reset(stmt);
        return false;
    }
    // The specific error comes with the reset.
    sqlite3_reset(stmt);
    m_error = ErrorText(sqlite3_db_handle(stmt), "Unable to fetch row");
    return false;
}

bool DirectQuery::exec(const QVariantList& values)
{
    if (!m_statement)
        return false;
    finish();
    m_error.clear();
    m_changes = 0;
    sqlite3_stmt* stmt = m_statement->stmt;
    sqlite3_clear_bindings(stmt);
    if (sqlite3_bind_parameter_count(stmt) != values.size()) {
        m_error = QStringLiteral("Parameter count mismatch");
        return false;
    }
    // The bound values stay for every step.
    m_values = values;
    m_texts.resize(m_values.size());
    for (qsizetype i = 0; i < m_values.size(); ++i) {
        if (Bind(stmt, int(i + 1), m_values.at(i), &m_texts[i]) != SQLITE_OK) {
            m_error = ErrorText(sqlite3_db_handle(stmt), "Unable to bind parameters");
            sqlite3_clear_bindings(stmt);
            return false;
        }
    }
    m_done = false;
    m_pendingRow = step();
    // A schema change since the last run may have changed the columns.
    if (count() != sqlite3_column_count(stmt))
        m_statement->shape = std::make_shared<const DirectShape>(ShapeOf(stmt, m_pendingRow));
    return !failed();
}

bool DirectQuery::next()
{
    m_onRow = false;
    if (m_pendingRow) {
        m_pendingRow = false;
        m_onRow = true;
    } else if (!m_done) {
        m_onRow = step();
    }
    return m_onRow;
}

int DirectQuery::count() const
{
    return m_statement && m_statement->shape ? m_statement->shape->count() : 0;
}

QString DirectQuery::fieldName(int i) const
{
    return i >= 0 && i < count() ? m_statement->shape->name(i) : QString();
}

QVariant DirectQuery::value(int i) const
{
    if (!m_onRow || i < 0 || i >= count())
        return QVariant();
    return ColumnValue(m_statement->stmt, i, NullText);
}

DirectRow DirectQuery::row() const
{
    if (!m_statement)
        return DirectRow();
    QVariantList values;
    if (m_onRow) {
        const int n = count();
        values.reserve(n);
        for (int i = 0; i < n; ++i)
            values.append(value(i));
    }
    return DirectRow(m_statement->shape, std::move(values));
}
