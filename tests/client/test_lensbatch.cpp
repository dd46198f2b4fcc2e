// The document window's whole-line actions without a window: the goods of
// the lens matrix become lines (prices by kind, typed prices, discounts,
// rows added at the bottom, totals as the cursor recomputes the lines), a
// modified order takes shipped quantities, a line is emptied in place.
#include "entry/doclines.h"
#include "entry/lensbatch.h"

#include <gtest/gtest.h>

using namespace DocLines;

namespace {

// One detail-field row of an entry layout, always shown (ifw true) and editable; kind defaults to
// "手填", while the goods columns pass "选择".
WritesetRow Column(int ord, const char* caption, const char* efname, const char* kind = "手填")
{
    WritesetRow r;
    r.setname = QStringLiteral("细表字段");
    r.ord = ord;
    r.cfname = QString::fromUtf8(caption);
    r.efname = QString::fromUtf8(efname);
    r.wkind = QString::fromUtf8(kind);
    r.ifw = QStringLiteral("true");
    r.readonly = QStringLiteral("false");
    return r;
}

// A goods record with zero prices, unit 片, ifdz "是" and lszk 0; `more` overrides or adds keys
// through insert.
QHash<QString, QString> Goods(const char* id, const char* number, const char* name, std::initializer_list<std::pair<const char*, const char*>> more = {})
{
    QHash<QString, QString> g { { QStringLiteral("id"), QString::fromUtf8(id) }, { QStringLiteral("number"), QString::fromUtf8(number) },
        { QStringLiteral("name"), QString::fromUtf8(name) }, { QStringLiteral("unit"), QStringLiteral("片") },
        { QStringLiteral("jhprice"), QStringLiteral("0") }, { QStringLiteral("lsprice"), QStringLiteral("0") },
        { QStringLiteral("price2"), QStringLiteral("0") }, { QStringLiteral("jfl"), QStringLiteral("0") },
        { QStringLiteral("ifdz"), QStringLiteral("是") }, { QStringLiteral("lszk"), QStringLiteral("0") } };
    for (const auto& m : more)
        g.insert(QString::fromUtf8(m.first), QString::fromUtf8(m.second));
    return g;
}

Jp::Pick PickOf(const QHash<QString, QString>& goods, const char* entry)
{
    Jp::Pick p;
    p.goods = goods;
    p.entry = QString::fromUtf8(entry);
    // "5*12.5" gives quantity 5 and price 12.5; "2" gives quantity 2 and an empty price, since
    // value(1) of a one-piece list is empty.
    const QStringList pieces = p.entry.split(QLatin1Char('*'));
    p.quantity = pieces.value(0);
    p.price = pieces.value(1);
    return p;
}

// A document's line grid with the window's cursor: every move recomputes
// the line left, as the window's cell change does.
struct Lines : LensBatch::Cursor {
    // The grid has two columns more than the layout and a header row: column 0 holds the goods id,
    // column 1 the line number, and a layout row of ord n sits at column n+1, its caption in row
    // 0.
    Lines(const char* entry, QList<WritesetRow> rows, int lines = 36) : grid(int(rows.size()) + 2, lines + 1)
    {
        ctx.entryName = QString::fromUtf8(entry);
        ctx.action = QStringLiteral("添加");
        ctx.detailRows = rows;
        for (const WritesetRow& r : rows) {
            // Roles are keyed by caption and point at the grid column, so the recomputation and
            // LensBatch find columns by role.
            AssignRole(ctx.roles, r.cfname, r.ord + 1);
            grid.SetCell(r.ord + 1, 0, r.cfname);
        }
        for (int row = 1; row < grid.RowCount(); ++row)
            grid.SetCell(1, row, QString::number(row));
        // The line rules see the same entry name, roles and layout as the context; they propose
        // the last purchase price unless a test turns that off.
        rules.entryName = ctx.entryName;
        rules.roles = ctx.roles;
        rules.detailRows = rows;
        rules.autoLastPurchasePrice = true;
    }
    int Col() const override { return col; }
    int Row() const override { return row; }
    void MoveTo(int c, int r) override
    {
        // Recomputes the line being left (old row, old column) with the new column before moving,
        // and keeps its outcome, whose totals the tests read.
        last = RecalcDetailRow(grid, ctx, row, col, c);
        col = c;
        row = r;
    }
    void AddRow() override { grid.AddRow(); }

