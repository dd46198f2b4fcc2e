#include "queries/parallelgroup.h"

#include "queries/clientsql.h"
#include "queries/exactsum.h"
#include "queries/groupsplit.h"
#include "queries/queryrows.h"
#include "reportindexes.h"
#include "sqlitehandle.h"
#include "schema.h"
#include "queries/snapshotreaders.h"
#include "sqliteorder.h"

#include <QHash>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

namespace ParallelGroup {

namespace {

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

// The running figure of one result column of one group, small and plain
// so tens of thousands of groups of many columns stay cheap to make and
// move. Integer lines add up exactly in 128 bits (no line count reaches
// its limit). Real lines add up exactly as non-overlapping partials: two
// are kept here, which is all most columns ever need; a figure that needs
// more (or meets an infinity) spills into an exact adder its groups hold.
struct Figure {
    bool any = false, approx = false, overflow = false;
    InlineSum real;     // the exact sum of the real lines
    qint64 i = 0;       // SQLite's running integer sum, for its overflow rule
    __int128 whole = 0; // the exact sum of the integer lines
};
static_assert(std::is_trivially_copyable_v<Figure>);

// Every line's value of f added exactly, rounded once.
double ValueOf(const Figure& f, const std::vector<ExactAdder>& spills)
{
    ExactAdder all;
    f.real.AddTo(all, spills);
    // The 128 bits of the integers as four exact doubles of 32 bits each.
    unsigned __int128 bits = static_cast<unsigned __int128>(f.whole < 0 ? -f.whole : f.whole);
    const double sign = f.whole < 0 ? -1.0 : 1.0;
    double scale = 1.0;
    for (int k = 0; k < 4; ++k, bits >>= 32, scale *= 4294967296.0)
        if (const quint64 chunk = quint64(bits & 0xffffffffu))
            all.Add(sign * double(chunk) * scale);
    return all.Value();
}

struct Group {
    QVariantList values; // result columns, then the group terms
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

// The groups of all parts, in the order first seen. A line finds its group
// through an open table of slots holding part of the key's hash beside the
// group, so most lines touch one slot and the key bytes of their own group;
// the keys lie end to end in one arena, the figures of all groups in one
// array (those of group g from g * width, one per summed column).
struct Groups {
    QList<Group> list;
    std::vector<Figure> figures;
    std::vector<ExactAdder> spills; // the adders of figures that spilled
    int width = 0;                 // summed columns
    std::vector<int> figureOf;     // per result column: its place among the summed ones, or -1

    struct Slot {
        quint32 hash = 0;
        qint32 group = -1;
    };
    std::vector<Slot> m_slots;     // a power of two, never more than half full
    std::vector<char> arena;
    std::vector<qsizetype> keyAt;  // per group: its key's start in arena; its end is the next one's start
    std::vector<quint64> hashes;   // per group

    void prepare(const QList<GroupSplit::Kind>& kinds)
    {
        figureOf.assign(size_t(kinds.size()), -1);
        width = 0;
        for (qsizetype c = 0; c < kinds.size(); ++c)
            if (kinds[c] != GroupSplit::Kind::Plain)
                figureOf[size_t(c)] = width++;
        m_slots.assign(1024, Slot());
        keyAt.assign(1, 0);
    }

    static quint64 HashOf(const char* key, qsizetype n) { return qHashBits(key, size_t(n), 0); }

    std::pair<const char*, qsizetype> keyOf(int g) const
    {
        return { arena.data() + keyAt[size_t(g)], keyAt[size_t(g) + 1] - keyAt[size_t(g)] };
    }

    // The group of the key, or -1; at is the slot where it is or would go.
    int find(const char* key, qsizetype n, quint64 hash, size_t* at) const
    {
        const size_t mask = m_slots.size() - 1;
        for (size_t i = size_t(hash) & mask;; i = (i + 1) & mask) {
            const Slot& s = m_slots[i];
            if (s.group < 0) {
                *at = i;
                return -1;
            }
            if (s.hash == quint32(hash >> 32)) {
                const auto [bytes, size] = keyOf(s.group);
                if (size == n && std::memcmp(bytes, key, size_t(n)) == 0) {
                    *at = i;
                    return s.group;
                }
            }
        }
    }

