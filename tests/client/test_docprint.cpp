// Document printing without the window: amounts in capitals, the staged
// lines (grouping by name stem and price, power ranges, sorting, the
// dismantling markers) and the layout rows over a local printset.
#include "clientfixture.h"
#include "entry/docprint.h"
#include "localrows.h"
#include "printing/goodslabels.h"
#include "shell/metadata.h"

using namespace DocPrint;

namespace {
// Converts UTF-8 literals to QString so the Chinese test data compares by value with what DocPrint
// and GoodsLabels return.
QString S(const char* t) { return QString::fromUtf8(t); }
} // namespace

// Amounts arrive as text. Fractions beyond two places are cut, not rounded: "12.456" gives 肆角伍分
// and "0.999" stays 玖角玖分 instead of becoming one 元. A 零 stands for a run of zeros: "10010" is the
// 万 group 壹万, then the low group 0010 opens with zeros, so one 零 comes before 壹拾. Empty or
// non-numeric text gives 零元整, and surrounding spaces are trimmed.
TEST(MoneyToCapital, TheWholeTableAndDecimalsAFloatWouldSpoil)
{
    // Each case pairs the input text with the exact capital string expected for it.
    const struct {
        const char* amount;
        const char* capital;
    } cases[] = {
        { "", "零元整" },
        { "abc", "零元整" },
        { "0", "零元整" },
        { "0.5", "伍角" },
        { "0.05", "零伍分" },
        { "1", "壹元整" },
        { "10.5", "壹拾元伍角" },
        { "1.05", "壹元零伍分" },
        { "100", "壹佰元整" },
        { "101", "壹佰零壹元整" },
        { "10010", "壹万零壹拾元整" },
        { "100000", "壹拾万元整" },
        { "1010000", "壹佰零壹万元整" },
        { "10000005", "壹仟万零伍元整" },
        { "100000.01", "壹拾万元零壹分" },
        { "12.456", "壹拾贰元肆角伍分" },
        { "12.001", "壹拾贰元整" },
        { "100000000", "壹亿元整" },
        { "100001000", "壹亿零壹仟元整" },
        { "123456789.12", "壹亿贰仟叁佰肆拾伍万陆仟柒佰捌拾玖元壹角贰分" },
        // A 万 group of zeros writes no 万.
        { "200000300", "贰亿零叁佰元整" },
        { "300000000.09", "叁亿元零玖分" },
        { "0.999", "玖角玖分" },
        { "1234567.891", "壹佰贰拾叁万肆仟伍佰陆拾柒元捌角玖分" },
        { " 35 ", "叁拾伍元整" },
        // Outside the nine places: the count of 亿 by the same rule; a sign.
        { "1200000000", "壹拾贰亿元整" },
        { "-8.5", "负捌元伍角" },
    };
    // Streaming the amount into the failure message shows which row of the table failed.
    for (const auto& c : cases)
        EXPECT_EQ(MoneyToCapital(S(c.amount)), S(c.capital)) << c.amount;
    // CapitalDigit maps a single digit character and yields a null QString for anything else.
    // CapitalUnit maps a place value to its unit. For 10000 it gives an empty string, so its own
    // place writes no 万 here.
    EXPECT_EQ(CapitalDigit(S("7")), S("柒"));
    EXPECT_EQ(CapitalDigit(S("x")), QString());
    EXPECT_EQ(CapitalUnit(10000), QString());
    EXPECT_EQ(CapitalUnit(100000), S("拾"));
    EXPECT_EQ(CapitalUnit(100000000), S("亿"));
}

