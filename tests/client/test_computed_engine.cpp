// The shared parts of the computed reports without a server: the dispatch
// order, the definition per mode, the condition rule with its look-up, the
// type groups of the check boxes, and the select of the staged rows.
#include "reports/computed/computedengine.h"
#include "reports/computed/stockmove.h"
#include "reports/framework/reportactions.h"
#include "reports/framework/reportnames.h"
#include "registry/registry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Turns a UTF-8 literal into a QString for the Chinese report and type names.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

TEST(ComputedEngine, DispatchOrderCoversEveryComputedReport)
{
    // Pins the dispatch list to 19 names. The first, the 4th, the 10th and the last name are
    // fixed, so any reordering fails here.
    const QStringList& names = Computed::Reports();
    ASSERT_EQ(names.size(), 19);
    EXPECT_EQ(names.first(), S("迟到早退查询"));
    EXPECT_EQ(names[3], S("进销存变动表"));
    EXPECT_EQ(names[9], S("单据帐户收款情况查询"));
    EXPECT_EQ(names.last(), S("职员应收应付款统计"));
    for (const QString& n : names)
        EXPECT_TRUE(ReportNames::IsComputed(n)) << n.toStdString();
    // Handlers are registered before FindComputed is asked. Only 11 of the 19 names are required
    // to have a branch.
    RegisterReportHandlers();
    // The eleven built here have their branch.
    for (const char* n : { "进销存变动表", "品牌进销存变动表", "商品销售分布查询", "品牌销售分布查询", "商品库存分布查询", "品牌库存分布查询",
                           "单据帐户收款情况查询", "分店帐户收款情况查询", "职员销售统计", "客户销售统计", "职员应收应付款统计" })
        EXPECT_TRUE(ReportActions::FindComputed(S(n))) << n;
}

