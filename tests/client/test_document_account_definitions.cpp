// The shipped definitions give the document, account and customer actions
// what they read: the row keys, the captions they find and the conditions
// the account statement writes.
#include "clientfixture.h"

#include <QSqlQuery>

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

struct Needs {
    const char* report;
    QStringList hidden;     // efnames of the first hidden columns, in order
    QStringList captions;   // shown result captions
    QStringList conditions; // condition captions
};

class DocumentAccountDefinitions : public ClientFixture {
protected:
    QStringList Lacks(const Needs& n)
    {
        const QString rname = S(n.report);
        QSqlQuery q(::data->Dbsetdata);
        q.prepare(QStringLiteral("select setname, efname, cfname from readset where rname=? and ifr='true' order by setname, ord, rowid"));
        q.addBindValue(rname);
        if (!q.exec())
            return { rname + QStringLiteral(": unreadable") };
        QStringList hidden, captions, conditions;
        while (q.next()) {
            const QString set = q.value(0).toString(), ef = q.value(1).toString(), cf = q.value(2).toString();
            if (set == S("查询结果"))
                (cf.isEmpty() ? hidden : captions) << (cf.isEmpty() ? ef : cf);
            else if (set == S("查询条件") && !cf.isEmpty())
                conditions << cf;
        }
        if (hidden.isEmpty() && captions.isEmpty())
            return { rname + QStringLiteral(": not shipped") };
        QStringList lacks;
        for (int i = 0; i < n.hidden.size(); ++i)
            if (hidden.value(i) != n.hidden.at(i))
                lacks << QStringLiteral("%1: hidden column %2 is \"%3\", not \"%4\"").arg(rname).arg(i).arg(hidden.value(i), n.hidden.at(i));
        for (const QString& c : n.captions)
            if (!captions.contains(c))
                lacks << rname + QStringLiteral(": no column \"") + c + QLatin1Char('"');
        for (const QString& c : n.conditions)
            if (!conditions.contains(c))
                lacks << rname + QStringLiteral(": no condition \"") + c + QLatin1Char('"');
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

// Not yet so in the shipped definitions: the processing, delivery and
// pickup reports, the receivable and payable reports, the customer, group,
// affair, SMS log, message and note lists and the subject reports are not
// shipped; 回访客户查询 has no "类别" and no "联系人". Enable once the
// definitions give it.
TEST_F(DocumentAccountDefinitions, DISABLED_ShippedReportsStillLacking)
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
