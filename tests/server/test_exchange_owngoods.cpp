// A branch's own goods known by their id at every site: once a branch knows
// its site, a goods item it adds takes an id of its own range; head office
// takes it with the documents naming it, renames travel from the branch,
// head office's packages never change it at the branch and bring it to the
// other branches under the same id. A branch made from head office's backup
// knows every item in it as head office's. Every site's books hold after
// each import.
#include "chainfixture.h"

#include "records/siteranges.h"

namespace {
using namespace exchangetest;

constexpr qint64 kEastFirst = siteranges::kRangesFrom + 2 * siteranges::kRangeSize;

class OwnGoodsTest : public ChainTest {
protected:
    void beforeStart() override
    {
        ChainTest::beforeStart();
        // A second branch (the west store, 3) known at every site.
        for (const QString& db : { kDb, kBranchDb })
            Exec(db, "insert or replace into store (id, number, name) values (3, '03', '西门分店')");
        Exec(kWestDb, "insert or replace into store (id, number, name) values (1, '001', '总店'), (2, '02', '东门分店'), (3, '03', '西门分店')");
        Exec(kWestDb, "insert into systemset (id, mkey, name, f_value) values (900, '分店导出数据到总部', '本分店标识', '3')");
        KeepSiteNumber(kWestDb, 3);
        PastOpeningStage(kWestDb);
    }

    // Head office's goods as a package, kept, read at a site; its reply.
    QString OfficeGoodsTo(const QString& set, const QString& keep)
    {
        EXPECT_EQ(LoggedIn()->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "CheckBox1", "RadioButton1", "CheckBox2", "RadioButton3" }) }),
                  QStringLiteral("true"));
        Keep(keep);
        Bring(keep);
        return LoggedInOn(set)->call(QStringLiteral("dralldata"));
    }

    // The branch buys goods into its store 2; the purchase's id.
    static QString Buy(WireClient& branch, const QString& goods, int number, double price)
    {
        const QString id = Save(branch, QStringLiteral("进货单"),
                                QStringLiteral("jhstoreid=^=2|^|customerid=^=1|^|cjmoney=^=%1|^|sfmoney=^=%1|^|subjectid=^=1").arg(number * price),
                                QStringLiteral("goodsid=^=%1|^|number=^=%2|^|price=^=%3|^|je=^=%4|^|zk=^=1").arg(goods).arg(number).arg(price).arg(number * price));
        EXPECT_EQ(Post(branch, QStringLiteral("进货单"), id), QStringLiteral("true"));
        return id;
    }

    static QString Stock(const QString& db, const QVariant& goods)
    {
        return One(db, "select group_concat(kcnumber || '@' || kcmoney) from storegoods where storeid=2 and goodsid=?", { goods }).toString();
    }

    static qint64 Counter(const QString& db, const char* table)
    {
        return One(db, "select cast(f_value as integer) from systemset where mkey='标识' and name=?", { QLatin1String(table) }).toLongLong();
    }
};

