// A branch's changes of what it is and what it holds, and what a package
// says of them: the store a branch exported under stays its store, its
// stock rows take no ids of its range, a gap in a sender's documents is
// said in the import's reply, head office's package carries its own
// documents only, and a branch made from head office's backup never sends
// its reversal of head office's document as its own. Every site's books
// hold after each import.
#include "chainfixture.h"
#include "craftedpackage.h"

#include "records/siteranges.h"

namespace {
using namespace exchangetest;

class SiteChangesTest : public ChainTest {
protected:
    void beforeStart() override
    {
        ChainTest::beforeStart();
        for (const QString& db : { kDb, kBranchDb })
            Exec(db, "insert or replace into store (id, number, name) values (3, '03', '西门分店')");
        RaiseCounters(kDb);
        RaiseCounters(kBranchDb);
    }

    // Head office's goods at the branch, which sells twice (for 30 and 40)
    // and sends both sales to head office.
    void TwoBranchSalesAtHeadOffice(WireClient& branch)
    {
        SendGoods();
        Sell(branch, 1, 30);
        Sell(branch, 2, 40);
        ASSERT_TRUE(BranchToHeadOffice("RadioButton1").startsWith(QStringLiteral("true")));
        ASSERT_EQ(BranchDocumentsAtHeadOffice(2), 2);
    }

    // The branch names its store as its export window does.
    QString NameStore(WireClient& branch, const QString& store)
    {
        return branch.call(QStringLiteral("writeinfo"),
                           { QStringLiteral("系统配置信息录入"), QString(), QStringLiteral("分店导出数据到总部|本分店标识|") + store });
    }

    // The rows of a table file of a kept package.
    int RowsIn(const QString& keep, const QString& table, const QString& where = QStringLiteral("1=1"))
    {
        int rows = -1;
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sitechanges"));
            d.setDatabaseName(QDir(m_dir.filePath(keep)).filePath(table + QStringLiteral(".db")));
            if (d.open()) {
                QSqlQuery q(d);
                if (q.exec(QStringLiteral("select count(*) from %1 where %2").arg(table, where)) && q.next())
                    rows = q.value(0).toInt();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("sitechanges"));
        return rows;
    }

    // Head office's package of new documents, kept; the window then moves
    // its mark past the last document, as it does.
    void OfficeExportsNew(const QString& keep)
    {
        ASSERT_EQ(LoggedIn()->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "RadioButton9" }) }), QStringLiteral("true"));
        Keep(keep);
        Exec(kDb, "update systemset set f_value=(select max(id) + 1 from maincheck) where mkey='导出公司数据' and name='最后一张业务单据的标识'");
    }

    // A kept package read at a site; its reply. The site's books stay
    // where they were.
    QString ReadAt(const QString& set, const QString& db, const QString& keep, const char* method)
    {
        const QString books = Gaps(db);
        Bring(keep);
        const QString reply = (set.isEmpty() ? LoggedIn() : LoggedInOn(set))->call(QLatin1String(method));
        EXPECT_EQ(Gaps(db), books) << db.toStdString();
        return reply;
    }

    static int BranchDocumentsAtHeadOffice(int store)
    {
        return One(kDb, "select count(*) from checkorigin o join maincheck m on m.id=o.checkid where o.storeid=?", { store }).toInt();
    }
};

} // namespace

// ---- the store a branch exported under ------------------------------------------------

TEST_F(SiteChangesTest, AStoreOtherThanTheOneExportedUnderIsRefusedInWords)
{
    SendGoods();
    auto branch = Branch();
    // Before its first export the branch may still name another store.
    EXPECT_EQ(NameStore(*branch, QStringLiteral("3")), QStringLiteral("true"));
    EXPECT_EQ(NameStore(*branch, QStringLiteral("2")), QStringLiteral("true"));
    Sell(*branch, 1, 30);
    ASSERT_TRUE(BranchToHeadOffice("RadioButton1").startsWith(QStringLiteral("true")));
    ASSERT_EQ(BranchDocumentsAtHeadOffice(2), 1);

    // Once exported, another store is refused and nothing changes.
    const QString before = SetOf(kBranchDb);
    const QString reply = NameStore(*branch, QStringLiteral("3"));
    EXPECT_TRUE(reply.startsWith(QStringLiteral("本分店已经以“东门分店”的名义向总部导出过数据，不能再改为“西门分店”"))) << reply.toStdString();
    EXPECT_EQ(SetOf(kBranchDb), before);
    // The same store again is no change.
    EXPECT_EQ(NameStore(*branch, QStringLiteral("2")), QStringLiteral("true"));

    // Its packages still go, under its store, nothing twice.
    const QString officeBooks = Gaps(kDb);
    Sell(*branch, 2, 40);
    EXPECT_TRUE(BranchToHeadOffice("RadioButton1").startsWith(QStringLiteral("true")));
    EXPECT_EQ(BranchDocumentsAtHeadOffice(2), 2);
    EXPECT_EQ(BranchDocumentsAtHeadOffice(3), 0);
    EXPECT_EQ(Gaps(kDb), officeBooks);
}

