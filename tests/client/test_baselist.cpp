// What the base list window composes without a window: the kinds, the list,
// query and sort statements with the operator's scope, the grid rules, the
// batch statements and full names, the report parameters and the SMS counts.
#include "baseinfo/baselist.h"
#include "shell/bulksms.h"

#include <gtest/gtest.h>

using namespace BaseList;

namespace {

// U turns each UTF-8 literal into a QString, so the Chinese kinds, captions and statements below
// compare as Qt strings.
QString U(const char* s) { return QString::fromUtf8(s); }

// Most query cases start from this plain select, so each expectation checks only the clause that
// QuerySql appends to it.
const QString kGoodsSelect = U("select id,number,name from goods");

} // namespace

// Checks the 28-kind table and the caption built for each kind. For eleven sample kinds it also
// checks the flags that decide filling at open, multi-row selection, group SMS, batch modify and
// the side button.
TEST(BaseListKinds, TheTableOfKinds)
{
    // The count fixes the table's size, so adding or dropping a kind means changing this number.
    EXPECT_EQ(Kinds().size(), 28);
    struct Case {
        const char* kind;
        const char* caption;
        bool fill, multi, sms, batch;
        SideButton side;
    };
    const Case cases[] = {
        { "零售客户录入", "零售客户信息       【提示：可以按住Shift键后，用鼠标选择多行零售客户进行批量删除。】", false, true, true, true, SideButton::Envelope },
        { "批发客户录入", "批发客户信息       【提示：可以按住Shift键后，用鼠标选择多行客商进行批量修改。】", true, true, true, true, SideButton::Envelope },
        { "员工录入", "职员信息", true, false, true, false, SideButton::Hidden },
        { "短信录入", "短信模板", true, false, false, false, SideButton::Hidden },
        { "储值卡录入", "储值卡信息", false, false, false, false, SideButton::Hidden },
        { "事务模板录入", "事务模板信息", true, false, false, false, SideButton::Disabled },
        { "商品录入", "全部商品信息       【提示：可以按住Shift键后，用鼠标选择多行商品进行批量修改或删除。】", false, true, false, true, SideButton::Label },
        { "服务项目录入", "服务项目信息       【提示：可以按住Shift键后，用鼠标选择多行商品进行批量修改或删除。】", false, true, false, true, SideButton::Disabled },
        { "客户备注录入", "客户备注信息   【张三】", true, false, false, false, SideButton::Sort },
        { "待摊费用录入", "待摊费用信息", true, false, false, false, SideButton::Hidden },
        { "库位录入", "库位信息", true, false, false, false, SideButton::Disabled },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const KindInfo k = Kind(U(c.kind));
        // Every kind gets context "12:张三" and an empty year and month. In this sample, only the
        // customer-note caption shows the name, which it takes from the part after the id.
        EXPECT_EQ(Caption(U(c.kind), U("12:张三"), QString(), QString()), U(c.caption));
        EXPECT_EQ(k.fillAtOpen, c.fill);
        EXPECT_EQ(k.multiRow, c.multi);
        EXPECT_EQ(k.groupSms, c.sms);
        EXPECT_EQ(k.batchModify, c.batch);
        EXPECT_EQ(k.side, c.side);
    }
    // An affairs context has the id, number and name separated by colons. The caption shows the
    // second and third parts.
    EXPECT_EQ(Caption(U("事务录入"), U("12:K0001:张三"), {}, {}), U("事务信息   【客户编号：K0001   客户全名：张三】"));
    // The salary caption takes only the year and month: "2024" and "3" give "2024年3月份".
    EXPECT_EQ(Caption(U("工资录入"), {}, U("2024"), U("3")), U("录入【2024年3月份的工资】"));
    EXPECT_TRUE(MultiDeleteKind(U("镜片录入")));
    EXPECT_TRUE(MultiDeleteKind(U("零售客户录入")));
    // Multi-delete is a separate rule from multiRow. Wholesale customers allow selecting many rows
    // for batch modify, but they are not a multi-delete kind.
    EXPECT_FALSE(MultiDeleteKind(U("批发客户录入")));
    EXPECT_TRUE(SubjectKind(U("待摊费用录入")));
    EXPECT_TRUE(SystemSubject(U("应收款")));
    // The whole name must match, so a suffix makes it an ordinary subject.
    EXPECT_FALSE(SystemSubject(U("应收款2")));
}

