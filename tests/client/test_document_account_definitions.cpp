// The shipped definitions give the document, account and customer actions
// what they read: the row keys, the captions they find and the conditions
// the account statement writes.
#include "clientfixture.h"
#include "shippedneeds.h"

#include <QSqlQuery>

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

using Needs = ReportNeeds;

class DocumentAccountDefinitions : public ClientFixture {
protected:
    void Check(const QList<Needs>& needs) { ExpectShipped(needs); }
};

Needs Statement(const char* name, const char* side, const char* goods)
{
    const QString s = S(side);
    return { name, { "id" }, { s + S("增加"), s + S("减少"), s + S("余额"), S(goods) },
             { S("往来客商"), S("此前") + s + S("余额"), s + S("上限"), S("起始日期"), S("终止日期") } };
}

} // namespace

TEST_F(DocumentAccountDefinitions, ShippedReportsGiveTheActionsWhatTheyRead)
{
    Check(QList<Needs> {
              { "经营历程查询", { "maincheck.id", "maincheck.ifrollback" }, { S("单据名称") }, {} },
              { "业务草稿查询", { "maincheck.id" }, { S("单据名称") }, {} },
              { "回访客户查询", { "customer.id" }, { S("全名"), S("手机"), S("邮编"), S("通信地址"), S("联系电话") }, {} },
              Statement("应收对帐查询", "应收", "商品编号"),
              Statement("应收对帐按类查询", "应收", "商品类别"),
              Statement("应付对帐查询", "应付", "商品编号"),
              Statement("应付对帐按类查询", "应付", "商品类别"),
          });
}

// The spectacles, receivable, customer, affair, SMS, message, note and
// subject reports give the row actions their keys and captions.
TEST_F(DocumentAccountDefinitions, ListsAndSubjectReportsGiveTheirKeys)
{
    Check({
        { "加工查询", { "maincheck.id" }, {}, {} },
        { "配送查询", { "maincheck.id" }, {}, {} },
        { "取镜查询", { "maincheck.id" }, {}, {} },
        { "应收应付查询", { "customer.id" }, { S("应收期限"), S("应付期限"), S("应收上限"), S("应付上限") }, {} },
        { "往来客商查询", { "customer.id" }, { S("类别"), S("邮编"), S("通信地址"), S("全名"), S("联系人"), S("联系电话") }, {} },
        { "消费群查询", { "customer.id" }, { S("类别") }, {} },
        { "回访客户查询", { "customer.id" }, { S("类别"), S("联系人") }, {} },
        { "事务查询", { "customersw.id", "customersw.customerid" }, { S("提醒内容") }, {} },
        { "短信收发记录查询", { "noteinout.id", "noteinout.customerid" }, { S("手机号码") }, {} },
        { "消息记录查询", { "news.id" }, { S("发送人") }, {} },
        { "客户备注记录查询", { "customerbz.id" }, { S("客户全名"), S("类别") }, {} },
        { "现金银行查询", {}, {}, {} },
        { "费用支出查询", {}, {}, {} },
        { "其它收入查询", {}, {}, {} },
        { "固定资产查询", {}, {}, {} },
    });
}
