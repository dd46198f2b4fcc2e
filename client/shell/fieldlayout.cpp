/*
 * Reads and writes the field layout of one part of a form or a query, stored in the local
 * database. A kind containing "录入" is a form, kept in writeset by wname; any other kind is a
 * query, kept in readset by rname. PartRows lists the part's captioned rows, and the settemp table
 * is a scratch list of the chosen fields in order, built with ResetWork, AppendWork and
 * RemoveWork. Save writes that list back in one transaction. RestoreUserFields gives a form
 * writeset rows for "ABC" fields of its table that it lacks.
 */
#include "fieldlayout.h"

#include "Uerror.h"
#include "metadata.h"
#include "sqltext.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace FieldLayout {

namespace {

// Flag columns hold the text true/false, but a row's beg is carried as 是/否 and turned back into
// true/false by Save.
const QString kTrue = QStringLiteral("true");
const QString kFalse = QStringLiteral("false");
const QString kYes = QStringLiteral("是");
const QString kNo = QStringLiteral("否");

QSqlQuery Exec(QSqlDatabase db, const QString& sql, const QVariantList& values = {}) { return FormMetadata::RunLocal(db, sql, values); }

// The captioned rows of the part: table and selection.
QString Table(const QString& kind) { return IsForm(kind) ? QStringLiteral("writeset") : QStringLiteral("readset"); }
// Names are spliced in through SqlQuote. Rows with an empty caption are never part of a layout.
QString Selection(const QString& kind, const QString& name, const QString& rowKind)
{
    return QStringLiteral("%1=%2 and setname=%3 and cfname<>''")
        .arg(IsForm(kind) ? QStringLiteral("wname") : QStringLiteral("rname"), SqlQuote(name), SqlQuote(rowKind));
}

// One row of a table from column/value pairs.
void Insert(QSqlDatabase db, const QString& table, const QList<QPair<QString, QVariant>>& values)
{
    // Values are bound through "?" marks, while the table and column names are spliced in as
    // given. For example, two pairs give "insert into t (a, b) values (?, ?)".
    QStringList names, marks;
    QVariantList bound;
    for (const auto& [column, value] : values) {
        names << column;
        marks << QStringLiteral("?");
        bound << value;
    }
    Exec(db, QStringLiteral("insert into %1 (%2) values (%3)").arg(table, names.join(QLatin1String(", ")), marks.join(QLatin1String(", "))),
         bound);
}

// The field is added unused (ifw false), so it is offered in the layout but not chosen. A "选择"
// field sorts after plain ones (ord 1000 against 100) and picks its value from the data
// dictionary.
void RestoreField(QSqlDatabase db, const QString& name, const QString& rowKind, const DatabasesetRow& field)
{
    const QString caption = field.cfname;
    const bool listed = field.wkind == QStringLiteral("选择");
    QList<QPair<QString, QVariant>> row = {
        { QStringLiteral("wname"), name },         { QStringLiteral("setname"), rowKind },
        { QStringLiteral("efname"), field.efname }, { QStringLiteral("idstring"), field.efname },
        { QStringLiteral("cfname"), caption },     { QStringLiteral("ifw"), kFalse },
        { QStringLiteral("ord"), listed ? 1000 : 100 },
        { QStringLiteral("ifkey"), kFalse },       { QStringLiteral("site"), QStringLiteral("上") },
        { QStringLiteral("bxwrite"), kFalse },     { QStringLiteral("width"), 120 },
        { QStringLiteral("wkind"), listed ? QStringLiteral("选择") : QStringLiteral("手填") },
        { QStringLiteral("wobject"), QStringLiteral("dbedit") },
        { QStringLiteral("readonly"), kFalse },    { QStringLiteral("require"), kFalse },
        { QStringLiteral("ifonly"), kFalse },      { QStringLiteral("beg"), kFalse },
    };
    if (listed) {
        // The picker "<caption>选择" lists systemparam rows with mkey '数据字典' and pname equal to the
        // caption.
        row.append({ QStringLiteral("etname"), QStringLiteral("pvalue") });
        row.append({ QStringLiteral("xzname"), caption + QStringLiteral("选择") });
        row.append({ QStringLiteral("xzparam"), QStringLiteral("mkey='数据字典' and pname=") + SqlQuote(caption) });
    }
    Insert(db, QStringLiteral("writeset"), row);
    if (!listed)
        return;
    // The data dictionary's own entry form and picker for the field.
    const QString form = caption + QStringLiteral("录入");
    Insert(db, QStringLiteral("writeset"),
           { { QStringLiteral("wname"), form }, { QStringLiteral("setname"), QStringLiteral("主表名") },
             { QStringLiteral("etname"), QStringLiteral("systemparam") } });
    Insert(db, QStringLiteral("writeset"),
           { { QStringLiteral("wname"), form },        { QStringLiteral("setname"), QStringLiteral("主表字段") },
             { QStringLiteral("efname"), QStringLiteral("pvalue") }, { QStringLiteral("idstring"), QStringLiteral("pvalue") },
             { QStringLiteral("cfname"), caption },    { QStringLiteral("ifw"), kTrue },
             { QStringLiteral("beg"), kFalse },        { QStringLiteral("ord"), 1 },
             { QStringLiteral("width"), 300 },         { QStringLiteral("ifkey"), kFalse },
             { QStringLiteral("site"), QStringLiteral("上") }, { QStringLiteral("bxwrite"), kFalse },
             { QStringLiteral("wkind"), QStringLiteral("手填") }, { QStringLiteral("wobject"), QStringLiteral("dbedit") },
             { QStringLiteral("readonly"), kFalse },   { QStringLiteral("require"), kFalse },
             { QStringLiteral("ifonly"), kFalse } });
    const QString picker = caption + QStringLiteral("选择");
    Insert(db, QStringLiteral("readset"),
           { { QStringLiteral("rname"), picker }, { QStringLiteral("setname"), QStringLiteral("查询表名") },
             { QStringLiteral("etname"), QStringLiteral("systemparam") } });
    // The id column has an empty caption, so Selection never shows it as a layout row. Only pvalue
    // is visible, at ord 1.
    Insert(db, QStringLiteral("readset"),
           { { QStringLiteral("rname"), picker }, { QStringLiteral("setname"), QStringLiteral("查询结果") },
             { QStringLiteral("ord"), 0 }, { QStringLiteral("efname"), QStringLiteral("id") }, { QStringLiteral("cfname"), QString() } });
    Insert(db, QStringLiteral("readset"),
           { { QStringLiteral("rname"), picker }, { QStringLiteral("setname"), QStringLiteral("查询结果") },
             { QStringLiteral("ord"), 1 }, { QStringLiteral("efname"), QStringLiteral("pvalue") },
             { QStringLiteral("cfname"), caption }, { QStringLiteral("width"), 300 } });
}

} // namespace