TEST_F(OwnGoodsTest, BranchsOwnFrameTravelsByItsIdThroughTheChain)
{
    ASSERT_EQ(OfficeGoodsTo(kBranchSet, QStringLiteral("h1")), QStringLiteral("true"));
    auto branch = Branch();
    auto office = LoggedIn();
    // Knowing its site, the branch gives its own range.
    const QString frame = AddGoods(*branch, QStringLiteral("分店镜架"));
    ASSERT_EQ(frame.toLongLong(), kEastFirst);
    const QString number = One(kBranchDb, "select number from goods where id=?", { frame }).toString();
    const QString bought = Buy(*branch, frame, 4, 80);
    ASSERT_EQ(Stock(kBranchDb, frame), QStringLiteral("4.0@320.0"));
    const QString branchBooks = Gaps(kBranchDb);
    const QString officeBooks = Gaps(kDb);

    // Head office takes the item under its id with the purchase naming it.
    EXPECT_EQ(BranchToHeadOffice(), QStringLiteral("true\n分店“东门分店”自己录入的商品“%1 分店镜架”已录入总部。").arg(number));
    EXPECT_EQ(One(kDb, "select name from goods where id=?", { frame }).toString(), QStringLiteral("分店镜架"));
    const QVariant copy = One(kDb, "select checkid from checkorigin where storeid=2 and sourceid=?", { bought });
    ASSERT_TRUE(copy.isValid() && !copy.isNull());
    EXPECT_EQ(One(kDb, "select group_concat(goodsid || ':' || number || ':' || je) from detailcheck where checkid=?", { copy }).toString(),
              QStringLiteral("%1:4.0:320.0").arg(frame));
    EXPECT_EQ(Gaps(kDb), officeBooks);
    ASSERT_EQ(Post(*office, QStringLiteral("进货单"), copy), QStringLiteral("true"));
    EXPECT_EQ(Stock(kDb, frame), QStringLiteral("4.0@320.0"));
    EXPECT_EQ(Gaps(kDb), officeBooks);

    // Head office's own next item never takes the branch's id, nor does its
    // counter move into the branch's range.
    const QString officeItem = AddGoods(*office, QStringLiteral("总部镜片"));
    EXPECT_LT(officeItem.toLongLong(), siteranges::kRangesFrom);
    EXPECT_NE(officeItem, frame);
    for (const char* table : { "goods", "storegoods", "employee" })
        EXPECT_LT(Counter(kDb, table), siteranges::kRangesFrom) << table;

    // Head office's next package is taken at the branch, which keeps its
    // frame as it is, and gets head office's item.
    EXPECT_EQ(OfficeGoodsTo(kBranchSet, QStringLiteral("h2")), QStringLiteral("true"));
    EXPECT_EQ(One(kBranchDb, "select name from goods where id=?", { frame }).toString(), QStringLiteral("分店镜架"));
    EXPECT_EQ(Stock(kBranchDb, frame), QStringLiteral("4.0@320.0"));
    EXPECT_EQ(One(kBranchDb, "select count(*) from storegoods where goodsid=?", { frame }).toInt(),
              One(kBranchDb, "select count(*) from store").toInt());
    EXPECT_EQ(One(kBranchDb, "select name from goods where id=?", { officeItem }).toString(), QStringLiteral("总部镜片"));
    EXPECT_EQ(Gaps(kBranchDb), branchBooks);
    // The branch's next item continues in its range.
    EXPECT_EQ(AddGoods(*branch, QStringLiteral("分店镜架二")).toLongLong(), kEastFirst + 1);

    // The other branch gets the frame under the same id; its own items take
    // its own range.
    EXPECT_EQ(OfficeGoodsTo(kWestSet, QStringLiteral("h3")), QStringLiteral("true"));
    EXPECT_EQ(One(kWestDb, "select name from goods where id=?", { frame }).toString(), QStringLiteral("分店镜架"));
    EXPECT_EQ(Gaps(kWestDb), QStringLiteral("0|0|0|"));
    EXPECT_EQ(AddGoods(*LoggedInOn(kWestSet), QStringLiteral("西门镜架")).toLongLong(), siteranges::kRangesFrom + 3 * siteranges::kRangeSize);
}

TEST_F(OwnGoodsTest, OnlyTheBranchThatMadeAnItemRenamesIt)
{
    ASSERT_EQ(OfficeGoodsTo(kBranchSet, QStringLiteral("h1")), QStringLiteral("true"));
    auto branch = Branch();
    const QString frame = AddGoods(*branch, QStringLiteral("分店镜架"));
    ASSERT_TRUE(BranchToHeadOffice().startsWith(QStringLiteral("true\n")));
    const QString officeBooks = Gaps(kDb);

    // The branch renames its frame, and (by hand) its copy of head office's
    // goods 1; a sale names both.
    Exec(kBranchDb, "update goods set number='DX9', name='分店镜架改' where id=?", { frame });
    Exec(kBranchDb, "update goods set name='分店改的商品1' where id=1");
    Sell(*branch, 1, 30);
    EXPECT_EQ(BranchToHeadOffice(), QStringLiteral("true"));
    EXPECT_EQ(One(kDb, "select number || ' ' || name from goods where id=?", { frame }).toString(), QStringLiteral("DX9 分店镜架改"));
    EXPECT_EQ(One(kDb, "select name from goods where id=1").toString(), QStringLiteral("商品1"));
    EXPECT_EQ(Gaps(kDb), officeBooks);

    // The rename reaches the other branch through head office.
    EXPECT_EQ(OfficeGoodsTo(kWestSet, QStringLiteral("h2")), QStringLiteral("true"));
    EXPECT_EQ(One(kWestDb, "select name from goods where id=?", { frame }).toString(), QStringLiteral("分店镜架改"));
}

