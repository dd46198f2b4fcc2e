// Packages changed by hand and sealed again: every value of its column's
// kind, every id present, in range and once, every stock row naming goods
// and a store that exist, every document naming a customer the package
// carries, only sealed files read. Each is refused whole in words naming
// the file, the set stays as it was and the server goes on serving.
#include "craftedpackage.h"

#include <functional>

namespace {
using namespace exchangetest;
using crafted::Change;
using crafted::Reseal;
using crafted::Unkey;

// One crafted package: a name for the trace, the change made to the carried package, and words the
// refusal must contain.
struct Case {
    const char* name;
    // Gets the folder the package was carried into; each case runs on a package made fresh for it,
    // so every craft starts from sound files.
    std::function<void(const QString& folder)> craft;
    const char* named; // what the refusal names
};

class CraftedPackageTest : public ExchangeTest {
protected:
    void beforeStart() override
    {
        // The base set comes first; the rows added after it are those the packages then carry and
        // the cases alter.
        ExchangeTest::beforeStart();
        // Customer 5 at head office, which crafted document 98 names, so that document alone is no
        // fault.
        Exec(kDb, "insert into customerbl (id, customerid, number, name, jcrq) values (1, 5, 'K001', '张三', '2024-03-02')");
        Exec(kDb, "insert into employee (id, number, name) values (1, 'E01', '职员甲')");
        Exec(kBranchDb, "insert into systemset (id, mkey, name, f_value) values (900, '分店导出数据到总部', '本分店标识', '2')");
        // A document at the branch, so the branch's package carries maincheck and detailcheck rows
        // for its cases to change.
        AddDocument(kBranchDb, 1, "FD1", "零售单", 2, "true", "false", 30);
        Exec(kBranchDb, "insert into customerbl (id, customerid, number, name, jcrq) values (1, 2, 'K002', '李四', '2024-03-03')");
        RaiseCounters(kBranchDb);
    }

    // Head office's package with all the choices shown ticked, carried to the branch; a failed
    // export returns only from this helper, and the case then reads whatever is in the folder.
    void HeadOfficePackage()
    {
        ASSERT_EQ(LoggedIn()->call(QStringLiteral("dcalldata"),
                                   { HeadOfficeChoices({ "CheckBox1", "RadioButton1", "CheckBox2", "RadioButton3", "CheckBox3", "RadioButton5",
                                                         "CheckBox4", "RadioButton7", "CheckBox5", "CheckBox6", "RadioButton12", "RadioButton10" }) }),
                  QStringLiteral("true"));
        Carry();
    }

    // The branch's customers and documents with the choices shown, carried to head office.
    void BranchPackage()
    {
        ASSERT_EQ(Branch()->call(QStringLiteral("fdtozb"), { BranchChoices({ "CheckBox1", "RadioButton4", "CheckBox6", "RadioButton12", "RadioButton2" }) }),
                  QStringLiteral("true"));
        Carry();
    }

    // Path of a file in the folder packages are carried into.
    QString In(const QString& file) const { return QDir(Intemp()).filePath(file); }

    // Every case refused whole, naming its file; the same package whole is
    // then taken.
    void RunCases(const QList<Case>& cases, const std::function<void()>& package, const QString& method, const QString& db)
    {
        // Head office's set is read through the logged-in client, any other set through the
        // branch's.
        auto client = db == kDb ? LoggedIn() : Branch();
        // Taken once: each refused case must leave the set equal to this, not only to its state
        // after the case before.
        const QString before = SetOf(db);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            package();
            c.craft(Intemp());
            const QString reply = client->call(method);
            // Refused whole: the reply begins with the no-data words, where a taken package's
            // reply begins with "true".
            EXPECT_TRUE(reply.startsWith(QStringLiteral("没有导入任何数据"))) << reply.toStdString();
            EXPECT_TRUE(reply.contains(QString::fromUtf8(c.named))) << reply.toStdString();
            EXPECT_EQ(SetOf(db), before);
        }
        // The server goes on: the sound package is taken.
        package();
        // Once the cases are done the server still answers, and the sound package is taken.
        EXPECT_TRUE(client->call(method).startsWith(QStringLiteral("true")));
        // Differing from the snapshot shows the sound package writes rows, so the equal sets above
        // are not only a package that brings nothing.
        EXPECT_NE(SetOf(db), before);
    }
};

