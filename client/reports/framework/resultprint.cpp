/*
 * Brings a report's print layout in printset in step with the result grid and stages the grid's
 * rows in printtemp. Prepare checks that the grid has a first data row and picks the layout name
 * and the first printed column. Then, in one transaction, it writes the header conditions, the
 * footer totals, the table items and the tail, and stages the rows. Ordinary results get one item
 * per column; the matrices get their own set of items. Items and staged fields count from the same
 * first column, so item AB n and staged field AB n always describe the same grid column.
 */
#include "reports/framework/resultprint.h"

#include "printing/printlayout.h"
#include "reports/framework/detailprint.h"
#include "reports/framework/reportnames.h"
#include "shell/Uerror.h"

#include <QHash>
#include <QSqlError>

using namespace PrintLayout;

namespace ResultPrint {
namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Handed to StageRows as the size of each staged text field.
inline constexpr int kFieldSize = 200;
// The lens matrices: 121 sphere rows and the total row, 27 columns.
inline constexpr int kLensRows = 122;
inline constexpr int kLensColumns = 27;
// A goods number is often a 13-digit barcode: its column, when a layout
// first takes it, is wide enough (mm) to print one whole.
inline constexpr int kGoodsNumberWidth = 32;

// Field(12) gives "AB12"; FieldNumber reads it back.
QString Field(int n) { return QStringLiteral("AB") + QString::number(n); }

// The number of a staged field name ("AB12" -> 12); 0 for other names.
int FieldNumber(const QString& efname)
{
    if (!efname.startsWith(QLatin1String("AB"), Qt::CaseInsensitive))
        return 0;
    bool ok = false;
    const int n = efname.mid(2).toInt(&ok);
    return ok ? n : 0;
}

// The custom branch runs after WriteConditionHeader, so for a custom query the upper section's
// content ends empty whatever the conditions wrote.
void WriteHeader(QSqlDatabase db, const QString& pname, const Input& in)
{
    Detail::WriteConditionHeader(db, pname, in.conditions, ConditionValue);
    // The panel's values do not describe a custom query.
    if (in.custom)
        FormMetadata::RunLocal(db, QStringLiteral("update printset set content='' where pname=? and setname=?"), { pname, kUpper });
}

void WriteFooter(QSqlDatabase db, const QString& pname, const Input& in)
{
    // TotalItems is called even with the totals hidden, because its names still go to
    // SwitchOffNameValues; hidden totals write an empty item list.
    QStringList names;
    const QList<PrintItem> items = Detail::TotalItems(in.panels, &names);
    UpdatePrintSection(db, pname, kLower, in.totalsShown ? items : QList<PrintItem>(), Vanished::Keep);
    Detail::SwitchOffNameValues(db, pname, kLower, names);
}

// Ordinary results: the row number as AB1, then one item per grid column.
void WriteColumns(QSqlDatabase db, const QString& pname, const StringMatrix& m, int first)
{
    // Column first is the row number and becomes AB1 under its own caption; each later column
    // takes its caption from row 0. With first = 2 and 6 columns, columns 3, 4 and 5 become AB2,
    // AB3 and AB4 with ord 2 to 4.
    QList<PrintItem> items;
    PrintItem number;
    number.cfname = U("行号");
    number.efname = Field(1);
    number.ord = 1;
    number.width = 10;
    number.keepContent = true;
    items << number;
    for (int c = first + 1, n = 2; c < m.ColCount(); ++c, ++n) {
        PrintItem item;
        item.cfname = m.Cell(c, 0);
        item.efname = Field(n);
        item.ord = n;
        item.keepContent = true;
        if (Detail::Identifying(item.cfname))
            item.printed = true;
        if (item.cfname == U("商品编号"))
            item.width = kGoodsNumberWidth;
        items << item;
    }
    UpdatePrintSection(db, pname, kTable, items, Vanished::SwitchOff);
    // A column prints where the grid shows it.
    for (int i = 1; i < items.size(); ++i)
        FormMetadata::RunLocal(db, QStringLiteral("update printset set ord=? where pname=? and setname=? and cfname=?"),
                               { items[i].ord, pname, kTable, items[i].cfname });
}

// The matrices: item n is grid column n - 1; a print area prints its
// columns and the first one.
void WriteMatrixColumns(QSqlDatabase db, const QString& pname, const StringMatrix& m, bool lens, const std::optional<Area>& area)
{
    // A lens matrix always writes 27 items, whatever the grid's width. Any other matrix writes one
    // per grid column, and its existing items are also set printed through the update set.
    const int count = lens ? kLensColumns : m.ColCount();
    for (int n = 1; n <= count; ++n) {
        ItemUpsert u;
        u.setname = kTable;
        u.efname = Field(n);
        u.update = { { QStringLiteral("cfname"), m.Cell(n - 1, 0) }, { QStringLiteral("ord"), n } };
        if (!lens)
            u.update.insert(QStringLiteral("ifp"), QStringLiteral("true"));
        u.append = { { QStringLiteral("setname"), kTable },       { QStringLiteral("efname"), Field(n) },
                     { QStringLiteral("cfname"), m.Cell(n - 1, 0) }, { QStringLiteral("idstring"), Field(n) },
                     { QStringLiteral("ord"), n },                 { QStringLiteral("ifp"), QStringLiteral("true") } };
        if (lens)
            u.append.insert(QStringLiteral("width"), 15);
        UpsertItem(db, pname, u);
    }
    // A second pass over every staged-name item of the table section. With an area, items AB
    // left+1 to AB right+1 are switched on and the others off; for example, left 2 and right 4
    // turn on AB3 to AB5. Off is written after on, so an item that is in the area but past the
    // grid's last column ends off.
    QList<qint64> on, off;
    for (const auto& [rowid, row] : ItemRows(db, pname, kTable)) {
        const int n = FieldNumber(row.efname);
        if (n == 0)
            continue;
        if (area)
            (n >= area->left + 1 && n <= area->right + 1 ? on : off) << rowid;
        if (!lens && n > m.ColCount())
            off << rowid;
    }
    UpdateItems(db, on, { { QStringLiteral("ifp"), QStringLiteral("true") } });
    UpdateItems(db, off, { { QStringLiteral("ifp"), QStringLiteral("false") } });
    // Done after the area pass, so AB1 prints first (ord 0) even when it lies outside the
    // selection.
    ItemUpsert first;
    first.setname = kTable;
    first.efname = Field(1);
    first.update = { { QStringLiteral("ord"), 0 }, { QStringLiteral("ifp"), QStringLiteral("true") } };
    UpsertItem(db, pname, first);
}

// Cells of one row, from column first to the last.
QStringList RowFrom(const StringMatrix& m, int row, int first)
{
    QStringList cells;
    cells.reserve(m.ColCount() - first);
    for (int c = first; c < m.ColCount(); ++c)
        cells << m.Cell(c, row);
    return cells;
}

void Stage(QSqlDatabase db, const Input& in, int first)
{
    const StringMatrix& m = *in.grid;
    QStringList fields, figures;
    // Staged field n is column first + n - 1; a figure column's field is also passed in figures.
    for (int n = 1; n <= m.ColCount() - first; ++n) {
        fields << Field(n);
        if (m.ColFigure(first + n - 1))
            figures << Field(n);
    }
    QList<QStringList> rows;
    const bool frame = in.report == ReportNames::kFrameMatrix;
    const bool lens = ReportNames::IsLensMatrix(in.report);
    // Row 0 holds the captions, so rows start at 1 and stop at the grid's last row even when the
    // area reaches further.
    if ((frame || lens) && in.area) {
        for (int r = qMax(1, in.area->top); r <= in.area->bottom && r < m.RowCount(); ++r)
            rows << RowFrom(m, r, first);
    } else if (frame) {
        for (int r = 1; r < m.RowCount(); ++r)
            rows << RowFrom(m, r, first);
    } else if (lens) {
        // Sphere rows without any figure are left out.
        for (int r = 1; r <= kLensRows && r < m.RowCount(); ++r) {
            bool any = false;
            // Columns 0 and ColCount - 1 are not looked at; only the cells between them decide
            // whether a sphere row has figures.
            for (int c = 1; c <= m.ColCount() - 2 && !any; ++c)
                any = !m.Cell(c, r).isEmpty();
            if (any)
                rows << RowFrom(m, r, first);
        }
    } else {
        // Ordinary results keep only the rows whose row-number cell is filled.
        rows.reserve(m.RowCount());
        for (int r = 1; r < m.RowCount(); ++r)
            if (!m.Cell(first, r).isEmpty())
                rows << RowFrom(m, r, first);
    }
    StageRows(db, kPrintTemp, fields, rows, kFieldSize, figures);
}

} // namespace