// ComposeList returns two statements. base is the select plus the operator's scope or the
// context's customer filter. open adds the kind's class filter and order to base.
TEST(BaseListStatements, ListPerKindWithAndWithoutScope)
{
    const QString customers = U("select id,number,name,class from customer");
    struct Case {
        const char* kind;
        const char* operatorName;
        const char* scope;
        const char* context;
        const char* base;
        const char* open;
    };
    // The scope lists classes joined by '|', and the super user "超级用户" ignores it. The substr
    // length is the length of the class plus its trailing slash: '/批发客户/A/' is 8 characters and
    // '/供货商/X/' is 7. An empty piece, as in "|/供货商/X", adds no alternative.
    const Case cases[] = {
        { "批发客户录入", "超级用户", "/批发客户/A|/批发客户/B", "", "",
          " where (class like '/批发客户%') order by number,name" },
        { "批发客户录入", "张三", "/批发客户/A|/批发客户/B", "",
          " where ((customer.class='/批发客户/A' or substr(customer.class,1,8)='/批发客户/A/') or (customer.class='/批发客户/B' or substr(customer.class,1,8)='/批发客户/B/'))",
          " where ((customer.class='/批发客户/A' or substr(customer.class,1,8)='/批发客户/A/') or (customer.class='/批发客户/B' or substr(customer.class,1,8)='/批发客户/B/')) and (class like '/批发客户%') order by number,name" },
        { "批发客户录入", "张三", "", "", "", " where (class like '/批发客户%') order by number,name" },
        { "供货商录入", "张三", "|/供货商/X", "", " where ((customer.class='/供货商/X' or substr(customer.class,1,7)='/供货商/X/'))",
          " where ((customer.class='/供货商/X' or substr(customer.class,1,7)='/供货商/X/')) and (class like '/供货商%') order by number,name" },
        { "零售客户录入", "张三", "a'b", "", " where ((customer.class='/a''b' or substr(customer.class,1,5)='/a''b/'))", " where ((customer.class='/a''b' or substr(customer.class,1,5)='/a''b/'))" },
        { "事务录入", "超级用户", "", "12:K0001:张三:139", " where (customerid=12)", " where (customerid=12) order by ifwc,rq" },
        { "客户备注录入", "超级用户", "", "12:张三", " where (customerid=12)", " where (customerid=12) order by rq desc" },
        { "客户病历录入", "超级用户", "", "12:K0001:张三", "", " where (customerid=12) order by jcrq" },
        { "银行帐户录入", "张三", "", "", "", " where (class like '%银行存款合计%') order by number,name" },
        { "科目录入", "超级用户", "", "", "", " order by number,class" },
        { "员工录入", "张三", "/批发客户/A", "", "", " order by number,name" },
        { "镜片录入", "张三", "", "", "", "" },
    };
    for (const Case& c : cases) {
        // In the "a'b" case, a leading slash is added and the quote is doubled. The length 5
        // counts '/a'b/' before escaping. Retail customers get no class filter, so their open
        // equals base.
        SCOPED_TRACE(std::string(c.kind) + " " + c.operatorName + " " + c.scope);
        ListInput in { U(c.kind), { U("id"), U("number"), U("name"), U("class") }, U("customer"), U(c.context), U(c.operatorName),
                       U(c.scope), {}, {} };
        const ListSql sql = ComposeList(in);
        EXPECT_EQ(sql.base, customers + U(c.base));
        EXPECT_EQ(sql.open, customers + U(c.open));
    }
    // For salary, each scope piece compares the department column pay.bm, and the empty piece
    // between "||" is dropped. The year and month always filter.
    ListInput pay { U("工资录入"), { U("id") }, U("pay"), {}, U("张三"), U("一分店||二分店"), U("2024"), U("3") };
    EXPECT_EQ(ComposeList(pay).open, U("select id from pay where (pay.bm='一分店' or pay.bm='二分店') and (nf='2024' and yf='3')"));
    pay.operatorName = U("超级用户");
    // The super user loses the department filter but keeps the year and month.
    EXPECT_EQ(ComposeList(pay).open, U("select id from pay where (nf='2024' and yf='3')"));
}

