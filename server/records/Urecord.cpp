#include "records/Urecord.h"
#include "records/siteranges.h"
#include "records/rangefull.h"

#include "records/datecheck.h"

#include "schema.h"
#include "session/sessionconnections.h"
#include "session/settingscache.h"
#include "sqlitehandle.h"
#include "storage/statementcache.h"
#include "sqltext.h"
#include "textfuncs.h"
#include "records/wholetransaction.h"

#include <QMutex>
#include <QPointer>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QThread>
#include <QUuid>
#include <algorithm>
#include <cmath>
#include <tuple>
#include <sqlite3.h>

namespace {

const QString CounterKey = QStringLiteral("标识");
const QString NumberKey = QStringLiteral("自动编号配置");

ColumnKind KindOfDeclared(const QString& declared)
{
    // SQLite's own affinity rules, in their order.
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("INT")))
        return ColumnKind::Integer;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT")))
        return ColumnKind::Text;
    if (t.isEmpty() || t.contains(QLatin1String("BLOB")))
        return ColumnKind::Blob;
    return ColumnKind::Float; // REAL, FLOAT, DOUBLE, NUMERIC
}

QMutex g_columnsLock;
QHash<QString, TableShape> g_columns; // file + "\n" + table

// The failure of a statement just run on db, code being SQLite's result (0:
// ask the connection): a failure of the file or the disk under it is a
// DiskError, any other a RecordError.
[[noreturn]] void ThrowSqlFailure(const QSqlDatabase& db, const QString& text, int code = 0)
{
    if (code == 0)
        if (sqlite3* handle = SqliteHandle(db))
            code = sqlite3_errcode(handle);
    switch (code & 0xff) {
    case SQLITE_IOERR:
    case SQLITE_CORRUPT:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_NOTADB:
    case SQLITE_READONLY:
        throw DiskError(text);
    default:
        throw RecordError(text);
    }
}

// The statements that run for every row and every counter are bound and read
// through SQLite itself.
void RunDirect(const QSqlDatabase& db, DirectQuery& q, const QVariantList& values = {})
{
    if (!q.exec(values))
        ThrowSqlFailure(db, q.lastError());
}

// The first row of q, run; false when there is none.
bool FirstRow(const QSqlDatabase& db, DirectQuery& q)
{
    if (q.next())
        return true;
    if (q.failed())
        ThrowSqlFailure(db, q.lastError());
    return false;
}

// The schema version a connection read last, and the file's data version
// it read it at: while the data version stays (no commit on the file since,
// by any connection), the schema is the one read, and no statement of a
// transaction asks for it again. A connection that changes the schema itself forgets it; a
// connection closed or opened again starts afresh. A connection is used on
// one thread at a time, by the thread that opened it.
struct SchemaSeen {
    QPointer<QSqlDriver> driver;
    sqlite3* handle = nullptr;
    unsigned dataVersion = 0;
    qint64 schemaVersion = -1;
};
thread_local QHash<QString, SchemaSeen> t_schemaSeen; // by connection name

void ForgetSchema(const QSqlDatabase& db) { t_schemaSeen.remove(db.connectionName()); }

qint64 SchemaVersion(QSqlDatabase& db)
{
    sqlite3* handle = SqliteHandle(db);
    unsigned dataVersion = 0;
    // Only inside a transaction: its start took the file's data version
    // afresh, and its snapshot holds the schema as read.
    const bool known = handle && !sqlite3_get_autocommit(handle)
        && sqlite3_file_control(handle, "main", SQLITE_FCNTL_DATA_VERSION, &dataVersion) == SQLITE_OK;
    if (known) {
        const auto it = t_schemaSeen.constFind(db.connectionName());
        if (it != t_schemaSeen.constEnd() && it->driver && it->driver == db.driver() && it->handle == handle && it->dataVersion == dataVersion)
            return it->schemaVersion;
    }
    DirectQuery q(db, QStringLiteral("PRAGMA schema_version"));
    RunDirect(db, q);
    const qint64 version = FirstRow(db, q) ? q.value(0).toLongLong() : -1;
    if (known)
        t_schemaSeen.insert(db.connectionName(), { db.driver(), handle, dataVersion, version });
    return version;
}

// True for a statement that changes the schema.
bool ChangesSchema(const QString& sql)
{
    const QStringView text = QStringView(sql).trimmed();
    for (const QLatin1String verb : { QLatin1String("alter"), QLatin1String("create"), QLatin1String("drop") })
        if (text.startsWith(verb, Qt::CaseInsensitive))
            return true;
    return false;
}

// A counter's text as an integer; the call fails on anything else.
qint64 CounterValue(const QVariant& value, const QString& what)
{
    bool ok = false;
    const qint64 v = value.toString().trimmed().toLongLong(&ok);
    if (!ok)
        throw RecordError(QStringLiteral("计数器%1的值不是整数：%2").arg(what, value.toString()));
    return v;
}

