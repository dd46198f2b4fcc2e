// The chain as one whole: a package of another chain, a package mixed of
// two packages' files, an older branch package read again, and sites
// restored from their backups never make one site's records or documents
// another's. Every site's books hold after each import.
#include "chainfixture.h"

namespace {
using namespace exchangetest;

const QString kOtherSet = QStringLiteral("另一连锁总部帐套");
const QString kOtherDb = QStringLiteral("otherchain");

class ChainIdentityTest : public ChainTest {
protected:
    void beforeStart() override
    {
        ChainTest::beforeStart();
        // Another chain's head office, set up as this one was, with other
        // products under the same ids.
        AddSet(kOtherSet, kOtherDb);
        Exec(kOtherDb, QStringLiteral("insert or replace into store (id, number, name) values (1, '001', '总店'), (2, '02', '东门分店')"));
        for (int g = 1; g <= 3; ++g) {
            Exec(kOtherDb, QStringLiteral("insert into goods (id, number, name, class) values (?, ?, ?, '/镜片')"),
                 { g, QStringLiteral("L%1").arg(g), QStringLiteral("外连锁镜片%1").arg(g) });
            Exec(kOtherDb, QStringLiteral("insert into storegoods (id, storeid, goodsid, qckcnumber, qckcmoney, kcnumber, kcmoney) values (?, 2, ?, 1, 10, 1, 10)"),
                 { g, g });
        }
        RaiseCounters(kOtherDb);
    }

    // A head office's goods as a package (ours, or the other chain's), kept
    // and read at the branch; the branch's reply.
    QString HeadOfficeGoods(bool otherChain, const QString& keep)
    {
        EXPECT_EQ((otherChain ? LoggedInOn(kOtherSet) : LoggedIn())->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "CheckBox2", "RadioButton3" }) }), QStringLiteral("true"));
        Keep(keep);
        Bring(keep);
        return Branch()->call(QStringLiteral("dralldata"));
    }

};

TEST_F(ChainIdentityTest, AnotherChainsPackagesAreRefusedBothWays)
{
    ASSERT_EQ(HeadOfficeGoods(false, QStringLiteral("ours")), QStringLiteral("true"));
    const QString officeBooks = Gaps(kDb);
    const QString branch = SetOf(kBranchDb);
    const QString goods = Goods(kBranchDb);

    // The other chain's goods of the same ids would rename the branch's.
    const QString reply = HeadOfficeGoods(true, QStringLiteral("theirs"));
    EXPECT_TRUE(reply.startsWith(QStringLiteral("没有导入任何数据：此数据包不是本连锁总部导出的"))) << reply.toStdString();
    EXPECT_EQ(SetOf(kBranchDb), branch);
    EXPECT_EQ(Goods(kBranchDb), goods);

    // The branch's documents are not the other head office's either.
    Sell(*Branch(), 1, 30);
    BranchExport(QStringLiteral("sale"));
    Bring(QStringLiteral("sale"));
    const QString other = SetOf(kOtherDb);
    const QString refused = LoggedInOn(kOtherSet)->call(QStringLiteral("drfddata"));
    EXPECT_TRUE(refused.startsWith(QStringLiteral("没有导入任何数据：此数据包不是本连锁分店导出的"))) << refused.toStdString();
    EXPECT_EQ(SetOf(kOtherDb), other);
    // Its own head office takes it.
    Bring(QStringLiteral("sale"));
    EXPECT_EQ(LoggedIn()->call(QStringLiteral("drfddata")), QStringLiteral("true"));
    EXPECT_EQ(Gaps(kDb), officeBooks);
}