    // Passes the context's per-line point-rate and discount-flag maps, so tests can read what the
    // entry stored for each line.
    void Enter(const QList<Jp::Pick>& picks) { LensBatch::EnterNewLines(grid, *this, rules, picks, &ctx.rowPointRates, &ctx.rowDiscountFlags); }
    QString At(const char* caption, int line) const
    {
        for (int c = 0; c < grid.ColCount(); ++c)
            if (grid.Cell(c, 0) == QString::fromUtf8(caption))
                return grid.Cell(c, line);
        // A missing caption yields a marker text instead of an empty string, so a failed
        // expectation shows the column was not found.
        return QStringLiteral("<no column>");
    }

    PlainGrid grid;
    LineContext ctx;
    LensBatch::LineRules rules;
    LineOutcome last;
    int col = 2, row = 1;
};

QList<WritesetRow> PurchaseColumns()
{
    // Grid columns: number 2, name 3, unit 4, stock 5, quantity 6, price 7, amount 8, retail price
    // 9.
    return { Column(1, "商品编号", "number,goodsid,id", "选择"), Column(2, "商品全名", "name,goodsid,id", "选择"),
        Column(3, "单位", "unit,goodsid,id", "选择"), Column(4, "库存数量", "kcsl"), Column(5, "数量", "number"), Column(6, "价格", "price"),
        Column(7, "金额", "je"), Column(8, "零售价", "lsj") };
}

QList<WritesetRow> SaleColumns()
{
    // Grid columns: number 2, name 3, quantity 4, price 5, discount 6, amount 7.
    return { Column(1, "商品编号", "number,goodsid,id", "选择"), Column(2, "商品全名", "name,goodsid,id", "选择"), Column(3, "数量", "number"),
        Column(4, "价格", "price"), Column(5, "折扣", "zk"), Column(6, "金额", "je") };
}

} // namespace

TEST(LensBatch, ThreeCellsOfAPurchaseBecomeThreeLinesAfterTheFilledOnes)
{
    Lines doc("进货单录入", PurchaseColumns());
    // Five filled lines of quantity 1, price 10 and amount 10 each, 50 in all.
    for (int line = 1; line <= 5; ++line) {
        doc.grid.SetCell(0, line, QString::number(100 + line));
        doc.grid.SetCell(6, line, QStringLiteral("1"));
        doc.grid.SetCell(7, line, QStringLiteral("10"));
        doc.grid.SetCell(8, line, QStringLiteral("10"));
    }
    // StartLine is the first line whose column 0 has no goods id.
    ASSERT_EQ(LensBatch::StartLine(doc.grid), 6);
    // The cursor waits on the first free line, where the picks begin.
    doc.MoveTo(2, 6);
    // Totals: 50 + 2×30 + 5×12.5 + 0 = 172.5, and 5 + 2 + 5 + 1 = 13 pieces.
    doc.Enter({ PickOf(Goods("21", "J-100-050", "单光-1.00/-0.50", { { "jhprice", "30" } }), "2"),
        PickOf(Goods("22", "J-125-050", "单光-1.25/-0.50", { { "jhprice", "40" } }), "5*12.5"),
        PickOf(Goods("23", "J-150-000", "单光-1.50", { { "jhprice", "0" } }), "1") });

    // Column 0 receives the goods id.
    EXPECT_EQ(doc.grid.Cell(0, 6), QStringLiteral("21"));
    EXPECT_EQ(doc.At("商品编号", 6), QStringLiteral("J-100-050"));
    EXPECT_EQ(doc.At("商品全名", 7), QStringLiteral("单光-1.25/-0.50"));
    EXPECT_EQ(doc.At("单位", 8), QStringLiteral("片"));
    EXPECT_EQ(doc.At("数量", 6), QStringLiteral("2"));
    EXPECT_EQ(doc.At("价格", 6), QStringLiteral("30"));  // the last purchase price
    EXPECT_EQ(doc.At("金额", 6), QStringLiteral("60"));
    EXPECT_EQ(doc.At("数量", 7), QStringLiteral("5"));
    EXPECT_EQ(doc.At("价格", 7), QStringLiteral("12.5")); // typed wins over 40
    EXPECT_EQ(doc.At("金额", 7), QStringLiteral("62.5"));
    EXPECT_EQ(doc.At("数量", 8), QStringLiteral("1"));
    EXPECT_EQ(doc.At("价格", 8), QString()); // a last price of 0 is not proposed
    // The line after the picks stays free and keeps its number.
    EXPECT_EQ(doc.grid.Cell(0, 9), QString());
    EXPECT_EQ(doc.grid.Cell(1, 9), QStringLiteral("9"));
    // Back on the first new line; every line recomputed on the way.
    EXPECT_EQ(doc.Row(), 6);
    EXPECT_EQ(doc.last.amountTotal, QStringLiteral("172.5"));
    EXPECT_EQ(doc.last.qtyTotal, QStringLiteral("13"));
}

