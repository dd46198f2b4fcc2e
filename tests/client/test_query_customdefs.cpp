// The shipped custom and by-class definitions: the rules the custom tab and
// the walk rely on, every item translated and run, and the category
// statements of both tabs, against the template and a small generated chain.
#include "../../bench/shopset_chain.h"
#include "../common/reportcompose.h"

#include "datadir.h"
#include "reports/framework/customquery.h"
#include "reports/framework/reportnames.h"
#include "reports/framework/standardquery.h"
#include "schema.h"
#include "shell/conditions.h"

#include <gtest/gtest.h>

#include <QSqlError>
#include <QTemporaryDir>

namespace {

// Turns a UTF-8 literal into a QString so that Chinese captions and names compare equal.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// Each name becomes one parameter of CustomDefinitions; its custom definition is read through
// ReportNames::CustomReportName.
const QStringList kCustom = {
    "进货查询", "商品销售查询", "客户销售查询", "职员销售查询", "仓库销售查询", "销售流水帐查询", "销售成本查询", "库存查询",
    "同价调拨查询", "变价调拨查询", "报损查询", "报溢查询", "赠送查询", "获赠查询", "商品调价查询", "拆装/生产查询",
    "借进商品查询", "借出商品查询", "现金银行回款统计", "进货订单统计", "销售订单统计", "经营历程查询", "业务草稿查询",
    "全部仓库上下限设置", "事务查询", "商品价格查询", "应收应付查询", "往来客商查询",
};
// The reports whose by-class definitions are checked, one parameter each.
const QStringList kByClass = { "进货查询", "商品销售查询", "客户销售查询", "库存查询", "同价调拨查询", "变价调拨查询",
                               "报损查询", "报溢查询", "赠送查询", "获赠查询", "商品调价查询", "拆装/生产查询" };

// One readset row, with its fields in the same order as the select in Rows.
struct Item {
    int ord = 0;
    QString cfname, efname, ftype, wobject, xzname, xzparam, qstring, etname;
};

class Shipped {
public:
    // Builds the databases once for both suites; the s_dir guard makes every later call return at
    // once.
    static void SetUp()
    {
        if (s_dir)
            return;
        // Removed when the test program ends, the databases in it with it.
        static QTemporaryDir dir;
        s_dir = &dir;
        // The script and data directories are set only while building, then cleared at the end, so
        // the tests that follow see neither of them.
        SetScriptDir(QStringLiteral(PQ_SOURCE_DIR "/data"));
        SetDataDir(s_dir->path());
        QString error;
        ASSERT_TRUE(BuildDatabaseFile(QStringLiteral("local"), s_dir->filePath(QStringLiteral("local.db")), &error)) << error.toStdString();
        ASSERT_TRUE(EnsureTemplate(&error)) << error.toStdString();
        const QString chain = s_dir->filePath(QStringLiteral("chain.db"));
        // The chain starts as a copy of the template. It is made owner read/write so MakeChain can
        // fill it.
        ASSERT_TRUE(QFile::copy(TemplatePath(), chain));
        QFile(chain).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Each database needs its own connection name, or QSqlDatabase would reuse one connection
        // for all three.
        s_local = OpenDatabaseFile(s_dir->filePath(QStringLiteral("local.db")), QStringLiteral("custom-defs-local"), &error);
        s_template = OpenDatabaseFile(TemplatePath(), QStringLiteral("custom-defs-template"), &error);
        s_chain = OpenDatabaseFile(chain, QStringLiteral("custom-defs-chain"), &error);
        ASSERT_TRUE(s_local.isOpen() && s_template.isOpen() && s_chain.isOpen()) << error.toStdString();
        ShopSet::MakeChain(s_chain, ShopSet::ChainSize::Small());
        SetScriptDir(QString());
        SetDataDir(QString());
    }
    static QList<Item> Rows(const QString& rname, const char* setname)
    {
        QSqlQuery q(s_local);
        // Ordering by rowid keeps the definition rows in the order the script inserted them. A
        // failed query simply yields an empty list.
        q.prepare(QStringLiteral("select ord, cfname, efname, ftype, wobject, xzname, xzparam, qstring, etname from readset "
                                 "where rname=? and setname=? order by rowid"));
        q.addBindValue(rname);
        q.addBindValue(S(setname));
        q.exec();
        QList<Item> rows;
        while (q.next())
            rows.append({ q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                          q.value(4).toString(), q.value(5).toString(), q.value(6).toString(), q.value(7).toString(),
                          q.value(8).toString() });
        return rows;
    }
    static QString First(const QString& rname, const char* setname)
    {
        const QList<Item> rows = Rows(rname, setname);
        // An empty QString when the definition has no row of that set.
        return rows.isEmpty() ? QString() : rows.first().qstring;
    }
    // The custom run of report on memo, as the window composes it.
    static bool Compose(const QString& report, const QString& memo, CustomQuery::Result* out, const QString& selectFrom = QString(),
                        StandardQuery::UserScope scope = {})
    {
        const QString custom = ReportNames::CustomReportName(report);
        CustomQuery::Input in;
        in.report = report;
        QStringList select;
        // selectFrom lets the by-class columns run over the custom tables. Columns holding
        // "truth-" are left out of the select list, as they are for the window.
        for (const Item& c : Rows(selectFrom.isEmpty() ? custom : selectFrom, "查询结果"))
            if (!c.efname.contains(QStringLiteral("truth-")))
                select << c.efname;
        in.selectList = select.join(u',');
        for (const Item& t : Rows(custom, "查询表名"))
            in.tables << t.etname;
        // Only rows with a qstring are fixed pieces; rows without one are the items a user picks.
        for (const Item& c : Rows(custom, "查询条件"))
            if (!c.qstring.isEmpty())
                in.fixedPieces << c.qstring;
        // A memo the translator refuses ends here with false, before anything is composed.
        if (!TranslateCondition(memo, in.where, custom, in.having, s_local))
            return false;
        // A default scope is not loaded and makes a super user, who has no scope at all.
        in.superUser = !scope.loaded;
        in.scope = scope;
        in.includeReversed = false;
        in.groupPart = First(custom, "分组");
        in.orderPart = First(custom, "排序");
        *out = CustomQuery::Compose(in);
        return true;
    }
    // Rows of sql on db; -1 with the error when the database refuses it.
    static int Count(QSqlDatabase db, const QString& sql, QString* error)
    {
        QSqlQuery q(db);
        // Forward only is enough because the rows are only counted.
        q.setForwardOnly(true);
        if (!q.exec(sql)) {
            *error = q.lastError().text() + QStringLiteral("\n") + sql;
            return -1;
        }
        int n = 0;
        while (q.next())
            ++n;
        return n;
    }