// For example, "采购录入" is a form; "库存查询" is a query.
bool IsForm(const QString& kind) { return kind.contains(QStringLiteral("录入")); }

QString RowKind(const QString& kind, const QString& tablePart, const QString& queryPart)
{
    // Forms take their set name from the table part: "细表" gives "细表字段", and anything else, empty
    // included, gives "主表字段". Queries pass queryPart through unchanged.
    if (IsForm(kind))
        return tablePart == QStringLiteral("细表") ? QStringLiteral("细表字段") : QStringLiteral("主表字段");
    return queryPart;
}

QList<PartRow> PartRows(QSqlDatabase db, const QString& kind, const QString& name, const QString& rowKind)
{
    const bool form = IsForm(kind);
    // Rows with the same ord keep the order in which they were inserted.
    QSqlQuery q = Exec(db, QStringLiteral("select * from %1 where %2 order by ord, rowid").arg(Table(kind), Selection(kind, name, rowKind)));
    QList<PartRow> rows;
    auto s = [&](const char* f) { return q.value(QLatin1String(f)).toString(); };
    auto i = [&](const char* f) { return q.value(QLatin1String(f)).toInt(); };
    while (q.next()) {
        PartRow r;
        r.cfname = s("cfname");
        r.efname = s("efname");
        r.idstring = s("idstring");
        r.def = s("def");
        // Query rows always get 否 for beg and a height of 0. A form's key field counts as required
        // even when its require flag is off.
        r.beg = form && FlagOn(s("beg")) ? kYes : kNo;
        r.width = i("width");
        r.lft = i("lft");
        r.tp = i("tp");
        r.height = form ? i("height") : 0;
        r.used = FlagOn(s(form ? "ifw" : "ifr"));
        r.required = FlagOn(s("require")) || (form && FlagOn(s("ifkey")));
        // A row can be renamed in the layout only when ifcanw is non-empty.
        r.renamable = !s("ifcanw").isEmpty();
        rows << r;
    }
    return rows;
}