// The stem is the name up to its last full-width colon and the power part is what follows it. A
// name without a colon is returned whole by both. In the range text, negative and positive spheres
// get separate from–to spans, followed by the span of the cylinders. Each value is written with a
// sign and two decimals, so "+1.5" becomes "+1.50". A cylinder that does not parse leaves its span
// empty. When no entry parses as sphere/cylinder, the result is empty.
TEST(PrintedLines, NameStemPowerPartAndRanges)
{
    EXPECT_EQ(NameStem(S("镜片：某品牌：1.56：-1.00/-0.50")), S("镜片：某品牌：1.56"));
    EXPECT_EQ(PowerPart(S("镜片：某品牌：1.56：-1.00/-0.50")), S("-1.00/-0.50"));
    EXPECT_EQ(NameStem(S("镜架A")), S("镜架A"));
    EXPECT_EQ(PowerPart(S("镜架A")), S("镜架A"));
    EXPECT_EQ(NameStem(S("镜片：-1.00/-0.50")), S("镜片"));
    EXPECT_EQ(PowerRangeText({ S("-1.00/-0.50"), S("-2.50/-0.75"), S("+0.50/-0.25") }), S("(-1.00至-2.50 +0.50至+0.50/-0.25至-0.75)"));
    EXPECT_EQ(PowerRangeText({ S("-1.00/-0.50"), S("-2.00/-0.50") }), S("(-1.00至-2.00/-0.50至-0.50)"));
    EXPECT_EQ(PowerRangeText({ S("镜架A"), S("1/2/3"), S("x1.00/y") }), QString());
    EXPECT_EQ(PowerRangeText({ S("+1.5/abc") }), S("(+1.50至+1.50/)"));
}

namespace {

// The 批发单 grid: key, 行号, 商品编号, 商品全名, 数量, 价格, 金额.
const QStringList kCaptions = { QString(), S("行号"), S("商品编号"), S("商品全名"), S("数量"), S("价格"), S("金额") };

// Builds one grid row in kCaptions order; the goods number "N"+key shows which source line a
// printed row was taken from.
QStringList Line(const char* key, const char* no, const char* name, const char* qty, const char* price, const char* amount)
{
    return { S(key), S(no), S("N") + S(key), S(name), S(qty), S(price), S(amount) };
}

} // namespace

// The trailing all-empty line is dropped. Each caption after the key column becomes one field, AB1
// to AB6. Both lenses share a stem and price 100, so they merge into one row. That row keeps the
// first line's row number and goods number and sums quantity 1+2=3 and amount 100+200=300. The
// lens table lists each power with its quantity in parentheses.
TEST(PrintedLines, GroupingByStemAndPriceWithRanges)
{
    StageInput in;
    in.entry = S("批发单录入");
    in.captions = kCaptions;
    in.lines = { Line("7", "1", "镜片：某品牌：1.56：-1.00/-0.50", "1", "100", "100"),
                 Line("8", "2", "镜片：某品牌：1.56：-2.00/-0.50", "2", "100", "200"),
                 Line("", "3", "", "", "", "") };
    in.group = true;
    Staged out = StageLines(in);
    EXPECT_EQ(out.fields, (QStringList { S("AB1"), S("AB2"), S("AB3"), S("AB4"), S("AB5"), S("AB6") }));
    ASSERT_EQ(out.rows.size(), 1);
    EXPECT_EQ(out.rows.at(0), (QStringList { S("1"), S("N7"), S("镜片：某品牌：1.56"), S("3"), S("100"), S("300") }));
    EXPECT_EQ(out.lensFields, (QStringList { S("goodsname"), S("gd") }));
    EXPECT_EQ(out.lensRows, (QList<QStringList> { { S("镜片：某品牌：1.56"), S("-1.00/-0.50(1)") }, { S("镜片：某品牌：1.56"), S("-2.00/-0.50(2)") } }));

    // With ranges on, the merged row's name is the stem followed by the PowerRangeText of its
    // members.
    in.range = true;
    out = StageLines(in);
    ASSERT_EQ(out.rows.size(), 1);
    EXPECT_EQ(out.rows.at(0).at(2), S("镜片：某品牌：1.56(-1.00至-2.00/-0.50至-0.50)"));

    // At different prices: two printed lines, each numbered by its place.
    in.lines[1][5] = S("120");
    // A merged row needs equal price as well as equal stem. Here each line is alone, and its range
    // runs from one value to the same value.
    out = StageLines(in);
    ASSERT_EQ(out.rows.size(), 2);
    EXPECT_EQ(out.rows.at(0), (QStringList { S("1"), S("N7"), S("镜片：某品牌：1.56(-1.00至-1.00/-0.50至-0.50)"), S("1"), S("100"), S("100") }));
    EXPECT_EQ(out.rows.at(1), (QStringList { S("2"), S("N8"), S("镜片：某品牌：1.56(-2.00至-2.00/-0.50至-0.50)"), S("2"), S("120"), S("200") }));

    // Without grouping the lines are copied as they stand, empty lines left out.
    in.group = in.range = false;
    // No lens table is built when grouping is off.
    out = StageLines(in);
    ASSERT_EQ(out.rows.size(), 2);
    EXPECT_EQ(out.rows.at(1).at(2), S("镜片：某品牌：1.56：-2.00/-0.50"));
    EXPECT_FALSE(out.lensTable);
}

