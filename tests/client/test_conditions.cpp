/*
 * Tests TranslateCondition, which turns a text of captioned terms such as "名称 [等于] 'x'", joined by
 * [并且] or [或者], into a WHERE part and a HAVING part for the 商品查询 query. The fixture adds a small
 * lookup table and registers seven captions with their column expressions. One test walks a table
 * of inputs and checks the returned flag and both outputs. Another checks that typed values stay
 * inside their quoted literal. The last reads the readset table back to see which value each
 * caption keeps.
 */
#include <gtest/gtest.h>

#include "readsetfixture.h"
#include "shell/conditions.h"

#include <QSqlQuery>

namespace {

class ConditionTest : public ReadsetFixture {
protected:
    void SetUp() override
    {
        // Wrapping the base SetUp makes a fatal failure there end this SetUp too, so no table is
        // created on a database that never opened.
        ASSERT_NO_FATAL_FAILURE(ReadsetFixture::SetUp());
        QSqlQuery q(m_db);
        ASSERT_TRUE(q.exec(QStringLiteral("create table kinds (name text, code text)")));
        ASSERT_TRUE(q.exec(QStringLiteral("insert into kinds values ('镜片', 'JP'), ('镜架', 'JJ')")));
        // Each row is caption, column expression and lookup table. The 种类 row looks names up in
        // kinds, so '镜片' becomes 'JP' and an unknown name becomes ''. Only the sum(...) column
        // lands in HAVING.
        const char* rows[][3] = {
            {"名称", "goods.name", ""},
            {"类别", "goods.class", ""},
            {"数量", "sum(detailcheck.number)", ""},
            {"应收款", "customer.ysmoney", ""},
            {"应收上限", "customer.ysuplimit", ""},
            {"球镜度", "goods.qj", ""},
            {"种类", "name,goods.kind,code", "kinds"},
        };
        for (const auto& r : rows)
            ASSERT_NO_FATAL_FAILURE(AddCondition(QStringLiteral("商品查询"), r[0], r[1], r[2], "old"));
    }
    // Returns the content stored for a caption in readset. With no matching row, value(0) is
    // invalid and the result is an empty string.
    QString content(const char* caption)
    {
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("select content from readset where cfname=?"));
        q.addBindValue(QString::fromUtf8(caption));
        q.exec();
        q.next();
        return q.value(0).toString();
    }
};

TEST_F(ConditionTest, TranslatesTermsIntoWhereAndHaving)
{
    // Each case gives the input, the expected flag, WHERE, HAVING and database kind. Only the
    // sqlserver kind wraps goods.qj in a cast to float.
    const struct {
        const char* text;
        bool ok;
        const char* where;
        const char* having;
        const char* kind;
    } cases[] = {
        {"", true, "", "", "interbase"},
        {"名称 [等于] 'x'", true, " goods.name='x'", "", "interbase"},
        {"名称 [包含] 'x'", true, " goods.name like '%x%'", "", "interbase"},
        {"名称 [不包含] 'x'", true, " goods.name not like '%x%'", "", "interbase"},
        {"数量 [大于] 10 [并且] 名称 [等于] 'x'", true, " goods.name='x'", " sum(detailcheck.number)>10", "interbase"},
        // "或者" between a plain and a summed term: both ask the group, the
        // plain one whether any of its records meets it
        {"名称 [等于] 'x' [或者] 数量 [大于] 3", true, "",
         " max(case when goods.name='x' then 1 else 0 end)=1 or sum(detailcheck.number)>3", "interbase"},
        {"(名称 [等于] 'x' [或者] 数量 [大于] 3) [并且] 类别 [等于] 'y'", true, " goods.class='y'",
         " (max(case when goods.name='x' then 1 else 0 end)=1 or sum(detailcheck.number)>3)", "interbase"},
        {"名称 [等于] 'x' [或者] 名称 [等于] 'y' [并且] 数量 [大于] 3", true, "",
         " max(case when goods.name='x' then 1 else 0 end)=1 or max(case when goods.name='y' then 1 else 0 end)=1 and sum(detailcheck.number)>3",
         "interbase"},
        {"(名称 [等于] 'x' [或者] 数量 [大于] 3", false, "( goods.name='x' ", " sum(detailcheck.number)>3", "interbase"},
        {"(名称 [等于] 'x' [或者] 名称 [等于] 'y')", true, "( goods.name='x' or goods.name='y')", "", "interbase"},
        {"类别 [为空] [并且] 名称 [等于] 'x'", true, "( goods.class is null  or  goods.class='') and goods.name='x'", "", "interbase"},
        {"类别 [为空]", true, "( goods.class is null  or  goods.class='')", "", "interbase"},
        // 为空 and 不为空 after another term rewrite their own term only
        {"名称 [等于] 'x' [或者] (类别 [为空] [并且] 名称 [不为空] )", true,
         " goods.name='x' or(( goods.class is null  or  goods.class='') and( goods.name is not null  and  goods.name<>''))", "", "interbase"},
        {"类别 [不为空]", true, "( goods.class is not null  and  goods.class<>'')", "", "interbase"},
        {"数量 [为空]", true, "", "( sum(detailcheck.number) is null or  sum(detailcheck.number)='')", "interbase"},
        {"应收款 [大于] 应收上限", true, " customer.ysmoney>customer.ysuplimit", "", "interbase"},
        {"应收款 [大于] '应收上限'", true, " customer.ysmoney>customer.ysuplimit", "", "interbase"},
        {"球镜度 [大于] 1", true, " cast(goods.qj as float)>1", "", "sqlserver"},
        {"球镜度 [大于] 1", true, " goods.qj>1", "", "interbase"},
        {"名称 [等于] 'x' [并且]", true, " goods.name='x' ", "", "interbase"},
        {"名称 [等于] 'x' [或者] 类别 [等于] 'y' [并且] 名称 [小于等于] 'z'", true,
         " goods.name='x' or goods.class='y' and goods.name<='z'", "", "interbase"},
        {"种类 [等于] '镜片'", true, " goods.kind='JP'", "", "interbase"},
        {"种类 [包含] '镜架'", true, " goods.kind like '%JJ%'", "", "interbase"},
        {"种类 [等于] '太阳镜'", true, " goods.kind=''", "", "interbase"},
        // malformed: no brackets, unknown caption, connector without a term,
        // a "[" too near the end, an operator without "]"
        {"名称 等于 'x'", false, "", "", "interbase"},
        {"颜色 [等于] 'x'", false, "", "", "interbase"},
        {"名称 [等于] 'x' [并且]   ", false, " goods.name='x' and", "", "interbase"},
        {"名称 [等", false, "", "", "interbase"},
        {"名称 [等于 'x'", false, " goods.name", "", "interbase"},
    };
    for (const auto& c : cases) {
        // Both outputs start as "stale", so each case shows that the call overwrites them, even
        // when it fails or the text is empty.
        QString where = QStringLiteral("stale"), having = QStringLiteral("stale");
        const bool ok = TranslateCondition(QString::fromUtf8(c.text), where, QStringLiteral("商品查询"), having, m_db,
                                           QString::fromLatin1(c.kind));
        EXPECT_EQ(ok, c.ok) << c.text;
        EXPECT_EQ(where, QString::fromUtf8(c.where)) << c.text;
        EXPECT_EQ(having, QString::fromUtf8(c.having)) << c.text;
    }
}

