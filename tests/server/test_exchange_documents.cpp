// Documents that travel between a head office and its branches and are
// posted at both ends: the goods of a branch's lines, the documents they name
// (the document a receipt settles, the order a sale executes), a sale the
// branch reversed, and a package that names the wrong branch. Every site's
// books hold after each step.
#include "chainfixture.h"

namespace {
using namespace exchangetest;

// ---- a branch's own goods -----------------------------------------------------------

struct OwnGoodsCase {
    const char* what;
    bool headOfficeItem; // head office has entered an item of its own under the id
    const char* why;
};

class BranchsOwnGoods : public ChainTest, public ::testing::WithParamInterface<OwnGoodsCase> {};

TEST_P(BranchsOwnGoods, AreNeverBookedAsAnotherProductAtHeadOffice)
{
    const OwnGoodsCase& c = GetParam();
    SendGoods();
    auto branch = Branch();
    auto office = LoggedIn();
    // Both sites number goods from the shipped counter; the branch's item is
    // one it made before it had ids of its own.
    const QString own = LegacyBranchGoods(*branch, QStringLiteral("分店镜架"));
    ASSERT_EQ(own, "4");
    if (c.headOfficeItem)
        ASSERT_EQ(office->call(QStringLiteral("writeBaseinfo"),
                               { QStringLiteral("镜架录入"), QStringLiteral("添加"), QString(), QStringLiteral("name=^=总部镜片"), QStringLiteral("true") }),
                  "4");
    // Head office renames an item the branch took from it: still the same.
    Exec(kDb, "update goods set name='商品1改' where id=1");
    const QString branchBooks = Gaps(kBranchDb);
    const QString officeBooks = Gaps(kDb);

    // The branch buys 4 of its own item at 80 and sells one of head
    // office's.
    const QString bought = Save(*branch, QStringLiteral("进货单"),
                                QStringLiteral("jhstoreid=^=2|^|customerid=^=1|^|cjmoney=^=320|^|sfmoney=^=320|^|subjectid=^=1"),
                                QStringLiteral("goodsid=^=4|^|number=^=4|^|price=^=80|^|je=^=320|^|zk=^=1"));
    ASSERT_EQ(Post(*branch, QStringLiteral("进货单"), bought), QStringLiteral("true"));
    const QString sold = Sell(*branch, 1, 30);
    EXPECT_EQ(Gaps(kBranchDb), branchBooks);

    const QString reply = BranchToHeadOffice();
    EXPECT_EQ(reply, QStringLiteral("true\n单据“%1”（进货单）没有导入：商品“000001 分店镜架”（分店的标识4）%2。").arg(NumberOf(kBranchDb, bought), QString::fromUtf8(c.why)));
    // The purchase is not at head office at all; the sale is, and posts.
    EXPECT_EQ(One(kDb, "select count(*) from maincheck where djtype='进货单'").toInt(), 0);
    EXPECT_EQ(One(kDb, "select count(*) from detailcheck where goodsid=4").toInt(), 0);
    const QVariant copy = One(kDb, "select id from maincheck where number=? and djtype='零售单'", { NumberOf(kBranchDb, sold) });
    ASSERT_TRUE(copy.isValid());
    EXPECT_EQ(Post(*office, QStringLiteral("零售单"), copy), QStringLiteral("true"));
    EXPECT_EQ(One(kDb, "select group_concat(goodsid || ':' || kcnumber) from (select * from storegoods where storeid=2 order by goodsid)").toString(),
              c.headOfficeItem ? "1:6.0,2:7.0,3:7.0,4:0.0" : "1:6.0,2:7.0,3:7.0");
    EXPECT_EQ(Gaps(kDb), officeBooks);

    // Read again, the package still holds the purchase back and adds nothing.
    const QString once = SetOf(kDb);
    EXPECT_EQ(LoggedIn()->call(QStringLiteral("drfddata")), reply);
    EXPECT_EQ(SetOf(kDb), once);
}

INSTANTIATE_TEST_SUITE_P(Goods, BranchsOwnGoods,
                         ::testing::Values(OwnGoodsCase { "AnotherProductAtHeadOffice", true, "在总部是另一个商品“000001 总部镜片”" },
                                           OwnGoodsCase { "AbsentAtHeadOffice", false, "在总部没有录入" }),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(ChainTest, AuditNamesTheGoodsThatAreNotThere)
{
    // A draft that an earlier import let in: its second line names goods
    // head office does not have.
    Exec(kDb, "insert into maincheck (id, number, djtype, rq, ifcheck, ifrollback, customerid, chstoreid, sfmoney, skje) "
              "values (20, 'FD20', '零售单', '2024-03-01', 'false', 'false', 0, 2, 60, 60)");
    Exec(kDb, "insert into detailcheck (id, checkid, goodsid, number, price, je) values (201, 20, 1, 1, 30, 30), (202, 20, 9, 1, 30, 30)");
    RaiseCounters(kDb);
    const QString books = Gaps(kDb);
    EXPECT_EQ(Post(*LoggedIn(), QStringLiteral("零售单"), 20),
              QStringLiteral("有些商品尚未在商品信息中录入，请先在商品信息里录入再审核。\n商品信息中没有的商品：第2行（商品标识9）"));
    EXPECT_EQ(One(kDb, "select ifcheck from maincheck where id=20").toString(), "false");
    EXPECT_EQ(Gaps(kDb), books);
}

// ---- documents that name documents --------------------------------------------------

TEST_F(ChainTest, ReceiptSettlesTheSameDocumentAtHeadOffice)
{
    SendGoods();
    auto office = LoggedIn();
    auto branch = Branch();
    // Head office sells 200 on credit to 李四 (id 6 there, 2 at the branch)
    // and sends that sale alone: at the branch it takes id 1, which at head
    // office is 张三's retail sale.
    const QString sale = Save(*office, QStringLiteral("批发单"),
                              QStringLiteral("chstoreid=^=2|^|customerid=^=6|^|cjmoney=^=200|^|sfmoney=^=0|^|subjectid=^=1"),
                              QStringLiteral("goodsid=^=1|^|number=^=1|^|price=^=200|^|je=^=200|^|zk=^=1"), QStringLiteral("2024-03-05"));
    ASSERT_EQ(Post(*office, QStringLiteral("批发单"), sale), QStringLiteral("true"));
    ASSERT_EQ(office->call(QStringLiteral("dcalldata"),
                           { HeadOfficeChoices({ "RadioButton11" }, "edit1=2024-03-05|edit2=2024-03-05|edit3=2030-01-01|edit4=2030-01-01") }),
              QStringLiteral("true"));
    Carry();
    ASSERT_EQ(branch->call(QStringLiteral("dralldata")), QStringLiteral("true"));
    const QVariant there = One(kBranchDb, "select id from maincheck where number=?", { NumberOf(kDb, sale) });
    ASSERT_EQ(there.toLongLong(), 1);
    ASSERT_NE(sale.toLongLong(), 1);
    const QString branchBooks = Gaps(kBranchDb);
    const QString officeBooks = Gaps(kDb);

    // The branch books its copy and takes the 200 against it.
    ASSERT_EQ(Post(*branch, QStringLiteral("批发单"), there), QStringLiteral("true"));
    const QString receipt = Save(*branch, QStringLiteral("收款单"), QStringLiteral("customerid=^=2|^|ysdjid=^=1"), QStringLiteral("subjectid=^=1|^|je=^=200"));
    ASSERT_EQ(Post(*branch, QStringLiteral("收款单"), receipt), QStringLiteral("true"));
    EXPECT_EQ(One(kBranchDb, "select skje from maincheck where id=1").toDouble(), 200);
    EXPECT_EQ(Gaps(kBranchDb), branchBooks);

    ASSERT_EQ(BranchToHeadOffice(), QStringLiteral("true"));
    const QVariant copy = One(kDb, "select id from maincheck where djtype='收款单'");
    EXPECT_EQ(One(kDb, "select ysdjid from maincheck where id=?", { copy }).toString(), sale);
    ASSERT_EQ(Post(*office, QStringLiteral("收款单"), copy), QStringLiteral("true"));
    // Head office's own sale is paid; 张三's retail sale is untouched.
    EXPECT_EQ(One(kDb, "select skje from maincheck where id=?", { sale }).toDouble(), 200);
    EXPECT_EQ(One(kDb, "select skje from maincheck where id=1").toDouble(), 0);
    EXPECT_EQ(One(kDb, "select ysmoney from customer where id=6").toDouble(), 0);
    EXPECT_EQ(Gaps(kDb), officeBooks);
}

TEST_F(ChainTest, DocumentWhoseSettledDocumentIsHeldIsHeldToo)
{
    SendGoods();
    auto branch = Branch();
    ASSERT_EQ(LegacyBranchGoods(*branch, QStringLiteral("分店镜架")), "4");
    Exec(kBranchDb, "update storegoods set qckcnumber=5, qckcmoney=50, kcnumber=5, kcmoney=50 where goodsid=4 and storeid=2");
    Exec(kBranchDb, "update subject set qcmoney=qcmoney+50, ljmoney=ljmoney+50 where name in ('库存商品', '期初资本')");
    // A sale on credit of the branch's own item, and the receipt for it.
    const QString sale = Save(*branch, QStringLiteral("批发单"),
                              QStringLiteral("chstoreid=^=2|^|customerid=^=2|^|cjmoney=^=90|^|sfmoney=^=0|^|subjectid=^=1"),
                              QStringLiteral("goodsid=^=4|^|number=^=1|^|price=^=90|^|je=^=90|^|zk=^=1"));
    ASSERT_EQ(Post(*branch, QStringLiteral("批发单"), sale), QStringLiteral("true"));
    const QString receipt = Save(*branch, QStringLiteral("收款单"), QStringLiteral("customerid=^=2|^|ysdjid=^=") + sale,
                                 QStringLiteral("subjectid=^=1|^|je=^=90"));
    ASSERT_EQ(Post(*branch, QStringLiteral("收款单"), receipt), QStringLiteral("true"));
    const QString officeBooks = Gaps(kDb);
    const QString documents = TableText(BusinessDbPath(kDb), QStringLiteral("maincheck")) + TableText(BusinessDbPath(kDb), QStringLiteral("detailcheck"));

    EXPECT_EQ(BranchToHeadOffice(),
              QStringLiteral("true\n单据“%1”（批发单）没有导入：商品“000001 分店镜架”（分店的标识4）在总部没有录入。\n"
                             "单据“%2”（收款单）没有导入：它关联的单据“%1”（批发单）不在本处，请先导入该单据。")
                  .arg(NumberOf(kBranchDb, sale), NumberOf(kBranchDb, receipt)));
    EXPECT_EQ(TableText(BusinessDbPath(kDb), QStringLiteral("maincheck")) + TableText(BusinessDbPath(kDb), QStringLiteral("detailcheck")), documents);
    EXPECT_EQ(Gaps(kDb), officeBooks);
}

TEST_F(ChainTest, RenumberedOrderIsRenumberedWhereThePackageNamesIt)
{
    SendGoods();
    // Both sites have an order 000001, of different customers.
    AddDocument(kDb, 10, "000001", "销售订单", 5, "true", "false", 50);
    RaiseCounters(kDb);
    AddDocument(kBranchDb, 10, "000001", "销售订单", 2, "true", "false", 60);
    Exec(kBranchDb, "update systemset set f_value='1' where mkey='自动编号配置' and name='单据自动编号当前号码'");
    RaiseCounters(kBranchDb);
    auto branch = Branch();
    // The branch's sale executes 2 of its order's first line.
    const QString sale = Save(*branch, QStringLiteral("批发单"),
                              QStringLiteral("chstoreid=^=2|^|customerid=^=2|^|cjmoney=^=60|^|sfmoney=^=60|^|subjectid=^=1|^|ddbh=^=000001"),
                              QStringLiteral("goodsid=^=1|^|number=^=2|^|price=^=30|^|je=^=60|^|zk=^=1"));
    ASSERT_EQ(Post(*branch, QStringLiteral("批发单"), sale), QStringLiteral("true"));
    ASSERT_EQ(One(kBranchDb, "select sfnumberhj from detailcheck where checkid=10 and goodsid=1").toDouble(), 2);
    const QString officeBooks = Gaps(kDb);

    EXPECT_EQ(BranchToHeadOffice(), QStringLiteral("true\n000001 → 000001-02"));
    const QVariant copy = One(kDb, "select id from maincheck where djtype='批发单'");
    EXPECT_EQ(One(kDb, "select ddbh from maincheck where id=?", { copy }).toString(), "000001-02");
    auto office = LoggedIn();
    ASSERT_EQ(Post(*office, QStringLiteral("批发单"), copy), QStringLiteral("true"));
    // Head office's own order is untouched; the branch's executes its 2.
    EXPECT_EQ(One(kDb, "select total(sfnumberhj) from detailcheck where checkid=10").toDouble(), 0);
    EXPECT_EQ(One(kDb, "select d.sfnumberhj from detailcheck d join maincheck m on m.id=d.checkid where m.number='000001-02' and d.goodsid=1").toDouble(), 2);
    EXPECT_EQ(Gaps(kDb), officeBooks);
}

// ---- a sale the branch reversed -----------------------------------------------------

struct ReversedCase {
    const char* what;
    bool auditedAtHeadOffice; // before the reversal arrives
    const char* said;
};

class ReversedAtBranch : public ChainTest, public ::testing::WithParamInterface<ReversedCase> {};

TEST_P(ReversedAtBranch, IsNeverBookedAtHeadOffice)
{
    const ReversedCase& c = GetParam();
    SendGoods();
    auto branch = Branch();
    auto office = LoggedIn();
    const QString branchBooks = Gaps(kBranchDb);
    const QString officeBooks = Gaps(kDb);
    const QString undone = Sell(*branch, 1, 80);
    Sell(*branch, 2, 50);
    ASSERT_EQ(BranchToHeadOffice("RadioButton1"), QStringLiteral("true"));
    const QString number = NumberOf(kBranchDb, undone);
    const QVariant copy = One(kDb, "select id from maincheck where number=?", { number });
    ASSERT_TRUE(copy.isValid());
    if (c.auditedAtHeadOffice)
        ASSERT_EQ(Post(*office, QStringLiteral("零售单"), copy), QStringLiteral("true"));
    // After packing, the client moves the watermark to the last document.
    Exec(kBranchDb, "update systemset set f_value=(select max(id) from maincheck) where mkey='分店导出数据到总部' and name='最后一张业务单据的标识'");

    ASSERT_EQ(Post(*branch, QStringLiteral("零售单"), undone, QStringLiteral("反冲")), QStringLiteral("true"));
    EXPECT_EQ(Gaps(kBranchDb), branchBooks);
    // Only the red-letter copy is new at the branch: its original travels
    // with it.
    EXPECT_EQ(BranchToHeadOffice("RadioButton1"), QStringLiteral("true\n单据“%1”（零售单）已在分店反冲，%2").arg(number, QString::fromUtf8(c.said).arg(number)));
    EXPECT_EQ(One(kDb, "select count(*) from maincheck where number=? and ifrollback='false'", { number }).toInt(), 0);
    EXPECT_EQ(One(kDb, "select count(*) from maincheck where number=? and ifcheck='true' and ifrollback='true'", { number }).toInt(),
              c.auditedAtHeadOffice ? 2 : 0);
    // What head office books of the branch's two sales is the other one.
    EXPECT_EQ(One(kDb, "select group_concat(goodsid || ':' || kcnumber) from (select * from storegoods where storeid=2 order by goodsid)").toString(),
              "1:7.0,2:7.0,3:7.0");
    EXPECT_EQ(Gaps(kDb), officeBooks);
    // The same package again changes nothing.
    const QString once = SetOf(kDb);
    EXPECT_EQ(office->call(QStringLiteral("drfddata")), QStringLiteral("true"));
    EXPECT_EQ(SetOf(kDb), once);
}

INSTANTIATE_TEST_SUITE_P(Copy, ReversedAtBranch,
                         ::testing::Values(ReversedCase { "DraftAtHeadOffice", false, "本处未审核的“%1”已删除。" },
                                           ReversedCase { "AuditedAtHeadOffice", true, "本处已审核的“%1”已反冲。" }),
                         [](const auto& info) { return std::string(info.param.what); });

// ---- a package that names another branch ---------------------------------------------

TEST_F(ChainTest, PackageWhoseDocumentsAreAnotherBranchsIsRefused)
{
    const QString& westSet = kWestSet;
    const QString& westDb = kWestDb;
    const QString stores = QStringLiteral("insert or replace into store (id, number, name) values (1, '001', '总店'), (2, '02', '东门分店'), (3, '03', '西门分店')");
    Exec(kDb, stores);
    Exec(kBranchDb, stores);
    Exec(westDb, stores);
    // Both branches count from 1; the west branch names the east one.
    AddDocument(kBranchDb, 1, "000001", "零售单", 0, "true", "false", 80);
    RaiseCounters(kBranchDb);
    AddDocument(westDb, 1, "000001", "零售单", 0, "true", "false", 90);
    Exec(westDb, "update maincheck set chstoreid=3");
    Exec(westDb, "insert into systemset (id, mkey, name, f_value) values (900, '分店导出数据到总部', '本分店标识', '2')");
    RaiseCounters(westDb);
    ASSERT_EQ(BranchToHeadOffice(), QStringLiteral("true"));
    // (The west set is the east branch's set as far as its key goes, as a
    // set made from the east branch's backup would be.)
    Exec(westDb, "insert into systemset (id, mkey, name, f_value) values (901, '连锁', '本分店标识码', ?)",
         { One(kBranchDb, "select f_value from systemset where mkey='连锁' and name='本分店标识码'") });

    auto west = LoggedInOn(westSet);
    ASSERT_EQ(west->call(QStringLiteral("fdtozb"), { BranchChoices({ "RadioButton2" }) }), QStringLiteral("true"));
    Carry();
    auto office = LoggedIn();
    const QString before = SetOf(kDb);
    EXPECT_EQ(office->call(QStringLiteral("drfddata")),
              QStringLiteral("没有导入任何数据：此数据包注明是分店“东门分店”导出的，但其中的单据用的是别的分店仓库：\n"
                             "单据“000001”（零售单）：“西门分店”\n请分店选择本分店的全名后重新导出数据。"));
    EXPECT_EQ(SetOf(kDb), before);

    // Named rightly, its sale arrives beside the east branch's.
    Exec(westDb, "update systemset set f_value='3' where name='本分店标识'");
    ASSERT_EQ(west->call(QStringLiteral("fdtozb"), { BranchChoices({ "RadioButton2" }) }), QStringLiteral("true"));
    Carry();
    EXPECT_EQ(office->call(QStringLiteral("drfddata")), QStringLiteral("true\n000001 → 000001-03"));
    EXPECT_EQ(One(kDb, "select group_concat(number || ':' || sfmoney || ':' || chstoreid) from (select * from maincheck where number like '000001%' order by id)").toString(),
              "000001:80.0:2,000001-03:90.0:3");
}

} // namespace