// Stems are compared ignoring case, and the printed name is the first member's stem. Quantities
// are summed as decimals, so 0.1+0.2 prints as 0.3. The fourth line's empty quantity and amount
// add nothing. The frame 镜架A has a different stem and is numbered 2 by its place.
TEST(PrintedLines, GroupingSumsDecimalsAndComparesWithoutCase)
{
    StageInput in;
    in.entry = S("批发单录入");
    in.captions = kCaptions;
    in.lines = { Line("1", "1", "Lens：A：+1.00/-0.25", "0.1", "10", "1"), Line("2", "2", "lens：a：+1.25/-0.25", "0.2", "10", "2"),
                 Line("3", "3", "镜架A", "1", "150", "150"), Line("4", "4", "LENS：A：+1.50/-0.25", "", "10", "") };
    in.group = true;
    const Staged out = StageLines(in);
    ASSERT_EQ(out.rows.size(), 2);
    EXPECT_EQ(out.rows.at(0), (QStringList { S("1"), S("N1"), S("Lens：A"), S("0.3"), S("10"), S("3") }));
    EXPECT_EQ(out.rows.at(1), (QStringList { S("2"), S("N3"), S("镜架A"), S("1"), S("150"), S("150") }));
}

// Sorting orders rows by name but keeps each line's original row number and goods number.
TEST(PrintedLines, SortingKeepsTheNumbersAndDismantlingHasItsMarkers)
{
    StageInput in;
    in.entry = S("批发单录入");
    in.captions = kCaptions;
    in.lines = { Line("1", "1", "镜架C", "1", "1", "1"), Line("2", "2", "镜架A", "1", "1", "1"), Line("3", "3", "镜架B", "1", "1", "1") };
    in.sort = true;
    Staged out = StageLines(in);
    ASSERT_EQ(out.rows.size(), 3);
    EXPECT_EQ(out.rows.at(0).mid(0, 3), (QStringList { S("2"), S("N2"), S("镜架A") }));
    EXPECT_EQ(out.rows.at(1).mid(0, 3), (QStringList { S("3"), S("N3"), S("镜架B") }));
    EXPECT_EQ(out.rows.at(2).mid(0, 3), (QStringList { S("1"), S("N1"), S("镜架C") }));

    // For the dismantling entry, marker rows 原材料： and 成品： go into column 1 ahead of the materials
    // and the products. The empty product line is dropped, which leaves four rows.
    in.entry = S("拆装/生产单录入");
    in.sort = false;
    in.lines = { Line("1", "1", "原料A", "2", "1", "2") };
    in.products = { Line("9", "1", "成品B", "1", "2", "2"), Line("", "", "", "", "", "") };
    out = StageLines(in);
    ASSERT_EQ(out.rows.size(), 4);
    EXPECT_EQ(out.rows.at(0).at(1), S("原材料："));
    EXPECT_EQ(out.rows.at(1).at(2), S("原料A"));
    EXPECT_EQ(out.rows.at(2).at(1), S("成品："));
    EXPECT_EQ(out.rows.at(3).at(2), S("成品B"));
}

// ---------------------------------------------------------------- layout rows

