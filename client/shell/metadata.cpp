/*
 * Reads the form metadata tables and the settings table of the local SQLite database, and writes
 * that settings table. Every statement goes through Select, which checks the connection, prepares,
 * binds positional values and executes, turning any failure into LocalDbError. ReadAll and
 * FirstText walk its forward-only result, and one reader per table copies each named column into a
 * row struct. The FormMetadata functions only read, ordering rows by ord and then rowid.
 * LocalSettings::Set wraps a lookup and an update or insert in one immediate transaction, drawing
 * a new id from the counter row through NextLocalId.
 */
#include "metadata.h"

#include "Uerror.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace {

// Throws with the driver's error text for the failed statement; noreturn lets callers skip any
// value after it.
[[noreturn]] void Fail(const QSqlQuery& q)
{
    throw LocalDbError(q.lastError().text());
}

// Runs a select with its bound values; throws on failure.
QSqlQuery Select(QSqlDatabase db, const QString& sql, const QVariantList& values)
{
    // Checked first, so a closed connection gives its own LocalDbError rather than a failure from
    // prepare.
    if (!db.isOpen())
        throw LocalDbError(QStringLiteral("本地数据库没有打开"));
    QSqlQuery q(db);
    // Every caller reads the rows once and in order, so Qt need not keep earlier rows for seeking
    // back.
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        Fail(q);
    // Values bind to the ? marks by position, so the list must follow their order in sql.
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        Fail(q);
    return q;
}

QString S(const QSqlQuery& q, const char* field) { return q.value(QLatin1String(field)).toString(); }
int I(const QSqlQuery& q, const char* field) { return q.value(QLatin1String(field)).toInt(); }

// The quoted names must match the writeset columns exactly; a wrong one yields empty or 0 with no
// error.
WritesetRow ReadWriteset(const QSqlQuery& q)
{
    WritesetRow r;
    r.wname = S(q, "wname");
    r.setname = S(q, "setname");
    r.ord = I(q, "ord");
    r.etname = S(q, "etname");
    r.cfname = S(q, "cfname");
    r.efname = S(q, "efname");
    r.wkind = S(q, "wkind");
    r.width = I(q, "width");
    r.wobject = S(q, "wobject");
    r.xzname = S(q, "xzname");
    r.site = S(q, "site");
    r.lft = I(q, "lft");
    r.tp = I(q, "tp");
    r.height = I(q, "height");
    r.ifkey = S(q, "ifkey");
    r.ifw = S(q, "ifw");
    r.readonly = S(q, "readonly");
    r.require = S(q, "require");
    r.ifcanw = S(q, "ifcanw");
    r.ifonly = S(q, "ifonly");
    r.def = S(q, "def");
    r.beg = S(q, "beg");
    r.slist = S(q, "slist");
    r.xzparam = S(q, "xzparam");
    r.idstring = S(q, "idstring");
    r.bxwrite = S(q, "bxwrite");
    return r;
}

// Same scheme as ReadWriteset, over the readset columns.
ReadsetRow ReadReadset(const QSqlQuery& q)
{
    ReadsetRow r;
    r.rname = S(q, "rname");
    r.setname = S(q, "setname");
    r.ord = I(q, "ord");
    r.etname = S(q, "etname");
    r.efname = S(q, "efname");
    r.cfname = S(q, "cfname");
    r.ftype = S(q, "ftype");
    r.xzname = S(q, "xzname");
    r.xzparam = S(q, "xzparam");
    r.wobject = S(q, "wobject");
    r.content = S(q, "content");
    r.width = I(q, "width");
    r.lft = I(q, "lft");
    r.tp = I(q, "tp");
    r.ifr = S(q, "ifr");
    r.require = S(q, "require");
    r.ifcanw = S(q, "ifcanw");
    r.def = S(q, "def");
    r.qstring = S(q, "qstring");
    r.idstring = S(q, "idstring");
    return r;
}

