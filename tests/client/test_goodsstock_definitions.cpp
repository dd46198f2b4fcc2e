// The shipped report definitions give the goods and stock actions what they
// read: the row key, the captions they find, the conditions they copy and
// the columns the server reads from the result statement.
#include "clientfixture.h"
#include "detailcheck.h"

#include <QSqlQuery>

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

struct Needs {
    const char* report;
    QStringList hidden;     // efnames of the first hidden columns, in order
    QStringList captions;   // shown result captions
    QStringList conditions; // condition captions
    QStringList selected;   // column names of the select list
    QStringList onlyTables; // the report's tables, when they are fixed
};

class GoodsStockDefinitions : public ClientFixture {
protected:
    // What a report lacks, one line per need.
    QStringList Lacks(const Needs& n)
    {
        const QString rname = S(n.report);
        QSqlQuery q(::data->Dbsetdata);
        q.prepare(QStringLiteral("select setname, efname, cfname, etname from readset where rname=? and ifr='true' order by setname, ord, rowid"));
        q.addBindValue(rname);
        if (!q.exec())
            return { rname + QStringLiteral(": unreadable") };
        QStringList hidden, captions, conditions, selected, tables;
        while (q.next()) {
            const QString set = q.value(0).toString(), ef = q.value(1).toString(), cf = q.value(2).toString();
            if (set == S("查询结果")) {
                if (cf.isEmpty())
                    hidden << ef;
                else
                    captions << cf;
                selected << DetailCheck::ColumnName(ef);
            } else if (set == S("查询条件") && !cf.isEmpty()) {
                conditions << cf;
            } else if (set == S("查询表名")) {
                tables << q.value(3).toString();
            }
        }
        QStringList lacks;
        if (hidden.isEmpty() && captions.isEmpty())
            return { rname + QStringLiteral(": not shipped") };
        for (int i = 0; i < n.hidden.size(); ++i)
            if (hidden.value(i) != n.hidden.at(i))
                lacks << QStringLiteral("%1: hidden column %2 is \"%3\", not \"%4\"").arg(rname).arg(i).arg(hidden.value(i), n.hidden.at(i));
        for (const QString& c : n.captions)
            if (!captions.contains(c))
                lacks << rname + QStringLiteral(": no column \"") + c + QLatin1Char('"');
        for (const QString& c : n.conditions)
            if (!conditions.contains(c))
                lacks << rname + QStringLiteral(": no condition \"") + c + QLatin1Char('"');
        for (const QString& c : n.selected)
            if (!selected.contains(c))
                lacks << rname + QStringLiteral(": does not select ") + c;
        if (!n.onlyTables.isEmpty() && tables != n.onlyTables)
            lacks << rname + QStringLiteral(": reads ") + tables.join(QLatin1Char(','));
        return lacks;
    }
    void Check(const QList<Needs>& needs)
    {
        QStringList lacks;
        for (const Needs& n : needs)
            lacks += Lacks(n);
        EXPECT_TRUE(lacks.isEmpty()) << lacks.join(QLatin1Char('\n')).toStdString();
    }
};

} // namespace

TEST_F(GoodsStockDefinitions, ShippedReportsGiveTheActionsWhatTheyRead)
{
    Check({
        { "库存盘点", { "storegoods.id" },
          { S("库存数量"), S("盘点数量"), S("实际数量"), S("已盘点"), S("商品编号"), S("商品全名") }, { S("分店仓库") }, {}, {} },
        { "商品价格查询", { "goods.id" },
          { S("零售价"), S("批发价"), S("售价3"), S("售价4"), S("调拨价"), S("最近进价"), S("建议零售价"), S("进销差价"), S("默认折扣"),
            S("一级会员折扣"), S("二级会员折扣"), S("三级会员折扣"), S("四级会员折扣"), S("五级会员折扣"), S("六级会员折扣"), S("七级会员折扣") },
          {}, {}, { "goods" } },
        { "库存查询", { "goods.id", "goods.jhprice", "goods.lsprice", "goods.price2", "goods.dbprice" },
          { S("库存数量"), S("库存金额"), S("成本均价") }, {}, { "kcsl" }, {} },
        { "销售成本查询", {}, { S("销售金额"), S("成交金额"), S("实收金额"), S("销售成本"), S("销售毛利") }, {}, {}, {} },
        { "库存下限报警", { "goods.id" }, {}, {}, { "tznumber" }, {} },
        { "库存上限报警", { "goods.id" }, {}, {}, { "tznumber" }, {} },
        { "商品销售查询", { "goods.id" }, {}, {}, { "xssl" }, {} },
        { "成本异常报警", {}, {}, {}, { "storeid", "goodsid", "kcnumber", "jhprice" }, {} },
        { "销售订单统计", {}, {}, {}, { "customerid", "goodsid", "wghsl", "price2" }, {} },
        { "进货订单统计", {}, {}, {}, { "customerid", "goodsid", "wdhsl", "price2" }, {} },
        { "进货查询", { "goods.id" }, { S("商品类别") }, {}, {}, {} },
    });
}

// Not yet so in the shipped definitions: 全部仓库上下限设置 lists store
// rows (storegoods.id) with the store limits, where its actions key by the
// goods and write the total limits; the payment-return and open-document
// reports are not shipped yet. Enable once the definitions give it.
TEST_F(GoodsStockDefinitions, DISABLED_ShippedReportsStillLacking)
{
    Check({
        { "全部仓库上下限设置", { "goods.id" }, { S("库存上限"), S("库存下限") }, {}, {}, {} },
        { "职员回款统计", { "employee.id" }, {}, {}, {}, {} },
        { "客户回款统计", { "customer.id" }, {}, {}, {}, {} },
        { "应收单据查询", { "maincheck.id" }, {}, {}, {}, {} },
        { "应付单据查询", { "maincheck.id" }, {}, {}, {}, {} },
    });
}
