#include "parallelgroup.h"

#include "exactsum.h"
#include "groupsplit.h"
#include "queryrows.h"
#include "reportindexes.h"
#include "sqlitehandle.h"
#include "schema.h"
#include "sqliteorder.h"

#include <QAtomicInt>
#include <QHash>
#include <QSemaphore>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QThread>
#include <QUrl>

#include <sched.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <thread>

namespace ParallelGroup {

namespace {

QAtomicInt g_serial;

void AppendIntegerKey(QByteArray& key, qint64 i) { key.append('\1').append(reinterpret_cast<const char*>(&i), sizeof i); }

// An integral real keys as the integer it equals.
void AppendRealKey(QByteArray& key, double d)
{
    if (d >= -9223372036854775808.0 && d < 9223372036854775808.0 && d == double(qint64(d)))
        AppendIntegerKey(key, qint64(d));
    else
        key.append('\2').append(reinterpret_cast<const char*>(&d), sizeof d);
}

void AppendBytesKey(QByteArray& key, char kind, const char* bytes, qint64 n)
{
    key.append(kind).append(reinterpret_cast<const char*>(&n), sizeof n).append(bytes, n);
}

// The running figure of one result column of one group.
struct Figure {
    bool any = false, approx = false, overflow = false;
    qint64 i = 0;
    ExactAdder r;
};

struct Group {
    QVariantList values; // result columns, then the group terms
    QList<Figure> figures;
    bool dropped = false; // its key has no row in the table the join left out
};

// The value of column i of the statement's row, as Qt's driver reads it.
QVariant StatementValue(sqlite3_stmt* st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st, i));
    case SQLITE_NULL: return QVariant();
    case SQLITE_BLOB: {
        const char* bytes = static_cast<const char*>(sqlite3_column_blob(st, i));
        return QVariant(QByteArray(bytes, sqlite3_column_bytes(st, i)));
    }
    default:
        return QVariant(QString(static_cast<const QChar*>(sqlite3_column_text16(st, i)), sqlite3_column_bytes16(st, i) / qsizetype(sizeof(QChar))));
    }
}

// The group key of column i of the statement's row, as AppendKey makes it
// of the same value.
void AppendStatementKey(QByteArray& key, sqlite3_stmt* st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_NULL:
        key.append('\0');
        return;
    case SQLITE_INTEGER:
        AppendIntegerKey(key, sqlite3_column_int64(st, i));
        return;
    case SQLITE_FLOAT:
        AppendRealKey(key, sqlite3_column_double(st, i));
        return;
    default: {
        const bool blob = sqlite3_column_type(st, i) == SQLITE_BLOB;
        const char* bytes = blob ? static_cast<const char*>(sqlite3_column_blob(st, i)) : reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        AppendBytesKey(key, blob ? '\4' : '\3', bytes, sqlite3_column_bytes(st, i));
    }
    }
}

// The groups of all parts, in the order first seen.
struct Groups {
    QList<Group> list;
    // The groups made from lines: their keys in list's order, found by the
    // keys' hash, with the next group of the same hash.
    QList<QByteArray> keys;
    QHash<quint64, int> byHash;
    QList<int> sameHash;

    int findLine(const QByteArray& key, quint64 hash) const
    {
        const auto it = byHash.constFind(hash);
        for (int g = it == byHash.constEnd() ? -1 : *it; g >= 0; g = sameHash[g])
            if (keys[g] == key)
                return g;
        return -1;
    }
    void indexLine(const QByteArray& key, quint64 hash)
    {
        const int g = int(keys.size());
        keys.append(key);
        auto it = byHash.find(hash);
        if (it == byHash.end()) {
            byHash.insert(hash, g);
            sameHash.append(-1);
        } else {
            sameHash.append(*it);
            *it = g;
        }
    }
    static quint64 HashOf(const QByteArray& key) { return qHashBits(key.constData(), size_t(key.size()), 0); }

