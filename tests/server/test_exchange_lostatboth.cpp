// Goods a branch made that both it and head office lost to restores, while
// another branch still holds them: that branch's package brings them back
// to head office with its purchase of them, and head office's reply says
// so; a document naming goods nobody sent is held with words that name the
// goods and the branch that can send them. Every site's books hold.
#include "chainfixture.h"
#include "craftedpackage.h"

#include "records/siteranges.h"

namespace {
using namespace exchangetest;

class LostAtBoth : public ThreeSiteChainTest {
protected:
    QString ExportAt(const QString& set, const QString& keep)
    {
        EXPECT_EQ(LoggedInOn(set)->call(QStringLiteral("fdtozb"), { BranchChoices({ "RadioButton1" }) }), QStringLiteral("true"));
        Keep(keep);
        return m_dir.filePath(keep);
    }
    QString OfficeGoods(const QString& keep)
    {
        EXPECT_EQ(LoggedIn()->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "CheckBox2", "RadioButton3" }) }), QStringLiteral("true"));
        Keep(keep);
        return m_dir.filePath(keep);
    }
    QString Read(const QString& set, const QString& keep)
    {
        Bring(keep);
        return set.isEmpty() ? LoggedIn()->call(QStringLiteral("drfddata")) : LoggedInOn(set)->call(QStringLiteral("dralldata"));
    }

    // The west branch's goods reach the east branch through head office;
    // then the west branch and head office restore backups of before them.
    // The goods' id.
    QString LoseAtMakerAndHeadOffice()
    {
        SendGoods();
        const QString office = BackUp(*LoggedIn(), QStringLiteral("office0"));
        const QString west = BackUp(*LoggedInOn(kWestSet), QStringLiteral("west0"));
        const QString goods = AddGoods(*LoggedInOn(kWestSet), QStringLiteral("西门自己的镜架"));
        EXPECT_TRUE(siteranges::OfSite(3).Holds(goods.toLongLong())) << goods.toStdString();
        ExportAt(kWestSet, QStringLiteral("w1"));
        EXPECT_TRUE(Read(QString(), QStringLiteral("w1")).startsWith(QStringLiteral("true")));
        OfficeGoods(QStringLiteral("h1"));
        EXPECT_TRUE(Read(kBranchSet, QStringLiteral("h1")).startsWith(QStringLiteral("true")));
        EXPECT_EQ(One(kBranchDb, "select name from goods where id=?", { goods }).toString(), QStringLiteral("西门自己的镜架"));
        EXPECT_EQ(LoggedInOn(kWestSet)->call(QStringLiteral("restore"), { west }), QStringLiteral("true"));
        EXPECT_EQ(LoggedIn()->call(QStringLiteral("restore"), { office }), QStringLiteral("true"));
        for (const QString& db : { kDb, kWestDb })
            EXPECT_EQ(One(db, "select count(*) from goods where id=?", { goods }).toInt(), 0) << db.toStdString();
        return goods;
    }

    QString Buy(const QString& goods)
    {
        auto east = Branch();
        const QString id = Save(*east, QStringLiteral("进货单"), QStringLiteral("jhstoreid=^=2|^|customerid=^=2|^|cjmoney=^=90|^|sfmoney=^=90|^|subjectid=^=1"),
                                QStringLiteral("goodsid=^=%1|^|number=^=2|^|price=^=45|^|je=^=90|^|zk=^=1").arg(goods));
        EXPECT_EQ(Post(*east, QStringLiteral("进货单"), id), QStringLiteral("true"));
        return id;
    }
};

} // namespace

TEST_F(LostAtBoth, TheBranchThatHoldsThemSendsThemBack)
{
    const QString goods = LoseAtMakerAndHeadOffice();
    const QString books = Gaps(kDb);
    const QString bought = Buy(goods);
    ExportAt(kBranchSet, QStringLiteral("e1"));
    const QString reply = Read(QString(), QStringLiteral("e1"));
    EXPECT_TRUE(reply.startsWith(QStringLiteral("true"))) << reply.toStdString();
    EXPECT_TRUE(reply.contains(QStringLiteral("（分店“西门分店”的商品）本处和它的分店都已没有，已按此数据包重新录入"))) << reply.toStdString();
    EXPECT_EQ(One(kDb, "select name from goods where id=?", { goods }).toString(), QStringLiteral("西门自己的镜架"));
    EXPECT_EQ(One(kDb, "select count(*) from storegoods where goodsid=?", { goods }).toInt(), One(kDb, "select count(*) from store").toInt());
    EXPECT_EQ(One(kDb, "select count(*) from checkorigin where storeid=2 and sourceid=?", { bought }).toInt(), 1);
    EXPECT_EQ(Gaps(kDb), books);
}

// The package does not describe them (a package of an older version, or one
// whose goods file lost the row): the purchase is held, and the reply names
// the goods and the branch whose goods they are, which can send them, and
// the branch that holds them.
TEST_F(LostAtBoth, UndescribedGoodsAreAskedForInWordsFromTheSiteThatCanSendThem)
{
    const QString goods = LoseAtMakerAndHeadOffice();
    const QString books = Gaps(kDb);
    const QString bought = Buy(goods);
    const QString folder = ExportAt(kBranchSet, QStringLiteral("e1"));
    crafted::Change(QDir(folder).filePath(QStringLiteral("goods.db")), { QStringLiteral("delete from goods where id=%1").arg(goods) });
    crafted::Reseal(folder);
    const QString reply = Read(QString(), QStringLiteral("e1"));
    EXPECT_TRUE(reply.startsWith(QStringLiteral("true"))) << reply.toStdString();
    EXPECT_TRUE(reply.contains(QStringLiteral("单据“%1”（进货单）没有导入：标识为%2的商品（分店“西门分店”录入的商品）总部没有，此数据包也没有带来："
                                              "请分店“东门分店”重新导出全部单据")
                                   .arg(NumberOf(kBranchDb, bought), goods)))
        << reply.toStdString();
    EXPECT_EQ(One(kDb, "select count(*) from checkorigin where storeid=2 and sourceid=?", { bought }).toInt(), 0);
    EXPECT_EQ(Gaps(kDb), books);
    // Done as the words say, the goods and the purchase come.
    ExportAt(kBranchSet, QStringLiteral("e2"));
    const QString again = Read(QString(), QStringLiteral("e2"));
    EXPECT_TRUE(again.startsWith(QStringLiteral("true"))) << again.toStdString();
    EXPECT_EQ(One(kDb, "select name from goods where id=?", { goods }).toString(), QStringLiteral("西门自己的镜架"));
    EXPECT_EQ(One(kDb, "select count(*) from checkorigin where storeid=2 and sourceid=?", { bought }).toInt(), 1);
    EXPECT_EQ(Gaps(kDb), books);
}