// id and f_value of the first systemset row (mkey, name), both without case:
// the columns compare without case themselves, so their index finds the row.
bool FindSetRow(QSqlDatabase& db, const QString& mkey, const QString& name, qint64* id, QVariant* value)
{
    DirectQuery q(db, QStringLiteral("select id, f_value from systemset where mkey=? and name=? order by id limit 1"));
    RunDirect(db, q, { mkey, name });
    if (!FirstRow(db, q))
        return false;
    *id = q.value(0).toLongLong();
    *value = q.value(1);
    return true;
}

void InsertSetRow(QSqlDatabase& db, qint64 id, const QString& mkey, const QString& name, const QString& value)
{
    DirectQuery q(db, QStringLiteral("insert into systemset (id, mkey, name, f_value) values (?, ?, ?, ?)"));
    RunDirect(db, q, { id, mkey, name, value });
}

void UpdateSetValue(QSqlDatabase& db, qint64 id, const QString& value)
{
    DirectQuery q(db, QStringLiteral("update systemset set f_value=? where id=?"));
    RunDirect(db, q, { value, id });
}

// True for a statement that adds or changes rows.
bool WritesRows(const QString& sql)
{
    const QStringView text = QStringView(sql).trimmed();
    for (const QLatin1String verb : { QLatin1String("insert"), QLatin1String("update"), QLatin1String("replace") })
        if (text.startsWith(verb, Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

QString DiskFaultText(const QString& notDone)
{
    return QStringLiteral("应用服务器的磁盘出错（磁盘已满、损坏或不能写入），") + notDone + QStringLiteral("，请检查应用服务器的磁盘后再试。");
}

QString CommitUnknownText(const QString& unknown)
{
    return QStringLiteral("应用服务器的磁盘出错（磁盘已满、损坏或不能写入），") + unknown + QStringLiteral("，并请检查应用服务器的磁盘。");
}

void CheckFigure(double value)
{
    if (!std::isfinite(value) || std::fabs(value) > FigureLimit)
        throw FigureRangeError();
}

void CheckBoundFigures(const QString& sql, const QVariantList& values)
{
    bool writes = false;
    bool decided = false;
    for (const QVariant& v : values) {
        if (v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float)
            continue;
        if (!decided) {
            writes = WritesRows(sql);
            decided = true;
        }
        if (!writes)
            return;
        CheckFigure(v.toDouble());
    }
}

QSqlQuery RunSql(QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    CheckBoundFigures(sql, values);
    // Inside a writing transaction the statements come prepared from the
    // connection's cache; outside one each is prepared afresh, so that no
    // half-read statement outlives its caller's read.
    bool prepared = false;
    QSqlQuery q = IsWriting(db) ? CachedQuery(db, sql, &prepared) : QSqlQuery(db);
    if (!IsWriting(db)) {
        q.setForwardOnly(true);
        prepared = q.prepare(sql);
    }
    if (!prepared)
        ThrowSqlFailure(db, q.lastError().text(), q.lastError().nativeErrorCode().toInt());
    // A statement that writes is never part of a read snapshot.
    if (sqlite3_stmt* handle = StatementHandle(q); !handle || !sqlite3_stmt_readonly(handle)) {
        EndReadSnapshot(db);
        if (ChangesSchema(sql))
            ForgetSchema(db);
    }
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec())
        ThrowSqlFailure(db, q.lastError().text(), q.lastError().nativeErrorCode().toInt());
    return q;
}

QList<DirectRow> ReadRows(QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    DirectQuery q(db, sql);
    RunDirect(db, q, values);
    QList<DirectRow> rows;
    while (q.next())
        rows.append(q.row());
    // A read that failed part way is no shorter list of rows.
    if (q.failed())
        ThrowSqlFailure(db, q.lastError());
    return rows;
}

qint64 KeyValue(const QString& key)
{
    bool ok = false;
    const qint64 v = key.trimmed().toLongLong(&ok);
    if (!ok)
        throw RecordError(QStringLiteral("不是整数：%1").arg(key));
    return v;
}

QString InsertTexts::Text(const QByteArray& columns, const std::function<QString()>& make)
{
    QMutexLocker hold(&m_lock);
    auto it = m_texts.constFind(columns);
    if (it != m_texts.constEnd())
        return *it;
    // The writers give a table's rows a few sets of columns; sets past
    // those that record texts can make up are made each time, not kept.
    if (m_texts.size() >= kKeptTexts)
        return make();
    return *m_texts.insert(columns, make());
}

TableShape ShapeOfTable(QSqlDatabase& db, const QString& table)
{
    const QString cacheKey = db.databaseName() + QLatin1Char('\n') + table;
    const qint64 version = SchemaVersion(db);
    {
        QMutexLocker hold(&g_columnsLock);
        auto it = g_columns.constFind(cacheKey);
        if (it != g_columns.constEnd() && it->schemaVersion == version)
            return *it;
    }
    if (table.isEmpty())
        throw RecordError(QStringLiteral("没有表名。"));
    QSqlQuery q = RunSql(db, QStringLiteral("PRAGMA table_info(%1)").arg(SqlIdent(table)));
    TableShape entry;
    entry.schemaVersion = version;
    entry.inserts = std::make_shared<InsertTexts>();
    while (q.next()) {
        const QString name = q.value(1).toString();
        entry.index.Add(name);
        entry.columns.append({ name, KindOfDeclared(q.value(2).toString()) });
        entry.quoted.append(SqlIdent(name));
    }
    if (entry.columns.isEmpty())
        throw RecordError(QStringLiteral("没有此表：%1").arg(table));
    QMutexLocker hold(&g_columnsLock);
    g_columns.insert(cacheKey, entry);
    return entry;
}

QList<TableColumn> TableColumns(QSqlDatabase& db, const QString& table)
{
    return ShapeOfTable(db, table).columns;
}

// ---------------------------------------------------------------------------

RecordRow::RecordRow(QSqlDatabase& db, const QString& table)
    : m_db(db), m_table(table), m_shape(ShapeOfTable(db, table))
{
    m_values.resize(m_shape.columns.size());
    m_changed.fill(false, m_shape.columns.size());
}

int RecordRow::IndexOf(const QString& name) const
{
    return m_shape.index.Find(name);
}

int RecordRow::Require(const QString& name) const
{
    const int i = IndexOf(name);
    if (i < 0)
        throw RecordError(QStringLiteral("表%1没有字段%2").arg(m_table, name));
    return i;
}

ColumnKind RecordRow::Kind(const QString& name) const
{
    return m_shape.columns[Require(name)].kind;
}

bool RecordRow::Load(qint64 id)
{
    DirectQuery q(m_db, QStringLiteral("select * from %1 where id=?").arg(SqlIdent(m_table)));
    RunDirect(m_db, q, { id });
    m_values.fill(QVariant());
    m_changed.fill(false);
    m_loaded = false;
    if (!FirstRow(m_db, q))
        return false;
    // "select *" answers the table's columns in their declared order, as
    // the shape holds them (read again when the schema changed): a row takes
    // them by position, and by name only when the count differs.
    const int count = q.count();
    if (count == int(m_shape.columns.size())) {
        for (int i = 0; i < count; ++i)
            m_values[i] = q.value(i);
    } else {
        for (int i = 0; i < count; ++i) {
            const int at = IndexOf(q.fieldName(i));
            if (at >= 0)
                m_values[at] = q.value(i);
        }
    }
    m_loaded = true;
    m_loadedId = id;
    return true;
}

void RecordRow::SetText(const QString& name, const QString& text)
{
    const int i = Require(name);
    const TableColumn& column = m_shape.columns.at(i); // read only: the shape's columns stay shared
    QVariant value;
    switch (column.kind) {
    case ColumnKind::Integer: {
        const QString t = text.trimmed();
        bool ok = false;
        const qint64 v = t.toLongLong(&ok);
        if (ok) {
            value = v;
            break;
        }
        const double d = t.toDouble(&ok);
        if (!ok || !std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9e15)
            throw NumberTextError(QStringLiteral("“%1”不是字段%2的有效整数值").arg(text, column.name));
        value = static_cast<qint64>(d);
        break;
    }
    case ColumnKind::Float: {
        bool ok = false;
        const double d = text.trimmed().toDouble(&ok);
        if (!ok)
            throw NumberTextError(QStringLiteral("“%1”不是字段%2的有效数值").arg(text, column.name));
        CheckFigure(d);
        value = d;
        break;
    }
    case ColumnKind::Text:
    case ColumnKind::Blob:
        CheckDateText(column.name, text); // a date column takes only a real date
        value = text;
        break;
    }
    m_values[i] = value;
    m_changed[i] = true;
}

void RecordRow::Set(const QString& name, const QVariant& value)
{
    const int i = Require(name);
    m_values[i] = value;
    m_changed[i] = true;
}

void RecordRow::SetIfColumn(const QString& name, const QVariant& value)
{
    if (HasColumn(name))
        Set(name, value);
}

QVariant RecordRow::Value(const QString& name) const
{
    return m_values[Require(name)];
}

bool RecordRow::IsNull(const QString& name) const
{
    const QVariant& v = m_values[Require(name)];
    return !v.isValid() || v.isNull();
}

QString RecordRow::Text(const QString& name) const
{
    const QVariant& v = m_values[Require(name)];
    if (!v.isValid() || v.isNull())
        return QString();
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

double RecordRow::Number(const QString& name) const
{
    const QVariant& v = m_values[Require(name)];
    if (!v.isValid() || v.isNull())
        return 0;
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (!ok && !v.toString().trimmed().isEmpty())
            throw RecordError(QStringLiteral("字段%1的值不是数值").arg(name));
        return ok ? d : 0;
    }
    return v.toDouble();
}

qint64 RecordRow::Integer(const QString& name) const
{
    const QVariant& v = m_values[Require(name)];
    if (!v.isValid() || v.isNull())
        return 0;
    if (v.typeId() == QMetaType::Double)
        return static_cast<qint64>(v.toDouble());
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed();
        if (t.isEmpty())
            return 0;
        bool ok = false;
        const qint64 n = t.toLongLong(&ok);
        if (!ok)
            throw RecordError(QStringLiteral("字段%1的值不是整数").arg(name));
        return n;
    }
    return v.toLongLong();
}

void RecordRow::Insert()
{
    // The columns given a value, a bit each: the statement for them is made
    // once for the table's shape and taken from it after that.
    const int count = int(m_shape.columns.size());
    QByteArray given((count + 7) / 8, '\0');
    QVariantList values;
    values.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QVariant& v = m_values[i];
        if (!v.isValid() || v.isNull())
            continue;
        given[i / 8] = char(given[i / 8] | (1 << (i % 8)));
        values.append(v);
    }
    if (values.isEmpty())
        throw RecordError(QStringLiteral("空记录不能保存"));
    const QString sql = m_shape.inserts->Text(given, [&] {
        QStringList names;
        QStringList marks;
        for (int i = 0; i < count; ++i)
            if (given[i / 8] & (1 << (i % 8))) {
                names.append(m_shape.quoted[i]);
                marks.append(QStringLiteral("?"));
            }
        return QStringLiteral("insert into %1 (%2) values (%3)").arg(SqlIdent(m_table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    });
    CheckBoundFigures(sql, values);
    DirectQuery q(m_db, sql);
    RunDirect(m_db, q, values);
    m_changed.fill(false);
}

void RecordRow::Update()
{
    if (!m_loaded)
        throw RecordError(QStringLiteral("没有要修改的记录"));
    QStringList sets;
    QVariantList values;
    for (int i = 0; i < m_shape.columns.size(); ++i) {
        if (!m_changed[i])
            continue;
        sets.append(m_shape.quoted[i] + QStringLiteral("=?"));
        values.append(m_values[i]);
    }
    if (sets.isEmpty())
        return;
    values.append(m_loadedId);
    const QString sql = QStringLiteral("update %1 set %2 where id=?").arg(SqlIdent(m_table), sets.join(QLatin1Char(',')));
    CheckBoundFigures(sql, values);
    DirectQuery q(m_db, sql);
    RunDirect(m_db, q, values);
    m_changed.fill(false);
    if (HasColumn(QStringLiteral("id")) && !IsNull(QStringLiteral("id")))
        m_loadedId = Integer(QStringLiteral("id"));
}

// ---------------------------------------------------------------------------

CustomerItems ApplyRecordText(RecordRow& row, const QString& text, const QStringList& withheld, const QStringList& extraItems)
{
    CustomerItems kh;
    for (const QString& item : SplitString(text, QStringLiteral("|^|"))) {
        // An item that is not exactly a name and a value, or whose name is
        // neither a column nor an item the writer reads, means the text was
        // not cut where it was made: nothing of it is trusted.
        const QStringList pair = SplitString(item, QStringLiteral("=^="));
        if (pair.size() != 2 || pair[0].isEmpty())
            throw RecordError(QStringLiteral("记录文本的项“%1”不是字段名和值").arg(item));
        const QString& name = pair[0];
        const bool extra = extraItems.contains(name);
        if (!extra && !row.HasColumn(name))
            throw RecordError(QStringLiteral("表%1没有字段%2").arg(row.Table(), name));
        if (name == QLatin1String("khnumber")) {
            kh.khnumber = pair[1];
            kh.hasKhnumber = true;
        } else if (name == QLatin1String("khname")) {
            kh.khname = pair[1];
            kh.hasKhname = true;
        }
        if (extra && !row.HasColumn(name))
            continue;
        bool held = false;
        for (const QString& w : withheld)
            if (w.size() == name.size() && w.compare(name, Qt::CaseInsensitive) == 0) {
                held = true;
                break;
            }
        if (!held)
            row.SetText(name, pair[1]);
    }
    return kh;
}

void ZeroEmptyFloats(RecordRow& row)
{
    const QList<TableColumn>& columns = row.m_shape.columns;
    for (int i = 0; i < columns.size(); ++i) {
        QVariant& v = row.m_values[i];
        if (columns[i].kind == ColumnKind::Float && (!v.isValid() || v.isNull())) {
            v = 0.0;
            row.m_changed[i] = true;
        }
    }
}

// ---------------------------------------------------------------------------

namespace {

// The highest id a table holds (0 when it holds none): the last entry of its
// key, read without a scan.
qint64 HighestId(QSqlDatabase& db, const QString& table)
{
    DirectQuery q(db, QStringLiteral("select max(id) from %1").arg(SqlIdent(table)));
    RunDirect(db, q);
    return FirstRow(db, q) ? q.value(0).toLongLong() : 0;
}

bool IsSystemset(const QString& table) { return table.compare(QLatin1String("systemset"), Qt::CaseInsensitive) == 0; }

// The highest id of a table inside a range (0 when it holds none there).
qint64 HighestIdIn(QSqlDatabase& db, const QString& table, const siteranges::Range& range)
{
    DirectQuery q(db, QStringLiteral("select max(id) from %1 where id between ? and ?").arg(SqlIdent(table)));
    RunDirect(db, q, { range.low, range.high });
    return FirstRow(db, q) ? q.value(0).toLongLong() : 0;
}

// The range the counter of a ranged table counts in: the shared one when
// the counter is missing or no whole number.
siteranges::Range CounterRange(QSqlDatabase& db, const QString& table)
{
    const qint64 now = ReadCounter(db, table);
    return now < 0 ? siteranges::kShared : siteranges::OfCounter(now);
}

// NextId of a ranged table: its counter's range bounds the highest id it
// continues from, so other sites' ids held here never move it. A branch
// counts in the range of its site number (siteranges.h) from its first
// record on, and its last id is the last: a full range refuses.
qint64 NextRangedId(QSqlDatabase& db, const QString& table)
{
    const qint64 site = siteranges::OwnSite(db);
    if (site >= 0 && !siteranges::OfSiteFor(table, site).Holds(ReadCounter(db, table) + 1)
        && ReadCounter(db, table) != siteranges::OfSiteFor(table, site).high)
        siteranges::TakeSite(db, site);
    qint64 row = 0;
    QVariant value;
    if (FindSetRow(db, CounterKey, table, &row, &value)) {
        const qint64 now = CounterValue(value, table);
        const siteranges::Range range = site >= 0 ? siteranges::OfSiteFor(table, site) : siteranges::OfCounter(now);
        const qint64 next = std::max(now, HighestIdIn(db, table, range)) + 1;
        if (site >= 0 && next > range.high)
            throw RangeFullError(siteranges::FullRangeText(table, range));
        UpdateSetValue(db, row, QString::number(next));
        return next;
    }
    const qint64 highest = HighestIdIn(db, table, siteranges::kShared);
    InsertSetRow(db, NewSystemsetId(db), CounterKey, table, QString::number(highest + 1));
    return highest + 1;
}

} // namespace

qint64 ReadCounter(QSqlDatabase& db, const QString& table)
{
    qint64 row = 0;
    QVariant value;
    if (!FindSetRow(db, CounterKey, table, &row, &value))
        return -1;
    bool ok = false;
    const qint64 now = value.toString().trimmed().toLongLong(&ok);
    return ok ? now : -1;
}

qint64 HighestOwnId(QSqlDatabase& db, const QString& table)
{
    return siteranges::IsRanged(table) ? HighestIdIn(db, table, CounterRange(db, table)) : HighestId(db, table);
}

qint64 NewSystemsetId(QSqlDatabase& db)
{
    // A counter that was lost or set back continues above the rows already
    // there; a missing one is made with the first free id itself.
    const qint64 highest = HighestId(db, QStringLiteral("systemset"));
    qint64 id = 0;
    QVariant value;
    if (FindSetRow(db, CounterKey, QStringLiteral("systemset"), &id, &value)) {
        const qint64 next = std::max(CounterValue(value, QStringLiteral("systemset")), highest) + 1;
        UpdateSetValue(db, id, QString::number(next));
        return next;
    }
    InsertSetRow(db, highest + 1, CounterKey, QStringLiteral("systemset"), QString::number(highest + 2));
    return highest + 2;
}

namespace {

// The first of a run of ids of a table that is neither ranged nor systemset
// itself, the counter moved once to the last of them.
qint64 TakeIds(QSqlDatabase& db, const QString& table, qint64 rows)
{
    // The counter never gives an id its table already holds: missing, or
    // at or below the highest id, it continues above that id. The counter
    // row and the highest id are read in one statement.
    {
        DirectQuery q(db, QStringLiteral("select s.id, s.f_value, (select max(id) from %1) from systemset s "
                                         "where s.mkey=? and s.name=? order by s.id limit 1")
                              .arg(SqlIdent(table)));
        RunDirect(db, q, { CounterKey, table });
        if (FirstRow(db, q)) {
            const qint64 id = q.value(0).toLongLong();
            const qint64 next = std::max(CounterValue(q.value(1), table), q.value(2).toLongLong()) + 1;
            q.finish();
            UpdateSetValue(db, id, QString::number(next + rows - 1));
            return next;
        }
    }
    const qint64 highest = HighestId(db, table);
    const qint64 rowId = NewSystemsetId(db);
    InsertSetRow(db, rowId, CounterKey, table, QString::number(highest + rows));
    return highest + 1;
}

} // namespace

qint64 NextId(QSqlDatabase& db, const QString& table)
{
    if (IsSystemset(table))
        return NewSystemsetId(db);
    if (siteranges::IsRanged(table))
        return NextRangedId(db, table);
    return TakeIds(db, table, 1);
}

std::pair<qint64, qint64> NextIdAndRun(QSqlDatabase& db, const QString& one, const QString& other, qint64 otherRows)
{
    const auto plain = [](const QString& table) { return !IsSystemset(table) && !siteranges::IsRanged(table); };
    if (plain(one) && plain(other) && one.compare(other, Qt::CaseInsensitive) != 0) {
        // Both counter rows with the highest ids of their tables in one read.
        qint64 rows[2] = { 0, 0 }, next[2] = { 0, 0 };
        bool found[2] = { false, false };
        {
            DirectQuery q(db, QStringLiteral("select s.id, s.name, s.f_value, (select max(id) from %1), (select max(id) from %2) from systemset s "
                                             "where s.mkey=? and s.name in (?, ?) order by s.id")
                                  .arg(SqlIdent(one), SqlIdent(other)));
            RunDirect(db, q, { CounterKey, one, other });
            while (q.next()) {
                const int which = q.value(1).toString().compare(one, Qt::CaseInsensitive) == 0 ? 0 : 1;
                if (found[which])
                    continue; // the first row of a name is its counter
                found[which] = true;
                rows[which] = q.value(0).toLongLong();
                next[which] = std::max(CounterValue(q.value(2), which == 0 ? one : other), q.value(3 + which).toLongLong()) + 1;
            }
            if (q.failed())
                ThrowSqlFailure(db, q.lastError());
        }
        if (found[0] && found[1]) {
            DirectQuery q(db, QStringLiteral("update systemset set f_value=case id when ? then ? else ? end where id in (?, ?)"));
            RunDirect(db, q, { rows[0], QString::number(next[0]), QString::number(next[1] + std::max<qint64>(otherRows, 1) - 1), rows[0], rows[1] });
            return { next[0], next[1] };
        }
    }
    const qint64 first = NextId(db, one);
    return { first, NextIdRun(db, other, otherRows) };
}

void InsertStockRows(QSqlDatabase& db, const QList<QPair<qint64, qint64>>& storeGoods)
{
    qint64 id = NextIdRun(db, QStringLiteral("storegoods"), storeGoods.size());
    for (const auto& [storeId, goodsId] : storeGoods) {
        RunSql(db,
               QStringLiteral("insert into storegoods (id, storeid, goodsid, qckcnumber, kcnumber, qckcmoney, kcmoney, reallynumber, ifcheck) "
                              "values (?, ?, ?, 0, 0, 0, 0, 0, ' ')"),
               { id, storeId, goodsId });
        ++id;
    }
}

qint64 NextIdRun(QSqlDatabase& db, const QString& table, qint64 rows)
{
    if (!IsSystemset(table) && !siteranges::IsRanged(table))
        return TakeIds(db, table, std::max<qint64>(rows, 1));
    const qint64 first = NextId(db, table);
    if (rows > 1)
        SetCounter(db, table, first + rows - 1);
    return first;
}

void SetCounter(QSqlDatabase& db, const QString& table, qint64 value)
{
    qint64 id = 0;
    QVariant old;
    if (!FindSetRow(db, CounterKey, table, &id, &old))
        throw RecordError(QStringLiteral("没有计数器：%1").arg(table));
    UpdateSetValue(db, id, QString::number(value));
}

void RaiseCounter(QSqlDatabase& db, const QString& table)
{
    const qint64 highest = HighestOwnId(db, table);
    qint64 id = 0;
    QVariant value;
    if (FindSetRow(db, CounterKey, table, &id, &value)) {
        // A value that is no whole number is repaired as well.
        bool ok = false;
        const qint64 now = value.toString().trimmed().toLongLong(&ok);
        if (!ok || now < highest)
            UpdateSetValue(db, id, QString::number(highest));
        return;
    }
    if (IsSystemset(table))
        InsertSetRow(db, highest + 1, CounterKey, QStringLiteral("systemset"), QString::number(highest + 1));
    else
        InsertSetRow(db, NewSystemsetId(db), CounterKey, table, QString::number(highest));
}

namespace {

// The table whose rows carry the numbers of a kind; empty for a kind that
// numbers nothing here.
QString NumberedTable(const QString& kind)
{
    if (kind == QStringLiteral("单据"))
        return QStringLiteral("maincheck");
    if (kind == QStringLiteral("商品"))
        return QStringLiteral("goods");
    if (kind == QStringLiteral("零售客户") || kind == QStringLiteral("批发客户") || kind == QStringLiteral("供货商"))
        return QStringLiteral("customer");
    return QString();
}

bool NumberTaken(QSqlDatabase& db, const QString& table, const QString& number)
{
    DirectQuery q(db, QStringLiteral("select 1 from %1 where number=? limit 1").arg(SqlIdent(table)));
    RunDirect(db, q, { number });
    return FirstRow(db, q);
}

QString NumberText(const QString& prefix, qint64 number) { return prefix + QString::number(number).rightJustified(6, QLatin1Char('0')); }

// The counter of a kind advanced and the prefix read; the complete form
// creates the rows it misses, the lookup-only form creates nothing and
// counts from 0. A number that a row of the kind's table already holds
// (brought in by an exchange, or typed) is passed over, and the counter
// stays at the number given.
QString TakeAutoNumber(QSqlDatabase& db, const QString& kind, bool complete, bool createPrefix)
{
    const QString counterName = kind + QStringLiteral("自动编号当前号码");
    const QString prefixName = kind + QStringLiteral("自动编号前缀");
    // The counter row and the prefix row in one read, the first of each name.
    qint64 counterId = 0;
    bool counted = false, prefixed = false;
    QVariant counterValue;
    QString prefix;
    {
        DirectQuery q(db, QStringLiteral("select id, name, f_value from systemset where mkey=? and name in (?, ?) order by id"));
        RunDirect(db, q, { NumberKey, counterName, prefixName });
        while (q.next()) {
            if (q.value(1).toString().compare(counterName, Qt::CaseInsensitive) == 0) {
                if (!counted) {
                    counted = true;
                    counterId = q.value(0).toLongLong();
                    counterValue = q.value(2);
                }
            } else if (!prefixed) {
                prefixed = true;
                prefix = q.value(2).toString();
            }
        }
        if (q.failed())
            ThrowSqlFailure(db, q.lastError());
    }
    qint64 number = counted ? CounterValue(counterValue, counterName) + 1 : (complete ? 1 : 0);
    const QString table = NumberedTable(kind);
    if (!table.isEmpty())
        while (NumberTaken(db, table, NumberText(prefix, number)))
            ++number;
    if (counted)
        UpdateSetValue(db, counterId, QString::number(number));
    else if (complete)
        InsertSetRow(db, NewSystemsetId(db), NumberKey, counterName, QString::number(number));
    if (!prefixed && createPrefix)
        InsertSetRow(db, NewSystemsetId(db), NumberKey, prefixName, QString());
    return NumberText(prefix, number);
}

} // namespace

QString AutoNumber(QSqlDatabase& db, const QString& kind, bool createPrefix) { return TakeAutoNumber(db, kind, true, createPrefix); }

QString AutoNumberLookup(QSqlDatabase& db, const QString& kind) { return TakeAutoNumber(db, kind, false, false); }

NumberAndIds NextNumberIdAndRun(QSqlDatabase& db, const QString& kind, const QString& one, const QString& other, qint64 otherRows)
{
    const auto plain = [](const QString& table) { return !IsSystemset(table) && !siteranges::IsRanged(table); };
    const QString table = NumberedTable(kind);
    if (plain(one) && plain(other) && one.compare(other, Qt::CaseInsensitive) != 0 && !table.isEmpty()) {
        const QString counterName = kind + QStringLiteral("自动编号当前号码");
        const QString prefixName = kind + QStringLiteral("自动编号前缀");
        // The four rows, the first of each name, with the highest ids of the
        // two tables: the number's counter and prefix, the two id counters.
        // Each row is found on its own through the index of names, whose
        // rows of one name stand in the order of their ids.
        enum { NumberCounter, Prefix, OneCounter, OtherCounter };
        qint64 rows[4] = { 0, 0, 0, 0 };
        QVariant values[4];
        bool found[4] = { false, false, false, false };
        qint64 highest[2] = { 0, 0 };
        {
            static const QString first = QStringLiteral("select %1, id, f_value, null, null from (select id, f_value from systemset where mkey=? and name=? order by id limit 1)");
            DirectQuery q(db, QStringLiteral("select 4, 0, null, (select max(id) from %1), (select max(id) from %2) union all %3 union all %4 union all %5 union all %6")
                                  .arg(SqlIdent(one), SqlIdent(other), first.arg(NumberCounter), first.arg(Prefix), first.arg(OneCounter),
                                      first.arg(OtherCounter)));
            RunDirect(db, q, { NumberKey, counterName, NumberKey, prefixName, CounterKey, one, CounterKey, other });
            while (q.next()) {
                const int which = q.value(0).toInt();
                if (which == 4) {
                    highest[0] = q.value(3).toLongLong();
                    highest[1] = q.value(4).toLongLong();
                    continue;
                }
                found[which] = true;
                rows[which] = q.value(1).toLongLong();
                values[which] = q.value(2);
            }
            if (q.failed())
                ThrowSqlFailure(db, q.lastError());
        }
        if (found[NumberCounter] && found[Prefix] && found[OneCounter] && found[OtherCounter]) {
            // Worked out in the order of the calls: the number, then the ids.
            const QString prefix = values[Prefix].toString();
            qint64 number = CounterValue(values[NumberCounter], counterName) + 1;
            while (NumberTaken(db, table, NumberText(prefix, number)))
                ++number;
            const qint64 id = std::max(CounterValue(values[OneCounter], one), highest[0]) + 1;
            const qint64 run = std::max(CounterValue(values[OtherCounter], other), highest[1]) + 1;
            DirectQuery q(db, QStringLiteral("update systemset set f_value=case id when ? then ? when ? then ? else ? end where id in (?, ?, ?)"));
            RunDirect(db, q, { rows[NumberCounter], QString::number(number), rows[OneCounter], QString::number(id),
                                  QString::number(run + std::max<qint64>(otherRows, 1) - 1), rows[NumberCounter], rows[OneCounter],
                                  rows[OtherCounter] });
            return { NumberText(prefix, number), id, run };
        }
    }
    NumberAndIds taken;
    taken.number = AutoNumber(db, kind, true);
    std::tie(taken.id, taken.firstRun) = NextIdAndRun(db, one, other, otherRows);
    return taken;
}

// ---------------------------------------------------------------------------

namespace {
QMutex g_entryLock;
QHash<QString, EntryTableNames> g_entryCache; // serverset path + "\n" + wname

QString WritesetName(QSqlDatabase& db, const QString& wname, const QString& setname)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select etname from writeset where wname=? and setname=?"));
    q.addBindValue(wname);
    q.addBindValue(setname);
    if (!q.exec())
        throw RecordError(q.lastError().text());
    return q.next() ? q.value(0).toString().trimmed() : QString();
}
} // namespace

EntryTableNames EntryTables(const QString& wname)
{
    // The window definitions ship with the program and do not change while
    // it runs, so each window is read once. The file is opened on the
    // calling thread for the lookup only, one lookup at a time.
    const QString path = ServerSetDbPath();
    const QString cacheKey = path + QLatin1Char('\n') + wname;
    QMutexLocker hold(&g_entryLock);
    auto it = g_entryCache.constFind(cacheKey);
    if (it != g_entryCache.constEnd())
        return *it;
    EntryTableNames names;
    const QString connection = QStringLiteral("writeset-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QString error;
        QSqlDatabase db = OpenDatabaseFile(path, connection, &error);
        if (!db.isOpen()) {
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connection);
            throw RecordError(error.isEmpty() ? QStringLiteral("不能打开%1").arg(path) : error);
        }
        try {
            names.main = WritesetName(db, wname, QStringLiteral("主表名"));
            names.detail = WritesetName(db, wname, QStringLiteral("细表名"));
        } catch (...) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connection);
            throw;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    if (!names.main.isEmpty())
        g_entryCache.insert(cacheKey, names);
    return names;
}

