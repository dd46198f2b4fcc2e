// The report window's composer: the statement of an ordinary report from
// its definition rows, the values of its condition controls and the user's
// scopes; every typed value compared as typed.
#include "reports/framework/standardquery.h"

#include <gtest/gtest.h>

#include <QHash>

using namespace StandardQuery;

namespace {

// Turns a UTF-8 literal into a QString for the Chinese captions, values and expected fragments.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// Builds one condition row of a report's definition. ord links it to the control value Make
// supplies, cfname takes the caption and efname the field, and every row built here has ifr set to
// true.
ReadsetRow Cond(int ord, const char* caption, const char* efname, const char* wobject = "edit", const char* content = "",
                const char* qstring = "", const char* etname = "")
{
    ReadsetRow r;
    r.ord = ord;
    r.cfname = S(caption);
    r.efname = S(efname);
    r.wobject = S(wobject);
    r.content = S(content);
    r.qstring = S(qstring);
    r.etname = S(etname);
    r.ifr = QStringLiteral("true");
    return r;
}

// One parametrized case. When message is empty a statement is expected, and a scope left unloaded
// makes Make treat the user as a super user.
struct Case {
    const char* name;
    const char* report;
    QList<ReadsetRow> rows;
    QHash<int, QString> texts;  // edit texts by ord
    QHash<int, bool> ticks;     // check boxes and radio buttons by ord
    const char* expected;       // the text after "from t"
    const char* message = "";
    UserScope scope = {};
};

// Every statement starts with select a from t, which is 15 characters long, so the tests compare
// the fragment from offset 15 onward.
Input Make(const Case& c)
{
    Input in;
    in.report = S(c.report);
    in.selectList = QStringLiteral("a");
    in.tables = { QStringLiteral("t") };
    in.conditions = c.rows;
    // Ticks are checked before texts, so an ord present in both reads as a check control. An ord
    // in neither returns a default ControlValue.
    in.value = [c](int ord) {
        ControlValue v;
        if (c.ticks.contains(ord)) {
            v.exists = v.isCheck = true;
            v.checked = c.ticks.value(ord);
        } else if (c.texts.contains(ord)) {
            v.exists = true;
            v.text = c.texts.value(ord);
        }
        return v;
    };
    // Only the employee name 张三 resolves, to id 7. Any other value sets found to false and returns
    // an empty string, which the missing-lookup case expects to become =NULL.
    in.lookUp = [](const QString& table, const QString& a, const QString& v, const QString& c, bool* found) {
        *found = table == QLatin1String("employee") && a == QLatin1String("name") && v == S("张三") && c == QLatin1String("id");
        return *found ? QStringLiteral("7") : QString();
    };
    // Answers 5 when the clause holds the pattern for C and 1 otherwise, so the text C matches
    // many customers and C01 matches one.
    in.countCustomers = [](const QString& where) { return where.contains(QStringLiteral("'%C%'")) ? 5 : 1; };
    // A fixed business date, used as the base for today-only sales, due days and overdue documents
    // in the cases.
    in.businessDate = QStringLiteral("2024-03-01");
    in.operatorName = S("小王");
    // A user without a loaded scope is a super user, which is why a case without Scope adds no
    // scope terms.
    in.superUser = !c.scope.loaded;
    in.scope = c.scope;
    return in;
}

// Builds a loaded scope in which store and customer pieces are separated by |.
UserScope Scope(const char* store, const char* sell = "", const char* customer = "")
{
    UserScope s;
    s.loaded = true;
    s.store = S(store);
    s.sell = S(sell);
    s.customer = S(customer);
    return s;
}

class ComposeCases : public ::testing::TestWithParam<Case> { };

// When Compose answers with a message, the statement is not checked.
TEST_P(ComposeCases, Fragment)
{
    const Case& c = GetParam();
    const Result r = Compose(Make(c));
    EXPECT_EQ(r.message, S(c.message));
    if (r.message.isEmpty()) {
        ASSERT_TRUE(r.statement.startsWith(QStringLiteral("select a from t"))) << r.statement.toStdString();
        EXPECT_EQ(r.statement.mid(15), S(c.expected));
    }
}

// Worked cases: a typed quote is doubled, so A'S becomes A''S. A typed % is escaped with a
// backslash, and the like gains escape. An empty text adds nothing, and a qstring row is used as
// written while its control is ignored. Hours compare characters 12 and 13 cast to integer, with
// the end hour exclusive. A due-day text that is not a number compares against the business date
// itself, and a failed lookup yields =NULL. A checkbox group always opens with djtype='truth', and
// later ords come first. Empty store pieces are dropped.
const QList<Case> kCases {
    { "like_quoted", "进货查询", { Cond(1, "商品全名", "goods.name") }, { { 1, S("A'S") } }, {}, " where goods.name like '%A''S%'" },
    { "injection_typed", "进货查询", { Cond(1, "商品全名", "goods.name") }, { { 1, S("%' or '1'='1") } }, {},
      " where goods.name like '%\\%'' or ''1''=''1%' escape '\\'" },
    { "dates", "进货查询", { Cond(1, "起始日期", "maincheck.rq"), Cond(2, "终止日期", "maincheck.rq") },
      { { 1, S("2024-01-01") }, { 2, S("2024-01-31'") } }, {}, " where maincheck.rq>='2024-01-01' and maincheck.rq<='2024-01-31'''" },
    { "empty_value_adds_nothing", "进货查询", { Cond(1, "商品全名", "goods.name") }, { { 1, QString() } }, {}, "" },
    { "qstring_ignores_control", "进货查询", { Cond(1, "", "", "edit", "", "where maincheck.ifcheck='true'"), Cond(2, "商品全名", "goods.name") },
      { { 1, S("typed") }, { 2, S("x") } }, {}, " where maincheck.ifcheck='true' and goods.name like '%x%'" },
    { "hours_sqlite", "进货查询", { Cond(1, "起始时间", "maincheck.sj"), Cond(2, "终止时间", "maincheck.sj") },
      { { 1, S("8") }, { 2, S("18") } }, {},
      " where  cast(substr(maincheck.sj,12,2) as integer)>=8 and  cast(substr(maincheck.sj,12,2) as integer)<18" },
    { "hour_not_integer", "进货查询", { Cond(1, "起始时间", "maincheck.sj") }, { { 1, S("8点") } }, {}, "", "起始时间请输入整数。" },
    { "end_hour_not_integer", "进货查询", { Cond(1, "终止时间", "maincheck.sj") }, { { 1, S("x") } }, {}, "", "终止时间请输入整数。" },
    { "due_days", "库存查询", { Cond(1, "", "", "edit", "", "where 1=1"), Cond(2, "到期天数大于", "goods.spxq"), Cond(3, "到期天数小于", "goods.spxq") },
      { { 2, S("30") }, { 3, S("abc") } }, {}, " where 1=1 and goods.spxq>'2024-03-31' and goods.spxq<'2024-03-01'" },
    { "lookup_found", "职员销售查询", { Cond(1, "经手人", "name,maincheck.agentid,id", "edit", "", "", "employee") }, { { 1, S("张三") } }, {},
      " where maincheck.agentid=7" },
    { "lookup_missing_matches_nothing", "职员销售查询", { Cond(1, "经手人", "name,maincheck.agentid,id", "edit", "", "", "employee") },
      { { 1, S("李'四") } }, {}, " where maincheck.agentid=NULL" },
    { "lens_exact", "镜片库存查询", { Cond(1, "品名", "goods.pm") }, { { 1, S("依视'路") } }, {}, " where goods.pm='依视''路'" },
    { "spelling_cases", "往来客商查询", { Cond(1, "拼音", "spelling") }, { { 1, S("ab'C") } }, {}, " where (spelling='AB''C' or spelling='ab''c')" },
    { "radio", "镜片库存查询", { Cond(1, "+/-", "goods.jplx", "radiobutton", "+/-"), Cond(2, "-/-", "goods.jplx", "radiobutton", "-/-") },
      {}, { { 1, true }, { 2, false } }, " where goods.jplx='+/-'" },
    { "seed_no_box_ticked", "进货查询", { Cond(1, "进货单", "maincheck.djtype", "checkbox", "进货单") }, {}, { { 1, false } },
      " where (maincheck.djtype='truth')" },
    { "seed_two_boxes", "进货查询",
      { Cond(1, "进货单", "maincheck.djtype", "checkbox", "进货单"), Cond(2, "进货退货单", "maincheck.djtype", "checkbox", "进货退货单") }, {},
      { { 1, true }, { 2, true } },
      " where (maincheck.djtype='truth' or maincheck.djtype='进货退货单' or maincheck.djtype='进货单')" },
    { "zero_stock_box", "库存查询", { Cond(1, "", "", "edit", "", "where 1=1"), Cond(2, "不显示库存为零的商品", "storegoods.kcnumber", "checkbox", "0") },
      {}, { { 2, true } }, " where 1=1 and storegoods.kcnumber<>0" },
    { "generic_box_extends_bracket", "商品价格查询",
      { Cond(1, "", "", "edit", "", "where (goods.class='x')"), Cond(2, "停用", "goods.ifty", "checkbox", "是") }, {}, { { 2, true } },
      " where (goods.class='x' or goods.ifty='是')" },
    { "generic_box_no_where", "商品价格查询", { Cond(2, "停用", "goods.ifty", "checkbox", "是") }, {}, { { 2, true } },
      " where (goods.ifty='是')" },
    { "overdue_box", "应收单据查询", { Cond(1, "", "", "edit", "", "where 1=1"), Cond(2, "只显示超期应收单据", "x", "checkbox", "") }, {},
      { { 2, true } }, " where 1=1 and maincheck.ysrq<>'' and maincheck.ysrq<'2024-03-01'" },
    { "store_scope_two", "库存查询", {}, {}, {}, " where  (store.name='总店' or store.name='分''店')", "", Scope("总店|分'店") },
    { "store_scope_empty_piece", "库存查询", {}, {}, {}, " where  (store.name='总店')", "", Scope("总店|") },
    { "store_scope_only_empty", "库存查询", {}, {}, {}, "", "", Scope("|") },
    { "sell_scope", "商品销售查询", {}, {}, {}, " where  maincheck.djtype<>'批发单'", "", Scope("", "零售") },
    { "store_and_sell", "商品销售查询", {}, {}, {}, " where  (store.name='总店') and  maincheck.djtype<>'零售单'", "", Scope("总店", "批发") },
    { "department_scope", "职员工资查询", {}, {}, {}, " where  (pay.bm='财务部')", "", Scope("财务部") },
    { "trader_scope", "往来客商查询", {}, {}, {}, " where  customer.class like '/批发客户%' and  ((customer.class='/眼镜店' or substr(customer.class,1,5)='/眼镜店/'))", "", Scope("", "批发", "|眼镜店|") },
    { "super_user_no_scope", "库存查询", {}, {}, {}, "" },
    { "message_log", "消息记录查询", {}, {}, {}, " where  (fsr='小王' or (trim(coalesce(jsr,''))='' or instr(','||replace(replace(trim(coalesce(jsr,'')),' ,',','),', ',',')||',', ',小王,')>0))" },
};

// The name field becomes each case's test name, so names must be unique and made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Query, ComposeCases, ::testing::ValuesIn(kCases), [](const auto& info) { return std::string(info.param.name); });

// todayOnlySales adds maincheck.rq equal to the business date after the typed conditions. C01
// passes the single-customer check because countCustomers answers 1.
TEST(QueryCompose, TodayOnlySalesAndSingleCustomer)
{
    Case c { "", "客户销售查询", { Cond(1, "客户编号", "customer.number") }, { { 1, S("C01") } }, {}, "" };
    Input in = Make(c);
    in.todayOnlySales = true;
    in.singleCustomerOnly = true;
    Result r = Compose(in);
    EXPECT_EQ(r.statement.mid(15), S(" where customer.number like '%C01%' and maincheck.rq='2024-03-01'"));

    // Without a customer condition, and with a text many customers' numbers
    // hold (a "%" typed is a "%", no wildcard).
    c.texts = { { 1, QString() } };
    EXPECT_EQ(Compose(Make(c)).message, QString()); // no right: no check
    in = Make(c);
    in.singleCustomerOnly = true;
    // With the right set, an empty customer number is refused.
    EXPECT_EQ(Compose(in).message, S("对不起，您只能查询单个客户的消费情况。"));
    c.texts = { { 1, S("C") } };
    in = Make(c);
    in.singleCustomerOnly = true;
    // C hits the pattern for which countCustomers answers 5, so it is refused as more than one
    // customer.
    EXPECT_EQ(Compose(in).message, S("对不起，您只能查询单个客户的消费情况。"));
    c.texts = { { 1, S("%") } };
    in = Make(c);
    in.singleCustomerOnly = true;
    // A typed % is escaped, so the clause holds no plain %C% pattern. countCustomers then answers
    // 1, and the statement is built.
    EXPECT_EQ(Compose(in).statement.mid(15), S(" where customer.number like '%\\%%' escape '\\'"));
    c.report = "配镜记录查询";
    c.texts = { { 1, QString() } };
    in = Make(c);
    in.singleCustomerOnly = true;
    // 配镜记录查询 refuses with its own wording.
    EXPECT_EQ(Compose(in).message, S("对不起，您只能查询单个客户的配镜记录。"));
}

// The first two conditions carry the commission target and rate. An empty rate becomes 0, and a
// target that is not a number stops Compose with a message.
TEST(QueryCompose, CommissionAndStoredValues)
{
    Case c { "", "职员提成查询",
             { Cond(1, "提成计算公式：（营业员销售额－任务额", "x"), Cond(2, "）*提成比例(%)", "y"), Cond(3, "职员姓名", "employee.name") },
             { { 1, S("1000") }, { 2, QString() }, { 3, S("张") } }, {}, "" };
    Result r = Compose(Make(c));
    EXPECT_TRUE(r.message.isEmpty());
    EXPECT_EQ(r.commissionTarget, QStringLiteral("1000"));
    EXPECT_EQ(r.commissionRate, QStringLiteral("0"));
    // Each of the three conditions yields one write, in order, and the third holds the name text
    // as typed.
    ASSERT_EQ(r.writes.size(), 3);
    EXPECT_EQ(r.writes[2].value, S("张"));
    c.texts[1] = S("一千");
    r = Compose(Make(c));
    EXPECT_EQ(r.message, S("请输入数字。"));
}

TEST(QueryCompose, FinishAlarmsGroupsAndClasses)
{
    // Finish adds group and order clauses per report; this base already has a where clause.
    const QString base = S("select a from goods,storegoods,store where goods.id=storegoods.goodsid");
    EXPECT_EQ(Finish(S("进货查询"), base, S("group by a"), S("order by a"), QString()), base + S(" group by a order by a"));
    // 商品销售查询 keeps the group by but drops its order by.
    EXPECT_EQ(Finish(S("商品销售查询"), base, S("group by a"), S("order by xsje desc"), QString()), base + S(" group by a"));
    // 客户回款统计 gains a having on sfmoney even when no group or order is given.
    EXPECT_EQ(Finish(S("客户回款统计"), base, QString(), QString(), QString()), base + S(" having sum(sfmoney)>0"));
    // The upper alarm replaces the select list with per-goods sums and puts its having before the
    // order by.
    const QString upper = Finish(S("库存上限报警"), base, QString(), S("order by goods.number"), QString());
    EXPECT_TRUE(upper.startsWith(S("select goods.id,goods.number,goods.name,sum(storegoods.kcnumber) as kcnumber,goods.uplimit,")));
    EXPECT_TRUE(upper.endsWith(S("having sum(storegoods.kcnumber)>sum(goods.uplimit)/count(*) order by goods.number"))) << upper.toStdString();
    // Given a store, the lower alarm keeps the from list and ends with the down-limit tests.
    const QString lower = Finish(S("库存下限报警"), base, QString(), QString(), S("总店"));
    EXPECT_TRUE(lower.endsWith(S(" and storegoods.downlimit is not null  and storegoods.kcnumber<storegoods.downlimit"))) << lower.toStdString();
    EXPECT_TRUE(lower.contains(S(" from goods,storegoods,store where")));

    // Without the exact flag, a class also takes its subclasses through a like on the class
    // followed by /. With the flag, only the equality remains.
    EXPECT_EQ(ClassStatement(S("库存查询"), base, S("/镜片"), false),
              base + S(" and (goods.class='/镜片' or goods.class like '/镜片/%')"));
    EXPECT_EQ(ClassStatement(S("库存查询"), base, S("/镜片"), true), base + S(" and goods.class='/镜片'"));
    // A base with no where clause gets where instead of and.
    EXPECT_EQ(ClassStatement(S("客户销售查询"), S("select a from customer"), S("/零售客户"), false),
              S("select a from customer where (customer.class='/零售客户' or customer.class like '/零售客户/%')"));
    // 销售日报查询 takes no class term, so the statement comes back unchanged.
    EXPECT_EQ(ClassStatement(S("销售日报查询"), base, S("/x"), false), base);
}

} // namespace