TEST_F(ChainIdentityTest, FileOfAnotherPackageIsRefusedNamingIt)
{
    ASSERT_EQ(HeadOfficeGoods(false, QStringLiteral("p1")), QStringLiteral("true"));
    Exec(kDb, "update goods set name='商品1改' where id=1");
    EXPECT_EQ(LoggedIn()->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "CheckBox2", "RadioButton3" }) }), QStringLiteral("true"));
    Keep(QStringLiteral("p2"));
    // The goods file of the first package among the second's.
    ASSERT_TRUE(QFile::remove(QDir(m_dir.filePath(QStringLiteral("p2"))).filePath(QStringLiteral("goods.db"))));
    ASSERT_TRUE(QFile::copy(QDir(m_dir.filePath(QStringLiteral("p1"))).filePath(QStringLiteral("goods.db")),
                            QDir(m_dir.filePath(QStringLiteral("p2"))).filePath(QStringLiteral("goods.db"))));
    const QString branch = SetOf(kBranchDb);
    Bring(QStringLiteral("p2"));
    const QString reply = Branch()->call(QStringLiteral("dralldata"));
    EXPECT_TRUE(reply.startsWith(QStringLiteral("没有导入任何数据：数据包中的文件“goods.db”不是与此数据包一起导出的"))) << reply.toStdString();
    EXPECT_EQ(SetOf(kBranchDb), branch);

    // A file missing from the package is named as well.
    Bring(QStringLiteral("p1"));
    ASSERT_TRUE(QFile::remove(QDir(Intemp()).filePath(QStringLiteral("store.db"))));
    EXPECT_TRUE(Branch()->call(QStringLiteral("dralldata")).contains(QStringLiteral("“store.db”")));
    EXPECT_EQ(SetOf(kBranchDb), branch);
}

TEST_F(ChainIdentityTest, OlderBranchPackageDoesNotBringBackASaleReversedSince)
{
    SendGoods();
    auto branch = Branch();
    auto office = LoggedIn();
    const QString officeBooks = Gaps(kDb);
    const QString sale = Sell(*branch, 1, 80);
    const QString number = NumberOf(kBranchDb, sale);
    BranchExport(QStringLiteral("p1"));
    Bring(QStringLiteral("p1"));
    ASSERT_EQ(office->call(QStringLiteral("drfddata")), QStringLiteral("true"));
    ASSERT_EQ(One(kDb, "select count(*) from maincheck where number=?", { number }).toInt(), 1);

    // The branch reverses the sale; its next package takes the draft copy
    // away at head office.
    ASSERT_EQ(Post(*branch, QStringLiteral("零售单"), sale, QStringLiteral("反冲")), QStringLiteral("true"));
    BranchExport(QStringLiteral("p2"));
    Bring(QStringLiteral("p2"));
    ASSERT_TRUE(office->call(QStringLiteral("drfddata")).startsWith(QStringLiteral("true")));
    ASSERT_EQ(One(kDb, "select count(*) from maincheck where number=? and ifrollback='false'", { number }).toInt(), 0);
    const QString after = SetOf(kDb);

    // The first package again would bring the sale back as a draft.
    Bring(QStringLiteral("p1"));
    const QString reply = office->call(QStringLiteral("drfddata"));
    EXPECT_TRUE(reply.startsWith(QStringLiteral("没有导入任何数据：此数据包（"))) << reply.toStdString();
    EXPECT_TRUE(reply.contains(QStringLiteral("请导入这个分店最新导出的数据。"))) << reply.toStdString();
    EXPECT_EQ(One(kDb, "select count(*) from maincheck where number=? and ifrollback='false'", { number }).toInt(), 0);
    EXPECT_EQ(SetOf(kDb), after);
    EXPECT_EQ(Gaps(kDb), officeBooks);
    // The newest one again passes and adds nothing.
    Bring(QStringLiteral("p2"));
    EXPECT_TRUE(office->call(QStringLiteral("drfddata")).startsWith(QStringLiteral("true")));
    EXPECT_EQ(SetOf(kDb), after);
}

