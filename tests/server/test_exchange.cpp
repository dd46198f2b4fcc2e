// Both imports through a real server: what arrives, under which ids and
// numbers, what a second run adds, and what a missing or damaged package
// file leaves.
#include "exchangefixture.h"

#include "records/siteranges.h"

namespace {
using namespace exchangetest;

TEST_F(ExchangeTest, HeadOfficePackageImportedAtBranchAndAppliedTwiceAddsNothing)
{
    auto office = LoggedIn();
    ASSERT_EQ(office->call(QStringLiteral("dcalldata"),
                           { HeadOfficeChoices({ "CheckBox1", "RadioButton1", "CheckBox2", "RadioButton3", "CheckBox5", "RadioButton10" }) }),
              QStringLiteral("true"));
    EXPECT_EQ(Files(Outtemp()), QStringList({ "customer.db", "customerorigin.db", "detailcheck.db", "goods.db", "maincheck.db", "store.db",
                                              "storegoods.db", "systemset.db", "t_blob.db" }));
    EXPECT_EQ(FileOne(QDir(Outtemp()).filePath("maincheck.db"), "select count(*) from maincheck"), "3");
    Carry();

    auto branch = Branch();
    const QString before = SetOf(kBranchDb);
    ASSERT_EQ(branch->call(QStringLiteral("dralldata")), QStringLiteral("true"));
    const QString once = SetOf(kBranchDb);
    EXPECT_NE(once, before);

    // Goods and stock keep the head office's ids; new stock starts at its
    // opening values and moves the stock and capital subjects.
    EXPECT_EQ(One(kBranchDb, "select group_concat(id || ':' || name, ',') from (select * from goods order by id)").toString(), "1:商品1,2:商品2,3:商品3");
    EXPECT_EQ(One(kBranchDb, "select group_concat(id || ':' || kcnumber || ':' || kcmoney, ',') from (select * from storegoods order by id)").toString(),
              "1:10.0:100.0,2:10.0:100.0,3:10.0:100.0");
    EXPECT_DOUBLE_EQ(One(kBranchDb, "select ljmoney from subject where name='库存商品'").toDouble(), 300);
    // A new customer takes a new id and starts at its opening values; a
    // known one keeps its id.
    const qint64 k001 = One(kBranchDb, "select id from customer where number='K001'").toLongLong();
    EXPECT_EQ(k001, 3);
    EXPECT_DOUBLE_EQ(One(kBranchDb, "select ysmoney from customer where id=3").toDouble(), 100);
    EXPECT_DOUBLE_EQ(One(kBranchDb, "select ljmoney from subject where name='应收款'").toDouble(), 100);
    EXPECT_DOUBLE_EQ(One(kBranchDb, "select ljmoney from subject where name='期初资本'").toDouble(), 400);
    EXPECT_EQ(One(kBranchDb, "select id from customer where number='K002'").toLongLong(), 2);
    // Documents: the sale as a draft under a new id with its customer by
    // number and its lines, the order keeps its flag, the reversed one
    // stays at home.
    EXPECT_EQ(One(kBranchDb, "select group_concat(number || ':' || djtype || ':' || ifcheck || ':' || customerid, ',') from (select * from maincheck order by number)")
                  .toString(),
              QStringLiteral("HX1:零售单:false:3,HX2:销售订单:true:2"));
    EXPECT_EQ(One(kBranchDb, "select count(*) from detailcheck d join maincheck m on m.id=d.checkid where m.number='HX1'").toInt(), 2);
    // A set that applied head office's package is a branch: it drew its
    // site number, and counts its own goods in that number's range and its
    // stock rows in the local space, above every id head office gives.
    const qint64 number = One(kBranchDb, "select f_value from systemset where mkey='连锁' and name='本分店标识段'").toLongLong();
    EXPECT_EQ(One(kBranchDb, "select f_value from systemset where mkey='标识' and name='goods'").toLongLong(), siteranges::OfSite(number).low - 1);
    EXPECT_EQ(One(kBranchDb, "select f_value from systemset where mkey='标识' and name='storegoods'").toLongLong(), siteranges::kLocalRows.low - 1);

    ASSERT_EQ(branch->call(QStringLiteral("dralldata")), QStringLiteral("true"));
    EXPECT_EQ(SetOf(kBranchDb), once);
}

TEST_F(ExchangeTest, BranchDocumentsAtHeadOfficeByNumber)
{
    Exec(kBranchDb, "insert into systemset (id, mkey, name, f_value) values (900, '分店导出数据到总部', '本分店标识', '2')");
    Exec(kBranchDb, "insert into customer (id, number, name, qcysmoney, ysmoney, jf) values (3, 'B901', '赵六', 50, 70, 9)");
    // Free number; the head office's own document under the same number,
    // type, date and amount; a number the head office uses for another.
    AddDocument(kBranchDb, 1, "FD1", "零售单", 3, "true", "false", 30);
    AddDocument(kBranchDb, 2, "HX1", "零售单", 5, "true", "false", 80);
    AddDocument(kBranchDb, 3, "HX2", "零售单", 0, "true", "false", 40);
    RaiseCounters(kBranchDb);
    // HX1 of the branch names customer 5, which the branch does not have:
    // make it the branch's K002 instead so the package can map it.
    Exec(kBranchDb, "update maincheck set customerid=2 where id=2");

    auto branch = Branch();
    ASSERT_EQ(branch->call(QStringLiteral("fdtozb"), { BranchChoices({ "CheckBox1", "RadioButton5", "RadioButton2" }) }), QStringLiteral("true"));
    // (The store it names goes along, so that a head office restored to
    // before it gave that store takes it back.)
    EXPECT_EQ(Files(Outtemp()), QStringList({ "customer.db", "customerorigin.db", "detailcheck.db", "maincheck.db", "store.db", "systemset.db" }));
    // Beside the branch's name and marks (of goods, employees and subjects,
    // by which a head office restored to before it gave one takes it back):
    // from which document on it offers every one, the key of its set (32
    // characters), the site number its own records' ids come from (one of
    // 1 … 999, drawn: no store's), the package's place among the branch's exports and the
    // files it is made of.
    const QString settings = QDir(Outtemp()).filePath("systemset.db");
    EXPECT_EQ(FileOne(settings, "select count(*) || ':' || group_concat(name || '=' || case name when '本分店标识码' then length(f_value) "
                                "when '本分店标识段' then (cast(f_value as integer) between 3 and 999) else f_value end) "
                                "from systemset where mkey<>'数据包文件' and name<>'数据包序号'"),
              "7:最后一个商品的标识=0,最后一个职员的标识=0,最后一个科目的标识=25,本分店标识=2,本分店标识段=1,本数据包起始单据=0,本分店标识码=32");
    EXPECT_EQ(FileOne(settings, "select f_value from systemset where mkey='分店导出数据到总部' and name='数据包序号'"), "1");
    EXPECT_EQ(FileOne(settings, "select group_concat(name) from (select name from systemset where mkey='数据包文件' order by name)"),
              "customer.db,customerorigin.db,detailcheck.db,maincheck.db,store.db");
    Carry();

    auto office = LoggedIn();
    // HX1 at the head office is a sale of 80 on that date too, but another
    // document: it arrives under the branch's number as well.
    Exec(kDb, "update maincheck set customerid=6 where id=1");
    EXPECT_EQ(office->call(QStringLiteral("drfddata")), QStringLiteral("true\nHX1 → HX1-02\nHX2 → HX2-02"));
    const QString once = SetOf(kDb);
    EXPECT_EQ(One(kDb, "select group_concat(number || ':' || ifcheck, ',') from (select * from maincheck order by number)").toString(),
              QStringLiteral("FD1:false,HX1:true,HX1-02:false,HX2:true,HX2-02:false,HX3:true"));
    // The branch's new customer arrives with a new id and none of its
    // balances, and its document points at it.
    const qint64 b901 = One(kDb, "select id from customer where number='B901'").toLongLong();
    EXPECT_GT(b901, 6);
    EXPECT_EQ(One(kDb, "select qcysmoney + ysmoney + jf from customer where number='B901'").toDouble(), 0);
    EXPECT_EQ(One(kDb, "select customerid from maincheck where number='FD1'").toLongLong(), b901);
    EXPECT_EQ(One(kDb, "select count(*) from detailcheck d join maincheck m on m.id=d.checkid where m.number='HX2-02'").toInt(), 2);

    EXPECT_EQ(office->call(QStringLiteral("drfddata")), QStringLiteral("true"));
    EXPECT_EQ(SetOf(kDb), once);
}

TEST_F(ExchangeTest, MissingFolderAnswersFalseAndWritesNothing)
{
    auto office = LoggedIn();
    const QString before = SetOf(kDb);
    ASSERT_TRUE(QDir(Outtemp()).removeRecursively());
    ASSERT_TRUE(QDir(Intemp()).removeRecursively());
    EXPECT_EQ(office->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "RadioButton10" }) }), QStringLiteral("false"));
    EXPECT_EQ(office->call(QStringLiteral("fdtozb"), { BranchChoices({ "RadioButton2" }) }), QStringLiteral("false"));
    EXPECT_EQ(office->call(QStringLiteral("dralldata")), QStringLiteral("false"));
    EXPECT_EQ(office->call(QStringLiteral("drfddata")), QStringLiteral("false"));
    EXPECT_EQ(SetOf(kDb), before);
    EXPECT_FALSE(QFileInfo::exists(Outtemp()));
}

