// A site restored from an older backup is the same site to the chain: what
// the exchange knows is never rewound by a restore. A draft deleted since the
// backup stays deleted; head office restored to before it gave a branch goods,
// a store, a customer, an employee or a subject takes them back from the
// branch's package; a branch document
// reversed at its branch stays reversed at head office whatever head office
// restores; a branch made from head office's backup never brings back a
// draft head office deleted since; a receipt against a branch's own sale that
// a restore took away waits, in words, until the sale is audited again.
// Every site's books hold after each step.
#include "chainfixture.h"

namespace {
using namespace exchangetest;

class RestoresTest : public ThreeSiteChainTest {
protected:
    // A kept package read at a site (head office: no set named); its reply. The site's books stay
    // where they were.
    QString Read(const QString& set, const QString& db, const QString& keep, const char* method = "dralldata")
    {
        const QString books = Gaps(db);
        Bring(keep);
        const QString reply = (set.isEmpty() ? LoggedIn() : LoggedInOn(set))->call(QLatin1String(method));
        EXPECT_EQ(Gaps(db), books) << db.toStdString() << ": " << reply.toStdString();
        return reply;
    }

    // Head office's backup of before the west branch's store, then the
    // store and a goods item entered: the backup's name and the item's id.
    std::pair<QString, QString> BackUpThenGiveTheWestItsStoreAndAnItem(WireClient& office)
    {
        Exec(kDb, "delete from store where id=3");
        const QString saved = BackUp(office, QStringLiteral("office"));
        Exec(kDb, "insert or replace into store (id, number, name) values (3, '03', '西门分店')");
        RaiseCounters(kDb);
        return { saved, AddGoods(office, QStringLiteral("新镜架")) };
    }

    // A branch's package (of new documents or of every one), kept.
    void BranchExports(const QString& set, const QString& keep, const char* which = "RadioButton1")
    {
        ASSERT_EQ(LoggedInOn(set)->call(QStringLiteral("fdtozb"), { BranchChoices({ which }) }), QStringLiteral("true"));
        Keep(keep);
    }

    // The copies a site holds of a document made at site under id there,
    // live (unreversed) ones only when asked.
    static int Copies(const QString& db, int site, const QVariant& id, bool live = false)
    {
        return One(db, QStringLiteral("select count(*) from checkorigin o join maincheck m on m.id=o.checkid where o.storeid=? and o.sourceid=?")
                           + (live ? QStringLiteral(" and m.ifrollback<>'true'") : QString()),
                   { site, id })
            .toInt();
    }

    static QString DeleteDraft(WireClient& site, const QString& id)
    {
        return site.call(QStringLiteral("writecheckinfo"),
                         { QStringLiteral("零售单录入"), QStringLiteral("删除"), id, QString(), QString(), QStringLiteral("false"), QStringLiteral("false") });
    }

