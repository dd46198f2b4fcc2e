// The shared rules of the report actions over a grid's text: keys, columns
// by caption, the where part of a batch, the statements, the rerun choice
// and the condition copy into a detail report.
#include "reports/framework/reportconventions.h"

#include "numtext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace ReportConventions;

namespace {

// Every literal in these tests holds Chinese captions or SQL, so it goes through fromUtf8 rather
// than the Latin-1 conversion a plain const char* would get.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// Columns: key, 行号, then the captions; rows of keys (and cells).
StringMatrix Grid(const QStringList& captions, const QList<QStringList>& rows, int extraRows = 2)
{
    // The matrix is laid out with row 0 as the header, column 0 as the key column with an empty
    // caption, column 1 captioned 行号 and the captions from column 2 on. extraRows empty rows
    // follow the data, so ranges past the data can be tested: four rows with two extra make seven
    // rows in all.
    StringMatrix m;
    m.SetColCount(2 + captions.size());
    m.SetRowCount(1 + rows.size() + extraRows);
    // The key and row-number columns are the fixed ones, so the captioned columns start at 2.
    m.FixedCols = 2;
    m.SetCell(1, 0, S("行号"));
    for (int c = 0; c < captions.size(); ++c)
        m.SetCell(2 + c, 0, captions.at(c));
    // A row's first value is its key, stored in column 0. Later values skip column 1, so the 行号
    // cells stay empty: { "1", "10", "g1", "11" } fills columns 0, 2, 3 and 4.
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size(); ++c)
            m.SetCell(c == 0 ? 0 : c + 1, r + 1, rows.at(r).at(c));
    return m;
}

} // namespace

TEST(ReportConventions, SelectionWhere)
{
    // Row 3 has an empty key, and rows 5 and 6 are the two empty extra rows.
    const StringMatrix m = Grid({ S("商品全名") }, { { "7", "A" }, { "9", "B" }, { "", "" }, { "11", "C" } });
    const QString single = S("select goods.id,goods.name from goods where goods.class like '%/镜架%'");
    // Each case gives a selected row range, the query run last, the table the statement targets
    // and the expected where text, with its leading blank.
    struct Case {
        const char* name;
        RowRange range;
        QString lastWhere;
        QString table;
        QString expected;
    } cases[] = {
        { "two rows", { 1, 2 }, single, "goods", " where id=7 or id=9" },
        { "past the data stops at the first empty key", { 1, 6 }, single, "goods", " where id=7 or id=9" },
        { "one row: the last query's where part", { 2, 2 }, single, "goods", S(" where goods.class like '%/镜架%'") },
        { "one row without where: whole table", { 1, 1 }, "select goods.id from goods", "goods", "" },
        { "one row over two tables: the same rows by id", { 1, 1 },
          "select goods.id from goods,storegoods where storegoods.goodsid=goods.id and storegoods.kcnumber>0", "goods",
          " where goods.id in (select goods.id from goods,storegoods where storegoods.goodsid=goods.id and storegoods.kcnumber>0)" },
        { "one row over a join", { 1, 1 }, "select goods.id from goods left join goodsclass on goods.class=goodsclass.name where goods.id>0",
          "goods", " where goods.id in (select goods.id from goods left join goodsclass on goods.class=goodsclass.name where goods.id>0)" },
    };
    // Several rows give an id list built from their keys. One row reuses the last query's
    // condition: as a plain where part over a single table, as nothing without a where, or as an
    // id subquery over a comma list or a join.
    for (const Case& c : cases)
        EXPECT_EQ(SelectionWhere(m, c.range, c.lastWhere, c.table), c.expected) << c.name;
}

TEST(ReportConventions, FromTables)
{
    // The alias s is dropped. The comma list comes back last name first, while a join keeps the
    // from table first.
    EXPECT_EQ(FromTables(S("select a.id from goods,storegoods s where x")), QStringList({ "storegoods", "goods" }));
    EXPECT_EQ(FromTables(S("select id from goods")), QStringList({ "goods" }));
    EXPECT_EQ(FromTables(S("select id from goods left join store on store.id=goods.id where 1")), QStringList({ "goods", "store" }));
}