TEST_F(CraftedPackageTest, CraftedHeadOfficePackagesAreRefusedWholeAtTheBranch)
{
    // The id cases expect the id quoted with a range starting at 1, so -5 and 0 both fail; 2^62 is
    // written out as 4611686018427387904 and matched by its digits.
    const QList<Case> cases {
        { "text in a stock value", [&](const QString&) { Change(In("storegoods.db"), { "update storegoods set kcmoney='abc' where id=2" }); Reseal(Intemp()); },
          "文件“storegoods.db”第2行kcmoney列的值“abc”不是数字" },
        { "stock of goods and a store nobody has",
          [&](const QString&) {
              // Store 8888 and goods 777777 are in neither the package nor the branch's set; the
              // refusal names the goods id.
              Change(In("storegoods.db"), { "insert into storegoods (id, storeid, goodsid, qckcnumber, qckcmoney, kcnumber, kcmoney) "
                                            "values (9, 8888, 777777, 5, 500, 5, 500)" });
              Reseal(Intemp());
          },
          "goodsid=777777" },
        { "goods id -5", [&](const QString&) { Change(In("goods.db"), { "insert into goods (id, number, name) values (-5, 'GX', '坏商品')" }); Reseal(Intemp()); },
          "的id“-5”不是1至" },
        { "goods id 0", [&](const QString&) { Change(In("goods.db"), { "insert into goods (id, number, name) values (0, 'GX', '坏商品')" }); Reseal(Intemp()); },
          "的id“0”不是1至" },
        { "goods id 2^62",
          [&](const QString&) { Change(In("goods.db"), { "insert into goods (id, number, name) values (4611686018427387904, 'GX', '坏商品')" }); Reseal(Intemp()); },
          "4611686018427387904" },
        { "goods without an id",
          [&](const QString&) {
              // Unkey comes before the insert, which needs a row whose id stays NULL; the refusal
              // names that row, the fourth.
              Unkey(In("goods.db"), "goods");
              Change(In("goods.db"), { "insert into goods (id, number, name) values (null, 'GX', '无编号商品')" });
              Reseal(Intemp());
          },
          "文件“goods.db”第4行没有id" },
        { "goods id twice",
          [&](const QString&) {
              // Likewise here, so a second row with id 2 can stand beside the first.
              Unkey(In("goods.db"), "goods");
              Change(In("goods.db"), { "insert into goods (id, number, name) values (2, 'G2X', '另一个商品2')" });
              Reseal(Intemp());
          },
          "文件“goods.db”中有2行的id都是2" },
        { "a document naming a customer the package lacks",
          [&](const QString&) {
              Change(In("goods.db"), { "update goods set name='改名'" });
              // Document 98 names customer 5, which exists; only document 99 names the foreign
              // customer 4444, and that is the one the refusal must name.
              Change(In("maincheck.db"), { "insert into maincheck (id, number, djtype, rq, ifcheck, ifrollback, customerid, chstoreid, sfmoney) "
                                           "values (98, 'HX98', '零售单', '2024-03-01', 'true', 'false', 5, 2, 10), "
                                           "(99, 'HX99', '零售单', '2024-03-01', 'true', 'false', 4444, 2, 10)" });
              // One line for each document, so the customer is the only fault left.
              Change(In("detailcheck.db"), { "insert into detailcheck (id, checkid, goodsid, number, price, je) values (981, 98, 1, 1, 10, 10), (991, 99, 1, 1, 10, 10)" });
              Reseal(Intemp());
          },
          "customerid=4444" },
        { "documents with ids NULL and -3",
          [&](const QString&) {
              // Two bad ids in one file; the case only asks that the refusal name maincheck.db.
              Unkey(In("maincheck.db"), "maincheck");
              Change(In("maincheck.db"), { "insert into maincheck (id, number, djtype, rq, ifcheck, ifrollback, customerid, sfmoney) "
                                           "values (null, 'HXN', '零售单', '2024-03-01', 'true', 'false', 0, 10), (-3, 'HXM', '零售单', '2024-03-01', 'true', 'false', 0, 10)" });
              Reseal(Intemp());
          },
          "maincheck.db" },
        { "documents of text columns",
          [&](const QString&) {
              Unkey(In("maincheck.db"), "maincheck", true);
              // The amount is a word; the check is on the value, whatever kind the column is
              // declared.
              Change(In("maincheck.db"), { "update maincheck set sfmoney='壹佰' where number='HX1'" });
              Reseal(Intemp());
          },
          "sfmoney列的值“壹佰”不是数字" },
        { "a goods tree of NULL", [&](const QString&) { Change(In("t_blob.db"), { "update t_blob set f_value=null where f_name='商品类别'" }); Reseal(Intemp()); },
          "文件“t_blob.db”" },
        { "a goods file with an unsealed log beside it",
          [&](const QString&) {
              const QString goods = In("goods.db");
              // The goods file goes to WAL and a -wal file of 4096 filler bytes is put beside it,
              // then the folder is sealed; the refusal must name the log.
              Change(goods, { "PRAGMA journal_mode=WAL" });
              QFile log(goods + QStringLiteral("-wal"));
              ASSERT_TRUE(log.open(QIODevice::WriteOnly));
              log.write(QByteArray(4096, 'w'));
              log.close();
              Reseal(Intemp());
          },
          "goods.db-wal" },
        { "a goods file that is a link to a file elsewhere",
          [&](const QString&) {
              // goods.db is moved out of the folder and a link to it put in its place, with no
              // Reseal; the link alone must be refused.
              const QString elsewhere = m_dir.filePath(QStringLiteral("elsewhere.db"));
              // QFile::rename fails when its target exists, so any file left there is removed
              // first.
              QFile::remove(elsewhere);
              ASSERT_TRUE(QFile::rename(In("goods.db"), elsewhere));
              ASSERT_TRUE(QFile::link(elsewhere, In("goods.db")));
          },
          "文件“goods.db”是指向别处的链接" },
    };
    // Read at the branch with dralldata and judged against the branch's set.
    RunCases(cases, [&] { HeadOfficePackage(); }, QStringLiteral("dralldata"), kBranchDb);
}

