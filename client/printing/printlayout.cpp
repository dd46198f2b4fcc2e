/*
 * Reads and writes print-layout rows of the local printset table, where rows are grouped by pname
 * and setname and addressed by rowid, and stages print data into plain text tables. Settings
 * writers (UpsertSetting, WriteFlag, WriteSpacing, WriteFont) keep at most one row per setting,
 * treating a deleted row as the default or off state. UpdatePrintSection and UpsertItem reconcile
 * item rows, updating the first match or inserting a new row. StageRows and StagePrintLines
 * recreate a table of TEXT columns, marking figure columns with a declared type that FigureFields
 * reads back. The file also provides paper sizes and font helpers.
 */
#include "printing/printlayout.h"

#include "shell/Uerror.h"
#include "shell/fontmap.h"
#include "shell/metadata.h"
#include "encodings.h"
#include "sqltext.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace PrintLayout {

namespace {

// Throws LocalDbError carrying the driver's error text.
[[noreturn]] void Fail(const QSqlQuery& q) { throw LocalDbError(q.lastError().text()); }

QSqlQuery Exec(QSqlDatabase db, const QString& sql, const QVariantList& values = {}) { return FormMetadata::RunLocal(db, sql, values); }

// Appends a printset row of these column values; its rowid.
qint64 InsertRow(QSqlDatabase db, const QVariantMap& values)
{
    // Column names come unquoted from the map keys, so each key must be a printset column. The
    // map's key order keeps columns and binds aligned.
    QStringList columns;
    QVariantList binds;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        columns << it.key();
        binds << it.value();
    }
    QSqlQuery added = Exec(db, QStringLiteral("insert into printset (") + columns.join(QLatin1Char(',')) + QStringLiteral(") values (")
                                   + QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')'),
                           binds);
    // The new row's rowid, as reported by lastInsertId.
    return added.lastInsertId().toLongLong();
}

QString Where(const QString& pname, const QString& setname)
{
    // pname is compared exactly and setname case-insensitively, as FindSetting does. Both values
    // are quoted into the text rather than bound.
    return QStringLiteral(" where pname=") + SqlQuote(pname) + QStringLiteral(" and lower(setname)=lower(") + SqlQuote(setname)
        + QLatin1Char(')');
}

} // namespace

const QStringList& PaperNames()
{
    // The last two names have no size in StandardPaper.
    static const QStringList names = { QStringLiteral("A3"), QStringLiteral("A4"), QStringLiteral("A4Small"),
                                       QStringLiteral("A5"), QStringLiteral("B4"), QStringLiteral("B5"),
                                       kCustomPaper,         kPrinterPaper };
    return names;
}

bool StandardPaper(const QString& name, int* length, int* width)
{
    struct Paper {
        const char* name;
        int length, width;
    };
    // Sizes in millimetres, long side first.
    static const Paper papers[] = { { "A3", 420, 297 }, { "A4", 297, 210 }, { "A4Small", 297, 210 },
                                    { "A5", 210, 148 }, { "B4", 354, 250 }, { "B5", 257, 182 } };
    for (const Paper& p : papers) {
        // The name match is exact and case-sensitive. For an unknown name the output values are
        // left untouched.
        if (name == QLatin1String(p.name)) {
            *length = p.length;
            *width = p.width;
            return true;
        }
    }
    return false;
}

QString FontStyleWords(const QFont& font)
{
    // Words are joined without separators, e.g. bold and italic give "fsboldfsitalic".
    // ApplyFontStyleWords uses contains, so order does not matter.
    QString words;
    if (font.bold())
        words += QStringLiteral("fsbold");
    if (font.italic())
        words += QStringLiteral("fsitalic");
    if (font.underline())
        words += QStringLiteral("fsunderline");
    if (font.strikeOut())
        words += QStringLiteral("fsstrikeout");
    return words;
}

void ApplyFontStyleWords(QFont* font, const QString& words)
{
    // Every style is set, so a word missing from the text clears that style.
    font->setBold(words.contains(QLatin1String("fsbold")));
    font->setItalic(words.contains(QLatin1String("fsitalic")));
    font->setUnderline(words.contains(QLatin1String("fsunderline")));
    font->setStrikeOut(words.contains(QLatin1String("fsstrikeout")));
}

