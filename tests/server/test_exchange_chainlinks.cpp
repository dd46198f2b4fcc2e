// Documents between the sites name other documents: a red-letter copy its
// original, a receipt what it settles, a sale its order. The links travel by
// identity, a document that waits for another says which and comes in once
// it is there, and every site's books hold after each import.
#include "chainfixture.h"

#include "records/siteranges.h"

namespace {
using namespace exchangetest;

class ChainLinksTest : public ChainTest {
protected:
    // Head office's copy of a branch document; 0 when it has none.
    static qint64 CopyAtHeadOffice(const QVariant& branchId)
    {
        return One(kDb, "select coalesce(max(checkid), 0) from checkorigin where storeid=2 and sourceid=?", { branchId }).toLongLong();
    }

    // A branch sale, taken in and audited at head office; the branch's id.
    QString SaleAuditedAtBothSites(WireClient& branch, WireClient& office, const QString& keep)
    {
        const QString sale = Sell(branch, 1, 80);
        BranchExport(keep);
        Bring(keep);
        EXPECT_EQ(office.call(QStringLiteral("drfddata")), QStringLiteral("true"));
        EXPECT_EQ(Post(office, QStringLiteral("零售单"), CopyAtHeadOffice(sale)), QStringLiteral("true"));
        return sale;
    }

    // What 修改单据编号 writes over the branch's red-letter copy of a
    // document: another number, summary and note.
    static void RenumberCopyOf(const QString& original)
    {
        Exec(kBranchDb, "update maincheck set number='TH-77', zy='', description='顾客退货' where id=(select checkid from redcopy where originalid=?)",
             { original });
        ASSERT_EQ(One(kBranchDb, "select count(*) from maincheck where number='TH-77'").toInt(), 1);
    }

    // A statement run on one file of a kept package, which then reads as a
    // package made before packages were sealed.
    void AlterPackage(const QString& keep, const QString& file, const QString& sql)
    {
        const QString folder = m_dir.filePath(keep);
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("alter"));
            d.setDatabaseName(QDir(folder).filePath(file));
            ASSERT_TRUE(d.open());
            QSqlQuery q(d);
            ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("alter"));
        Unseal(folder);
    }

    // Documents here whose settled document or sale is not here.
    static int PointingNowhere(const QString& db)
    {
        return One(db, "select count(*) from maincheck r where (coalesce(r.ysdjid, 0)<>0 and not exists (select 1 from maincheck m where m.id=r.ysdjid)) "
                       "or (coalesce(r.pjdid, 0)<>0 and not exists (select 1 from maincheck m where m.id=r.pjdid))")
            .toInt();
    }

    // The branch's order 000001 (of 60, goods 1 and 2) and a sale executing
    // 2 of goods 1 of it, audited; the sale's id.
    QString SaleOfAnOrder(WireClient& branch)
    {
        AddDocument(kBranchDb, 10, "000001", "销售订单", 2, "true", "false", 60);
        RaiseCounters(kBranchDb);
        const QString sale = Save(branch, QStringLiteral("批发单"),
                                  QStringLiteral("chstoreid=^=2|^|customerid=^=2|^|cjmoney=^=60|^|sfmoney=^=60|^|subjectid=^=1|^|ddbh=^=000001"),
                                  QStringLiteral("goodsid=^=1|^|number=^=2|^|price=^=30|^|je=^=60|^|zk=^=1"));
        EXPECT_EQ(Post(branch, QStringLiteral("批发单"), sale), QStringLiteral("true"));
        return sale;
    }
};

TEST_F(ChainLinksTest, RenumberedRedCopyStillReversesItsOriginalAtHeadOffice)
{
    SendGoods();
    auto branch = Branch();
    auto office = LoggedIn();
    const QString officeBooks = Gaps(kDb);
    const QString sale = SaleAuditedAtBothSites(*branch, *office, QStringLiteral("p1"));
    const qint64 copy = CopyAtHeadOffice(sale);
    ASSERT_EQ(Gaps(kDb), officeBooks);

    ASSERT_EQ(Post(*branch, QStringLiteral("零售单"), sale, QStringLiteral("反冲")), QStringLiteral("true"));
    RenumberCopyOf(sale);
    BranchExport(QStringLiteral("p2"));
    Bring(QStringLiteral("p2"));
    const QString reply = office->call(QStringLiteral("drfddata"));
    EXPECT_TRUE(reply.startsWith(QStringLiteral("true"))) << reply.toStdString();
    EXPECT_EQ(One(kDb, "select ifrollback from maincheck where id=?", { copy }).toString(), QStringLiteral("true"));
    // Neither the renumbered copy is taken as a sale of its own.
    EXPECT_EQ(One(kDb, "select count(*) from maincheck where number='TH-77'").toInt(), 0);
    EXPECT_EQ(Gaps(kDb), officeBooks);
}