TEST(ReportConventions, FindResultColumnAndRows)
{
    // 零售价 captions columns 2 and 4, and 商品编号 captions column 3. Row 3 is an empty extra row.
    const StringMatrix m = Grid({ S("零售价"), S("商品编号"), S("零售价") }, { { "1", "10", "g1", "11" }, { "2", "20", "G2", "21" } });
    // A repeated caption resolves to its last column by default and to its first with true. A
    // missing caption gives 0.
    EXPECT_EQ(FindResultColumn(m, S("零售价")), 4);
    EXPECT_EQ(FindResultColumn(m, S("零售价"), true), 2);
    EXPECT_EQ(FindResultColumn(m, S("批发价")), 0);
    EXPECT_EQ(ColumnsCaptioned(m, S("零售价")), QList<int>({ 2, 4 }));
    // Only rows with a key count as data rows, so the extra row 3 is left out and has an empty
    // key.
    EXPECT_EQ(AllDataRows(m), QList<int>({ 1, 2 }));
    EXPECT_EQ(RowKey(m, 3), QString());
    // The cell match ignores case, so g2 finds G2 in row 2. No match gives 0.
    EXPECT_EQ(FindRowByCell(m, 3, S("g2")), 2);
    EXPECT_EQ(FindRowByCell(m, 3, S("G9")), 0);
}

TEST(ReportConventions, KeyedStatementsChunkTheKeys)
{
    QStringList keys;
    for (int i = 1; i <= 5; ++i)
        keys << QString::number(i);
    // Five keys in chunks of two give three statements holding 2, 2 and 1 keys, each key list
    // appended as an in clause.
    EXPECT_EQ(KeyedStatements(S("update storegoods set ifcheck='√'"), keys, 2),
              QStringList({ S("update storegoods set ifcheck='√' where id in (1,2)"), S("update storegoods set ifcheck='√' where id in (3,4)"),
                            S("update storegoods set ifcheck='√' where id in (5)") }));
    // A quote inside the key is doubled and the whole key is quoted.
    EXPECT_EQ(KeyLiteral(S("x'1")), S("'x''1'"));
}

TEST(ReportConventions, NumbersCutToCentsWithoutBinaryNoise)
{
    struct Case {
        double value;
        const char* cut;
    } cases[] = { { 1.15 * 2, "2.3" }, { 10.0 / 3, "3.33" }, { 20.0 / 3, "6.66" }, { -10.0 / 3, "-3.33" }, { 0.1 + 0.2, "0.3" }, { 5, "5" } };
    for (const Case& c : cases)
        EXPECT_EQ(CutCents(c.value), QString::fromLatin1(c.cut)) << c.value;
    // 0.9 * 1.1 carries a residue in its last binary digits, which the general text drops to give
    // 0.99. StatementNumber trims the blanks and the trailing zero.
    EXPECT_EQ(GeneralNumber(0.9 * 1.1), S("0.99"));
    EXPECT_EQ(StatementNumber(S(" 12.50")), S("12.5"));
}

TEST(ReportConventions, GeneralNumberWritesWhatTheGeneralFormatWrites)
{
    // The plain decimals written straight and every other value: the text
    // is the general 15-digit text in each case.
    const double edges[] = { 0, -0.0, 1, -1, 0.1, 0.1 + 0.2, 0.3, 1.15 * 2, 10.239, -10.239, 0.0001, 0.00015, 0.00001, 1e-5, 0.0009999,
                             999999999999999, -999999999999999, 999999999999999.9, 1e15, 123456789012345.6, 99999999999999.99, 100000,
                             1e14, 12345.6789, 12345.67891, 2.5e-4, 4503599627370497.0, 1.0 / 3, 2.0 / 3, 1e300, -1e-300, 0.05, 0.005,
                             1234567.8, 0.9 * 1.1, 110.239, 10.239 + 100, 10.239 + 1e6, std::nan(""), INFINITY };
    for (const double v : edges)
        EXPECT_EQ(GeneralNumber(v), NumberText(v)) << v;
    // Amounts of a ledger: cents, tenths of cents, running sums with their
    // binary noise, and random doubles.
    std::mt19937_64 random(7);
    std::uniform_int_distribution<long long> cents(-100000000000LL, 100000000000LL);
    std::uniform_real_distribution<double> any(-1e7, 1e7);
    double sum = 10.239;
    // 200000 rounds of four values each, with ASSERT_EQ stopping at the first mismatch instead of
    // reporting thousands.
    for (int i = 0; i < 200000; ++i) {
        // Odd rounds divide by 100 and even rounds by 10000, so a draw of 12345 becomes 123.45 or
        // 1.2345. The running sum keeps adding a thousandth of each amount to collect binary
        // noise.
        const double amount = double(cents(random)) / (i % 2 ? 100 : 10000);
        sum += amount / 1000;
        for (const double v : { amount, sum, any(random), double(cents(random)) })
            ASSERT_EQ(GeneralNumber(v), NumberText(v)) << v;
    }
}

