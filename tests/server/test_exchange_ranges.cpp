// A branch's own records take ids of its own range from its first record
// on (those entered before it named its store move into it when it does),
// and a range used up refuses in words instead of giving ids of another
// site's range.
#include "chainfixture.h"

#include "records/siteranges.h"

namespace {
using namespace exchangetest;

class BranchRanges : public ChainTest {};

} // namespace

TEST_F(BranchRanges, GoodsEnteredBeforeTheFirstExportTakeTheBranchsRange)
{
    // The branch names its store after reading head office's first package
    // and enters goods of its own before it exports anything.
    Exec(kBranchDb, "delete from systemset where mkey='分店导出数据到总部' and name='本分店标识'");
    SendGoods();
    Exec(kBranchDb, "insert into systemset (id, mkey, name, f_value) values (900, '分店导出数据到总部', '本分店标识', '2')");
    const QString own = AddGoods(*Branch(), QStringLiteral("分店镜架"));
    EXPECT_TRUE(siteranges::OfSite(2).Holds(own.toLongLong())) << own.toStdString();
    // Head office's next item has an id of its own, and its package is taken.
    ASSERT_EQ(AddGoods(*LoggedIn(), QStringLiteral("总部镜片")), "4");
    ASSERT_EQ(LoggedIn()->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "CheckBox2", "RadioButton3" }) }), QStringLiteral("true"));
    Carry();
    EXPECT_EQ(Branch()->call(QStringLiteral("dralldata")), QStringLiteral("true"));
    EXPECT_EQ(One(kBranchDb, "select name from goods where id=?", { own }).toString(), QStringLiteral("分店镜架"));
    EXPECT_EQ(One(kBranchDb, "select name from goods where id=4").toString(), QStringLiteral("总部镜片"));
}

// A set made from head office's backup enters goods of its own and buys
// them before it first opens its export window (so before it names its
// store) and before it reads a head-office package: nothing tells it is a
// branch yet, so they take an id of the shared space, as head office's next
// item does. Naming its store moves
// them into its range with their lines and stock, before anything of them
// left the set: head office takes them, and its own item of that shared id
// reaches the branch as well. The books of both sites hold.
TEST_F(BranchRanges, GoodsEnteredBeforeTheStoreIsNamedMoveIntoTheBranchsRangeWhenItIsNamed)
{
    Exec(kBranchDb, "delete from systemset where mkey='分店导出数据到总部' and name='本分店标识'");
    SendGoods();
    Exec(kBranchDb, "delete from systemset where (mkey='导入总部的数据' and name='数据包序号') or (mkey='连锁' and name='本分店标识段')");
    for (const char* table : { "goods", "storegoods" })
        Exec(kBranchDb, QStringLiteral("update systemset set f_value=(select max(id) from %1 where id<1000000000) where mkey='标识' and name='%1'")
                            .arg(QLatin1String(table)));
    auto branch = Branch();
    const QString early = AddGoods(*branch, QStringLiteral("分店早录镜架"));
    ASSERT_LT(early.toLongLong(), siteranges::kRangesFrom);
    const QString bought = Save(*branch, QStringLiteral("进货单"), QStringLiteral("jhstoreid=^=2|^|customerid=^=2|^|cjmoney=^=100|^|sfmoney=^=100|^|subjectid=^=1"),
                                QStringLiteral("goodsid=^=%1|^|number=^=2|^|price=^=50|^|je=^=100|^|zk=^=1").arg(early));
    ASSERT_EQ(Post(*branch, QStringLiteral("进货单"), bought), QStringLiteral("true"));
    const QString office = AddGoods(*LoggedIn(), QStringLiteral("总部镜片"));
    ASSERT_EQ(office, early);
    const QString branchBooks = Gaps(kBranchDb);

    ASSERT_EQ(branch->call(QStringLiteral("writeinfo"), { QStringLiteral("系统配置信息录入"), QString(), QStringLiteral("分店导出数据到总部|本分店标识|2") }),
              QStringLiteral("true"));
    const QString moved = One(kBranchDb, "select id from goods where name='分店早录镜架'").toString();
    EXPECT_TRUE(siteranges::OfSite(SiteNumber(kBranchDb)).Holds(moved.toLongLong())) << moved.toStdString();
    EXPECT_EQ(One(kBranchDb, "select count(*) from goods where id=?", { early }).toInt(), 0);
    EXPECT_EQ(One(kBranchDb, "select goodsid from detailcheck where checkid=?", { bought }).toString(), moved);
    EXPECT_EQ(One(kBranchDb, "select kcnumber from storegoods where storeid=2 and goodsid=?", { moved }).toDouble(), 2.0);
    EXPECT_EQ(Gaps(kBranchDb), branchBooks);

    const QString officeBooks = Gaps(kDb);
    const QString taken = BranchToHeadOffice("RadioButton1");
    EXPECT_TRUE(taken.startsWith(QStringLiteral("true"))) << taken.toStdString();
    EXPECT_EQ(One(kDb, "select name from goods where id=?", { moved }).toString(), QStringLiteral("分店早录镜架"));
    EXPECT_EQ(One(kDb, "select name from goods where id=?", { office }).toString(), QStringLiteral("总部镜片"));
    EXPECT_EQ(Gaps(kDb), officeBooks);
    ASSERT_EQ(LoggedIn()->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "CheckBox2", "RadioButton3" }) }), QStringLiteral("true"));
    Carry();
    EXPECT_EQ(Branch()->call(QStringLiteral("dralldata")), QStringLiteral("true"));
    EXPECT_EQ(One(kBranchDb, "select name from goods where id=?", { office }).toString(), QStringLiteral("总部镜片"));
    EXPECT_EQ(One(kBranchDb, "select name from goods where id=?", { moved }).toString(), QStringLiteral("分店早录镜架"));
    EXPECT_EQ(Gaps(kBranchDb), branchBooks);
}

TEST_F(BranchRanges, AFullRangeRefusesInWords)
{
    SendGoods();
    const siteranges::Range range = siteranges::OfSite(2);
    const QString last = AddGoods(*Branch(), QStringLiteral("分店镜架"));
    ASSERT_TRUE(range.Holds(last.toLongLong())) << last.toStdString();
    Exec(kBranchDb, "update goods set id=? where id=?", { range.high, last });
    Exec(kBranchDb, "update storegoods set goodsid=? where goodsid=?", { range.high, last });
    Exec(kBranchDb, "update systemset set f_value=? where mkey='标识' and name='goods'", { QString::number(range.high) });
    const QString goods = Goods(kBranchDb);
    const QString reply = AddGoods(*Branch(), QStringLiteral("分店镜架2"));
    EXPECT_TRUE(reply.contains(QStringLiteral("本分店的商品标识已经用完"))) << reply.toStdString();
    EXPECT_EQ(Goods(kBranchDb), goods);
    EXPECT_EQ(One(kBranchDb, "select count(*) from goods where id>?", { range.high }).toInt(), 0);
}