TEST_F(ChainLinksTest, SetMadeBeforeTiesLearnsItsCopiesOnceAndKeepsThemThroughARenumbering)
{
    SendGoods();
    auto office = LoggedIn();
    const QString officeBooks = Gaps(kDb);
    QString sale;
    {
        auto branch = Branch();
        sale = SaleAuditedAtBothSites(*branch, *office, QStringLiteral("p1"));
        ASSERT_EQ(Post(*branch, QStringLiteral("零售单"), sale, QStringLiteral("反冲")), QStringLiteral("true"));
    }
    // The branch's set as it was before copies were tied: opened again, it
    // learns the tie from the copy's note before anyone renumbers it.
    Exec(kBranchDb, "drop table redcopy");
    auto branch = Branch();
    ASSERT_EQ(One(kBranchDb, "select originalid from redcopy").toString(), sale);
    RenumberCopyOf(sale);
    BranchExport(QStringLiteral("p2"));
    Bring(QStringLiteral("p2"));
    EXPECT_TRUE(office->call(QStringLiteral("drfddata")).startsWith(QStringLiteral("true")));
    EXPECT_EQ(One(kDb, "select ifrollback from maincheck where id=?", { CopyAtHeadOffice(sale) }).toString(), QStringLiteral("true"));
    EXPECT_EQ(Gaps(kDb), officeBooks);
}

TEST_F(ChainLinksTest, ReversedDraftThatADocumentHereSettlesIsMarkedReversedNotDeleted)
{
    SendGoods();
    auto branch = Branch();
    auto office = LoggedIn();
    const QString officeBooks = Gaps(kDb);
    // A sale on credit and the receipt settling it, still a draft.
    const QString sale = Save(*branch, QStringLiteral("批发单"),
                              QStringLiteral("chstoreid=^=2|^|customerid=^=2|^|cjmoney=^=90|^|sfmoney=^=0|^|subjectid=^=1"),
                              QStringLiteral("goodsid=^=1|^|number=^=1|^|price=^=90|^|je=^=90|^|zk=^=1"));
    ASSERT_EQ(Post(*branch, QStringLiteral("批发单"), sale), QStringLiteral("true"));
    const QString receipt = Save(*branch, QStringLiteral("收款单"), QStringLiteral("customerid=^=2|^|ysdjid=^=") + sale,
                                 QStringLiteral("subjectid=^=1|^|je=^=90"));
    BranchExport(QStringLiteral("p1"));
    Bring(QStringLiteral("p1"));
    ASSERT_EQ(office->call(QStringLiteral("drfddata")), QStringLiteral("true"));
    const qint64 copy = CopyAtHeadOffice(sale);
    const qint64 receiptCopy = CopyAtHeadOffice(receipt);
    ASSERT_EQ(One(kDb, "select ysdjid from maincheck where id=?", { receiptCopy }).toLongLong(), copy);

    ASSERT_EQ(Post(*branch, QStringLiteral("批发单"), sale, QStringLiteral("反冲")), QStringLiteral("true"));
    BranchExport(QStringLiteral("p2"));
    Bring(QStringLiteral("p2"));
    const QString reply = office->call(QStringLiteral("drfddata"));
    EXPECT_TRUE(reply.contains(QStringLiteral("已标为反冲，没有删除：本处的单据“%1”（收款单）关联它。").arg(NumberOf(kDb, receiptCopy))))
        << reply.toStdString();
    EXPECT_EQ(PointingNowhere(kDb), 0);
    EXPECT_EQ(One(kDb, "select ifcheck || ifrollback from maincheck where id=?", { copy }).toString(), QStringLiteral("falsetrue"));
    // Its receipt cannot settle it here, as at the branch.
    EXPECT_NE(Post(*office, QStringLiteral("收款单"), receiptCopy), QStringLiteral("true"));
    EXPECT_EQ(Gaps(kDb), officeBooks);
}