    static QString OfficeDraft(WireClient& office, double amount)
    {
        return Save(office, QStringLiteral("零售单"),
                    QStringLiteral("customerid=^=6|^|chstoreid=^=2|^|sfmoney=^=%1|^|skje=^=%1|^|subjectid=^=0").arg(amount),
                    QStringLiteral("goodsid=^=1|^|number=^=1|^|price=^=%1|^|je=^=%1").arg(amount));
    }
};

// A branch restored to before head office deleted a draft it holds a copy
// of: the restore does not give the copy back, and no package brings it.
TEST_F(RestoresTest, ARestoreDoesNotReviveADraftDeletedSinceTheBackup)
{
    SendGoods();
    auto office = LoggedIn();
    const QString draft = OfficeDraft(*office, 35);
    OfficeExportsNew(QStringLiteral("h1"));
    ASSERT_EQ(Read(kBranchSet, kBranchDb, QStringLiteral("h1")), QStringLiteral("true"));
    ASSERT_EQ(Copies(kBranchDb, 0, draft), 1);
    const QString saved = BackUp(*Branch(), QStringLiteral("east"));
    ASSERT_EQ(DeleteDraft(*office, draft), QStringLiteral("true"));
    OfficeExportsNew(QStringLiteral("h2"));
    ASSERT_TRUE(Read(kBranchSet, kBranchDb, QStringLiteral("h2")).startsWith(QStringLiteral("true")));
    ASSERT_EQ(Copies(kBranchDb, 0, draft), 0);

    const QString books = Gaps(kBranchDb);
    // The reply says which draft the restore left out, and why.
    const QString restored = Branch()->call(QStringLiteral("restore"), { saved });
    EXPECT_TRUE(restored.startsWith(QStringLiteral("数据已恢复。备份中的以下草稿在备份之后已被删除，没有恢复：零售单【"))) << restored.toStdString();
    EXPECT_EQ(One(kBranchDb, "select count(*) from maincheck where sfmoney=35").toInt(), 0);
    EXPECT_EQ(One(kBranchDb, "select count(*) from chaindropped where storeid=0 and sourceid=?", { draft }).toInt(), 1);
    EXPECT_EQ(Gaps(kBranchDb), books);
    // Nor does head office's package that offers everything again.
    ASSERT_EQ(LoggedIn()->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "RadioButton10" }) }), QStringLiteral("true"));
    Keep(QStringLiteral("h3"));
    EXPECT_TRUE(Read(kBranchSet, kBranchDb, QStringLiteral("h3")).startsWith(QStringLiteral("true")));
    EXPECT_EQ(One(kBranchDb, "select count(*) from maincheck where sfmoney=35").toInt(), 0);
}

// Head office restored from a backup of before it gave the west branch its
// store and a goods item: the branch's purchase of that item is taken, with
// the item and the store back under their ids, and nothing is held.
TEST_F(RestoresTest, HeadOfficeRestoredToBeforeItGaveGoodsAndAStoreTakesThemBackFromTheBranch)
{
    auto office = LoggedIn();
    const auto [saved, item] = BackUpThenGiveTheWestItsStoreAndAnItem(*office);
    ASSERT_EQ(office->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "CheckBox1", "RadioButton1", "CheckBox2", "RadioButton3" }) }),
              QStringLiteral("true"));
    Keep(QStringLiteral("h1"));
    ASSERT_TRUE(Read(kWestSet, kWestDb, QStringLiteral("h1")).startsWith(QStringLiteral("true")));
    ASSERT_EQ(One(kWestDb, "select name from goods where id=?", { item }).toString(), QStringLiteral("新镜架"));
    auto west = LoggedInOn(kWestSet);
    const QString bought = Save(*west, QStringLiteral("进货单"), QStringLiteral("jhstoreid=^=3|^|customerid=^=2|^|cjmoney=^=100|^|sfmoney=^=100|^|subjectid=^=1"),
                                QStringLiteral("goodsid=^=%1|^|number=^=2|^|price=^=50|^|je=^=100|^|zk=^=1").arg(item));
    ASSERT_EQ(Post(*west, QStringLiteral("进货单"), bought), QStringLiteral("true"));

    ASSERT_TRUE(office->call(QStringLiteral("restore"), { saved }).startsWith(QStringLiteral("true")));
    ASSERT_EQ(One(kDb, "select count(*) from goods where id=?", { item }).toInt(), 0);
    ASSERT_EQ(One(kDb, "select count(*) from store where id=3").toInt(), 0);
    BranchExports(kWestSet, QStringLiteral("w1"));
    const QString reply = Read(QString(), kDb, QStringLiteral("w1"), "drfddata");
    EXPECT_TRUE(reply.startsWith(QStringLiteral("true"))) << reply.toStdString();
    EXPECT_FALSE(reply.contains(QStringLiteral("没有导入"))) << reply.toStdString();
    EXPECT_EQ(One(kDb, "select name from goods where id=?", { item }).toString(), QStringLiteral("新镜架"));
    EXPECT_EQ(One(kDb, "select name from store where id=3").toString(), QStringLiteral("西门分店"));
    EXPECT_EQ(Copies(kDb, 3, bought), 1);
    // Head office's next item takes a new id, never the one it took back.
    EXPECT_GT(AddGoods(*office, QStringLiteral("又一个镜架")).toLongLong(), item.toLongLong());
}

