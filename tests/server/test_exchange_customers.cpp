// Customers travel between the sites by who made them, not by number. With
// the shipped numbering both sites give PF000001 to their first wholesale
// customer: the other site's customer of that number is taken as a customer
// of its own under the number followed by its maker's store number (or
// "总部"), and the reply says so; nothing is refused. A branch numbers with
// prefixes of its own once it has named its store.
#include "exchangefixture.h"

namespace {
using namespace exchangetest;

class ExchangeCustomerTest : public ExchangeTest {
protected:
    // A wholesale customer added in a site's record editor, numbered by
    // the site's automatic numbering; its id.
    static qint64 AddWholesale(WireClient& client, const QString& name)
    {
        return client
            .call(QStringLiteral("writeBaseinfo"), { QStringLiteral("批发客户录入"), QStringLiteral("添加"), QString(),
                                                     QStringLiteral("name=^=%1|^|class=^=/批发客户").arg(name), QStringLiteral("true") })
            .toLongLong();
    }
    static QString NumberOf(const QString& db, qint64 id) { return One(db, "select number from customer where id=?", { id }).toString(); }

    QString BranchSends()
    {
        EXPECT_EQ(Branch()->call(QStringLiteral("fdtozb"), { BranchChoices({ "CheckBox1", "RadioButton4", "RadioButton2" }) }),
                  QStringLiteral("true"));
        Carry();
        return LoggedIn()->call(QStringLiteral("drfddata"));
    }
};

TEST_F(ExchangeCustomerTest, BranchCustomerUnderHeadOfficeCustomersNumberIsACustomerOfItsOwnAtHeadOffice)
{
    const qint64 zhang = AddWholesale(*LoggedIn(), QStringLiteral("张三"));
    Exec(kDb, "update customer set qcysmoney=100, ysmoney=100 where id=?", { zhang });
    Exec(kDb, "update subject set qcmoney=100, ljmoney=100 where name in ('应收款', '期初资本')");
    const qint64 li = AddWholesale(*Branch(), QStringLiteral("李四"));
    ASSERT_EQ(NumberOf(kDb, zhang), QStringLiteral("PF000001"));
    ASSERT_EQ(NumberOf(kBranchDb, li), QStringLiteral("PF000001"));
    // The branch sells 300 on credit to 李四.
    AddDocument(kBranchDb, 1, QStringLiteral("FD1"), QStringLiteral("批发单"), int(li), QStringLiteral("true"), QStringLiteral("false"), 300);
    Exec(kBranchDb, "update customer set ysmoney=300 where id=?", { li });
    Exec(kBranchDb, "insert into systemset (id, mkey, name, f_value) values (900, '分店导出数据到总部', '本分店标识', '2')");

    EXPECT_EQ(BranchSends(), QStringLiteral("true\n客商“李四”的编号“PF000001”在本店已有，改为“PF000001-02”。"));
    EXPECT_EQ(One(kDb, "select c.name || ' ' || c.number || ' ' || c.ysmoney from maincheck m join customer c on c.id=m.customerid "
                       "where m.number='FD1'").toString(),
              QStringLiteral("李四 PF000001-02 0.0"));
    EXPECT_EQ(One(kDb, "select name || ' ' || ysmoney from customer where number='PF000001'").toString(), QStringLiteral("张三 100.0"));
    EXPECT_DOUBLE_EQ(One(kDb, "select ljmoney from subject where name='应收款'").toDouble(), 100);

    // The export gave the branch a numbering of its own: its next customer
    // takes the store's number after the shipped prefix (the counter goes
    // on); 李四 renumbered at the branch is renumbered at head office too.
    EXPECT_EQ(One(kBranchDb, "select group_concat(f_value, ',') from (select f_value from systemset where mkey='自动编号配置' "
                             "and name in ('零售客户自动编号前缀', '批发客户自动编号前缀', '供货商自动编号前缀') order by name)")
                  .toString(),
              QStringLiteral("GH02,PF02,LS02"));
    const qint64 wang = AddWholesale(*Branch(), QStringLiteral("王五五"));
    EXPECT_EQ(NumberOf(kBranchDb, wang), QStringLiteral("PF02000002"));
    Exec(kBranchDb, "update customer set number='PF02000099' where id=?", { li });
    EXPECT_EQ(BranchSends(), QStringLiteral("true"));
    EXPECT_EQ(One(kDb, "select c.name || ' ' || c.number from maincheck m join customer c on c.id=m.customerid where m.number='FD1'").toString(),
              QStringLiteral("李四 PF02000099"));
    EXPECT_EQ(One(kDb, "select count(*) from customer where name='李四' and number like 'PF%'").toInt(), 1);
    EXPECT_EQ(One(kDb, "select name || ' ' || ysmoney from customer where number='PF000001'").toString(), QStringLiteral("张三 100.0"));
    EXPECT_DOUBLE_EQ(One(kDb, "select ljmoney from subject where name='应收款'").toDouble(), 100);
}

TEST_F(ExchangeCustomerTest, HeadOfficeCustomerUnderBranchCustomersNumberIsACustomerOfItsOwnAtTheBranch)
{
    const qint64 zhang = AddWholesale(*LoggedIn(), QStringLiteral("张三"));
    Exec(kDb, "update customer set qcysmoney=100, ysmoney=100 where id=?", { zhang });
    const qint64 li = AddWholesale(*Branch(), QStringLiteral("李四"));
    Exec(kBranchDb, "update customer set qcysmoney=300, ysmoney=300 where id=?", { li });
    Exec(kBranchDb, "update subject set qcmoney=300, ljmoney=300 where name in ('应收款', '期初资本')");
    ASSERT_EQ(LoggedIn()->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "CheckBox1", "RadioButton1" }) }), QStringLiteral("true"));
    Carry();
    EXPECT_EQ(Branch()->call(QStringLiteral("dralldata")), QStringLiteral("true\n客商“张三”的编号“PF000001”在本店已有，改为“PF000001-总部”。"));
    EXPECT_EQ(One(kBranchDb, "select name || ' ' || ysmoney from customer where number='PF000001'").toString(), QStringLiteral("李四 300.0"));
    EXPECT_EQ(One(kBranchDb, "select name || ' ' || ysmoney from customer where number='PF000001-总部'").toString(), QStringLiteral("张三 100.0"));
    EXPECT_DOUBLE_EQ(One(kBranchDb, "select ljmoney from subject where name='应收款'").toDouble(),
                     One(kBranchDb, "select sum(ysmoney) from customer").toDouble());
    // Read again, nothing more is added or renumbered.
    ASSERT_EQ(LoggedIn()->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "CheckBox1", "RadioButton1" }) }), QStringLiteral("true"));
    Carry();
    EXPECT_EQ(Branch()->call(QStringLiteral("dralldata")), QStringLiteral("true"));
    EXPECT_EQ(One(kBranchDb, "select count(*) from customer where name='张三' and number like 'PF%'").toInt(), 1);
}

// A branch that has chosen prefixes of its own keeps them.
TEST_F(ExchangeCustomerTest, BranchsOwnPrefixesStay)
{
    Exec(kBranchDb, "update systemset set f_value='DM' where mkey='自动编号配置' and name='批发客户自动编号前缀'");
    Exec(kBranchDb, "insert into systemset (id, mkey, name, f_value) values (900, '分店导出数据到总部', '本分店标识', '2')");
    ASSERT_EQ(BranchSends(), QStringLiteral("true"));
    EXPECT_EQ(One(kBranchDb, "select group_concat(f_value, ',') from (select f_value from systemset where mkey='自动编号配置' "
                             "and name in ('零售客户自动编号前缀', '批发客户自动编号前缀', '供货商自动编号前缀') order by name)")
                  .toString(),
              QStringLiteral("GH02,DM,LS02"));
}

} // namespace
