// The matching rules of the imports: customers' opening values and newer
// details at a branch, the stock join and the counters it leaves, records by
// number and date, and branch packages without a named branch or a packaged
// customer.
#include "exchangefixture.h"

namespace {
using namespace exchangetest;

TEST_F(ExchangeTest, KnownCustomerTakesOpeningShiftAndNewerDetails)
{
    Exec(kBranchDb, "update customer set qcysmoney=100, ysmoney=130, pjrq='2024-01-01' where number='K002'");
    Exec(kDb, "update customer set qcysmoney=150, ysmoney=999, lxphone='13900000000', pjrq='2024-02-01', description='' where number='K002'");
    auto office = LoggedIn();
    ASSERT_EQ(office->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "CheckBox1", "RadioButton1", "RadioButton11" }, "edit1=2030-01-01|edit2=2030-01-01|edit3=|edit4=") }),
              QStringLiteral("true"));
    Carry();
    auto branch = Branch();
    ASSERT_EQ(branch->call(QStringLiteral("dralldata")), QStringLiteral("true"));
    // Newer details, the local current value moved by the opening shift
    // and an empty remark that keeps the local one.
    EXPECT_EQ(One(kBranchDb, "select id || '|' || lxphone || '|' || qcysmoney || '|' || ysmoney || '|' || description from customer where number='K002'").toString(),
              "2|13900000000|150.0|180.0|分店的话");
    // 100 of the new K001 and 50 of the shift.
    EXPECT_DOUBLE_EQ(One(kBranchDb, "select ljmoney from subject where name='应收款'").toDouble(), 150);
    EXPECT_DOUBLE_EQ(One(kBranchDb, "select qcmoney from subject where name='期初资本'").toDouble(), 150);

    // A name head office changed is head office's customer renamed.
    Exec(kDb, "update customer set name='李四新', pjrq='2024-02-02' where number='K002'");
    ASSERT_EQ(office->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "CheckBox1", "RadioButton1", "RadioButton11" }, "edit1=2030-01-01|edit2=2030-01-01|edit3=|edit4=") }),
              QStringLiteral("true"));
    Carry();
    EXPECT_EQ(branch->call(QStringLiteral("dralldata")), QStringLiteral("true"));
    EXPECT_EQ(One(kBranchDb, "select id || '|' || name from customer where number='K002'").toString(), "2|李四新");
    EXPECT_EQ(One(kBranchDb, "select qcysmoney || '|' || pjrq from customer where number='K002'").toString(), "150.0|2024-02-02");
}

TEST_F(ExchangeTest, StockRowsMustJoinTheBranchs)
{
    Exec(kBranchDb, "insert into goods (id, name) values (1, '商品1')");
    Exec(kBranchDb, "insert into storegoods (id, storeid, goodsid, qckcnumber, kcnumber) values (1, 2, 1, 10, 4)");
    Exec(kDb, "insert into systemset (id, mkey, name, f_value) values (901, '导出公司数据', '最后一个库存商品的标识', '2'), "
              "(902, '导出公司数据', '最后一个商品的标识', '2')");
    auto office = LoggedIn();
    ASSERT_EQ(office->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "CheckBox1", "RadioButton1", "CheckBox2", "RadioButton4", "RadioButton10" }) }),
              QStringLiteral("true"));
    Carry();
    auto branch = Branch();
    EXPECT_EQ(branch->call(QStringLiteral("dralldata")), QStringLiteral("总部导出的商品信息不连续，请让总部导出全部商品后再进行此项操作。"));
    // The package is refused whole: neither the customers and goods before
    // the stock, nor the stock, its subjects and the documents came.
    EXPECT_EQ(One(kBranchDb, "select count(*) from customer where number='K001'").toInt(), 0);
    EXPECT_EQ(One(kBranchDb, "select group_concat(id) from (select id from goods order by id)").toString(), "1");
    EXPECT_EQ(One(kBranchDb, "select group_concat(id || ':' || kcnumber) from storegoods").toString(), "1:4.0");
    EXPECT_DOUBLE_EQ(One(kBranchDb, "select ljmoney from subject where name='库存商品'").toDouble(), 0);
    EXPECT_EQ(One(kBranchDb, "select count(*) from maincheck").toInt(), 0);

    // With row 2 the package joins: row 3 is appended.
    Exec(kBranchDb, "insert into storegoods (id, storeid, goodsid, qckcnumber, kcnumber) values (2, 2, 2, 10, 4)");
    EXPECT_EQ(branch->call(QStringLiteral("dralldata")), QStringLiteral("true"));
    EXPECT_EQ(One(kBranchDb, "select group_concat(id || ':' || kcnumber) from (select * from storegoods order by id)").toString(), "1:4.0,2:4.0,3:10.0");
    EXPECT_DOUBLE_EQ(One(kBranchDb, "select ljmoney from subject where name='库存商品'").toDouble(), 100);
}

