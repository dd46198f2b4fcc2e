// The record editor's decisions without a window: the save's rules, the
// duplicate and same-name conditions, derived values, batch ranges, the
// message rule and the rows of the one-record print.
#include "baseinfo/baseinfologic.h"
#include "entry/samenamecustomer.h"

#include <gtest/gtest.h>

using namespace BaseInfo;

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

// Builds a record buffer from name/value pairs. `floats` is a space-separated list of field names
// to type as "实型"; "id" is always "整型"; every other field is "字符型". `Reset` gets the whole
// catalogue before any `SetText`, so each value is written to a field the buffer was reset with.
DocSave::RecordBuffer Buffer(std::initializer_list<std::pair<const char*, const char*>> fields, const char* floats = "")
{
    QList<DatabasesetRow> catalogue;
    // SkipEmptyParts makes the default empty `floats` yield no numeric fields, and extra spaces
    // between names yield no empty entries.
    const QStringList numeric = U(floats).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const auto& f : fields) {
        DatabasesetRow r;
        r.efname = U(f.first);
        r.ftype = numeric.contains(r.efname) ? U("实型") : U("字符型");
        // This check comes after the `floats` test, so "id" stays integer-typed even if a caller
        // lists it in `floats`.
        if (r.efname == QStringLiteral("id"))
            r.ftype = U("整型");
        catalogue << r;
    }
    DocSave::RecordBuffer b;
    b.Reset(catalogue);
    for (const auto& f : fields)
        b.SetText(U(f.first), U(f.second));
    return b;
}

// The two flags are stored as the texts "true" and "false" rather than as bools, in the form the
// tested rules are given them.
WritesetRow Row(const char* cfname, const char* efname, bool key = false, bool only = false)
{
    WritesetRow r;
    r.cfname = U(cfname);
    r.efname = U(efname);
    r.ifkey = key ? U("true") : U("false");
    r.ifonly = only ? U("true") : U("false");
    return r;
}

} // namespace

// Each row pairs a sphere (qgd) and cylinder (sgd) text with the refusal expected, where an empty
// refusal means the powers are accepted. The table shows the checks: two decimals, a multiple of
// 0.25, no sign, and numeric text. A bad sphere is reported even when the cylinder is fine, and
// "a.bc" and "x.00" share one non-numeric message.
TEST(BaseinfoSaveRules, LensPowers)
{
    const struct {
        const char *qgd, *sgd, *refusal;
    } cases[] = {
        { "2.00", "0.25", "" },
        { "0.25", "0.00", "" },
        { "2.0", "0.00", "球镜度的格式不对，应为'0.00'" },
        { "2.000", "0.00", "球镜度的格式不对，应为'0.00'" },
        { "", "0.00", "球镜度的格式不对，应为'0.00'" },
        { "2.10", "0.00", "球镜度的度数不对，应为'0.25'的倍数" },
        { "+2.00", "0.00", "球镜度前不能加正负号，度数的正负由镜片类型决定。" },
        { "-2.00", "0.00", "球镜度前不能加正负号，度数的正负由镜片类型决定。" },
        { "a.bc", "0.00", "球镜度或柱镜度输入不正确。" },
        { "2.00", "-0.50", "柱镜度前不能加正负号，度数的正负由镜片类型决定。" },
        { "2.00", "0.5", "柱镜度的格式不对，应为'0.00'" },
        { "2.00", "0.60", "柱镜度的度数不对，应为'0.25'的倍数" },
        { "2.00", "x.00", "球镜度或柱镜度输入不正确。" },
    };
    // The inputs are streamed into the failure output so a failing row of the table can be
    // identified.
    for (const auto& c : cases)
        EXPECT_EQ(LensPowerRefusal(U(c.qgd), U(c.sgd)), U(c.refusal)) << c.qgd << " " << c.sgd;
}