TEST(LensBatch, PricesDiscountsAndPointsByKind)
{
    struct Case {
        const char* entry;
        // Extra goods keys; price and discount are the expected cell texts, and an empty discount
        // is not checked.
        std::initializer_list<std::pair<const char*, const char*>> goods;
        const char* cell;
        const char* price; // expected
        const char* discount;
        bool autoPrice = true, cost = false;
        const char* level = "";
        bool customer = false;
    };
    // Cases: a zero retail price is filled on a sale but not on an order; member level 二级会员 takes
    // lszk2, and lszk2 0 gives discount 1; a purchase price needs the last-price rule or cost
    // visibility; customer prices override price2, and a typed price overrides them but keeps
    // their discount; a same-price transfer gets no price.
    const Case cases[] = {
        { "零售单录入", { { "lsprice", "0" } }, "2", "0", "1" },
        { "零售订单录入", { { "lsprice", "0" } }, "2", "", "1" },
        { "零售单录入", { { "lsprice", "180" }, { "lszk", "0.95" } }, "1", "180", "0.95" },
        { "零售单录入", { { "lsprice", "180" }, { "lszk", "0.95" }, { "lszk2", "0.9" } }, "1", "180", "0.9", true, false, "二级会员" },
        { "零售单录入", { { "lsprice", "180" }, { "lszk2", "0" } }, "1", "180", "1", true, false, "二级会员" },
        { "进货单录入", { { "jhprice", "30" } }, "2", "", "", false, false },
        { "进货单录入", { { "jhprice", "30" } }, "2", "30", "", false, true },
        { "进货退货单录入", { { "jhprice", "30" } }, "2", "30", "" },
        { "批发单录入", { { "price2", "0" } }, "2", "0", "1" },
        { "销售退货单录入", { { "price2", "0" } }, "2", "", "1" },
        { "销售退货单录入", { { "price2", "45" } }, "2", "45", "1" },
        { "批发单录入", { { "price2", "60" } }, "2", "88", "0.9", true, false, "", true },
        { "批发单录入", { { "price2", "60" } }, "2*70", "70", "0.9", true, false, "", true },
        { "同价调拨单录入", { { "price2", "60" }, { "lsprice", "9" }, { "jhprice", "3" } }, "4", "", "1" },
    };
    for (const Case& c : cases) {
        const QString what = QString::fromUtf8(c.entry) + QLatin1Char(' ') + QString::fromUtf8(c.cell) + QLatin1Char(' ') + QString::fromUtf8(c.level);
        Lines doc(c.entry, SaleColumns());
        doc.rules.autoLastPurchasePrice = c.autoPrice;
        doc.rules.canSeeCost = c.cost;
        doc.rules.memberLevel = QString::fromUtf8(c.level);
        // Goods 31 has a customer price of 88 and discount 0.9 for this customer.
        if (c.customer) {
            doc.rules.customerPricesRead = true;
            doc.rules.customerPrices.insert(QStringLiteral("31"), { QStringLiteral("88"), QStringLiteral("0.9") });
        }
        doc.Enter({ PickOf(Goods("31", "L1", "镜片", c.goods), c.cell) });
        EXPECT_EQ(doc.At("价格", 1), QString::fromUtf8(c.price)) << what.toStdString();
        // The quantity is the part of the cell before '*'.
        EXPECT_EQ(doc.At("数量", 1), QString::fromUtf8(c.cell).section(QLatin1Char('*'), 0, 0)) << what.toStdString();
        if (*c.discount) {
            EXPECT_EQ(doc.At("折扣", 1), QString::fromUtf8(c.discount)) << what.toStdString();
        }
    }
}