// Same scheme over the printset columns; fontsize is read as an integer like the geometry fields.
PrintsetRow ReadPrintset(const QSqlQuery& q)
{
    PrintsetRow r;
    r.pname = S(q, "pname");
    r.setname = S(q, "setname");
    r.ord = I(q, "ord");
    r.cfname = S(q, "cfname");
    r.efname = S(q, "efname");
    r.ptype = S(q, "ptype");
    r.content = S(q, "content");
    r.lft = I(q, "lft");
    r.tp = I(q, "tp");
    r.width = I(q, "width");
    r.height = I(q, "height");
    r.ifp = S(q, "ifp");
    r.fontname = S(q, "fontname");
    r.fontsize = I(q, "fontsize");
    r.fontstyle = S(q, "fontstyle");
    r.pagesize = S(q, "pagesize");
    r.way = S(q, "way");
    r.idstring = S(q, "idstring");
    return r;
}

// Reader is any callable taking the query and returning a Row; Row cannot be deduced from it, so
// callers name it, as in ReadAll<WritesetRow>.
template <typename Row, typename Reader>
QList<Row> ReadAll(QSqlDatabase db, const QString& sql, const QVariantList& values, Reader read)
{
    QSqlQuery q = Select(db, sql, values);
    QList<Row> rows;
    while (q.next())
        rows.append(read(q));
    return rows;
}

// Only column 0 of the first row counts and later rows are ignored; with no row the answer is a
// null QString, which callers see as empty.
QString FirstText(QSqlDatabase db, const QString& sql, const QVariantList& values)
{
    QSqlQuery q = Select(db, sql, values);
    return q.next() ? q.value(0).toString() : QString();
}

// Updates and inserts also run through Select and the query is dropped, so a failure still throws.
void Exec(QSqlDatabase db, const QString& sql, const QVariantList& values = {}) { Select(db, sql, values); }

// Group and name of the counter row in systemset that NextLocalId raises.
const QString kCounterGroup = QStringLiteral("标识");
const QString kCounterName = QStringLiteral("systemset");

} // namespace

namespace FormMetadata {

// Gives other modules the same open check, binding and throwing that the readers here use.
QSqlQuery RunLocal(QSqlDatabase db, const QString& sql, const QVariantList& values) { return Select(db, sql, values); }


QList<WritesetRow> Writeset(QSqlDatabase db, const QString& wname, const QString& setname)
{
    // Ordering by ord and then rowid returns rows with the same ord in their stored order.
    return ReadAll<WritesetRow>(db, QStringLiteral("select * from writeset where wname=? and setname=? order by ord, rowid"),
                                { wname, setname }, ReadWriteset);
}

QString WritesetTable(QSqlDatabase db, const QString& wname, const QString& setname)
{
    return FirstText(db, QStringLiteral("select etname from writeset where wname=? and setname=? order by ord, rowid"),
                     { wname, setname });
}

QList<ReadsetRow> Readset(QSqlDatabase db, const QString& rname, const QString& setname)
{
    return ReadAll<ReadsetRow>(db, QStringLiteral("select * from readset where rname=? and setname=? order by ord, rowid"),
                               { rname, setname }, ReadReadset);
}

QString ReadsetTable(QSqlDatabase db, const QString& rname)
{
    // The setname is fixed to the table-name row kind, and only the etname of its first row is
    // returned.
    return FirstText(db, QStringLiteral("select etname from readset where rname=? and setname=? order by ord, rowid"),
                     { rname, QStringLiteral("查询表名") });
}

QList<PrintsetRow> Printset(QSqlDatabase db, const QString& pname, const QString& setname)
{
    return ReadAll<PrintsetRow>(db, QStringLiteral("select * from printset where pname=? and setname=? order by ord, rowid"),
                                { pname, setname }, ReadPrintset);
}

QList<PrintsetRow> PrintLayout(QSqlDatabase db, const QString& pname)
{
    // Spans every row kind of the layout, grouped by setname, then by ord and rowid within each
    // group.
    return ReadAll<PrintsetRow>(db, QStringLiteral("select * from printset where pname=? order by setname, ord, rowid"),
                                { pname }, ReadPrintset);
}

QList<DatabasesetRow> Catalogue(QSqlDatabase db, const QString& etname)
{
    // Ordered by rowid alone, so rows come back in stored order.
    return ReadAll<DatabasesetRow>(db, QStringLiteral("select * from databaseset where etname=? order by rowid"), { etname },
                                   [](const QSqlQuery& q) {
                                       DatabasesetRow r;
                                       r.etname = S(q, "etname");
                                       r.cfname = S(q, "cfname");
                                       r.efname = S(q, "efname");
                                       r.ftype = S(q, "ftype");
                                       r.fsize = I(q, "fsize");
                                       r.wkind = S(q, "wkind");
                                       r.ifkey = S(q, "ifkey");
                                       return r;
                                   });
}

} // namespace FormMetadata