// The birthday and nlsr fields accept either a full date or month-day, and nlsr also accepts
// empty. The rq and fcrq fields accept only the full zero-padded date or an empty value, so
// "01-01", slashes and "2024-3-1" are refused.
TEST(BaseinfoSaveRules, BirthdaysAndDates)
{
    const char* birthday = "生日的格式应为'xxxx-xx-xx'或'xx-xx',例如：'2000-01-01'或'01-01'。";
    const char* date = "日期的格式应为'xxxx-xx-xx',例如：'2000-01-01'。";
    const struct {
        const char *field, *value, *refusal;
    } cases[] = {
        { "birthday", "01-01", "" },     { "birthday", "2000-01-01", "" }, { "birthday", "1-1", birthday }, { "birthday", "2000-1-1", birthday },
        { "nlsr", "", "" },              { "nlsr", "03-15", "" },          { "rq", "2024-03-01", "" },      { "rq", "", "" },
        { "rq", "2024/03/01", date },    { "rq", "01-01", date },          { "fcrq", "2024-3-1", date },
    };
    for (const auto& c : cases) {
        // Every row gets the same caption and selector name, so only the field name in `c.field`
        // decides which format applies.
        WritesetRow r = Row("日期", c.field);
        r.xzname = U("日期选择");
        EXPECT_EQ(DateRefusal(r, Buffer({ { c.field, c.value } })), U(c.refusal)) << c.field << " " << c.value;
    }
}