    // Shared by both suites and every parameter, which is why SetUp guards on s_dir.
    static QTemporaryDir* s_dir;
    static QSqlDatabase s_local, s_template, s_chain;
};
QTemporaryDir* Shipped::s_dir = nullptr;
QSqlDatabase Shipped::s_local, Shipped::s_template, Shipped::s_chain;

class CustomDefinitions : public ::testing::TestWithParam<QString> {
protected:
    static void SetUpTestSuite() { Shipped::SetUp(); }
    // The parameter is the report's name. Custom() gives the name its custom definition is stored
    // under.
    QString Custom() const { return ReportNames::CustomReportName(GetParam()); }
};

TEST_P(CustomDefinitions, ItemsFixedPiecesAndColumnsKeepTheRules)
{
    const QList<Item> conds = Shipped::Rows(Custom(), "查询条件");
    const QList<Item> cols = Shipped::Rows(Custom(), "查询结果");
    ASSERT_FALSE(Shipped::Rows(Custom(), "查询表名").isEmpty());
    ASSERT_FALSE(cols.isEmpty());
    EXPECT_LE(Shipped::Rows(Custom(), "分组").size(), 1);
    EXPECT_EQ(Shipped::Rows(Custom(), "排序").size(), 1);
    // Hidden columns, those with an empty caption, must all come before the shown ones. The shown
    // ones must be numbered 1, 2, 3 in order, so captions "", "", 甲, 乙 need ords 1 and 2 on 甲 and
    // 乙.
    int shown = 0;
    for (const Item& c : cols) {
        if (c.cfname.isEmpty())
            EXPECT_EQ(shown, 0) << "hidden column after a shown one: " << c.efname.toStdString();
        else
            EXPECT_EQ(c.ord, ++shown) << c.cfname.toStdString();
    }
    QSet<QString> captions;
    bool aggregated = false;
    for (const Item& c : conds) {
        // Fixed pieces carry a negative ord and no caption, and contain no bare or that could
        // escape the and around them.
        if (!c.qstring.isEmpty()) {
            EXPECT_LT(c.ord, 0);
            EXPECT_TRUE(c.cfname.isEmpty());
            EXPECT_FALSE(ReportCompose::HasBareOr(c.qstring)) << c.qstring.toStdString();
            continue;
        }
        EXPECT_GT(c.ord, 0) << c.cfname.toStdString();
        EXPECT_FALSE(captions.contains(c.cfname)) << "item twice: " << c.cfname.toStdString();
        captions.insert(c.cfname);
        EXPECT_TRUE(c.ftype == S("字符型") || c.ftype == S("实型")) << c.cfname.toStdString();
        EXPECT_TRUE(c.wobject == QStringLiteral("edit") || c.wobject == QStringLiteral("combobox")) << c.cfname.toStdString();
        // A combobox item needs at least two choices, separated by the full-width comma.
        if (c.wobject == QStringLiteral("combobox"))
            EXPECT_GE(c.xzparam.split(S("，")).size(), 2) << c.cfname.toStdString();
        // the translator reads no table but the statement's own
        EXPECT_EQ(c.efname.count(u','), 0) << c.cfname.toStdString();
        // One item over a sum is enough to demand the group row checked after the loop.
        aggregated |= c.efname.startsWith(QStringLiteral("sum("));
    }
    EXPECT_GE(captions.size(), 5);
    if (aggregated)
        EXPECT_FALSE(Shipped::First(Custom(), "分组").isEmpty()) << "items over sums need the group row";
}

TEST_P(CustomDefinitions, EmptyConditionRunsOnTheChainAndPreparesOnTheTemplate)
{
    CustomQuery::Result r;
    // The empty condition must prepare against the template's schema and run against the generated
    // chain.
    ASSERT_TRUE(Shipped::Compose(GetParam(), QString(), &r));
    QSqlQuery q(Shipped::s_template);
    EXPECT_TRUE(q.prepare(r.statement)) << q.lastError().text().toStdString() << "\n" << r.statement.toStdString();
    QString error;
    const int rows = Shipped::Count(Shipped::s_chain, r.statement, &error);
    ASSERT_GE(rows, 0) << error.toStdString();
    // These reports may have no rows in the small chain; every other report must return some.
    static const QStringList mayBeEmpty = { "业务草稿查询", "进货订单统计", "销售订单统计", "事务查询" };
    if (!mayBeEmpty.contains(GetParam()))
        EXPECT_GT(rows, 0) << r.statement.toStdString();
}

TEST_P(CustomDefinitions, EveryItemTranslatesAndRunsWithItsValueQuoted)
{
    // The store name holds a quote, so the scope pieces have to double it for the statement to
    // run.
    StandardQuery::UserScope scope;
    scope.loaded = true;
    scope.store = S("总店|O'Neil");
    scope.sell = S("零售");
    scope.customer = S("/零售客户");
    for (const Item& c : Shipped::Rows(Custom(), "查询条件")) {
        if (!c.qstring.isEmpty())
            continue;
        QString memo;
        // Combobox items take their first choice. Text items take a value full of quotes, a
        // percent sign and an or, which must stay one literal. Number items test an or with 为空
        // inside brackets.
        if (c.wobject == QStringLiteral("combobox"))
            memo = c.cfname + S(" [等于] '") + c.xzparam.split(S("，")).first() + u'\'';
        else if (c.ftype == S("字符型"))
            memo = c.cfname + S(" [包含] 'A'S%' or '1'='1'");
        else
            memo = S("(") + c.cfname + S(" [大于] 0 [或者] ") + c.cfname + S(" [为空] )");
        CustomQuery::Result r;
        ASSERT_TRUE(Shipped::Compose(GetParam(), memo, &r, QString(), scope)) << memo.toStdString();
        QString error;
        EXPECT_GE(Shipped::Count(Shipped::s_chain, r.statement, &error), 0) << memo.toStdString() << "\n" << error.toStdString();
    }
}

// Chinese report names are not valid gtest parameter names, so the tests are named c0, c1 and so
// on by index.
INSTANTIATE_TEST_SUITE_P(Shipped, CustomDefinitions, ::testing::ValuesIn(kCustom.begin(), kCustom.end()),
                         [](const ::testing::TestParamInfo<QString>& info) { return "c" + std::to_string(info.index); });

class ByClassDefinitions : public ::testing::TestWithParam<QString> {
protected:
    static void SetUpTestSuite() { Shipped::SetUp(); }
    QString ByClass() const { return ReportNames::ByClassReportName(GetParam()); }
    // The category root is /零售客户 for the customer report and /镜片 for all the others.
    QString Root() const { return GetParam() == S("客户销售查询") ? S("/零售客户") : S("/镜片"); }
};

// The first column is the category, computed as a "truth-" column. The others must be columns of
// the report itself, each either a sum or another "truth-" column.
TEST_P(ByClassDefinitions, ACategoryColumnThenTheReportsSums)
{
    const QList<Item> cols = Shipped::Rows(ByClass(), "查询结果");
    ASSERT_GE(cols.size(), 2);
    EXPECT_TRUE(cols.first().cfname.contains(S("类别")));
    EXPECT_TRUE(cols.first().efname.startsWith(QStringLiteral("truth-")));
    QStringList reportCaptions;
    for (const Item& c : Shipped::Rows(GetParam(), "查询结果"))
        reportCaptions << c.cfname;
    for (const Item& c : cols.mid(1)) {
        EXPECT_TRUE(reportCaptions.contains(c.cfname)) << c.cfname.toStdString();
        EXPECT_TRUE(c.efname.startsWith(QStringLiteral("sum(")) || c.efname.startsWith(QStringLiteral("truth-"))) << c.efname.toStdString();
    }
}

TEST_P(ByClassDefinitions, CategoryStatementsOfBothTabsRun)
{
    QStringList select;
    for (const Item& c : Shipped::Rows(ByClass(), "查询结果"))
        if (!c.efname.contains(QStringLiteral("truth-")))
            select << c.efname;
    // the common tab: the report's own statement under the by-class columns
    ReportCompose::Input in;
    in.business = Shipped::s_chain;
    // The common statement is the report's own from part placed under the by-class select list.
    const QString lastWhere = ReportCompose::Composer(Shipped::s_local, GetParam()).Compose(in).lastWhere;
    const int from = int(lastWhere.indexOf(QStringLiteral(" from ")));
    ASSERT_GT(from, 0);
    const QString common = QStringLiteral("select ") + select.join(u',') + lastWhere.mid(from);
    QString error;
    for (bool exact : { false, true })
        EXPECT_EQ(Shipped::Count(Shipped::s_chain, StandardQuery::ClassStatement(GetParam(), common, Root(), exact), &error), 1)
            << error.toStdString();
    // the custom tab, with a having part
    CustomQuery::Result r;
    ASSERT_TRUE(Shipped::Compose(GetParam(), QString(), &r, ByClass()));
    const QList<Item> sums = Shipped::Rows(ByClass(), "查询结果").mid(1);
    // From "sum(x) as y" this builds " sum(x)<>0". The having can drop the single row, so the
    // custom run gives at most one row.
    const QString having = QStringLiteral(" ") + sums.first().efname.split(QStringLiteral(" as ")).first() + QStringLiteral("<>0");
    for (bool exact : { false, true }) {
        const QString sql = CustomQuery::ClassStatement(GetParam(), r.lastWhere, Root(), exact, having);
        EXPECT_LE(Shipped::Count(Shipped::s_chain, sql, &error), 1) << error.toStdString();
        EXPECT_GE(Shipped::Count(Shipped::s_chain, sql, &error), 0) << error.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, ByClassDefinitions, ::testing::ValuesIn(kByClass.begin(), kByClass.end()),
                         [](const ::testing::TestParamInfo<QString>& info) { return "b" + std::to_string(info.index); });

} // namespace