    // Adds the statement's row of the ungrouped form: the result columns'
    // values (an aggregate's argument), then the group terms.
    void addLine(sqlite3_stmt* st, const QList<GroupSplit::Kind>& kinds, const QList<int>& lineKeys, QByteArray& key)
    {
        const int columns = int(kinds.size());
        const int keyCount = int(lineKeys.size());
        key.resize(0); // keeps its room
        for (int k = 0; k < keyCount; ++k)
            AppendStatementKey(key, st, lineKeys[k]);
        const quint64 hash = HashOf(key);
        const int found = findLine(key, hash);
        Group* g = nullptr;
        if (found < 0) {
            indexLine(key, hash);
            Group made;
            made.values.reserve(columns + keyCount);
            for (int c = 0; c < columns; ++c)
                made.values.append(kinds[c] != GroupSplit::Kind::Plain ? QVariant() : StatementValue(st, c));
            for (int k = 0; k < keyCount; ++k)
                made.values.append(StatementValue(st, lineKeys[k]));
            made.figures.resize(columns);
            list.append(std::move(made));
            g = &list.last();
        } else {
            g = &list[found];
        }
        for (int c = 0; c < columns; ++c)
            takeLine(g->figures[c], kinds[c], st, c);
    }

    // One line's value into a figure, as the exact sum() and total() and
    // count() take it.
    static void takeLine(Figure& f, GroupSplit::Kind kind, sqlite3_stmt* st, int c)
    {
        if (kind == GroupSplit::Kind::Plain)
            return;
        const int type = sqlite3_column_type(st, c);
        if (type == SQLITE_NULL)
            return;
        f.any = true;
        if (kind == GroupSplit::Kind::Count) {
            ++f.i;
            return;
        }
        auto addInteger = [&f](qint64 n) {
            const qint64 rest = n % 4294967296LL;
            f.r.Add(double(n - rest));
            f.r.Add(double(rest));
            if (!f.approx && !f.overflow && __builtin_add_overflow(f.i, n, &f.i))
                f.overflow = true;
        };
        if (type == SQLITE_INTEGER) {
            addInteger(sqlite3_column_int64(st, c));
        } else if (type == SQLITE_FLOAT) {
            f.approx = true;
            f.r.Add(sqlite3_column_double(st, c));
        } else {
            // Text or bytes count as the number they read as.
            sqlite3_value* v = sqlite3_value_dup(sqlite3_column_value(st, c));
            if (v && sqlite3_value_numeric_type(v) == SQLITE_INTEGER) {
                addInteger(sqlite3_value_int64(v));
            } else {
                f.approx = true;
                f.r.Add(v ? sqlite3_value_double(v) : 0.0);
            }
            sqlite3_value_free(v);
        }
    }

    // Takes in the groups another part made from its lines.
    void merge(Groups& other)
    {
        for (int g = 0; g < other.list.size(); ++g) {
            const QByteArray& key = other.keys[g];
            const quint64 hash = HashOf(key);
            const int found = findLine(key, hash);
            if (found < 0) {
                indexLine(key, hash);
                list.append(std::move(other.list[g]));
                continue;
            }
            Group& mine = list[found];
            for (int c = 0; c < mine.figures.size(); ++c) {
                Figure& a = mine.figures[c];
                const Figure& b = other.list[g].figures[c];
                if (!b.any)
                    continue;
                a.any = true;
                a.approx = a.approx || b.approx;
                if (b.overflow || __builtin_add_overflow(a.i, b.i, &a.i))
                    a.overflow = true;
                a.r.Add(b.r);
            }
        }
    }

    // The merged result columns of g; false when an integer sum overflows
    // (the whole statement then reports it).
    static bool finish(Group& g, const QList<GroupSplit::Kind>& kinds)
    {
        for (int c = 0; c < kinds.size(); ++c) {
            const Figure& f = g.figures[c];
            switch (kinds[c]) {
            case GroupSplit::Kind::Plain:
                break;
            case GroupSplit::Kind::Total:
                g.values[c] = QVariant(f.r.Value());
                break;
            case GroupSplit::Kind::Count:
                g.values[c] = QVariant(qint64(f.i));
                break;
            case GroupSplit::Kind::Sum:
                if (!f.any)
                    g.values[c] = QVariant();
                else if (f.overflow)
                    return false;
                else if (f.approx)
                    g.values[c] = QVariant(f.r.Value());
                else
                    g.values[c] = QVariant(qint64(f.i));
                break;
            }
        }
        return true;
    }
};

