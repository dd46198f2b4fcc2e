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
#include <QVarLengthArray>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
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

// The group key as SQLite compares it: an integral real equals the integer.
void AppendKey(QByteArray& key, const QVariant& v)
{
    if (v.isNull()) {
        key.append('\0');
        return;
    }
    switch (v.metaType().id()) {
    case QMetaType::LongLong:
    case QMetaType::Int: {
        const qint64 i = v.toLongLong();
        key.append('\1').append(reinterpret_cast<const char*>(&i), sizeof i);
        return;
    }
    case QMetaType::Double: {
        const double d = v.toDouble();
        if (d >= -9223372036854775808.0 && d < 9223372036854775808.0 && d == double(qint64(d))) {
            const qint64 i = qint64(d);
            key.append('\1').append(reinterpret_cast<const char*>(&i), sizeof i);
        } else {
            key.append('\2').append(reinterpret_cast<const char*>(&d), sizeof d);
        }
        return;
    }
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        const qint64 n = b.size();
        key.append('\4').append(reinterpret_cast<const char*>(&n), sizeof n).append(b);
        return;
    }
    default: {
        const QByteArray b = v.toString().toUtf8();
        const qint64 n = b.size();
        key.append('\3').append(reinterpret_cast<const char*>(&n), sizeof n).append(b);
    }
    }
}

// The running figure of one result column of one group.
struct Figure {
    bool any = false, approx = false, overflow = false;
    qint64 i = 0;
    // what each part gave (a part has one row of a group)
    struct Share {
        bool integer = false;
        qint64 i = 0;
        double d = 0;
    };
    QVarLengthArray<Share, 2> shares;

    // The exact sum of the shares, rounded once: one real as it is, the sum
    // of two reals as one addition rounds it.
    double Exact() const
    {
        if (shares.size() == 1 && !shares[0].integer)
            return shares[0].d;
        if (shares.size() == 2 && !shares[0].integer && !shares[1].integer)
            return shares[0].d + shares[1].d;
        ExactAdder r;
        for (const Share& s : shares) {
            if (s.integer) {
                const qint64 rest = s.i % 4294967296LL;
                r.Add(double(s.i - rest));
                r.Add(double(rest));
            } else {
                r.Add(s.d);
            }
        }
        return r.Value();
    }
};

struct Group {
    QVariantList values;   // result columns, then the group terms
    QList<Figure> figures; // once a second part has the group
};

// The integer a group key of one term stands for, as AppendKey compares it.
bool IntegerKey(const QVariant& v, qint64* i)
{
    switch (v.metaType().id()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        *i = v.toLongLong();
        return !v.isNull();
    case QMetaType::Double: {
        const double d = v.toDouble();
        if (v.isNull() || !(d >= -9223372036854775808.0 && d < 9223372036854775808.0) || d != double(qint64(d)))
            return false;
        *i = qint64(d);
        return true;
    }
    default:
        return false;
    }
}

// The groups of all parts, in the order first seen.
struct Groups {
    QHash<qint64, int> byInteger; // a key of one term that is an integer
    QHash<QByteArray, int> index; // any other key
    QList<Group> list;

    // Adds a row of a part: result columns, then the group terms. A group
    // of one part keeps that part's figures as they are.
    void add(QVariantList&& row, const QList<GroupSplit::Kind>& kinds, int keyCount)
    {
        // The group's place, or a new group of the row.
        auto place = [&](auto& groups, const auto& key) -> int* {
            auto it = groups.find(key);
            if (it != groups.end())
                return &*it;
            groups.insert(key, int(list.size()));
            list.append(Group { std::move(row), {} });
            return nullptr;
        };
        qint64 integer = 0;
        int* at = nullptr;
        if (keyCount == 1 && IntegerKey(row[kinds.size()], &integer)) {
            at = place(byInteger, integer);
        } else {
            QByteArray key;
            for (int k = 0; k < keyCount; ++k)
                AppendKey(key, row[kinds.size() + k]);
            at = place(index, key);
        }
        if (!at)
            return;
        Group& g = list[*at];
        if (g.figures.isEmpty()) {
            g.figures.resize(kinds.size());
            for (int c = 0; c < kinds.size(); ++c)
                take(g, c, kinds[c], g.values[c]);
        }
        for (int c = 0; c < kinds.size(); ++c)
            take(g, c, kinds[c], row[c]);
    }