// ---------------------------------------------------------------------------

namespace {

// A call's read snapshot ends before the call waits for its turn to write.
std::unique_ptr<WriteGate::Pass> TurnToWrite(QSqlDatabase& db)
{
    EndReadSnapshot(db);
    return std::make_unique<WriteGate::Pass>(GateKeyOf(db));
}

} // namespace

WriteTransaction::WriteTransaction(QSqlDatabase& db)
    : m_db(db)
{
    // Inside a joined transaction of the connection: a part of it, which
    // begins nothing (JoinedTransaction).
    if (JoinedTransaction::Holds(m_db)) {
        m_open = true;
        return;
    }
    // Inside a whole transaction of the connection: a savepoint of it,
    // without a pass of its own (the whole transaction holds the turn).
    // Nested ones end in the reverse order they began, so one name serves:
    // each statement names the innermost savepoint of that name.
    if (WholeTransaction::Holds(m_db)) {
        RunSql(m_db, QStringLiteral("SAVEPOINT import_part"));
        m_open = true;
        return;
    }
    m_pass = TurnToWrite(db);
    // A connection opened elsewhere than through OpenDatabaseFile watches
    // the settings it changes from its first transaction.
    SettingsCache::Watch(m_db);
    RunSql(m_db, QStringLiteral("BEGIN IMMEDIATE"));
    m_open = true;
    MarkWriting(m_db, true);
}