TEST_F(ChainLinksTest, ReversedDraftNobodyNamesGoesByTheWritersDelete)
{
    SendGoods();
    auto branch = Branch();
    auto office = LoggedIn();
    const QString officeBooks = Gaps(kDb);
    const QString sale = Sell(*branch, 1, 80);
    BranchExport(QStringLiteral("p1"));
    Bring(QStringLiteral("p1"));
    ASSERT_EQ(office->call(QStringLiteral("drfddata")), QStringLiteral("true"));
    const qint64 copy = CopyAtHeadOffice(sale);
    ASSERT_EQ(Post(*branch, QStringLiteral("零售单"), sale, QStringLiteral("反冲")), QStringLiteral("true"));
    BranchExport(QStringLiteral("p2"));
    Bring(QStringLiteral("p2"));
    EXPECT_TRUE(office->call(QStringLiteral("drfddata")).contains(QStringLiteral("已删除。")));
    EXPECT_EQ(One(kDb, "select count(*) from maincheck where id=?", { copy }).toInt(), 0);
    EXPECT_EQ(One(kDb, "select count(*) from detailcheck where checkid=?", { copy }).toInt(), 0);
    EXPECT_EQ(Gaps(kDb), officeBooks);
}

TEST_F(ChainLinksTest, SaleWhoseOrderThePackageLacksWaitsForItNamingIt)
{
    SendGoods();
    auto branch = Branch();
    auto office = LoggedIn();
    const QString officeBooks = Gaps(kDb);
    const QString sale = SaleOfAnOrder(*branch);
    BranchExport(QStringLiteral("p1"));
    // A package that lacks the order (as one made before orders travelled
    // with their sales).
    AlterPackage(QStringLiteral("p1"), QStringLiteral("maincheck.db"), QStringLiteral("delete from maincheck where id=10"));
    Bring(QStringLiteral("p1"));
    const QString reply = office->call(QStringLiteral("drfddata"));
    EXPECT_EQ(reply, QStringLiteral("true\n单据“%1”（批发单）没有导入：它关联的单据“000001”（订单）不在本处，请先导入该单据。").arg(NumberOf(kBranchDb, sale)));
    EXPECT_EQ(CopyAtHeadOffice(sale), 0);
    EXPECT_EQ(One(kDb, "select count(*) from maincheck where djtype='批发单' and coalesce(ddbh, '')=''").toInt(), 0);
    EXPECT_EQ(Gaps(kDb), officeBooks);
}

TEST_F(ChainLinksTest, HeldSaleComesInByALaterPackageThatBringsItsOrder)
{
    SendGoods();
    auto branch = Branch();
    auto office = LoggedIn();
    const QString officeBooks = Gaps(kDb);
    const QString sale = SaleOfAnOrder(*branch);
    BranchExport(QStringLiteral("p1"));
    AlterPackage(QStringLiteral("p1"), QStringLiteral("maincheck.db"), QStringLiteral("delete from maincheck where id=10"));
    Bring(QStringLiteral("p1"));
    ASSERT_TRUE(office->call(QStringLiteral("drfddata")).contains(QStringLiteral("它关联的单据“000001”（订单）不在本处")));
    ASSERT_EQ(CopyAtHeadOffice(sale), 0);

    // The next package brings the order but not the sale: the sale held
    // here comes in with it.
    BranchExport(QStringLiteral("p2"));
    AlterPackage(QStringLiteral("p2"), QStringLiteral("maincheck.db"), QStringLiteral("delete from maincheck where id=") + sale);
    Bring(QStringLiteral("p2"));
    const QString reply = office->call(QStringLiteral("drfddata"));
    EXPECT_EQ(reply, QStringLiteral("true\n单据“%1”（批发单）此前没有导入，它关联的单据现已在本处，已导入。").arg(NumberOf(kBranchDb, sale)));
    const qint64 copy = CopyAtHeadOffice(sale);
    ASSERT_NE(copy, 0);
    const qint64 order = CopyAtHeadOffice(10);
    EXPECT_EQ(One(kDb, "select ddbh from maincheck where id=?", { copy }).toString(), NumberOf(kDb, order));
    EXPECT_EQ(One(kDb, "select count(*) from detailcheck where checkid=?", { copy }).toInt(), 1);
    // Audited here it executes the order's copy, as at the branch.
    ASSERT_EQ(Post(*office, QStringLiteral("批发单"), copy), QStringLiteral("true"));
    EXPECT_EQ(One(kDb, "select sfnumberhj from detailcheck where checkid=? and goodsid=1", { order }).toDouble(), 2);
    EXPECT_EQ(Gaps(kDb), officeBooks);
    // Read again, nothing comes twice.
    ExpectReadAgainChangesNothing(*office, QStringLiteral("p2"));
}