struct Part {
    QString sql;
    bool ready = false, ran = false;
    QSqlRecord record;
    QList<GroupSplit::Kind> kinds;
    int keyCount = 0;
    QList<int> lineKeys;
    Groups groups;
    QList<bool> declared; // per column: whether it has a declared type
};

// The columns the group key decides, read from their table into rows
// (result columns, then the group terms) and their fields into record;
// found says which rows' keys have a row in the table.
bool ReadFetched(QSqlDatabase db, const GroupSplit::Plan& plan, const QList<QVariantList*>& rows, QSqlRecord& record, QList<bool>& found)
{
    const GroupSplit::Fetch& f = *plan.fetch;
    const int keyAt = int(plan.kinds.size()) + f.keyTerm;
    // The rows of each key (several when other group terms follow it),
    // chained through sameKey.
    QHash<qint64, qsizetype> rowOf;
    QList<qsizetype> sameKey(rows.size(), -1);
    rowOf.reserve(rows.size());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QVariant& k = (*rows[r])[keyAt];
        if (k.typeId() != QMetaType::LongLong && k.typeId() != QMetaType::Int)
            continue;
        qsizetype& first = rowOf[k.toLongLong()];
        sameKey[r] = first - 1; // the row before it, or -1 (rows are kept one up, 0 being none)
        first = r + 1;
    }
    found = QList<bool>(rows.size(), false);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    auto take = [&](qsizetype first, const QVariantList& values) {
        for (qsizetype r = first - 1; r >= 0; r = sameKey[r]) {
            QVariantList& row = *rows[r];
            for (int i = 0; i < f.columns.size(); ++i)
                row[f.columns[i]] = values[i + 1];
            found[r] = true;
        }
    };
    QSqlRecord fields;
    // Many groups of the table: all its rows in one pass; few: one by one.
    qint64 span = 0;
    if (!rowOf.isEmpty()) {
        if (!q.exec(QStringLiteral("select max(%1)-min(%1) from %2").arg(f.keyColumn, f.table)) || !q.next())
            return false;
        span = q.value(0).toLongLong();
    }
    if (!rowOf.isEmpty() && rowOf.size() * 8 >= span) {
        if (!q.exec(f.select))
            return false;
        fields = q.record();
        QueryRows read(q);
        QVariantList values;
        while (read.next(values)) {
            const QVariant& k = values[0];
            if (k.typeId() != QMetaType::LongLong && k.typeId() != QMetaType::Int)
                continue;
            const auto it = rowOf.constFind(k.toLongLong());
            if (it != rowOf.constEnd())
                take(*it, values);
        }
        if (read.failed())
            return false;
    } else {
        if (!q.prepare(f.select + QStringLiteral(" where ") + f.keyColumn + QStringLiteral("=?")))
            return false;
        for (auto it = rowOf.constBegin(); it != rowOf.constEnd(); ++it) {
            q.bindValue(0, it.key());
            if (!q.exec())
                return false;
            if (q.next()) {
                QVariantList values;
                for (int i = 0; i <= f.columns.size(); ++i)
                    values.append(q.value(i));
                take(*it, values);
            }
        }
        if (rowOf.isEmpty()) {
            q.bindValue(0, QVariant());
            if (!q.exec())
                return false;
        }
        fields = q.record();
    }
    if (q.lastError().isValid())
        return false;
    q.finish();
    for (int i = 0; i < f.columns.size(); ++i)
        record.replace(f.columns[i], fields.field(i + 1));
    return true;
}