bool RestoreUserFields(QSqlDatabase db, const QString& name, const QString& tablePart, int* restored)
{
    // The count is zeroed first, so every early return and every failure reports 0.
    if (restored)
        *restored = 0;
    // "录入" forces the form's row kind for this table part.
    const QString rowKind = RowKind(QStringLiteral("录入"), tablePart, QString());
    const QString table = FormMetadata::WritesetTable(db, name, tablePart == QStringLiteral("细表") ? QStringLiteral("细表名") : QStringLiteral("主表名"));
    // A form that has no table row has nothing to restore and counts as success.
    if (table.isEmpty())
        return true;
    QList<DatabasesetRow> missing;
    for (const DatabasesetRow& field : FormMetadata::Catalogue(db, table)) {
        // Only catalogue fields whose name contains "ABC", in any case, are restored. The presence
        // check below also ignores case.
        if (!field.efname.contains(QLatin1String("ABC"), Qt::CaseInsensitive))
            continue;
        QSqlQuery have = Exec(db, QStringLiteral("select 1 from writeset where wname=? and setname=? and lower(efname)=lower(?)"),
                              { name, rowKind, field.efname });
        if (!have.next())
            missing << field;
    }
    if (missing.isEmpty())
        return true;
    // All inserts share one transaction. A LocalDbError during the inserts or the commit rolls
    // them all back, so the form gets every missing field or none of them.
    if (!db.transaction())
        return false;
    try {
        for (const DatabasesetRow& field : missing)
            RestoreField(db, name, rowKind, field);
        if (!db.commit())
            throw LocalDbError(db.lastError().text());
    } catch (const LocalDbError&) {
        db.rollback();
        return false;
    }
    // The count is set only after a successful commit.
    if (restored)
        *restored = missing.size();
    return true;
}

// settemp holds one layout at a time; clearing it starts a fresh choice.
void ResetWork(QSqlDatabase db) { Exec(db, QStringLiteral("delete from settemp")); }

QList<WorkRow> Work(QSqlDatabase db)
{
    QList<WorkRow> rows;
    QSqlQuery q = Exec(db, QStringLiteral("select ord, width, height, lft, tp, cfname, idstring, def, beg from settemp order by ord, rowid"));
    while (q.next()) {
        WorkRow r;
        // The column indexes follow the order of the select list above.
        r.ord = q.value(0).toInt();
        r.width = q.value(1).toInt();
        r.height = q.value(2).toInt();
        r.lft = q.value(3).toInt();
        r.tp = q.value(4).toInt();
        r.cfname = q.value(5).toString();
        r.idstring = q.value(6).toString();
        r.def = q.value(7).toString();
        r.beg = q.value(8).toString();
        rows << r;
    }
    return rows;
}

