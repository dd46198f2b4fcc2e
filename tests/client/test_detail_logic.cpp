// The detail window's reading half without a window: cell texts, the
// statement, the grid's columns, computed and running columns, masking,
// the prices of the goods distribution and the totals.
#include "reports/actions/detailgrid.h"
#include "reports/actions/detailtotals.h"
#include "reports/framework/detailprint.h"

#include <gtest/gtest.h>

using namespace Detail;

namespace {

// This builds a shown result column. The caption may be empty, which BuildColumns turns into a
// hidden column; the width defaults to 60.
ReadsetRow Result(int ord, const QString& efname, const QString& cfname, int width = 60)
{
    ReadsetRow r;
    r.setname = QStringLiteral("查询结果");
    r.ord = ord;
    r.efname = efname;
    r.cfname = cfname;
    r.width = width;
    r.ifr = QStringLiteral("true");
    return r;
}

// Each Table row adds one table to the FROM list, in the order given.
ReadsetRow Table(const QString& etname)
{
    ReadsetRow r;
    r.setname = QStringLiteral("查询表名");
    r.etname = etname;
    return r;
}

// The raw rows are taken as they are, with no check against the column list.
Wire::RowSet Rows(const QList<QPair<QString, Wire::ColumnType>>& columns, const QList<QVariantList>& rows)
{
    Wire::RowSet set;
    for (const auto& [name, type] : columns)
        set.columns.append({ name, type });
    set.rows = rows;
    return set;
}

constexpr auto F = Wire::ColumnType::Float;
constexpr auto I = Wire::ColumnType::Integer;
constexpr auto T = Wire::ColumnType::Text;

// This reads the cells under a caption from row 1 down. It stops at the end of the grid or at the
// first row whose column-0 cell (the first hidden key) is empty, so a row filled without a key
// ends the list.
QStringList Column(const StringMatrix& m, const QString& caption)
{
    QStringList cells;
    const int c = ColumnOf(m, caption);
    for (int r = 1; r < m.RowCount() && !m.Cell(0, r).isEmpty(); ++r)
        cells << m.Cell(c, r);
    return cells;
}

} // namespace