namespace {

// Db is the module's connection that holds printset. Rows selects eight printset columns of the
// retail layout under a caller's where fragment. Ordering by rowid makes the comparison check the
// order in which rows were written. The expected strings show LocalRows joining the columns with
// "|".
class DocumentLayout : public ClientFixture {
protected:
    QSqlDatabase Db() { return m_module->Dbsetdata; }
    QStringList Rows(const QString& where)
    {
        return LocalRows(Db(), QStringLiteral("select setname,ord,cfname,efname,idstring,ifp,ptype,content from printset where pname='零售单打印' and ")
                                   + where + QStringLiteral(" order by rowid"));
    }
    // Header entries carry position 上 or 下 and a value. The fourth one has both flags false and no
    // value, and no row appears for it. The runner is empty, so 操作员 falls back to operatorName.
    // cjmoney 100000.01 is written in capitals as 壹拾万元零壹分.
    LayoutInput Retail()
    {
        LayoutInput in;
        in.entry = S("零售单录入");
        in.layout = S("零售单打印");
        in.header = { { S("单据编号"), 1, S("上"), true, true, S("LS0001"), false },
                      { S("客户全名"), 2, S("上"), true, true, S("王五"), false },
                      { S("摘要"), 3, S("下"), true, true, S("第一行\n第二行"), true },
                      { S("没有控件"), 4, S("上"), false, false, QString(), false } };
        in.totals = { { S("hjnumber"), S("3") }, { S("hjmoney"), S("380") } };
        in.cjmoney = S("100000.01");
        in.cardSpend = S("50");
        in.ldsj = S("10:30:00");
        in.runner = QString();
        in.operatorName = S("超级用户");
        in.captions = { QString(), S("行号"), S("商品编号"), S("商品全名"), S("数量"), S("价格"), S("金额") };
        in.company = { { S("单位全名"), S("明亮眼镜店") }, { S("单位电话"), S("010-1234") } };
        return in;
    }
};

} // namespace

// UpdateLayout returns the multi-line 摘要 split into its lines. The totals produce 合计数量, 合计金额 and
// the capital 叁佰捌拾元整 for 380. 成交金额大写 and 录单时间 are written with ifp false. In 表格, 行号 gets ord 0 and
// every other column gets its caption index. 打印时间 is the only foot row written off.
TEST_F(DocumentLayout, FirstPrintWritesEveryKindOfRow)
{
    // The seeded layout is replaced by an empty one to see every appended row.
    FormMetadata::RunLocal(Db(), QStringLiteral("delete from printset where pname='零售单打印'"));
    const QStringList memo = UpdateLayout(Db(), Retail());
    EXPECT_EQ(memo, (QStringList { S("第一行"), S("第二行") }));
    EXPECT_EQ(Rows(QStringLiteral("setname in ('上部','下部') and ptype<>'名+行'")),
              (QStringList { S("上部|1|单据编号||单据编号|true|名+值|LS0001"), S("上部|2|客户全名||客户全名|true|名+值|王五"),
                             S("下部|3|摘要||摘要|true|名+多行|第一行\n第二行"), S("下部|1|合计数量||合计数量|true|名+值|3"),
                             S("下部|2|合计金额||合计金额|true|名+值|380"), S("下部|3|合计金额大写||合计金额大写|true|名+值|叁佰捌拾元整"),
                             S("下部|5|成交金额大写||成交金额大写|false|名+值|壹拾万元零壹分"), S("下部|5|储值卡抵扣||储值卡抵扣|true|名+值|50"),
                             S("上部|0|录单时间||录单时间|false|名+值|10:30:00") }));
    EXPECT_EQ(Rows(QStringLiteral("setname='表格'")),
              (QStringList { S("表格|0|行号|AB1|AB1|true||"), S("表格|2|商品编号|AB2|AB2|true||"), S("表格|3|商品全名|AB3|AB3|true||"),
                             S("表格|4|数量|AB4|AB4|true||"), S("表格|5|价格|AB5|AB5|true||"), S("表格|6|金额|AB6|AB6|true||") }));
    EXPECT_EQ(Rows(QStringLiteral("setname='表尾'")),
              (QStringList { S("表尾|1|操作员||操作员|true|名+值|超级用户"), S("表尾|2|公司全称||公司全称|true|名+值|明亮眼镜店"),
                             S("表尾|3|公司电话||公司电话|true|名+值|010-1234"), S("表尾|4|打印日期||打印日期|true|打印日期|"),
                             S("表尾|5|打印时间||打印时间|false|打印时间|"), S("表尾|6|页号||页号|true|页号|") }));
    // A newly written total row gets both width and left position 70.
    EXPECT_EQ(LocalRows(Db(), QStringLiteral("select width,lft from printset where pname='零售单打印' and cfname='合计数量'")), QStringList { S("70|70") });
}