TEST_F(CraftedPackageTest, CraftedBranchPackagesAreRefusedWholeAtHeadOffice)
{
    const QList<Case> cases {
        { "records of text columns with a customer id as words",
          [&](const QString&) {
              // The customer id in words, in a file whose columns are text.
              Unkey(In("customerbl.db"), "customerbl", true);
              Change(In("customerbl.db"), { "update customerbl set customerid='二号'" });
              Reseal(Intemp());
          },
          "customerid列的值“二号”不是数字" },
        { "a document of id -3",
          [&](const QString&) {
              // The branch's own document file gets id -3, outside the accepted range.
              Change(In("maincheck.db"), { "insert into maincheck (id, number, djtype, rq, ifcheck, ifrollback, customerid, sfmoney) "
                                           "values (-3, 'FDM', '零售单', '2024-03-01', 'true', 'false', 0, 10)" });
              Reseal(Intemp());
          },
          "的id“-3”不是1至" },
        { "a line's price as text", [&](const QString&) { Change(In("detailcheck.db"), { "update detailcheck set price='十五'" }); Reseal(Intemp()); },
          "文件“detailcheck.db”第1行price列的值“十五”不是数字" },
        { "a document naming a customer the package lacks",
          [&](const QString&) {
              // Every document in the branch's package now names customer 4444, which the package
              // does not carry.
              Change(In("maincheck.db"), { "update maincheck set customerid=4444" });
              Reseal(Intemp());
          },
          "customerid=4444" },
        { "a documents file with a journal beside it",
          [&](const QString&) {
              // A journal file beside the documents file and no Reseal; the refusal names the
              // journal.
              QFile journal(In("maincheck.db-journal"));
              ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
              journal.write(QByteArray(512, 'j'));
          },
          "maincheck.db-journal" },
    };
    RunCases(cases, [&] { BranchPackage(); }, QStringLiteral("drfddata"), kDb);
}

// A package of another chain whose key was taken out is no package of this
// chain, numbered as head office's packages are.
TEST_F(CraftedPackageTest, AHeadOfficePackageWithoutTheChainsKeyIsRefusedWhereTheChainHasOne)
{
    // A first package is taken, so the branch holds the chain's identity before the second
    // arrives.
    auto branch = Branch();
    HeadOfficePackage();
    ASSERT_TRUE(branch->call(QStringLiteral("dralldata")).startsWith(QStringLiteral("true")));
    ASSERT_FALSE(One(kBranchDb, "select f_value from systemset where mkey='连锁' and name='连锁标识'").toString().isEmpty());
    // Snapshot after the first import; the second, crafted one must change nothing.
    const QString before = SetOf(kBranchDb);
    HeadOfficePackage();
    // The package's systemset rows under mkey '连锁' are deleted, so it names no chain.
    Change(In("systemset.db"), { "delete from systemset where mkey='连锁'" });
    const QString reply = branch->call(QStringLiteral("dralldata"));
    EXPECT_TRUE(reply.startsWith(QStringLiteral("没有导入任何数据：此数据包没有注明它来自哪个连锁"))) << reply.toStdString();
    EXPECT_EQ(SetOf(kBranchDb), before);
}

// A package whose import stops after it wrote its customers leaves none of
// them: a branch's package without its documents is no branch's package.
TEST_F(CraftedPackageTest, ABranchPackageRefusedAfterItsCustomersLeavesNoneOfThem)
{
    // A new customer at the branch, so the package carries customers to write before its
    // documents.
    Exec(kBranchDb, "insert into customer (id, number, name) values (3, 'B901', '新客户')");
    RaiseCounters(kBranchDb);
    BranchPackage();
    // The package keeps its customers but loses its three document files, then is sealed again, so
    // only its contents are wrong.
    for (const char* file : { "maincheck.db", "detailcheck.db", "checkorigin.db" })
        QFile::remove(In(QString::fromUtf8(file)));
    Reseal(Intemp());
    const QString before = SetOf(kDb);
    // The whole reply is this sentence, without the no-data opening of the other refusals.
    EXPECT_EQ(LoggedIn()->call(QStringLiteral("drfddata")), QStringLiteral("此数据包不是分店导出的数据。"));
    EXPECT_EQ(SetOf(kDb), before);
    // No B90 customer stays, so customers written before the refusal are undone.
    EXPECT_EQ(One(kDb, "select count(*) from customer where number like 'B90%'").toInt(), 0);
}

} // namespace