TEST_F(ExchangeTest, RefusedStockLeavesNoCounterBelowTheMergedRows)
{
    Exec(kBranchDb, "insert into goods (id, name) values (1, '商品1')");
    Exec(kBranchDb, "insert into storegoods (id, storeid, goodsid, qckcnumber, kcnumber) values (1, 2, 1, 10, 4)");
    RaiseCounters(kBranchDb);
    Exec(kDb, "insert into systemset (id, mkey, name, f_value) values (901, '导出公司数据', '最后一个库存商品的标识', '2'), "
              "(902, '导出公司数据', '最后一个商品的标识', '2')");
    auto office = LoggedIn();
    ASSERT_EQ(office->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "CheckBox2", "RadioButton4", "RadioButton10" }) }), QStringLiteral("true"));
    Carry();
    auto branch = Branch();
    ASSERT_EQ(branch->call(QStringLiteral("dralldata")), QStringLiteral("总部导出的商品信息不连续，请让总部导出全部商品后再进行此项操作。"));
    // The refusal took nothing: neither head office's goods 2 and 3 nor a
    // counter raised for them, and the branch numbers on from its own.
    EXPECT_EQ(One(kBranchDb, "select f_value from systemset where mkey='标识' and name='goods'").toString(), "1");
    const QString id = branch->call(QStringLiteral("writeBaseinfo"),
                                    { QStringLiteral("镜架录入"), QStringLiteral("添加"), QString(), QStringLiteral("name=^=新镜架"), QStringLiteral("true") });
    EXPECT_EQ(id, "2");
    EXPECT_EQ(One(kBranchDb, "select group_concat(id || ':' || name) from (select * from goods order by id)").toString(), "1:商品1,2:新镜架");
}

TEST_F(ExchangeTest, RecordsMatchedByNumberAndDate)
{
    Exec(kDb, "insert into customerbl (id, customerid, number, name, jcrq, lxj) values "
              "(1, 5, 'K001', '张三', '2024-03-02', '-1.00'), (2, 6, 'K002', '李四', '2024-03-05', '-2.00'), (3, 77, 'K999', '无名', '2024-03-06', '')");
    Exec(kBranchDb, "insert into customerbl (id, customerid, number, name, jcrq, lxj) values (1, 2, 'k002', '李四', '2024-03-05', '-0.50')");
    ASSERT_NO_FATAL_FAILURE(CarryEveryRecord());
    EXPECT_EQ(One(kBranchDb, "select group_concat(id || ':' || customerid || ':' || number || ':' || jcrq || ':' || lxj) from (select * from customerbl order by id)")
                  .toString(),
              "1:2:k002:2024-03-05:-0.50,2:3:K001:2024-03-02:-1.00");
}

TEST_F(ExchangeTest, ManyRecordsAreTakenOnceEachByCustomerAndDate)
{
    // Past the first two thousand records the lookup runs on an index made
    // for the import: the same matching (date in any case) must hold on both
    // sides of that point, and the index must not stay behind.
    Exec(kDb, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<5000) "
              "insert into customerbl (id, customerid, number, name, jcrq, lxj) select i, 5, 'K001', '张三', printf('D%05d', i), '-1.00' from n");
    Exec(kBranchDb, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<=4000) "
                    "insert into customerbl (id, customerid, number, name, jcrq, lxj) select i/2, 3, 'K001', '张三', printf('d%05d', i), '-0.50' from n where i%2=0");
    ASSERT_NO_FATAL_FAILURE(CarryEveryRecord());
    EXPECT_EQ(One(kBranchDb, "select count(*) || ':' || count(distinct lower(jcrq)) || ':' || sum(lxj='-0.50') from customerbl where customerid=3").toString(), "5000:5000:2000");
    EXPECT_EQ(One(kBranchDb, "select count(*) from sqlite_master where name='customerbl_taking'").toInt(), 0);
}