TEST_F(ChainIdentityTest, RestoredBranchsNextDocumentsReachHeadOffice)
{
    SendGoods();
    auto branch = Branch();
    auto office = LoggedIn();
    const QString officeBooks = Gaps(kDb);
    const QString saved = BackUp(*branch, QStringLiteral("branch"));
    const QString first = Sell(*branch, 1, 80);
    BranchExport(QStringLiteral("p1"));
    Bring(QStringLiteral("p1"));
    ASSERT_EQ(office->call(QStringLiteral("drfddata")), QStringLiteral("true"));

    // Restored to before that sale, the branch buys 2 @ 84 of goods 2.
    ASSERT_EQ(branch->call(QStringLiteral("restore"), { saved }), QStringLiteral("true"));
    const QString bought = Save(*branch, QStringLiteral("进货单"),
                                QStringLiteral("jhstoreid=^=2|^|customerid=^=1|^|cjmoney=^=168|^|sfmoney=^=168|^|subjectid=^=1"),
                                QStringLiteral("goodsid=^=2|^|number=^=2|^|price=^=84|^|je=^=168|^|zk=^=1"));
    ASSERT_EQ(Post(*branch, QStringLiteral("进货单"), bought), QStringLiteral("true"));
    EXPECT_NE(bought, first);
    BranchExport(QStringLiteral("p2"));
    Bring(QStringLiteral("p2"));
    EXPECT_TRUE(office->call(QStringLiteral("drfddata")).startsWith(QStringLiteral("true")));
    EXPECT_EQ(One(kDb, "select count(*) from maincheck where djtype='进货单' and sfmoney=168").toInt(), 1);
    // The sale the restore took from the branch stays at head office.
    EXPECT_EQ(One(kDb, "select group_concat(m.djtype || ':' || m.sfmoney) from checkorigin o join maincheck m on m.id=o.checkid "
                       "where o.storeid=2 order by m.id").toString(),
              QStringLiteral("零售单:80.0,进货单:168.0"));
    EXPECT_EQ(Gaps(kDb), officeBooks);
}

TEST_F(ChainIdentityTest, RestoredHeadOfficesNewGoodsNeverTakeAnExportedId)
{
    SendGoods();
    auto office = LoggedIn();
    const QString saved = BackUp(*office, QStringLiteral("office"));
    ASSERT_EQ(AddGoods(*office, QStringLiteral("总部镜片")), "4");
    ASSERT_EQ(HeadOfficeGoods(false, QStringLiteral("p1")), QStringLiteral("true"));
    ASSERT_EQ(One(kBranchDb, "select name from goods where id=4").toString(), QStringLiteral("总部镜片"));

    ASSERT_EQ(office->call(QStringLiteral("restore"), { saved }), QStringLiteral("true"));
    const QString added = AddGoods(*office, QStringLiteral("总部新镜架"));
    EXPECT_NE(added, "4");
    ASSERT_EQ(HeadOfficeGoods(false, QStringLiteral("p2")), QStringLiteral("true"));
    // The branch's item 4 (with whatever it holds of it) stays what it was.
    EXPECT_EQ(One(kBranchDb, "select name from goods where id=4").toString(), QStringLiteral("总部镜片"));
    EXPECT_EQ(One(kBranchDb, "select name from goods where id=?", { added }).toString(), QStringLiteral("总部新镜架"));
    EXPECT_EQ(Gaps(kBranchDb), QStringLiteral("0|0|0|"));
}