namespace LocalSettings {

// If several rows share the key, ordering by id makes the lowest id win. value may be null when
// only existence matters.
bool Find(QSqlDatabase db, const QString& mkey, const QString& name, QString* value)
{
    QSqlQuery q = Select(db, QStringLiteral("select f_value from systemset where mkey=? and name=? order by id"), { mkey, name });
    if (!q.next())
        return false;
    if (value)
        *value = q.value(0).toString();
    return true;
}

// A missing row and a row whose f_value is empty both give empty here; Find tells them apart.
QString Value(QSqlDatabase db, const QString& mkey, const QString& name)
{
    QString value;
    Find(db, mkey, name, &value);
    return value;
}

// Two paths: with a counter row it raises that row's value; without one it inserts the row.
// Example: counter "40" and max(id) 55 give next 41, which is not above 55, so next becomes 56 and
// the counter is rewritten as "56". A counter "60" gives 61 unchanged.
qint64 NextLocalId(QSqlDatabase db)
{
    QSqlQuery q = Select(db, QStringLiteral("select id, f_value from systemset where mkey=? and name=? order by id"),
                         { kCounterGroup, kCounterName });
    if (q.next()) {
        const qint64 rowId = q.value(0).toLongLong();
        bool ok = false;
        qint64 next = q.value(1).toString().trimmed().toLongLong(&ok) + 1;
        // Finishes the read before the following statements, so no select is still active on the
        // connection while the counter is rewritten.
        q.finish();
        // A counter that does not read as a number, or lags behind the
        // table, starts again above the highest id.
        const qint64 highest = FirstText(db, QStringLiteral("select max(id) from systemset"), {}).toLongLong();
        if (!ok || next <= highest)
            next = highest + 1;
        Exec(db, QStringLiteral("update systemset set f_value=? where id=?"), { QString::number(next), rowId });
        return next;
    }
    // No counter row: with max(id) 55 the counter row takes id 56 and stores "57", and 57 is
    // returned, so the counter's own id and the returned id differ.
    q.finish();
    const qint64 highest = FirstText(db, QStringLiteral("select max(id) from systemset"), {}).toLongLong();
    const qint64 counterId = highest + 1;
    const qint64 next = highest + 2;
    Exec(db, QStringLiteral("insert into systemset (id, mkey, name, f_value) values (?, ?, ?, ?)"),
         { counterId, kCounterGroup, kCounterName, QString::number(next) });
    return next;
}

void Set(QSqlDatabase db, const QString& mkey, const QString& name, const QString& value)
{
    // Checked here because BEGIN runs on a bare QSqlQuery, not through Select.
    if (!db.isOpen())
        throw LocalDbError(QStringLiteral("本地数据库没有打开"));
    QSqlQuery begin(db);
    // IMMEDIATE takes SQLite's write lock at the start, so no other connection can write between
    // the lookup and the update or insert below.
    if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
        Fail(begin);
    try {
        QSqlQuery q = Select(db, QStringLiteral("select id, f_value from systemset where mkey=? and name=? order by id"), { mkey, name });
        if (q.next()) {
            const qint64 id = q.value(0).toLongLong();
            // Only a changed value is written, so setting the same value again writes nothing.
            const bool differs = q.value(1).toString() != value;
            q.finish();
            if (differs)
                Exec(db, QStringLiteral("update systemset set f_value=? where id=?"), { value, id });
        } else {
            q.finish();
            // NextLocalId runs inside this transaction, so the counter bump and the new row commit
            // or roll back together.
            const qint64 id = NextLocalId(db);
            Exec(db, QStringLiteral("insert into systemset (id, mkey, name, f_value) values (?, ?, ?, ?)"), { id, mkey, name, value });
        }
        QSqlQuery commit(db);
        // A failed COMMIT throws inside the try block, so it also reaches the rollback below.
        if (!commit.exec(QStringLiteral("COMMIT")))
            Fail(commit);
    } catch (...) {
        // Any exception, including LocalDbError from the statements above, rolls the transaction
        // back and is then rethrown to the caller.
        QSqlQuery rollback(db);
        rollback.exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

} // namespace LocalSettings
