// Two branches that picked one store before their first export are never
// merged at head office: the east branch names the west branch's store by
// mistake and sends its own goods and purchase under it; head office takes
// the set it first heard under that store, and refuses in words, before
// anything is written, the west branch's package under the same store. Its
// restore keeps what it knows of which set sends under which store. A branch
// that has not exported yet cannot name a store another branch sends under.
// Every site's books hold after each import.
#include "chainfixture.h"

namespace {
using namespace exchangetest;

class BranchStoresTest : public ThreeSiteChainTest {
protected:
    QString NameStore(WireClient& branch, const QString& store)
    {
        return branch.call(QStringLiteral("writeinfo"),
                           { QStringLiteral("系统配置信息录入"), QString(), QStringLiteral("分店导出数据到总部|本分店标识|") + store });
    }

    // A branch's own goods item bought into its store; the item's id.
    static QString OwnGoodsBought(WireClient& branch, const QString& name, int store, int count, double price)
    {
        const QString item = AddGoods(branch, name);
        const QString bought = Save(branch, QStringLiteral("进货单"),
                                    QStringLiteral("jhstoreid=^=%1|^|customerid=^=2|^|cjmoney=^=%2|^|sfmoney=^=%2|^|subjectid=^=1").arg(store).arg(count * price),
                                    QStringLiteral("goodsid=^=%1|^|number=^=%2|^|price=^=%3|^|je=^=%4|^|zk=^=1").arg(item).arg(count).arg(price).arg(count * price));
        EXPECT_EQ(Post(branch, QStringLiteral("进货单"), bought), QStringLiteral("true"));
        return item;
    }

    QString ReadAtOffice(const QString& set)
    {
        EXPECT_EQ(LoggedInOn(set)->call(QStringLiteral("fdtozb"), { BranchChoices({ "RadioButton1" }) }), QStringLiteral("true"));
        Carry();
        return LoggedIn()->call(QStringLiteral("drfddata"));
    }
};

} // namespace

TEST_F(BranchStoresTest, ASecondSetUnderOneStoreIsRefusedInWordsAndNothingIsMerged)
{
    // Both branches take head office's goods (and with them the chain's key).
    ASSERT_EQ(LoggedIn()->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "CheckBox1", "RadioButton1", "CheckBox2", "RadioButton3" }) }),
              QStringLiteral("true"));
    Keep(QStringLiteral("h0"));
    for (const QString& set : { kBranchSet, kWestSet }) {
        Bring(QStringLiteral("h0"));
        ASSERT_EQ(LoggedInOn(set)->call(QStringLiteral("dralldata")), QStringLiteral("true"));
    }
    auto east = Branch();
    ASSERT_EQ(NameStore(*east, QStringLiteral("3")), QStringLiteral("true"));
    const QString eastItem = OwnGoodsBought(*east, QStringLiteral("东门自己的镜架"), 3, 2, 50);
    const QString books = Gaps(kDb);
    ASSERT_TRUE(ReadAtOffice(kBranchSet).startsWith(QStringLiteral("true")));
    ASSERT_EQ(One(kDb, "select name from goods where id=?", { eastItem }).toString(), QStringLiteral("东门自己的镜架"));

    // Head office restores a backup of before: it still knows which set
    // sends under store 3.
    const QString saved = BackUp(*LoggedIn(), QStringLiteral("office"));
    ASSERT_TRUE(LoggedIn()->call(QStringLiteral("restore"), { saved }).startsWith(QStringLiteral("true")));

    auto west = LoggedInOn(kWestSet);
    const QString westItem = OwnGoodsBought(*west, QStringLiteral("西门自己的镜架"), 3, 3, 60);
    EXPECT_NE(westItem, eastItem); // (ids never follow the store a branch names)
    const QString before = SetOf(kDb);
    const QString reply = ReadAtOffice(kWestSet);
    EXPECT_TRUE(reply.startsWith(QStringLiteral("没有导入任何数据：此数据包是以分店“西门分店”的名义导出的，但总部已从另一个分店"))) << reply.toStdString();
    EXPECT_EQ(SetOf(kDb), before);
    EXPECT_EQ(One(kDb, "select name from goods where id=?", { eastItem }).toString(), QStringLiteral("东门自己的镜架"));
    EXPECT_EQ(Gaps(kDb), books);

    // The east branch's own packages go on being taken.
    auto again = Branch();
    const QString sale = Save(*again, QStringLiteral("零售单"), QStringLiteral("customerid=^=2|^|chstoreid=^=3|^|sfmoney=^=70|^|skje=^=70|^|subjectid=^=0"),
                              QStringLiteral("goodsid=^=%1|^|number=^=1|^|price=^=70|^|je=^=70").arg(eastItem));
    ASSERT_EQ(Post(*again, QStringLiteral("零售单"), sale), QStringLiteral("true"));
    const QString taken = ReadAtOffice(kBranchSet);
    EXPECT_TRUE(taken.startsWith(QStringLiteral("true"))) << taken.toStdString();
}