// ---- stock rows --------------------------------------------------------------------------

// A store of the branch's own gives each goods item a stock row without an
// id of the branch's range (they never travel: they take ids of the local
// space); head office's next stock rows still join.
TEST_F(SiteChangesTest, TheBranchsStockRowsTakeNoIdsOfItsRange)
{
    SendGoods();
    auto branch = Branch();
    const QString room = Branch()->call(QStringLiteral("writeBaseinfo"), { QStringLiteral("分店仓库录入"), QStringLiteral("添加"), QString(),
                                                                          QStringLiteral("number=^=05|^|name=^=后仓"), QStringLiteral("true") });
    const siteranges::Range own = siteranges::OfSite(2);
    ASSERT_TRUE(own.Holds(room.toLongLong())) << room.toStdString();
    // It is no store of head office's to send under.
    const QString named = NameStore(*branch, room);
    EXPECT_TRUE(named.startsWith(QStringLiteral("“后仓”是分店自己的仓库，不是总部的仓库"))) << named.toStdString();
    EXPECT_EQ(One(kBranchDb, "select count(*) from storegoods where storeid=?", { room }).toInt(), 3);
    EXPECT_EQ(One(kBranchDb, "select count(*) from storegoods where id between ? and ?", { own.low, own.high }).toInt(), 0);
    EXPECT_EQ(One(kBranchDb, "select count(*) from storegoods where storeid=? and id between ? and ?",
                  { room, siteranges::kLocalRows.low, siteranges::kLocalRows.high }).toInt(), 3);

    auto office = LoggedIn();
    const QString item = AddGoods(*office, QStringLiteral("总部镜片"));
    Exec(kDb, "update storegoods set qckcnumber=2, qckcmoney=60, kcnumber=2, kcmoney=60 where goodsid=? and storeid=2", { item });
    Exec(kDb, "update subject set qcmoney=qcmoney+60, ljmoney=ljmoney+60 where name in ('库存商品', '期初资本')");
    ASSERT_EQ(office->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "CheckBox2", "RadioButton3" }) }), QStringLiteral("true"));
    Keep(QStringLiteral("h1"));
    EXPECT_EQ(ReadAt(kBranchSet, kBranchDb, QStringLiteral("h1"), "dralldata"), QStringLiteral("true"));
    EXPECT_EQ(One(kBranchDb, "select group_concat(storeid || ':' || kcnumber || '@' || kcmoney) from "
                             "(select * from storegoods where goodsid=? and storeid=2)", { item }).toString(),
              QStringLiteral("2:2.0@60.0"));
    EXPECT_EQ(One(kBranchDb, "select count(*) from storegoods where storeid=?", { room }).toInt(), 3);
    EXPECT_EQ(One(kBranchDb, "select count(*) from (select storeid, goodsid from storegoods group by storeid, goodsid having count(*)>1)").toInt(), 0);
    // The branch's own goods still take its range, its next stock rows the local space.
    const QString frame = AddGoods(*branch, QStringLiteral("分店镜架"));
    EXPECT_TRUE(own.Holds(frame.toLongLong())) << frame.toStdString();
    EXPECT_EQ(One(kBranchDb, "select count(*) from storegoods where goodsid=? and id between ? and ?",
                  { frame, siteranges::kLocalRows.low, siteranges::kLocalRows.high }).toInt(),
              One(kBranchDb, "select count(*) from store").toInt());
}

