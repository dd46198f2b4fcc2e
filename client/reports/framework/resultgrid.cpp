/*
 * Builds and fills the string matrix a report's result is shown in. BuildGridHeader lays out row 0
 * and answers the select list. Its columns are hidden key columns for uncaptioned descriptions, a
 * row-number column, and one column per captioned description; the frame and lens matrix layouts
 * replace this. A Filler then takes the answer's column types through SetColumns and its records
 * in batches through Add. It writes each record into the row that fillRow points at, through
 * planned rules or AddRecord's per-caption rules, and Finish closes the fill. ClearRows empties
 * the body between runs and keeps matrix headings.
 */
#include "resultgrid.h"
#include "reports/framework/attendance.h"
#include "netsales.h"
#include "reports/framework/reporttraits.h"

#include "reportnames.h"
#include "reportnumbers.h"
#include "resultgridrules.h"
#include "lenspowers.h"

#include <cstdio>

using namespace ReportNumbers;

namespace ResultGrid {

using namespace Rules;

namespace {

const QString kRowNumber = QStringLiteral("行号");
const QString kTotal = QStringLiteral("合计：");
// The lens matrix's rows: the heading, a row per sphere and the totals.
constexpr int kLensMatrixRows = LensMatrix::kSphereSteps + 3;

// Counts the descriptions without a caption; these become the zero-width hidden columns at the
// left, which the fill gives fields 0 to k-1.
int HiddenCount(const QList<ReadsetRow>& results)
{
    int k = 0;
    for (const ReadsetRow& r : results)
        if (r.cfname.isEmpty())
            ++k;
    return k;
}

// Formats step times 0.25 with two decimals: step 5 gives "1.25", and with the sign '-' it gives
// "-1.25". A null sign leaves the number bare.
QString Heading(int step, const QChar sign)
{
    const QString n = QString::number(step * 0.25, 'f', 2);
    return sign.isNull() ? n : QString(sign) + n;
}

} // namespace

// The matrix is reshaped from nothing on each call: k hidden key columns, the 43-wide 行号 column at
// k, then one column per captioned description in order, each with its own width.
QString BuildGridHeader(StringMatrix& m, const QList<ReadsetRow>& results, const Context& ctx, bool* noCaption)
{
    const int k = HiddenCount(results);
    m.FixedCols = 0;
    m.SetColCount(0);
    m.SetRowCount(1);
    m.SetColCount(k + 1);
    m.SetRowCount(17);
    for (int c = 0; c < k; ++c) {
        m.SetColWidth(c, 0);
        m.SetColHidden(c, true);
    }
    m.SetColWidth(k, 43);
    m.SetCell(k, 0, kRowNumber);
    bool captioned = false;
    for (const ReadsetRow& r : results) {
        if (r.cfname.isEmpty())
            continue;
        const int c = m.ColCount();
        m.SetColCount(c + 1);
        m.SetColWidth(c, r.width);
        m.SetCell(c, 0, r.cfname);
        captioned = true;
    }
    // The frame matrix replaces that layout. Models run down column 0 from row 1, colours run
    // across row 0 from column 1, and a 合计 row and a 合计 column close each. For example, 3 models
    // and 2 colours give 5 rows and 4 columns.
    if (ctx.report == ReportNames::kFrameMatrix) {
        m.SetColCount(0);
        m.SetRowCount(1);
        m.SetColCount(3);
        m.SetRowCount(10);
        for (int c = 0; c < 3; ++c)
            m.SetColWidth(c, 77);
        m.SetColWidth(0, 137);
        m.SetCell(0, 0, S("型号\\颜色"));
        int row = 1;
        for (const QString& model : ctx.frameModels) {
            // The matrix grows only when models outrun the 10 rows set above; the SetRowCount
            // after 合计 then trims it to exactly the rows used.
            if (row >= m.RowCount())
                m.SetRowCount(row + 1);
            m.SetCell(0, row++, model);
        }
        if (row >= m.RowCount())
            m.SetRowCount(row + 1);
        m.SetCell(0, row, kTotal);
        m.SetRowCount(row + 1);
        int col = 1;
        for (const QString& colour : ctx.frameColors) {
            if (col >= m.ColCount())
                m.SetColCount(col + 1);
            m.SetColWidth(col, 77);
            m.SetCell(col++, 0, colour);
        }
        if (col >= m.ColCount())
            m.SetColCount(col + 1);
        m.SetColWidth(col, 77);
        m.SetCell(col, 0, kTotal);
        m.SetColCount(col + 1);
        captioned = true;
    } else if (ReportNames::IsLensMatrix(ctx.report)) {
        m.SetColCount(0);
        m.SetRowCount(1);
        m.SetColCount(27);
        m.SetRowCount(123);
        for (int c = 0; c < 27; ++c)
            m.SetColWidth(c, c <= 25 ? (ctx.largeFont ? 57 : 45) : 64);
        m.SetCell(0, 0, S("球/柱"));
        m.SetCell(0, 122, kTotal);
        m.SetCell(26, 0, kTotal);
        QChar rowSign, colSign;
        // A radioSign such as "+/-" gives the sphere headings its first character and the cylinder
        // headings its third. Any other form leaves both unsigned.
        if (ctx.radioSign.size() == 3 && ctx.radioSign[1] == QLatin1Char('/')) {
            rowSign = ctx.radioSign[0];
            colSign = ctx.radioSign[2];
        }
        for (int r = 1; r <= 121; ++r)
            m.SetCell(0, r, Heading(r - 1, rowSign));
        for (int c = 1; c <= 25; ++c)
            m.SetCell(c, 0, Heading(c - 1, colSign));
        captioned = true;
    }
    // Even an empty description list gets one hidden zero-width column after 行号.
    if (results.isEmpty()) {
        const int c = m.ColCount();
        m.SetColCount(c + 1);
        m.SetColWidth(c, 0);
        m.SetColHidden(c, true);
    }
    // Matrices freeze their heading column. Other grids freeze the keys and 行号 only when a visible
    // column follows them; otherwise nothing is frozen, and noCaption tells the caller so.
    const bool matrix = ReportNames::IsMatrix(ctx.report);
    if (matrix)
        m.FixedCols = 1;
    else if (k + 1 < m.ColCount())
        m.FixedCols = k + 1;
    else
        m.FixedCols = 0;
    if (noCaption)
        *noCaption = m.FixedCols == 0;
    Q_UNUSED(captioned);
    // The select list comes from the descriptions, not from the laid-out grid, so the matrix
    // layouts do not change it.
    return SelectList(results);
}

// Visible column i sits at k+1+i. The answer's field index advances for every description that is
// not computed, captioned or not. Example: with a hidden key, a name, a "truth-" ratio and an
// amount, k is 1. The name at column 2 reads columns[1], the ratio at column 3 is a figure without
// a field, and the amount at column 4 reads columns[2].
void MarkFigureColumns(StringMatrix& m, const QList<ReadsetRow>& results, const QList<Wire::Column>& columns, const QString& report)
{
    if (ReportNames::IsMatrix(report)) {
        // The headings down the first column are models or signed powers;
        // the cells are counts.
        for (int c = 0; c < m.ColCount(); ++c)
            m.SetColFigure(c, c > 0);
        return;
    }
    const int k = HiddenCount(results);
    int visible = 0, answered = 0;
    for (const ReadsetRow& r : results) {
        // The rows the client computes (ratios, shares, averages) have no
        // column in the answer; the others have theirs in the select order.
        const bool computed = r.efname.contains(QStringLiteral("truth-"));
        if (!r.cfname.isEmpty()) {
            const bool number = answered < columns.size()
                && Wire::IsFigure(columns[answered].type);
            m.SetColFigure(k + 1 + visible, computed || number);
            ++visible;
        }
        if (!computed)
            ++answered;
    }
}

// Joins the expressions of the non-computed descriptions with commas, in description order, which
// is the order MarkFigureColumns and the fill expect the answer's fields in.
QString SelectList(const QList<ReadsetRow>& results)
{
    QStringList select;
    for (const ReadsetRow& r : results)
        if (!r.efname.contains(QStringLiteral("truth-")))
            select.append(r.efname);
    return select.join(QLatin1Char(','));
}

// Row 0 keeps its captions. In matrices each row's heading in column 0 is read before the clear
// and written back after it.
void ClearRows(StringMatrix& m, const QString& report)
{
    const bool matrix = ReportNames::IsMatrix(report);
    for (int r = 1; r < m.RowCount(); ++r) {
        const QString heading = m.Cell(0, r);
        m.ClearRow(r);
        if (matrix)
            m.SetCell(0, r, heading);
    }
    if (ReportNames::IsLensMatrix(report)) {
        // The lenses listed below the matrix go with the rows they were of.
        if (m.RowCount() > kLensMatrixRows)
            m.SetRowCount(kLensMatrixRows);
        // Once the matrix is trimmed, its last row is the totals row; its figures are blanked and
        // its 合计 heading stays.
        for (int c = 1; c < m.ColCount(); ++c)
            m.SetCell(c, m.RowCount() - 1, QString());
    }
}

// Keeps references to the matrix, the descriptions and the context, so these must outlive the
// filler. fillRow is the caller's row cursor, which each written row advances; the text block is
// owned here.
Filler::Filler(StringMatrix& m, const QList<ReadsetRow>& results, const Context& ctx, const QString& className, int* fillRow)
    : m_m(m), m_results(results), m_ctx(ctx), m_class(className), m_fillRow(fillRow), m_texts(std::make_unique<StringBlock>())
{
    m_keys = HiddenCount(results);
    for (const ReadsetRow& r : results)
        if (!r.cfname.isEmpty())
            m_visible.append(r);
    // A store without sales (stock) of the row shows an empty cell in the
    // distributions, unlike a 0 it has.
    m_blankNullFigures = In(m_ctx.report, { "资产负债表(平衡表)查询", "商品销售分布查询", "品牌销售分布查询", "商品库存分布查询", "品牌库存分布查询" });
    // The by-class flags come from the query mode's text: "按类查询" changes how rows are reserved,
    // and "自定义按类" changes which blank records are kept.
    m_matrix = ReportNames::IsMatrix(m_ctx.report);
    m_byClass = m_ctx.queryMode.contains(S("按类查询"));
    m_customByClass = m_ctx.queryMode.contains(S("自定义按类"));
}

Filler::~Filler() = default;

// This must precede the first Add, because FieldText, Num, Named and IndexOf find fields through
// these columns. Outside matrices, each figure column is also marked with HoldExact.
void Filler::SetColumns(const QList<Wire::Column>& columns)
{
    m_columns = columns;
    MarkFigureColumns(m_m, m_results, columns, m_ctx.report);
    if (!m_matrix)
        for (int c = 0; c < m_m.ColCount(); ++c)
            if (m_m.ColFigure(c))
                m_m.HoldExact(c);
}

// Stores the unrounded double of a cell copied straight from a Float field. A null field, a field
// out of range or one of another type stores nothing.
void Filler::KeepExact(int col, int row, const QVariantList& rec, int field)
{
    // Read without detaching: the fill's threads share the column list.
    if (field < 0 || field >= rec.size() || field >= m_columns.size() || m_columns.at(field).type != Wire::ColumnType::Float)
        return;
    const QVariant& v = rec[field];
    if (v.isValid() && !v.isNull())
        m_m.SetExact(col, row, v.toDouble());
}

// Gives the text as the answer holds it: doubles go through Shortest, and null or missing fields
// become empty. No money format or declared type applies.
QString Filler::RawText(const QVariantList& rec, int field) const
{
    if (field < 0 || field >= rec.size())
        return QString();
    const QVariant& v = rec[field];
    if (!v.isValid() || v.isNull())
        return QString();
    if (v.typeId() == QMetaType::Double)
        return Shortest(v.toDouble());
    return v.toString();
}

// Formats by the column's declared type, counting a field past the known columns as Text. Float
// gives money text, with null read as 0 unless the report blanks nulls; a null Integer gives an
// empty cell; Blob gives nothing. With texts given, the strings are built through that block.
QString Filler::FieldText(const QVariantList& rec, int field, StringBlock* texts) const
{
    if (field < 0 || field >= rec.size())
        return QString();
    const Wire::ColumnType type = field < m_columns.size() ? m_columns[field].type : Wire::ColumnType::Text;
    const QVariant& v = rec[field];
    const bool null = !v.isValid() || v.isNull();
    switch (type) {
    case Wire::ColumnType::Float:
        if (null && m_blankNullFigures)
            return QString();
        return texts ? MoneyText(null ? 0 : v.toDouble(), *texts) : Money(null ? 0 : v.toDouble());
    case Wire::ColumnType::Integer:
        if (null)
            return QString();
        if (v.typeId() == QMetaType::Double)
            return Shortest(v.toDouble());
        if (texts && (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)) {
            // 24 bytes hold any long long's 20 characters and the terminator; snprintf returns the
            // length written, which fromLatin1 takes as the size.
            char digits[24];
            return texts->fromLatin1(digits, std::snprintf(digits, sizeof digits, "%lld", v.toLongLong()));
        }
        return v.toString();
    case Wire::ColumnType::Text:
        return null ? QString() : (v.typeId() == QMetaType::Double ? Shortest(v.toDouble()) : v.toString());
    case Wire::ColumnType::Blob:
        return QString();
    }
    return QString();
}

// Matches field names case-insensitively and returns -1 when the answer has no such column.
int Filler::IndexOf(const char* name) const
{
    const QString n = QString::fromUtf8(name);
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name.compare(n, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// A missing column reads as 0, so a ratio whose divisor is absent shows "0".
long double Filler::Num(const QVariantList& rec, const QString& name) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return NumberAt(rec, i);
    return 0;
}

QString Filler::Named(const QVariantList& rec, const QString& name) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return RawText(rec, i);
    return QString();
}

// The first non-empty batch decides, once, whether anything is written. A first record with every
// field blank lists nothing unless the query is custom by class or the report has blankRowsListed.
// keylessRowIsEmpty also treats a blank first field as an empty result. Once m_write is false,
// every later batch is dropped.
void Filler::Add(const QList<QVariantList>& records, int totalKnown)
{
    if (!m_decided && !records.isEmpty()) {
        m_decided = true;
        const QVariantList& first = records.first();
        bool any = false;
        for (int f = 0; f < first.size(); ++f)
            if (!RawText(first, f).isEmpty())
                any = true;
        const ReportTraits& traits = ReportTraitTable::Of(m_ctx.report);
        if (traits.keylessRowIsEmpty && RawText(first, 0).isEmpty())
            any = false;
        m_write = any || m_customByClass || traits.blankRowsListed;
    }
    if (!m_write)
        return;
    // Room for the whole batch at once (the rows of an ordinary report are
    // at least its records).
    if (!m_matrix && !m_byClass) {
        // Example: totalKnown 50, 20 records seen and a batch of 30 give need = max(50, 50) + 1 =
        // 51 rows, row 0 being the captions. With a negative totalKnown, the rows seen decide.
        const int need = qMax(totalKnown, m_seen + int(records.size())) + 1;
        if (m_m.RowCount() < need)
            m_m.SetRowCount(need);
    }
    // When AddInParallel takes the batch it does the writing; otherwise records go one by one,
    // with m_seen as each one's index.
    if (AddInParallel(records, totalKnown))
        return;
    for (const QVariantList& rec : records) {
        AddRecord(rec, m_seen, totalKnown);
        ++m_seen;
    }
}

void Filler::Matrix(const QVariantList& rec)
{
    const QString& report = m_ctx.report;
    // The cell is found by matching xh against the row headings and color against the column
    // headings. A model or colour the header did not lay out is dropped, and a count of "0" shows
    // blank.
    if (report == ReportNames::kFrameMatrix) {
        const QString xh = Named(rec, QStringLiteral("xh"));
        const QString color = Named(rec, QStringLiteral("color"));
        int row = -1, col = -1;
        for (int r = 1; r < m_m.RowCount() && row < 0; ++r)
            if (m_m.Cell(0, r) == xh)
                row = r;
        for (int c = 1; c < m_m.ColCount() && col < 0; ++c)
            if (m_m.Cell(c, 0) == color)
                col = c;
        if (row < 0 || col < 0)
            return;
        const QString v = Named(rec, QStringLiteral("kcnumber"));
        m_m.SetCell(col, row, v == QStringLiteral("0") ? QString() : v);
        return;
    }
    QString v;
    // The lens reports each pick their figure field by name. The two order reports show two
    // quantities as "a\b", and "0\0" is blanked just as "0" is.
    if (In(report, { "镜片库存查询", "隐形眼镜库存查询" }))
        v = Named(rec, QStringLiteral("kcnumber"));
    else if (In(report, { "镜片销售查询", "隐形眼镜销售查询" }))
        v = Named(rec, QStringLiteral("xssl"));
    else if (In(report, { "镜片进货查询", "隐形眼镜进货查询" }))
        v = Named(rec, QStringLiteral("jhsl"));
    else if (report == S("镜片销售订单统计"))
        v = Named(rec, QStringLiteral("dhsl")) + QLatin1Char('\\') + Named(rec, QStringLiteral("wghsl"));
    else
        v = Named(rec, QStringLiteral("dhsl")) + QLatin1Char('\\') + Named(rec, QStringLiteral("wshsl"));
    if (v == QStringLiteral("0") || v == QStringLiteral("0\\0"))
        v.clear();
    // Each lens in a cell of its own: one whose powers have none, or whose
    // cell another lens of the set holds, is listed below the matrix.
    const int r = LensMatrix::Step(Num(rec, QStringLiteral("qgd")), LensMatrix::kSphereSteps);
    const int c = LensMatrix::Step(Num(rec, QStringLiteral("sgd")), LensMatrix::kCylinderSteps);
    if (v.isEmpty())
        return;
    // r*100+c identifies a cell while c stays below 100. The first lens in a cell takes it, at
    // column c+1 and row r+1 past the headings; a negative step or a taken cell sends the lens to
    // the list.
    if (r >= 0 && c >= 0 && !m_lensTaken.contains(r * 100 + c)) {
        m_lensTaken.insert(r * 100 + c);
        m_m.SetCell(c + 1, r + 1, v);
        return;
    }
    // The powers are the record's own qgd and sgd texts, signed like the headings. For example,
    // with "+/-", "1.25" and "0.50" give "+1.25/-0.50".
    QChar rowSign, colSign;
    if (m_ctx.radioSign.size() == 3 && m_ctx.radioSign[1] == QLatin1Char('/')) {
        rowSign = m_ctx.radioSign[0];
        colSign = m_ctx.radioSign[2];
    }
    auto signedPower = [](QChar sign, const QString& power) { return sign.isNull() ? power : QString(sign) + power; };
    m_outsideLenses.append({ signedPower(rowSign, Named(rec, QStringLiteral("qgd"))) + QLatin1Char('/')
                                 + signedPower(colSign, Named(rec, QStringLiteral("sgd"))),
                             v });
}

// Writes one record into row *m_fillRow and, when the record is written, advances the cursor and
// m_written. A skipped record returns without advancing, so the next record reuses the row.
void Filler::AddRecord(const QVariantList& rec, int index, int total)
{
    if (m_matrix) {
        Matrix(rec);
        return;
    }
    const QString& report = m_ctx.report;
    // In custom by-class mode, a record with a blank first field is skipped unless it is the only
    // one: that is, when the total is known and above 1, or unknown and this is past the first
    // record.
    if (m_customByClass && RawText(rec, 0).isEmpty() && (total > 1 || (total < 0 && index > 0)))
        return;
    int& row = *m_fillRow;
    // By class, rows grow one at a time ahead of the cursor; otherwise there is room for the total
    // or the index, plus the caption row.
    if (m_byClass) {
        if (m_m.RowCount() == row + 1)
            m_m.SetRowCount(row + 2);
    } else {
        const int need = qMax(total, index + 1) + 1;
        if (m_m.RowCount() < need)
            m_m.SetRowCount(need);
    }
    if (m_m.RowCount() <= row)
        m_m.SetRowCount(row + 1);
    // PlanRules runs once, on the first record that gets this far, after SetColumns has supplied
    // the types.
    if (!m_planned)
        PlanRules();
    const int k = m_keys;
    if (m_usePlans) {
        // Whether the line goes on the document above is read before the
        // row's own cells are written.
        const bool sameDocument = m_sameDocument && SameDocument(rec, row);
        // The cursor and m_written move only when PlannedRow reports that it wrote the row.
        if (PlannedRow(rec, row, sameDocument, *m_texts)) {
            ++row;
            ++m_written;
        }
        return;
    }
    // On the per-caption path, the key fields fill the hidden columns, 行号 gets the row's number,
    // and then each visible caption gets a cell.
    m_m.ClearRow(row);
    m_m.SetCell(k, row, QString::number(row));
    for (int c = 0; c < k; ++c)
        m_m.SetCell(c, row, FieldText(rec, c));

    const ReportTraits& traits = ReportTraitTable::Of(report);
    const bool salesBook = traits.salesBook;
    const bool ledger = traits.goodsBook;
    const QString djtype = ledger || In(report, { "配镜记录查询", "销售成本查询" }) ? Named(rec, QStringLiteral("djtype")) : QString();
    // The line continues the document above when the previous row's column 0 holds this record's
    // first field as text; row 1 has no row of data above it.
    const bool sameDocument = row > 1 && m_m.Cell(0, row - 1) == FieldText(rec, 0);
    // field walks the answer from the first field after the keys. A caption whose cell is computed
    // sets consumes to false and takes no field, so the next caption reads the same field.
    int field = k;
    for (int i = 0; i < m_visible.size(); ++i) {
        const int col = k + 1 + i;
        if (col >= m_m.ColCount())
            break;
        const QString V = m_visible[i].cfname;
        QString cell;
        bool consumes = true;
        bool fromField = false;
        const QString current = FieldText(rec, field);
        bool done = true;
        // ---- the reports' own rules
        if (traits.priceSpreadColumn && V == S("进销差价")) {
            const long double ls = Num(rec, QStringLiteral("lsprice")), jh = Num(rec, QStringLiteral("jhprice"));
            // When either price is 0 the cell shows "0" rather than a spread.
            cell = ls != 0 && jh != 0 ? Money(ls - jh) : QStringLiteral("0");
            consumes = false;
        } else if (traits.commissionColumn && V == S("提成")) {
            long double target = 0, rate = 0;
            ReadNumber(m_ctx.commissionTarget, &target);
            ReadNumber(m_ctx.commissionRate, &rate);
            cell = Money(NetSales::Commission(Num(rec, QStringLiteral("xsje")), target, rate));
            consumes = false;
        } else if (traits.pointsColumn && V == S("积分变化")) {
            // Comparing khid with customerid chooses between the customer's own jfchange and the
            // introducer's jsrjfchange.
            const bool own = Named(rec, QStringLiteral("khid")) == Named(rec, QStringLiteral("customerid"));
            cell = Money(Num(rec, own ? QStringLiteral("jfchange") : QStringLiteral("jsrjfchange")));
        } else if (traits.paymentColumn && V == S("收付金额")) {
            const long double v = Num(rec, QStringLiteral("sfmoney"));
            cell = Money(djtype == S("销售退货单") ? -v : v);
        } else if (traits.daysUsedColumn && V == S("使用天数")) {
            cell = QString::number(DaysBetween(Named(rec, QStringLiteral("pjrq")), m_ctx.businessDate));
            consumes = false;
        } else if (traits.attendance && Attendance::CountCaptions().contains(V)) {
            cell = m_ctx.attendance.value(V).value(Named(rec, QStringLiteral("id")));
            consumes = false;
        } else if (traits.transferBook && sameDocument
                   && !In(V, { "商品编号", "商品全名", "数量", "价格", "金额", "出库金额" })) {
            cell.clear();
        } else if (traits.transferBook && In(V, { "发货仓库", "收货仓库" })) {
            cell = m_ctx.storeNames.value(current);
        } else if (traits.batchMoveColumns && V == S("出库数量")) {
            cell = Named(rec, QStringLiteral("chstoreid")) == Named(rec, QStringLiteral("storeid")) ? Shortest(Num(rec, QStringLiteral("cknumber"))) : QStringLiteral("0");
        } else if (traits.batchMoveColumns && V == S("入库数量")) {
            cell = Named(rec, QStringLiteral("jhstoreid")) == Named(rec, QStringLiteral("storeid")) ? Shortest(Num(rec, QStringLiteral("rknumber"))) : QStringLiteral("0");
        } else if (traits.returnAmountsNegated && In(V, { "成交金额", "实收金额" }) && djtype == S("销售退货单")) {
            long double v = 0;
            ReadNumber(current, &v);
            cell = Money(-v);
        } else if (ledger) {
            const bool money = djtype == S("收款单") || djtype == S("付款单");
            long double cur = 0;
            ReadNumber(current, &cur);
            const long double cj = Num(rec, QStringLiteral("cjmoney"));
            // On the sales book a receipt reads je instead: je as 收付金额, minus je as 应收金额, and its
            // own field as the account.
            if (salesBook && djtype == S("收款单") && In(V, { "收付金额", "应收金额", "收款帐户" })) {
                if (V == S("收付金额"))
                    cell = Money(Num(rec, QStringLiteral("je")));
                else if (V == S("应收金额"))
                    cell = Money(-Num(rec, QStringLiteral("je")));
                else
                    cell = current;
            } else if (sameDocument && !In(V, { "商品编号", "商品全名", "数量", "价格", "金额", "零售价", "折扣" })) {
                cell.clear();
            } else if (In(V, { "金额", "成交金额" }) && money) {
                cell = QStringLiteral("0");
            } else if (V == S("收付金额") && money) {
                cell = Money(cj);
            } else if (V == S("应收金额") && djtype == S("付款单")) {
                cell = Money(cj);
            } else if (V == S("应付金额") && djtype == S("收款单")) {
                cell = Money(cj);
            } else if (V == S("应付金额") && djtype == S("付款单")) {
                cell = Money(-cj);
            } else if (djtype == S("销售退货单") && In(V, { "成交金额", "收付金额", "应收金额" })) {
                cell = Money(-cur);
            } else if (djtype == S("进货退货单") && In(V, { "成交金额", "收付金额", "应付金额" })) {
                cell = Money(-cur);
            } else {
                done = false;
            }
        } else {
            done = false;
        }
        if (!done) {
            // ---- the general rules
            const bool skipName = (V == S("商品全名") && !ledger && report != S("商品批号跟踪查询"))
                || (V == S("客商全名") && report != S("现金银行回款统计")) || V == S("职员名称") || V == S("仓库名称");
            if (skipName && RawText(rec, field).isEmpty()) {
                // A skipped record leaves nothing in the row it would have used.
                m_m.ClearRow(row);
                return;
            }
            // A zero or missing divisor gives "0"; for example, kcje 150 over kcsl 3 gives
            // Money(50).
            auto ratio = [&](const char* num, const char* den) {
                const long double d = Num(rec, QString::fromUtf8(den));
                return d == 0 ? QStringLiteral("0") : Money(Num(rec, QString::fromUtf8(num)) / d);
            };
            if (V.contains(S("类别")) && !m_class.isEmpty()) {
                cell = m_class;
                consumes = false;
            } else if (!m_ctx.canSeeCost && In(V, { "成本均价", "库存金额", "销售毛利", "毛利比重", "销售成本", "本期创利", "调拨毛利", "借进金额",
                                                   "借出金额", "还出金额", "还回金额", "平均进价", "进货金额", "出库金额", "入库金额" })) {
                cell = kMask;
                consumes = !In(V, { "成本均价", "毛利比重", "本期创利", "平均进价" });
            } else if (report == S("进销存变动表") && V.contains(S("额")) && !m_ctx.canSeeCost) {
                cell = kMask;
            } else if (report == S("应收应付查询") && ((V == S("应收款") && !m_ctx.canSeeReceivables) || (V == S("应付款") && !m_ctx.canSeePayables))) {
                cell = kMask;
            } else if (V == S("成本均价")) {
                cell = ratio("kcje", "kcsl");
                consumes = false;
            } else if (V == S("平均进价")) {
                cell = ratio("jhje", "jhsl");
                consumes = false;
            } else if (V == S("销售均价")) {
                cell = ratio("xsje", "xssl");
                consumes = false;
            } else if (V == S("调拨均价")) {
                cell = ratio("dbje", "dbsl");
                consumes = false;
            } else if (V == S("不含税均价")) {
                cell = ratio("bhsje", "bhssl");
                consumes = false;
            } else if (V == S("毛利率(%)")) {
                if (!m_ctx.canSeeCost) {
                    cell = kMask;
                } else {
                    const long double je = Num(rec, QStringLiteral("xsje"));
                    // Gross margin over sales times 100: xsml 30 on xsje 120 gives 25.
                    cell = je == 0 ? QStringLiteral("0") : Money(Num(rec, QStringLiteral("xsml")) / je * 100);
                }
                consumes = false;
            } else if (V == S("超期天数") && traits.overdueDaysColumn) {
                const QString ysrq = Named(rec, QStringLiteral("ysrq"));
                cell = ysrq.isEmpty() ? QString() : QString::number(DaysBetween(ysrq, m_ctx.businessDate));
                consumes = false;
            } else if (In(V, { "销售比重", "毛利比重" })) {
                cell.clear();
                consumes = false;
            } else {
                cell = current;
                fromField = true;
            }
        }
        // A cell copied from a field also keeps its exact value; field then advances only if the
        // caption took one.
        m_m.SetCell(col, row, cell);
        if (fromField)
            KeepExact(col, row, rec, field);
        if (consumes)
            ++field;
    }
    ++row;
    ++m_written;
}

void Filler::Finish()
{
    // Runs after the last Add. The list is cleared after it is written, so a second Finish appends
    // nothing.
    if (ReportNames::IsLensMatrix(m_ctx.report) && !m_outsideLenses.isEmpty() && m_m.RowCount() >= kLensMatrixRows) {
        // Below the totals row: a heading row, then one row per lens
        // outside the matrix, its powers first, its figure in the first
        // column and in the totals column.
        int row = m_m.RowCount();
        m_m.SetRowCount(row + 1 + int(m_outsideLenses.size()));
        m_m.SetCell(0, row++, S("矩阵外镜片"));
        for (const auto& [powers, figure] : m_outsideLenses) {
            m_m.SetCell(0, row, powers);
            m_m.SetCell(1, row, figure);
            m_m.SetCell(m_m.ColCount() - 1, row, figure);
            ++row;
        }
        m_outsideLenses.clear();
    }
    // These reports end at the cursor's row, dropping rows reserved ahead; when nothing was
    // written they keep 100 empty rows.
    if (In(m_ctx.report, { "经营情况查询", "资产负债表(树形表)查询", "资产负债表(平衡表)查询" }))
        m_m.SetRowCount(m_written == 0 ? 100 : *m_fillRow);
}

} // namespace ResultGrid