// The west branch's goods reach the east branch through head office; then
// the west branch and head office each restore a backup of before them. The
// east branch's purchase of them is not held for good: head office takes
// the goods from the east branch's package under their id, says whose they
// are, and audits the purchase with its books whole.
TEST_F(RestoresTest, GoodsLostAtTheirMakerAndHeadOfficeComeBackFromAnotherBranch)
{
    auto office = LoggedIn();
    ASSERT_EQ(office->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "CheckBox1", "RadioButton1", "CheckBox2", "RadioButton3" }) }),
              QStringLiteral("true"));
    Keep(QStringLiteral("h0"));
    ASSERT_TRUE(Read(kBranchSet, kBranchDb, QStringLiteral("h0")).startsWith(QStringLiteral("true")));
    ASSERT_TRUE(Read(kWestSet, kWestDb, QStringLiteral("h0")).startsWith(QStringLiteral("true")));
    const QString officeSaved = BackUp(*office, QStringLiteral("office"));
    auto west = LoggedInOn(kWestSet);
    const QString westSaved = BackUp(*west, QStringLiteral("west"));

    const QString item = AddGoods(*west, QStringLiteral("西门镜架"));
    ASSERT_GE(item.toLongLong(), 1003000000);
    const QString westBuys = Save(*west, QStringLiteral("进货单"), QStringLiteral("jhstoreid=^=3|^|customerid=^=2|^|cjmoney=^=40|^|sfmoney=^=40|^|subjectid=^=1"),
                                  QStringLiteral("goodsid=^=%1|^|number=^=1|^|price=^=40|^|je=^=40|^|zk=^=1").arg(item));
    ASSERT_EQ(Post(*west, QStringLiteral("进货单"), westBuys), QStringLiteral("true"));
    BranchExports(kWestSet, QStringLiteral("w1"));
    ASSERT_TRUE(Read(QString(), kDb, QStringLiteral("w1"), "drfddata").startsWith(QStringLiteral("true")));
    ASSERT_EQ(office->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "CheckBox1", "RadioButton1", "CheckBox2", "RadioButton3" }) }),
              QStringLiteral("true"));
    Keep(QStringLiteral("h1"));
    ASSERT_TRUE(Read(kBranchSet, kBranchDb, QStringLiteral("h1")).startsWith(QStringLiteral("true")));
    ASSERT_EQ(One(kBranchDb, "select name from goods where id=?", { item }).toString(), QStringLiteral("西门镜架"));

    ASSERT_TRUE(west->call(QStringLiteral("restore"), { westSaved }).startsWith(QStringLiteral("true")));
    ASSERT_TRUE(office->call(QStringLiteral("restore"), { officeSaved }).startsWith(QStringLiteral("true")));
    ASSERT_EQ(One(kDb, "select count(*) from goods where id=?", { item }).toInt(), 0);
    ASSERT_EQ(One(kWestDb, "select count(*) from goods where id=?", { item }).toInt(), 0);

    auto east = Branch();
    const QString bought = Save(*east, QStringLiteral("进货单"), QStringLiteral("jhstoreid=^=2|^|customerid=^=2|^|cjmoney=^=90|^|sfmoney=^=90|^|subjectid=^=1"),
                                QStringLiteral("goodsid=^=%1|^|number=^=2|^|price=^=45|^|je=^=90|^|zk=^=1").arg(item));
    ASSERT_EQ(Post(*east, QStringLiteral("进货单"), bought), QStringLiteral("true"));
    BranchExports(kBranchSet, QStringLiteral("e1"));
    const QString reply = Read(QString(), kDb, QStringLiteral("e1"), "drfddata");
    EXPECT_TRUE(reply.startsWith(QStringLiteral("true"))) << reply.toStdString();
    EXPECT_TRUE(reply.contains(QStringLiteral("（分店“西门分店”的商品）本处和它的分店都已没有，已按此数据包重新录入（标识%1）。").arg(item))) << reply.toStdString();
    EXPECT_FALSE(reply.contains(QStringLiteral("没有导入"))) << reply.toStdString();
    EXPECT_EQ(One(kDb, "select name from goods where id=?", { item }).toString(), QStringLiteral("西门镜架"));
    ASSERT_EQ(Copies(kDb, 2, bought), 1);
    const QString copy = One(kDb, "select checkid from checkorigin where storeid=2 and sourceid=?", { bought }).toString();
    const QString books = Gaps(kDb);
    EXPECT_EQ(Post(*office, QStringLiteral("进货单"), copy), QStringLiteral("true"));
    EXPECT_EQ(Gaps(kDb), books);
    EXPECT_EQ(One(kDb, "select kcnumber from storegoods where storeid=2 and goodsid=?", { item }).toDouble(), 2.0);
}

