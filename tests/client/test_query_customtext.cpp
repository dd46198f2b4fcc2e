// The custom tab's text work without the window: the conditions the add
// button writes, the statement of a custom run and of its categories, the
// walk's categories and filters, and the condition files.
#include "reports/framework/classwalk.h"
#include "reports/framework/customquery.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Turns a UTF-8 literal into a QString so that Chinese captions and operators compare equal.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

struct TextCase {
    const char* name;
    CustomQuery::Condition c;
    const char* expected;
};

// Builds a Condition from its flags and texts in field order, keeping each case below on one line.
CustomQuery::Condition Cond(bool first, bool orConnector, bool open, bool close, const char* caption, const char* op,
                            const char* ftype, const char* value)
{
    CustomQuery::Condition c;
    c.first = first;
    c.orConnector = orConnector;
    c.open = open;
    c.close = close;
    c.caption = S(caption);
    c.op = S(op);
    c.ftype = S(ftype);
    c.value = S(value);
    return c;
}

TEST(CustomConditionText, EachPieceInItsPlace)
{
    // first wins over orConnector: the 不为空 case has or set yet is written with no connector. 为空
    // and 不为空 drop the value even when one is given. A number item with an empty value leaves
    // nothing after its operator but the trailing space.
    const TextCase cases[] = {
        { "first text item, quoted", Cond(true, false, false, false, "商品全名", "包含", "字符型", "镜架"), "商品全名 [包含] '镜架'" },
        { "number item bare, and", Cond(false, false, false, false, "库存数量", "大于", "实型", "10"), " [并且] 库存数量 [大于] 10" },
        { "or with brackets", Cond(false, true, true, true, "库存数量", "小于", "实型", "0"), " [或者] (库存数量 [小于] 0)" },
        { "为空 takes no value, bracket kept", Cond(false, false, false, true, "商品类别", "为空", "字符型", "x"), " [并且] 商品类别 [为空] )" },
        { "不为空 first", Cond(true, true, true, false, "手机", "不为空", "字符型", ""), "(手机 [不为空] " },
        { "quote inside a value stays as typed", Cond(true, false, false, false, "全名", "等于", "字符型", "O'Neil"),
          "全名 [等于] 'O'Neil'" },
        { "empty value of a number item", Cond(true, false, false, false, "积分", "大于", "实型", ""), "积分 [大于] " },
    };
    for (const TextCase& t : cases)
        EXPECT_EQ(CustomQuery::ConditionText(t.c), S(t.expected)) << t.name;
}

// ---------------------------------------------------------------------------

CustomQuery::Input Base(const char* report)
{
    // With select "a" and tables t and u, every statement starts "select a from t,u", the head
    // that PiecesInTheirOrder cuts off.
    CustomQuery::Input in;
    in.report = S(report);
    in.selectList = QStringLiteral("a");
    in.tables = { QStringLiteral("t"), QStringLiteral("u") };
    in.businessDate = QStringLiteral("2024-03-01");
    return in;
}

struct ComposeCase {
    const char* name;
    CustomQuery::Input in;
    const char* lastWhere; // after "select a from t,u"
    const char* tail;      // after lastWhere
};

QList<ComposeCase> ComposeCases()
{
    QList<ComposeCase> cases;
    {
        CustomQuery::Input in = Base("库存查询");
        cases.append({ "nothing: the fixed parts only", in, "", "" });
    }
    {
        CustomQuery::Input in = Base("库存查询");
        in.fixedPieces = { QStringLiteral("where t.id=u.tid") };
        in.where = QStringLiteral(" x=1 or y=2");
        in.groupPart = QStringLiteral("group by t.id");
        in.having = QStringLiteral(" sum(z)>3");
        in.orderPart = QStringLiteral("order by t.id");
        // The condition is wrapped twice: "(( x=1 or y=2))". The doubled space before sum comes
        // from having's own leading space.
        cases.append({ "where bracketed, then group, having and order", in, " where t.id=u.tid and (( x=1 or y=2))",
                       " group by t.id having  sum(z)>3 order by t.id" });
    }
    {
        CustomQuery::Input in = Base("经营历程查询");
        in.where = QStringLiteral(" x=1 or y=2");
        in.classFilter = QStringLiteral(" goods.class='/镜片'");
        in.includeReversed = false;
        // For 经营历程查询 the class filter and the reversed-document test join the bracket. The
        // condition sits in a bracket of its own, so its or binds only its own terms.
        cases.append({ "class filter and reversed documents inside the bracket, the condition's or kept apart", in,
                       " where (( x=1 or y=2) and  goods.class='/镜片' and maincheck.ifrollback='false')", "" });
    }
    {
        CustomQuery::Input in = Base("经营历程查询");
        in.classFilter = QStringLiteral(" goods.class='/镜片'");
        in.includeReversed = false;
        cases.append({ "without a condition no bracket", in, " where  goods.class='/镜片' and maincheck.ifrollback='false'", "" });
    }
    {
        CustomQuery::Input in = Base("商品销售查询");
        in.fixedPieces = { QStringLiteral("where 1=1") };
        in.superUser = false;
        in.scope.loaded = true;
        // The empty pieces between the pipes add nothing and O'Neil's quote is doubled. The
        // business date's stray quote is doubled too, while the order part stays out of the tail.
        in.scope.store = S("总店||O'Neil|");
        in.scope.sell = S("零售");
        in.orderPart = QStringLiteral("order by xsje desc");
        in.todayOnlySales = true;
        in.businessDate = QStringLiteral("2024-03-01'");
        cases.append({ "scopes quoted, empty pieces add nothing; the ranking sorts locally", in,
                       " where 1=1 and  (store.name='总店' or store.name='O''Neil') and  maincheck.djtype<>'批发单' and maincheck.rq='2024-03-01'''",
                       "" });
    }
    {
        CustomQuery::Input in = Base("往来客商查询");
        in.superUser = false;
        in.scope.loaded = true;
        in.scope.sell = S("批'发");
        // The substr length 10 is the length of "/批发客户/华'东/" before its quote is doubled: 8
        // characters of the scope path plus the closing slash is 9, and the quote makes 10.
        in.scope.customer = S("|/批发客户/华'东|");
        cases.append({ "customer scopes", in,
                       " where  customer.class like '/批''发客户%' and  ((customer.class='/批发客户/华''东' or substr(customer.class,1,10)='/批发客户/华''东/'))", "" });
    }
    {
        CustomQuery::Input in = Base("往来客商查询");
        in.superUser = true;
        in.scope.loaded = true;
        in.scope.customer = S("/批发客户");
        cases.append({ "the super user has no scope", in, "", "" });
    }
    return cases;
}