TEST(LensBatch, PurchaseLinesShowTheRetailPriceAsAPickedGoodsLineDoes)
{
    struct Case {
        const char* entry;
        const char* retail; // expected in 零售价
    };
    // Purchase and same-price transfer lines show the goods' retail price; purchase return and
    // wholesale lines leave it empty.
    const Case cases[] = { { "进货单录入", "180" }, { "同价调拨单录入", "180" }, { "进货退货单录入", "" }, { "批发单录入", "" } };
    for (const Case& c : cases) {
        Lines doc(c.entry, PurchaseColumns());
        doc.Enter({ PickOf(Goods("41", "J-200", "单光-2.00", { { "lsprice", "180" }, { "jhprice", "60" } }), "3") });
        EXPECT_EQ(doc.At("零售价", 1), QString::fromUtf8(c.retail)) << c.entry;
        EXPECT_EQ(doc.At("数量", 1), QStringLiteral("3")) << c.entry;
    }
}

TEST(LensBatch, RetailLinesKeepThePointsRateAndDiscountFlagOfTheirNumber)
{
    Lines doc("零售单录入", SaleColumns());
    doc.MoveTo(2, 4);
    doc.Enter({ PickOf(Goods("41", "L1", "甲", { { "jfl", "5" }, { "ifdz", "否" }, { "lsprice", "100" }, { "lszk", "0.8" } }), "1"),
        PickOf(Goods("42", "L2", "乙", { { "jfl", "2" }, { "lsprice", "50" } }), "2") });
    // Each line keeps its goods' points rate and discount flag under its line number.
    EXPECT_EQ(doc.ctx.rowPointRates.value(QStringLiteral("4")), QStringLiteral("5"));
    EXPECT_EQ(doc.ctx.rowDiscountFlags.value(QStringLiteral("4")), QStringLiteral("否"));
    EXPECT_EQ(doc.ctx.rowPointRates.value(QStringLiteral("5")), QStringLiteral("2"));
    // A goods not discounted keeps the full price when its line is recomputed.
    EXPECT_EQ(doc.At("折扣", 4), QStringLiteral("1"));
    EXPECT_EQ(doc.At("金额", 4), QStringLiteral("100"));
    EXPECT_EQ(doc.At("金额", 5), QStringLiteral("100"));
    EXPECT_EQ(doc.last.amountTotal, QStringLiteral("200"));
}