// Goods head office takes back after its restore are usable at once: a stock
// row in every store, so the branch's purchase of them is audited there and
// head office sells them; the item head office entered since under the same
// number keeps it, the one taken back gets "-总部" and the reply says so.
TEST_F(RestoresTest, GoodsTakenBackAfterARestoreHaveTheirStockRowsAndAFreeNumber)
{
    auto office = LoggedIn();
    const auto [saved, item] = BackUpThenGiveTheWestItsStoreAndAnItem(*office);
    const QString number = One(kDb, "select number from goods where id=?", { item }).toString();
    ASSERT_FALSE(number.isEmpty());
    ASSERT_EQ(office->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "CheckBox1", "RadioButton1", "CheckBox2", "RadioButton3" }) }),
              QStringLiteral("true"));
    Keep(QStringLiteral("h1"));
    ASSERT_TRUE(Read(kWestSet, kWestDb, QStringLiteral("h1")).startsWith(QStringLiteral("true")));
    auto west = LoggedInOn(kWestSet);
    const QString bought = Save(*west, QStringLiteral("进货单"), QStringLiteral("jhstoreid=^=3|^|customerid=^=2|^|cjmoney=^=100|^|sfmoney=^=100|^|subjectid=^=1"),
                                QStringLiteral("goodsid=^=%1|^|number=^=2|^|price=^=50|^|je=^=100|^|zk=^=1").arg(item));
    ASSERT_EQ(Post(*west, QStringLiteral("进货单"), bought), QStringLiteral("true"));

    ASSERT_TRUE(office->call(QStringLiteral("restore"), { saved }).startsWith(QStringLiteral("true")));
    // Entered again after the restore: another id, the same number.
    const QString again = AddGoods(*office, QStringLiteral("另一个镜架"));
    ASSERT_NE(again, item);
    ASSERT_EQ(One(kDb, "select number from goods where id=?", { again }).toString(), number);

    BranchExports(kWestSet, QStringLiteral("w1"));
    const QString reply = Read(QString(), kDb, QStringLiteral("w1"), "drfddata");
    EXPECT_TRUE(reply.startsWith(QStringLiteral("true"))) << reply.toStdString();
    EXPECT_TRUE(reply.contains(QStringLiteral("商品“新镜架”的编号“%1”在本处已有，改为“%1-总部”。").arg(number))) << reply.toStdString();
    EXPECT_EQ(One(kDb, "select number from goods where id=?", { item }).toString(), number + QStringLiteral("-总部"));
    EXPECT_EQ(One(kDb, "select number from goods where id=?", { again }).toString(), number);
    EXPECT_EQ(One(kDb, "select count(*) from store s where not exists (select 1 from storegoods x where x.storeid=s.id and x.goodsid=?)", { item }).toInt(), 0);

    // The purchase's copy is audited with head office's books whole, and
    // head office sells one of the goods from the branch's store.
    const QString copy = One(kDb, "select checkid from checkorigin where storeid=3 and sourceid=?", { bought }).toString();
    ASSERT_FALSE(copy.isEmpty());
    const QString books = Gaps(kDb);
    EXPECT_EQ(Post(*office, QStringLiteral("进货单"), copy), QStringLiteral("true"));
    EXPECT_EQ(Gaps(kDb), books);
    EXPECT_EQ(One(kDb, "select kcnumber from storegoods where storeid=3 and goodsid=?", { item }).toDouble(), 2.0);
    const QString sale = Save(*office, QStringLiteral("零售单"), QStringLiteral("customerid=^=6|^|chstoreid=^=3|^|sfmoney=^=60|^|skje=^=60|^|subjectid=^=0"),
                              QStringLiteral("goodsid=^=%1|^|number=^=1|^|price=^=60|^|je=^=60").arg(item));
    EXPECT_EQ(Post(*office, QStringLiteral("零售单"), sale), QStringLiteral("true"));
    EXPECT_EQ(Gaps(kDb), books);
    EXPECT_EQ(One(kDb, "select kcnumber from storegoods where storeid=3 and goodsid=?", { item }).toDouble(), 1.0);
}