    // A new group of the key at slot at; its values are the caller's.
    int add(const char* key, qsizetype n, quint64 hash, size_t at)
    {
        const int g = int(list.size());
        m_slots[at] = { quint32(hash >> 32), g };
        arena.insert(arena.end(), key, key + n);
        keyAt.push_back(qsizetype(arena.size()));
        hashes.push_back(hash);
        list.append(Group());
        figures.resize(figures.size() + size_t(width));
        if (list.size() * 2 > qsizetype(m_slots.size()))
            grow();
        return g;
    }

    void grow()
    {
        std::vector<Slot> larger(m_slots.size() * 2);
        const size_t mask = larger.size() - 1;
        for (const Slot& s : m_slots) {
            if (s.group < 0)
                continue;
            size_t i = size_t(hashes[size_t(s.group)]) & mask;
            while (larger[i].group >= 0)
                i = (i + 1) & mask;
            larger[i] = s;
        }
        m_slots = std::move(larger);
    }

    Figure* figuresOf(int g) { return figures.data() + size_t(g) * size_t(width); }

    // Adds the statement's row of the ungrouped form: the result columns'
    // values (an aggregate's argument), then the group terms.
    void addLine(sqlite3_stmt* st, const QList<GroupSplit::Kind>& kinds, const QList<int>& lineKeys, QByteArray& key)
    {
        const int columns = int(kinds.size());
        const int keyCount = int(lineKeys.size());
        key.resize(0); // keeps its room
        for (int k = 0; k < keyCount; ++k)
            AppendStatementKey(key, st, lineKeys[k]);
        const quint64 hash = HashOf(key.constData(), key.size());
        size_t at = 0;
        int g = find(key.constData(), key.size(), hash, &at);
        if (g < 0) {
            g = add(key.constData(), key.size(), hash, at);
            QVariantList& values = list[g].values;
            values.reserve(columns + keyCount);
            for (int c = 0; c < columns; ++c)
                values.append(kinds[c] != GroupSplit::Kind::Plain ? QVariant() : StatementValue(st, c));
            for (int k = 0; k < keyCount; ++k)
                values.append(StatementValue(st, lineKeys[k]));
        }
        Figure* f = figuresOf(g);
        for (int c = 0; c < columns; ++c)
            if (const int at = figureOf[size_t(c)]; at >= 0)
                takeLine(f[at], kinds[c], st, c, spills);
    }

    // One line's value into a figure, as the exact sum() and total() and
    // count() take it.
    static void takeLine(Figure& f, GroupSplit::Kind kind, sqlite3_stmt* st, int c, std::vector<ExactAdder>& spills)
    {
        const int type = sqlite3_column_type(st, c);
        if (type == SQLITE_NULL)
            return;
        f.any = true;
        if (kind == GroupSplit::Kind::Count) {
            ++f.i;
            return;
        }
        auto addInteger = [&f](qint64 n) {
            f.whole += n;
            if (!f.approx && !f.overflow && __builtin_add_overflow(f.i, n, &f.i))
                f.overflow = true;
        };
        if (type == SQLITE_INTEGER) {
            addInteger(sqlite3_column_int64(st, c));
        } else if (type == SQLITE_FLOAT) {
            f.approx = true;
            f.real.Add(sqlite3_column_double(st, c), spills);
        } else {
            // Text or bytes count as the number they read as.
            sqlite3_value* v = sqlite3_value_dup(sqlite3_column_value(st, c));
            if (v && sqlite3_value_numeric_type(v) == SQLITE_INTEGER) {
                addInteger(sqlite3_value_int64(v));
            } else {
                f.approx = true;
                f.real.Add(v ? sqlite3_value_double(v) : 0.0, spills);
            }
            sqlite3_value_free(v);
        }
    }