// The fetched columns of a part's groups, read in its own snapshot. A
// group whose key has no row drops out when the table's join left the
// part's select, as the join would have dropped its lines.
bool FetchForPart(QSqlDatabase db, const GroupSplit::Plan& plan, Part& part)
{
    QList<QVariantList*> rows;
    QList<bool> found;
    rows.reserve(part.groups.list.size());
    for (Group& g : part.groups.list)
        rows.append(&g.values);
    if (!ReadFetched(db, plan, rows, part.record, found))
        return false;
    for (int c : plan.fetch->columns)
        part.declared[c] = true; // typed as the table declares it
    if (plan.fetch->dropMissing)
        for (qsizetype g = 0; g < found.size(); ++g)
            part.groups.list[g].dropped = !found[g];
    return true;
}

// Runs the ungrouped form of a part and adds its lines per group, reading
// the values straight from SQLite's statement.
bool AddLines(QSqlDatabase db, Part& part)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(part.sql) || !q.isSelect())
        return false;
    part.record = q.record();
    const QVariant handle = q.result() ? q.result()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return false;
    sqlite3_stmt* st = *static_cast<sqlite3_stmt* const*>(handle.constData());
    const int columns = int(part.kinds.size());
    int width = columns;
    for (const int held : part.lineKeys)
        width = std::max(width, held + 1);
    if (!st || sqlite3_column_count(st) != width)
        return false;
    for (int c = 0; c < columns; ++c)
        part.declared.append(sqlite3_column_decltype(st, c) != nullptr && *sqlite3_column_decltype(st, c));
    // Executing stepped to the first row and kept it: the query hands it
    // over without stepping, and the statement stays on it.
    if (!q.next())
        return !q.lastError().isValid();
    QByteArray key;
    key.reserve(256);
    for (;;) {
        part.groups.addLine(st, part.kinds, part.lineKeys, key);
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE)
            return true;
        if (rc != SQLITE_ROW)
            return false;
    }
}

// The type Qt's driver gives a column without a declared type: that of its
// value in the first row.
QMetaType TypeOfFirst(const QVariant& v)
{
    if (v.isNull())
        return QMetaType(QMetaType::UnknownType);
    switch (v.metaType().id()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QMetaType(QMetaType::Int);
    case QMetaType::Double:
        return QMetaType(QMetaType::Double);
    case QMetaType::QByteArray:
        return QMetaType(QMetaType::QByteArray);
    default:
        return QMetaType(QMetaType::QString);
    }
}

QString IntegerKey(QSqlDatabase db, const QString& table)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("pragma table_info(\"%1\")").arg(QString(table).replace(QLatin1Char('"'), QStringLiteral("\"\"")))))
        return QString();
    QString key;
    int keys = 0;
    while (q.next())
        if (q.value(5).toInt() > 0) {
            ++keys;
            if (q.value(2).toString().compare(QLatin1String("integer"), Qt::CaseInsensitive) == 0)
                key = q.value(1).toString();
        }
    return keys == 1 ? key : QString();
}

QList<std::pair<QString, QString>> Columns(QSqlDatabase db, const QString& table)
{
    QList<std::pair<QString, QString>> columns;
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("pragma table_info(\"%1\")").arg(QString(table).replace(QLatin1Char('"'), QStringLiteral("\"\"")))))
        while (q.next())
            columns.append({ q.value(1).toString(), q.value(2).toString() });
    return columns;
}

// Whether the session is inside a transaction of its own, whose changes the
// other readers would not see.
bool InTransaction(QSqlDatabase db)
{
    sqlite3* connection = SqliteHandle(db);
    return !connection || !sqlite3_get_autocommit(connection);
}

qint64 DataVersion(QSqlDatabase db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("pragma data_version")) && q.next() ? q.value(0).toLongLong() : -1;
}

