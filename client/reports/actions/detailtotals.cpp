/*
 * Builds a detail window's status-bar totals by summing grid columns found by caption. Each number
 * is the grid's exact stored value where it has one, else the parsed cell text, and a text that
 * does not parse throws. DetailTotals picks the panels by detail name: two halves for receivable,
 * payable and cash details, four quarters for stock details, and seven panels for stocktake gains
 * and losses. A cost total shows the mask when the operator may not see costs or any of its cells
 * is masked.
 */
#include "detailtotals.h"

#include "detailgrid.h"
#include "numtext.h"
#include "reports/framework/reportnumbers.h"

#include <stdexcept>

namespace Detail {

namespace {

// Each non-empty number of a column (skipMask leaves "..." out) handed to
// add; a column the grid lacks adds nothing.
template <typename Add>
void EachNumber(const StringMatrix& m, const QString& caption, bool skipMask, Add add)
{
    const int c = ColumnOf(m, caption);
    if (c < 0)
        return;
    // Row 0 is left out of every sum; the scan covers rows 1 to RowCount - 1.
    for (int r = 1; r < m.RowCount(); ++r) {
        const QString cell = m.Cell(c, r);
        if (cell.isEmpty() || (skipMask && cell == kMask))
            continue;
        // The answered amount where the grid keeps it: the cell is cut.
        if (double exact = 0; m.Exact(c, r, &exact)) {
            add(exact);
            continue;
        }
        bool ok = false;
        const double v = TextNumber(cell, &ok);
        // An unparsable cell aborts the whole totals call instead of being skipped, and the
        // message names the offending text.
        if (!ok)
            throw std::invalid_argument(QStringLiteral("'%1' is not a valid floating point value").arg(cell).toStdString());
        add(v);
    }
}

long double Sum(const StringMatrix& m, const QString& caption, bool skipMask)
{
    long double sum = 0;
    EachNumber(m, caption, skipMask, [&](double v) { sum += v; });
    return sum;
}

// Gains (values above 0) and losses (the negation of the rest).
void Split(const StringMatrix& m, const QString& caption, bool skipMask, long double* gain, long double* loss)
{
    *gain = 0;
    *loss = 0;
    EachNumber(m, caption, skipMask, [&](double v) {
        // A zero takes the loss branch but adds nothing; cells 5, -3 and 0 give a gain of 5 and a
        // loss of 3.
        if (v > 0)
            *gain += v;
        else
            *loss -= v;
    });
}

// A total cut to cents once, after the adding.
QString Text(long double v) { return NumberText(ReportNumbers::CutCents(v)); }

// Whether a column shows "..." for an operator who may not see costs.
bool Masked(const StringMatrix& m, const QString& caption)
{
    const int c = ColumnOf(m, caption);
    if (c < 0)
        return false;
    for (int r = 1; r < m.RowCount(); ++r)
        if (m.Cell(c, r) == kMask)
            return true;
    return false;
}

// The total of a cost column: "..." where its cells are masked (a sum of
// the cells left would be a false figure).
QString CostTotal(const StringMatrix& m, const QString& caption, bool hidden)
{
    // Parsed as (hidden || Masked) ? mask : total, so the sum is reached only when no cell of the
    // column is masked.
    return hidden || Masked(m, caption) ? kMask : Text(Sum(m, caption, true));
}

} // namespace

QList<TotalPanel> DetailTotals(const QString& n, const StringMatrix& m, int width, bool costHidden)
{
    const QString pad = QStringLiteral("     ");
    // The summed captions and the shown labels can differ: cash details sum "增加金额" but label it
    // "金额增加".
    auto pair = [&](const QString& a, const QString& b, const QString& la, const QString& lb) {
        return QList<TotalPanel> { { pad + la + QStringLiteral("合计：") + Text(Sum(m, a, false)), width / 2 },
                                   { pad + lb + QStringLiteral("合计：") + Text(Sum(m, b, false)), width / 2 } };
    };
    if (n == QStringLiteral("应收明细查询") || n == QStringLiteral("应收对帐查询"))
        return pair(QStringLiteral("应收增加"), QStringLiteral("应收减少"), QStringLiteral("应收增加"), QStringLiteral("应收减少"));
    if (n == QStringLiteral("应付明细查询") || n == QStringLiteral("应付对帐查询"))
        return pair(QStringLiteral("应付增加"), QStringLiteral("应付减少"), QStringLiteral("应付增加"), QStringLiteral("应付减少"));
    if (n == QStringLiteral("现金银行明细查询") || n == QStringLiteral("经营情况明细查询") || n == QStringLiteral("资产负债表(树形表)明细查询"))
        return pair(QStringLiteral("增加金额"), QStringLiteral("减少金额"), QStringLiteral("金额增加"), QStringLiteral("金额减少"));
    if (n == QStringLiteral("库存明细查询") || n == QStringLiteral("品牌库存明细查询") || n == QStringLiteral("进销存变动表明细查询")
        || n == QStringLiteral("品牌进销存变动表明细查询")) {
        // Four equal panels; a width of 800 gives 200 each.
        const int w = width / 4;
        // Only the outgoing quantity leaves "..." cells out; both amounts go through CostTotal.
        return { { pad + QStringLiteral("入库数量合计：") + Text(Sum(m, QStringLiteral("入库数量"), false)), w },
                 { pad + QStringLiteral("出库数量合计：") + Text(Sum(m, QStringLiteral("出库数量"), true)), w },
                 { pad + QStringLiteral("入库金额合计：") + CostTotal(m, QStringLiteral("入库金额"), costHidden), w },
                 { pad + QStringLiteral("出库金额合计：") + CostTotal(m, QStringLiteral("出库金额"), costHidden), w } };
    }
    if (n == kStocktake) {
        long double g1, l1, g2, l2, g3, l3;
        // Quantities are split without skipping masks, while the amount columns skip them, since a
        // masked amount total is replaced by "..." anyway.
        Split(m, QStringLiteral("盈亏数量"), false, &g1, &l1);
        Split(m, QStringLiteral("盈亏金额"), true, &g2, &l2);
        Split(m, QStringLiteral("零售盈亏金额"), true, &g3, &l3);
        // A fixed 40-wide caption panel plus six equal ones; a width of 805 gives (805 - 45) / 6 =
        // 126 each.
        const int w = (width - 45) / 6;
        const bool costMasked = costHidden || Masked(m, QStringLiteral("盈亏金额"));
        const bool retailHidden = costHidden || Masked(m, QStringLiteral("零售盈亏金额"));
        return { { QStringLiteral(" 合计"), 40 },
                 { QStringLiteral("盘盈数量：") + Text(g1), w },
                 { QStringLiteral("盘盈金额：") + (costMasked ? kMask : Text(g2)), w },
                 { QStringLiteral("零售盘盈：") + (retailHidden ? kMask : Text(g3)), w },
                 { QStringLiteral("盘亏数量：") + Text(l1), w },
                 { QStringLiteral("盘亏金额：") + (costMasked ? kMask : Text(l2)), w },
                 { QStringLiteral("零售盘亏：") + (retailHidden ? kMask : Text(l3)), w } };
    }
    // Any other detail name gets no panels.
    return {};
}

} // namespace Detail