TEST(LensBatch, TheLastGridRowGetsANumberedRowBelowIt)
{
    // Only three lines, so the picks reach the last grid row.
    Lines doc("进货单录入", PurchaseColumns(), 3);
    doc.grid.SetCell(0, 1, QStringLiteral("9"));
    doc.grid.SetCell(0, 2, QStringLiteral("9"));
    ASSERT_EQ(LensBatch::StartLine(doc.grid), 3);
    doc.MoveTo(2, 3);
    doc.Enter({ PickOf(Goods("51", "A", "甲"), "1"), PickOf(Goods("52", "B", "乙"), "2") });
    // Filling the last line appended a row for the second pick, and filling that one appended
    // another, numbered 5.
    ASSERT_EQ(doc.grid.RowCount(), 6); // header and five lines
    EXPECT_EQ(doc.grid.Cell(0, 4), QStringLiteral("52"));
    EXPECT_EQ(doc.grid.Cell(1, 4), QStringLiteral("4"));
    EXPECT_EQ(doc.grid.Cell(1, 5), QStringLiteral("5"));
    EXPECT_EQ(doc.grid.Cell(0, 5), QString());
    doc.grid.SetCell(0, 5, QStringLiteral("9"));
    // 0 when no line is free.
    EXPECT_EQ(LensBatch::StartLine(doc.grid), 0); // every line has goods
}

TEST(LensBatch, AModifiedOrderTakesShippedQuantitiesOfItsOwnLinesOnly)
{
    // Shipped quantity sits at grid column 8 and the accumulated shipped quantity at column 9.
    QList<WritesetRow> rows = SaleColumns();
    rows << Column(7, "发货数量", "sfnumber") << Column(8, "累计发货数量", "sfnumberhj");
    Lines doc("销售订单录入", rows);
    for (int line : { 1, 2 }) {
        doc.grid.SetCell(0, line, QString::number(10 + line));
        doc.grid.SetCell(4, line, QStringLiteral("6"));
        doc.grid.SetCell(5, line, QStringLiteral("20"));
    }
    // The cursor waits in the quantity column, whose leaving copies the
    // ordered quantity into the shipped one.
    doc.MoveTo(4, 3);
    // The column is found through the 发货数量 caption at grid column 8.
    EXPECT_EQ(LensBatch::OrderQuantityColumn(doc.grid), 8);
    EXPECT_TRUE(LensBatch::EnterOrderQuantities(doc.grid, doc, doc.ctx.roles,
        { PickOf(Goods("12", "B", "乙"), "3"), PickOf(Goods("99", "Z", "无"), "4"), PickOf(Goods("11", "A", "甲"), "2*50") }));
    EXPECT_EQ(doc.At("发货数量", 2), QStringLiteral("3"));
    EXPECT_EQ(doc.At("发货数量", 1), QStringLiteral("2"));
    // A typed price replaces the line's price; without one the price stays at 20, and the ordered
    // quantity is untouched.
    EXPECT_EQ(doc.At("价格", 1), QStringLiteral("50"));
    EXPECT_EQ(doc.At("价格", 2), QStringLiteral("20"));
    EXPECT_EQ(doc.At("数量", 2), QStringLiteral("6"));
    EXPECT_EQ(doc.grid.Cell(0, 3), QString()); // the goods not ordered adds no line
    EXPECT_EQ(doc.grid.Cell(0, 4), QString());
    // The cursor ends on the first goods column of the first line.
    EXPECT_EQ(doc.Col(), 2);
    EXPECT_EQ(doc.Row(), 1);

    // An order layout without the column takes nothing.
    Lines plain("进货订单录入", SaleColumns());
    plain.grid.SetCell(0, 1, QStringLiteral("11"));
    EXPECT_FALSE(LensBatch::EnterOrderQuantities(plain.grid, plain, plain.ctx.roles, { PickOf(Goods("11", "A", "甲"), "2") }));
    EXPECT_EQ(plain.At("数量", 1), QString());
}

