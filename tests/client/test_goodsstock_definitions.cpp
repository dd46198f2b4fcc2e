// The shipped report definitions give the goods and stock actions what they
// read: the row key, the captions they find, the conditions they copy and
// the columns the server reads from the result statement.
#include "clientfixture.h"
#include "shippedneeds.h"

#include <QSqlQuery>

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

using Needs = ReportNeeds;

class GoodsStockDefinitions : public ClientFixture {
protected:
    void Check(const QList<Needs>& needs) { ExpectShipped(needs); }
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

// 全部仓库上下限设置 keys by the goods and shows the limits over all stores;
// the payment-return and open-document reports key by their records.
TEST_F(GoodsStockDefinitions, StockLimitsAndPaymentReportsGiveTheirKeys)
{
    Check({
        { "全部仓库上下限设置", { "goods.id" }, { S("库存上限"), S("库存下限") }, {}, {}, {} },
        { "职员回款统计", { "employee.id" }, {}, {}, {}, {} },
        { "客户回款统计", { "customer.id" }, {}, {}, {}, {} },
        { "应收单据查询", { "maincheck.id" }, {}, {}, {}, {} },
        { "应付单据查询", { "maincheck.id" }, {}, {}, {}, {} },
    });
}
