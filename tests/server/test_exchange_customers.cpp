// Customers are matched by number between the sites. With the shipped
// numbering both sites give PF000001 to their first wholesale customer: a
// package customer whose number a customer of another name holds is refused,
// naming both, at either end; a branch numbers with prefixes of its own once
// it has named its store.
#include "exchangefixture.h"

namespace {
using namespace exchangetest;

QString Refusal(const QString& line)
{
    return QStringList { QStringLiteral("没有导入任何数据：数据包中的往来客商与本店的往来客商编号相同而名称不同，"
                                        "按编号合并会把一个人的往来款算到另一个人身上："),
                         line,
                         QStringLiteral("总部和每个分店的客商编号要用各自的前缀（自动编号配置）：请给其中一方的客商改用本店自己的编号；"
                                        "如果是同一个客商，请把两处的名称改成一致。然后重新导出数据。") }
        .join(QLatin1Char('\n'));
}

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

TEST_F(ExchangeCustomerTest, BranchCustomerUnderHeadOfficeCustomersNumberIsRefusedAtHeadOffice)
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

    const QString office = SetOf(kDb);
    EXPECT_EQ(BranchSends(), Refusal(QStringLiteral("编号“PF000001”：数据包中的“李四”，本店的“张三”")));
    EXPECT_EQ(SetOf(kDb), office);
    EXPECT_DOUBLE_EQ(One(kDb, "select ysmoney from customer where id=?", { zhang }).toDouble(), 100);
    EXPECT_DOUBLE_EQ(One(kDb, "select ljmoney from subject where name='应收款'").toDouble(), 100);

    // The export gave the branch a numbering of its own: its next customer
    // takes the store's number after the shipped prefix (the counter goes
    // on), and 李四 renumbered so reaches head office as a customer of its
    // own.
    EXPECT_EQ(One(kBranchDb, "select group_concat(f_value, ',') from (select f_value from systemset where mkey='自动编号配置' "
                             "and name in ('零售客户自动编号前缀', '批发客户自动编号前缀', '供货商自动编号前缀') order by name)")
                  .toString(),
              QStringLiteral("GH02,PF02,LS02"));
    const qint64 wang = AddWholesale(*Branch(), QStringLiteral("王五五"));
    EXPECT_EQ(NumberOf(kBranchDb, wang), QStringLiteral("PF02000002"));
    Exec(kBranchDb, "update customer set number='PF02000099' where id=?", { li });
    EXPECT_EQ(BranchSends(), QStringLiteral("true"));
    EXPECT_EQ(One(kDb, "select c.name from maincheck m join customer c on c.id=m.customerid where m.number='FD1'").toString(),
              QStringLiteral("李四"));
    EXPECT_EQ(One(kDb, "select name || ' ' || ysmoney from customer where number='PF000001'").toString(), QStringLiteral("张三 100.0"));
    EXPECT_DOUBLE_EQ(One(kDb, "select ljmoney from subject where name='应收款'").toDouble(), 100);
}

TEST_F(ExchangeCustomerTest, HeadOfficeCustomerUnderBranchCustomersNumberIsRefusedAtTheBranch)
{
    const qint64 zhang = AddWholesale(*LoggedIn(), QStringLiteral("张三"));
    Exec(kDb, "update customer set qcysmoney=100, ysmoney=100 where id=?", { zhang });
    const qint64 li = AddWholesale(*Branch(), QStringLiteral("李四"));
    Exec(kBranchDb, "update customer set qcysmoney=300, ysmoney=300 where id=?", { li });
    Exec(kBranchDb, "update subject set qcmoney=300, ljmoney=300 where name in ('应收款', '期初资本')");
    ASSERT_EQ(LoggedIn()->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "CheckBox1", "RadioButton1" }) }), QStringLiteral("true"));
    Carry();
    const QString branch = SetOf(kBranchDb);
    EXPECT_EQ(Branch()->call(QStringLiteral("dralldata")), Refusal(QStringLiteral("编号“PF000001”：数据包中的“张三”，本店的“李四”")));
    EXPECT_EQ(SetOf(kBranchDb), branch);
    EXPECT_DOUBLE_EQ(One(kBranchDb, "select ljmoney from subject where name='应收款'").toDouble(),
                     One(kBranchDb, "select sum(ysmoney) from customer").toDouble());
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
