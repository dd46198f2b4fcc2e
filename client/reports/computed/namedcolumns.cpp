/*
 * Keeps a layout's 查询结果 rows in the local readset table in step with a list of names. Rows whose
 * efname is one of the fixed names are set aside first. Each name then looks for its rows through
 * Computed::NamedColumn and SameName, and a name with no row gets a new row. Last, a row whose
 * name is no longer listed is deleted. The deletion pass reads the list gathered before any
 * insert, so rows added in this run are never checked there.
 */
#include "reports/computed/namedcolumns.h"

#include "reports/computed/computedengine.h"
#include "reports/framework/Uquery.h"
#include "shell/Udata.h"

namespace {

const int kNamedColumnWidth = 70;

} // namespace

void SyncNamedColumns(const NamedColumnRows& l, const QStringList& names)
{
    const QString results = QStringLiteral("查询结果");
    QList<DefinitionRow> rows;
    for (const DefinitionRow& d : ReadDefinition(l.layout, results, false, false, false)) {
        bool fixed = false;
        // Fixed rows need an exact efname match, and they are never matched, filled or deleted.
        for (const QString& f : l.fixed)
            fixed = fixed || d.row.efname == f;
        if (!fixed)
            rows.append(d);
    }
    QSqlDatabase db = ::data->Dbsetdata;
    // ord only moves on an insert: with firstOrd 100 and names A, B, C where only B has a row, A
    // gets 100 and C gets 101.
    int ord = l.firstOrd;
    for (const QString& name : names) {
        bool found = false;
        // Every matching row is visited, so each duplicate row for one name gets its idstring
        // filled, and the name gains no new row.
        for (const DefinitionRow& d : rows) {
            if (!Computed::SameName(d.row.efname, Computed::NamedColumn(name)))
                continue;
            found = true;
            if (l.fillIdstring && d.row.idstring.isEmpty())
                FormMetadata::RunLocal(db, QStringLiteral("update readset set idstring=? where rowid=?"), { d.row.cfname, d.rowid });
        }
        if (found)
            continue;
        // A new row without ifr takes the table's default, which shows it,
        // as wide as a figure column.
        const QString columns = l.markShown ? QStringLiteral("ord,rname,setname,efname,cfname,idstring,width,ifr")
                                            : QStringLiteral("ord,rname,setname,efname,cfname,idstring,width");
        QVariantList values { ord++, l.layout, results, Computed::NamedColumn(name), name, name, kNamedColumnWidth };
        if (l.markShown)
            values << QStringLiteral("true");
        // One placeholder per value: seven, or eight with markShown.
        QStringList marks;
        for (int i = 0; i < values.size(); ++i)
            marks << QStringLiteral("?");
        FormMetadata::RunLocal(db, QStringLiteral("insert into readset (%1) values (%2)").arg(columns, marks.join(QLatin1Char(','))), values);
    }
    for (const DefinitionRow& d : rows) {
        bool named = false;
        for (const QString& name : names)
            named = named || Computed::SameName(d.row.efname.mid(1), name);
        if (!named)
            FormMetadata::RunLocal(db, QStringLiteral("delete from readset where rowid=?"), { d.rowid });
    }
}