// A sale the east branch reversed, which head office had audited before a
// backup it then restores: whatever the west branch sends (it holds a live
// copy from an earlier package) and whatever the east branch offers again,
// head office ends with the sale reversed and its books exact.
TEST_F(RestoresTest, ABranchsReversalHoldsAtHeadOfficeAfterHeadOfficesRestore)
{
    SendGoods();
    auto office = LoggedIn();
    const QString sale = Sell(*Branch(), 1, 80);
    BranchExports(kBranchSet, QStringLiteral("e1"));
    ASSERT_TRUE(Read(QString(), kDb, QStringLiteral("e1"), "drfddata").startsWith(QStringLiteral("true")));
    const QString copy = One(kDb, "select checkid from checkorigin where storeid=2 and sourceid=?", { sale }).toString();
    ASSERT_EQ(Post(*office, QStringLiteral("零售单"), copy), QStringLiteral("true"));
    OfficeExportsNew(QStringLiteral("h1"));
    ASSERT_TRUE(Read(kWestSet, kWestDb, QStringLiteral("h1")).startsWith(QStringLiteral("true")));
    const QString saved = BackUp(*office, QStringLiteral("office"));

    ASSERT_EQ(Post(*Branch(), QStringLiteral("零售单"), sale, QStringLiteral("反冲")), QStringLiteral("true"));
    BranchExports(kBranchSet, QStringLiteral("e2"));
    ASSERT_TRUE(Read(QString(), kDb, QStringLiteral("e2"), "drfddata").startsWith(QStringLiteral("true")));
    ASSERT_EQ(Copies(kDb, 2, sale, true), 0);

    const QString books = Gaps(kDb);
    ASSERT_TRUE(office->call(QStringLiteral("restore"), { saved }).startsWith(QStringLiteral("true")));
    EXPECT_EQ(Gaps(kDb), books);
    // The west branch's package of every document brings nothing of the east's.
    BranchExports(kWestSet, QStringLiteral("w1"), "RadioButton2");
    const QString west = Read(QString(), kDb, QStringLiteral("w1"), "drfddata");
    ASSERT_TRUE(west.startsWith(QStringLiteral("true"))) << west.toStdString();
    EXPECT_EQ(Copies(kDb, 2, sale), 1);
    // Head office says it holds less; the east branch offers its reversal again.
    OfficeExportsNew(QStringLiteral("h2"));
    ASSERT_TRUE(Read(kBranchSet, kBranchDb, QStringLiteral("h2")).startsWith(QStringLiteral("true")));
    BranchExports(kBranchSet, QStringLiteral("e3"));
    const QString reply = Read(QString(), kDb, QStringLiteral("e3"), "drfddata");
    EXPECT_TRUE(reply.startsWith(QStringLiteral("true"))) << reply.toStdString();
    EXPECT_EQ(Copies(kDb, 2, sale, true), 0) << reply.toStdString();
    EXPECT_EQ(Copies(kDb, 2, sale), 1);
}

