/*
 * Reads and rewrites the metadata tables of the local SQLite database for the metadata editor, and
 * builds twins of business tables from the catalogue. Each tab maps to one table and its name
 * column, and Where builds the quoted row selection that SeedEmptyPart, Clear, Copy and Paste all
 * reuse. Most queries go through FormMetadata::RunLocal, whose errors reach the caller as thrown
 * errors. Paste and CreateTwinTables run their writes on QSqlQuery directly and answer false
 * instead. Multi-row writes run in one transaction and are rolled back when any step fails.
 */
#include "systemsetdata.h"

#include "Uerror.h"
#include "metadata.h"
#include "sqltext.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QVariant>

namespace MetaEdit {

namespace {

QSqlQuery Run(QSqlDatabase db, const QString& sql) { return FormMetadata::RunLocal(db, sql); }

// The first column of every result row, as text, in the order the query returns them.
QStringList Column(QSqlDatabase db, const QString& sql)
{
    QStringList out;
    QSqlQuery q = Run(db, sql);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// The first column of the first row as a number; 0 when the query returns no row.
int Count(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q = Run(db, sql);
    return q.next() ? q.value(0).toInt() : 0;
}

// The tables of local.db that hold the metadata and the client's own
// settings and work: no twin may take their place.
bool IsLocalTable(const QString& name)
{
    // The comparison ignores case, and the "sqlite_" prefix also covers SQLite's own internal
    // tables.
    static const QStringList own = { QStringLiteral("writeset"), QStringLiteral("readset"), QStringLiteral("printset"),
                                     QStringLiteral("databaseset"), QStringLiteral("systemset"), QStringLiteral("settemp"),
                                     QStringLiteral("printtemp") };
    return own.contains(name, Qt::CaseInsensitive) || name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive);
}

} // namespace

QString TableOf(Tab tab)
{
    switch (tab) {
    case Tab::Catalogue: return QStringLiteral("databaseset");
    case Tab::Forms: return QStringLiteral("writeset");
    case Tab::Reports: return QStringLiteral("readset");
    case Tab::Layouts: return QStringLiteral("printset");
    }
    // Reached only for a value outside the four enumerators, such as an integer cast to Tab.
    return {};
}

QString NameColumn(Tab tab)
{
    switch (tab) {
    case Tab::Catalogue: return QStringLiteral("etname");
    case Tab::Forms: return QStringLiteral("wname");
    case Tab::Reports: return QStringLiteral("rname");
    case Tab::Layouts: return QStringLiteral("pname");
    }
    return {};
}

// For the catalogue the set is ignored even when given. Example: Forms, name X, set 主表字段 gives
// wname=X and setname=主表字段, each value passed through SqlQuote.
QString Where(Tab tab, const QString& name, const QString& set)
{
    QString where = NameColumn(tab) + QLatin1Char('=') + SqlQuote(name);
    if (tab != Tab::Catalogue && !set.isEmpty())
        where += QStringLiteral(" and setname=") + SqlQuote(set);
    return where;
}

QStringList Names(QSqlDatabase db, Tab tab)
{
    // Catalogue names come in order of first appearance (lowest rowid); the other tabs list
    // distinct names alphabetically.
    if (tab == Tab::Catalogue)
        return Column(db, QStringLiteral("select etname from databaseset group by etname order by min(rowid)"));
    return Column(db, QStringLiteral("select distinct %1 from %2 order by %1").arg(NameColumn(tab), TableOf(tab)));
}

QStringList SetNames(QSqlDatabase db, Tab tab)
{
    switch (tab) {
    case Tab::Catalogue: return {};
    case Tab::Forms:
    case Tab::Reports:
        // Row kinds in order of their first appearance in the table, not alphabetically.
        return Column(db, QStringLiteral("select setname from %1 group by setname order by min(rowid)").arg(TableOf(tab)));
    case Tab::Layouts:
        // Layout row kinds are a fixed list, not read from printset.
        return { QStringLiteral("大标题"), QStringLiteral("小标题"), QStringLiteral("表格"), QStringLiteral("上部"),
                 QStringLiteral("下部"), QStringLiteral("表尾"), QStringLiteral("打印纸"), QStringLiteral("页边距") };
    }
    return {};
}

QString SeedTable(QSqlDatabase db, Tab tab, const QString& name, const QString& set)
{
    switch (tab) {
    case Tab::Catalogue: return {};
    case Tab::Forms:
        // The row kind picks which header row of the form, 主表名 or 细表名, names the seed table.
        if (set == QStringLiteral("主表字段"))
            return FormMetadata::WritesetTable(db, name, QStringLiteral("主表名"));
        if (set == QStringLiteral("细表字段"))
            return FormMetadata::WritesetTable(db, name, QStringLiteral("细表名"));
        return {};
    case Tab::Reports: {
        if (set != QStringLiteral("查询结果") && set != QStringLiteral("查询条件"))
            return {};
        const QStringList tables = Column(
            db, QStringLiteral("select etname from readset where rname=%1 and setname='查询表名'").arg(SqlQuote(name)));
        // No 查询表名 row, or several of them, gives no seed table.
        return tables.size() == 1 ? tables.first() : QString();
    }
    case Tab::Layouts: {
        if (set != QStringLiteral("表格"))
            return {};
        static const QList<QPair<QStringList, QString>> byName = {
            { { QStringLiteral("零售客户打印"), QStringLiteral("批发客户打印"), QStringLiteral("供货商打印") }, QStringLiteral("customer") },
            { { QStringLiteral("商品打印") }, QStringLiteral("goods") },
            { { QStringLiteral("银行帐户打印"), QStringLiteral("费用类型打印"), QStringLiteral("其它收入打印"),
                QStringLiteral("固定资产打印"), QStringLiteral("会计科目打印") },
              QStringLiteral("subject") },
            { { QStringLiteral("分店仓库打印") }, QStringLiteral("store") },
            { { QStringLiteral("员工打印") }, QStringLiteral("employee") },
        };
        // The first list that contains the print name wins; a print name in no list seeds from
        // "truth".
        for (const auto& [names, table] : byName)
            if (names.contains(name))
                return table;
        return QStringLiteral("truth");
    }
    }
    return {};
}

int SeedEmptyPart(QSqlDatabase db, Tab tab, const QString& name, const QString& set)
{
    // Returns 0 without writing anything when the part already has rows, has no seed table, or its
    // seed table has no catalogue columns.
    if (Count(db, QStringLiteral("select count(*) from %1 where %2").arg(TableOf(tab), Where(tab, name, set))) > 0)
        return 0;
    const QString table = SeedTable(db, tab, name, set);
    if (table.isEmpty())
        return 0;
    const QList<DatabasesetRow> columns = FormMetadata::Catalogue(db, table);
    if (columns.isEmpty())
        return 0;
    if (!db.transaction())
        throw LocalDbError(db.lastError().text());
    try {
        // ord counts from 1 and ends as the number of rows inserted: three catalogue columns
        // insert ord 1, 2 and 3 and return 3.
        int ord = 0;
        for (const DatabasesetRow& c : columns)
            FormMetadata::RunLocal(db,
                                   QStringLiteral("insert into %1 (%2, setname, ord, efname, cfname) values (?, ?, ?, ?, ?)")
                                       .arg(TableOf(tab), NameColumn(tab)),
                                   { name, set, ++ord, c.efname, c.cfname });
        if (!db.commit())
            throw LocalDbError(db.lastError().text());
        return ord;
    } catch (...) {
        db.rollback();
        throw;
    }
}

void Clear(QSqlDatabase db, Tab tab, const QString& name, const QString& set)
{
    // With an empty set every row of the name is deleted, whatever its row kind.
    Run(db, QStringLiteral("delete from %1 where %2").arg(TableOf(tab), Where(tab, name, set)));
}

QList<QSqlRecord> Copy(QSqlDatabase db, Tab tab, const QString& name, const QString& set)
{
    QList<QSqlRecord> rows;
    // Rows are taken in rowid order so that a later paste inserts them in their original order.
    QSqlQuery q = Run(db, QStringLiteral("select * from %1 where %2 order by rowid").arg(TableOf(tab), Where(tab, name, set)));
    while (q.next())
        rows << q.record();
    return rows;
}

bool Paste(QSqlDatabase db, Tab tab, const QString& name, const QString& set, const QList<QSqlRecord>& rows)
{
    if (!db.transaction())
        return false;
    const QString nameColumn = NameColumn(tab);
    // With an empty set, all rows of the target name are deleted; the pasted rows keep whatever
    // setname they were copied with.
    bool ok = QSqlQuery(db).exec(QStringLiteral("delete from %1 where %2").arg(TableOf(tab), Where(tab, name, set)));
    for (const QSqlRecord& r : rows) {
        // Once a step fails, the remaining rows are skipped and the whole transaction is rolled
        // back below.
        if (!ok)
            break;
        QStringList names, marks;
        QVariantList values;
        for (int i = 0; i < r.count(); ++i) {
            names << SqlIdent(r.fieldName(i));
            marks << QStringLiteral("?");
            // Only the name column is replaced by the target name, matched without regard to case;
            // every other column keeps its copied value.
            values << (r.fieldName(i).compare(nameColumn, Qt::CaseInsensitive) == 0 ? QVariant(name) : r.value(i));
        }
        QSqlQuery q(db);
        ok = q.prepare(QStringLiteral("insert into %1 (%2) values (%3)")
                           .arg(TableOf(tab), names.join(QLatin1String(", ")), marks.join(QLatin1String(", "))));
        for (const QVariant& v : values)
            q.addBindValue(v);
        // exec runs only when prepare succeeded, so a bad statement is not executed.
        ok = ok && q.exec();
    }
    // A failed commit also ends in rollback and false.
    if (ok && db.commit())
        return true;
    db.rollback();
    return false;
}

// Example: 字符型 with fsize 20 gives TEXT(20), and 逻辑型 is kept as TEXT; any other type gives an
// empty text, and that column is left out of the twin.
QString TwinColumnType(const QString& ftype, int fsize)
{
    if (ftype == QStringLiteral("字符型"))
        return QStringLiteral("TEXT(%1)").arg(fsize);
    if (ftype == QStringLiteral("整型"))
        return QStringLiteral("INTEGER");
    if (ftype == QStringLiteral("逻辑型"))
        return QStringLiteral("TEXT");
    if (ftype == QStringLiteral("实型"))
        return QStringLiteral("REAL");
    if (ftype == QStringLiteral("自动加一型"))
        return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    return {};
}

QString TwinTableSql(QSqlDatabase db, const QString& table)
{
    QStringList columns;
    // Catalogue rows are read in rowid order, which keeps the twin's columns in catalogue order.
    QSqlQuery q = Run(db, QStringLiteral("select efname, ftype, fsize from databaseset where etname=%1 order by rowid").arg(SqlQuote(table)));
    while (q.next()) {
        const QString type = TwinColumnType(q.value(1).toString(), q.value(2).toInt());
        if (!type.isEmpty())
            columns << SqlIdent(q.value(0).toString()) + QLatin1Char(' ') + type;
    }
    if (columns.isEmpty())
        return {};
    return QStringLiteral("create table %1 (%2)").arg(SqlIdent(table), columns.join(QLatin1String(", ")));
}

bool CreateTwinTables(QSqlDatabase metadata, QSqlDatabase twins, const QStringList& tables, QString* failed)
{
    for (const QString& table : tables) {
        // An empty name or a local metadata table counts as a failure and stops the loop at that
        // table.
        bool ok = !table.isEmpty() && !IsLocalTable(table);
        QString sql;
        if (ok) {
            try {
                // A catalogue read error is caught so that it becomes a false return with *failed
                // set, rather than an exception.
                sql = TwinTableSql(metadata, table);
            } catch (const LocalDbError&) {
                ok = false;
            }
        }
        ok = ok && !sql.isEmpty() && twins.transaction();
        if (ok) {
            QSqlQuery q(twins);
            // In SQLite the drop and the create share one transaction, so a failed create also
            // rolls back the drop and the old twin survives.
            ok = q.exec(QStringLiteral("drop table if exists %1").arg(SqlIdent(table))) && q.exec(sql) && twins.commit();
            if (!ok)
                twins.rollback();
        }
        if (!ok) {
            // failed may be null; the table that failed is then not reported.
            if (failed)
                *failed = table;
            return false;
        }
    }
    return true;
}

} // namespace MetaEdit
