#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

// What the metadata editor does to the four metadata tables of local.db,
// without a window: one tab per table.
namespace MetaEdit {

enum class Tab { Catalogue = 0, Forms = 1, Reports = 2, Layouts = 3 };

// The table of a tab and its name column: databaseset/etname,
// writeset/wname, readset/rname, printset/pname.
QString TableOf(Tab tab);
QString NameColumn(Tab tab);

// The selection of the rows of a name, and of its row kind when set is not
// empty (the catalogue has no row kinds); every value quoted.
QString Where(Tab tab, const QString& name, const QString& set = QString());

// The names of a tab's first selector and the row kinds of its second, as
// the window fills them when it is shown.
QStringList Names(QSqlDatabase db, Tab tab);
QStringList SetNames(QSqlDatabase db, Tab tab);

// The business table whose catalogue columns seed an empty part of a form
// (主表字段/细表字段 through its 主表名/细表名 row), a report (查询结果/
// 查询条件 when the report has exactly one 查询表名 row) or a layout
// (表格, by the print name); empty when the part is not seeded.
QString SeedTable(QSqlDatabase db, Tab tab, const QString& name, const QString& set);

// When the part has no rows, appends one per catalogue column of its seed
// table in stored order (efname and cfname copied, ord 1, 2, ...) with the
// name and row kind given; answers the number of rows appended.
int SeedEmptyPart(QSqlDatabase db, Tab tab, const QString& name, const QString& set);

// Deletes the rows of the name (and of the row kind when set is given).
void Clear(QSqlDatabase db, Tab tab, const QString& name, const QString& set);

// The rows of the name (and row kind), every column, for a later paste.
QList<QSqlRecord> Copy(QSqlDatabase db, Tab tab, const QString& name, const QString& set);

// In one transaction: deletes the rows of the target name (and row kind)
// and appends the copied rows under the target name, each keeping its own
// row kind. Any error rolls all of it back; false then.
bool Paste(QSqlDatabase db, Tab tab, const QString& name, const QString& set, const QList<QSqlRecord>& rows);

// The column definition of a twin-table column of the catalogue type;
// empty for a type that gives no column.
QString TwinColumnType(const QString& ftype, int fsize);
// The CREATE TABLE text of a business table's twin from its catalogue;
// empty when no catalogue row gives a column.
QString TwinTableSql(QSqlDatabase db, const QString& table);
// Makes the twin of every table named, in order, each replacing its old
// one in one transaction. Stops at the first failure, leaving the twins
// made before it; *failed gets the table that failed. The local metadata
// tables themselves are never replaced.
bool CreateTwinTables(QSqlDatabase metadata, QSqlDatabase twins, const QStringList& tables, QString* failed = nullptr);

} // namespace MetaEdit