    static void take(Group& g, int c, GroupSplit::Kind kind, const QVariant& v)
    {
        Figure& f = g.figures[c];
        if (kind == GroupSplit::Kind::Plain || v.isNull())
            return;
        f.any = true;
        Figure::Share share;
        if (v.metaType().id() == QMetaType::Double) {
            f.approx = true;
            share.d = v.toDouble();
        } else {
            const qint64 n = v.toLongLong();
            share.integer = true;
            share.i = n;
            if (!f.overflow && __builtin_add_overflow(f.i, n, &f.i))
                f.overflow = true;
        }
        f.shares.append(share);
    }

    // The merged result columns of g; false when an integer sum overflows
    // (the whole statement then reports it).
    static bool finish(Group& g, const QList<GroupSplit::Kind>& kinds)
    {
        if (g.figures.isEmpty())
            return true;
        for (int c = 0; c < kinds.size(); ++c) {
            const Figure& f = g.figures[c];
            switch (kinds[c]) {
            case GroupSplit::Kind::Plain:
                break;
            case GroupSplit::Kind::Total:
                g.values[c] = QVariant(f.Exact());
                break;
            case GroupSplit::Kind::Count:
                g.values[c] = QVariant(qint64(f.i));
                break;
            case GroupSplit::Kind::Sum:
                if (!f.any)
                    g.values[c] = QVariant();
                else if (f.approx)
                    g.values[c] = QVariant(f.Exact());
                else if (f.overflow)
                    return false;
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
    QList<QVariantList> rows;
};

// The columns the group key decides, read from their table into the rows
// of a part (the key among the group terms after the result columns), and
// their fields into its record; a group whose key has no row drops out when
// the table's join left the partial select.
bool ReadFetched(QSqlDatabase db, const GroupSplit::Plan& plan, Part& part)
{
    const GroupSplit::Fetch& f = *plan.fetch;
    const int keyAt = int(plan.kinds.size()) + f.keyTerm;
    // The rows of each key (several when other group terms follow it),
    // chained through sameKey.
    QHash<qint64, qsizetype> rowOf;
    QList<qsizetype> sameKey(part.rows.size(), -1);
    rowOf.reserve(part.rows.size());
    for (qsizetype r = 0; r < part.rows.size(); ++r) {
        const QVariant& k = part.rows[r][keyAt];
        if (k.typeId() != QMetaType::LongLong && k.typeId() != QMetaType::Int)
            continue;
        qsizetype& first = rowOf[k.toLongLong()];
        sameKey[r] = first - 1; // the row before it, or -1 (rows are kept one up, 0 being none)
        first = r + 1;
    }
    QList<bool> found(part.rows.size(), false);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    auto take = [&](qsizetype first, const QVariantList& values) {
        for (qsizetype r = first - 1; r >= 0; r = sameKey[r]) {
            QVariantList& row = part.rows[r];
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
        QueryRows rows(q);
        QVariantList values;
        while (rows.next(values)) {
            const QVariant& k = values[0];
            if (k.typeId() != QMetaType::LongLong && k.typeId() != QMetaType::Int)
                continue;
            const auto it = rowOf.constFind(k.toLongLong());
            if (it != rowOf.constEnd())
                take(*it, values);
        }
        if (rows.failed())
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
        part.record.replace(f.columns[i], fields.field(i + 1));
    if (f.dropMissing) {
        qsizetype kept = 0;
        for (qsizetype r = 0; r < part.rows.size(); ++r)
            if (found[r])
                part.rows[kept++] = std::move(part.rows[r]);
        part.rows.resize(kept);
    }
    return true;
}

int StorageClass(int metaTypeId)
{
    switch (metaTypeId) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Bool:
        return 1;
    case QMetaType::Double:
        return 2;
    case QMetaType::QByteArray:
        return 4;
    default:
        return 3;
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
                if (part.ready && proceed) {
                    QSqlQuery q(db);
                    q.setForwardOnly(true);
                    if (q.exec(part.sql) && q.isSelect()) {
                        part.record = q.record();
                        QueryRows rows(q);
                        QVariantList row;
                        while (rows.next(row))
                            part.rows.append(std::move(row));
                        part.ran = !rows.failed();
                        q.finish();
                        if (part.ran && plan.fetch)
                            part.ran = ReadFetched(db, plan, part);
                    }
                }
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
        for (int p = 0; p < n; ++p)
            parts[p].sql = plan->Partial(low + (high - low) * p / n, p == n - 1 ? high : low + (high - low) * (p + 1) / n);
        ran = RunParts(session, path, *plan, parts);
    }
    if (!ran)
        return false;

    // The columns as the parts typed them, which must agree.
    const int columns = int(plan->kinds.size());
    int typedBy = -1;
    for (int p = 0; p < n; ++p) {
        if (parts[p].rows.isEmpty())
            continue;
        if (typedBy < 0) {
            typedBy = p;
            continue;
        }
        const QSqlRecord& a = parts[typedBy].record;
        const QSqlRecord& b = parts[p].record;
        for (int c = 0; c < columns; ++c)
            if (a.fieldName(c) != b.fieldName(c) || a.field(c).tableName() != b.field(c).tableName()
                || a.field(c).metaType().id() != b.field(c).metaType().id())
                return false;
    }
    QSqlRecord record = parts[typedBy < 0 ? 0 : typedBy].record;
    while (record.count() > columns)
        record.remove(record.count() - 1);

    // The groups of all parts, in the order of their keys (as the grouping
    // walks them), then in the statement's order.
    Groups all;
    // Which columns of each part's first row are null (its rows move into
    // the groups).
    QList<QList<bool>> firstNull(parts.size());
    for (qsizetype p = 0; p < parts.size(); ++p)
        if (!parts[p].rows.isEmpty())
            for (int c = 0; c < columns; ++c)
                firstNull[p].append(parts[p].rows.first()[c].isNull());
    for (Part& part : parts)
        for (QVariantList& row : part.rows)
            all.add(std::move(row), plan->kinds, plan->keyCount);
    // The groups' keys and order values side by side, sorted by index.
    const int groups = int(all.list.size());
    const int keyCount = plan->keyCount;
    const int orderCount = int(plan->order.size());
    QList<SqliteOrder::Value> keys(qsizetype(groups) * keyCount), orders(qsizetype(groups) * orderCount);
    QList<int> index(groups);
    for (int g = 0; g < groups; ++g) {
        if (!Groups::finish(all.list[g], plan->kinds))
            return false;
        index[g] = g;
        for (int k = 0; k < keyCount; ++k)
            keys[qsizetype(g) * keyCount + k] = SqliteOrder::Of(all.list[g].values[columns + k]);
        for (int o = 0; o < orderCount; ++o)
            orders[qsizetype(g) * orderCount + o] = SqliteOrder::Of(all.list[g].values[plan->order[o].column]);
    }
    std::sort(index.begin(), index.end(), [&](int a, int b) {
        for (int k = 0; k < keyCount; ++k)
            if (const int c = SqliteOrder::Compare(keys[qsizetype(a) * keyCount + k], keys[qsizetype(b) * keyCount + k]))
                return c < 0;
        return false;
    });
    // Equal rows keep the order SQLite's own sort gives them: the order of
    // the groups, turned round when the order is one descending term.
    if (orderCount > 0) {
        if (orderCount == 1 && plan->order.first().descending)
            std::reverse(index.begin(), index.end());
        std::stable_sort(index.begin(), index.end(), [&](int a, int b) {
            for (int o = 0; o < orderCount; ++o)
                if (const int c = SqliteOrder::Compare(orders[qsizetype(a) * orderCount + o], orders[qsizetype(b) * orderCount + o]))
                    return plan->order[o].descending ? c > 0 : c < 0;
            return false;
        });
    }

    result->rows.clear();
    result->rows.reserve(groups);
    for (int g : index) {
        QVariantList& values = all.list[g].values;
        values.resize(columns);
        result->rows.append(std::move(values));
    }
    // A table column is typed by its first row's value: the parts' typing
    // stands only when the merged first row is of the same kind.
    if (!result->rows.isEmpty()) {
        const QVariantList& first = result->rows.first();
        for (int c = 0; c < columns; ++c) {
            if (record.field(c).tableName().isEmpty())
                continue;
            if (first[c].isNull()) {
                bool seen = false;
                for (const QList<bool>& nulls : firstNull)
                    seen = seen || (!nulls.isEmpty() && nulls[c]);
                if (!seen)
                    return false;
            } else if (StorageClass(first[c].metaType().id()) != StorageClass(record.field(c).metaType().id())) {
                return false;
            }
        }
    }
    result->record = record;
    return true;
}

} // namespace ParallelGroup