TEST(ReportConventions, RerunChoiceByMode)
{
    // The first report name stands for an ordinary report and the second for the one that can be
    // rerun as computed.
    const QString plain = S("全部仓库上下限设置"), computed = S("进销存变动表");
    // Each case gives the variant, the mode text, the report, whether the computed rerun is
    // offered, and the kind expected.
    struct Case {
        RerunVariant variant;
        const char* mode;
        QString report;
        bool withComputed;
        RerunKind expected;
    } cases[] = {
        { RerunVariant::AllModes, "常用一般查询", plain, false, RerunKind::StandardGeneral },
        { RerunVariant::AllModes, "常用按类查询", plain, false, RerunKind::StandardByClass },
        { RerunVariant::AllModes, "自定义一般查询", plain, false, RerunKind::CustomGeneral },
        { RerunVariant::AllModes, "自定义按类查询", plain, false, RerunKind::CustomByClass },
        { RerunVariant::GeneralModes, "常用按类查询", plain, true, RerunKind::None },
        { RerunVariant::GeneralModes, "自定义按类查询", plain, true, RerunKind::None },
        { RerunVariant::GeneralModes, "常用一般查询", computed, true, RerunKind::ComputedGeneral },
        { RerunVariant::GeneralModes, "常用一般查询", computed, false, RerunKind::StandardGeneral },
        { RerunVariant::GeneralModes, "自定义一般查询", computed, true, RerunKind::CustomGeneral },
        { RerunVariant::StandardOnly, "自定义一般查询", plain, false, RerunKind::None },
        { RerunVariant::StandardOnly, "常用一般查询", plain, false, RerunKind::StandardGeneral },
        { RerunVariant::ForcedStandard, "自定义按类查询", plain, false, RerunKind::StandardGeneral },
    };
    // AllModes maps every mode to its kind. GeneralModes refuses the by-class modes and picks
    // ComputedGeneral only for the standard general mode with computed on. StandardOnly refuses
    // custom modes, and ForcedStandard turns any mode into StandardGeneral.
    for (const Case& c : cases)
        EXPECT_EQ(int(RerunChoice(c.variant, S(c.mode), c.report, c.withComputed)), int(c.expected)) << c.mode << " " << c.report.toStdString();
}

TEST(ReportConventions, CarryConditionsToDetailVariants)
{
    // Every case needs the original three conditions, because CarryConditionsToDetail rewrites the
    // list it is given.
    const auto rows = [] {
        return QList<DetailCondition> { { S("起始日期"), S("old1") }, { S("商品全名"), S("old2") }, { S("分店仓库"), S("old3") } };
    };
    CarryInput in;
    in.parentRows = { { S("起始日期"), S("2024-01-01") }, { S("分店仓库"), S("总店") } };
    // headers and cells line up by column: key 5, row number 1, 商品全名 in columns 2 and 4, and an
    // empty 分店仓库 cell in column 3.
    in.headers = { "", S("行号"), S("商品全名"), S("分店仓库"), S("商品全名") };
    in.cells = { "5", "1", S("镜架A"), "", S("镜架B") };

    struct Case {
        const char* name;
        int flags;
        bool done;
        QStringList contents;
    } cases[] = {
        // The last matching column wins; an empty cell empties the condition.
        { "copying", CarryCopy, true, { "2024-01-01", S("镜架B"), "" } },
        { "clearing", CarryClear, true, { "", S("镜架B"), "" } },
        { "first column only", CarryClear | CarryFirstOnly, true, { "", S("镜架A"), "" } },
        // The empty 分店仓库 cell ends it; rows before keep their values.
        { "stopping", CarryCopy | CarryStop, false, { "2024-01-01", S("镜架B"), S("总店") } },
    };
    for (const Case& c : cases) {
        // A fresh list for each case.
        QList<DetailCondition> r = rows();
        // The return value tells whether the carry ran to the end. Only the stopping case returns
        // false.
        EXPECT_EQ(CarryConditionsToDetail(r, in, c.flags), c.done) << c.name;
        QStringList got;
        for (const DetailCondition& d : r)
            got << d.content;
        EXPECT_EQ(got, c.contents) << c.name;
    }
    // Copying is located without regard to case; presets come before cells.
    QList<DetailCondition> r { { S("abc"), "" }, { S("价格方式"), "" } };
    CarryInput named;
    named.parentRows = { { S("ABC"), S("x") } };
    named.presets = { { S("价格方式"), S("零售价") } };
    // 价格方式 is absent from the grid and is filled from the presets, while abc takes the parent's
    // ABC value.
    EXPECT_TRUE(CarryConditionsToDetail(r, named, CarryClear | CarryCopy));
    EXPECT_EQ(r.at(0).content, S("x"));
    EXPECT_EQ(r.at(1).content, S("零售价"));
}