// Floats are cut to two decimals rather than rounded, so 3.3391 shows as 3.33 and 12.3456 as
// 12.34. Trailing zeros go (5.0 shows as 5), and ±0.000004 shows as "0" with no sign. A NULL shows
// as "0" for a number and as "" for text; numeric-looking text is shown as it stands.
TEST(DetailText, CellsFollowTheColumnType)
{
    struct Case {
        QVariant value;
        Wire::ColumnType type;
        const char* shown;
    };
    const Case cases[] = {
        { 0.000004, F, "0" },      { -0.000004, F, "0" },     { 12.3456, F, "12.34" }, { 5.0, F, "5" },
        { 3.3391, F, "3.33" },     { -3.3391, F, "-3.33" },   { 0.9, F, "0.9" },      
        { 37.05, F, "37.05" },     { QVariant(), F, "0" },    { qlonglong(42), I, "42" }, { QVariant(), I, "0" },
        { qlonglong(-7), I, "-7" }, { QStringLiteral("镜架A"), T, "镜架A" }, { QVariant(), T, "" },
        { QStringLiteral("12.3456"), T, "12.3456" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FieldCell(c.value, c.type), QString::fromUtf8(c.shown)) << c.value.toString().toStdString();
}

// Only a string with exactly one point is cut. "12" and "1.2.345" come back unchanged, and an
// empty string stays empty.
TEST(DetailText, CutTwoDecimalsOnlyWithOnePoint)
{
    const QPair<const char*, const char*> cases[] = { { "3.3391", "3.33" }, { "-3.3391", "-3.33" }, { "12", "12" },
                                                      { "1.2.345", "1.2.345" }, { "0.5", "0.5" }, { "", "" } };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(CutTwoDecimals(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

// Price times quantity is shown to the cent without binary error pulling a cent off: 12.35 × 3
// gives 37.05, 0.1 × 3 gives 0.3 and 2.675 × 2 gives 5.35, while 1.115 × 1 gives 1.11. The sign of
// a negative quantity carries through.
TEST(DetailText, CentsNeverLostToBinaryNoise)
{
    const struct {
        double price, quantity;
        const char* shown;
    } cases[] = { { 12.35, 3, "37.05" }, { 0.1, 3, "0.3" }, { 1.115, 1, "1.11" }, { 19.99, 7, "139.93" }, { 4.35, 100, "435" },
                  { 2.675, 2, "5.35" }, { 150, 0.5, "75" }, { 12.35, -3, "-37.05" } };
    for (const auto& c : cases)
        EXPECT_EQ(CentsText(c.price, c.quantity), QString::fromUtf8(c.shown)) << c.price << " x " << c.quantity;
}

// The select list joins the efname of each result in order and leaves out the "truth-" computed
// columns. The tables are joined with commas, and the where clause, group and order each start a
// new line with a leading space.
TEST(DetailStatement, ComposedFromTheRowsAndTheWhere)
{
    Definition d;
    d.name = QStringLiteral("进货明细查询");
    d.results = { Result(0, QStringLiteral("maincheck.id"), QString()), Result(1, QStringLiteral("maincheck.rq"), QStringLiteral("日期")),
                  Result(2, QStringLiteral("truth-pj"), QStringLiteral("平均进价")), Result(3, QStringLiteral("sum(jhsl) as jhsl"), QStringLiteral("数量")) };
    d.tables = { Table(QStringLiteral("maincheck")), Table(QStringLiteral("detailcheck")) };
    EXPECT_EQ(ComposeStatement(d, QStringLiteral("where maincheck.id=detailcheck.checkid")),
              QStringLiteral("select maincheck.id,maincheck.rq,sum(jhsl) as jhsl\n from maincheck,detailcheck\n where maincheck.id=detailcheck.checkid"));
    d.group = QStringLiteral("group by maincheck.id");
    d.order = QStringLiteral("order by maincheck.rq");
    EXPECT_TRUE(ComposeStatement(d, QString()).endsWith(QStringLiteral("\n group by maincheck.id\n order by maincheck.rq")));
    EXPECT_FALSE(RunsLocally(d));

    // For this detail the name alone decides both that it selects * and that it runs locally, with
    // the same tables as before.
    d.name = QStringLiteral("商品销售单品分析查询");
    EXPECT_TRUE(ComposeStatement(d, QString()).startsWith(QStringLiteral("select * \n")));
    EXPECT_TRUE(RunsLocally(d));

    // Only computed columns: nothing to select.
    d.name = QStringLiteral("进货明细查询");
    // When every result is computed, nothing is selected and the statement is empty.
    d.results = { Result(1, QStringLiteral("truth-pj"), QStringLiteral("平均进价")) };
    EXPECT_TRUE(ComposeStatement(d, QString()).isEmpty());
}

// Every case adds readtemp as a second table, yet 进货明细查询 stays remote, so only the first table
// counts. That table is compared without regard to case, as READTEMP shows. Otherwise it is the
// detail's name that decides, as with 库存明细查询 on storegoods being local while 盘盈盘亏 on the same
// table is not.
TEST(DetailStatement, LocalWhenStagedOrNamed)
{
    const struct {
        const char* name;
        const char* table;
        bool local;
    } cases[] = { { "储值卡明细查询", "readtemp", true }, { "某明细查询", "READTEMP", true }, { "库存明细查询", "storegoods", true },
                  { "现金银行明细查询", "subject", true }, { "商品销售每月比较查询", "x", true }, { "现金银行每月比较查询", "x", true },
                  { "进货明细查询", "maincheck", false }, { "盘盈盘亏", "storegoods", false } };
    for (const auto& c : cases) {
        Definition d;
        d.name = QString::fromUtf8(c.name);
        d.tables = { Table(QString::fromUtf8(c.table)), Table(QStringLiteral("readtemp")) };
        EXPECT_EQ(RunsLocally(d), c.local) << c.name;
    }
}

// Uncaptioned results become hidden columns first, then comes a 行号 column 37 wide, then the
// captioned columns with their widths. Here that makes 2 + 1 + 2 = 5 columns with 3 fixed. An
// empty grid gets 17 rows, one header row and 16 blank ones.
TEST(DetailGrid, HiddenKeysThenRowNumberThenCaptions)
{
    Definition d;
    d.results = { Result(-1, QStringLiteral("a.id"), QString()), Result(0, QStringLiteral("b.id"), QString()),
                  Result(1, QStringLiteral("a.rq"), QStringLiteral("日期"), 72), Result(2, QStringLiteral("a.je"), QStringLiteral("金额"), 80) };
    StringMatrix m;
    ASSERT_TRUE(BuildColumns(m, d));
    EXPECT_EQ(m.ColCount(), 5);
    EXPECT_EQ(m.FixedCols, 3);
    EXPECT_EQ(m.RowCount(), 17);
    EXPECT_TRUE(m.ColHidden(0));
    EXPECT_TRUE(m.ColHidden(1));
    EXPECT_EQ(m.Cell(2, 0), QStringLiteral("行号"));
    EXPECT_EQ(m.ColWidth(2), 37);
    EXPECT_EQ(m.Cell(3, 0), QStringLiteral("日期"));
    EXPECT_EQ(m.ColWidth(4), 80);

    // The row set's column names match none of the efnames, yet each field lands in its place,
    // which shows that plain fields are filled by position. The 行号 column numbers the rows from 1.
    FillGrid(m, Rows({ { "id", I }, { "bid", I }, { "rq", T }, { "je", F } }, { { 7, 8, "2024-03-01", 12.3456 } }), { QStringLiteral("x") });
    EXPECT_EQ(m.Cell(0, 1), QStringLiteral("7"));
    EXPECT_EQ(m.Cell(1, 1), QStringLiteral("8"));
    EXPECT_EQ(m.Cell(2, 1), QStringLiteral("1"));
    EXPECT_EQ(m.Cell(4, 1), QStringLiteral("12.34"));

    // Rows but no caption: no fixed column, the window says so.
    Definition bare;
    bare.results = { Result(0, QStringLiteral("a.id"), QString()) };
    EXPECT_FALSE(BuildColumns(m, bare));
    EXPECT_EQ(m.FixedCols, 0);
}

TEST(DetailGrid, AmountsFillAsTheirCellTexts)
{
    // The amounts written straight into the grid read as FloatCell writes
    // them: cut to cents, noise, zeros, NULL, large and tiny values.
    Definition d;
    d.tables = { Table(QStringLiteral("readtemp")) };
    d.results = { Result(0, QStringLiteral("id"), QString()), Result(1, QStringLiteral("je"), QStringLiteral("金额")) };
    StringMatrix m;
    ASSERT_TRUE(BuildColumns(m, d));
    QList<QVariantList> rows;
    QList<double> values { 12.3456, -12.3456, 0.1 + 0.2, 10.239, 1e-6, -1e-6, 0.00001, 0.005, 1234567.891, 999999999999999.0, 1e20, -0.0, 110.239 };
    // The modular products spread 15,000 more values over a wide range of magnitudes and
    // fractions. The ids i + 1 keep column 0 filled, so Column reads every row, and the grid must
    // grow far beyond its 17 rows.
    for (int i = 0; i < 5000; ++i)
        values << (i * 7919 % 100003) / 100.0 - 400 << (i * 104729 % 1000003) / 10000.0 << i / 3.0;
    for (int i = 0; i < values.size(); ++i)
        rows << QVariantList { i + 1, values.at(i) };
    // The NULL amount is given a key so that Column does not stop at this row.
    rows << QVariantList { int(values.size()) + 1, QVariant() };
    FillGrid(m, Rows({ { "id", I }, { "je", F } }, rows), { QStringLiteral("x") });
    const QStringList cells = Column(m, QStringLiteral("金额"));
    ASSERT_EQ(cells.size(), values.size() + 1);
    for (int i = 0; i < values.size(); ++i)
        ASSERT_EQ(cells.at(i), FloatCell(values.at(i))) << values.at(i);
    EXPECT_EQ(cells.last(), QStringLiteral("0")) << "NULL";
}

// The computed columns find their inputs by field name, not by position. 平均进价 is jhje / jhsl, so
// 37.05 / 3 gives 12.35 and 10 / 7 gives 1.42. 成本均价 is kcmoney / kcnumber, so 10 / 3 gives 3.33. A
// zero divisor gives 0.
TEST(DetailGrid, ComputedColumnsReadTheirFieldsByName)
{
    Definition d;
    d.name = QStringLiteral("进货明细查询");
    d.results = { Result(0, QStringLiteral("goods.id"), QString()), Result(1, QStringLiteral("jhsl"), QStringLiteral("数量")),
                  Result(2, QStringLiteral("truth-1"), QStringLiteral("平均进价")), Result(3, QStringLiteral("jhje"), QStringLiteral("金额")),
                  Result(4, QStringLiteral("truth-2"), QStringLiteral("成本均价")), Result(5, QStringLiteral("kcnumber"), QStringLiteral("库存")),
                  Result(6, QStringLiteral("kcmoney"), QStringLiteral("库存额")) };
    StringMatrix m;
    BuildColumns(m, d);
    const Wire::RowSet rows = Rows({ { "id", I }, { "jhsl", F }, { "jhje", F }, { "kcnumber", F }, { "kcmoney", F } },
                                   { { 1, 3.0, 37.05, 3.0, 10.0 }, { 2, 0.0, 5.0, 0.0, 5.0 }, { 3, 7.0, 10.0, 3.0, 10.0 } });
    FillGrid(m, rows, { d.name });
    EXPECT_EQ(Column(m, QStringLiteral("数量")), (QStringList { "3", "0", "7" }));
    EXPECT_EQ(Column(m, QStringLiteral("平均进价")), (QStringList { "12.35", "0", "1.42" }));
    EXPECT_EQ(Column(m, QStringLiteral("金额")), (QStringList { "37.05", "5", "10" }));
    EXPECT_EQ(Column(m, QStringLiteral("成本均价")), (QStringList { "3.33", "0", "3.33" }));
    EXPECT_EQ(Column(m, QStringLiteral("库存")), (QStringList { "3", "0", "3" }));
}

// 盘点均价 is pdmoney / pdnumber, so 10 / 4 gives 2.5. 实际金额 is reallynumber × 2.5 = 15, and 盈亏金额 is
// yknumber × 2.5 = 5. A count of 0 makes all three 0.
TEST(DetailGrid, StocktakeValuesFromCountedAmounts)
{
    Definition d;
    d.name = kStocktake;
    d.results = { Result(0, QStringLiteral("storegoods.id"), QString()), Result(1, QStringLiteral("pdnumber"), QStringLiteral("盘点数量")),
                  Result(2, QStringLiteral("truth-a"), QStringLiteral("盘点均价")), Result(3, QStringLiteral("truth-b"), QStringLiteral("实际金额")),
                  Result(4, QStringLiteral("truth-c"), QStringLiteral("盈亏金额")) };
    StringMatrix m;
    BuildColumns(m, d);
    FillGrid(m, Rows({ { "id", I }, { "pdnumber", F }, { "pdmoney", F }, { "reallynumber", F }, { "yknumber", F } },
                     { { 1, 4.0, 10.0, 6.0, 2.0 }, { 2, 0.0, 10.0, 6.0, 2.0 } }),
             { d.name });
    EXPECT_EQ(Column(m, QStringLiteral("盘点均价")), (QStringList { "2.5", "0" }));
    EXPECT_EQ(Column(m, QStringLiteral("实际金额")), (QStringList { "15", "0" }));
    EXPECT_EQ(Column(m, QStringLiteral("盈亏金额")), (QStringList { "5", "0" }));
}

// The options are the detail's name, whether cost columns show, and the opening amount. 应收余额
// subtracts each sfmoney from the opening amount. 累计销售额 adds je, giving 10.5 and then 10.75.
TEST(DetailGrid, RunningBalanceAndSharedRunningSums)
{
    Definition d;
    d.name = QStringLiteral("应收单据明细查询");
    d.results = { Result(0, QStringLiteral("maincheck.id"), QString()), Result(1, QStringLiteral("sfmoney"), QStringLiteral("回款")),
                  Result(2, QStringLiteral("truth-b"), QStringLiteral("应收余额")), Result(3, QStringLiteral("truth-q1"), QStringLiteral("累计进货量")),
                  Result(4, QStringLiteral("truth-q2"), QStringLiteral("累计销售量")), Result(5, QStringLiteral("truth-a"), QStringLiteral("累计销售额")) };
    StringMatrix m;
    BuildColumns(m, d);
    const Wire::RowSet rows = Rows({ { "id", I }, { "sfmoney", F }, { "sl", F }, { "je", F } },
                                   { { 1, 30.0, 2.0, 10.5 }, { 2, 20.5, 1.0, 0.25 } });
    // An empty "成交金额" starts at 0 and goes negative with the first payment.
    FillGrid(m, rows, { d.name, true, 0 });
    EXPECT_EQ(Column(m, QStringLiteral("应收余额")), (QStringList { "-30", "-50.5" }));
    // Both quantity captions add to one sum.
    EXPECT_EQ(Column(m, QStringLiteral("累计进货量")), (QStringList { "2", "5" }));
    // The shared sum takes each sl once per quantity column: row 1 gives 2 and then 4, and row 2
    // gives 5 and then 6.
    EXPECT_EQ(Column(m, QStringLiteral("累计销售量")), (QStringList { "4", "6" }));
    EXPECT_EQ(Column(m, QStringLiteral("累计销售额")), (QStringList { "10.5", "10.75" }));
    // A run starts afresh, from the opening amount.
    FillGrid(m, rows, { d.name, true, 100 });
    EXPECT_EQ(Column(m, QStringLiteral("应收余额")), (QStringList { "70", "49.5" }));
    EXPECT_EQ(Column(m, QStringLiteral("累计进货量")), (QStringList { "2", "5" }));

    // In another detail "应收余额" is a field.
    d.name = QStringLiteral("应收明细查询");
    EXPECT_FALSE(IsComputedCaption(d.name, QStringLiteral("应收余额")));
}

// With cost hidden, the money columns 入库金额, 成本均价 and 库存余额 show "...", while quantities and text
// keep their fields. With cost shown, 成本均价 is kcmoney / kcnumber = 120 / 10 = 12, read from a
// field that has no column of its own.
TEST(DetailGrid, CostColumnsMaskedTheRestKeepTheirFields)
{
    Definition d;
    d.name = QStringLiteral("库存明细查询");
    d.results = { Result(0, QStringLiteral("id"), QString()), Result(1, QStringLiteral("rknumber"), QStringLiteral("入库数量")),
                  Result(2, QStringLiteral("rkmoney"), QStringLiteral("入库金额")), Result(3, QStringLiteral("truth-x"), QStringLiteral("成本均价")),
                  Result(4, QStringLiteral("kcmoney"), QStringLiteral("库存余额")), Result(5, QStringLiteral("zy"), QStringLiteral("摘要")) };
    StringMatrix m;
    BuildColumns(m, d);
    const Wire::RowSet rows = Rows({ { "id", I }, { "rknumber", F }, { "rkmoney", F }, { "kcmoney", F }, { "zy", T }, { "kcnumber", F } },
                                   { { 1, 2.0, 20.0, 120.0, QStringLiteral("进货"), 10.0 } });
    FillGrid(m, rows, { d.name, false, 0 });
    EXPECT_EQ(Column(m, QStringLiteral("入库数量")), QStringList { "2" });
    EXPECT_EQ(Column(m, QStringLiteral("入库金额")), QStringList { "..." });
    EXPECT_EQ(Column(m, QStringLiteral("成本均价")), QStringList { "..." });
    EXPECT_EQ(Column(m, QStringLiteral("库存余额")), QStringList { "..." });
    EXPECT_EQ(Column(m, QStringLiteral("摘要")), QStringList { "进货" });
    FillGrid(m, rows, { d.name, true, 0 });
    EXPECT_EQ(Column(m, QStringLiteral("库存余额")), QStringList { "120" });
    EXPECT_EQ(Column(m, QStringLiteral("成本均价")), QStringList { "12" });
    EXPECT_EQ(Column(m, QStringLiteral("摘要")), QStringList { "进货" });
}

// A lone record of all NULLs, as an aggregate over no rows returns it, leaves row 1 blank, row
// number included.
TEST(DetailGrid, AllNullAggregateAndFewerRecordsLater)
{
    Definition d;
    d.name = QStringLiteral("进货明细查询");
    d.results = { Result(0, QStringLiteral("max(id)"), QString()), Result(1, QStringLiteral("sum(je)"), QStringLiteral("金额")) };
    StringMatrix m;
    BuildColumns(m, d);
    FillGrid(m, Rows({ { "id", I }, { "je", F } }, { { QVariant(), QVariant() } }), { d.name });
    EXPECT_TRUE(m.Cell(1, 1).isEmpty());
    EXPECT_TRUE(m.Cell(0, 1).isEmpty());

    QList<QVariantList> many;
    for (int i = 1; i <= 20; ++i)
        many.append({ i, double(i) });
    // Twenty records grow the grid to 21 rows. A later fill of one record keeps those 21 rows but
    // blanks every row below the new data.
    FillGrid(m, Rows({ { "id", I }, { "je", F } }, many), { d.name });
    EXPECT_EQ(m.RowCount(), 21);
    FillGrid(m, Rows({ { "id", I }, { "je", F } }, { { 5, 1.5 } }), { d.name });
    EXPECT_EQ(m.RowCount(), 21); // never shrinks
    EXPECT_EQ(m.Cell(2, 1), QStringLiteral("1.5"));
    EXPECT_TRUE(m.Cell(0, 2).isEmpty());
    EXPECT_TRUE(m.Cell(1, 2).isEmpty());
    EXPECT_TRUE(m.Cell(2, 20).isEmpty());
}

// Rows arriving in parts fill the grid as the whole set at once would: the
// row numbers, fields and the running columns run on across the parts, and
// an all-NULL first record leaves the later parts out too.
TEST(DetailGrid, PartsFillAsTheWholeSet)
{
    Definition d;
    d.name = QStringLiteral("应收单据明细查询");
    d.results = { Result(0, QStringLiteral("maincheck.id"), QString()), Result(1, QStringLiteral("sfmoney"), QStringLiteral("回款")),
                  Result(2, QStringLiteral("truth-b"), QStringLiteral("应收余额")), Result(3, QStringLiteral("truth-q1"), QStringLiteral("累计进货量")),
                  Result(4, QStringLiteral("truth-a"), QStringLiteral("累计销售额")), Result(5, QStringLiteral("zy"), QStringLiteral("摘要")) };
    QList<QVariantList> records;
    for (int i = 1; i <= 700; ++i)
        records.append({ i, i * 0.37, double(i % 4), i * 1.25, i % 5 ? QVariant(QStringLiteral("回款%1").arg(i)) : QVariant() });
    const Wire::RowSet whole = Rows({ { "id", I }, { "sfmoney", F }, { "sl", F }, { "je", F }, { "zy", T } }, records);
    StringMatrix once;
    BuildColumns(once, d);
    FillGrid(once, whole, { d.name, true, 1000 });

    for (const QList<int>& sizes : { QList<int> { 200, 500 }, QList<int> { 1, 0, 699 }, QList<int> { 200, 250, 250 } }) {
        StringMatrix parts;
        BuildColumns(parts, d);
        // The earlier run's rows must not survive anywhere, since the cell-by-cell comparison with
        // the single fill covers the whole grid.
        FillGrid(parts, Rows({ { "id", I }, { "je", F } }, { { 9, 9.0 }, { 8, 8.0 } }), { d.name }); // rows of an earlier run
        // The columns are given before the first part, so the computed columns can find their
        // fields by name. The options match those of the single fill, opening amount included.
        GridFill fill(parts, { d.name, true, 1000 });
        fill.SetColumns(whole.columns);
        int from = 0;
        for (const int n : sizes) {
            fill.Add(records.mid(from, n));
            from += n;
        }
        // Filled counts the records written across all the parts.
        ASSERT_EQ(fill.Filled(), 700);
        ASSERT_EQ(parts.RowCount(), once.RowCount());
        ASSERT_EQ(parts.ColCount(), once.ColCount());
        for (int r = 0; r < once.RowCount(); ++r)
            for (int c = 0; c < once.ColCount(); ++c)
                ASSERT_EQ(parts.Cell(c, r), once.Cell(c, r)) << "row " << r << " column " << c;
    }
    EXPECT_EQ(Column(once, QStringLiteral("应收余额")).last(), QStringLiteral("-89779.5")); // 1000 - 0.37 × (1 + … + 700)

    StringMatrix nulls;
    BuildColumns(nulls, d);
    // A record of all NULLs first ends the fill: the 700 records added after it are not written
    // either, so Filled stays 0.
    GridFill fill(nulls, { d.name });
    fill.SetColumns(whole.columns);
    fill.Add({ { QVariant(), QVariant(), QVariant(), QVariant(), QVariant() } });
    fill.Add(records);
    EXPECT_EQ(fill.Filled(), 0);
    EXPECT_TRUE(nulls.Cell(0, 1).isEmpty());
}

// Column 4 holds the price. ApplyDistributionPrices renames it after the mode and, for each mode
// except 成本均价, takes the price from goods by goodsid. The amount is then kcnumber × price, so 3 ×
// 12.35 gives 37.05. 成本均价 keeps the row's own price field. 成本均价, 进货价 and 调拨价 are masked without
// cost rights, and 零售价 and 批发价 are shown without them.
TEST(DetailGrid, DistributionPricesByMode)
{
    Definition d;
    d.name = kDistribution;
    d.results = { Result(0, QStringLiteral("goodsid"), QString()), Result(1, QStringLiteral("storename"), QStringLiteral("仓库")),
                  Result(2, QStringLiteral("kcnumber"), QStringLiteral("库存数量")), Result(3, QStringLiteral("price"), QStringLiteral("成本均价")),
                  Result(4, QStringLiteral("kcmoney"), QStringLiteral("库存金额")) };
    const Wire::RowSet rows = Rows({ { "goodsid", I }, { "storename", T }, { "kcnumber", F }, { "price", F }, { "kcmoney", F } },
                                   { { 1, QStringLiteral("总店"), 3.0, 10.0, 30.0 }, { 2, QStringLiteral("分店"), 2.0, 7.0, 14.0 } });
    // The four prices are, in order, the ones shown under 进货价, 零售价, 批发价 and 调拨价.
    const QHash<qint64, GoodsPrices> goods { { 1, { 11, 12.35, 13.5, 14 } }, { 2, { 5, 6, 7.25, 8 } } };
    const struct {
        const char* mode;
        bool cost;
        const char* caption;
        QStringList prices, amounts;
    } cases[] = {
        { "成本均价", true, "成本均价", { "10", "7" }, { "30", "14" } },
        { "成本均价", false, "成本均价", { "...", "..." }, { "...", "..." } },
        { "零售价", false, "零售价", { "12.35", "6" }, { "37.05", "12" } },
        { "零售价", true, "零售价", { "12.35", "6" }, { "37.05", "12" } },
        { "批发价", false, "批发价", { "13.5", "7.25" }, { "40.5", "14.5" } },
        { "进货价", true, "进货价", { "11", "5" }, { "33", "10" } },
        { "进货价", false, "进货价", { "...", "..." }, { "...", "..." } },
        { "调拨价", true, "调拨价", { "14", "8" }, { "42", "16" } },
        { "调拨价", false, "调拨价", { "...", "..." }, { "...", "..." } },
    };
    for (const auto& c : cases) {
        StringMatrix m;
        BuildColumns(m, d);
        FillGrid(m, rows, { d.name, c.cost, 0 });
        ApplyDistributionPrices(m, QString::fromUtf8(c.mode), c.cost, goods);
        const QString caption = QString::fromUtf8(c.caption);
        EXPECT_EQ(m.Cell(4, 0), caption) << c.mode << c.cost;
        EXPECT_EQ(Column(m, caption), c.prices) << c.mode << c.cost;
        EXPECT_EQ(Column(m, QStringLiteral("库存金额")), c.amounts) << c.mode << c.cost;
    }
}

TEST(DetailTotals, PanelsOfEachFamily)
{
    // Column 0 holds each row's number as its key, so the filled rows count as data. The three
    // extra rows stay blank below them.
    auto grid = [](const QStringList& captions, const QList<QStringList>& rows) {
        StringMatrix m;
        m.SetColCount(int(captions.size()) + 2);
        m.SetRowCount(int(rows.size()) + 3);
        m.FixedCols = 2;
        m.SetCell(1, 0, QStringLiteral("行号"));
        for (int c = 0; c < captions.size(); ++c)
            m.SetCell(c + 2, 0, captions[c]);
        for (int r = 0; r < rows.size(); ++r) {
            m.SetCell(0, r + 1, QString::number(r + 1));
            for (int c = 0; c < rows[r].size(); ++c)
                m.SetCell(c + 2, r + 1, rows[r][c]);
        }
        return m;
    };
    const StringMatrix receivable = grid({ "应收增加", "应收减少" }, { { "10.5", "" }, { "", "3" }, { "2", "1.25" } });
    // Empty cells add as 0, so the totals are 10.5 + 2 = 12.5 and 3 + 1.25 = 4.25. The two panels
    // split the width in halves, and 801 still gives 400 each.
    EXPECT_EQ(DetailTotals(QStringLiteral("应收明细查询"), receivable, 800),
              (QList<TotalPanel> { { "     应收增加合计：12.5", 400 }, { "     应收减少合计：4.25", 400 } }));
    EXPECT_EQ(DetailTotals(QStringLiteral("应收对帐查询"), receivable, 801).at(1).width, 400);
    const StringMatrix payable = grid({ "应付增加", "应付减少" }, { { "1", "2" } });
    EXPECT_EQ(DetailTotals(QStringLiteral("应付对帐查询"), payable, 600).at(0).text, QStringLiteral("     应付增加合计：1"));
    const StringMatrix cash = grid({ "增加金额", "减少金额" }, { { "100", "0.1" }, { "", "0.2" } });
    EXPECT_EQ(DetailTotals(QStringLiteral("现金银行明细查询"), cash, 800),
              (QList<TotalPanel> { { "     金额增加合计：100", 400 }, { "     金额减少合计：0.3", 400 } }));

    // The four panels get a quarter of 800 each.
    const StringMatrix stock = grid({ "入库数量", "出库数量", "入库金额", "出库金额" }, { { "5", "2", "...", "..." }, { "1", "", "...", "..." } });
    EXPECT_EQ(DetailTotals(QStringLiteral("库存明细查询"), stock, 800),
              (QList<TotalPanel> { { "     入库数量合计：6", 200 }, { "     出库数量合计：2", 200 },
                                   { "     入库金额合计：...", 200 }, { "     出库金额合计：...", 200 } }))
        << "a total over masked cells is masked, not a false 0";

    // Positive differences add to the gain, and negatives add by size to the loss. One masked
    // amount masks both amount totals, including the loss, even though its own cell shows -30. At
    // width 800 the label panel is 40 wide and the other six are 125.
    const StringMatrix counted = grid({ "盈亏数量", "盈亏金额" }, { { "-3", "-30" }, { "5", "..." }, { "0", "0" } });
    EXPECT_EQ(DetailTotals(kStocktake, counted, 800),
              (QList<TotalPanel> { { " 合计", 40 }, { "盘盈数量：5", 125 }, { "盘盈金额：...", 125 }, { "零售盘盈：0", 125 },
                                   { "盘亏数量：3", 125 }, { "盘亏金额：...", 125 }, { "零售盘亏：0", 125 } }));
    const StringMatrix shown = grid({ "盈亏数量", "盈亏金额" }, { { "-3", "-30" }, { "5", "50" } });
    EXPECT_EQ(DetailTotals(kStocktake, shown, 800).at(2).text, QStringLiteral("盘盈金额：50"));

    // No rows: every sum 0; a detail without totals: no panels.
    EXPECT_EQ(DetailTotals(QStringLiteral("应付明细查询"), grid({ "应付增加", "应付减少" }, {}), 800).at(0).text,
              QStringLiteral("     应付增加合计：0"));
    EXPECT_TRUE(DetailTotals(QStringLiteral("进货明细查询"), stock, 800).isEmpty());
    // Text that is no number fails.
    EXPECT_THROW(DetailTotals(QStringLiteral("应收明细查询"), grid({ "应收增加", "应收减少" }, { { "abc", "" } }), 800), std::invalid_argument);
}

// Most names drop 查询 for the caption and swap it for 打印 in the print name, but several are spelled
// out, such as 单品分析 and 盘盈打印. A name the code does not know falls back to no group and
// OpenDetailDocument.
TEST(DetailNames, CaptionsGroupsAndDoubleClicks)
{
    const struct {
        const char* name;
        const char* caption;
        const char* group;
        const char* dbl;
        const char* print;
    } cases[] = {
        { "进货明细查询", "进货明细", "documents", "OpenDetailDocument", "进货明细打印" },
        { "拆装/生产明细查询", "拆装/生产明细", "documents", "OpenDetailDocument", "拆装/生产明细打印" },
        { "库存明细查询", "库存明细", "documents", "OpenDetailDocument", "库存明细打印" },
        { "进销存变动表明细查询", "商品进销存变动明细", "documents", "OpenDetailDocument", "进销存变动表明细打印" },
        { "品牌进销存变动表明细查询", "品牌进销存变动明细", "documents", "OpenDetailDocument", "品牌进销存变动表明细打印" },
        { "应收对帐按类查询", "应收对帐", "documents", "OpenDetailDocument", "应收对帐按类打印" },
        { "应付对帐按类查询", "应付对帐", "documents", "OpenDetailDocument", "应付对帐按类打印" },
        { "进货渠道查询", "进货渠道", "channel", "OpenCustomerCard", "进货渠道打印" },
        { "职员签到明细查询", "职员签到明细", "plain", "", "职员签到明细打印" },
        { "储值卡明细查询", "储值卡明细", "plain", "", "储值卡明细打印" },
        { "商品销售单品分析查询", "单品分析", "plain", "OpenDetailDocument", "商品销售单品分析打印" },
        { "商品销售每月比较查询", "商品销售每月比较", "chart", "OpenDetailDocument", "商品销售每月比较打印" },
        { "商品分布查询", "商品分布", "chart", "", "商品分布打印" },
        { "盘盈盘亏", "盘盈盘亏", "stocktake", "", "盘盈打印" },
        { "单仓库上下限设置", "单仓库上下限", "limits", "SetDetailStoreLimits", "单仓库上下限打印" },
        { "职员回款详情", "职员回款详情", "receipts", "DrillDetailFurther", "职员回款详情打印" },
        { "客户回款详情", "客户回款详情", "receipts", "DrillDetailFurther", "客户回款详情打印" },
        { "某某查询", "某某", "", "OpenDetailDocument", "某某打印" },
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(Caption(name), QString::fromUtf8(c.caption)) << c.name;
        EXPECT_EQ(ButtonGroup(name), QString::fromUtf8(c.group)) << c.name;
        EXPECT_EQ(DoubleClickAction(name), QString::fromUtf8(c.dbl)) << c.name;
        EXPECT_EQ(PrintName(name), QString::fromUtf8(c.print)) << c.name;
    }
    EXPECT_TRUE(HasTotals(kStocktake));
    EXPECT_FALSE(HasTotals(QStringLiteral("进货明细查询")));
}