TEST(LensBatch, AnEmptiedLineKeepsItsNumberAndTheTotalsDropWhenTheCursorMoves)
{
    Lines doc("批发单录入", SaleColumns(), 5);
    // Line n holds quantity 1, price n×10 and amount n×10 in column 7.
    for (int line = 1; line <= 5; ++line) {
        doc.grid.SetCell(0, line, QString::number(line));
        doc.grid.SetCell(4, line, QStringLiteral("1"));
        doc.grid.SetCell(5, line, QString::number(line * 10));
        doc.grid.SetCell(7, line, QString::number(line * 10));
    }
    doc.MoveTo(3, 3);
    // Emptying leaves every cell blank except the line number in column 1; the lines below stay in
    // place.
    LensBatch::ClearLine(doc.grid, 3);
    for (int c = 0; c < doc.grid.ColCount(); ++c)
        EXPECT_EQ(doc.grid.Cell(c, 3), c == 1 ? QStringLiteral("3") : QString()) << c;
    EXPECT_EQ(doc.grid.Cell(0, 4), QStringLiteral("4"));
    EXPECT_EQ(doc.At("金额", 5), QStringLiteral("50"));
    doc.MoveTo(3, 4);
    // Totals are recomputed only when the cursor moves: 10 + 20 + 40 + 50 = 120 over four pieces.
    EXPECT_EQ(doc.last.amountTotal, QStringLiteral("120"));
    EXPECT_EQ(doc.last.qtyTotal, QStringLiteral("4"));
}

TEST(LensBatch, KindsModesAndHeaderNames)
{
    int batch = 0;
    for (const char* kind : { "进货单录入", "进货订单录入", "销售订单录入", "零售订单录入", "进货退货单录入", "零售单录入", "批发单录入",
             "同价调拨单录入", "变价调拨单录入", "销售退货单录入", "报损单录入", "拆装/生产单录入", "加工检测单录入", "收款单录入" })
        batch += LensBatch::IsBatchKind(QString::fromUtf8(kind)) ? 1 : 0;
    // Ten of these fourteen kinds take the batch entry.
    EXPECT_EQ(batch, 10);
    const struct {
        const char* entry;
        const char* mode;
    } modes[] = { { "进货单录入", "进货" }, { "进货订单录入", "进货" }, { "销售退货单录入", "进货" }, { "批发单录入", "批发" },
        { "销售订单录入", "批发" }, { "进货退货单录入", "批发" }, { "零售单录入", "" }, { "同价调拨单录入", "" } };
    for (const auto& m : modes)
        EXPECT_EQ(LensBatch::JpModeOf(QString::fromUtf8(m.entry)), QString::fromUtf8(m.mode)) << m.entry;
    EXPECT_FALSE(LensBatch::SendsHeader(QStringLiteral("零售订单录入")));
    EXPECT_TRUE(LensBatch::SendsHeader(QStringLiteral("零售单录入")));
    EXPECT_EQ(LensBatch::HeaderNameOf(QStringLiteral("往来客商")), QStringLiteral("ksqm"));
    EXPECT_EQ(LensBatch::HeaderNameOf(QStringLiteral("发货仓库")), QStringLiteral("fdck"));
    EXPECT_EQ(LensBatch::HeaderNameOf(QStringLiteral("实付金额")), QStringLiteral("sfje"));
    // A caption with no header key gives an empty name.
    EXPECT_EQ(LensBatch::HeaderNameOf(QStringLiteral("供货商")), QString());
    EXPECT_TRUE(LensBatch::IsOrderChange(QStringLiteral("零售订单录入"), QStringLiteral("修改")));
    EXPECT_FALSE(LensBatch::IsOrderChange(QStringLiteral("零售订单录入"), QStringLiteral("添加")));
    // Of the cases shown, only a retail order being modified counts as an order change.
    EXPECT_FALSE(LensBatch::IsOrderChange(QStringLiteral("进货单录入"), QStringLiteral("修改")));
    EXPECT_TRUE(LensBatch::UsesCustomerPrices(QStringLiteral("销售订单录入"), true, 5));
    // With a third argument of 0, customer prices are not used even when the flag is set.
    EXPECT_FALSE(LensBatch::UsesCustomerPrices(QStringLiteral("销售订单录入"), true, 0));
    EXPECT_FALSE(LensBatch::UsesCustomerPrices(QStringLiteral("零售单录入"), true, 5));
}
