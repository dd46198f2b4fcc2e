// The conditions of the query modes of the input dialog, from typed texts.
#include "pickers/queryconditions.h"

#include <gtest/gtest.h>

namespace {

// One check: the mode name, the typed texts keyed by edit name, and the conditions expected in the
// order the mode gives them.
struct Case {
    const char* mode;
    QHash<QString, QString> fields;
    QStringList conditions;
};

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

// Text fields become LIKE with % on both sides, numeric bounds are written bare, and a pinyin
// field matches both cases, so abC gives ABC or abc; an empty map or an unknown mode gives no
// conditions.
TEST(QueryConditions, EachModeGivesItsConditionsInItsOrder)
{
    // Range fields such as qgd and sgd cast the stored text to real only when that text is not
    // empty.
    const Case cases[] = {
        { "客商查询", { { S("edit11"), S("138") } }, { S("bp like '%138%'") } },
        { "客商查询", { { S("edit9"), S("abC") } }, { S("(spelling='ABC' or spelling='abc')") } },
        // Typed in screen order, given in the mode's order: date bounds,
        // points, spending, then card and phones.
        { "客商查询",
          { { S("edit8"), S("V1") }, { S("edit12"), S("100") }, { S("edit7"), S("50") }, { S("edit6"), S("5") },
            { S("edit5"), S("2012-08-31") }, { S("edit4"), S("2012-08-01") }, { S("edit1"), S("K") } },
          { S("number like '%K%'"), S("pjrq>='2012-08-01'"), S("pjrq<='2012-08-31'"), S("jf>=5"), S("jf<=50"), S("xfmoney>=100"),
            S("hykh like '%V1%'") } },
        { "商品查询",
          { { S("edit16"), S("1.00") }, { S("edit17"), S("2.00") } },
          { S("(goods.qgd<>'' and cast(goods.qgd as real)>=1.00)"), S("(goods.qgd<>'' and cast(goods.qgd as real)<=2.00)") } },
        { "商品查询",
          { { S("edit6"), S("/镜片") }, { S("edit1"), S("JP") }, { S("edit19"), S("0.50") } },
          { S("goods.spelling like '%JP%'"), S("goods.class like '%/镜片%'"), S("(goods.sgd<>'' and cast(goods.sgd as real)<=0.50)") } },
        { "事务模板查询", { { S("edit2"), S("回访") } }, { S("content like '%回访%'") } },
        { "订单查询", { { S("edit1"), S("DD") }, { S("edit2"), S("张") } },
          { S("maincheck.number like '%DD%'"), S("customer.name like '%张%'") } },
        { "科目查询", { { S("edit2"), S("银行") }, { S("edit3"), S("/资产类") } }, { S("name like '%银行%'"), S("class like '%/资产类%'") } },
        { "员工查询", { { S("edit2"), S("李") } }, { S("name like '%李%'") } },
        { "短信查询", { { S("edit2"), S("生日") } }, { S("content like '%生日%'") } },
        { "储值卡查询", { { S("edit1"), S("0001") } }, { S("number like '%0001%'") } },
        { "客商查询", {}, {} },
        { "没有的模式", { { S("edit1"), S("x") } }, {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(QueryConditions(S(c.mode), c.fields), c.conditions) << c.mode;
}

// A quote is doubled inside one literal, and a bound that is not a number is quoted as text: 1 or
// 1=1 and inf become strings, while −12.5 stays bare.
TEST(QueryConditions, TypedQuotesStayInsideOneLiteral)
{
    EXPECT_EQ(QueryConditions(S("商品查询"), { { S("edit4"), S("O'Neil") } }), QStringList { S("goods.name like '%O''Neil%'") });
    EXPECT_EQ(QueryConditions(S("客商查询"), { { S("edit6"), S("1 or 1=1") } }), QStringList { S("jf>='1 or 1=1'") });
    EXPECT_EQ(QueryConditions(S("客商查询"), { { S("edit13"), S("-12.5") } }), QStringList { S("xfmoney<=-12.5") });
    EXPECT_EQ(QueryConditions(S("客商查询"), { { S("edit7"), S("inf") } }), QStringList { S("jf<='inf'") });
    // Texts are taken as typed, blanks included.
    EXPECT_EQ(QueryConditions(S("员工查询"), { { S("edit1"), S(" 01") } }), QStringList { S("number like '% 01%'") });
}

// The mode tables themselves: 商品查询 has 19 fields, its second (tag 14) picks on Enter and its last
// accepts; 客商查询 orders every field and focuses edit11; eight modes exist in all.
TEST(QueryConditions, ModeTablesHoldTheirFields)
{
    const QueryMode* goods = FindQueryMode(S("商品查询"));
    ASSERT_NE(goods, nullptr);
    ASSERT_EQ(goods->fields.size(), 19);
    EXPECT_EQ(goods->fields[1].tag, 14);
    EXPECT_EQ(goods->fields[1].enter, QueryEnter::Pick);
    EXPECT_EQ(goods->fields[18].enter, QueryEnter::Accept);
    const QueryMode* customers = FindQueryMode(S("客商查询"));
    ASSERT_NE(customers, nullptr);
    EXPECT_EQ(customers->focus, S("edit11"));
    EXPECT_EQ(customers->conditionOrder.size(), customers->fields.size());
    // A mode's caption can differ from its name.
    EXPECT_EQ(FindQueryMode(S("员工查询"))->caption, S("职员查询"));
    EXPECT_EQ(FindQueryMode(S("事务模板查询"))->okCaption, S("确定(&O)"));
    EXPECT_EQ(QueryModeNames().size(), 8);
}

} // namespace