WriteTransaction::~WriteTransaction()
{
    if (m_open)
        Rollback();
}

void WriteTransaction::Commit()
{
    if (!m_open)
        return;
    if (!m_pass) {
        if (!JoinedTransaction::Holds(m_db))
            RunSql(m_db, QStringLiteral("RELEASE import_part"));
        m_open = false;
        return;
    }
    MarkWriting(m_db, false);
    try {
        RunSql(m_db, QStringLiteral("COMMIT"));
    } catch (const DiskError& e) {
        // The log may hold the transaction whole though its sync failed.
        Rollback();
        throw CommitOutcomeUnknown(QString::fromUtf8(e.what()));
    } catch (...) {
        Rollback();
        throw;
    }
    m_open = false;
    m_pass.reset();
}

void WriteTransaction::Rollback()
{
    if (!m_open)
        return;
    m_open = false;
    if (!m_pass && JoinedTransaction::Holds(m_db)) {
        JoinedTransaction::Spoil(m_db); // the whole rolls back at its end
        return;
    }
    if (!m_pass) {
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("ROLLBACK TO import_part"));
        q.exec(QStringLiteral("RELEASE import_part"));
        SettingsCache::Drop(m_db); // what the part kept may be gone with it
        return;
    }
    MarkWriting(m_db, false);
    QSqlQuery q(m_db);
    q.exec(QStringLiteral("ROLLBACK"));
    m_pass.reset();
}