TEST_F(ConditionTest, TypedValuesCannotBreakOutOfTheirLiteral)
{
    QString where, having;
    // The apostrophe inside the value is doubled, so O'Brien stays one literal.
    ASSERT_TRUE(TranslateCondition(QStringLiteral("名称 [等于] 'O'Brien'"), where, QStringLiteral("商品查询"), having, m_db));
    EXPECT_EQ(where, QStringLiteral(" goods.name='O''Brien'"));
    // An unquoted value is quoted as a whole, so "1 or 1=1" is compared as text and never becomes
    // SQL.
    ASSERT_TRUE(TranslateCondition(QStringLiteral("名称 [等于] 1 or 1=1"), where, QStringLiteral("商品查询"), having, m_db));
    EXPECT_EQ(where, QStringLiteral(" goods.name='1 or 1=1'"));
    ASSERT_TRUE(TranslateCondition(QStringLiteral("名称 [包含] 'a'' or ''1'='1'"), where, QStringLiteral("商品查询"), having, m_db));
    // With the 包含 operator, every apostrophe in the typed value, including the already doubled
    // ones, is doubled again. The check uses only the start of the WHERE text.
    EXPECT_TRUE(where.startsWith(QStringLiteral(" goods.name like '%a'''' or ''''1''=''1%'"))) << where.toStdString();
}

TEST_F(ConditionTest, KeepsTheLastValueOfEachCaption)
{
    QString where, having;
    // 名称 appears twice here, with 'x' and then 'y'. The readset row keeps the later value.
    ASSERT_TRUE(TranslateCondition(QStringLiteral("名称 [等于] 'x' [或者] 名称 [等于] 'y' [并且] 数量 [大于] 3"), where,
                                   QStringLiteral("商品查询"), having, m_db));
    EXPECT_EQ(content("名称"), QStringLiteral("y"));
    EXPECT_EQ(content("数量"), QStringLiteral("3"));
    // 类别 is absent from the text, and its stored content is empty, so each translation clears
    // every caption before saving the values it finds.
    EXPECT_EQ(content("类别"), QString()); // emptied at the start
    // An empty condition still runs that clearing step, which empties the 名称 saved by the previous
    // call.
    ASSERT_TRUE(TranslateCondition(QString(), where, QStringLiteral("商品查询"), having, m_db));
    EXPECT_EQ(content("名称"), QString());
}

} // namespace