QString LayoutName(const QString& report)
{
    static const QStringList whole { U("职员销售统计"), U("客户销售统计"), U("库存盘点"), U("进货订单统计"),
                                     U("销售订单统计"), U("其它收入查询"), U("固定资产查询"), U("事务查询") };
    return (whole.contains(report) ? report : ReportNames::Stem(report)) + U("打印");
}

// Only an empty working hour prints as nothing; a filled one goes through ConditionText like any
// other condition.
QString ConditionValue(const ReadsetRow& c)
{
    static const QStringList hours { U("上午上班时间"), U("上午下班时间"), U("下午上班时间"), U("下午下班时间") };
    if (c.content.isEmpty() && hours.contains(c.cfname))
        return QString();
    return Detail::ConditionText(c);
}

bool Prepare(QSqlDatabase db, const Input& in)
{
    const StringMatrix& m = *in.grid;
    // The row-number column is the last fixed column; FixedCols 0 or 1 both give column 0.
    const int number = qMax(0, m.FixedCols - 1);
    if (m.RowCount() < 2 || m.Cell(number, 1).isEmpty())
        return false;
    const bool frame = in.report == ReportNames::kFrameMatrix;
    const bool lens = ReportNames::IsLensMatrix(in.report);
    // The matrices print from their first column.
    const int first = frame || lens ? 0 : number;
    const QString pname = LayoutName(in.report);
    // When no transaction is begun here, nothing is committed or rolled back here and the
    // statements run under whatever the caller holds. A failed commit throws inside the try, so it
    // is rolled back and rethrown like any other error.
    const bool own = db.transaction();
    try {
        WriteHeader(db, pname, in);
        WriteFooter(db, pname, in);
        if (frame || lens)
            WriteMatrixColumns(db, pname, m, lens, in.area);
        else
            WriteColumns(db, pname, m, first);
        Stage(db, in, first);
        UpdatePrintSection(db, pname, kFooter, StandardFooter(in.operatorName), Vanished::Keep);
        if (own && !db.commit())
            throw LocalDbError(db.lastError().text());
    } catch (...) {
        if (own)
            db.rollback();
        throw;
    }
    return true;
}

} // namespace ResultPrint