QFont LayoutFont(const QString& face, int points, const QString& styleWords)
{
    // An empty face falls back to kDefaultFace, and a size of zero or less falls back to
    // kDefaultSize.
    QFont font(MapLayoutFont(face.isEmpty() ? kDefaultFace : face));
    font.setPointSize(points > 0 ? points : kDefaultSize);
    ApplyFontStyleWords(&font, styleWords);
    // Chinese and Latin need no shaping; shaped Latin runs lose their digits
    // in the text a PDF file gives back.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

QList<PrintsetRow> Read(QSqlDatabase db, const QString& pname) { return FormMetadata::PrintLayout(db, pname); }

const PrintsetRow* FindSetting(const QList<PrintsetRow>& rows, const QString& setname)
{
    // The first case-insensitive match wins. The pointer points into rows and is valid only while
    // that list lives unchanged.
    for (const PrintsetRow& row : rows)
        if (row.setname.compare(setname, Qt::CaseInsensitive) == 0)
            return &row;
    return nullptr;
}

bool FlagOn(const QList<PrintsetRow>& rows, const QString& setname)
{
    const PrintsetRow* row = FindSetting(rows, setname);
    // A missing setting reads as off.
    return row && ::FlagOn(row->efname);
}

void UpsertSetting(QSqlDatabase db, const QString& pname, const QString& setname, const QVariantMap& values)
{
    // When several rows match, only the one with the lowest rowid is updated.
    QSqlQuery found = Exec(db, QStringLiteral("select rowid from printset") + Where(pname, setname) + QStringLiteral(" order by rowid"));
    if (found.next()) {
        const qint64 rowid = found.value(0).toLongLong();
        // Releases the select before the write on the same database.
        found.finish();
        UpdateItems(db, { rowid }, values);
        return;
    }
    found.finish();
    // On insert, pname and setname override any keys of the same name in values.
    QVariantMap row = values;
    row.insert(QStringLiteral("pname"), pname);
    row.insert(QStringLiteral("setname"), setname);
    InsertRow(db, row);
}

void DeleteSetting(QSqlDatabase db, const QString& pname, const QString& setname)
{
    // Removes every matching row, duplicates included.
    Exec(db, QStringLiteral("delete from printset") + Where(pname, setname));
}

void WriteFlag(QSqlDatabase db, const QString& pname, const QString& setname, bool on, const QVariantMap& extra)
{
    // Off is stored as the absence of the row, not as a false value.
    if (!on) {
        DeleteSetting(db, pname, setname);
        return;
    }
    // The extra columns are written only when the flag is on.
    QVariantMap values = extra;
    values.insert(QStringLiteral("efname"), QStringLiteral("true"));
    UpsertSetting(db, pname, setname, values);
}

void WriteSpacing(QSqlDatabase db, const QString& pname, const QString& setname, const QString& column, int value)
{
    // A value below 1 deletes the setting, so a missing row stands for any value under 1.
    if (value < 1)
        DeleteSetting(db, pname, setname);
    else
        UpsertSetting(db, pname, setname, { { column, value } });
}

void WriteFont(QSqlDatabase db, const QString& pname, const QString& setname, const QString& face, int points)
{
    // Only the default face together with the default size deletes the row. Any other pair writes
    // both columns.
    if (face == kDefaultFace && points == kDefaultSize)
        DeleteSetting(db, pname, setname);
    else
        UpsertSetting(db, pname, setname, { { QStringLiteral("fontname"), face }, { QStringLiteral("fontsize"), points } });
}

void UpdatePrintSection(QSqlDatabase db, const QString& pname, const QString& setname, const QList<PrintItem>& items,
                        Vanished vanished)
{
    // own is true only when this call opened the transaction, and only then does it commit or roll
    // back.
    const bool own = db.transaction();
    try {
        QList<qint64> supplied;
        for (const PrintItem& item : items) {
            // When an item has no idstring, its caption serves as one.
            const QString id = item.idstring.isEmpty() ? item.cfname : item.idstring;
            // byField matches by efname, otherwise by cfname. The comparison is exact, and the
            // lowest rowid wins.
            QSqlQuery found = Exec(db,
                                   item.byField ? QStringLiteral("select rowid from printset where pname=? and setname=? and efname=? order by rowid")
                                                : QStringLiteral("select rowid from printset where pname=? and setname=? and cfname=? order by rowid"),
                                   { pname, setname, item.byField ? item.efname : item.cfname });
            if (found.next()) {
                const qint64 rowid = found.value(0).toLongLong();
                found.finish();
                // The row is recorded even when skipped, so the vanished pass below leaves it
                // alone.
                supplied << rowid;
                // onlyWhenMissing keeps an existing row exactly as it is.
                if (item.onlyWhenMissing)
                    continue;
                // idstring is always rewritten. The other columns change only when the item sets
                // them.
                QStringList sets = { QStringLiteral("idstring=?") };
                QVariantList binds = { id };
                if (!item.keepContent) {
                    sets << QStringLiteral("content=?");
                    binds << item.content;
                }
                if (!item.ptype.isEmpty()) {
                    sets << QStringLiteral("ptype=?");
                    binds << item.ptype;
                }
                if (!item.efname.isEmpty()) {
                    sets << QStringLiteral("efname=?");
                    binds << item.efname;
                }
                // A row matched by field takes the item's caption and order as well.
                if (item.byField) {
                    sets << QStringLiteral("cfname=?") << QStringLiteral("ord=?");
                    binds << item.cfname << item.ord;
                }
                // When printed is unset, an update keeps the row's ifp.
                if (item.printed) {
                    sets << QStringLiteral("ifp=?");
                    binds << BoolText(*item.printed);
                }
                binds << rowid;
                Exec(db, QStringLiteral("update printset set ") + sets.join(QLatin1Char(',')) + QStringLiteral(" where rowid=?"), binds);
                continue;
            }
            found.finish();
            // A new row takes ifp from printed or else from appendPrinted. A negative width is
            // stored as 0.
            QSqlQuery added = Exec(db,
                                   QStringLiteral("insert into printset (pname, setname, ord, cfname, idstring, content, ifp, ptype, efname, width) "
                                                  "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                   { pname, setname, item.ord, item.cfname, id, item.content,
                                     BoolText(item.printed.value_or(item.appendPrinted)), item.ptype, item.efname,
                                     item.width < 0 ? 0 : item.width });
            supplied << added.lastInsertId().toLongLong();
        }
        // SwitchOff marks every other section row unprinted, Delete removes them, and
        // DeleteButNames removes all but rows of type kName.
        if (vanished != Vanished::Keep) {
            QStringList kept;
            for (qint64 rowid : supplied)
                kept << QString::number(rowid);
            QString sql = vanished == Vanished::SwitchOff ? QStringLiteral("update printset set ifp='false'")
                                                          : QStringLiteral("delete from printset");
            sql += QStringLiteral(" where pname=") + SqlQuote(pname) + QStringLiteral(" and setname=") + SqlQuote(setname);
            if (vanished == Vanished::DeleteButNames)
                sql += QStringLiteral(" and coalesce(ptype,'')<>") + SqlQuote(kName);
            // With no supplied rows, the update or delete covers the whole section.
            if (!kept.isEmpty())
                sql += QStringLiteral(" and rowid not in (") + kept.join(QLatin1Char(',')) + QLatin1Char(')');
            Exec(db, sql);
        }
        // A failed commit throws, and the catch below rolls back.
        if (own && !db.commit())
            throw LocalDbError(db.lastError().text());
    } catch (...) {
        if (own)
            db.rollback();
        throw;
    }
}

QList<PrintItem> StandardFooter(const QString& operatorName)
{
    // The operator item is rewritten on each call, while date and page are only added when
    // missing, so existing rows of those two keep their settings.
    PrintItem op;
    op.cfname = QStringLiteral("操作员");
    op.content = operatorName;
    op.ptype = kNameValue;
    op.ord = 1;
    op.width = 50;
    PrintItem date;
    date.cfname = date.ptype = kPrintDate;
    date.ord = 2;
    date.width = 70;
    date.onlyWhenMissing = true;
    PrintItem page;
    page.cfname = page.ptype = kPageNo;
    page.ord = 3;
    page.width = 30;
    page.onlyWhenMissing = true;
    return { op, date, page };
}

void DropTable(QSqlDatabase db, const QString& table)
{
    // "if exists" makes dropping an absent table harmless.
    Exec(db, QStringLiteral("drop table if exists ") + SqlIdent(table));
}

StagedTable::~StagedTable()
{
    // Any error is swallowed so the destructor never throws, and the table then stays in place.
    try {
        DropTable(m_db, m_table);
    } catch (...) {
    }
}

bool TableExists(QSqlDatabase db, const QString& table)
{
    // Looks the name up in sqlite_master among tables only.
    QSqlQuery q = Exec(db, QStringLiteral("select 1 from sqlite_master where type='table' and name=?"), { table });
    return q.next();
}

namespace {

// A figure field's declared type: "TEXT" in it gives the column text
// affinity, so SQLite keeps the staged texts ("12.50" stays "12.50").
const QString kFigureFieldType = QStringLiteral("TEXT FIGURE");

} // namespace

void CreateTextTable(QSqlDatabase db, const QString& table, const QStringList& fields, const QStringList& figures)
{
    // Any existing table of this name is replaced.
    DropTable(db, table);
    QStringList columns;
    for (const QString& field : fields)
        columns << SqlIdent(field) + QLatin1Char(' ') + (figures.contains(field, Qt::CaseInsensitive) ? kFigureFieldType : QStringLiteral("TEXT"));
    Exec(db, QStringLiteral("create table ") + SqlIdent(table) + QStringLiteral(" (") + columns.join(QLatin1Char(',')) + QLatin1Char(')'));
}

QSet<QString> FigureFields(QSqlDatabase db, const QString& table)
{
    QSet<QString> figures;
    // Returns the lower-case names of columns whose declared type is kFigureFieldType, so plain
    // TEXT columns are not included.
    QSqlQuery q = Exec(db, QStringLiteral("select name, type from pragma_table_info(?)"), { table });
    while (q.next())
        if (q.value(1).toString().compare(kFigureFieldType, Qt::CaseInsensitive) == 0)
            figures.insert(q.value(0).toString().toLower());
    return figures;
}

void StageRows(QSqlDatabase db, const QString& table, const QStringList& fields, const QList<QStringList>& rows, int fieldSize,
               const QStringList& figures)
{
    // Creating the table and inserting the rows share one transaction when this call owns it.
    const bool own = db.transaction();
    try {
        CreateTextTable(db, table, fields, figures);
        QSqlQuery insert(db);
        if (!insert.prepare(QStringLiteral("insert into ") + SqlIdent(table) + QStringLiteral(" values (")
                            + QStringList(fields.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')')))
            Fail(insert);
        for (const QStringList& row : rows) {
            // A short row binds empty texts and extra items are ignored. Each text is cut to
            // fieldSize characters, e.g. 10 turns "abcdefghijkl" into "abcdefghij".
            for (qsizetype i = 0; i < fields.size(); ++i)
                insert.addBindValue(row.value(i).left(fieldSize));
            if (!insert.exec())
                Fail(insert);
        }
        if (own && !db.commit())
            throw LocalDbError(db.lastError().text());
    } catch (...) {
        if (own)
            db.rollback();
        throw;
    }
}

void StagePrintLines(QSqlDatabase db, const QList<QStringList>& lines, int fieldSize, const QString& table, LineLabels labels,
                     int fieldCount, const QList<bool>& figures)
{
    // Worked example: numbered, fieldCount 5 and a widest line of 3 give columns = max(3, 4) = 4
    // and fields AB1 to AB5, with AB1 holding the line number.
    const bool numbered = labels == LineLabels::Numbered;
    qsizetype columns = 0;
    for (const QStringList& line : lines)
        columns = qMax(columns, line.size());
    // columns: the texts a line gives; the fields hold them after the
    // number, or from AB1 on when the line gives its own label.
    columns = qMax<qsizetype>(columns, fieldCount - (numbered ? 1 : 0));
    QStringList fields, figureFields;
    for (qsizetype i = 0; i < columns + (numbered ? 1 : 0); ++i) {
        fields << QStringLiteral("AB") + QString::number(i + 1);
        // figures is indexed by line text, so when numbered figures[0] marks AB2. The index -1
        // yields false.
        if (figures.value(i - (numbered ? 1 : 0)))
            figureFields << fields.last();
    }
    QList<QStringList> rows;
    rows.reserve(lines.size());
    for (qsizetype n = 0; n < lines.size(); ++n)
        rows << (numbered ? QStringList { QString::number(n + 1) } + lines.at(n) : lines.at(n));
    StageRows(db, table, fields, rows, fieldSize, figureFields);
}

qint64 UpsertItem(QSqlDatabase db, const QString& pname, const ItemUpsert& item)
{
    // Keys whose value isNull() are left out of the match. The others are compared
    // case-insensitively, with NULL columns read as empty text.
    QString where = QStringLiteral(" where pname=?");
    QVariantList binds = { pname };
    const QPair<const char*, QVariant> keys[] = { { "cfname", item.cfname }, { "idstring", item.idstring },
                                                  { "setname", item.setname }, { "ptype", item.ptype },
                                                  { "efname", item.efname } };
    for (const auto& [column, value] : keys) {
        if (value.isNull())
            continue;
        where += QStringLiteral(" and lower(coalesce(") + QLatin1String(column) + QStringLiteral(",''))=lower(?)");
        binds << value.toString();
    }
    // Only the lowest matching rowid is updated, with item.update. With no match, item.append is
    // inserted with pname added. Either way the rowid is returned.
    QSqlQuery found = Exec(db, QStringLiteral("select rowid from printset") + where + QStringLiteral(" order by rowid limit 1"), binds);
    if (found.next()) {
        const qint64 rowid = found.value(0).toLongLong();
        found.finish();
        UpdateItems(db, { rowid }, item.update);
        return rowid;
    }
    found.finish();
    QVariantMap row = item.append;
    row.insert(QStringLiteral("pname"), pname);
    return InsertRow(db, row);
}

QList<QPair<qint64, PrintsetRow>> ItemRows(QSqlDatabase db, const QString& pname, const QString& setname)
{
    QString sql = QStringLiteral("select rowid,setname,ord,cfname,efname,idstring,ifp,ptype,content from printset where pname=?");
    QVariantList binds = { pname };
    // An empty setname lists every row of the layout.
    if (!setname.isEmpty()) {
        sql += QStringLiteral(" and setname=?");
        binds << setname;
    }
    QSqlQuery q = Exec(db, sql + QStringLiteral(" order by rowid"), binds);
    QList<QPair<qint64, PrintsetRow>> rows;
    while (q.next()) {
        PrintsetRow r;
        r.pname = pname;
        r.setname = q.value(1).toString();
        r.ord = q.value(2).toInt();
        r.cfname = q.value(3).toString();
        r.efname = q.value(4).toString();
        r.idstring = q.value(5).toString();
        r.ifp = q.value(6).toString();
        r.ptype = q.value(7).toString();
        r.content = q.value(8).toString();
        rows.append({ q.value(0).toLongLong(), r });
    }
    return rows;
}

void DeleteItems(QSqlDatabase db, const QList<qint64>& rowids)
{
    // One delete per rowid, and an empty list does nothing.
    for (qint64 rowid : rowids)
        Exec(db, QStringLiteral("delete from printset where rowid=?"), { rowid });
}

void UpdateItems(QSqlDatabase db, const QList<qint64>& rowids, const QVariantMap& values)
{
    // Empty values return early, since they would give an update with no assignments.
    if (values.isEmpty())
        return;
    QStringList sets;
    QVariantList binds;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        sets << it.key() + QStringLiteral("=?");
        binds << it.value();
    }
    const QString sql = QStringLiteral("update printset set ") + sets.join(QLatin1Char(',')) + QStringLiteral(" where rowid=?");
    // Every rowid gets the same assignments, with its rowid appended as the last bind.
    for (qint64 rowid : rowids)
        Exec(db, sql, binds + QVariantList { rowid });
}

} // namespace PrintLayout