    // Takes in the groups another part made from its lines.
    void merge(Groups& other)
    {
        for (int g = 0; g < other.list.size(); ++g) {
            const auto [key, n] = other.keyOf(g);
            const quint64 hash = other.hashes[size_t(g)];
            size_t at = 0;
            const int found = find(key, n, hash, &at);
            if (found < 0) {
                const int made = add(key, n, hash, at);
                list[made] = std::move(other.list[g]);
                Figure* moved = figuresOf(made);
                std::copy(other.figuresOf(g), other.figuresOf(g) + width, moved);
                for (int c = 0; c < width; ++c)
                    if (moved[c].real.spill >= 0) {
                        const qint32 theirs = moved[c].real.spill;
                        moved[c].real.spill = qint32(spills.size());
                        spills.push_back(std::move(other.spills[size_t(theirs)]));
                    }
                continue;
            }
            Figure* mine = figuresOf(found);
            const Figure* theirs = other.figuresOf(g);
            for (int c = 0; c < width; ++c) {
                Figure& a = mine[c];
                const Figure& b = theirs[c];
                if (!b.any)
                    continue;
                a.any = true;
                a.approx = a.approx || b.approx;
                if (b.overflow || __builtin_add_overflow(a.i, b.i, &a.i))
                    a.overflow = true;
                a.whole += b.whole;
                a.real.Add(b.real, other.spills, spills);
            }
        }
    }

