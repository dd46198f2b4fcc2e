// A branch's own records take ids of its own range from its first record
// on, and a range used up refuses in words instead of giving ids of another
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