// ---- gaps ---------------------------------------------------------------------------------

// A package of a branch of the previous version started at its window's
// mark, past a sale head office never got: head office takes what came and
// says the gap; the branch's next package brings the sale and says nothing.
TEST_F(SiteChangesTest, HeadOfficeSaysAGapInABranchsDocuments)
{
    SendGoods();
    auto branch = Branch();
    const QString first = Sell(*branch, 1, 30);
    const QString second = Sell(*branch, 2, 40);
    Sell(*branch, 3, 50);
    ASSERT_EQ(branch->call(QStringLiteral("fdtozb"), { BranchChoices({ "RadioButton1" }) }), QStringLiteral("true"));
    Keep(QStringLiteral("p1"));
    const QString folder = m_dir.filePath(QStringLiteral("p1"));
    crafted::Change(QDir(folder).filePath(QStringLiteral("maincheck.db")), { QStringLiteral("delete from maincheck where id=%1").arg(first) });
    crafted::Change(QDir(folder).filePath(QStringLiteral("detailcheck.db")), { QStringLiteral("delete from detailcheck where checkid=%1").arg(first) });
    crafted::Change(QDir(folder).filePath(QStringLiteral("systemset.db")),
                    { QStringLiteral("update systemset set f_value='%1' where mkey='分店导出数据到总部' and name='本数据包起始单据'").arg(second) });
    crafted::Reseal(folder);

    const QString reply = ReadAt(QString(), kDb, QStringLiteral("p1"), "drfddata");
    EXPECT_TRUE(reply.startsWith(QStringLiteral("true\n"))) << reply.toStdString();
    EXPECT_TRUE(reply.contains(QStringLiteral("注意：分店“东门分店”的单据，总部还一张也没有收到，此数据包却从单据标识%1起，中间的单据总部没有收到。").arg(second)))
        << reply.toStdString();
    EXPECT_EQ(BranchDocumentsAtHeadOffice(2), 2);

    ASSERT_EQ(branch->call(QStringLiteral("fdtozb"), { BranchChoices({ "RadioButton1" }) }), QStringLiteral("true"));
    Keep(QStringLiteral("p2"));
    const QString next = ReadAt(QString(), kDb, QStringLiteral("p2"), "drfddata");
    EXPECT_TRUE(next.startsWith(QStringLiteral("true"))) << next.toStdString();
    EXPECT_FALSE(next.contains(QStringLiteral("注意"))) << next.toStdString();
    EXPECT_EQ(BranchDocumentsAtHeadOffice(2), 3);
}

// Head office's package lost while the branch had said nothing since: the
// next one starts at the window's mark, past the lost sale; the branch
// says the gap, and once head office has read the branch's package its
// next one brings the sale.
TEST_F(SiteChangesTest, ABranchSaysAGapInHeadOfficesDocuments)
{
    SendGoods();
    OfficeExportsNew(QStringLiteral("h1"));
    ASSERT_TRUE(ReadAt(kBranchSet, kBranchDb, QStringLiteral("h1"), "dralldata").startsWith(QStringLiteral("true")));
    auto office = LoggedIn();
    const auto draft = [&](int amount) {
        return Save(*office, QStringLiteral("零售单"),
                    QStringLiteral("customerid=^=6|^|chstoreid=^=2|^|sfmoney=^=%1|^|skje=^=%1|^|subjectid=^=0").arg(amount),
                    QStringLiteral("goodsid=^=1|^|number=^=1|^|price=^=%1|^|je=^=%1").arg(amount));
    };
    const QString lost = draft(35);
    OfficeExportsNew(QStringLiteral("lost"));
    const QString later = draft(45);
    OfficeExportsNew(QStringLiteral("h2"));
    const QString reply = ReadAt(kBranchSet, kBranchDb, QStringLiteral("h2"), "dralldata");
    EXPECT_TRUE(reply.startsWith(QStringLiteral("true\n"))) << reply.toStdString();
    EXPECT_TRUE(reply.contains(QStringLiteral("此数据包却从总部的单据标识%1起，中间的单据本店没有收到。").arg(later))) << reply.toStdString();

    ASSERT_EQ(BranchToHeadOffice("RadioButton1").left(4), QStringLiteral("true"));
    OfficeExportsNew(QStringLiteral("h3"));
    const QString filled = ReadAt(kBranchSet, kBranchDb, QStringLiteral("h3"), "dralldata");
    EXPECT_FALSE(filled.contains(QStringLiteral("注意"))) << filled.toStdString();
    EXPECT_EQ(One(kBranchDb, "select count(*) from checkorigin where storeid=0 and sourceid in (?, ?)", { lost, later }).toInt(), 2);
}

