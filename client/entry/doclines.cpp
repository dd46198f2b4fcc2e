/*
 * Recomputes one line of a document's detail grid when the cursor leaves a cell, and sums the
 * grid's columns for the labels under it. Cells are text behind CellGrid: ReadNumber and
 * ReadOrClear turn them into doubles, CutTo, CutWhole and HalfUpCents round the results, and
 * NumText and TwoDecimalText write them back. ColumnRoles, filled by AssignRole from the header
 * captions, says which column plays quantity, price, amount and so on; 0 means the grid lacks it,
 * and every use checks for a value above 0. RecalcDetailRow runs its numbered steps in a fixed
 * order, and the totals at its end are read back from the cells it has just written.
 * ComputeMemberDiscount and AutoNumberText stand apart from the grid.
 */
#include "doclines.h"

#include "cents.h"
#include "numtext.h"

#include <QRegularExpression>
#include <cmath>

namespace DocLines {

namespace {

// Compared with a writeset row's readonly text and with the "自动打折" setting; kYes and kNo are
// compared with the per-line discount flags in rowDiscountFlags.
const QString kTrue = QStringLiteral("true");
const QString kYes = QStringLiteral("是");
const QString kNo = QStringLiteral("否");

// The value of a cell; empty counts as 0. A cell that does not convert is
// cleared and counts as 0.
double ReadOrClear(CellGrid& grid, int col, int row)
{
    // Column 0 holds the line's key, so a role of 0 means the grid has no such column; the result
    // is 0 and the grid is left untouched.
    if (col <= 0)
        return 0;
    const QString text = grid.Cell(col, row);
    if (text.isEmpty())
        return 0;
    double v = 0;
    // Clearing the cell makes what it shows agree with the 0 the computation goes on with.
    if (!ReadNumber(text, &v)) {
        grid.SetCell(col, row, QString());
        return 0;
    }
    return v;
}

// A figure of exactly 0 shows as an empty cell or label, while any nonzero value, however small,
// gets its number text.
QString NumOrEmpty(double v) { return v == 0 ? QString() : NumText(v); }

QString Shown(const QString& text, bool twoDecimals) { return twoDecimals ? TwoDecimalText(text) : text; }

} // namespace

QString NumText(double value) { return NumberText(value); }

bool ReadNumber(const QString& text, double* value)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    const QString t = text.trimmed();
    if (!number.match(t).hasMatch())
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    // An exponent too large for a double, such as "1e400", does not give a finite value and is
    // refused.
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

double CutWhole(double value)
{
    // The comparison is done in long double so that the tolerance test does not add rounding of
    // its own.
    const long double v = value;
    const long double nearest = std::round(v);
    // A value within a few units of the last place of a whole number is that
    // whole number: the quotients the lines compute carry binary noise.
    if (std::fabs(v - nearest) <= 1e-9L * std::max<long double>(1, std::fabs(v)))
        return double(nearest);
    // Truncation cuts toward zero: 2.7 gives 2 and -2.7 gives -2, whereas 16.999999999999996 was
    // already taken as 17 above.
    return double(std::trunc(v));
}

double CutTo(double value, int decimals)
{
    // Example: CutTo(1.23456, 3) scales to 1234.56, CutWhole gives 1234, and dividing back gives
    // 1.234.
    const long double scale = std::pow(10.0L, decimals);
    return double(CutWhole(double(value * scale)) / scale);
}

QString TwoDecimalText(const QString& text)
{
    if (text.isEmpty())
        return text;
    // There is no check that the text is a number: any text without a point gets ".00" appended.
    const QStringList pieces = text.split(QLatin1Char('.'));
    if (pieces.size() == 1)
        return text + QStringLiteral(".00");
    if (pieces.size() != 2)
        return text;
    const QString& fraction = pieces.at(1);
    if (fraction.size() == 1)
        return text + QLatin1Char('0');
    // The fraction is cut, not rounded, so the shown figure can sit below the value by up to a
    // hundredth.
    if (fraction.size() > 2)
        return pieces.at(0) + QLatin1Char('.') + fraction.left(2);
    return text;
}

QString DocTypeOf(const QString& entryName)
{
    static const QString suffix = QStringLiteral("录入");
    // Only a trailing "录入" is removed; a name without it is its own document type.
    return entryName.endsWith(suffix) ? entryName.left(entryName.size() - suffix.size()) : entryName;
}

bool DocTypeIn(const QString& entryName, std::initializer_list<const char16_t*> types)
{
    // Types are compared exactly after the suffix is stripped, so DocTypeIn("批发单录入", { u"零售单",
    // u"批发单" }) is true.
    const QString type = DocTypeOf(entryName);
    for (const char16_t* t : types)
        if (type == QString::fromUtf16(t))
            return true;
    return false;
}

void AssignRole(ColumnRoles& r, const QString& caption, int column, bool secondGrid)
{
    const QString c = caption;
    auto is = [&c](const char16_t* s) { return c == QString::fromUtf16(s); };
    // The second grid names its cost columns differently, so "成本单价" and "成本金额" map onto the same
    // price and amount roles. Roles it has no caption for keep the columns the first grid set.
    if (secondGrid) {
        if (is(u"数量"))
            r.QtyCol = column;
        else if (is(u"价格") || is(u"成本单价"))
            r.PriceCol = column;
        else if (is(u"金额") || is(u"成本金额"))
            r.AmountCol = column;
        else if (is(u"借方"))
            r.DebitCol = column;
        else if (is(u"积分"))
            r.PointsCol = column;
        else if (is(u"贷方"))
            r.CreditCol = column;
        return;
    }
    if (is(u"数量"))
        r.QtyCol = column;
    else if (is(u"批号"))
        r.BatchCol = column;
    else if (is(u"效期"))
        r.ExpiryCol = column;
    else if (is(u"价格"))
        r.PriceCol = column;
    else if (is(u"零售价"))
        r.RetailPriceCol = column;
    else if (is(u"金额"))
        r.AmountCol = column;
    else if (is(u"借方"))
        r.DebitCol = column;
    else if (is(u"积分"))
        r.PointsCol = column;
    else if (is(u"贷方"))
        r.CreditCol = column;
    else if (is(u"税率"))
        r.TaxRateCol = column;
    else if (is(u"税额"))
        r.TaxCol = column;
    else if (is(u"折扣"))
        r.DiscountCol = column;
    else if (is(u"折后单价"))
        r.NetPriceCol = column;
    else if (is(u"不含税单价"))
        r.UntaxedPriceCol = column;
    else if (is(u"不含税金额"))
        r.UntaxedAmountCol = column;
    else if (is(u"库存数量"))
        r.StockCol = column;
    else if (is(u"发货数量") || is(u"收货数量"))
        r.ShipQtyCol = column;
}

// Cells are stored row by row in one vector, all empty at the start; the cell at (col, row) sits
// at row * cols + col.
PlainGrid::PlainGrid(int cols, int rows) : m_cols(cols), m_rows(rows), m_cells(cols * rows) { }

QString PlainGrid::Cell(int col, int row) const
{
    // Reads outside the grid give an empty text and writes outside it are ignored, so a role
    // column beyond the grid acts as an empty cell.
    if (col < 0 || col >= m_cols || row < 0 || row >= m_rows)
        return QString();
    return m_cells.at(row * m_cols + col);
}

void PlainGrid::SetCell(int col, int row, const QString& text)
{
    if (col < 0 || col >= m_cols || row < 0 || row >= m_rows)
        return;
    m_cells[row * m_cols + col] = text;
}

void PlainGrid::AddRow()
{
    ++m_rows;
    // Because storage is row by row, the new row's empty cells go at the end and no existing cell
    // moves.
    m_cells.resize(m_rows * m_cols);
}

const WritesetRow* RowOfColumn(const QList<WritesetRow>& rows, int column)
{
    // Each function returns a pointer to the first matching element of the list, which stays valid
    // only while that list is not changed.
    for (const WritesetRow& r : rows)
        if (r.ord == column - 1)
            return &r;
    return nullptr;
}

const WritesetRow* RowOfCaption(const QList<WritesetRow>& rows, const QString& caption)
{
    for (const WritesetRow& r : rows)
        if (r.cfname == caption)
            return &r;
    return nullptr;
}

const WritesetRow* RowOfField(const QList<WritesetRow>& rows, const QString& efname)
{
    // The field name is matched without regard to case, whereas RowOfCaption needs an exact
    // caption.
    for (const WritesetRow& r : rows)
        if (r.efname.compare(efname, Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

QPair<QString, QString> GridTotals(const CellGrid& grid, const LineContext& ctx)
{
    double amount = 0, qty = 0;
    // Row 0 holds the captions and is skipped; a cell that does not read as a number is left out
    // of the sum without being cleared.
    for (int row = 1; row < grid.RowCount(); ++row) {
        double v = 0;
        if (ctx.roles.AmountCol > 0 && ReadNumber(grid.Cell(ctx.roles.AmountCol, row), &v))
            amount += v;
        if (ctx.roles.QtyCol > 0 && ReadNumber(grid.Cell(ctx.roles.QtyCol, row), &v))
            qty += v;
    }
    return { Shown(NumOrEmpty(amount), ctx.twoDecimals), Shown(NumOrEmpty(qty), ctx.twoDecimals) };
}

LineOutcome TotalsOf(const CellGrid& grid, const LineContext& ctx)
{
    const ColumnRoles& R = ctx.roles;
    LineOutcome out;
    double amount = 0, qty = 0, debit = 0, credit = 0;
    for (int row = 1; row < grid.RowCount(); ++row) {
        double x = 0;
        if (R.AmountCol > 0 && ReadNumber(grid.Cell(R.AmountCol, row), &x))
            amount += x;
        if (R.QtyCol > 0 && ReadNumber(grid.Cell(R.QtyCol, row), &x))
            qty += x;
        if (R.DebitCol > 0 && ReadNumber(grid.Cell(R.DebitCol, row), &x))
            debit += x;
        if (R.CreditCol > 0 && ReadNumber(grid.Cell(R.CreditCol, row), &x))
            credit += x;
    }
    out.amountTotal = Shown(NumOrEmpty(amount), ctx.twoDecimals);
    out.qtyTotal = Shown(NumOrEmpty(qty), ctx.twoDecimals);
    // The pole display gets the plain number text of the amount sum, whatever the two-decimal
    // setting, and only for the first grid of a retail or wholesale sale.
    if (!ctx.secondGrid && DocTypeIn(ctx.entryName, { u"零售单", u"批发单" })) {
        out.sendDisplay = true;
        out.displayTotal = NumText(amount);
    }
    // Debit and credit sums are reported only when the grid has at least one of those columns.
    if (R.DebitCol > 0 || R.CreditCol > 0) {
        out.debitCreditShown = true;
        out.debitTotal = NumOrEmpty(debit);
        out.creditTotal = NumOrEmpty(credit);
    }
    return out;
}

// Steps run in order because later ones read what earlier ones wrote: defaults fill empty cells,
// numbers are normalised, the discount and amount follow from which column c was left, then tax,
// points and the derived cells, and finally totals summed from the cells as now written.
LineOutcome RecalcDetailRow(CellGrid& grid, const LineContext& ctx, int r, int c, int enteredCol)
{
    const ColumnRoles& R = ctx.roles;
    LineOutcome out;
    // The line number text in column 1 keys the per-line point rates and discount flags; a line
    // missing from those maps gets an empty flag and no rate.
    const QString lineNo = grid.Cell(1, r);
    // A non-empty key in column 0 means the line is linked to goods; only then are defaults filled
    // in.
    const bool hasKey = !grid.Cell(0, r).isEmpty();
    const QString flag = ctx.rowDiscountFlags.value(lineNo);
    const bool retailOrWholesale = DocTypeIn(ctx.entryName, { u"零售单", u"批发单" });
    const bool flagDocs = DocTypeIn(ctx.entryName, { u"零售单", u"批发单", u"零售订单" });
    const bool retailDocs = DocTypeIn(ctx.entryName, { u"零售单", u"零售订单" });

    // 1. Defaults of a line that has goods.
    if (hasKey) {
        const WritesetRow* taxRow = RowOfCaption(ctx.detailRows, QStringLiteral("税率"));
        if (taxRow && R.TaxRateCol > 0 && !taxRow->def.isEmpty() && grid.Cell(R.TaxRateCol, r).isEmpty())
            grid.SetCell(R.TaxRateCol, r, taxRow->def);
        const WritesetRow* zkRow = RowOfCaption(ctx.detailRows, QStringLiteral("折扣"));
        if (zkRow && R.DiscountCol > 0) {
            const int z = R.DiscountCol;
            // The member discount goes in first, so the writeset default below fills the cell only
            // when the member discount did not.
            if (ctx.memberDiscount != 0 && flag == kYes && grid.Cell(z, r).isEmpty())
                grid.SetCell(z, r, NumText(ctx.memberDiscount));
            if (!zkRow->def.isEmpty() && (flag == kYes || !retailOrWholesale) && grid.Cell(z, r).isEmpty())
                grid.SetCell(z, r, zkRow->def);
            // A "否" flag in a retail sale or retail order forces the discount to 1, even over a
            // discount already typed.
            if (flag == kNo && retailDocs)
                grid.SetCell(z, r, QStringLiteral("1"));
            // A linked line therefore never leaves this step with an empty discount cell.
            if (grid.Cell(z, r).isEmpty())
                grid.SetCell(z, r, QStringLiteral("1"));
        }
        const WritesetRow* qtyRow = RowOfCaption(ctx.detailRows, QStringLiteral("数量"));
        if (qtyRow && R.QtyCol > 0 && !qtyRow->def.isEmpty() && grid.Cell(R.QtyCol, r).isEmpty())
            grid.SetCell(R.QtyCol, r, qtyRow->def);
    }

    // 2. Debit and credit as numbers.
    for (int col : { R.DebitCol, R.CreditCol }) {
        // A debit or credit cell is rewritten in the general number form, so " 12.50 " becomes
        // "12.5", and text that is not a number is cleared.
        if (col > 0 && !grid.Cell(col, r).isEmpty()) {
            double v = 0;
            grid.SetCell(col, r, ReadNumber(grid.Cell(col, r), &v) ? NumText(v) : QString());
        }
    }

    // 3. Quantity, price, amount.
    double q = ReadOrClear(grid, R.QtyCol, r);
    double p = ReadOrClear(grid, R.PriceCol, r);
    double a = ReadOrClear(grid, R.AmountCol, r);
    // When two decimals are shown, a quantity of "1.239" is rewritten as "1.23" first.
    if (ctx.twoDecimals) {
        // The line is computed from the figures the cells show, as the save
        // reads them.
        for (int col : { R.QtyCol, R.PriceCol, R.AmountCol })
            if (col > 0)
                grid.SetCell(col, r, TwoDecimalText(grid.Cell(col, r)));
        // Reading again after the rewrite gives 1.23 rather than 1.239, so the line uses the cut
        // figure.
        q = ReadOrClear(grid, R.QtyCol, r);
        p = ReadOrClear(grid, R.PriceCol, r);
        a = ReadOrClear(grid, R.AmountCol, r);
    }

    // 4. Discount.
    double z = 1;
    // With a "否" flag in a retail sale, wholesale sale or retail order, the discount stays 1
    // whatever the cell held; otherwise an empty discount cell also means 1, but the cell stays
    // empty.
    if (R.DiscountCol > 0 && flag == kNo && flagDocs) {
        grid.SetCell(R.DiscountCol, r, QStringLiteral("1"));
    } else if (R.DiscountCol > 0 && !grid.Cell(R.DiscountCol, r).isEmpty()) {
        // A discount that is not a number is reset to 1 in the cell and in the computation.
        if (!ReadNumber(grid.Cell(R.DiscountCol, r), &z)) {
            z = 1;
            grid.SetCell(R.DiscountCol, r, QStringLiteral("1"));
        }
    }

    // 5. Amount and discount.
    if (c == R.AmountCol && c > 0) {
        // When the amount cell was left, the discount follows from the amount; when the points
        // cell was left, the amount stays as read; any other column gives the amount as
        // HalfUpCents(q * p * z), so for example q = 3, p = 1.99 and z = 0.9 give 5.373 and an
        // amount of 5.37.
        if (R.DiscountCol > 0) {
            // Example: q = 2, p = 10 and a typed amount of 16.666 give 16.666 / 20 = 0.8333, cut
            // to a discount of 0.833.
            if (q * p != 0 && flag != kNo) {
                z = CutTo(a / (q * p), 3);
                grid.SetCell(R.DiscountCol, r, NumText(z));
            } else if (q * p != 0) {
                z = 1;
                a = HalfUpCents(q * p);
            } else if (a != 0) {
                // An amount with no price gives no discount.
                grid.SetCell(R.DiscountCol, r, QString());
                z = 1;
            }
            // Passing an empty amount before the price is typed keeps the
            // discount typed already: the price then gives the amount.
        }
        // In a price adjustment document the price follows the amount: a = 10 and q = 3 give a
        // price of 3.333. With an amount but no quantity, the price stays as it is.
        if (DocTypeOf(ctx.entryName) == QStringLiteral("商品调价单") && R.PriceCol > 0) {
            if (a != 0 && q != 0) {
                p = CutTo(a / q, 3);
                grid.SetCell(R.PriceCol, r, NumText(p));
            } else if (a == 0) {
                grid.SetCell(R.PriceCol, r, QString());
                p = 0;
            }
        }
    } else if (c == R.PointsCol && c > 0) {
        // the amount stays as read
    } else {
        // The amount is money the books and the customer's balance take:
        // whole cents, the half cent rounded up, whatever the set's
        // showing of decimals. What the price times the quantity and the
        // discount leaves below the cent stays out of the books.
        a = HalfUpCents(q * p * z);
    }

    // 6. Tax: prices include it.
    const double t = ReadOrClear(grid, R.TaxRateCol, r);
    // The rate is a percentage held within the price: t = 13 and a = 113 give 13 / 113 × 113 = 13.
    // A rate of -100 gives a tax of 0 instead of a division by zero.
    const double tax = (t + 100) != 0 ? t / (t + 100) * a : 0;

    // 7. The amount cell.
    if (R.AmountCol > 0 && R.PriceCol > 0 && R.QtyCol > 0)
        grid.SetCell(R.AmountCol, r, Shown(NumOrEmpty(a), ctx.twoDecimals));

    // 8. Points.
    if (R.PointsCol > 0 && c != R.PointsCol) {
        // The points step is skipped when the points cell itself was left, so points typed by hand
        // stay.
        const int pc = R.PointsCol;
        if (grid.Cell(pc, r).isEmpty())
            grid.SetCell(pc, r, QStringLiteral("0"));
        if (a != 0) {
            double k = 0;
            // Example: a rate of 5 and an amount of 37.8 give CutWhole(189) / 100 = 1.89 points. A
            // line with no readable rate keeps its cell, which is at least "0".
            if (ctx.rowPointRates.contains(lineNo) && ReadNumber(ctx.rowPointRates.value(lineNo), &k))
                grid.SetCell(pc, r, NumText(CutWhole(k * a) / 100));
        } else {
            grid.SetCell(pc, r, QString());
        }
        // Without a member card number and with a zero header person id, a retail sale or retail
        // order earns no points when that option is set.
        if (ctx.headerHykh.isEmpty() && ctx.headerJsrid == 0 && retailDocs && ctx.noPointsWithoutCard)
            grid.SetCell(pc, r, QStringLiteral("0"));
        // The default threshold of 0 never applies to a discount that is 0 or more.
        if (z < ctx.zeroPointsBelowDiscount)
            grid.SetCell(pc, r, QStringLiteral("0"));
    }

    // 9. Tax and net price, cut to four decimals; a cell is empty only when
    // its value is 0, so a value below the last decimal shows as "0".
    auto cut4 = [](double x) { return x == 0 ? QString() : NumText(CutTo(x, 4)); };
    if (R.TaxCol > 0)
        grid.SetCell(R.TaxCol, r, cut4(tax));
    // Example: a price of 10 and a discount of 0.85 give a net price of 8.5.
    if (R.NetPriceCol > 0)
        grid.SetCell(R.NetPriceCol, r, cut4(p * z));

    // 10. Untaxed values.
    const double u = a - tax;
    // Example: a = 113 at 13% gives an untaxed amount of 100, and q = 4 gives an untaxed price of
    // 25; a quantity of 0 gives 0, which shows as an empty cell.
    const double v = q != 0 ? u / q : 0;
    if (R.UntaxedPriceCol > 0)
        grid.SetCell(R.UntaxedPriceCol, r, cut4(v));
    if (R.UntaxedAmountCol > 0)
        grid.SetCell(R.UntaxedAmountCol, r, cut4(u));

    // 11. Totals; 12. the pole display of a retail or wholesale sale.
    double amountSum = 0, qtySum = 0;
    // The sums read the cells after this line was rewritten, so they include the new amount; an
    // amount of 0 is now an empty cell and adds nothing.
    for (int row = 1; row < grid.RowCount(); ++row) {
        double x = 0;
        if (R.AmountCol > 0 && ReadNumber(grid.Cell(R.AmountCol, row), &x))
            amountSum += x;
        if (R.QtyCol > 0 && ReadNumber(grid.Cell(R.QtyCol, row), &x))
            qtySum += x;
    }
    out.amountTotal = Shown(NumOrEmpty(amountSum), ctx.twoDecimals);
    out.qtyTotal = Shown(NumOrEmpty(qtySum), ctx.twoDecimals);
    if (!ctx.secondGrid && retailOrWholesale) {
        out.sendDisplay = true;
        out.displayTotal = NumText(amountSum);
    }

    // 13. Debit and credit totals.
    if (c > 0 && (c == R.DebitCol || c == R.CreditCol)) {
        // Debit and credit totals are refreshed only when one of those two columns was the one
        // left.
        double debit = 0, credit = 0;
        for (int row = 1; row < grid.RowCount(); ++row) {
            double x = 0;
            if (R.DebitCol > 0 && ReadNumber(grid.Cell(R.DebitCol, row), &x))
                debit += x;
            if (R.CreditCol > 0 && ReadNumber(grid.Cell(R.CreditCol, row), &x))
                credit += x;
        }
        out.debitCreditShown = true;
        out.debitTotal = NumOrEmpty(debit);
        out.creditTotal = NumOrEmpty(credit);
    }

    // 14. Orders: the shipped quantity follows the ordered one.
    if (c > 0 && c == R.QtyCol && R.ShipQtyCol > 0 && DocTypeIn(ctx.entryName, { u"零售订单", u"销售订单", u"进货订单" })) {
        double x = 0;
        // An empty or non-number quantity sets the shipped quantity to "0".
        grid.SetCell(R.ShipQtyCol, r, ReadNumber(grid.Cell(R.QtyCol, r), &x) ? NumText(x) : QStringLiteral("0"));
    }

    // 15. Emptying the name unlinks the goods or subject.
    if (const WritesetRow* left = RowOfColumn(ctx.detailRows, c)) {
        // This runs after the defaults, which were decided from the key as it stood on entry;
        // clearing a 选择 field's goods or subject name now also clears the key in column 0.
        if (left->wkind == QStringLiteral("选择") && (left->cfname == QStringLiteral("商品全名") || left->cfname == QStringLiteral("科目全名"))
            && grid.Cell(c, r).isEmpty())
            grid.SetCell(0, r, QString());
    }

    // 16. Editing of the cell entered.
    const WritesetRow* entered = RowOfColumn(ctx.detailRows, enteredCol);
    // The entered column, not the column left, decides editing: read-only when its field's
    // readonly text is "true" or when the action is "查看".
    out.editable = !(entered && entered->readonly == kTrue) && ctx.action != QStringLiteral("查看");
    return out;
}

// Only the named settings are options; every other row, in the order given, is a step of the
// ladder. When automatic discount is off or no basis row exists, the result is true and the
// discount is left as it was. A step that is not a number gives false and leaves the discount
// unchanged.
bool ComputeMemberDiscount(double points, const QString& level, const QList<QPair<QString, QString>>& rows, double* memberDiscount,
    QString* memberLevel)
{
    static const QStringList options { QStringLiteral("购买次数积分率"), QStringLiteral("自动打折"), QStringLiteral("打折依据"),
        QStringLiteral("积分变为零的条件：折扣小于"), QStringLiteral("介绍人的积分比率"), QStringLiteral("可按介绍人打折"),
        QStringLiteral("销售时按成交金额积分") };
    *memberLevel = level;
    QString autoDiscount, basis;
    bool haveBasis = false;
    QList<QPair<QString, QString>> ladder;
    // When a setting's name appears more than once, the last value wins.
    for (const auto& row : rows) {
        if (row.first == QStringLiteral("自动打折"))
            autoDiscount = row.second;
        else if (row.first == QStringLiteral("打折依据")) {
            basis = row.second;
            haveBasis = true;
        }
        if (!options.contains(row.first))
            ladder.append(row);
    }
    if (autoDiscount != kTrue || !haveBasis)
        return true;
    if (basis == QStringLiteral("按会员级别打折")) {
        static const QStringList levels { QStringLiteral("一级会员"), QStringLiteral("二级会员"), QStringLiteral("三级会员"),
            QStringLiteral("四级会员"), QStringLiteral("五级会员"), QStringLiteral("六级会员"), QStringLiteral("七级会员") };
        double discount = 1;
        // A level not in the list gives n = 0, so the loop stops at once and the discount is 1.
        int n = int(levels.indexOf(level)) + 1;
        // The n-th step's value is taken: "三级会员" gives n = 3 and the third step. With fewer steps
        // than n, the last step's value is used, and a non-number among the steps read gives
        // false.
        for (const auto& step : ladder) {
            if (n <= 0)
                break;
            if (!ReadNumber(step.second, &discount))
                return false;
            --n;
        }
        *memberDiscount = discount;
        return true;
    }
    double discount = 1, best = 0;
    for (const auto& step : ladder) {
        double threshold = 0, rate = 0;
        if (!ReadNumber(step.first, &threshold) || !ReadNumber(step.second, &rate))
            return false;
        // Example: steps (100, 0.95) and (500, 0.9) with 620 points give 0.9, and with 50 points
        // give 1. A threshold of 0 or below is never chosen, because best starts at 0.
        if (threshold <= points && threshold > best) {
            best = threshold;
            discount = rate;
        }
    }
    *memberDiscount = discount;
    return true;
}

QString AutoNumberText(const QString& prefix, qint64 counter)
{
    // Example: ("XS", 41) gives "XS000042". The padding never cuts, so a counter of 1234567 gives
    // "XS1234568".
    return prefix + QString::number(counter + 1).rightJustified(6, QLatin1Char('0'));
}

} // namespace DocLines