TEST_F(ExchangeTest, MissingFileSkipsItsSection)
{
    auto office = LoggedIn();
    ASSERT_EQ(office->call(QStringLiteral("dcalldata"),
                           { HeadOfficeChoices({ "CheckBox1", "RadioButton1", "CheckBox2", "RadioButton3", "CheckBox5", "RadioButton10" }) }),
              QStringLiteral("true"));
    Carry();
    ASSERT_TRUE(QFile::remove(QDir(Intemp()).filePath(QStringLiteral("goods.db"))));
    auto branch = Branch();
    // A package that lists its files is refused without one of them ...
    const QString before = SetOf(kBranchDb);
    EXPECT_TRUE(branch->call(QStringLiteral("dralldata")).contains(QStringLiteral("“goods.db”")));
    EXPECT_EQ(SetOf(kBranchDb), before);
    // ... one of an earlier version, which does not, skips its section.
    Unseal(Intemp());
    ASSERT_EQ(branch->call(QStringLiteral("dralldata")), QStringLiteral("true"));
    EXPECT_EQ(One(kBranchDb, "select count(*) from goods").toInt(), 0);
    EXPECT_EQ(One(kBranchDb, "select count(*) from storegoods").toInt(), 0);
    EXPECT_EQ(One(kBranchDb, "select group_concat(name) from userinfo").toString(), "超级用户");
    EXPECT_EQ(One(kBranchDb, "select count(*) from maincheck").toInt(), 2);
    EXPECT_EQ(One(kBranchDb, "select count(*) from customer").toInt(), 3);
}