// ---- what head office's package carries -----------------------------------------------

TEST_F(SiteChangesTest, HeadOfficesPackageCarriesItsOwnDocumentsOnly)
{
    auto branch = Branch();
    ASSERT_NO_FATAL_FAILURE(TwoBranchSalesAtHeadOffice(*branch));
    const int own = One(kDb, "select count(*) from maincheck m where not exists (select 1 from checkorigin o where o.checkid=m.id and o.storeid>=0)").toInt();

    OfficeExportsNew(QStringLiteral("h1"));
    EXPECT_EQ(RowsIn(QStringLiteral("h1"), QStringLiteral("maincheck")), own);
    EXPECT_EQ(RowsIn(QStringLiteral("h1"), QStringLiteral("maincheck"), QStringLiteral("sfmoney in (30, 40)")), 0);
    EXPECT_EQ(RowsIn(QStringLiteral("h1"), QStringLiteral("detailcheck")),
              One(kDb, "select count(*) from detailcheck d where not exists (select 1 from checkorigin o where o.checkid=d.checkid and o.storeid>=0)").toInt());
    const QString reply = ReadAt(kBranchSet, kBranchDb, QStringLiteral("h1"), "dralldata");
    EXPECT_TRUE(reply.startsWith(QStringLiteral("true"))) << reply.toStdString();
    EXPECT_EQ(One(kBranchDb, "select count(*) from maincheck where sfmoney in (30, 40)").toInt(), 2);
}

// Whichever documents a site chooses to send (the new ones, all of them, a
// period's), the package carries its own only: a copy it took in from
// another site never travels on from it.
TEST_F(SiteChangesTest, EveryExportModeCarriesItsSendersOwnDocumentsOnly)
{
    auto branch = Branch();
    ASSERT_NO_FATAL_FAILURE(TwoBranchSalesAtHeadOffice(*branch));
    // The branch holds head office's documents as copies.
    OfficeExportsNew(QStringLiteral("h0"));
    ASSERT_TRUE(ReadAt(kBranchSet, kBranchDb, QStringLiteral("h0"), "dralldata").startsWith(QStringLiteral("true")));
    const QString ownOnly = QStringLiteral("not exists (select 1 from checkorigin o where o.checkid=m.id and o.storeid>=0)");
    const int officeOwn = One(kDb, "select count(*) from maincheck m where " + ownOnly).toInt();
    const int branchOwn = One(kBranchDb, "select count(*) from maincheck m where " + ownOnly).toInt();
    ASSERT_EQ(branchOwn, 2);
    ASSERT_GT(One(kBranchDb, "select count(*) from maincheck").toInt(), branchOwn);

    struct Mode {
        const char* name;
        bool office;
        const char* key;
    };
    for (const Mode& mode : { Mode { "head office, all", true, "RadioButton10" }, Mode { "head office, a period", true, "RadioButton11" },
                              Mode { "branch, all", false, "RadioButton2" }, Mode { "branch, a period", false, "RadioButton3" } }) {
        SCOPED_TRACE(mode.name);
        const QString keep = QStringLiteral("m%1").arg(QLatin1String(mode.key));
        if (mode.office)
            ASSERT_EQ(LoggedIn()->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ mode.key }) }), QStringLiteral("true"));
        else
            ASSERT_EQ(branch->call(QStringLiteral("fdtozb"), { BranchChoices({ mode.key }) }), QStringLiteral("true"));
        Keep(keep);
        EXPECT_EQ(RowsIn(keep, QStringLiteral("maincheck")), mode.office ? officeOwn : branchOwn);
        EXPECT_EQ(RowsIn(keep, QStringLiteral("maincheck"), QStringLiteral("sfmoney in (30, 40)")), mode.office ? 0 : 2);
        EXPECT_EQ(RowsIn(keep, QStringLiteral("detailcheck")),
                  One(mode.office ? kDb : kBranchDb, "select count(*) from detailcheck d join maincheck m on m.id=d.checkid where " + ownOnly).toInt());
        // Read at the other site: taken, nothing twice, the books whole.
        const QString reply = mode.office ? ReadAt(kBranchSet, kBranchDb, keep, "dralldata") : ReadAt(QString(), kDb, keep, "drfddata");
        EXPECT_TRUE(reply.startsWith(QStringLiteral("true"))) << reply.toStdString();
        EXPECT_EQ(BranchDocumentsAtHeadOffice(2), 2);
        EXPECT_EQ(One(kBranchDb, "select count(*) from maincheck where sfmoney in (30, 40)").toInt(), 2);
    }
}