// A branch that has not exported yet cannot name a store head office takes
// another branch's packages under (head office's packages say which set
// that is); a branch restored to before it named its store names it again.
TEST_F(BranchStoresTest, AStoreAnotherBranchSendsUnderIsRefusedWhenNamed)
{
    ASSERT_EQ(LoggedIn()->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "CheckBox1", "RadioButton1", "CheckBox2", "RadioButton3" }) }),
              QStringLiteral("true"));
    Keep(QStringLiteral("h0"));
    Exec(kWestDb, "delete from systemset where mkey='分店导出数据到总部' and name='本分店标识'");
    for (const QString& set : { kBranchSet, kWestSet }) {
        Bring(QStringLiteral("h0"));
        ASSERT_EQ(LoggedInOn(set)->call(QStringLiteral("dralldata")), QStringLiteral("true"));
    }
    auto east = Branch();
    Exec(kBranchDb, "delete from systemset where mkey='分店导出数据到总部' and name='本分店标识'");
    const QString unnamed = BackUp(*east, QStringLiteral("east"));
    ASSERT_EQ(NameStore(*east, QStringLiteral("3")), QStringLiteral("true"));
    OwnGoodsBought(*east, QStringLiteral("东门自己的镜架"), 3, 2, 50);
    ASSERT_TRUE(ReadAtOffice(kBranchSet).startsWith(QStringLiteral("true")));
    ASSERT_EQ(LoggedIn()->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "RadioButton9" }) }), QStringLiteral("true"));
    Keep(QStringLiteral("h1"));
    Bring(QStringLiteral("h1"));
    ASSERT_TRUE(LoggedInOn(kWestSet)->call(QStringLiteral("dralldata")).startsWith(QStringLiteral("true")));

    auto west = LoggedInOn(kWestSet);
    const QString before = SetOf(kWestDb);
    const QString refused = NameStore(*west, QStringLiteral("3"));
    EXPECT_TRUE(refused.startsWith(QStringLiteral("“西门分店”是另一个分店向总部导出数据时用的仓库，不能选为本分店的仓库"))) << refused.toStdString();
    EXPECT_EQ(SetOf(kWestDb), before);
    EXPECT_EQ(NameStore(*west, QStringLiteral("2")), QStringLiteral("true"));

    // The east branch restored to before it named its store is the same set.
    ASSERT_TRUE(east->call(QStringLiteral("restore"), { unnamed }).startsWith(QStringLiteral("true")));
    Bring(QStringLiteral("h1"));
    ASSERT_TRUE(Branch()->call(QStringLiteral("dralldata")).startsWith(QStringLiteral("true")));
    EXPECT_EQ(NameStore(*Branch(), QStringLiteral("3")), QStringLiteral("true"));
    EXPECT_TRUE(ReadAtOffice(kBranchSet).startsWith(QStringLiteral("true")));
}
