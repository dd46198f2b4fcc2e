// The report window's grid and totals on small grids: the header, the fill
// rules by caption (computed columns, masked costs, the day books, the
// matrices) and the status-bar panels of the totals step.
#include "reports/framework/reportnumbers.h"
#include "reports/framework/reporttotals.h"
#include "reports/framework/resultgrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace ResultGrid;
using ReportTotals::Panel;

namespace {

// Wraps UTF-8 literals so the Chinese captions and report names here compare equal to the QStrings
// the grid code writes.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// Builds one result row with its caption in cfname, its field or expression in efname and a width
// of 60 unless given. An empty caption gives a column the header tests expect hidden, and an
// efname starting "truth-" is one the header leaves out of the select list.
ReadsetRow Res(const char* caption, const char* efname, int width = 60)
{
    ReadsetRow r;
    r.cfname = S(caption);
    r.efname = S(efname);
    r.width = width;
    return r;
}

// Describes one wire column; the records passed with a column list give their values in the same
// order.
Wire::Column Col(const char* name, Wire::ColumnType type)
{
    Wire::Column c;
    c.name = QString::fromUtf8(name);
    c.type = type;
    return c;
}

// The three column types the results here use, shortened so the column lists fit on a line.
const auto F = Wire::ColumnType::Float;
const auto I = Wire::ColumnType::Integer;
const auto T = Wire::ColumnType::Text;

// Holds one report window's state between steps: the matrix, the result rows that shape it, the
// context of report name and permissions, and the next row the fill writes. Header runs before
// Fill in every use here, since Fill writes into the columns the header laid out. Copying a Grid
// copies all of it, which the masked-cost half of the stock test relies on.
struct Grid {
    StringMatrix m;
    QList<ReadsetRow> rows;
    Context ctx;
    // Starts at 1 because row 0 holds the captions; the Filler advances it through the pointer, so
    // after two written records it reads 3.
    int fillRow = 1;
    QString select;
    // Set by the header when no result row has a caption, as the header test's second grid shows.
    bool noCaption = false;
    void Header() { select = BuildGridHeader(m, rows, ctx, &noCaption); }
    // Runs a whole fill in the order these tests use: columns first, then the records with their
    // count, then Finish. The class string, empty by default, goes to the Filler.
    void Fill(const QList<Wire::Column>& cols, const QList<QVariantList>& recs, const QString& cls = QString())
    {
        Filler f(m, rows, ctx, cls, &fillRow);
        f.SetColumns(cols);
        f.Add(recs, int(recs.size()));
        f.Finish();
    }
    // Finds a column by its row-0 caption; the loop never stops early, so with a repeated caption
    // the rightmost column wins, and with none the result is -1.
    int ColOf(const char* caption) const
    {
        int found = -1;
        for (int c = 0; c < m.ColCount(); ++c)
            if (m.Cell(c, 0) == S(caption))
                found = c;
        return found;
    }
    // Reads a cell by caption and row, so the checks hold however many key columns come first.
    QString At(const char* caption, int row) const { return m.Cell(ColOf(caption), row); }
};

// Money cuts after two decimals rather than rounding, so 12.349 gives "12.34" and not "12.35". It
// drops trailing zeros, so 12.5 stays "12.5", and a tiny negative such as -0.000001 becomes "0"
// with no sign. Cut2 leaves a string with two dots as it is.
TEST(QueryNumbers, Forms)
{
    using namespace ReportNumbers;
    EXPECT_EQ(Money(12.349L), QStringLiteral("12.34"));
    EXPECT_EQ(Money(-0.000001L), QStringLiteral("0"));
    EXPECT_EQ(Money(12.5L), QStringLiteral("12.5"));
    EXPECT_EQ(Shortest(0.9L), QStringLiteral("0.9"));
    EXPECT_EQ(Shortest(123456789012.5L), QStringLiteral("123456789012.5"));
    EXPECT_EQ(Cut2(QStringLiteral("1.2.3")), QStringLiteral("1.2.3"));
}

// The shortest form of fifteen digits as Qt's 'g' form writes them, over
// every magnitude, sign, and numbers that round up a digit.
TEST(QueryNumbers, ShortestAsQtWritesFifteenDigits)
{
    // A fixed seed keeps the pseudo-random values, and so any failing one, the same on every run.
    quint64 seed = 3;
    auto next = [&seed] {
        // One 64-bit linear congruential step; unsigned overflow wraps, which gives the modulus
        // 2^64.
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return seed;
    };
    // Hand-picked edges: values that round at the fifteenth digit such as 2.675, the switch to
    // exponent form near 1e15 and 1e-4, subnormals and the largest double.
    QList<double> values { 0.1, 0.5, 1.0, -1.0, 12.345, 99999999999999.95, 999999999999999.0, 1e15, 1e16, 123456789012345678.0, 1e-4,
                           1.5e-5, 0.000123456789012345, 2.675, -0.0000001, 1e300, -1e-300, 5e-324, 1.7976931348623157e308 };
    for (int i = 0; i < 5000; ++i) {
        double d = 0;
        // Raw bit patterns read as doubles reach every exponent; NaN and infinity are dropped as
        // they have no decimal text to compare.
        const quint64 bits = next();
        std::memcpy(&d, &bits, sizeof d);
        if (std::isfinite(d))
            values.append(d);
        // Two-decimal amounts from -10,000,000.00 to 10,000,000.00: next() % 2000000001 spans 0 to
        // 2000000000, subtracting 1000000000 centers it on zero, and dividing by 100 gives cents.
        values.append(double(qint64(next() % 2000000001) - 1000000000) / 100.0);
        // Up to five digits scaled by 10^-20 through 10^19, so the same digits show up at many
        // magnitudes.
        values.append(double(next() % 100000) * std::pow(10.0, int(next() % 40) - 20));
    }
    for (const double d : values) {
        // Builds the expected text: fifteen significant digits in 'g' form, and where that picks
        // exponent form, fixed form with fifteen decimals and its trailing zeros and bare dot
        // stripped. For 1e16 that is "10000000000000000.000000000000000" cut down to
        // "10000000000000000".
        QString text = QString::number(d, 'g', 15);
        if (text.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
            text = QString::number(d, 'f', 15);
            if (text.contains(QLatin1Char('.'))) {
                while (text.endsWith(QLatin1Char('0')))
                    text.chop(1);
                if (text.endsWith(QLatin1Char('.')))
                    text.chop(1);
            }
        }
        // Negative zero and every exact zero are expected as plain "0".
        if (text == QStringLiteral("-0") || d == 0)
            text = QStringLiteral("0");
        // ASSERT stops at the first mismatch, and the streamed double names the value that failed.
        ASSERT_EQ(ReportNumbers::Shortest(d), text) << d;
        // Money is that text cut after two decimals, a zero of any sign "0".
        QString money = ReportNumbers::NearZero(d) ? QStringLiteral("0") : ReportNumbers::Cut2(text);
        // Cutting a tiny negative can leave "-0", "-0.0" or "-0.00"; each is expected as "0".
        if (money == QStringLiteral("-0") || money == QStringLiteral("-0.0") || money == QStringLiteral("-0.00"))
            money = QStringLiteral("0");
        ASSERT_EQ(ReportNumbers::Money(d), money) << d;
    }
}

// Six columns are expected: the five results plus 行号. Column 0 is hidden, 行号 sits at column 2
// after the two uncaptioned keys with width 43, and three columns are fixed; 商品编号 keeps its own
// width of 80. The select list holds four items, every efname but the "truth-" one.
TEST(QueryGrid, HeaderHiddenKeysAndSelectList)
{
    Grid g;
    g.rows = { Res("", "goods.id"), Res("", "goods.jhprice"), Res("商品编号", "goods.number", 80), Res("成本均价", "truth-cbjj"),
               Res("库存金额", "sum(kcmoney) as kcje") };
    g.ctx.report = S("库存查询");
    g.Header();
    EXPECT_FALSE(g.noCaption);
    EXPECT_EQ(g.m.ColCount(), 6);
    EXPECT_EQ(g.m.FixedCols, 3);
    EXPECT_TRUE(g.m.ColHidden(0));
    EXPECT_EQ(g.m.Cell(2, 0), S("行号"));
    EXPECT_EQ(g.m.ColWidth(2), 43);
    EXPECT_EQ(g.m.ColWidth(3), 80);
    EXPECT_EQ(g.select, S("goods.id,goods.jhprice,goods.number,sum(kcmoney) as kcje"));
    EXPECT_EQ(g.m.RowCount(), 17);

    // With no caption at all, the header reports it through noCaption.
    Grid none;
    none.rows = { Res("", "a") };
    none.Header();
    EXPECT_TRUE(none.noCaption);
}

// 成本均价 has no field of its own and is worked out per row: 100 / 3 is 33.333..., cut to "33.33",
// and with a quantity of 0 the cell reads "0". The second record has a null name and is skipped,
// so the third lands in row 2 with row number 2, and fillRow ends at 3.
TEST(QueryGrid, StockRowsComputedAndMasked)
{
    Grid g;
    g.rows = { Res("", "goods.id"), Res("商品全名", "goods.name"), Res("库存数量", "kcsl"), Res("成本均价", "truth-cbjj"),
               Res("库存金额", "kcje"), Res("单位", "goods.unit") };
    g.ctx.report = S("库存查询");
    g.ctx.canSeeCost = true;
    g.Header();
    const QList<Wire::Column> cols { Col("id", I), Col("name", T), Col("kcsl", F), Col("kcje", F), Col("unit", T) };
    g.Fill(cols, { { 1, S("镜架A"), 3.0, 100.0, S("副") }, { 2, QString(), 5.0, 1.0, S("片") }, { 3, S("镜片B"), 0.0, 0.0, S("片") } });
    EXPECT_EQ(g.At("成本均价", 1), QStringLiteral("33.33"));
    EXPECT_EQ(g.At("库存金额", 1), QStringLiteral("100"));
    EXPECT_EQ(g.At("单位", 1), S("副"));
    // The record without a name is skipped: its row is taken by the next.
    EXPECT_EQ(g.At("商品全名", 2), S("镜片B"));
    EXPECT_EQ(g.At("行号", 2), QStringLiteral("2"));
    EXPECT_EQ(g.At("成本均价", 2), QStringLiteral("0"));
    EXPECT_EQ(g.At("单位", 2), S("片"));
    EXPECT_EQ(g.fillRow, 3);

    // The copy keeps matrix and captions; rebuilding the header and restarting at row 1 gives a
    // second run with cost hidden, where both cost columns read "..." while 单位 after them still
    // gets its field.
    Grid hidden = g;
    hidden.ctx.canSeeCost = false;
    hidden.fillRow = 1;
    hidden.Header();
    hidden.Fill(cols, { { 1, S("镜架A"), 3.0, 100.0, S("副") } });
    EXPECT_EQ(hidden.At("成本均价", 1), QStringLiteral("..."));
    EXPECT_EQ(hidden.At("库存金额", 1), QStringLiteral("..."));
    EXPECT_EQ(hidden.At("单位", 1), S("副")) << "the columns after a masked one keep their fields";
}

// The first run writes rows 1 and 2; after clearing, the second run skips its last record, so row
// 2 must come back empty in every column and the totals may see only 10.
TEST(QueryGrid, SkippedLastRecordLeavesNoStaleCells)
{
    Grid g;
    g.rows = { Res("", "id"), Res("客商全名", "name"), Res("销售金额", "xsje") };
    g.ctx.report = S("客户销售查询");
    g.Header();
    const QList<Wire::Column> cols { Col("id", I), Col("name", T), Col("xsje", F) };
    // A first run fills two rows; the second run's last record is skipped.
    g.Fill(cols, { { 1, S("甲"), 10.0 }, { 2, S("乙"), 20.0 } });
    // ClearRows empties the data rows for this report; fillRow is not part of the matrix, so it is
    // reset by hand.
    ClearRows(g.m, g.ctx.report);
    g.fillRow = 1;
    g.Fill(cols, { { 1, S("甲"), 10.0 }, { 2, QString(), 20.0 } });
    EXPECT_EQ(g.At("销售金额", 2), QString());
    EXPECT_EQ(g.m.Cell(0, 2), QString());
    // With row 2 empty the amount panel reads 10, not 10 + 20 = 30.
    const ReportTotals::Bars bars = ReportTotals::Compute(g.m, g.ctx.report, true, 400, 0);
    EXPECT_EQ(bars.bar1.value(1).text, S(" 合计金额：10"));
}

// A first record of nulls only writes nothing and leaves fillRow at 1, so the next record would
// take row 1.
TEST(QueryGrid, AllNullFirstRecordWritesNothing)
{
    Grid g;
    g.rows = { Res("", "id"), Res("销售数量", "sum(x)") };
    g.ctx.report = S("销售日报查询");
    g.Header();
    g.Fill({ Col("id", I), Col("xssl", F) }, { { QVariant(), QVariant() } });
    EXPECT_EQ(g.fillRow, 1);
    EXPECT_EQ(g.m.Cell(1, 1), QString());
}

// The two X1 lines share document id 1 and make two rows, 单据编号 filled on the first only. The
// receipt line has no goods name yet is kept, with 金额 shown as 0 although its field holds 30, and
// 应收金额 as -30 although its field holds 0. The return's 成交金额 is shown negative, -80.
TEST(QueryGrid, SalesBookRules)
{
    Grid g;
    g.rows = { Res("", "maincheck.id"), Res("", "maincheck.djtype"), Res("单据编号", "number"), Res("商品全名", "goods.name"),
               Res("金额", "je"), Res("成交金额", "cjmoney"), Res("收付金额", "sfmoney"), Res("应收金额", "ysje"), Res("收款帐户", "zh") };
    g.ctx.report = S("销售流水帐查询");
    g.Header();
    const QList<Wire::Column> cols { Col("id", I), Col("djtype", T), Col("number", T), Col("name", T), Col("je", F), Col("cjmoney", F),
                                     Col("sfmoney", F), Col("ysje", F), Col("zh", T) };
    g.Fill(cols, {
                     { 1, S("零售单"), S("X1"), S("镜架A"), 100.0, 90.0, 90.0, 0.0, S("现金") },
                     { 1, S("零售单"), S("X1"), S("镜片B"), 50.0, 90.0, 90.0, 0.0, S("现金") },
                     { 2, S("收款单"), S("S1"), QString(), 30.0, 30.0, 30.0, 0.0, S("银行") },
                     { 3, S("销售退货单"), S("T1"), S("镜架A"), 100.0, 80.0, 80.0, 0.0, S("现金") },
                 });
    EXPECT_EQ(g.At("单据编号", 1), S("X1"));
    EXPECT_EQ(g.At("单据编号", 2), QString()) << "header columns on the first line only";
    EXPECT_EQ(g.At("商品全名", 2), S("镜片B"));
    EXPECT_EQ(g.At("金额", 2), QStringLiteral("50"));
    EXPECT_EQ(g.At("收付金额", 3), QStringLiteral("30"));
    EXPECT_EQ(g.At("应收金额", 3), QStringLiteral("-30"));
    EXPECT_EQ(g.At("金额", 3), QStringLiteral("0"));
    EXPECT_EQ(g.At("收款帐户", 3), S("银行"));
    EXPECT_EQ(g.At("成交金额", 4), QStringLiteral("-80"));
    // Four panels share the width of 800 at 200 each; the expected totals are 250 for 金额, 40 for
    // 实收金额 and -30 for 应收金额.
    const ReportTotals::Bars bars = ReportTotals::Compute(g.m, g.ctx.report, true, 800, 0);
    ASSERT_EQ(bars.bar1.size(), 4);
    EXPECT_EQ(bars.bar1[0], (Panel { S("     金额合计：") + QStringLiteral("250"), 200 }));
    EXPECT_EQ(bars.bar1[2].text, S("     实收金额合计：40"));
    EXPECT_EQ(bars.bar1[3].text, S("     应收金额合计：-30"));
}

TEST(QueryGrid, LensMatrix)
{
    Grid g;
    g.rows = { Res("", "qgd"), Res("", "sgd"), Res("", "kcnumber") };
    g.ctx.report = S("镜片库存查询");
    g.ctx.radioSign = QStringLiteral("-/+");
    g.Header();
    EXPECT_EQ(g.m.ColCount(), 27);
    EXPECT_EQ(g.m.RowCount(), 123);
    EXPECT_EQ(g.m.Cell(0, 0), S("球/柱"));
    EXPECT_EQ(g.m.Cell(0, 6), QStringLiteral("-1.25"));
    EXPECT_EQ(g.m.Cell(3, 0), QStringLiteral("+0.50"));
    EXPECT_EQ(g.m.Cell(26, 0), S("合计："));
    EXPECT_EQ(g.m.Cell(0, 122), S("合计："));
    const QList<Wire::Column> cols { Col("qgd", F), Col("sgd", F), Col("kcnumber", F) };
    // The first record lands at column 3, row 6. 1.3 is off the 0.25 step and 40 lies past the
    // last sphere row, so both go to the list under the 矩阵外镜片 row 123 as sphere/cylinder text with
    // their quantity. The quantity-0 lens at 2.00/0.25, row 9 column 2, leaves its cell empty.
    g.Fill(cols, { { 1.25, 0.5, 4.0 }, { 1.3, 0.0, 2.0 }, { 40.0, 0.0, 1.0 }, { 2.0, 0.25, 0.0 } });
    EXPECT_EQ(g.m.Cell(3, 6), QStringLiteral("4"));
    // Off the 0.25 step and beyond the last sphere: no cell of their own,
    // listed below the matrix, never written over another lens's cell.
    EXPECT_EQ(g.m.Cell(1, 1), QString());
    EXPECT_EQ(g.m.Cell(1, 121), QString());
    EXPECT_EQ(g.m.Cell(2, 9), QString()) << "0 is left empty";
    ASSERT_EQ(g.m.RowCount(), 126);
    EXPECT_EQ(g.m.Cell(0, 123), S("矩阵外镜片"));
    EXPECT_EQ(g.m.Cell(0, 124), QStringLiteral("-1.3/+0"));
    EXPECT_EQ(g.m.Cell(1, 124), QStringLiteral("2"));
    EXPECT_EQ(g.m.Cell(0, 125), QStringLiteral("-40/+0"));
    EXPECT_EQ(g.m.Cell(1, 125), QStringLiteral("1"));
    // The totals step writes into the matrix: 4 in row 6's total column, "0" for empty rows and
    // columns, and 7 = 4 + 2 + 1 in the corner, which takes in the listed lenses.
    const ReportTotals::Bars bars = ReportTotals::Compute(g.m, g.ctx.report, false, 400, 0);
    EXPECT_EQ(bars.bar1, (QList<Panel> { { S("     合计库存数量：7"), -1 } })) << "the lenses below count";
    EXPECT_EQ(g.m.Cell(26, 6), QStringLiteral("4"));
    EXPECT_EQ(g.m.Cell(26, 2), QStringLiteral("0"));
    EXPECT_EQ(g.m.Cell(1, 122), QStringLiteral("0"));
    EXPECT_EQ(g.m.Cell(26, 122), QStringLiteral("7"));
    // Clearing drops the three rows below the matrix and every quantity but keeps the headings.
    ClearRows(g.m, g.ctx.report);
    EXPECT_EQ(g.m.RowCount(), 123) << "the rows below go with the run";
    EXPECT_EQ(g.m.Cell(0, 6), QStringLiteral("-1.25")) << "the headings survive";
    EXPECT_EQ(g.m.Cell(3, 6), QString());
}

// An order matrix puts two quantities in one cell, ordered then outstanding, joined by a backslash
// ("5\2"); the record with both quantities 0 leaves its cell empty. The hand-written "5" with no
// pair is in the grid when totals run, and the expected totals stay 5 and 2.
TEST(QueryGrid, LensOrderPairs)
{
    StringMatrix m;
    Grid g;
    g.ctx.report = S("镜片销售订单统计");
    g.Header();
    g.Fill({ Col("qgd", F), Col("sgd", F), Col("dhsl", F), Col("wghsl", F) }, { { 0.0, 0.0, 5.0, 2.0 }, { 0.25, 0.0, 0.0, 0.0 } });
    EXPECT_EQ(g.m.Cell(1, 1), QStringLiteral("5\\2"));
    EXPECT_EQ(g.m.Cell(1, 2), QString());
    g.m.SetCell(2, 3, QStringLiteral("5"));
    const ReportTotals::Bars bars = ReportTotals::Compute(g.m, g.ctx.report, true, 600, 0);
    EXPECT_EQ(bars.bar1, (QList<Panel> { { S("     合计订货数量：5"), 300 }, { S("     合计未给货数量：2"), 300 } }));
}

// Models give the rows and colors the columns, each with a heading and a total, so two of each
// make a 4 by 4 grid. M9 is not a listed model, so its 1 is not counted and the total stays 3.
// M2's 0 leaves its row total empty, while M1's row, the 黑 column and the corner all read 3.
TEST(QueryGrid, FrameMatrix)
{
    Grid g;
    g.ctx.report = S("镜架库存查询");
    g.ctx.frameModels = { QStringLiteral("M1"), QStringLiteral("M2") };
    g.ctx.frameColors = { S("黑"), S("红") };
    g.rows = { Res("", "xh"), Res("", "color"), Res("", "kcnumber") };
    g.Header();
    EXPECT_EQ(g.m.Cell(0, 0), S("型号\\颜色"));
    EXPECT_EQ(g.m.RowCount(), 4);
    EXPECT_EQ(g.m.ColCount(), 4);
    EXPECT_EQ(g.m.ColWidth(0), 137);
    g.Fill({ Col("xh", T), Col("color", T), Col("kcnumber", F) }, { { S("M1"), S("黑"), 3.0 }, { S("M2"), S("黑"), 0.0 }, { S("M9"), S("黑"), 1.0 } });
    const ReportTotals::Bars bars = ReportTotals::Compute(g.m, g.ctx.report, true, 600, 0);
    EXPECT_EQ(bars.bar1, (QList<Panel> { { S("     合计数量：3"), -1 } }));
    EXPECT_EQ(g.m.Cell(3, 1), QStringLiteral("3"));
    EXPECT_EQ(g.m.Cell(3, 2), QString()) << "a row summing to 0 stays empty";
    EXPECT_EQ(g.m.Cell(1, 3), QStringLiteral("3"));
    EXPECT_EQ(g.m.Cell(3, 3), QStringLiteral("3"));
}

// One totals case: a report name, the captions from column 2 on, the data rows as text, the cost
// permission and the panels expected in the first bar.
struct TotalsCase {
    const char* name;
    const char* report;
    QStringList captions;
    QList<QStringList> rows;
    bool canSeeCost;
    QList<Panel> panels;
};

class TotalsCases : public ::testing::TestWithParam<TotalsCase> { };

// Lays the grid out by hand as the header would: column 0 a key, column 1 行号 numbered from 1,
// captions from column 2. Both widths passed are 600.
TEST_P(TotalsCases, Panels)
{
    const TotalsCase& c = GetParam();
    StringMatrix m;
    m.SetColCount(int(c.captions.size()) + 2);
    m.SetRowCount(int(c.rows.size()) + 1);
    m.FixedCols = 2;
    m.SetCell(1, 0, S("行号"));
    for (int i = 0; i < c.captions.size(); ++i)
        m.SetCell(i + 2, 0, c.captions[i]);
    for (int r = 0; r < c.rows.size(); ++r) {
        m.SetCell(0, r + 1, QString::number(r + 1));
        m.SetCell(1, r + 1, QString::number(r + 1));
        for (int i = 0; i < c.rows[r].size(); ++i)
            m.SetCell(i + 2, r + 1, c.rows[r][i]);
    }
    const ReportTotals::Bars bars = ReportTotals::Compute(m, S(c.report), c.canSeeCost, 600, 600);
    EXPECT_EQ(bars.bar1, c.panels);
}

// Turns UTF-8 literals into a QStringList for the case table.
QStringList L(std::initializer_list<const char*> items)
{
    QStringList l;
    for (const char* i : items)
        l.append(S(i));
    return l;
}

// With cost visible a "..." cell adds nothing (毛利 totals 3); with cost hidden the panel reads
// "...". No rows gives 0s. Of two columns with one caption only the rightmost counts, 5 and not 6.
// Totals are cut like Money: 0.333 + 0.333 = 0.666 gives "0.66". An absent caption gives a panel
// with no number, and 往来客商查询 gives no panels. Two panels take 300 each, three 200 each.
const QList<TotalsCase> kTotals {
    { "sales_three_panels", "商品销售查询", L({ "销售数量", "销售金额", "销售毛利" }), { L({ "1", "10.5", "3" }), L({ "2", "20", "..." }) }, true,
      { { S(" 合计数量：3"), 180 }, { S(" 合计金额：30.5"), 200 }, { S(" 合计毛利：3"), 200 } } },
    { "sales_masked_margin", "客户销售查询", L({ "销售数量", "销售金额", "税额", "不含税金额", "销售毛利" }), { L({ "1", "10", "1", "9", "..." }) }, false,
      { { S(" 合计数量：1"), 100 }, { S(" 合计金额：10"), 120 }, { S(" 总税额：1"), 110 }, { S(" 总不含税金额：9"), 150 }, { S("     合计毛利：..."), 120 } } },
    { "empty_shows_zero", "进货查询", L({ "进货数量", "进货金额" }), {}, true, { { S("     合计数量：0"), 300 }, { S("     合计金额：0"), 300 } } },
    { "rightmost_caption", "报损查询", L({ "报损数量", "报损数量", "报损金额" }), { L({ "1", "5", "2" }) }, true,
      { { S("     合计数量：5"), 300 }, { S("     合计金额：2"), 300 } } },
    { "stock_cut", "库存查询", L({ "库存数量", "库存金额" }), { L({ "1", "0.333" }), L({ "1", "0.333" }) }, true,
      { { S("     合计数量：2"), 300 }, { S("     合计金额：0.66"), 300 } } },
    { "stock_masked", "库存查询", L({ "库存数量", "库存金额" }), { L({ "1", "..." }) }, false,
      { { S("     合计数量：1"), 300 }, { S("     合计金额：..."), 300 } } },
    { "day_report", "销售日报查询", L({ "销售数量", "销售金额", "销售毛利" }), { L({ "1", "2", "..." }) }, false,
      { { S(" 合计销售量：1"), 200 }, { S(" 合计销售额：2"), 200 }, { S("     合计毛利：..."), 200 } } },
    { "purchase_book_missing_caption", "进货流水帐查询", L({ "金额", "成交金额", "应付金额" }), { L({ "1", "2", "3" }) }, true,
      { { S("     金额合计：1"), 150 }, { S("     成交金额合计：2"), 150 }, { S("     实付金额合计："), 150 }, { S("     应付金额合计：3"), 150 } } },
    { "stocktake", "库存盘点", L({ "库存数量", "盘点数量", "实际数量" }), { L({ "3", "3", "2" }) }, true,
      { { S("     库存数量合计：3"), 200 }, { S("     盘点数量合计：3"), 200 }, { S("     实际数量合计：2"), 200 } } },
    { "cost_report", "销售成本查询", L({ "销售金额", "成交金额", "实收金额", "销售成本", "销售毛利" }), { L({ "10", "9", "9", "...", "..." }) }, false,
      { { S(" 销售金额合计：10"), 120 }, { S(" 成交金额合计：9"), 120 }, { S(" 实收金额合计：9"), 120 }, { S(" 成本合计：..."), 120 }, { S(" 毛利合计：..."), 120 } } },
    { "unnamed_report_nothing", "往来客商查询", L({ "金额" }), { L({ "1" }) }, true, {} },
};

// Names each instance after the case's name field, so a failure reads, for example, as the
// stock_cut case.
INSTANTIATE_TEST_SUITE_P(Query, TotalsCases, ::testing::ValuesIn(kTotals), [](const auto& info) { return std::string(info.param.name); });

// The shares are each row's part of its column's total, cut to two decimals: 1 of 3 gives 33.33%
// and 2 of 3 gives 66.66%. Row 3 has no row number and no amounts. With cost hidden the margin
// share reads "...".
TEST(QueryTotals, SharesAndOutstanding)
{
    StringMatrix m;
    m.SetColCount(6);
    m.SetRowCount(4);
    m.FixedCols = 2;
    const QStringList caps { QString(), S("行号"), S("销售金额"), S("销售毛利"), S("销售比重"), S("毛利比重") };
    for (int c = 0; c < caps.size(); ++c)
        m.SetCell(c, 0, caps[c]);
    const QStringList amounts { QStringLiteral("1"), QStringLiteral("2"), QString() };
    for (int r = 1; r <= 3; ++r) {
        m.SetCell(1, r, r < 3 ? QString::number(r) : QString());
        m.SetCell(2, r, amounts[r - 1]);
        m.SetCell(3, r, amounts[r - 1]);
    }
    ReportTotals::Compute(m, S("商品销售查询"), true, 600, 0);
    EXPECT_EQ(m.Cell(4, 1), QStringLiteral("33.33%"));
    EXPECT_EQ(m.Cell(5, 2), QStringLiteral("66.66%"));
    ReportTotals::Compute(m, S("商品销售查询"), false, 600, 0);
    EXPECT_EQ(m.Cell(5, 1), QStringLiteral("..."));

    // 到货数量 is left empty, and the totals step fills 未到货数量 as 10 - 0 = 10.
    StringMatrix o;
    o.SetColCount(5);
    o.SetRowCount(2);
    o.FixedCols = 2;
    o.SetCell(1, 0, S("行号"));
    o.SetCell(2, 0, S("订货数量"));
    o.SetCell(3, 0, S("到货数量"));
    o.SetCell(4, 0, S("未到货数量"));
    o.SetCell(1, 1, QStringLiteral("1"));
    o.SetCell(2, 1, QStringLiteral("10"));
    ReportTotals::Compute(o, S("进货订单统计"), true, 600, 0);
    EXPECT_EQ(o.Cell(4, 1), QStringLiteral("10"));

    // A quantity cell that is not a number makes Compute throw std::runtime_error.
    StringMatrix bad = o;
    bad.SetCell(3, 1, QStringLiteral("x"));
    EXPECT_THROW(ReportTotals::Compute(bad, S("进货订单统计"), true, 600, 0), std::runtime_error);
}

// A result of every kind of general rule: masks, the class label, ratios
// over empty and zero figures, names some records lack, overdue days,
// shares left empty.
struct RuleFixture {
    // Mixes "truth-" columns the fill computes, cost and margin columns the cost permission masks,
    // receivable and payable columns, a class column and a customer name.
    QList<ReadsetRow> results = { Res("", "goods.id"), Res("商品编号", "n"), Res("商品全名", "name"), Res("商品类别", "class"),
                                  Res("销售数量", "xssl"), Res("销售金额", "xsje"), Res("销售均价", "truth-"), Res("成本均价", "truth-"),
                                  Res("平均进价", "truth-"), Res("调拨均价", "truth-"), Res("不含税均价", "truth-"),
                                  Res("销售成本", "xscb"), Res("销售毛利", "xsml"), Res("毛利率(%)", "truth-"),
                                  Res("销售比重", "truth-"), Res("毛利比重", "truth-"), Res("库存金额", "kcje"), Res("应收款", "ys"),
                                  Res("应付款", "yf"), Res("期末金额", "qm"), Res("超期天数", "truth-"), Res("客商全名", "khname") };
    // Twenty-one columns in the order Record lists its values; kcsl, jhje, jhsl and the others
    // after khname have no result row of their own.
    QList<Wire::Column> cols = { Col("id", I),   Col("n", T),    Col("name", T), Col("class", T), Col("xssl", F),   Col("xsje", F),
                                 Col("xscb", F), Col("xsml", F), Col("kcje", F), Col("ys", F),    Col("yf", F),     Col("qm", F),
                                 Col("khname", T), Col("kcsl", F), Col("jhje", F), Col("jhsl", I), Col("dbje", F),  Col("dbsl", F),
                                 Col("bhsje", F), Col("bhssl", F), Col("ysrq", T) };
    // Record i; named false: without its goods name, so skipped.
    static QVariantList Record(int i, bool named)
    {
        // Each figure follows i + k: a multiple of 5 gives null, else a multiple of 7 gives 0.0,
        // else (i + k) * 12.345. For i = 3, k = 2 gives null, k = 4 gives 0.0 and k = 1 gives
        // 49.38.
        auto fig = [i](int k) { return (i + k) % 5 == 0 ? QVariant() : (i + k) % 7 == 0 ? QVariant(0.0) : QVariant((i + k) * 12.345); };
        // The customer name is null when i % 11 == 3 and the date when i % 4 == 0; jhsl is i % 3,
        // so every third record has 0 there.
        return { QVariant(qlonglong(i)), QVariant(QStringLiteral("G%1").arg(i)), named ? QVariant(S("镜片")) : QVariant(QString()),
                 QVariant(S("/镜片")), fig(1), fig(2), fig(3), fig(4), fig(5), fig(6), fig(7), fig(8),
                 i % 11 == 3 ? QVariant() : QVariant(S("客户")), fig(9), fig(10), QVariant(qlonglong(i % 3)), fig(11), fig(12),
                 fig(13), fig(14), i % 4 == 0 ? QVariant() : QVariant(QStringLiteral("2024-0%1-1%2").arg(1 + i % 9).arg(i % 10)) };
    }
    // canSeeReceivables is the opposite of cost and canSeePayables equals it, so each pass hides
    // one of the two. The business date is fixed so overdue days come out alike in every fill.
    Grid Made(const char* report, bool cost) const
    {
        Grid g;
        g.rows = results;
        g.ctx.report = S(report);
        g.ctx.canSeeCost = cost;
        g.ctx.canSeeReceivables = !cost;
        g.ctx.canSeePayables = cost;
        g.ctx.businessDate = QStringLiteral("2024-12-31");
        g.Header();
        return g;
    }
};

// Checks the shape first so the cell loop never reads past the smaller matrix; the message names
// the first differing cell.
void ExpectSameCells(const StringMatrix& a, const StringMatrix& b, const std::string& what)
{
    ASSERT_EQ(a.RowCount(), b.RowCount()) << what;
    ASSERT_EQ(a.ColCount(), b.ColCount()) << what;
    for (int r = 0; r < a.RowCount(); ++r)
        for (int c = 0; c < a.ColCount(); ++c)
            ASSERT_EQ(a.Cell(c, r), b.Cell(c, r)) << what << " row " << r << " column " << c;
}

const char* const kRuleReports[] = { "商品销售查询", "库存查询", "进销存变动表", "应收应付查询", "应收单据查询", "现金银行回款统计" };

// The general rules decided once per column fill every cell as deciding
// them for each cell does.
TEST(QueryGrid, ColumnPlansFillAsTheRulesPerCell)
{
    // Twenty-four records; those with i % 9 == 4 (4, 13 and 22) have no name and are skipped.
    const RuleFixture fx;
    QList<QVariantList> recs;
    for (int i = 0; i < 24; ++i)
        recs.append(RuleFixture::Record(i, i % 9 != 4));
    for (const char* report : kRuleReports)
        for (const bool cost : { true, false })
            for (const char* cls : { "", "/镜片/单光" }) {
                StringMatrix filled[2];
                for (const bool plans : { true, false }) {
                    Grid g = fx.Made(report, cost);
                    // The switch holds for the whole fill and is set back to true right after, so
                    // later fills run with plans on.
                    SetColumnPlans(plans);
                    g.Fill(fx.cols, recs, S(cls));
                    SetColumnPlans(true);
                    // Slot 0 holds the planned fill and slot 1 the per-cell one it must match.
                    filled[plans ? 0 : 1] = g.m;
                }
                ExpectSameCells(filled[0], filled[1], std::string(report) + " cost " + (cost ? "1" : "0") + " class " + cls);
            }
}

// Batches large enough to be written by several threads come out as the
// fill record by record writes them: each record in its row after the
// skipped ones, a second batch going on where the first stopped, a skipped
// last record leaving its row empty, the row count and every cell alike.
TEST(QueryGrid, ParallelFillWritesWhatTheRecordByRecordFillWrites)
{
    const RuleFixture fx;
    QList<QVariantList> first, second;
    // The first batch skips i % 9 == 4 and i % 1000 == 7, 505 records; the second skips i % 13 ==
    // 5 and its last record, 324. That leaves 3995 + 3876 = 7871 written, rows 1 to 7871. Ids of
    // the second start at 5000.
    for (int i = 0; i < 4500; ++i)
        first.append(RuleFixture::Record(i, i % 9 != 4 && i % 1000 != 7));
    for (int i = 0; i < 4200; ++i)
        second.append(RuleFixture::Record(5000 + i, i % 13 != 5 && i != 4199));
    for (const char* report : kRuleReports)
        for (const bool cost : { true, false }) {
            StringMatrix filled[2];
            int written[2] = { 0, 0 };
            for (const bool parallel : { true, false }) {
                Grid g = fx.Made(report, cost);
                // What a run before left in the rows, the row the skipped last record used among them.
                g.m.SetRowCount(9000);
                for (int r = 7000; r < 9000; ++r)
                    for (int c = 0; c < g.m.ColCount(); ++c)
                        g.m.SetCell(c, r, QStringLiteral("old"));
                SetParallelFill(parallel);
                Filler f(g.m, g.rows, g.ctx, QString(), &g.fillRow);
                f.SetColumns(fx.cols);
                // Both batches go through one Filler, so the second goes on at the row where the
                // first stopped; -1 is passed as the count.
                f.Add(first, -1);
                f.Add(second, -1);
                f.Finish();
                SetParallelFill(true);
                filled[parallel ? 0 : 1] = g.m;
                // Written() is compared too, so both modes must count the same records.
                written[parallel ? 0 : 1] = f.Written();
            }
            EXPECT_EQ(written[0], written[1]) << report;
            ExpectSameCells(filled[0], filled[1], std::string(report) + " cost " + (cost ? "1" : "0"));
        }
}

// A result of the reports with rules of their own: the day books with
// documents of several lines and every document type they tell apart, the
// transfer book, prices, commission, points, the fitting records, follow-up
// days, attendance, batch tracking and the sales cost; names some records
// lack. Every column reads a field unless a class is shown.
struct OwnRuleFixture {
    // The store columns are read through ctx.storeNames and 早班迟到 through ctx.attendance, both set
    // in Made.
    QList<ReadsetRow> results = { Res("", "maincheck.id"), Res("单据编号", "number"), Res("单据名称", "djtype"), Res("客商全名", "khname"),
                                  Res("商品编号", "gnumber"), Res("商品全名", "gname"), Res("数量", "sl"), Res("价格", "price"),
                                  Res("金额", "je"), Res("成交金额", "cjmoney"), Res("收付金额", "sfmoney"), Res("应收金额", "ysje"),
                                  Res("应付金额", "yfje"), Res("收款帐户", "zh"), Res("发货仓库", "chstoreid"), Res("收货仓库", "jhstoreid"),
                                  Res("进销差价", "truth-"), Res("提成", "truth-"), Res("积分变化", "jfchange"), Res("使用天数", "truth-"),
                                  Res("早班迟到", "truth-"), Res("出库数量", "ck"), Res("入库数量", "rk"), Res("实收金额", "ss"),
                                  Res("商品类别", "class"), Res("库存金额", "kcje"), Res("职员名称", "agent") };
    // Thirty-four columns in the order Record lists its values; those after 职员名称's agent field
    // have no result row of their own.
    QList<Wire::Column> cols = { Col("id", I),       Col("number", T),   Col("djtype", T),    Col("khname", T),  Col("gnumber", T),
                                 Col("gname", T),    Col("sl", F),       Col("price", F),     Col("je", F),      Col("cjmoney", F),
                                 Col("sfmoney", F),  Col("ysje", F),     Col("yfje", F),      Col("zh", T),      Col("chstoreid", I),
                                 Col("jhstoreid", I), Col("jfchange", F), Col("ck", F),       Col("rk", F),      Col("ss", F),
                                 Col("class", T),    Col("kcje", F),     Col("agent", T),     Col("storeid", I), Col("lsprice", F),
                                 Col("jhprice", F),  Col("xsje", F),     Col("khid", I),      Col("customerid", I),
                                 Col("jsrjfchange", F), Col("pjrq", T),  Col("cknumber", F),  Col("rknumber", F), Col("xssl", F) };
    // Line i of document doc; named false: without its customer name.
    static QVariantList Record(int i, int doc, bool named)
    {
        // The type cycles with doc % 7 over these seven, so each type recurs through the run.
        static const char* const types[] = { "零售单", "收款单", "付款单", "销售退货单", "进货退货单", "进货单", "批发单" };
        // The same pattern as the general fixture shifted by -40, so small figures come out
        // negative: i + k = 3 gives 37.035 - 40 = -2.965.
        auto fig = [i](int k) { return (i + k) % 5 == 0 ? QVariant() : (i + k) % 7 == 0 ? QVariant(0.0) : QVariant((i + k) * 12.345 - 40); };
        // The goods name is empty when i % 17 == 4 and the agent null when i % 23 == 9. jhstoreid
        // is 1 + doc % 3 and so reaches 3, which storeNames in Made does not list.
        return { QVariant(qlonglong(doc)), QVariant(QStringLiteral("X%1").arg(doc)), QVariant(S(types[doc % 7])),
                 named ? QVariant(S("客户")) : QVariant(QString()), QVariant(QStringLiteral("G%1").arg(i % 50)),
                 i % 17 == 4 ? QVariant(QString()) : QVariant(S("镜片")), fig(1), fig(2), fig(3), fig(4), fig(5), fig(6), fig(7),
                 QVariant(S("现金")), QVariant(qlonglong(1 + i % 2)), QVariant(qlonglong(1 + doc % 3)), fig(8), fig(9), fig(10), fig(11),
                 QVariant(S("/镜片")), fig(12), i % 23 == 9 ? QVariant() : QVariant(S("张三")), QVariant(qlonglong(1 + doc % 2)),
                 fig(13), fig(14), fig(15), QVariant(qlonglong(i % 4)), QVariant(qlonglong(i % 3)), fig(16),
                 QVariant(QStringLiteral("2024-0%1-1%2").arg(1 + i % 9).arg(i % 10)), fig(17), fig(18), fig(19) };
    }
    // Documents of one to three lines, from document first on.
    static QList<QVariantList> Records(int count, int first)
    {
        // Document doc gets doc % 3 + 1 lines, so from document 1 they run 2, 3, 1, 2, ... until
        // count records. A line has no customer name when (i + doc) % 11 == 3, with i counting
        // records across documents.
        QList<QVariantList> recs;
        for (int i = 0, doc = first; i < count; ++doc)
            for (int line = 0; line <= doc % 3 && i < count; ++line, ++i)
                recs.append(Record(i, doc, (i + doc) % 11 != 3));
        return recs;
    }
    // The commission target and rate are passed as text, and stores 1 and 2 get names. Attendance
    // gives 早班迟到 the values 3 and 5 for keys 1 and 2.
    Grid Made(const char* report, bool cost) const
    {
        Grid g;
        g.rows = results;
        g.ctx.report = S(report);
        g.ctx.canSeeCost = cost;
        g.ctx.businessDate = QStringLiteral("2024-12-31");
        g.ctx.commissionTarget = QStringLiteral("100");
        g.ctx.commissionRate = QStringLiteral("5");
        g.ctx.storeNames = { { QStringLiteral("1"), S("总店") }, { QStringLiteral("2"), S("分店") } };
        g.ctx.attendance = { { S("早班迟到"), { { QStringLiteral("1"), QStringLiteral("3") }, { QStringLiteral("2"), QStringLiteral("5") } } } };
        g.Header();
        return g;
    }
};

// The reports with rules of their own fill every cell alike whether their
// rules are decided per column or for each cell, and whether large batches
// are written by several threads or record by record: the further lines of
// a document across the batches, skipped records, the rows a run before
// left, the row count and every cell.
TEST(QueryGrid, OwnRulesPlannedFillAsTheRulesPerCell)
{
    const OwnRuleFixture fx;
    // The second batch goes on with the document the first ended in.
    const QList<QVariantList> all = OwnRuleFixture::Records(8700, 1);
    qsizetype split = 4500;
    // Moves the split on while the records either side belong to different documents, so both
    // sides end up sharing a document id and the second batch begins mid-document.
    while (all[split - 1][0] != all[split][0])
        ++split;
    const QList<QVariantList> first = all.mid(0, split), second = all.mid(split);
    const char* const reports[] = { "销售流水帐查询", "进货流水帐查询", "调拨流水帐查询", "商品价格查询", "职员提成查询", "积分变化查询",
                                    "配镜记录查询", "回访客户查询", "迟到早退查询", "商品批号跟踪查询", "销售成本查询" };
    for (const char* report : reports)
        for (const bool cost : { true, false })
            for (const char* cls : { "", "/镜片/单光" }) {
                const std::string what = std::string(report) + " cost " + (cost ? "1" : "0") + " class " + cls;
                struct Way {
                    bool plans, parallel;
                };
                StringMatrix filled[3];
                int written[3] = { 0, 0, 0 };
                // Way 0, per-cell and record by record, is the reference; way 1 adds column plans
                // and way 2 also writes in parallel.
                const Way ways[3] = { { false, false }, { true, false }, { true, true } };
                for (int w = 0; w < 3; ++w) {
                    Grid g = fx.Made(report, cost);
                    g.m.SetRowCount(9000);
                    for (int r = 7000; r < 9000; ++r)
                        for (int c = 0; c < g.m.ColCount(); ++c)
                            g.m.SetCell(c, r, QStringLiteral("old"));
                    // Both switches are set back to true after each fill.
                    SetColumnPlans(ways[w].plans);
                    SetParallelFill(ways[w].parallel);
                    Filler f(g.m, g.rows, g.ctx, S(cls), &g.fillRow);
                    f.SetColumns(fx.cols);
                    f.Add(first, -1);
                    f.Add(second, -1);
                    f.Finish();
                    SetColumnPlans(true);
                    SetParallelFill(true);
                    filled[w] = g.m;
                    written[w] = f.Written();
                }
                // Ways 1 and 2 must match way 0 in records written, row count and every cell.
                EXPECT_EQ(written[1], written[0]) << what;
                EXPECT_EQ(written[2], written[0]) << what;
                ExpectSameCells(filled[1], filled[0], what + " planned");
                ExpectSameCells(filled[2], filled[0], what + " in parallel");
            }
}

} // namespace
