#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariantList>
#include <QString>

// The form metadata of the client's local.db, as the windows read it:
// entry forms (writeset), reports and pickers (readset), print layouts
// (printset) and the field catalogue of the business tables (databaseset);
// and the client's own settings table (systemset).
//
// Rows of one name and row kind come ordered by ord; rows sharing an ord
// keep their stored order. Every function takes the local database (the
// connection "truth" or "health" of the data module) and throws
// LocalDbError when a statement fails.

// A metadata flag is set when it is the text "true"; empty counts as not set.
inline bool FlagOn(const QString& flag) { return flag == QLatin1String("true"); }

struct WritesetRow {
    QString wname, setname;
    int ord = 0;
    QString etname, cfname, efname, wkind;
    int width = 0;
    QString wobject, xzname, site;
    int lft = 0, tp = 0, height = 0;
    QString ifkey, ifw, readonly, require, ifcanw, ifonly, def, beg, slist, xzparam, idstring, bxwrite;
};

struct ReadsetRow {
    QString rname, setname;
    int ord = 0;
    QString etname, efname, cfname, ftype, xzname, xzparam, wobject, content;
    int width = 0, lft = 0, tp = 0;
    QString ifr, require, ifcanw, def, qstring, idstring;
};

struct PrintsetRow {
    QString pname, setname;
    int ord = 0;
    QString cfname, efname, ptype, content;
    int lft = 0, tp = 0, width = 0, height = 0;
    QString ifp, fontname;
    int fontsize = 0;
    QString fontstyle, pagesize, way, idstring;
};

struct DatabasesetRow {
    QString etname, cfname, efname, ftype;
    int fsize = 0;
    QString wkind, ifkey;
};

namespace FormMetadata {

// Runs a statement on the local database with its bound values, the
// query ready to read; throws LocalDbError when it fails.
QSqlQuery RunLocal(QSqlDatabase db, const QString& sql, const QVariantList& values = {});

// The rows of an entry kind ("零售单录入") of one row kind ("主表字段",
// "细表字段", "主表名", "细表名").
QList<WritesetRow> Writeset(QSqlDatabase db, const QString& wname, const QString& setname);
// The business table of an entry kind's header ("主表名") or lines
// ("细表名"); empty when the kind has no such row.
QString WritesetTable(QSqlDatabase db, const QString& wname, const QString& setname);

// The rows of a report or picker of one row kind ("查询条件", "查询结果",
// "分组", "排序", "查询表名").
QList<ReadsetRow> Readset(QSqlDatabase db, const QString& rname, const QString& setname);
// The table a report or picker lists (its "查询表名" row); empty when none.
QString ReadsetTable(QSqlDatabase db, const QString& rname);

// The rows of a print layout of one row kind ("表格", "上部", "大标题" ...).
QList<PrintsetRow> Printset(QSqlDatabase db, const QString& pname, const QString& setname);
// Every row of a print layout, ordered by setname and then ord.
QList<PrintsetRow> PrintLayout(QSqlDatabase db, const QString& pname);

// The catalogue rows of a business table in stored order, which is the
// column order of the table's local twin.
QList<DatabasesetRow> Catalogue(QSqlDatabase db, const QString& etname);

} // namespace FormMetadata

// The client's own settings: rows (mkey, name, f_value) of the local
// systemset; group and name match without regard to letter case.
namespace LocalSettings {

// True when the row exists; *value gets its f_value.
bool Find(QSqlDatabase db, const QString& mkey, const QString& name, QString* value = nullptr);
// The f_value of a row; empty when the row is missing.
QString Value(QSqlDatabase db, const QString& mkey, const QString& name);
// Gives the row the value: an existing row whose value differs is updated,
// a missing one is appended with the next local id. One transaction.
void Set(QSqlDatabase db, const QString& mkey, const QString& name, const QString& value);
// Raises the counter row ("标识", "systemset") and answers the new value;
// call inside a transaction. A missing counter row is made above the
// highest id in the table, so a new id never meets an old one.
qint64 NextLocalId(QSqlDatabase db);

} // namespace LocalSettings