// A branch made from head office's backup after head office's first export,
// when head office deleted one of the backup's drafts since: the branch's
// package of every document never brings the draft back, and head office's
// next package takes the branch's copy away.
TEST_F(RestoresTest, ABranchMadeFromABackupNeverBringsBackADraftDeletedSince)
{
    SendGoods();
    auto office = LoggedIn();
    OfficeExportsNew(QStringLiteral("h1"));
    const QString draft = OfficeDraft(*office, 35);
    const QString saved = BackUp(*office, QStringLiteral("office"));
    ASSERT_EQ(DeleteDraft(*office, draft), QStringLiteral("true"));

    ASSERT_EQ(LoggedInOn(kWestSet)->call(QStringLiteral("restore"), { saved }), QStringLiteral("true"));
    Exec(kWestDb, "insert into systemset (id, mkey, name, f_value) select max(id) + 1, '分店导出数据到总部', '本分店标识', '3' from systemset");
    ASSERT_EQ(One(kWestDb, "select count(*) from maincheck where sfmoney=35").toInt(), 1);

    const int atOffice = One(kDb, "select count(*) from maincheck").toInt();
    BranchExports(kWestSet, QStringLiteral("w1"), "RadioButton2");
    const QString reply = Read(QString(), kDb, QStringLiteral("w1"), "drfddata");
    EXPECT_TRUE(reply.startsWith(QStringLiteral("true"))) << reply.toStdString();
    EXPECT_EQ(One(kDb, "select count(*) from maincheck").toInt(), atOffice);
    EXPECT_EQ(One(kDb, "select count(*) from maincheck where sfmoney=35").toInt(), 0);

    OfficeExportsNew(QStringLiteral("h2"));
    EXPECT_TRUE(Read(kWestSet, kWestDb, QStringLiteral("h2")).startsWith(QStringLiteral("true")));
    EXPECT_EQ(One(kWestDb, "select count(*) from maincheck where sfmoney=35").toInt(), 0);
}

// A branch restored to before its own sale on account, which head office
// audited and settled with a receipt: the sale comes back as a draft, and
// the receipt waits with a reply that says the sale needs auditing; once
// it is audited, the next package brings the receipt.
TEST_F(RestoresTest, AReceiptAgainstARestoredBranchsOwnSaleWaitsUntilTheSaleIsAudited)
{
    SendGoods();
    auto office = LoggedIn();
    const QString saved = BackUp(*Branch(), QStringLiteral("east"));
    const QString sale = Save(*Branch(), QStringLiteral("批发单"),
                              QStringLiteral("chstoreid=^=2|^|customerid=^=2|^|cjmoney=^=90|^|sfmoney=^=0|^|subjectid=^=1"),
                              QStringLiteral("goodsid=^=1|^|number=^=1|^|price=^=90|^|je=^=90|^|zk=^=1"));
    ASSERT_EQ(Post(*Branch(), QStringLiteral("批发单"), sale), QStringLiteral("true"));
    BranchExports(kBranchSet, QStringLiteral("e1"));
    ASSERT_TRUE(Read(QString(), kDb, QStringLiteral("e1"), "drfddata").startsWith(QStringLiteral("true")));
    const QString copy = One(kDb, "select checkid from checkorigin where storeid=2 and sourceid=?", { sale }).toString();
    ASSERT_EQ(Post(*office, QStringLiteral("批发单"), copy), QStringLiteral("true"));
    const QString customer = One(kDb, "select customerid from maincheck where id=?", { copy }).toString();
    const QString receipt = Save(*office, QStringLiteral("收款单"), QStringLiteral("customerid=^=%1|^|ysdjid=^=%2").arg(customer, copy),
                                 QStringLiteral("subjectid=^=1|^|je=^=90"));
    ASSERT_GT(receipt.toLongLong(), 0) << receipt.toStdString();
    ASSERT_EQ(Post(*office, QStringLiteral("收款单"), receipt), QStringLiteral("true"));
    OfficeExportsNew(QStringLiteral("h1"));

    ASSERT_EQ(Branch()->call(QStringLiteral("restore"), { saved }), QStringLiteral("true"));
    const QString reply = Read(kBranchSet, kBranchDb, QStringLiteral("h1"));
    const QString back = One(kBranchDb, "select checkid from checkorigin where storeid=2 and sourceid=?", { sale }).toString();
    ASSERT_FALSE(back.isEmpty()) << reply.toStdString();
    EXPECT_EQ(One(kBranchDb, "select ifcheck from maincheck where id=?", { back }).toString(), QStringLiteral("false"));
    EXPECT_TRUE(reply.contains(QStringLiteral("在本处是草稿（本处恢复数据后由数据包带回），请先审核该单据"))) << reply.toStdString();
    EXPECT_TRUE(reply.contains(QStringLiteral("（收款单）"))) << reply.toStdString();
    EXPECT_EQ(Copies(kBranchDb, 0, receipt), 0);

    const QString books = Gaps(kBranchDb);
    ASSERT_EQ(Post(*Branch(), QStringLiteral("批发单"), back), QStringLiteral("true"));
    EXPECT_EQ(Gaps(kBranchDb), books);
    OfficeExportsNew(QStringLiteral("h2"));
    const QString later = Read(kBranchSet, kBranchDb, QStringLiteral("h2"));
    EXPECT_TRUE(later.startsWith(QStringLiteral("true"))) << later.toStdString();
    EXPECT_EQ(Copies(kBranchDb, 0, receipt), 1) << later.toStdString();
}