// Held documents wait beside the account set, not in it: a restore of the
// set's backup keeps them, since they are still their sender's documents
// waiting for theirs, and they come in once, when that comes.
TEST_F(ChainLinksTest, HeldSaleStillComesInAfterHeadOfficeRestoresItsBackup)
{
    SendGoods();
    auto branch = Branch();
    auto office = LoggedIn();
    const QString officeBooks = Gaps(kDb);
    const QString saved = BackUp(*office, QStringLiteral("office"));
    const QString sale = SaleOfAnOrder(*branch);
    BranchExport(QStringLiteral("p1"));
    AlterPackage(QStringLiteral("p1"), QStringLiteral("maincheck.db"), QStringLiteral("delete from maincheck where id=10"));
    Bring(QStringLiteral("p1"));
    ASSERT_TRUE(office->call(QStringLiteral("drfddata")).contains(QStringLiteral("它关联的单据“000001”（订单）不在本处")));
    const QString held = HeldDocumentsFolder(BusinessDbPath(kDb));
    ASSERT_TRUE(QFileInfo::exists(held));

    ASSERT_EQ(office->call(QStringLiteral("restore"), { saved }), QStringLiteral("true"));
    EXPECT_TRUE(QFileInfo::exists(held));
    // A package with the order and without the sale brings both.
    BranchExport(QStringLiteral("p2"));
    AlterPackage(QStringLiteral("p2"), QStringLiteral("maincheck.db"), QStringLiteral("delete from maincheck where id=") + sale);
    Bring(QStringLiteral("p2"));
    EXPECT_EQ(office->call(QStringLiteral("drfddata")),
              QStringLiteral("true\n单据“%1”（批发单）此前没有导入，它关联的单据现已在本处，已导入。").arg(NumberOf(kBranchDb, sale)));
    ASSERT_NE(CopyAtHeadOffice(sale), 0);
    EXPECT_EQ(One(kDb, "select count(*) from checkorigin where storeid=2 and sourceid=?", { sale }).toInt(), 1);
    EXPECT_EQ(Gaps(kDb), officeBooks);
    // The branch's every document once more: none comes twice.
    ExpectReadAgainChangesNothing(*office, QStringLiteral("p2"));
}