TEST_F(ChainIdentityTest, BranchsOwnGoodsUnderItsMarkAreNotBookedAsHeadOfficesProduct)
{
    SendGoods();
    auto branch = Branch();
    auto office = LoggedIn();
    ASSERT_EQ(LegacyBranchGoods(*branch, QStringLiteral("分店镜架")), "4");
    ASSERT_EQ(AddGoods(*office, QStringLiteral("总部镜片2")), "4");
    // A head-office package of goods 5 on passed the branch's item 4 over:
    // the branch keeps it as its own under a mark of 5.
    Exec(kBranchDb, "update systemset set f_value='5' where mkey='导入总部的数据' and name='最后一个商品的标识'");
    Exec(kBranchDb, "insert into systemset (id, mkey, name, f_value) select max(id) + 1, '导入总部的数据', '本分店自己录入的商品', '4' from systemset");
    const QString officeBooks = Gaps(kDb);
    const QString stock = One(kDb, "select group_concat(goodsid || ':' || kcnumber) from (select * from storegoods where storeid=2 order by goodsid)").toString();

    const QString bought = Save(*branch, QStringLiteral("进货单"),
                                QStringLiteral("jhstoreid=^=2|^|customerid=^=1|^|cjmoney=^=320|^|sfmoney=^=320|^|subjectid=^=1"),
                                QStringLiteral("goodsid=^=4|^|number=^=4|^|price=^=80|^|je=^=320|^|zk=^=1"));
    ASSERT_EQ(Post(*branch, QStringLiteral("进货单"), bought), QStringLiteral("true"));
    BranchExport(QStringLiteral("p1"));
    Bring(QStringLiteral("p1"));
    const QString reply = office->call(QStringLiteral("drfddata"));
    EXPECT_EQ(reply, QStringLiteral("true\n单据“%1”（进货单）没有导入：商品“000001 分店镜架”（分店的标识4）在总部是另一个商品“000001 总部镜片2”。")
                         .arg(NumberOf(kBranchDb, bought)));
    EXPECT_EQ(One(kDb, "select count(*) from maincheck where djtype='进货单'").toInt(), 0);
    EXPECT_EQ(One(kDb, "select group_concat(goodsid || ':' || kcnumber) from (select * from storegoods where storeid=2 order by goodsid)").toString(), stock);
    EXPECT_EQ(Gaps(kDb), officeBooks);
}

// The rule the branch's marks rest on: every id a branch gives lies above
// every id it ever held, so a record above its mark is its own, also after
// it restored a backup from before its last head-office package.
TEST_F(ChainIdentityTest, BranchsNewRecordsLieAboveEveryIdItHeldAlsoAfterARestore)
{
    SendGoods();
    auto branch = Branch();
    auto office = LoggedIn();
    const QString saved = BackUp(*branch, QStringLiteral("branch"));
    ASSERT_EQ(AddGoods(*office, QStringLiteral("总部镜片")), "4");
    ASSERT_EQ(HeadOfficeGoods(false, QStringLiteral("p1")), QStringLiteral("true"));
    ASSERT_EQ(One(kBranchDb, "select value from (select cast(f_value as integer) as value from systemset where mkey='导入总部的数据' and name='最后一个商品的标识')").toInt(), 4);

    ASSERT_EQ(branch->call(QStringLiteral("restore"), { saved }), QStringLiteral("true"));
    const QString own = AddGoods(*branch, QStringLiteral("分店镜架"));
    EXPECT_GT(own.toLongLong(), 4);
    // Head office's next items never turn it into one of theirs.
    ASSERT_EQ(AddGoods(*office, QStringLiteral("总部镜片5")), "5");
    HeadOfficeGoods(false, QStringLiteral("p2"));
    EXPECT_EQ(One(kBranchDb, "select name from goods where id=?", { own }).toString(), QStringLiteral("分店镜架"));
    EXPECT_EQ(Gaps(kBranchDb), QStringLiteral("0|0|0|"));
}

// A branch package of new documents that never reaches head office (lost on
// the way, or overwritten by the next one of the same name) loses nothing:
// the branch offers again whatever head office has not said it holds.
TEST_F(ChainIdentityTest, LostBranchPackageLosesNoSale)
{
    SendGoods();
    auto branch = Branch();
    auto office = LoggedIn();
    const QString officeBooks = Gaps(kDb);
    // The export window moves its mark past what a package held.
    const auto exportNew = [&](const QString& keep) {
        ASSERT_EQ(branch->call(QStringLiteral("fdtozb"), { BranchChoices({ "RadioButton1" }) }), QStringLiteral("true"));
        Keep(keep);
        Exec(kBranchDb, "update systemset set f_value=(select max(id) + 1 from maincheck) where mkey='分店导出数据到总部' and name='最后一张业务单据的标识'");
    };
    const QString first = Sell(*branch, 1, 40);
    exportNew(QStringLiteral("p1"));
    Bring(QStringLiteral("p1"));
    ASSERT_EQ(office->call(QStringLiteral("drfddata")), QStringLiteral("true"));
    // Head office's next package tells the branch what it holds.
    ASSERT_EQ(HeadOfficeGoods(false, QStringLiteral("h1")), QStringLiteral("true"));

    const QString lost = Sell(*branch, 2, 50);
    exportNew(QStringLiteral("p2")); // never read
    const QString next = Sell(*branch, 3, 60);
    exportNew(QStringLiteral("p3"));
    Bring(QStringLiteral("p3"));
    ASSERT_EQ(office->call(QStringLiteral("drfddata")), QStringLiteral("true"));
    for (const QString& sale : { first, lost, next })
        EXPECT_EQ(One(kDb, "select count(*) from checkorigin o join maincheck m on m.id=o.checkid where o.storeid=2 and o.sourceid=?", { sale }).toInt(), 1)
            << sale.toStdString();
    EXPECT_EQ(Gaps(kDb), officeBooks);
}

} // namespace

