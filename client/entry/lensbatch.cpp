/*
 * Turns picks from the lens matrix picker into grid lines through an abstract Cursor, so grid
 * cells and the window's cursor moves stay apart. EnterNewLines runs FillLine and then LineDown
 * for each pick. FillLine sets prices, quantity, discounts, chooser names and the key by the rules
 * of the document kind, and the cursor then returns to the first line. EnterOrderQuantities
 * instead writes quantities into the existing lines of a changed order. Goods columns are read by
 * name without regard to case, and the remaining functions answer small per-kind questions.
 */
#include "lensbatch.h"

#include <QStringList>

namespace LensBatch {

namespace {

const QString kChoice = QStringLiteral("选择");

// A goods column by name, whatever the case of the name.
QString Field(const QHash<QString, QString>& goods, const QString& name)
{
    // An exact lookup is tried first, then a linear case-insensitive scan. A missing column gives
    // empty text, so its cell is written empty.
    const auto it = goods.constFind(name);
    if (it != goods.constEnd())
        return *it;
    for (auto i = goods.constBegin(); i != goods.constEnd(); ++i)
        if (i.key().compare(name, Qt::CaseInsensitive) == 0)
            return i.value();
    return QString();
}

double Number(const QString& text)
{
    double v = 0;
    // Empty or unreadable text counts as 0, so such a discount is treated as no discount.
    return DocLines::ReadNumber(text, &v) ? v : 0;
}

QString LineNumberOf(const DocLines::CellGrid& grid, int row)
{
    // Column 1 holds the line number; when it is empty the row index stands in, e.g. row 4 gives
    // "4".
    const QString n = grid.Cell(1, row);
    return n.isEmpty() ? QString::number(row) : n;
}

// The cursor one line down; a numbered row is added below the last.
void LineDown(DocLines::CellGrid& grid, Cursor& cursor)
{
    const int row = cursor.Row();
    // On the last row the cursor adds one and this code numbers it. Example: rows 0 to 4 with the
    // cursor on 4 add row 5, write "5" in its column 1 and move there, keeping the column.
    if (row >= grid.RowCount() - 1) {
        cursor.AddRow();
        grid.SetCell(1, row + 1, QString::number(row + 1));
    }
    cursor.MoveTo(cursor.Col(), row + 1);
}

void FillLine(DocLines::CellGrid& grid, Cursor& cursor, const LineRules& rules, const Jp::Pick& pick,
    QMap<QString, QString>* rowPointRates, QMap<QString, QString>* rowDiscountFlags)
{
    const DocLines::ColumnRoles& R = rules.roles;
    const QString& entry = rules.entryName;
    const QHash<QString, QString>& g = pick.goods;
    const int row = cursor.Row();
    const QString id = Field(g, QStringLiteral("id"));
    // A price of "0" counts as unset for the kinds tested with unlessZero.
    auto unlessZero = [](const QString& v) { return v != QStringLiteral("0"); };
    auto setPrice = [&](const QString& v) {
        if (R.PriceCol > 0)
            grid.SetCell(R.PriceCol, row, v);
    };

    // The goods' own price of the kind.
    const QString jh = Field(g, QStringLiteral("jhprice"));
    // Later price writes overwrite earlier ones. The purchase price is used only when last-price
    // entry is on or the user may see cost.
    if (DocLines::DocTypeIn(entry, { u"进货单", u"进货退货单", u"进货订单" }) && unlessZero(jh) && (rules.autoLastPurchasePrice || rules.canSeeCost))
        setPrice(jh);
    const QString ls = Field(g, QStringLiteral("lsprice"));
    // A retail document takes lsprice even when it is empty or "0"; a retail order only when it is
    // not "0".
    if (DocLines::DocTypeIn(entry, { u"零售单" }) || (DocLines::DocTypeIn(entry, { u"零售订单" }) && unlessZero(ls)))
        setPrice(ls);
    // The retail price column of a purchase or a same-price transfer, as a
    // picked goods line has it.
    if (R.RetailPriceCol > 0 && DocLines::DocTypeIn(entry, { u"进货单", u"同价调拨单" }))
        grid.SetCell(R.RetailPriceCol, row, ls);
    const QString p2 = Field(g, QStringLiteral("price2"));
    if (DocLines::DocTypeIn(entry, { u"批发单", u"销售订单" }) || (DocLines::DocTypeIn(entry, { u"销售退货单" }) && unlessZero(p2)))
        setPrice(p2);

    // Points rate and discount flag of the line.
    if (DocLines::DocTypeIn(entry, { u"零售单", u"批发单", u"零售订单" })) {
        const QString lineNo = LineNumberOf(grid, row);
        rowPointRates->insert(lineNo, Field(g, QStringLiteral("jfl")));
        rowDiscountFlags->insert(lineNo, Field(g, QStringLiteral("ifdz")));
    }

    // The customer's own price and discount.
    if (R.PriceCol > 0 && DocLines::DocTypeIn(entry, { u"批发单", u"销售退货单", u"销售订单" }) && rules.customerPricesRead
        && rules.customerPrices.contains(id)) {
        const QPair<QString, QString> own = rules.customerPrices.value(id);
        grid.SetCell(R.PriceCol, row, own.first);
        if (Number(own.second) != 0 && R.DiscountCol > 0)
            grid.SetCell(R.DiscountCol, row, own.second);
    }

    // The matrix cell: quantity, and a typed price over every other.
    const QStringList pieces = pick.entry.split(QLatin1Char('*'));
    if (R.QtyCol > 0)
        grid.SetCell(R.QtyCol, row, pieces.value(0));
    if (pieces.size() >= 2 && R.PriceCol > 0)
        grid.SetCell(R.PriceCol, row, pieces.at(1));

    // Goods and member discounts.
    if (R.DiscountCol > 0 && DocLines::DocTypeIn(entry, { u"零售单", u"批发单", u"零售订单" })) {
        const QString lszk = Field(g, QStringLiteral("lszk"));
        // The goods discount lszk applies when positive, and a member level's own column overrides
        // it: "三级会员" is index 2, so lszk3 is read.
        if (Number(lszk) > 0)
            grid.SetCell(R.DiscountCol, row, lszk);
        static const QStringList levels { QStringLiteral("一级会员"), QStringLiteral("二级会员"), QStringLiteral("三级会员"),
            QStringLiteral("四级会员"), QStringLiteral("五级会员"), QStringLiteral("六级会员"), QStringLiteral("七级会员") };
        const int level = int(levels.indexOf(rules.memberLevel));
        if (level >= 0) {
            const QString z = Field(g, QStringLiteral("lszk%1").arg(level + 1));
            if (Number(z) > 0)
                grid.SetCell(R.DiscountCol, row, z);
        }
    }

    // The chooser columns and the line's key.
    for (int c = 1; c < grid.ColCount(); ++c) {
        const WritesetRow* w = DocLines::RowOfColumn(rules.detailRows, c);
        if (!w || w->wkind != kChoice)
            continue;
        const QStringList parts = w->efname.split(QLatin1Char(','));
        grid.SetCell(c, row, Field(g, parts.value(0).trimmed()));
        grid.SetCell(0, row, Field(g, parts.value(2).trimmed()));
    }
    // The cursor steps one column right unless it is already on the last column; LineDown then
    // keeps that column.
    if (cursor.Col() < grid.ColCount() - 1)
        cursor.MoveTo(cursor.Col() + 1, row);
}

} // namespace

bool IsBatchKind(const QString& entryName)
{
    static const QStringList kinds { QStringLiteral("进货单录入"), QStringLiteral("进货订单录入"), QStringLiteral("销售订单录入"),
        QStringLiteral("零售订单录入"), QStringLiteral("进货退货单录入"), QStringLiteral("零售单录入"), QStringLiteral("批发单录入"),
        QStringLiteral("同价调拨单录入"), QStringLiteral("变价调拨单录入"), QStringLiteral("销售退货单录入") };
    // Only the full names with the 录入 suffix match here, unlike the DocTypeIn tests elsewhere.
    return kinds.contains(entryName);
}

QString JpModeOf(const QString& entryName)
{
    if (DocLines::DocTypeIn(entryName, { u"进货单", u"进货订单", u"销售退货单" }))
        return QStringLiteral("进货");
    if (DocLines::DocTypeIn(entryName, { u"批发单", u"销售订单", u"进货退货单" }))
        return QStringLiteral("批发");
    return QString();
}

bool SendsHeader(const QString& entryName) { return DocLines::DocTypeOf(entryName) != QStringLiteral("零售订单"); }

QString HeaderNameOf(const QString& caption)
{
    // Several captions share one picker name: both warehouse captions give fdck and both amount
    // captions give sfje.
    static const QList<QPair<QString, QString>> names {
        { QStringLiteral("日期"), QStringLiteral("rq") },
        { QStringLiteral("单据编号"), QStringLiteral("djbh") },
        { QStringLiteral("客户全名"), QStringLiteral("ksqm") },
        { QStringLiteral("往来客商"), QStringLiteral("ksqm") },
        { QStringLiteral("客商全名"), QStringLiteral("ksqm") },
        { QStringLiteral("联系电话"), QStringLiteral("lxdh") },
        { QStringLiteral("客商电话"), QStringLiteral("lxdh") },
        { QStringLiteral("经手人"), QStringLiteral("jsr") },
        { QStringLiteral("收货仓库"), QStringLiteral("fdck") },
        { QStringLiteral("发货仓库"), QStringLiteral("fdck") },
        { QStringLiteral("说明"), QStringLiteral("sm") },
        { QStringLiteral("收款帐户"), QStringLiteral("sfzh") },
        { QStringLiteral("付款帐户"), QStringLiteral("sfzh") },
        { QStringLiteral("成交金额"), QStringLiteral("cjje") },
        { QStringLiteral("实收金额"), QStringLiteral("sfje") },
        { QStringLiteral("实付金额"), QStringLiteral("sfje") },
    };
    for (const auto& n : names)
        if (n.first == caption)
            return n.second;
    return QString();
}

bool IsOrderChange(const QString& entryName, const QString& action)
{
    return action == QStringLiteral("修改") && DocLines::DocTypeIn(entryName, { u"进货订单", u"零售订单", u"销售订单" });
}

bool UsesCustomerPrices(const QString& entryName, bool priceTracking, qint64 customerId)
{
    return priceTracking && customerId != 0 && DocLines::DocTypeIn(entryName, { u"批发单", u"销售退货单", u"销售订单" });
}

int StartLine(const DocLines::CellGrid& grid)
{
    // Row 0 holds the captions, so the search starts at row 1.
    for (int row = 1; row < grid.RowCount(); ++row)
        if (grid.Cell(0, row).isEmpty())
            return row;
    return 0;
}

void EnterNewLines(DocLines::CellGrid& grid, Cursor& cursor, const LineRules& rules, const QList<Jp::Pick>& picks,
    QMap<QString, QString>* rowPointRates, QMap<QString, QString>* rowDiscountFlags)
{
    // Picks are written from the cursor's line onward over whatever those lines held; cells a pick
    // does not set keep their text.
    const int start = cursor.Row();
    for (const Jp::Pick& pick : picks) {
        FillLine(grid, cursor, rules, pick, rowPointRates, rowDiscountFlags);
        LineDown(grid, cursor);
    }
    // The cursor returns to the first line written, in the column the last FillLine left it.
    cursor.MoveTo(cursor.Col(), start);
}

int OrderQuantityColumn(const DocLines::CellGrid& grid)
{
    for (int c = 0; c < grid.ColCount(); ++c) {
        const QString caption = grid.Cell(c, 0);
        if (caption == QStringLiteral("收货数量") || caption == QStringLiteral("发货数量"))
            return c;
    }
    return 0;
}

bool EnterOrderQuantities(DocLines::CellGrid& grid, Cursor& cursor, const DocLines::ColumnRoles& roles,
    const QList<Jp::Pick>& picks)
{
    const int target = OrderQuantityColumn(grid);
    if (target <= 0)
        return false;
    for (const Jp::Pick& pick : picks) {
        const QString id = Field(pick.goods, QStringLiteral("id"));
        // A pick without a goods id is passed over.
        if (id.isEmpty())
            continue;
        int line = 0;
        // The loop stops at the first line whose key matches, so later lines of the same goods are
        // never filled.
        for (int row = 1; row < grid.RowCount() && line == 0; ++row)
            if (grid.Cell(0, row) == id)
                line = row;
        if (line == 0)
            continue;
        // The cursor goes to the line in the target column: leaving a line
        // from its quantity cell would copy the ordered quantity over the
        // one entered here.
        cursor.MoveTo(target, line);
        const QStringList pieces = pick.entry.split(QLatin1Char('*'));
        grid.SetCell(target, line, pieces.value(0));
        if (pieces.size() >= 2 && roles.PriceCol > 0) {
            cursor.MoveTo(roles.PriceCol, line);
            grid.SetCell(roles.PriceCol, line, pieces.at(1));
        }
    }
    cursor.MoveTo(2, 1);
    return true;
}

void ClearLine(DocLines::CellGrid& grid, int row)
{
    // Row 0 and rows outside the grid are ignored. The key in column 0 is cleared along with every
    // other cell.
    if (row < 1 || row >= grid.RowCount())
        return;
    for (int c = 0; c < grid.ColCount(); ++c)
        grid.SetCell(c, row, QString());
    grid.SetCell(1, row, QString::number(row));
}

} // namespace LensBatch