TEST_F(ChainLinksTest, BranchWithABackRoomOfItsOwnSendsItsDocumentsNamingItHere)
{
    SendGoods();
    auto branch = Branch();
    auto office = LoggedIn();
    // Head office's store 3, and the branch's back room: an id of the
    // branch's range, never one head office gives.
    ASSERT_EQ(office->call(QStringLiteral("writeBaseinfo"), { QStringLiteral("分店仓库录入"), QStringLiteral("添加"), QString(),
                                                             QStringLiteral("number=^=03|^|name=^=总部三库"), QStringLiteral("true") }),
              "3");
    const QString room = branch->call(QStringLiteral("writeBaseinfo"), { QStringLiteral("分店仓库录入"), QStringLiteral("添加"), QString(),
                                                                        QStringLiteral("number=^=05|^|name=^=后仓"), QStringLiteral("true") });
    ASSERT_TRUE(siteranges::OfSite(2).Holds(room.toLongLong())) << room.toStdString();
    const QString officeBooks = Gaps(kDb);
    const QString moved = Save(*branch, QStringLiteral("同价调拨单"), QStringLiteral("chstoreid=^=2|^|jhstoreid=^=%1").arg(room),
                               QStringLiteral("goodsid=^=1|^|number=^=2"));
    ASSERT_EQ(Post(*branch, QStringLiteral("同价调拨单"), moved), QStringLiteral("true"));
    const QString sale = Save(*branch, QStringLiteral("零售单"), QStringLiteral("customerid=^=2|^|chstoreid=^=%1|^|sfmoney=^=30|^|skje=^=30|^|subjectid=^=0").arg(room),
                              QStringLiteral("goodsid=^=1|^|number=^=1|^|price=^=30|^|je=^=30"));
    ASSERT_EQ(Post(*branch, QStringLiteral("零售单"), sale), QStringLiteral("true"));

    BranchExport(QStringLiteral("p1"));
    Bring(QStringLiteral("p1"));
    ASSERT_EQ(office->call(QStringLiteral("drfddata")), QStringLiteral("true"));
    const qint64 backRoom = One(kDb, "select id from store where name='后仓'").toLongLong();
    ASSERT_GT(backRoom, 3);
    EXPECT_EQ(One(kDb, "select jhstoreid from maincheck where id=?", { CopyAtHeadOffice(moved) }).toLongLong(), backRoom);
    EXPECT_EQ(One(kDb, "select chstoreid from maincheck where id=?", { CopyAtHeadOffice(sale) }).toLongLong(), backRoom);
    ASSERT_EQ(Post(*office, QStringLiteral("同价调拨单"), CopyAtHeadOffice(moved)), QStringLiteral("true"));
    ASSERT_EQ(Post(*office, QStringLiteral("零售单"), CopyAtHeadOffice(sale)), QStringLiteral("true"));
    EXPECT_EQ(One(kDb, "select kcnumber from storegoods where storeid=? and goodsid=1", { backRoom }).toDouble(), 1);
    EXPECT_EQ(One(kDb, "select total(kcnumber) from storegoods where storeid=3").toDouble(), 0);
    EXPECT_EQ(Gaps(kDb), officeBooks);

    // A rename at the branch is a rename here; no second store is made.
    Exec(kBranchDb, "update store set name='后仓库' where id=?", { room });
    BranchExport(QStringLiteral("p2"));
    Bring(QStringLiteral("p2"));
    ASSERT_TRUE(office->call(QStringLiteral("drfddata")).startsWith(QStringLiteral("true")));
    EXPECT_EQ(One(kDb, "select name from store where id=?", { backRoom }).toString(), QStringLiteral("后仓库"));
    EXPECT_EQ(One(kDb, "select count(*) from store").toInt(), 4);
    EXPECT_EQ(Gaps(kDb), officeBooks);

    // Head office's stores reach the branch beside its back room, which
    // keeps its stock; what the branch moves into head office's store 3 is
    // in store 3 at head office too.
    const QString branchBooks = Gaps(kBranchDb);
    ASSERT_EQ(office->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "CheckBox2", "RadioButton3" }) }), QStringLiteral("true"));
    Keep(QStringLiteral("h1"));
    Bring(QStringLiteral("h1"));
    const QString read = branch->call(QStringLiteral("dralldata"));
    ASSERT_TRUE(read.startsWith(QStringLiteral("true"))) << read.toStdString();
    EXPECT_EQ(One(kBranchDb, "select name from store where id=3").toString(), QStringLiteral("总部三库"));
    EXPECT_EQ(One(kBranchDb, "select kcnumber from storegoods where storeid=? and goodsid=1", { room }).toDouble(), 1);
    EXPECT_EQ(Gaps(kBranchDb), branchBooks);
    const QString intoThree = Save(*branch, QStringLiteral("同价调拨单"), QStringLiteral("chstoreid=^=2|^|jhstoreid=^=3"), QStringLiteral("goodsid=^=2|^|number=^=1"));
    ASSERT_EQ(Post(*branch, QStringLiteral("同价调拨单"), intoThree), QStringLiteral("true"));
    BranchExport(QStringLiteral("p3"));
    Bring(QStringLiteral("p3"));
    ASSERT_TRUE(office->call(QStringLiteral("drfddata")).startsWith(QStringLiteral("true")));
    EXPECT_EQ(One(kDb, "select jhstoreid from maincheck where id=?", { CopyAtHeadOffice(intoThree) }).toLongLong(), 3);
    ASSERT_EQ(Post(*office, QStringLiteral("同价调拨单"), CopyAtHeadOffice(intoThree)), QStringLiteral("true"));
    EXPECT_EQ(One(kDb, "select kcnumber from storegoods where storeid=3 and goodsid=2").toDouble(), 1);
    EXPECT_EQ(Gaps(kDb), officeBooks);
}