// Each kind of entry requires its class path to contain a root and may forbid a word. The retail
// and wholesale customer kinds accept either customer root, and an empty expected text means
// accepted. The employee kind accepts an empty class.
TEST(BaseinfoSaveRules, CategoryRulesOfEveryKind)
{
    const struct {
        const char *kind, *cls, *refusal;
    } cases[] = {
        { "零售客户录入", "/零售客户/2024年3月", "" },
        { "零售客户录入", "/批发客户/大客户", "" },
        { "零售客户录入", "/供货商", "类别必需包含[/零售客户]或[/批发客户]" },
        { "零售客户录入", "/零售客户/供货商", "类别不能包含[供货商]。" },
        { "批发客户录入", "/其它", "类别必需包含[/零售客户]或[/批发客户]" },
        { "供货商录入", "/供货商/镜片", "" },
        { "供货商录入", "/零售客户", "类别必需包含[/供货商]" },
        { "供货商录入", "/供货商/客户", "类别不能包含[客户]。" },
        { "银行帐户录入", "/资产类/银行存款合计/工行", "" },
        { "银行帐户录入", "/资产类", "类别必需包含[/资产类/银行存款合计]" },
        { "费用类型录入", "/费用成本类", "类别必需包含[/费用成本类/费用合计]" },
        { "其它收入录入", "/收入成果类", "类别必需包含[/收入成果类/其它收入合计]" },
        { "固定资产录入", "/资产类", "类别必需包含[/资产类/固定资产合计]" },
        { "待摊费用录入", "/资产类", "类别必需包含[/资产类/待摊费用合计]" },
        { "科目录入", "/负债类/借款", "" },
        { "科目录入", "/其它", "会计科目所属类别有错，请检查。" },
        { "镜片录入", "/镜片/品牌A", "" },
        { "镜片录入", "/镜架", "类别必需包含[/镜片]" },
        { "老花镜录入", "/镜片", "类别必需包含[/老花镜]" },
        { "隐形眼镜录入", "/镜片", "类别必需包含[/隐形眼镜]" },
        { "镜架录入", "/太阳镜", "类别必需包含[/镜架]" },
        { "太阳镜录入", "/镜架", "类别必需包含[/太阳镜]" },
        { "护理产品录入", "/其它", "类别必需包含[/护理产品]" },
        { "设备录入", "/其它", "类别必需包含[/设备]" },
        { "服务项目录入", "/其它", "类别必需包含[/服务项目]" },
        { "其它商品录入", "/其它/杂项", "" },
        { "其它商品录入", "/镜片",
          "类别不能包含[/镜架]，[/镜片]，[/隐形眼镜]，[/护理产品]，[/太阳镜]，[/老花镜]，[/设备]，[/服务项目]" },
        { "商品录入", "/镜片", "" },
        { "员工录入", "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CategoryRefusal(U(c.kind), U(c.cls)), U(c.refusal)) << c.kind << " " << c.cls;
    // `DefaultClass` gives the root that `CategoryRefusal` requires for the kind, e.g. "/零售客户" for
    // retail customers.
    EXPECT_EQ(DefaultClass(U("零售客户录入")), U("/零售客户"));
    EXPECT_EQ(DefaultClass(U("老花镜录入")), U("/老花镜"));
    EXPECT_EQ(DefaultClass(U("其它商品录入")), QString()); // "/其它" after the checks
}

// Key rows are joined with "and" and unique rows with "or". Each value is single-quoted, with an
// embedded quote doubled (O'Brien becomes 'O''Brien'), and a unique field with an empty value is
// left out of the condition.
TEST(BaseinfoSaveRules, DuplicateConditionsQuoteEveryValue)
{
    // A composite key.
    const QList<WritesetRow> loan = { Row("供货商", "name,customerid,id", true), Row("商品全名", "name,goodsid,id", true),
                                      Row("期初数量", "qcjjnumber") };
    // Each key row's efname holds three comma-separated names, and the expected condition quotes
    // only the second of each, customerid and goodsid, with the buffer's values.
    const auto k = BuildDuplicateConditions(U("期初借进商品录入"), loan, Buffer({ { "customerid", "3" }, { "goodsid", "7" } }));
    EXPECT_EQ(k.key, U("\"customerid\"='3' and \"goodsid\"='7'"));
    EXPECT_TRUE(k.unique.isEmpty());
    // Two unique fields, one empty; a name with a quote.
    const QList<WritesetRow> partner = { Row("全名", "name", false, true), Row("会员卡号", "hykh", false, true) };
    auto u = BuildDuplicateConditions(U("零售客户录入"), partner, Buffer({ { "name", "O'Brien" }, { "hykh", "" } }));
    EXPECT_EQ(u.unique, U("\"name\"='O''Brien'"));
    u = BuildDuplicateConditions(U("零售客户录入"), partner, Buffer({ { "name", "O'Brien" }, { "hykh", "88" } }));
    EXPECT_EQ(u.unique, U("\"name\"='O''Brien' or \"hykh\"='88'"));
    // The goods name with batch and expiry.
    const QList<WritesetRow> goods = { Row("商品编号", "number", false, true), Row("商品全名", "name", false, true) };
    // For 商品录入 the name test also requires the batch spph and expiry spxq, which appear unquoted,
    // while 镜片录入 tests the name alone.
    const auto batch = DocSave::RecordBuffer(Buffer({ { "number", "000001" }, { "name", "护理液" }, { "spph", "B1" }, { "spxq", "2025-01-01" } }));
    EXPECT_EQ(BuildDuplicateConditions(U("商品录入"), goods, batch).unique,
              U("\"number\"='000001' or (\"name\"='护理液' and spph='B1' and spxq='2025-01-01')"));
    EXPECT_EQ(BuildDuplicateConditions(U("镜片录入"), goods, batch).unique, U("\"number\"='000001' or \"name\"='护理液'"));
    // The same-name customer condition limits the match to the retail customer subtree with a LIKE
    // prefix.
    EXPECT_EQ(SameNameCustomer::Condition(U("O'Brien")), U("name='O''Brien' and class like '/零售客户%'"));
    EXPECT_EQ(DuplicateMessage(U("零售客户录入")), U("此零售客户已经录入。"));
}

TEST(BaseinfoSaveRules, SalarySums)
{
    // All six fields are numeric so that the sums can be written into them.
    DocSave::RecordBuffer b = Buffer({ { "ABCYF1", "100" }, { "ABCYF2", "50" }, { "ABCYK1", "30" }, { "yfmoney", "" }, { "ykmoney", "" },
                                       { "sfmoney", "" } },
                                     "ABCYF1 ABCYF2 ABCYK1 yfmoney ykmoney sfmoney");
    // Traced: yfmoney becomes 100+50 from the two ABCYF fields, ykmoney becomes 30 from ABCYK1,
    // and sfmoney becomes 150−30 = 120.
    ApplySalarySums(b);
    EXPECT_EQ(b.Text(U("yfmoney")), U("150"));
    EXPECT_EQ(b.Text(U("ykmoney")), U("30"));
    EXPECT_EQ(b.Text(U("sfmoney")), U("120"));
}

TEST(BaseinfoSaveRules, OpeningLoanArithmetic)
{
    const char* floats = "qcjjnumber qcjjmoney jjmoney jjnumber";
    DocSave::RecordBuffer b = Buffer({ { "qcjjnumber", "12" }, { "qcjjmoney", "100" }, { "jjmoney", "100" }, { "jjnumber", "10" } }, floats);
    bool focusCost = true;
    // With 12 borrowed units at a cost of 10, qcjjmoney becomes 12×10 = 120. jjmoney becomes 120
    // and jjnumber becomes 12. On success the focus flag is cleared.
    EXPECT_EQ(ApplyOpeningLoan(U("期初借进商品录入"), b, U("10"), 10, 100, &focusCost), QString());
    EXPECT_FALSE(focusCost);
    EXPECT_EQ(b.Text(U("qcjjmoney")), U("120"));
    EXPECT_EQ(b.Text(U("jjmoney")), U("120"));
    EXPECT_EQ(b.Text(U("jjnumber")), U("12"));
    // A negative quantity is refused according to the loan direction (qcjjnumber for 借进,
    // qcjcnumber for 借出) and leaves the flag false. An empty or non-numeric cost sets the flag
    // true.
    const struct {
        const char *kind, *qty, *cost, *refusal;
        bool focus;
    } refusals[] = {
        { "期初借进商品录入", "-1", "10", "借进数量不能小于零。", false },
        { "期初借出商品录入", "-1", "10", "借出数量不能小于零。", false },
        { "期初借进商品录入", "1", "", "请输入成本单价。", true },
        { "期初借进商品录入", "1", "abc", "请输入数字。", true },
    };
    for (const auto& r : refusals) {
        // Both quantity fields are filled so that either direction finds its own field.
        DocSave::RecordBuffer c = Buffer({ { "qcjjnumber", r.qty }, { "qcjcnumber", r.qty } }, "qcjjnumber qcjcnumber");
        EXPECT_EQ(ApplyOpeningLoan(U(r.kind), c, U(r.cost), 0, 0, &focusCost), U(r.refusal)) << r.refusal;
        EXPECT_EQ(focusCost, r.focus);
    }
    // The unit cost is money divided by quantity, 105/10 = 10.5. A zero quantity gives "0" instead
    // of a division.
    EXPECT_EQ(OpeningCostText(10, 105), U("10.5"));
    EXPECT_EQ(OpeningCostText(0, 5), U("0"));
}

TEST(BaseinfoDerived, AutoNumberPreview)
{
    // The preview is the counter plus one, zero-padded to six digits after the prefix. 999999+1 =
    // 1000000 is longer than six digits and is written in full.
    EXPECT_EQ(AutoNumberPreview(QString(), 41), U("000042"));
    EXPECT_EQ(AutoNumberPreview(U("LS"), 999999), U("LS1000000"));
    EXPECT_EQ(AutoNumberPreview(QString(), 0), U("000001"));
    // Frames share the goods counter row, and the employee kind has no counter row.
    EXPECT_EQ(CounterRowName(U("镜架录入")), U("商品自动编号当前号码"));
    EXPECT_EQ(PrefixRowName(U("供货商录入")), U("供货商自动编号前缀"));
    EXPECT_TRUE(CounterRowName(U("员工录入")).isEmpty());
}

// Parts are joined with the full-width colon and empty parts are skipped, as mcqk and xjg are in
// the first row. The power signs come from jplx, so "-/-" turns 2.00/0.50 into -2.00/-0.50. An
// empty cylinder drops the "/" part, and a frame without pm starts from its model.
TEST(BaseinfoDerived, FullNamesPerKind)
{
    const struct {
        const char* kind;
        std::initializer_list<std::pair<const char*, const char*>> fields;
        const char* name;
    } cases[] = {
        { "镜片录入", { { "pm", "X" }, { "zsl", "1.56" }, { "mcqk", "" }, { "xjg", "" }, { "jplx", "-/-" }, { "qgd", "2.00" }, { "sgd", "0.50" } },
          "X：1.56：-2.00/-0.50" },
        { "老花镜录入", { { "pm", "R" }, { "jplx", "+/-" }, { "qgd", "1.25" }, { "sgd", "0.25" } }, "R：+1.25/-0.25" },
        { "隐形眼镜录入", { { "pm", "C" }, { "hsl", "38%" }, { "hd", "8.6" }, { "jplx", "-/-" }, { "qgd", "3.00" }, { "sgd", "" } },
          "C：38%：8.6：-3.00" },
        { "镜架录入", { { "xh", "A1" }, { "color", "C3" } }, "A1：C3" },
        { "镜架录入", { { "pm", "ABC" }, { "xh", "A1" }, { "color", "K" } }, "ABC：A1：K" },
        { "太阳镜录入", { { "pm", "S" }, { "xh", "A1" }, { "gg", "52口18" }, { "color", "K" }, { "tc", "140" }, { "blkd", "18" } },
          "S：A1：52口18：K：140：18" },
        { "护理产品录入", { { "pm", "护理液" }, { "gg", "360ml" } }, "护理液：360ml" },
        // A shop's series: the index the product name holds is not repeated,
        // and a power of 0 is written without a sign.
        { "镜片录入", { { "pm", "树脂1.56" }, { "zsl", "1.56" }, { "jplx", "-/-" }, { "qgd", "0.00" }, { "sgd", "0.00" } }, "树脂1.56：0.00/0.00" },
        { "镜片录入", { { "pm", "树脂1.56" }, { "zsl", "1.56" }, { "jplx", "-/-" }, { "qgd", "1.25" }, { "sgd", "0.00" } }, "树脂1.56：-1.25/0.00" },
        { "镜片录入", { { "pm", "树脂" }, { "zsl", "1.60" }, { "mcqk", "加硬" }, { "jplx", "+/-" }, { "qgd", "0" }, { "sgd", "0.75" } },
          "树脂：1.60：加硬：0/-0.75" },
        { "老花镜录入", { { "pm", "R1.56" }, { "zsl", "1.56" }, { "jplx", "+/-" }, { "qgd", "2.00" }, { "sgd", "0.00" } }, "R1.56：+2.00/0.00" },
        { "镜片录入", {}, "" },
        { "商品录入", { { "pm", "P" } }, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(GoodsFullName(U(c.kind), Buffer(c.fields)), U(c.name)) << c.kind << " " << c.name;
    // The three Chinese characters become Y, S and L, and the Latin letters are upper-cased.
    EXPECT_EQ(SearchCode(U("依视路abc")), U("YSLABC"));
}

// Each call lists the same six texts in the same order: sphere start in quarter units, sphere step
// count, cylinder start in quarter units, cylinder step count, sphere step and cylinder step.
// Traced on the second call, 4 quarters give the start 1.00 and two steps of 0.50 reach 2.00.
TEST(BaseinfoBatch, DegreeRanges)
{
    auto texts = [](const QList<PowerPair>& pairs) {
        QStringList out;
        for (const PowerPair& p : pairs)
            out << p.sphere + QLatin1Char('/') + p.cylinder;
        return out.join(QLatin1Char(' '));
    };
    // 0.00 to 6.00 step 0.25, cylinder 0.00: 25 records.
    const QList<PowerPair> sphere = DegreeRange({ U("0"), U("24"), U("0"), U("0"), U("0.25"), U("0.25") });
    ASSERT_EQ(sphere.size(), 25);
    EXPECT_EQ(sphere.first(), (PowerPair { U("0.00"), U("0.00") }));
    EXPECT_EQ(sphere.at(1).sphere, U("0.25"));
    EXPECT_EQ(sphere.at(2).sphere, U("0.50"));
    EXPECT_EQ(sphere.last().sphere, U("6.00"));
    // Sphere 1.00 to 2.00 step 0.50, cylinder 0.50 to 1.00 step 0.25: nine, sphere outer.
    EXPECT_EQ(texts(DegreeRange({ U("4"), U("2"), U("2"), U("2"), U("0.50"), U("0.25") })),
              U("1.00/0.50 1.00/0.75 1.00/1.00 1.50/0.50 1.50/0.75 1.50/1.00 2.00/0.50 2.00/0.75 2.00/1.00"));
    // 0.00 to 1.00 with step 0.75: the dialog's whole number of steps is 1.
    EXPECT_EQ(texts(DegreeRange({ U("0"), U("1"), U("0"), U("0"), U("0.75"), U("0.25") })), U("0.00/0.00 0.75/0.00"));
    // A negative step count yields no records at all.
    EXPECT_TRUE(DegreeRange({ U("0"), U("-1"), U("0"), U("0"), U("0.25"), U("0.25") }).isEmpty());
    // Whole and one-decimal values are padded to two decimals.
    EXPECT_EQ(BatchPowerText(10), U("10.00"));
    EXPECT_EQ(BatchPowerText(1.5), U("1.50"));
    EXPECT_EQ(BatchPowerText(1.25), U("1.25"));
    // A frame range without an end model covers the start model only.
    EXPECT_EQ(RangeEnd(U("12"), U("0")), U("12"));
    EXPECT_EQ(RangeEnd(U("12"), U("15")), U("15"));
}

// The checks run in order: pm (plus jplx for lenses), then a non-empty class, then the kind's
// category rule. So a lens without jplx is refused before its class is looked at, while frames and
// sunglasses do not need jplx.
TEST(BaseinfoBatch, TemplateChecks)
{
    const struct {
        const char* kind;
        std::initializer_list<std::pair<const char*, const char*>> fields;
        const char* refusal;
    } cases[] = {
        { "镜片录入", { { "pm", "X" }, { "jplx", "" }, { "class", "/镜片" } }, "请先输入品名，镜片类型等。" },
        { "镜架录入", { { "pm", "" }, { "class", "/镜架" } }, "请先输入品名。" },
        { "镜片录入", { { "pm", "X" }, { "jplx", "-/-" }, { "class", "" } }, "请先选择商品的类别，批量录入的商品将具有相同的类别。" },
        { "老花镜录入", { { "pm", "X" }, { "jplx", "+/+" }, { "class", "/镜片" } }, "类别必需包含[/老花镜]" },
        { "太阳镜录入", { { "pm", "X" }, { "class", "/镜架" } }, "类别必需包含[/太阳镜]" },
        { "隐形眼镜录入", { { "pm", "X" }, { "jplx", "-/-" }, { "class", "/隐形眼镜/月抛" } }, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(BatchTemplateRefusal(U(c.kind), Buffer(c.fields)), U(c.refusal)) << c.kind;
}

// An empty jsr addresses everyone. Otherwise jsr is split on commas and each name is compared
// whole, so 张三丰 does not match 张三 even after a space. Quotes in a name need no escaping here.
TEST(BaseinfoMessages, AddressedToTheOperator)
{
    const struct {
        const char *jsr, *op;
        bool mine;
    } cases[] = {
        { "", "张三", true },        { "张三", "张三", true },          { "张三丰", "张三", false },
        { "李四,张三", "张三", true }, { "李四, 张三丰", "张三", false }, { "O'Brien", "O'Brien", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(AddressedTo(U(c.jsr), U(c.op)), c.mine) << c.jsr;
}

TEST(BaseinfoPrint, RecordPrintRows)
{
    // The layout name is derived from the kind of record being printed.
    const QString layout = RecordPrintName(U("零售客户录入"));
    EXPECT_EQ(layout, U("零售客户资料打印"));
    // First print: one row per field, width 60, printed; a memo's lines.
    QList<PrintField> fields = { { 1, U("全名"), U("张三") }, { 2, U("备注"), U("一\n二"), true }, { 3, U("照片"), U("x"), false, true } };
    // With no existing section, each field gets a default row: name+value, width 60, printed, in
    // the upper section, identified by its caption. The memo's text is split on newlines into
    // memoLines and the picture's content is left empty.
    RecordPrintRows first = UpdateRecordPrintRows(layout, {}, fields);
    ASSERT_EQ(first.rows.size(), 3);
    EXPECT_EQ(first.rows.at(0).cfname, U("全名"));
    EXPECT_EQ(first.rows.at(0).content, U("张三"));
    EXPECT_EQ(first.rows.at(0).ptype, U("名+值"));
    EXPECT_EQ(first.rows.at(0).width, 60);
    EXPECT_EQ(first.rows.at(0).ifp, U("true"));
    EXPECT_EQ(first.rows.at(0).setname, U("上部"));
    EXPECT_EQ(first.rows.at(0).idstring, U("全名"));
    EXPECT_EQ(first.rows.at(1).ptype, U("名+多行"));
    EXPECT_EQ(first.rows.at(2).content, QString());
    EXPECT_TRUE(first.hasMemo);
    EXPECT_EQ(first.memoLines, (QStringList { U("一"), U("二") }));
    // The user moved a row and kept another kind of row; a field went away.
    QList<PrintsetRow> section = first.rows;
    section[0].lft = 200;
    section[0].width = 90;
    section[2].content = U("old");
    PrintsetRow date;
    date.cfname = U("打印日期");
    date.ptype = U("打印日期");
    section << date;
    PrintsetRow gone = section.at(0);
    gone.cfname = U("手机");
    section << gone;
    fields = { { 1, U("全名"), U("李四") }, { 3, U("照片"), QString(), false, true } };
    const RecordPrintRows second = UpdateRecordPrintRows(layout, section, fields);
    QStringList captions;
    for (const PrintsetRow& r : second.rows)
        captions << r.cfname;
    EXPECT_EQ(captions, (QStringList { U("全名"), U("备注"), U("照片"), U("打印日期") }));
    EXPECT_EQ(second.rows.at(0).content, U("李四"));
    EXPECT_EQ(second.rows.at(0).lft, 200);
    EXPECT_EQ(second.rows.at(0).width, 90);
    // Since the memo field is no longer among the fields, hasMemo is false.
    EXPECT_EQ(second.rows.at(2).content, U("old")); // a picture keeps its former content
    EXPECT_FALSE(second.hasMemo);
}

TEST(BaseinfoDerived, PostingOwnedColumnsLeftOut)
{
    const DocSave::RecordBuffer b = Buffer({ { "id", "4" }, { "name", "张三" }, { "jf", "0" }, { "xfmoney", "0" } }, "jf xfmoney");
    // Fields are written in buffer order as name=^=value joined by |^|, skipping the listed
    // columns.
    EXPECT_EQ(RecordTextWithout(b, { U("jf"), U("xfmoney") }), U("id=^=4|^|name=^=张三"));
    // Each table has its own list of columns that postings maintain; for card the list is only
    // ljmoney.
    EXPECT_TRUE(PostingOwnedColumns(U("customer")).contains(U("gmcs")));
    EXPECT_EQ(PostingOwnedColumns(U("card")), QStringList { U("ljmoney") });
}