    // The merged result columns of group g; false when an integer sum
    // overflows (the whole statement then reports it).
    bool finish(int g, const QList<GroupSplit::Kind>& kinds)
    {
        QVariantList& values = list[g].values;
        const Figure* all = figuresOf(g);
        for (int c = 0; c < kinds.size(); ++c) {
            if (kinds[c] == GroupSplit::Kind::Plain)
                continue;
            const Figure& f = all[figureOf[size_t(c)]];
            switch (kinds[c]) {
            case GroupSplit::Kind::Plain:
                break;
            case GroupSplit::Kind::Total:
                values[c] = QVariant(ValueOf(f, spills));
                break;
            case GroupSplit::Kind::Count:
                values[c] = QVariant(qint64(f.i));
                break;
            case GroupSplit::Kind::Sum:
                if (!f.any)
                    values[c] = QVariant();
                else if (f.overflow)
                    return false;
                else if (f.approx)
                    values[c] = QVariant(ValueOf(f, spills));
                else
                    values[c] = QVariant(qint64(f.i));
                break;
            }
        }
        return true;
    }
};

struct Part {
    QString sql;
    bool ran = false;
    QSqlRecord record;
    QList<GroupSplit::Kind> kinds;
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

// About the memory a new group takes: its key and its values.
qsizetype HeldBytes(const QVariantList& values, qsizetype keyBytes)
{
    qsizetype bytes = keyBytes + qsizetype(sizeof(Group));
    for (const QVariant& v : values)
        bytes += ClientBounds::HeldBytes(v);
    return bytes;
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
    sqlite3_stmt* st = StatementHandle(q);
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
    // The groups are held until the answer is sent: a client's statement
    // holds no more than one answer may be.
    ClientBounds::Bound* const bound = ClientSql::Checking() ? ClientBounds::Current().get() : nullptr;
    for (;;) {
        const qsizetype groups = part.groups.list.size();
        part.groups.addLine(st, part.kinds, part.lineKeys, key);
        if (bound && part.groups.list.size() > groups && !bound->Hold(HeldBytes(part.groups.list.constLast().values, key.size())))
            return false;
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

// The parts run at once on readers that all hold the same snapshot.
bool RunParts(QSqlDatabase session, const GroupSplit::Plan& plan, QList<Part>& parts)
{
    return SnapshotReaders::Run(session, int(parts.size()), [&](QSqlDatabase db, int p) {
        Part& part = parts[p];
        part.ran = AddLines(db, part);
        if (part.ran && plan.fetch)
            part.ran = FetchForPart(db, plan, part);
        return part.ran;
    });
}

// The merged groups finished and put in the order of their keys (as the
// grouping walks them), then in the statement's order, into result's rows.
void Ordered(const GroupSplit::Plan& plan, Groups& all, Result* result)
{
    const int columns = int(plan.kinds.size());
    // The sort values of all groups in one array: per group its keys,
    // then its order terms.
    const int keys = plan.keyCount, width = keys + int(plan.order.size());
    std::vector<SqliteOrder::Value> values(size_t(all.list.size()) * size_t(width));
    std::vector<int> keyed(size_t(all.list.size()));
    for (int g = 0; g < all.list.size(); ++g) {
        keyed[size_t(g)] = g;
        SqliteOrder::Value* v = values.data() + size_t(g) * size_t(width);
        for (int k = 0; k < keys; ++k)
            v[k] = SqliteOrder::Of(all.list[g].values[columns + k]);
        for (int o = 0; o < plan.order.size(); ++o)
            v[keys + o] = SqliteOrder::Of(all.list[g].values[plan.order[o].column]);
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
    if (plan.order.size() == 1 && plan.order.first().descending)
        std::reverse(keyed.begin(), keyed.end());
    if (!plan.order.isEmpty())
        std::stable_sort(keyed.begin(), keyed.end(), [&](int a, int b) {
            const SqliteOrder::Value *x = of(a) + keys, *y = of(b) + keys;
            for (int k = 0; k < plan.order.size(); ++k)
                if (const int c = SqliteOrder::Compare(x[k], y[k]))
                    return plan.order[k].descending ? c > 0 : c < 0;
            return false;
        });

    result->rows.clear();
    result->rows.reserve(qsizetype(keyed.size()));
    for (const int g : keyed) {
        QVariantList& row = all.list[g].values;
        row.resize(columns);
        result->rows.append(std::move(row));
    }
}

// The result of parts that added their lines up: their groups merged, and
// the columns typed as Qt's driver types those of the whole statement.
bool Finish(const GroupSplit::Plan& plan, QList<Part>& parts, Result* result)
{
    Groups all = std::move(parts.first().groups);
    for (int p = 1; p < parts.size(); ++p) {
        all.merge(parts[p].groups);
        parts[p].groups = Groups();
    }
    for (int g = 0; g < all.list.size(); ++g)
        if (!all.finish(g, plan.kinds))
            return false;
    // The same key has the same row in every part's snapshot: a group found
    // missing in one part is missing in all.
    all.list.removeIf([](const Group& g) { return g.dropped; });
    all.figures = {};
    Ordered(plan, all, result);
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

int Parts(int maximumParts) { return SnapshotReaders::Parts(maximumParts); }

bool Run(QSqlDatabase session, const QString& sql, Result* result, qint64 minimumRows, int maximumParts)
{
    if (!session.isOpen() || SnapshotReaders::InTransaction(session))
        return false;
    const std::optional<GroupSplit::Plan> plan = GroupSplit::Analyse(
        sql, [&](const QString& table) { return IntegerKey(session, table); }, [&](const QString& table) { return Columns(session, table); });
    if (!plan)
        return false;
    // On one processor a statement runs in one part when that part reads
    // less than the whole statement would.
    const int cpus = Parts(maximumParts);
    const int n = plan->fetch || cpus >= 2 ? cpus : 0;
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

    QList<Part> parts(n);
    for (int p = 0; p < n; ++p) {
        const qint64 from = low + (high - low) * p / n, to = p == n - 1 ? high : low + (high - low) * (p + 1) / n;
        // The lines added up here rather than grouped by SQLite, whose
        // sorting of every line costs more than the reading.
        Part& part = parts[p];
        part.sql = plan->Lines(from, to);
        part.kinds = plan->kinds;
        part.lineKeys = plan->lineKeys;
        part.groups.prepare(plan->kinds);
    }
    if (!RunParts(session, *plan, parts))
        return false;
    return Finish(*plan, parts, result);
}

} // namespace ParallelGroup