TEST_F(ExchangeTest, DamagedOrForeignPackageChangesNothing)
{
    auto office = LoggedIn();
    auto branch = Branch();
    ASSERT_EQ(office->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "CheckBox1", "RadioButton1", "RadioButton10" }) }),
              QStringLiteral("true"));
    Carry();
    const QString branchBefore = SetOf(kBranchDb);
    const QString officeBefore = SetOf(kDb);
    // A head-office package is no branch package once it has lost its
    // lines; a branch package (no t_blob.db) is no head-office package.
    ASSERT_TRUE(QFile::remove(QDir(Intemp()).filePath("detailcheck.db")));
    EXPECT_EQ(office->call(QStringLiteral("drfddata")), QStringLiteral("此数据包不是分店导出的数据。"));
    ASSERT_TRUE(QFile::remove(QDir(Intemp()).filePath("t_blob.db")));
    EXPECT_EQ(branch->call(QStringLiteral("dralldata")), QStringLiteral("此数据包不是总部导出的数据。"));
    EXPECT_EQ(SetOf(kDb), officeBefore);
    EXPECT_EQ(SetOf(kBranchDb), branchBefore);

    // A package file whose pages are damaged is refused before any write
    // (the export itself counts the head office's packages).
    ASSERT_EQ(office->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "CheckBox1", "RadioButton1", "RadioButton10" }) }),
              QStringLiteral("true"));
    Carry();
    const QString officeExported = SetOf(kDb);
    QFile file(QDir(Intemp()).filePath("maincheck.db"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    ASSERT_GT(bytes.size(), 4096);
    for (int i = 4096 + 8; i < bytes.size(); i += 7)
        bytes[i] = char(0x5a);
    file.seek(0);
    file.write(bytes);
    file.close();
    EXPECT_EQ(branch->call(QStringLiteral("dralldata")), QStringLiteral("操作失败。"));
    EXPECT_EQ(office->call(QStringLiteral("drfddata")), QStringLiteral("此数据包不是分店导出的数据。"));
    EXPECT_EQ(SetOf(kBranchDb), branchBefore);
    EXPECT_EQ(SetOf(kDb), officeExported);
}

} // namespace