// The parts run at once on readers that all hold the same snapshot: each
// opens its reader and starts its read, then waits; the parts run only
// when nothing was committed while the readers started.
bool RunParts(QSqlDatabase session, const QString& path, const GroupSplit::Plan& plan, QList<Part>& parts)
{
    const int n = int(parts.size());
    QSemaphore ready, go;
    std::atomic<bool> proceed { false };
    const qint64 before = DataVersion(session);
    const int serial = g_serial.fetchAndAddRelaxed(1);
    std::vector<std::thread> threads;
    threads.reserve(n);
    for (int p = 0; p < n; ++p)
        threads.emplace_back([&, p] {
            Part& part = parts[p];
            const QString name = QStringLiteral("parallelgroup-%1-%2").arg(serial).arg(p);
            {
                QString error;
                QSqlDatabase db = OpenDatabaseFile(path, name, &error);
                if (db.isOpen() && InstallExactSums(db)) {
                    MapForReading(db);
                    QSqlQuery q(db);
                    part.ready = q.exec(QStringLiteral("PRAGMA query_only = 1")) && q.exec(QStringLiteral("BEGIN"))
                        && q.exec(QStringLiteral("select count(*) from sqlite_master")) && q.next();
                    q.finish();
                }
                ready.release();
                go.acquire();
                if (part.ready && proceed)
                    part.ran = AddLines(db, part);
                if (part.ran && plan.fetch)
                    part.ran = FetchForPart(db, plan, part);
                if (db.isOpen()) {
                    QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
                    db.close();
                }
            }
            QSqlDatabase::removeDatabase(name);
        });
    ready.acquire(n);
    bool allReady = true;
    for (const Part& part : parts)
        allReady = allReady && part.ready;
    proceed = allReady && before >= 0 && DataVersion(session) == before;
    go.release(n);
    for (std::thread& t : threads)
        t.join();
    if (!proceed)
        return false;
    for (const Part& part : parts)
        if (!part.ran)
            return false;
    return true;
}

// The merged groups finished and put in the order of their keys (as the
// grouping walks them), then in the statement's order, into result's rows.
bool Ordered(const GroupSplit::Plan& planned, Groups& all, Result* result)
{
    const GroupSplit::Plan* plan = &planned;
    const int columns = int(plan->kinds.size());
    // The sort values of all groups in one array: per group its keys,
    // then its order terms.
    const int keys = plan->keyCount, width = keys + int(plan->order.size());
    std::vector<SqliteOrder::Value> values(size_t(all.list.size()) * size_t(width));
    std::vector<int> keyed(size_t(all.list.size()));
    for (int g = 0; g < all.list.size(); ++g) {
        if (!Groups::finish(all.list[g], plan->kinds))
            return false;
        keyed[size_t(g)] = g;
        SqliteOrder::Value* v = values.data() + size_t(g) * size_t(width);
        for (int k = 0; k < keys; ++k)
            v[k] = SqliteOrder::Of(all.list[g].values[columns + k]);
        for (int o = 0; o < plan->order.size(); ++o)
            v[keys + o] = SqliteOrder::Of(all.list[g].values[plan->order[o].column]);
    }
    auto of = [&](int g) { return values.data() + size_t(g) * size_t(width); };
    std::sort(keyed.begin(), keyed.end(), [&](int a, int b) {
        const SqliteOrder::Value *x = of(a), *y = of(b);
        for (int k = 0; k < keys; ++k)
            if (const int c = SqliteOrder::Compare(x[k], y[k]))
                return c < 0;
        return false;
    });
    // Equal rows keep the order SQLite's own sort gives them: the order of
    // the groups, turned round when the order is one descending term.
    if (plan->order.size() == 1 && plan->order.first().descending)
        std::reverse(keyed.begin(), keyed.end());
    if (!plan->order.isEmpty())
        std::stable_sort(keyed.begin(), keyed.end(), [&](int a, int b) {
            const SqliteOrder::Value *x = of(a) + keys, *y = of(b) + keys;
            for (int k = 0; k < plan->order.size(); ++k)
                if (const int c = SqliteOrder::Compare(x[k], y[k]))
                    return plan->order[k].descending ? c > 0 : c < 0;
            return false;
        });

    result->rows.clear();
    result->rows.reserve(qsizetype(keyed.size()));
    for (const int g : keyed) {
        QVariantList& row = all.list[g].values;
        row.resize(columns);
        result->rows.append(std::move(row));
    }
    return true;
}