// Between the two prints the user's own edits must survive while the fields and columns are
// brought in line with the new input.
TEST_F(DocumentLayout, RemovedFieldsAndColumnsBetweenTwoPrints)
{
    FormMetadata::RunLocal(Db(), QStringLiteral("delete from printset where pname='零售单打印'"));
    LayoutInput in = Retail();
    UpdateLayout(Db(), in);
    // The user moves the customer and switches the price column off; a
    // user's own 名+行 item and the page foot stay whatever happens.
    FormMetadata::RunLocal(Db(), QStringLiteral("update printset set lft=40, ifp='false' where pname='零售单打印' and cfname='价格'"));
    FormMetadata::RunLocal(Db(), QStringLiteral("insert into printset (pname,setname,cfname,idstring,ptype,ifp) values ('零售单打印','下部','备注行','备注行','名+行','true')"));
    in.header.removeAt(1);            // 客户全名 no longer shown
    in.captions.removeAt(5);          // nor 价格
    in.captions << S("折扣");          // a new column
    in.company.clear();               // the company details are gone from systemset
    in.runner = S("张三");
    // The second print deletes the dropped header field. The user-disabled 价格 column keeps ifp
    // false and lft 40, but its idstring becomes the caption. 金额 moves down to AB5 and the new 折扣
    // column takes AB6. The user's 名+行 row is left alone. The company row keeps the value from the
    // first print, and a non-empty runner replaces the operator name.
    UpdateLayout(Db(), in);
    EXPECT_TRUE(Rows(QStringLiteral("cfname='客户全名'")).isEmpty());
    EXPECT_EQ(Rows(QStringLiteral("cfname='价格'")), QStringList { S("表格|5|价格|AB5|价格|false||") });
    EXPECT_EQ(Rows(QStringLiteral("cfname='金额'")), QStringList { S("表格|6|金额|AB5|AB5|true||") });
    EXPECT_EQ(Rows(QStringLiteral("cfname='折扣'")), QStringList { S("表格|6|折扣|AB6|AB6|true||") });
    EXPECT_EQ(Rows(QStringLiteral("cfname='备注行'")).size(), 1);
    EXPECT_EQ(Rows(QStringLiteral("cfname='公司全称'")), QStringList { S("表尾|2|公司全称||公司全称|true|名+值|明亮眼镜店") });
    EXPECT_EQ(Rows(QStringLiteral("cfname='操作员'")), QStringList { S("表尾|1|操作员||操作员|true|名+值|张三") });
    EXPECT_EQ(LocalRows(Db(), QStringLiteral("select lft from printset where pname='零售单打印' and cfname='价格'")), QStringList { S("40") });
}

// The seeded layout is not deleted here. The extra totals hjnumber1 and hjmoney1 give the inbound
// rows, and 合计数量 is captioned 合计出库数量. Grouping adds a 光度明细 row.
TEST_F(DocumentLayout, DismantlingInspectionAndGroupingRows)
{
    LayoutInput in = Retail();
    in.entry = S("拆装/生产单录入");
    in.layout = S("拆装/生产单打印");
    in.totals = { { S("hjnumber"), S("2") }, { S("hjmoney"), S("20") }, { S("hjnumber1"), S("1") }, { S("hjmoney1"), S("20") } };
    in.group = true;
    UpdateLayout(Db(), in);
    // The layout name is passed in because this test checks two layouts.
    auto rows = [&](const QString& pname, const QString& where) {
        return LocalRows(Db(), QStringLiteral("select cfname,idstring from printset where pname='") + pname + QStringLiteral("' and ") + where
                                   + QStringLiteral(" order by rowid"));
    };
    EXPECT_EQ(rows(S("拆装/生产单打印"), S("setname='下部' and ptype='名+值'")),
              (QStringList { S("合计出库数量|合计数量"), S("合计入库数量|合计入库数量"), S("合计入库金额|合计入库金额") }));
    EXPECT_EQ(rows(S("拆装/生产单打印"), S("cfname='光度明细'")), QStringList { S("光度明细|光度明细") });

    in.entry = S("加工检测单录入");
    in.layout = S("加工检测单打印");
    in.totals = { { S("hjnumber"), S("2") }, { S("hjmoney"), S("20") } };
    in.group = false;
    // The inspection entry writes no grid columns and no 下部 rows except 名+多行 ones.
    UpdateLayout(Db(), in);
    EXPECT_TRUE(rows(S("加工检测单打印"), S("(setname='表格' or (setname='下部' and ptype<>'名+多行'))")).isEmpty());
}