TEST(CustomCompose, PiecesInTheirOrder)
{
    for (const ComposeCase& c : ComposeCases()) {
        const CustomQuery::Result r = CustomQuery::Compose(c.in);
        const QString head = QStringLiteral("select a from t,u");
        // Every statement must start with lastWhere, so that group, having and order can only
        // follow it.
        ASSERT_TRUE(r.lastWhere.startsWith(head)) << c.name;
        EXPECT_EQ(r.lastWhere.mid(head.size()), S(c.lastWhere)) << c.name;
        EXPECT_EQ(r.statement.mid(r.lastWhere.size()), S(c.tail)) << c.name;
        EXPECT_TRUE(r.statement.startsWith(r.lastWhere)) << c.name;
    }
}

TEST(CustomCompose, CategoryStatementsOfTheCustomTab)
{
    const QString where = QStringLiteral("select a from t where x=1");
    const QString bare = QStringLiteral("select a from t");
    const struct {
        const char* report;
        QString lastWhere;
        const char* path;
        bool exact;
        const char* having;
        const char* tail;
    } cases[] = {
        { "商品销售查询", where, "/镜片", false, "", " and (goods.class='/镜片' or goods.class like '/镜片/%') group by maincheck.ifrollback" },
        { "商品销售查询", where, "/镜片", true, " sum(je)>1", " and goods.class='/镜片' group by maincheck.ifrollback having  sum(je)>1" },
        { "进货查询", bare, "/镜'片", false, "", " where (goods.class='/镜''片' or goods.class like '/镜''片/%') group by maincheck.ifrollback" },
        // stock rows have no document: one row per category without a group
        { "库存查询", where, "/镜片", false, " sum(kc)>0", " and (goods.class='/镜片' or goods.class like '/镜片/%') having  sum(kc)>0" },
        { "客户销售查询", where, "/零售客户", true, "", " and customer.class='/零售客户' group by maincheck.ifrollback" },
        { "客户销售查询", bare, "/零售客户", true, "", " where customer.class='/零售客户' group by maincheck.ifcheck" },
        { "客户销售查询", bare, "/零售客户", false, "", " where (customer.class='/零售客户' or customer.class like '/零售客户/%') group by maincheck.ifrollback" },
        { "职员销售查询", where, "/镜片", false, " sum(je)>1", "" },
    };
    for (const auto& c : cases) {
        const QString st = CustomQuery::ClassStatement(S(c.report), c.lastWhere, S(c.path), c.exact, S(c.having));
        ASSERT_TRUE(st.startsWith(c.lastWhere)) << c.report;
        EXPECT_EQ(st.mid(c.lastWhere.size()), S(c.tail)) << c.report << " " << c.path << " " << c.exact;
    }
}