// ---- a branch made from head office's backup -----------------------------------------

// Head office reverses a sale its backup held; the branch made from that
// backup reverses its copy when head office's package says so. Its red copy
// is head office's reversal, never the branch's own: the branch's next
// package is taken and carries its own sale alone.
TEST_F(SiteChangesTest, BranchMadeFromABackupNeverSendsItsCopyOfHeadOfficesReversal)
{
    SendGoods();
    auto office = LoggedIn();
    const QString sale = Save(*office, QStringLiteral("零售单"), QStringLiteral("customerid=^=6|^|chstoreid=^=2|^|sfmoney=^=40|^|skje=^=40|^|subjectid=^=0"),
                              QStringLiteral("goodsid=^=1|^|number=^=1|^|price=^=40|^|je=^=40"));
    ASSERT_EQ(Post(*office, QStringLiteral("零售单"), sale), QStringLiteral("true"));
    OfficeExportsNew(QStringLiteral("h0"));
    const QString saved = BackUp(*office, QStringLiteral("office"));

    ASSERT_EQ(LoggedInOn(kWestSet)->call(QStringLiteral("restore"), { saved }), QStringLiteral("true"));
    Exec(kWestDb, "insert into systemset (id, mkey, name, f_value) select max(id) + 1, '分店导出数据到总部', '本分店标识', '3' from systemset");
    Exec(kWestDb, "update systemset set f_value='true' where mkey='其它配置' and name='允许负库存'");

    ASSERT_EQ(Post(*office, QStringLiteral("零售单"), sale, QStringLiteral("反冲")), QStringLiteral("true"));
    OfficeExportsNew(QStringLiteral("h1"));
    const QString read = ReadAt(kWestSet, kWestDb, QStringLiteral("h1"), "dralldata");
    ASSERT_TRUE(read.contains(QStringLiteral("已反冲"))) << read.toStdString();
    const qint64 copy = One(kWestDb, "select max(checkid) from redcopy where originalid=?", { sale }).toLongLong();
    ASSERT_GT(copy, 0);

    auto west = LoggedInOn(kWestSet);
    const QString own = Save(*west, QStringLiteral("零售单"), QStringLiteral("customerid=^=6|^|chstoreid=^=3|^|sfmoney=^=55|^|skje=^=55|^|subjectid=^=0"),
                             QStringLiteral("goodsid=^=1|^|number=^=1|^|price=^=55|^|je=^=55"));
    ASSERT_EQ(Post(*west, QStringLiteral("零售单"), own), QStringLiteral("true"));
    ASSERT_EQ(west->call(QStringLiteral("fdtozb"), { BranchChoices({ "RadioButton1" }) }), QStringLiteral("true"));
    Keep(QStringLiteral("w1"));
    EXPECT_EQ(RowsIn(QStringLiteral("w1"), QStringLiteral("maincheck"), QStringLiteral("id=%1").arg(copy)), 0);
    const int atOffice = One(kDb, "select count(*) from maincheck").toInt();
    const QString reply = ReadAt(QString(), kDb, QStringLiteral("w1"), "drfddata");
    EXPECT_TRUE(reply.startsWith(QStringLiteral("true"))) << reply.toStdString();
    EXPECT_EQ(One(kDb, "select count(*) from maincheck").toInt(), atOffice + 1);
    EXPECT_EQ(One(kDb, "select count(*) from checkorigin o join maincheck m on m.id=o.checkid where o.storeid=3 and o.sourceid=?", { own }).toInt(), 1);
}