// The results match the EAN weighting. For 9638507 the weights 3,1,3,1,3,1,3 give
// 27+6+9+8+15+0+21=86, and 10−6 gives 4. A length other than 7 or 12 digits gives −1.
TEST(GoodsLabelNumbers, CheckDigitsAndTheRenumberingPass)
{
    EXPECT_EQ(GoodsLabels::CheckDigit(S("9638507")), 4);      // 96385074
    EXPECT_EQ(GoodsLabels::CheckDigit(S("400638133393")), 1); // 4006381333931
    EXPECT_EQ(GoodsLabels::CheckDigit(S("0000000")), 0);
    EXPECT_EQ(GoodsLabels::CheckDigit(S("123")), -1);

    // Short input is left-padded with zeros to 7 or 12 digits before the check digit is added:
    // "123" becomes 0000123, whose weighted sum is 14, so it is stored as 00001236. A complete
    // number with a correct check digit is accepted without being stored. A wrong check digit or
    // 14 digits gets the length refusal.
    const struct {
        const char* number;
        const char* stored; // "" nothing stored
        const char* refusal;
    } cases[] = {
        { "123", "00001236", "" },
        { "12345678901", "0123456789012", "" },
        { "", "00000000", "" },
        { "96385074", "", "" },
        { "96385075", "", "商品编码只能输入7位或12位，最后一位由系统自动生成，请保证自己输入的前7位或前12位不重码。" },
        { "4006381333931", "", "" },
        { "12345678901234", "", "商品编码只能输入7位或12位，最后一位由系统自动生成，请保证自己输入的前7位或前12位不重码。" },
        { "12A45678", "", "请使用数字进行编码。" },
        { "12345A", "", "请使用数字进行编码。" },
    };
    // Each case runs a one-row pass in which no number is taken. The stored text is row index, id,
    // ":" and number, so row 0 with id "1" prints "01:". ok holds exactly when there is no
    // refusal.
    for (const auto& c : cases) {
        QStringList stored;
        GoodsLabels::PassHooks hooks;
        hooks.taken = [](const QString&, const QString&) { return false; };
        hooks.store = [&](int row, const QString& id, const QString& number) { stored << QString::number(row) + id + S(":") + number; };
        const auto result = GoodsLabels::Renumber({ { S("1"), S(c.number) } }, hooks);
        EXPECT_EQ(result.message, S(c.refusal)) << c.number;
        EXPECT_EQ(result.ok, !*c.refusal) << c.number;
        EXPECT_EQ(stored, *c.stored ? QStringList { S("01:") + S(c.stored) } : QStringList()) << c.number;
    }

    // The pass ends at an empty id; rows before a refusal stay converted;
    // a number another goods item has stops the pass at that row.
    QStringList stored;
    GoodsLabels::PassHooks hooks;
    hooks.taken = [](const QString& id, const QString& number) { return id == S("3") && number == S("00001236"); };
    hooks.store = [&](int, const QString& id, const QString& number) { stored << id + S(":") + number; };
    // "5" becomes 00000055. An empty number with a non-empty id is still converted, to 00000000.
    // The id-3 row is refused at index 2 with the length refusal, and id 4 is never reached.
    auto result = GoodsLabels::Renumber({ { S("1"), S("5") }, { S("2"), S("") }, { S("3"), S("0000123") }, { S("4"), S("7") } }, hooks);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.row, 2);
    EXPECT_EQ(result.message, GoodsLabels::kLengthRefusal);
    EXPECT_EQ(stored, (QStringList { S("1:00000055"), S("2:00000000") }));
    stored.clear();
    // The empty id at index 1 ends the pass with ok true, so id 4 is never stored.
    result = GoodsLabels::Renumber({ { S("1"), S("5") }, { QString(), S("x") }, { S("4"), S("7") } }, hooks);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(stored, QStringList { S("1:00000055") });
}