// The result of parts that added their lines up: their groups merged, and
// the columns typed as Qt's driver types those of the whole statement.
bool Finish(const GroupSplit::Plan& plan, QList<Part>& parts, Result* result)
{
    Groups all = std::move(parts.first().groups);
    for (int p = 1; p < parts.size(); ++p)
        all.merge(parts[p].groups);
    // The same key has the same row in every part's snapshot: a group found
    // missing in one part is missing in all.
    all.list.removeIf([](const Group& g) { return g.dropped; });
    if (!Ordered(plan, all, result))
        return false;
    const Part& typed = parts.first();
    QSqlRecord record;
    for (int c = 0; c < plan.kinds.size(); ++c) {
        const QSqlField line = typed.record.field(c);
        const bool plain = plan.kinds[c] == GroupSplit::Kind::Plain;
        if (plain && typed.declared.value(c)) {
            record.append(line);
            continue;
        }
        const QMetaType type = result->rows.isEmpty() ? QMetaType(QMetaType::UnknownType) : TypeOfFirst(result->rows.first()[c]);
        record.append(QSqlField(line.name(), type, plain ? line.tableName() : QString()));
    }
    result->record = record;
    return true;
}

} // namespace

bool RunWhole(QSqlDatabase db, const QString& sql, Result* result, QString* error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    result->record = q.record();
    result->rows.clear();
    while (q.next()) {
        QVariantList row;
        row.reserve(result->record.count());
        for (int i = 0; i < result->record.count(); ++i)
            row.append(q.value(i));
        result->rows.append(std::move(row));
    }
    return true;
}

int Parts(int maximumParts)
{
    int cpus = 0;
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        cpus = CPU_COUNT(&set);
    if (cpus <= 0)
        cpus = QThread::idealThreadCount();
    return std::clamp(cpus, 1, std::max(1, maximumParts));
}

bool Run(QSqlDatabase session, const QString& sql, Result* result, qint64 minimumRows, int maximumParts)
{
    if (!session.isOpen() || InTransaction(session))
        return false;
    // The readers open the file the session has open.
    QUrl uri(session.databaseName());
    uri.setQuery(QString());
    const QString path = uri.isLocalFile() ? uri.toLocalFile() : session.databaseName();
    const std::optional<GroupSplit::Plan> plan = GroupSplit::Analyse(
        sql, [&](const QString& table) { return IntegerKey(session, table); }, [&](const QString& table) { return Columns(session, table); });
    if (!plan)
        return false;
    // On one processor a statement runs in one part when that part reads
    // less than the whole statement would.
    const int n = plan->fetch ? Parts(maximumParts) : Parts(maximumParts) < 2 ? 0 : Parts(maximumParts);
    if (n < 1)
        return false;
    qint64 low = 0, high = 0;
    {
        QSqlQuery q(session);
        if (!q.exec(QStringLiteral("select min(rowid), max(rowid) from \"%1\"").arg(plan->table)) || !q.next() || q.value(0).isNull())
            return false;
        low = q.value(0).toLongLong();
        high = q.value(1).toLongLong() + 1;
    }
    if (high - low < minimumRows)
        return false;

    // A commit while the readers start leaves them on different snapshots:
    // they start again, a few times.
    QList<Part> parts;
    bool ran = false;
    for (int attempt = 0; attempt < 3 && !ran; ++attempt) {
        parts = QList<Part>(n);
        for (int p = 0; p < n; ++p) {
            const qint64 from = low + (high - low) * p / n, to = p == n - 1 ? high : low + (high - low) * (p + 1) / n;
            // The lines added up here rather than grouped by SQLite, whose
            // sorting of every line costs more than the reading.
            Part& part = parts[p];
            part.sql = plan->Lines(from, to);
            part.kinds = plan->kinds;
            part.keyCount = plan->keyCount;
            part.lineKeys = plan->lineKeys;
        }
        ran = RunParts(session, path, *plan, parts);
    }
    if (!ran)
        return false;
    return Finish(*plan, parts, result);
}

} // namespace ParallelGroup