TEST_F(ChainIdentityTest, AKeyedChainTakesNoPackageWithoutTheKeyFromASiteThatSentItsKey)
{
    // An older version's package (no chain key, no seal), made of one of ours.
    const auto StripKey = [](const QString& folder) {
        Unseal(folder);
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("strip"));
            d.setDatabaseName(QDir(folder).filePath(QStringLiteral("systemset.db")));
            ASSERT_TRUE(d.open());
            QSqlQuery q(d);
            ASSERT_TRUE(q.exec(QStringLiteral("delete from systemset where mkey='连锁'")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("strip"));
    };
    SendGoods();
    auto office = LoggedIn();
    Sell(*Branch(), 1, 30);
    ASSERT_TRUE(BranchToHeadOffice().startsWith(QStringLiteral("true")));

    // Another shop's package made by the previous version names the branch.
    Sell(*Branch(), 2, 40);
    BranchExport(QStringLiteral("keyless"));
    StripKey(m_dir.filePath(QStringLiteral("keyless")));
    const QString office0 = SetOf(kDb);
    Bring(QStringLiteral("keyless"));
    const QString refused = office->call(QStringLiteral("drfddata"));
    EXPECT_TRUE(refused.startsWith(QStringLiteral("没有导入任何数据：此数据包没有连锁标识"))) << refused.toStdString();
    EXPECT_EQ(SetOf(kDb), office0);

    // Nor does a branch that holds the key take a head-office package without it.
    ASSERT_EQ(office->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "CheckBox2", "RadioButton3", "RadioButton10" }) }), QStringLiteral("true"));
    Keep(QStringLiteral("office"));
    StripKey(m_dir.filePath(QStringLiteral("office")));
    const QString branch0 = SetOf(kBranchDb);
    Bring(QStringLiteral("office"));
    const QString refusedHere = Branch()->call(QStringLiteral("dralldata"));
    EXPECT_TRUE(refusedHere.startsWith(QStringLiteral("没有导入任何数据：此数据包没有"))) << refusedHere.toStdString();
    EXPECT_EQ(SetOf(kBranchDb), branch0);
}

TEST_F(ChainIdentityTest, HeadOfficesBackupIsNotRestoredOverABranchInUse)
{
    SendGoods();
    auto branch = Branch();
    ASSERT_EQ(AddGoods(*branch, QStringLiteral("分店镜架")).toLongLong() > 1000000000, true);
    const QString own = BackUp(*branch, QStringLiteral("branch"));
    const QString saved = BackUp(*LoggedIn(), QStringLiteral("office"));
    const QString before = SetOf(kBranchDb);
    const QString reply = branch->call(QStringLiteral("restore"), { saved });
    EXPECT_TRUE(reply.startsWith(QStringLiteral("没有恢复：这是总部帐套的备份"))) << reply.toStdString();
    EXPECT_EQ(SetOf(kBranchDb), before);
    // Its own backup restores as before.
    EXPECT_EQ(branch->call(QStringLiteral("restore"), { own }), QStringLiteral("true"));
}