// Worked cases: in "按类查询" mode, 进销存变动表 takes the suffix 按类查询, and 商品销售分布查询 drops its trailing 查询
// before taking it. 品牌销售分布查询 and 职员销售统计 keep their own name in that mode, and "一般查询" keeps the
// report name.
TEST(ComputedEngine, DefinitionNamePerMode)
{
    const struct {
        const char* report;
        const char* mode;
        const char* rname;
    } cases[] = {
        { "进销存变动表", "一般查询", "进销存变动表" },
        { "进销存变动表", "按类查询", "进销存变动表按类查询" },
        { "商品销售分布查询", "按类查询", "商品销售分布按类查询" },
        { "商品库存分布查询", "按类查询", "商品库存分布按类查询" },
        { "商品库存分布查询", "一般查询", "商品库存分布查询" },
        { "品牌销售分布查询", "按类查询", "品牌销售分布查询" },
        { "职员销售统计", "按类查询", "职员销售统计" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Computed::DefinitionName(S(c.report), S(c.mode)), S(c.rname)) << c.report << " " << c.mode;
}

TEST(ComputedEngine, ConditionRule)
{
    // The look-up answers the id of a known employee and nothing else.
    QStringList asked;
    // Each call is logged as table|key|value|column. found is set only for 张三 and O'Neil. The
    // answer is "7" for 张三 and the quote-bearing "N'7" for anyone else.
    const Computed::LookUp lookUp = [&asked](const QString& table, const QString& key, const QString& value, const QString& column, bool* found) {
        asked << table + QLatin1Char('|') + key + QLatin1Char('|') + value + QLatin1Char('|') + column;
        *found = value == S("张三") || value == S("O'Neil");
        return value == S("张三") ? QStringLiteral("7") : QStringLiteral("N'7");
    };
    const struct {
        const char* start;
        const char* efname;
        const char* etname;
        const char* value;
        const char* expected;
    } cases[] = {
        { "select a from t", "goods.name", "", "镜架", "select a from t where goods.name like '%镜架%'" },
        { "select a from t where x=1", "goods.name", "", "镜架", "select a from t where x=1 and goods.name like '%镜架%'" },
        { "select a from t where x=1", "goods.name", "", "O'Brien", "select a from t where x=1 and goods.name like '%O''Brien%'" },
        { "select a from t where x=1", "name,maincheck.agentid,id", "employee", "张三", "select a from t where x=1 and maincheck.agentid=7" },
        { "select a from t where x=1", "name,maincheck.agentid,id", "employee", "O'Neil", "select a from t where x=1 and maincheck.agentid='N''7'" },
        // A value that names nothing matches no row.
        { "select a from t where x=1", "name,maincheck.agentid,id", "employee", "无此人", "select a from t where x=1 and maincheck.agentid=NULL" },
        { "select a from t", "a,b", "", "v", "select a from t where a,b like '%v%'" },
    };
    // Traced cases: a plain column becomes "like '%v%'", opening a where or joined with "and",
    // with any quote in the value doubled. A three-part efname "name,maincheck.agentid,id" under
    // etname employee asks the look-up for employee.name = value and compares the middle column
    // with the id returned. A numeric answer goes in bare, a non-numeric one quoted with its quote
    // doubled, and a failed look-up as "=NULL". The two-part "a,b" is taken as a plain column.
    for (const auto& c : cases) {
        ReadsetRow row;
        row.efname = S(c.efname);
        row.etname = S(c.etname);
        QString st = S(c.start);
        Computed::ApplyRule(st, row, S(c.value), lookUp);
        EXPECT_EQ(st, S(c.expected)) << c.efname << " " << c.value;
    }
    // value(0) answers an empty string when the look-up was never called, so the check fails
    // cleanly instead of indexing past the end.
    EXPECT_EQ(asked.value(0), S("employee|name|张三|id"));
}

TEST(ComputedEngine, TypeBoxesWidenOneGroup)
{
    QString st = QStringLiteral("select a from t where x=1");
    // The opened group holds only the djtype='truth' term.
    Computed::OpenTypeGroup(st);
    EXPECT_EQ(st, QStringLiteral("select a from t where x=1 and (maincheck.djtype='truth')"));
    Computed::AddTypeBox(st, QStringLiteral("maincheck.djtype"), S("零售单"));
    Computed::AddTypeBox(st, QStringLiteral("maincheck.djtype"), S("批发单"));
    // Each AddTypeBox inserts its term right after the 'truth' term, so the box added later comes
    // first: 批发单 before 零售单.
    EXPECT_EQ(st, S("select a from t where x=1 and (maincheck.djtype='truth' or maincheck.djtype='批发单' or maincheck.djtype='零售单')"));

    const struct {
        const char* start;
        const char* expected;
    } loose[] = {
        { "select a from t", "select a from t where (d='A')" },
        { "select a from t where x='1'", "select a from t where x='1' and (d='A')" },
        { "select a from t where x='1' and (d='B')", "select a from t where x='1' and (d='B' or d='A')" },
        { "select a from t where (maincheck.djtype='truth')", "select a from t where (maincheck.djtype='truth' or d='A')" },
    };
    // AddLooseTypeBox adds "where (d='A')" when there is no where, and "and (d='A')" when there is
    // a where without a group. When a group already closes the statement, it appends " or d='A'"
    // at the end of that group, behind 'truth' too, unlike AddTypeBox.
    for (const auto& c : loose) {
        QString s = S(c.start);
        Computed::AddLooseTypeBox(s, QStringLiteral("d"), QStringLiteral("A"));
        EXPECT_EQ(s, S(c.expected)) << c.start;
    }
}

TEST(ComputedEngine, ShownSelectLeavesComputedOutAndQuotesStagedNames)
{
    QList<ReadsetRow> rows;
    for (const char* ef : { "id", "goodsnumber", "truth-xsjj", "t总店(二部)", "t东 店", "sum(xssr) as xssr" }) {
        ReadsetRow r;
        r.efname = S(ef);
        rows << r;
    }
    // truth-xsjj is left out of the select. Names found in the staged list are double-quoted,
    // matched without regard to case ("T总店(二部)" against "t总店(二部)"). Other columns and the sum
    // expression pass through as they are.
    EXPECT_EQ(Computed::ShownSelect(rows, QStringLiteral("readtemp"), { S("id"), S("T总店(二部)"), S("t东 店") }),
              S("select \"id\",goodsnumber,\"t总店(二部)\",\"t东 店\",sum(xssr) as xssr from readtemp"));
}

TEST(ComputedEngine, StagedTableAddsAndRefusesUnknownColumns)
{
    Computed::StagedTable t;
    t.AddColumn(QStringLiteral("id"), Computed::StagedTable::Integer);
    t.AddColumn(S("t银行存款-工行"), Computed::StagedTable::Float);
    // Specs double-quotes every name and maps Integer to INTEGER and Float to REAL.
    EXPECT_EQ(t.Specs(), QStringList({ QStringLiteral("\"id\" INTEGER"), S("\"t银行存款-工行\" REAL") }));
    QVariantList& row = t.Append();
    // Add accumulates into the named column regardless of case: 2.5 + 0.25 = 2.75. A name the
    // table lacks throws FieldNotFound instead of adding a column.
    t.Add(row, S("T银行存款-工行"), 2.5);
    t.Add(row, S("t银行存款-工行"), 0.25);
    EXPECT_DOUBLE_EQ(t.Number(row, S("t银行存款-工行")), 2.75);
    EXPECT_THROW(t.Add(row, S("t现金"), 1), Computed::FieldNotFound);
}

TEST(ComputedEngine, TablesNamedReadsTheTablesBeforeTheColumns)
{
    const struct {
        const char* condition;
        QStringList tables;
        bool topLevelOr;
    } cases[] = {
        { "goods.class like '%镜片%'", { "goods" }, false },
        { " Goods.Class='/a.b' and goods.pm<>''", { "goods" }, false },
        { "store.name='总店(二部) or x.y'", { "store" }, false },
        { "maincheck.customerid=12.5", { "maincheck" }, false },
        { "maincheck.customerid=NULL", { "maincheck" }, false },
        { "(goods.class='/a' or goods.class like '/a/%')", { "goods" }, false },
        { "goods.class='/a' or goods.class like '/a/%'", { "goods" }, true },
        // a quoted name is not read: its column shows as one without a table
        { "\"goods\".pm='x' and store.id=1", { "", "store" }, false },
        { "instr(goods.class,'/a')>0", { "goods" }, false },
        { "pm='x'", { "" }, false },
        { "goods.id in (select goodsid from storegoods)", { "goods", "" }, false },
        { "detailcheck.je>0 or ''='it''s or'", { "detailcheck" }, true },
    };
    // Traced cases: table prefixes come back lowercased and each only once. Text inside single
    // quotes, including a doubled quote, is skipped. A number such as 12.5 is not read as
    // table.column. A double-quoted name, or a column without a prefix, appears as "". topLevelOr
    // is set only for an "or" outside both parentheses and quotes.
    for (const auto& c : cases) {
        // Starts false, so a case expecting true passes only when TablesNamed sets it.
        bool topLevelOr = false;
        EXPECT_EQ(Computed::TablesNamed(S(c.condition), &topLevelOr), c.tables) << c.condition;
        EXPECT_EQ(topLevelOr, c.topLevelOr) << c.condition;
    }
}

TEST(ComputedEngine, ShownRowsReadTheStagedTableAsItsSelectWould)
{
    Computed::StagedTable t;
    t.AddColumn(QStringLiteral("goodsid"), Computed::StagedTable::Integer);
    t.AddColumn(QStringLiteral("goodsnumber"), Computed::StagedTable::Text);
    t.AddColumn(S("t总店(二部)"), Computed::StagedTable::Float);
    QVariantList& a = t.Append();
    a = { 7, QStringLiteral("G01"), 2 };
    QVariantList& b = t.Append();
    // Row b puts a real into the INTEGER column, an empty QVariant into the Text column, and NaN
    // into the REAL column.
    b = { 8.0, QVariant(), std::nan("") };
    auto results = [](std::initializer_list<const char*> efnames) {
        QList<ReadsetRow> rows;
        for (const char* ef : efnames) {
            ReadsetRow r;
            r.efname = S(ef);
            rows << r;
        }
        return rows;
    };
    // The result names are given in a different order and case from the staged columns. truth-x is
    // dropped, so three columns come back, in the order of the results, each typed by its staged
    // column.
    const std::optional<Wire::RowSet> shown = Computed::ShownRows(results({ "T总店(二部)", "truth-x", "goodsnumber", "goodsid" }), t);
    ASSERT_TRUE(shown.has_value());
    ASSERT_EQ(shown->columns.size(), 3);
    EXPECT_EQ(shown->columns[0].name, S("T总店(二部)"));
    EXPECT_EQ(shown->columns[0].type, Wire::ColumnType::Float);
    EXPECT_EQ(shown->columns[2].type, Wire::ColumnType::Integer);
    ASSERT_EQ(shown->rows.size(), 2);
    // As the staged columns keep them: a real where the column is REAL, an
    // integer where it is INTEGER, NaN as NULL.
    EXPECT_EQ(shown->rows[0][0].typeId(), QMetaType::Double);
    EXPECT_EQ(shown->rows[0][0].toDouble(), 2.0);
    EXPECT_EQ(shown->rows[1][2].typeId(), QMetaType::LongLong);
    EXPECT_TRUE(shown->rows[1][0].isNull());
    EXPECT_TRUE(shown->rows[1][1].isNull());
    // A computed column, or a value staging would change, is left to the select.
    EXPECT_FALSE(Computed::ShownRows(results({ "goodsid", "sum(x) as x" }), t).has_value());
    // The third row puts 12.5 into the Text column goodsnumber, a value its staging would turn
    // into text, so ShownRows declines and the select is left to do it.
    t.Append() = { 9, 12.5, 1 };
    EXPECT_FALSE(Computed::ShownRows(results({ "goodsnumber" }), t).has_value());
}

} // namespace