TEST(ConditionFiles, WrittenAsTheOlderInstallationsReadThem)
{
    QTemporaryDir dir;
    // ".sql" is added only when the name does not already end with it.
    EXPECT_EQ(CustomQuery::ConditionFileName(dir.filePath(QStringLiteral("abc"))), dir.filePath(QStringLiteral("abc.sql")));
    EXPECT_EQ(CustomQuery::ConditionFileName(dir.filePath(QStringLiteral("abc.sql"))), dir.filePath(QStringLiteral("abc.sql")));
    const QString text = S("商品全名 [包含] '镜架' [并且] (库存数量 [大于] 10\n [或者] 库存数量 [小于] 0)");
    const QString path = dir.filePath(QStringLiteral("abc.sql"));
    ASSERT_TRUE(CustomQuery::WriteConditionFile(path, text));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // 商 in the double-byte code page, no mark, no line break added.
    EXPECT_TRUE(bytes.startsWith(QByteArray("\xc9\xcc", 2))) << bytes.left(4).toHex().toStdString();
    EXPECT_FALSE(bytes.endsWith('\n'));
    QString back;
    ASSERT_TRUE(CustomQuery::ReadConditionFile(path, &back));
    EXPECT_EQ(back, text);
    // A missing file reads as false.
    EXPECT_FALSE(CustomQuery::ReadConditionFile(dir.filePath(QStringLiteral("missing.sql")), &back));
}

// ---------------------------------------------------------------------------

TEST(ClassWalkText, LevelsLabelsAndFilters)
{
    // Two names at the top give three rows. The extra 未分类 row has an empty path, and its outside
    // list holds every root it excludes.
    const QList<ClassWalk::Category> top = ClassWalk::Categories({ S("镜片"), S("镜架") }, QString());
    ASSERT_EQ(top.size(), 3);
    EXPECT_EQ(top[0].path, S("/镜片"));
    EXPECT_EQ(top[0].label, S("镜片"));
    EXPECT_FALSE(top[0].exact);
    // What lies under no root: one row of its own.
    EXPECT_EQ(top[2].path, QString());
    EXPECT_EQ(top[2].label, S("未分类"));
    EXPECT_EQ(top[2].outside, (QStringList { S("/镜片"), S("/镜架") }));
    // Below /镜片 the last row is the parent's own records. It is exact, labelled with its full
    // path, and excludes each child.
    const QList<ClassWalk::Category> below = ClassWalk::Categories({ S("树脂"), S("玻璃") }, S("/镜片"));
    ASSERT_EQ(below.size(), 3);
    EXPECT_EQ(below[1].path, S("/镜片/玻璃"));
    EXPECT_EQ(below[1].label, S("玻璃"));
    EXPECT_EQ(below[2].path, S("/镜片"));
    EXPECT_EQ(below[2].label, S("/镜片"));
    EXPECT_TRUE(below[2].exact);
    EXPECT_EQ(below[2].outside, (QStringList { S("/镜片/树脂"), S("/镜片/玻璃") }));
    EXPECT_EQ(ClassWalk::Categories({ S("金属"), S("金属") }, S("/镜架")).size(), 2) << "a name given twice is one row";
    EXPECT_TRUE(ClassWalk::Categories({}, S("/镜架")).value(0).exact) << "a leaf's own records";

    EXPECT_EQ(ClassWalk::CategoryColumn({ S("行号"), S("商品类别"), S("数量"), S("客商类别"), S("金额") }), 3);
    EXPECT_EQ(ClassWalk::CategoryColumn({ S("行号"), S("数量") }), 1);
    // A records row is one whose label is a path or 未分类. RecordsPath gives 未分类 the empty path.
    EXPECT_TRUE(ClassWalk::IsRecordsRow(S("/镜片")));
    EXPECT_TRUE(ClassWalk::IsRecordsRow(S("未分类")));
    EXPECT_FALSE(ClassWalk::IsRecordsRow(S("镜片")));
    EXPECT_EQ(ClassWalk::RecordsPath(S("未分类")), QString());
    // FindChild gives the first match, so index 1 for the duplicated "b". A path form such as "/a"
    // does not match the name "a".
    EXPECT_EQ(ClassWalk::FindChild({ S("a"), S("b"), S("b") }, S("b")), 1);
    EXPECT_EQ(ClassWalk::FindChild({ S("a") }, S("/a")), -1);

    using ClassWalk::Tab;
    // Filters double the quotes in the path. 职员销售查询 is filtered on goods on the common tab but not
    // at all on the custom tab, and 往来客商查询 gets no filter.
    EXPECT_EQ(ClassWalk::Filter(S("商品销售查询"), Tab::Custom, S("/镜'片")), S(" goods.class='/镜''片'"));
    EXPECT_EQ(ClassWalk::Filter(S("客户销售查询"), Tab::Common, S("/零售客户")), S(" customer.class='/零售客户'"));
    EXPECT_EQ(ClassWalk::Filter(S("职员销售查询"), Tab::Common, S("/镜片")), S(" goods.class='/镜片'"));
    EXPECT_EQ(ClassWalk::Filter(S("职员销售查询"), Tab::Custom, S("/镜片")), QString()) << "not limited on the custom tab";
    EXPECT_EQ(ClassWalk::Filter(S("进销存变动表"), Tab::Common, S("/镜片")), S(" goods.class='/镜片'"));
    EXPECT_EQ(ClassWalk::Filter(S("往来客商查询"), Tab::Common, S("/镜片")), QString());
}

} // namespace