TEST(BaseListStatements, QueryAndSortPerKind)
{
    // This base already holds a where clause, so QuerySql joins its clauses with " and " instead
    // of starting a new where.
    const QString scoped = kGoodsSelect + U(" where (customer.class like '%A%')");
    const QStringList two { U("name like '%a%'"), U("(spelling='AB' or spelling='ab')") };
    struct Case {
        const char* kind;
        QString base;
        QStringList conditions;
        QString sql;
    };
    // The clause order differs by kind. For lenses the user's condition comes before the class
    // filter, while for wholesale customers the class filter comes first. Each condition is
    // wrapped in its own parentheses.
    const QList<Case> cases {
        { "镜片录入", kGoodsSelect, {}, kGoodsSelect + U(" where (class like '/镜片%') order by number,name") },
        { "镜片录入", kGoodsSelect, { two[0] }, kGoodsSelect + U(" where (name like '%a%') and (class like '/镜片%') order by number,name") },
        { "商品录入", kGoodsSelect, { two[0] }, kGoodsSelect + U(" where (name like '%a%') order by number,name") },
        { "其它商品录入", kGoodsSelect, {},
          kGoodsSelect + U(" where (class not like '/镜片%' and class not like '/镜架%' and class not like '/护理产品%' and class not like '/老花镜%'"
                           " and class not like '/太阳镜%' and class not like '/设备%' and class not like '/隐形眼镜%' and class not like '/服务项目%')"
                           " order by number,name") },
        { "批发客户录入", scoped, two,
          scoped + U(" and (class like '/批发客户%') and (name like '%a%') and ((spelling='AB' or spelling='ab')) order by number,name") },
        { "银行帐户录入", kGoodsSelect, { two[0] },
          kGoodsSelect + U(" where (class like '%银行存款合计%') and (name like '%a%') order by number,name") },
        { "科目录入", kGoodsSelect, {}, kGoodsSelect + U(" order by number,class") },
        { "事务模板录入", kGoodsSelect, {}, kGoodsSelect + U(" order by number") },
        { "储值卡录入", kGoodsSelect, { two[0] }, kGoodsSelect + U(" where (name like '%a%') order by number") },
        { "客户病历录入", kGoodsSelect, { two[0] }, QString() },
        { "分店仓库录入", kGoodsSelect, {}, QString() },
        { "事务录入", kGoodsSelect, {}, QString() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Cases that expect an empty string are kinds for which QuerySql composes nothing, even
        // when conditions are given.
        EXPECT_EQ(QuerySql(U(c.kind), c.base, c.conditions), c.sql);
    }
    const QString affairs = U("select id from affair where (customerid=12)");
    // "从大到小排行" adds desc after the last field only, so "ifwc,rq" becomes "ifwc,rq desc".
    EXPECT_EQ(SortSql(U("事务录入"), affairs, U("ifwc,rq"), U("从大到小排行")), affairs + U(" order by ifwc,rq desc"));
    EXPECT_EQ(SortSql(U("客户备注录入"), affairs, U("zt"), U("从小到大排行")), affairs + U(" order by zt"));
    // A field outside the fields this kind offers gives an empty statement instead of a sort.
    EXPECT_EQ(SortSql(U("事务录入"), affairs, U("zt"), U("从小到大排行")), QString()); // not one the affairs offer
    EXPECT_EQ(SortDialogMode(U("客户备注录入")), U("客户备注排序"));
    EXPECT_EQ(SortDialogMode(U("员工录入")), QString());
    EXPECT_EQ(RecordSql({ U("id"), U("name") }, U("goods"), U("7")), U("select id,name from goods where id=7"));
    // An id that is not a plain number is quoted as one string literal, so "7 or 1=1" stays a
    // single value compared with id.
    EXPECT_EQ(RecordSql({ U("id") }, U("goods"), U("7 or 1=1")), U("select id from goods where id='7 or 1=1'"));
}

TEST(BaseListGrid, FillCutsFloatsAndKeepsTexts)
{
    StringMatrix m;
    LayOut(m, { { U("名称"), 80 }, { U("价格"), 60 } });
    // LayOut gives a header row plus 16 data rows, which makes 17. It gives a hidden id column 0
    // and a row-number column 1, followed by one column per caption, so two captions give 4
    // columns.
    EXPECT_EQ(m.RowCount(), 17);
    EXPECT_EQ(m.ColCount(), 4);
    EXPECT_EQ(m.Cell(1, 0), U("行号"));
    EXPECT_TRUE(m.ColHidden(0));
    const struct {
        QVariant value;
        bool floating;
        const char* shown;
    } cases[] = { { 3.14159, true, "3.14" }, { 3.1, true, "3.1" }, { 3.0, true, "3" }, { 12.345, true, "12.34" },
                  { -0.129, true, "-0.12" }, { U("1.2.3"), false, "1.2.3" }, { QVariant(), true, "" } };
    int row = 1;
    for (const auto& c : cases) {
        // FillRow writes the first value (the id) to column 0 and the row number to column 1. The
        // remaining values go from column 2 on, so the third value lands in column 3.
        FillRow(m, row, { qint64(row), U("x"), c.value }, { false, false, c.floating });
        // A floating value is cut, not rounded, to two decimals, and trailing zeros are dropped:
        // 12.345 gives 12.34, -0.129 gives -0.12 and 3.0 gives 3. A null shows empty, and text is
        // kept as it is.
        EXPECT_EQ(m.Cell(3, row), U(c.shown)) << row;
        EXPECT_EQ(m.Cell(0, row), QString::number(row));
        EXPECT_EQ(m.Cell(1, row), QString::number(row));
        ++row;
    }
}

TEST(BaseListGrid, DeleteMovesUpAndAddFindsItsRow)
{
    StringMatrix m;
    LayOut(m, { { U("名称"), 80 } });
    // fill clears the grid and writes rows 1..rows with id r*10 and name "n"+r, so each row's id
    // is ten times its row number.
    auto fill = [&m](int rows) {
        ClearRows(m);
        for (int r = 1; r <= rows; ++r)
            FillRow(m, r, { qint64(r * 10), U("n") + QString::number(r) }, { false, false });
    };
    auto ids = [&m] {
        QStringList out;
        for (int r = 1; r < m.RowCount(); ++r)
            out << m.Cell(0, r) + QLatin1Char('/') + m.Cell(1, r);
        return out;
    };
    fill(3);
    // Deleting row 2 moves row 3 up and renumbers it ("30/2"). The old last row is emptied while
    // the grid keeps its 17 rows.
    MoveRowsUp(m, 2);
    EXPECT_EQ(ids().mid(0, 4), (QStringList { U("10/1"), U("30/2"), U("/"), U("/") }));
    EXPECT_EQ(m.RowCount(), 17);
    fill(1);
    MoveRowsUp(m, 1);
    // Deleting the only record leaves no used row, which reports 0.
    EXPECT_EQ(LastUsedRow(m), 0);
    // The free row after the records, then a new last row of a full grid.
    fill(5);
    // With 5 records, a new record goes in the free row 6, and its row-number cell is filled in.
    EXPECT_EQ(AddTargetRow(m), 6);
    EXPECT_EQ(m.Cell(1, 6), U("6"));
    fill(16);
    // With all 16 data rows used, AddTargetRow appends row 17, so the grid grows to 18 rows.
    EXPECT_EQ(AddTargetRow(m), 17);
    EXPECT_EQ(m.RowCount(), 18);
    // Headers: the last of equal captions wins, column 0 never.
    m.SetColCount(5);
    m.SetCell(3, 0, U("名称"));
    m.SetCell(4, 0, U("手机"));
    // Columns 2 and 3 both read 名称 and the later one wins. With several captions the column of
    // whichever is found is returned, and -1 means none matched.
    EXPECT_EQ(ColumnOf(m, { U("名称") }), 3);
    EXPECT_EQ(ColumnOf(m, { U("全名"), U("手机") }), 4);
    EXPECT_EQ(ColumnOf(m, { U("类别") }), -1);
}

TEST(BaseListBatch, GoodsStatementsAndFullNames)
{
    // The ten slots are the batch fields. This test uses slot 0 for pm, 1 for zsl, 2 for mcqk, 3
    // for unit and 9 for class, and an empty slot is left unchanged.
    QStringList only(10);
    only[3] = U("副");
    const QString unitOnly = GoodsBatchCommon(only);
    EXPECT_EQ(unitOnly, U("update goods  set unit='副'"));
    // No name part is given here, so the full name stays as it is and the row adds only its id
    // condition.
    const GoodsRowChange unit = GoodsBatchRow(unitOnly, only, U("5"), U("优视"), U("1.56"), U("加硬"), U("优视：1.56：加硬"));
    EXPECT_EQ(unit.sql, U("update goods  set unit='副' where id=5"));
    EXPECT_EQ(unit.newName, U("优视：1.56：加硬"));

    struct Case {
        const char* name;
        QStringList items;
        QString pm, zsl, mcqk, fullName;
        QString sql, newName;
    };
    auto items = [](int at, const QString& value, int at2 = -1, const QString& value2 = QString()) {
        QStringList l(10);
        l[at] = value;
        if (at2 >= 0)
            l[at2] = value2;
        return l;
    };
    // A row's new full name replaces its '：'-separated parts: pm first, then zsl, then mcqk. A
    // single blank removes a part, and parts past the third, such as "-1.00", are kept. Common
    // fields such as unit and class come first in the set list, followed by the row's pm, parts,
    // name and spelling. A row without pm writes nothing and keeps its name, and quotes are
    // doubled.
    const QList<Case> cases {
        { "new name, old name kept elsewhere", items(0, U("明视")), U("优视"), U("1.56"), U("优视膜"), U("优视：1.56：优视膜"),
          U("update goods  set pm='明视',name='明视：1.56：优视膜',spelling='MS1.56YSM' where id=7"), U("明视：1.56：优视膜") },
        { "no pm: nothing to write", items(0, U("明视")), U(""), U("1.56"), U(""), U("镜布"), QString(), U("镜布") },
        { "refractive index removed by a blank", items(1, U(" ")), U("优视"), U("1.56"), U("加硬"), U("优视：1.56：加硬"),
          U("update goods  set zsl='',name='优视：加硬',spelling='YSJY' where id=7"), U("优视：加硬") },
        { "coating renamed with a unit", items(2, U("超硬"), 3, U("片")), U("优视"), U("1.56"), U("加硬"), U("优视：1.56：加硬：-1.00"),
          U("update goods  set unit='片',mcqk='超硬',name='优视：1.56：超硬：-1.00',spelling='YS1.56CY-1.00' where id=7"),
          U("优视：1.56：超硬：-1.00") },
        { "a quote is a value", items(0, U("O'Neil"), 9, U("/镜片/a' or '1'='1")), U("优视"), U(""), U(""), U("优视"),
          U("update goods  set class='/镜片/a'' or ''1''=''1',pm='O''Neil',name='O''Neil',spelling='ONEIL' where id=7"), U("O'Neil") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GoodsRowChange change = GoodsBatchRow(GoodsBatchCommon(c.items), c.items, U("7"), c.pm, c.zsl, c.mcqk, c.fullName);
        EXPECT_EQ(change.sql, c.sql);
        EXPECT_EQ(change.newName, c.newName);
    }
    // Empty replacement parts leave the matching parts of the full name untouched.
    EXPECT_EQ(RenameFullName(U("优视：1.56：优视膜"), U("优视"), U("明视"), {}, {}, {}, {}), U("明视：1.56：优视膜"));

    struct Refusal {
        const char *kind, *cls, *text;
    };
    // An empty text means the class is accepted. The supplier kind needs /供货商, and either customer
    // kind accepts a class under /零售客户 or /批发客户, even the other kind's class.
    const Refusal refusals[] = {
        { "供货商录入", "/批发客户/A", "类别必需包含[/供货商]" },
        { "供货商录入", "/供货商/A", "" },
        { "零售客户录入", "/批发客户/A", "" },
        { "批发客户录入", "/零售客户", "" },
        { "批发客户录入", "/供货商", "类别必需包含[/零售客户]或[/批发客户]" },
    };
    for (const Refusal& r : refusals)
        EXPECT_EQ(CustomerBatchRefusal(U(r.kind), U(r.cls)), U(r.text)) << r.kind << r.cls;
    // The quote in the class is doubled inside the literal.
    EXPECT_EQ(CustomerBatchSql(U("/批发客户/x'y"), U("3")), U("update customer  set class='/批发客户/x''y' where id=3"));
}

TEST(BaseListReports, SalaryDatesAndSmsRecordParameters)
{
    const struct {
        const char *yf, *first, *last;
    } months[] = { { "3", "2024-03-01", "2024-03-31" }, { "11", "2024-11-01", "2024-11-31" }, { "2", "2024-02-01", "2024-02-31" } };
    for (const auto& m : months) {
        // The first day pads the month to two digits: "3" gives "2024-03-01".
        EXPECT_EQ(SalaryFirstDay(U("2024"), U(m.yf)), U(m.first));
        EXPECT_EQ(SalaryLastDay(U("2024"), U(m.yf)), U(m.last));
    }
    // The report parameter is the name, first day and last day joined by colons.
    EXPECT_EQ(SalaryReportParam(U("王五"), U("2024"), U("3")), U("王五:2024-03-01:2024-03-31"));
    // Employees get an empty number and name. A customer without a phone gives number|^|name|^|,
    // and with a phone only the phone remains, after two empty fields.
    EXPECT_EQ(SmsRecordParam(U("员工录入"), U("E1"), U("王五"), {}), U("|^||^|"));
    EXPECT_EQ(SmsRecordParam(U("零售客户录入"), U("K1"), U("张三"), {}), U("K1|^|张三|^|"));
    EXPECT_EQ(SmsRecordParam(U("零售客户录入"), U("K1"), U("张三"), U("139")), U("|^||^|139"));
}

TEST(BaseListSmsTexts, CountsAndOutcomeTexts)
{
    // The four counts appear in this order: sent, failed, skipped as duplicate and skipped as
    // empty, each followed by "\r" except the last.
    EXPECT_EQ(BulkSmsCountsText({ 3, 1, 2, 0 }),
              U("发送成功的条数：3   \r发送失败的条数：1   \r因号码重复未发送的条数：2   \r因号码为空未发送的条数：0    "));
    EXPECT_EQ(SmsOutcomeText(3, 0), U("短信发送成功。"));
    EXPECT_EQ(SmsOutcomeText(0, 3), U("短信发送失败。"));
    // Only a mix of successes and failures shows the counts. All successes or all failures give a
    // single sentence.
    EXPECT_EQ(SmsOutcomeText(1, 2), U("发送成功的条数：1   \r发送失败的条数：2   "));
}