void AppendWork(QSqlDatabase db, const PartRow& row)
{
    QSqlQuery last = Exec(db, QStringLiteral("select max(ord) from settemp"));
    // When settemp is empty, max(ord) is NULL, which reads as 0, so the first row gets ord 1.
    // Otherwise, with ords 1–3, the next row gets 4.
    const int ord = last.next() ? last.value(0).toInt() + 1 : 1;
    // The select is released before the insert on the same table.
    last.finish();
    Exec(db, QStringLiteral("insert into settemp (ord, width, height, lft, tp, cfname, idstring, def, beg) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         { ord, row.width, row.height, row.lft, row.tp, row.cfname, row.idstring, row.def, row.beg });
}

// Only the first occurrence, the one with the lowest ord, is removed. An unknown idstring changes
// nothing.
void RemoveWork(QSqlDatabase db, const QString& idstring)
{
    QSqlQuery found = Exec(db, QStringLiteral("select ord from settemp where idstring=? order by ord limit 1"), { idstring });
    if (!found.next())
        return;
    const int ord = found.value(0).toInt();
    found.finish();
    Exec(db, QStringLiteral("delete from settemp where rowid=(select rowid from settemp where idstring=? order by ord limit 1)"), { idstring });
    // Later rows move up by one. For example, ords 1, 2, 3 with 2 removed become 1, 2.
    Exec(db, QStringLiteral("update settemp set ord=ord-1 where ord>?"), { ord });
}

// The answer is the caption of the first required row, in part order, that the work list lacks.
// PartRows never yields an empty caption, so an empty answer means every required field was
// chosen.
QString MissingRequired(const QList<PartRow>& part, const QList<WorkRow>& work)
{
    for (const PartRow& r : part) {
        if (!r.required)
            continue;
        bool chosen = false;
        for (const WorkRow& w : work)
            chosen = chosen || w.idstring == r.idstring;
        if (!chosen)
            return r.cfname;
    }
    return {};
}

SaveResult Save(QSqlDatabase db, const QString& kind, const QString& name, const QString& rowKind)
{
    const bool form = IsForm(kind);
    const QString table = Table(kind);
    const QString selection = Selection(kind, name, rowKind);
    // The work list is read before the transaction starts.
    const QList<WorkRow> work = Work(db);
    if (!db.transaction())
        return SaveResult::Failed;
    try {
        // Every row of the part is first marked unused, so fields dropped from the work list stop
        // being used.
        Exec(db, QStringLiteral("update %1 set %2='false' where %3").arg(table, form ? QStringLiteral("ifw") : QStringLiteral("ifr"), selection));
        for (const WorkRow& w : work) {
            // Work rows without an idstring, or whose idstring is not in this part, are skipped.
            if (w.idstring.isEmpty())
                continue;
            const QString row = selection + QStringLiteral(" and idstring=") + SqlQuote(w.idstring);
            QSqlQuery found = Exec(db, QStringLiteral("select ifcanw from %1 where %2").arg(table, row));
            if (!found.next())
                continue;
            const bool renamable = !found.value(0).toString().isEmpty();
            found.finish();
            // The row takes its position from the work list's ord.
            QStringList sets = { (form ? QStringLiteral("ifw='true'") : QStringLiteral("ifr='true'")), QStringLiteral("ord=") + QString::number(w.ord) };
            if (renamable) {
                QSqlQuery same = Exec(db, QStringLiteral("select 1 from %1 where %2 and cfname=%3 and idstring<>%4")
                                              .arg(table, selection, SqlQuote(w.cfname), SqlQuote(w.idstring)));
                // A new caption that another row of the part already has aborts the whole save.
                // Rows updated earlier in the loop are rolled back too.
                if (same.next()) {
                    same.finish();
                    db.rollback();
                    return SaveResult::DuplicateCaption;
                }
                sets << QStringLiteral("cfname=") + SqlQuote(w.cfname);
            }
            auto num = [&](const char* column, int v) { return QString::fromUtf8(column) + QLatin1Char('=') + QString::number(v); };
            // Forms store their geometry, default and beg (是 becomes true, anything else false).
            // "查询结果" rows store only their width. Other query rows store their default, width and
            // position.
            if (form) {
                sets << num("width", w.width) << num("lft", w.lft) << num("tp", w.tp) << num("height", w.height)
                     << QStringLiteral("def=") + SqlQuote(w.def)
                     << QStringLiteral("beg=") + SqlQuote(w.beg == kYes ? kTrue : kFalse);
            } else if (rowKind == QStringLiteral("查询结果")) {
                sets << num("width", w.width);
            } else {
                sets << QStringLiteral("def=") + SqlQuote(w.def) << num("width", w.width) << num("lft", w.lft) << num("tp", w.tp);
            }
            Exec(db, QStringLiteral("update %1 set %2 where %3").arg(table, sets.join(QLatin1String(", ")), row));
        }
        if (!db.commit())
            throw LocalDbError(db.lastError().text());
    } catch (const LocalDbError&) {
        db.rollback();
        return SaveResult::Failed;
    }
    return SaveResult::Saved;
}

} // namespace FieldLayout