// Head office keeps a branch's back room as a store of that branch: its
// packages never give it to the branch as a new store of head office's, and
// its documents naming it reach the branch naming the branch's own.
TEST_F(ChainLinksTest, HeadOfficesPackagesGiveNoBranchItsOwnBackRoomAgain)
{
    SendGoods();
    auto branch = Branch();
    auto office = LoggedIn();
    // The branch's back room has an id of its range; head office keeps it
    // as its third store.
    const QString room = branch->call(QStringLiteral("writeBaseinfo"), { QStringLiteral("分店仓库录入"), QStringLiteral("添加"), QString(),
                                                                        QStringLiteral("number=^=05|^|name=^=后仓"), QStringLiteral("true") });
    ASSERT_TRUE(siteranges::OfSite(2).Holds(room.toLongLong())) << room.toStdString();
    const QString moved = Save(*branch, QStringLiteral("同价调拨单"), QStringLiteral("chstoreid=^=2|^|jhstoreid=^=%1").arg(room), QStringLiteral("goodsid=^=1|^|number=^=2"));
    ASSERT_EQ(Post(*branch, QStringLiteral("同价调拨单"), moved), QStringLiteral("true"));
    BranchExport(QStringLiteral("p1"));
    Bring(QStringLiteral("p1"));
    ASSERT_EQ(office->call(QStringLiteral("drfddata")), QStringLiteral("true"));
    const qint64 backRoom = One(kDb, "select id from store where name='后仓'").toLongLong();
    ASSERT_EQ(backRoom, 3);
    ASSERT_EQ(Post(*office, QStringLiteral("同价调拨单"), CopyAtHeadOffice(moved)), QStringLiteral("true"));
    // Head office moves one more into it itself.
    const QString more = Save(*office, QStringLiteral("同价调拨单"), QStringLiteral("chstoreid=^=2|^|jhstoreid=^=3"), QStringLiteral("goodsid=^=2|^|number=^=1"));
    ASSERT_EQ(Post(*office, QStringLiteral("同价调拨单"), more), QStringLiteral("true"));
    const QString officeBooks = Gaps(kDb);
    const QString branchBooks = Gaps(kBranchDb);
    const QString stores = One(kBranchDb, "select group_concat(id || ':' || name, ',') from (select * from store order by id)").toString();

    // Head office's stores, goods and new documents.
    ASSERT_EQ(office->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "CheckBox2", "RadioButton3", "RadioButton10" }) }), QStringLiteral("true"));
    Keep(QStringLiteral("h1"));
    Bring(QStringLiteral("h1"));
    ASSERT_EQ(branch->call(QStringLiteral("dralldata")), QStringLiteral("true"));
    EXPECT_EQ(One(kBranchDb, "select group_concat(id || ':' || name, ',') from (select * from store order by id)").toString(), stores);
    EXPECT_EQ(One(kBranchDb, "select count(*) from storegoods where storeid=3").toInt(), 0);
    EXPECT_EQ(One(kBranchDb, "select jhstoreid from maincheck m join checkorigin o on o.checkid=m.id where o.storeid=0 and o.sourceid=?", { more }).toLongLong(),
              room.toLongLong());
    EXPECT_EQ(Gaps(kBranchDb), branchBooks);

    // The back room stays the branch's own: its sale from there reaches head
    // office naming head office's copy.
    const QString sale = Save(*branch, QStringLiteral("零售单"), QStringLiteral("customerid=^=2|^|chstoreid=^=%1|^|sfmoney=^=30|^|skje=^=30|^|subjectid=^=0").arg(room),
                              QStringLiteral("goodsid=^=1|^|number=^=1|^|price=^=30|^|je=^=30"));
    ASSERT_EQ(Post(*branch, QStringLiteral("零售单"), sale), QStringLiteral("true"));
    BranchExport(QStringLiteral("p2"));
    Bring(QStringLiteral("p2"));
    ASSERT_TRUE(office->call(QStringLiteral("drfddata")).startsWith(QStringLiteral("true")));
    EXPECT_EQ(One(kDb, "select chstoreid from maincheck where id=?", { CopyAtHeadOffice(sale) }).toLongLong(), backRoom);
    EXPECT_EQ(One(kDb, "select count(*) from store where name like '后仓%'").toInt(), 1);
    EXPECT_EQ(Gaps(kDb), officeBooks);
}

} // namespace