// Head office's stock rows of the branch's own goods are the branch's to
// keep, not to take: a package of head office's new goods made after them
// still joins the stock rows the branch took before.
TEST_F(OwnGoodsTest, PackageOfNewGoodsAfterTheBranchsOwnPasses)
{
    ASSERT_EQ(OfficeGoodsTo(kBranchSet, QStringLiteral("h1")), QStringLiteral("true"));
    auto branch = Branch();
    auto office = LoggedIn();
    const QString frame = AddGoods(*branch, QStringLiteral("分店镜架"));
    ASSERT_TRUE(BranchToHeadOffice().startsWith(QStringLiteral("true\n")));
    ASSERT_EQ(OfficeGoodsTo(kBranchSet, QStringLiteral("h2")), QStringLiteral("true"));
    // The export window then moves its marks to the counters.
    for (const auto& [mark, table] : { std::pair { "最后一个商品的标识", "goods" }, std::pair { "最后一个库存商品的标识", "storegoods" } })
        Exec(kDb, "update systemset set f_value=(select f_value from systemset where mkey='标识' and name=?) where mkey='导出公司数据' and name=?",
             { QLatin1String(table), QString::fromUtf8(mark) });
    const QString item = AddGoods(*office, QStringLiteral("总部镜片"));
    const QString branchBooks = Gaps(kBranchDb);

    ASSERT_EQ(office->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "CheckBox2", "RadioButton4" }) }), QStringLiteral("true"));
    Keep(QStringLiteral("h3"));
    Bring(QStringLiteral("h3"));
    EXPECT_EQ(branch->call(QStringLiteral("dralldata")), QStringLiteral("true"));
    EXPECT_EQ(One(kBranchDb, "select name from goods where id=?", { item }).toString(), QStringLiteral("总部镜片"));
    EXPECT_EQ(One(kBranchDb, "select count(*) from storegoods where goodsid=?", { item }).toInt(), 3);
    EXPECT_EQ(One(kBranchDb, "select count(*) from storegoods where goodsid=?", { frame }).toInt(), 3);
    EXPECT_EQ(Gaps(kBranchDb), branchBooks);
}

// A branch made from head office's backup: an item head office added after
// its last export is head office's, so head office's rename of it arrives.
TEST_F(OwnGoodsTest, BranchMadeFromHeadOfficesBackupTakesItsRenames)
{
    auto office = LoggedIn();
    ASSERT_EQ(office->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "CheckBox2", "RadioButton3" }) }), QStringLiteral("true"));
    Keep(QStringLiteral("h0"));
    const QString item = AddGoods(*office, QStringLiteral("总部新镜片"));
    Exec(kDb, "update storegoods set qckcnumber=2, qckcmoney=60, kcnumber=2, kcmoney=60 where goodsid=? and storeid=2", { item });
    Exec(kDb, "update subject set qcmoney=qcmoney+60, ljmoney=ljmoney+60 where name in ('库存商品', '期初资本')");
    const QString saved = BackUp(*office, QStringLiteral("office"));

    auto branch = Branch();
    ASSERT_EQ(branch->call(QStringLiteral("restore"), { saved }), QStringLiteral("true"));
    Exec(kBranchDb, "insert into systemset (id, mkey, name, f_value) select max(id) + 1, '分店导出数据到总部', '本分店标识', '2' from systemset");
    const QString branchBooks = Gaps(kBranchDb);
    Exec(kDb, "update goods set name='总部新镜片改' where id=?", { item });

    EXPECT_EQ(OfficeGoodsTo(kBranchSet, QStringLiteral("h1")), QStringLiteral("true"));
    EXPECT_EQ(One(kBranchDb, "select name from goods where id=?", { item }).toString(), QStringLiteral("总部新镜片改"));
    EXPECT_EQ(Stock(kBranchDb, item), QStringLiteral("2.0@60.0"));
    EXPECT_EQ(Gaps(kBranchDb), branchBooks);
    // Its own items then take its range.
    EXPECT_EQ(AddGoods(*branch, QStringLiteral("分店镜架")).toLongLong(), kEastFirst);
}

} // namespace