// A record head office makes and gives its branches, which a branch's
// document names: its window, the table, what it is entered with, head
// office's export choices that carry it, and the column of the document that
// names it.
struct LostRecordCase {
    const char* what;
    const char* kind;
    const char* table;
    const char* fields;
    const char* sent;
    const char* all;
    const char* column;
    const char* line; // the reply's words for it
};

class LostRecordTest : public RestoresTest, public ::testing::WithParamInterface<LostRecordCase> {
protected:
    // The id the branch knows head office's record by.
    static QString AtBranch(const LostRecordCase& c, qint64 id)
    {
        if (QLatin1String(c.table) == QLatin1String("customer"))
            return One(kBranchDb, "select customerid from customerorigin where siteid=0 and sourceid=?", { id }).toString();
        return One(kBranchDb, QStringLiteral("select id from %1 where id=?").arg(QLatin1String(c.table)), { id }).toString();
    }
};

// Head office restored from a backup of before it made a customer, an
// employee or a cash account and gave it to the east branch, whose audited
// sale names it: the branch's package gives it back under its id, the sale
// arrives naming it, head office audits the sale with its books exact, the
// same package read again adds nothing, and head office's next record of
// the kind takes a new id.
TEST_P(LostRecordTest, HeadOfficeRestoredToBeforeItGaveTheRecordTakesItBackFromTheBranch)
{
    const LostRecordCase& c = GetParam();
    const QString table = QLatin1String(c.table);
    SendGoods();
    auto office = LoggedIn();
    const QString saved = BackUp(*office, QStringLiteral("office"));
    const auto add = [&](const QString& fields) {
        return office->call(QStringLiteral("writeBaseinfo"), { QString::fromUtf8(c.kind), QStringLiteral("添加"), QString(), fields, QStringLiteral("false") })
            .toLongLong();
    };
    const qint64 id = add(QString::fromUtf8(c.fields));
    ASSERT_GT(id, 0);
    const QString name = One(kDb, QStringLiteral("select name from %1 where id=?").arg(table), { id }).toString();
    const QString label = One(kDb, QStringLiteral("select trim(number) || ' ' || name from %1 where id=?").arg(table), { id }).toString();
    ASSERT_EQ(office->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ QLatin1String(c.sent), QLatin1String(c.all) }) }), QStringLiteral("true"));
    Keep(QStringLiteral("h1"));
    ASSERT_TRUE(Read(kBranchSet, kBranchDb, QStringLiteral("h1")).startsWith(QStringLiteral("true")));
    const QString local = AtBranch(c, id);
    ASSERT_FALSE(local.isEmpty());

    QHash<QString, QString> header { { QStringLiteral("customerid"), QStringLiteral("2") }, { QStringLiteral("subjectid"), QStringLiteral("1") } };
    header.insert(QLatin1String(c.column), local);
    const QString sale = Save(*Branch(), QStringLiteral("批发单"),
                              QStringLiteral("chstoreid=^=2|^|cjmoney=^=90|^|sfmoney=^=90|^|customerid=^=%1|^|subjectid=^=%2|^|agentid=^=%3")
                                  .arg(header.value(QStringLiteral("customerid")), header.value(QStringLiteral("subjectid")),
                                       header.value(QStringLiteral("agentid"), QStringLiteral("0"))),
                              QStringLiteral("goodsid=^=1|^|number=^=1|^|price=^=90|^|je=^=90|^|zk=^=1"));
    ASSERT_EQ(Post(*Branch(), QStringLiteral("批发单"), sale), QStringLiteral("true"));
    BranchExports(kBranchSet, QStringLiteral("e1"));

    ASSERT_TRUE(office->call(QStringLiteral("restore"), { saved }).startsWith(QStringLiteral("true")));
    ASSERT_EQ(One(kDb, QStringLiteral("select count(*) from %1 where id=?").arg(table), { id }).toInt(), 0);
    const QString reply = Read(QString(), kDb, QStringLiteral("e1"), "drfddata");
    EXPECT_TRUE(reply.startsWith(QStringLiteral("true"))) << reply.toStdString();
    EXPECT_FALSE(reply.contains(QStringLiteral("没有导入"))) << reply.toStdString();
    EXPECT_TRUE(reply.contains(QString::fromUtf8(c.line) + QStringLiteral("“%1”本处恢复数据后已没有，已按分店的数据重新录入（标识%2）。").arg(label).arg(id)))
        << reply.toStdString();
    EXPECT_EQ(One(kDb, QStringLiteral("select name from %1 where id=?").arg(table), { id }).toString(), name);
    ASSERT_EQ(Copies(kDb, 2, sale), 1) << reply.toStdString();
    const QString copy = One(kDb, "select checkid from checkorigin where storeid=2 and sourceid=?", { sale }).toString();
    EXPECT_EQ(One(kDb, QStringLiteral("select %1 from maincheck where id=?").arg(QLatin1String(c.column)), { copy }).toLongLong(), id);
    // Audited at head office, the sale books against the record taken back.
    const QString books = Gaps(kDb);
    ASSERT_EQ(Post(*office, QStringLiteral("批发单"), copy), QStringLiteral("true"));
    EXPECT_EQ(Gaps(kDb), books);
    // Nothing twice: the same package read again adds no record and no copy.
    const int records = One(kDb, QStringLiteral("select count(*) from %1").arg(table)).toInt();
    EXPECT_TRUE(Read(QString(), kDb, QStringLiteral("e1"), "drfddata").startsWith(QStringLiteral("true")));
    EXPECT_EQ(One(kDb, QStringLiteral("select count(*) from %1").arg(table)).toInt(), records);
    EXPECT_EQ(Copies(kDb, 2, sale), 1);
    EXPECT_GT(add(QString::fromUtf8(c.fields).replace(QStringLiteral("name=^="), QStringLiteral("name=^=又一")).replace(QStringLiteral("number=^="),
                                                                                                                       QStringLiteral("number=^=9"))),
              id);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, LostRecordTest,
    ::testing::Values(LostRecordCase { "Customer", "批发客户录入", "customer", "number=^=PF77|^|name=^=新批发客户|^|class=^=/批发客户", "CheckBox1", "RadioButton1",
                                       "customerid", "客户" },
                      LostRecordCase { "Employee", "员工录入", "employee", "number=^=ZB07|^|name=^=总部新店员", "CheckBox3", "RadioButton5", "agentid",
                                       "职员" },
                      LostRecordCase { "Subject", "银行帐户录入", "subject", "number=^=1002077|^|name=^=总部新帐户|^|class=^=/资产类/银行存款合计", "CheckBox4",
                                       "RadioButton7", "subjectid", "会计科目" }),
    [](const auto& info) { return std::string(info.param.what); });

} // namespace