TEST_F(ExchangeTest, HeadOfficeRefusesAPackageWithoutItsBranch)
{
    AddDocument(kBranchDb, 1, "HX2", "零售单", 0, "true", "false", 40);
    AddDocument(kBranchDb, 2, "FD2", "零售单", 0, "true", "false", 40);
    RaiseCounters(kBranchDb);
    auto branch = Branch();
    ASSERT_EQ(branch->call(QStringLiteral("fdtozb"), { BranchChoices({ "CheckBox1", "RadioButton4", "RadioButton2" }) }), QStringLiteral("true"));
    Carry();
    ASSERT_TRUE(QFile::remove(QDir(Intemp()).filePath("systemset.db")));
    auto office = LoggedIn();
    const QString before = SetOf(kDb);
    EXPECT_EQ(office->call(QStringLiteral("drfddata")),
              QStringLiteral("此数据包没有注明是哪个分店导出的（或注明的分店在总部不存在），请分店选择本分店的全名后重新导出数据。"));
    EXPECT_EQ(SetOf(kDb), before);
}

// Head office's own package chosen in head office's import window is named
// for what it is, with where it is to be taken in; nothing changes.
TEST_F(ExchangeTest, HeadOfficeSaysItsOwnPackageIsHeadOfficesAndWhereItGoes)
{
    auto office = LoggedIn();
    ASSERT_EQ(office->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "CheckBox1", "RadioButton1", "RadioButton11" }, "edit1=2030-01-01|edit2=2030-01-01|edit3=|edit4=") }),
              QStringLiteral("true"));
    Carry();
    const QString before = SetOf(kDb);
    const QString refused = office->call(QStringLiteral("drfddata"));
    EXPECT_TRUE(refused.startsWith(QStringLiteral("此数据包是总部导出的数据"))) << refused.toStdString();
    EXPECT_TRUE(refused.contains(QStringLiteral("【导入总部的数据】"))) << refused.toStdString();
    EXPECT_EQ(SetOf(kDb), before);
}

TEST_F(ExchangeTest, DocumentWhoseCustomerIsNotInThePackageStopsTheImport)
{
    Exec(kBranchDb, "insert into systemset (id, mkey, name, f_value) values (900, '分店导出数据到总部', '本分店标识', '2')");
    AddDocument(kBranchDb, 1, "FD1", "零售单", 0, "true", "false", 10);
    AddDocument(kBranchDb, 2, "FD2", "零售单", 1, "true", "false", 20);
    AddDocument(kBranchDb, 3, "FD3", "零售单", 0, "true", "false", 30);
    RaiseCounters(kBranchDb);
    auto branch = Branch();
    ASSERT_EQ(branch->call(QStringLiteral("fdtozb"), { BranchChoices({ "RadioButton2" }) }), QStringLiteral("true"));
    Carry();
    // "全部业务单据" sends every customer; without the file the document
    // naming one cannot be mapped.
    ASSERT_TRUE(QFile::remove(QDir(Intemp()).filePath("customer.db")));
    auto office = LoggedIn();
    // The package lists the file it lacks: refused whole, naming it.
    EXPECT_TRUE(office->call(QStringLiteral("drfddata")).contains(QStringLiteral("“customer.db”")));
    EXPECT_EQ(One(kDb, "select count(*) from maincheck where number like 'FD%'").toInt(), 0);
    // A package of an earlier version lists nothing: the document naming
    // the customer it lacks refuses it whole, named with its file and row,
    // before any document is written.
    Unseal(Intemp());
    const QString reply = office->call(QStringLiteral("drfddata"));
    EXPECT_TRUE(reply.startsWith(QStringLiteral("没有导入任何数据"))) << reply.toStdString();
    EXPECT_TRUE(reply.contains(QStringLiteral("文件“maincheck.db”第2行（单据FD2）的客户（customerid=1）"))) << reply.toStdString();
    EXPECT_EQ(One(kDb, "select count(*) from maincheck where number like 'FD%'").toInt(), 0);
    EXPECT_EQ(One(kDb, "select count(*) from customer where number='B900'").toInt(), 0);
}

} // namespace
