// Customers across the chain are known by the site that made them and their
// id there: a rename travels from the customer's maker, a site's own
// correction of another site's customer stays there and blocks nothing,
// customers of one number made at two sites stay two people with their
// documents and receivables apart, a customer passing through every site is
// one customer at each, and a restore does not make a customer twice. The
// books of every site hold after each import.
#include "chainfixture.h"

namespace {
using namespace exchangetest;

class CustomerIdentityTest : public ChainTest {
protected:
    void beforeStart() override
    {
        ChainTest::beforeStart();
        // The west branch, store 3 at head office.
        Exec(kDb, "insert or replace into store (id, number, name) values (3, '03', '西门分店')");
        RaiseCounters(kDb);
        Exec(kWestDb, "insert or replace into store (id, number, name) values (1, '001', '总店'), (2, '02', '东门分店'), (3, '03', '西门分店')");
        Exec(kWestDb, "insert into systemset (id, mkey, name, f_value) values (900, '分店导出数据到总部', '本分店标识', '3')");
        RaiseCounters(kWestDb);
    }

    // A wholesale customer added in a site's record editor; its id.
    static qint64 AddCustomer(WireClient& site, const QString& number, const QString& name)
    {
        return site
            .call(QStringLiteral("writeBaseinfo"), { QStringLiteral("批发客户录入"), QStringLiteral("添加"), QString(),
                                                     QStringLiteral("number=^=%1|^|name=^=%2|^|class=^=/批发客户").arg(number, name),
                                                     QStringLiteral("true") })
            .toLongLong();
    }

    // A wholesale sale of one unit of goods 1 on account, audited; its id.
    static QString SellOnAccount(WireClient& site, int store, qint64 customer, double amount)
    {
        const QString sale = Save(site, QStringLiteral("批发单"),
                                  QStringLiteral("chstoreid=^=%1|^|customerid=^=%2|^|cjmoney=^=%3|^|sfmoney=^=0|^|subjectid=^=1")
                                      .arg(store)
                                      .arg(customer)
                                      .arg(amount),
                                  QStringLiteral("goodsid=^=1|^|number=^=1|^|price=^=%1|^|je=^=%1|^|zk=^=1").arg(amount));
        EXPECT_EQ(Post(site, QStringLiteral("批发单"), sale), QStringLiteral("true"));
        return sale;
    }

    // Head office's customers (all of them) read at a branch; its reply.
    QString CustomersTo(const QString& set)
    {
        EXPECT_EQ(LoggedIn()->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "CheckBox1", "RadioButton1" }) }), QStringLiteral("true"));
        Carry();
        return LoggedInOn(set)->call(QStringLiteral("dralldata"));
    }

    // A branch's customers and documents (all of them) read at head office;
    // head office's reply.
    QString FromBranch(const QString& set = kBranchSet)
    {
        EXPECT_EQ(LoggedInOn(set)->call(QStringLiteral("fdtozb"), { BranchChoices({ "CheckBox1", "RadioButton4", "RadioButton2" }) }),
                  QStringLiteral("true"));
        Carry();
        return LoggedIn()->call(QStringLiteral("drfddata"));
    }

    // The customer here of a customer of another site; 0 when there is none.
    static qint64 Here(const QString& db, qint64 site, qint64 id)
    {
        return One(db, "select customerid from customerorigin where siteid=? and sourceid=?", { site, id }).toLongLong();
    }
    static QString NameOf(const QString& db, qint64 id) { return One(db, "select name from customer where id=?", { id }).toString(); }
    static QString NumberOf(const QString& db, qint64 id) { return One(db, "select number from customer where id=?", { id }).toString(); }
    static int Named(const QString& db, const QString& name) { return One(db, "select count(*) from customer where name=?", { name }).toInt(); }
    // Head office's copy of a branch document.
    static qint64 CopyAtHeadOffice(int store, const QString& id)
    {
        return One(kDb, "select checkid from checkorigin where storeid=? and sourceid=?", { store, id }).toLongLong();
    }
    // No identity row names a customer that is gone, and a customer taken
    // in was made at one site.
    static void OneCustomerPerIdentity(const QString& db)
    {
        EXPECT_EQ(One(db, "select count(*) from customerorigin o where not exists (select 1 from customer c where c.id=o.customerid)").toInt(), 0)
            << db.toStdString();
        EXPECT_EQ(One(db, "select count(*) - count(distinct customerid) from customerorigin where matched=0").toInt(), 0) << db.toStdString();
    }
};

TEST_F(CustomerIdentityTest, HeadOfficeRenameArrivesAndPackagesGoOnBothWays)
{
    SendGoods();
    const QString officeBooks = Gaps(kDb);
    const QString branchBooks = Gaps(kBranchDb);
    // 李四 (K002) was at both sites before: matched once by number and name.
    ASSERT_EQ(Here(kBranchDb, 0, 6), 2);

    Exec(kDb, "update customer set name='李思', lxphone='139' where id=6");
    EXPECT_EQ(CustomersTo(kBranchSet), QStringLiteral("true"));
    EXPECT_EQ(One(kBranchDb, "select name || ' ' || number || ' ' || lxphone from customer where id=2").toString(), QStringLiteral("李思 K002 139"));
    EXPECT_EQ(One(kBranchDb, "select count(*) from customer where number='K002'").toInt(), 1);
    EXPECT_EQ(Gaps(kBranchDb), branchBooks);

    // An unrelated cash sale goes to head office, and its customer is head
    // office's 李思.
    const QString sale = Sell(*Branch(), 1, 40);
    EXPECT_EQ(FromBranch(), QStringLiteral("true"));
    EXPECT_EQ(One(kDb, "select customerid from maincheck where id=?", { CopyAtHeadOffice(2, sale) }).toLongLong(), 6);
    EXPECT_EQ(NameOf(kDb, 6), QStringLiteral("李思"));
    EXPECT_EQ(Named(kDb, QStringLiteral("李四")), 0);
    EXPECT_EQ(Gaps(kDb), officeBooks);
    OneCustomerPerIdentity(kDb);
    OneCustomerPerIdentity(kBranchDb);
}

// A branch corrects the name of head office's customer: nothing is refused
// either way; head office keeps its name, the branch its correction until
// head office changes the customer again, which then holds at the branch.
TEST_F(CustomerIdentityTest, BranchCorrectionOfHeadOfficeCustomerStaysThereAndBlocksNothing)
{
    SendGoods();
    const qint64 zhang = Here(kBranchDb, 0, 5);
    ASSERT_NE(zhang, 0);
    Exec(kBranchDb, "update customer set name='张叁' where id=?", { zhang });
    const QString officeBooks = Gaps(kDb);
    const QString branchBooks = Gaps(kBranchDb);
    const QString sale = SellOnAccount(*Branch(), 2, zhang, 90);
    EXPECT_EQ(FromBranch(), QStringLiteral("true"));
    const qint64 copy = CopyAtHeadOffice(2, sale);
    EXPECT_EQ(One(kDb, "select customerid from maincheck where id=?", { copy }).toLongLong(), 5);
    EXPECT_EQ(NameOf(kDb, 5), QStringLiteral("张三"));
    EXPECT_EQ(Gaps(kDb), officeBooks);
    // Audited at head office, the receivable is 张三's.
    const double before = One(kDb, "select ysmoney from customer where id=5").toDouble();
    ASSERT_EQ(Post(*LoggedIn(), QStringLiteral("批发单"), copy), QStringLiteral("true"));
    EXPECT_DOUBLE_EQ(One(kDb, "select ysmoney from customer where id=5").toDouble(), before + 90);
    EXPECT_EQ(Gaps(kDb), officeBooks);

    EXPECT_EQ(CustomersTo(kBranchSet), QStringLiteral("true"));
    EXPECT_EQ(NameOf(kBranchDb, zhang), QStringLiteral("张叁"));
    EXPECT_EQ(Gaps(kBranchDb), branchBooks);

    Exec(kDb, "update customer set name='张三丰' where id=5");
    EXPECT_EQ(CustomersTo(kBranchSet), QStringLiteral("true"));
    EXPECT_EQ(NameOf(kBranchDb, zhang), QStringLiteral("张三丰"));
    EXPECT_EQ(Named(kBranchDb, QStringLiteral("张叁")), 0);
    EXPECT_EQ(Gaps(kBranchDb), branchBooks);
    OneCustomerPerIdentity(kBranchDb);
}

// A branch's customer entered before its first export under the number of
// another head-office customer: two people at head office, the branch's
// under a number of its own; its sale and receivable land on it.
TEST_F(CustomerIdentityTest, BranchCustomerUnderHeadOfficeNumberStaysAPersonOfItsOwn)
{
    SendGoods();
    const qint64 wang = AddCustomer(*Branch(), QStringLiteral("K001"), QStringLiteral("王大"));
    ASSERT_GT(wang, 0);
    Exec(kBranchDb, "update customer set number='K001' where id=?", { wang });
    const QString sale = SellOnAccount(*Branch(), 2, wang, 70);
    const QString officeBooks = Gaps(kDb);
    EXPECT_EQ(FromBranch(), QStringLiteral("true\n客商“王大”的编号“K001”在本店已有，改为“K001-02”。"));
    const qint64 atOffice = Here(kDb, 2, wang);
    ASSERT_NE(atOffice, 0);
    EXPECT_NE(atOffice, 5);
    EXPECT_EQ(NumberOf(kDb, atOffice), QStringLiteral("K001-02"));
    EXPECT_EQ(One(kDb, "select name || ' ' || number from customer where id=5").toString(), QStringLiteral("张三 K001"));
    const qint64 copy = CopyAtHeadOffice(2, sale);
    EXPECT_EQ(One(kDb, "select customerid from maincheck where id=?", { copy }).toLongLong(), atOffice);
    const double zhang = One(kDb, "select ysmoney from customer where id=5").toDouble();
    ASSERT_EQ(Post(*LoggedIn(), QStringLiteral("批发单"), copy), QStringLiteral("true"));
    EXPECT_DOUBLE_EQ(One(kDb, "select ysmoney from customer where id=?", { atOffice }).toDouble(), 70);
    EXPECT_DOUBLE_EQ(One(kDb, "select ysmoney from customer where id=5").toDouble(), zhang);
    EXPECT_EQ(Gaps(kDb), officeBooks);

    // Read again, nothing is added or renumbered; its rename at the branch
    // reaches head office.
    Exec(kBranchDb, "update customer set name='王大大' where id=?", { wang });
    EXPECT_EQ(FromBranch(), QStringLiteral("true"));
    EXPECT_EQ(One(kDb, "select name || ' ' || number from customer where id=?", { atOffice }).toString(), QStringLiteral("王大大 K001-02"));
    EXPECT_EQ(One(kDb, "select count(*) from customer where number like 'K001%'").toInt(), 2);
    EXPECT_EQ(Gaps(kDb), officeBooks);
    OneCustomerPerIdentity(kDb);
}

// A sale's introducer is a customer too: at head office the copy names the
// same person, carried with the branch's new documents like the buyer.
TEST_F(CustomerIdentityTest, ASalesIntroducerIsTheSameCustomerAtHeadOffice)
{
    SendGoods();
    const qint64 buyer = AddCustomer(*Branch(), QStringLiteral("D01"), QStringLiteral("王小"));
    const qint64 introducer = AddCustomer(*Branch(), QStringLiteral("D02"), QStringLiteral("赵介绍"));
    ASSERT_GT(introducer, 0);
    const QString sale = Save(*Branch(), QStringLiteral("批发单"),
                              QStringLiteral("chstoreid=^=2|^|customerid=^=%1|^|jsrid=^=%2|^|cjmoney=^=40|^|sfmoney=^=0|^|subjectid=^=1").arg(buyer).arg(introducer),
                              QStringLiteral("goodsid=^=1|^|number=^=1|^|price=^=40|^|je=^=40|^|zk=^=1"));
    ASSERT_EQ(Post(*Branch(), QStringLiteral("批发单"), sale), QStringLiteral("true"));
    const QString officeBooks = Gaps(kDb);
    // The branch's new documents only: the customers come with them.
    ASSERT_EQ(Branch()->call(QStringLiteral("fdtozb"), { BranchChoices({ "RadioButton1" }) }), QStringLiteral("true"));
    Carry();
    ASSERT_EQ(LoggedIn()->call(QStringLiteral("drfddata")), QStringLiteral("true"));
    const qint64 atOffice = Here(kDb, 2, introducer);
    ASSERT_NE(atOffice, 0);
    EXPECT_EQ(NameOf(kDb, atOffice), QStringLiteral("赵介绍"));
    const qint64 copy = CopyAtHeadOffice(2, sale);
    EXPECT_EQ(One(kDb, "select jsrid from maincheck where id=?", { copy }).toLongLong(), atOffice);
    ASSERT_EQ(Post(*LoggedIn(), QStringLiteral("批发单"), copy), QStringLiteral("true"));
    EXPECT_EQ(Gaps(kDb), officeBooks);
    OneCustomerPerIdentity(kDb);
}

// A branch's customer goes to head office with a sale, on to the other
// branch and back to its maker; head office's customer goes to a branch,
// comes back named by a sale and goes on to the other branch. Each is one
// customer at every site, however often the packages go round.
TEST_F(CustomerIdentityTest, CustomerTravellingTheChainIsOneCustomerAtEverySite)
{
    SendGoods();
    const qint64 wang = AddCustomer(*Branch(), QStringLiteral("D01"), QStringLiteral("王小"));
    SellOnAccount(*Branch(), 2, wang, 50);
    Sell(*Branch(), 1, 30); // to K002 李四
    SellOnAccount(*Branch(), 2, Here(kBranchDb, 0, 5), 20);
    QHash<QString, QString> books;
    for (const QString& db : { kDb, kBranchDb, kWestDb })
        books.insert(db, Gaps(db));
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(FromBranch(), QStringLiteral("true"));
        EXPECT_EQ(CustomersTo(kWestSet), QStringLiteral("true"));
        EXPECT_EQ(CustomersTo(kBranchSet), QStringLiteral("true"));
        EXPECT_EQ(FromBranch(kWestSet), QStringLiteral("true"));
        for (const QString& db : { kDb, kBranchDb, kWestDb }) {
            EXPECT_EQ(Named(db, QStringLiteral("王小")), 1) << db.toStdString();
            EXPECT_EQ(Named(db, QStringLiteral("张三")), 1) << db.toStdString();
            EXPECT_EQ(Named(db, QStringLiteral("李四")), 1) << db.toStdString();
            EXPECT_EQ(Gaps(db), books.value(db)) << db.toStdString();
            OneCustomerPerIdentity(db);
        }
    }
    // The branch's own customer is its own there, known by its identity at
    // the other sites.
    EXPECT_EQ(One(kBranchDb, "select count(*) from customerorigin where customerid=?", { wang }).toInt(), 0);
    const qint64 atOffice = Here(kDb, 2, wang);
    EXPECT_EQ(NameOf(kDb, atOffice), QStringLiteral("王小"));
    EXPECT_EQ(NameOf(kWestDb, Here(kWestDb, 2, wang)), QStringLiteral("王小"));
    // Head office's 张三 at the west branch is head office's 5.
    EXPECT_EQ(NameOf(kWestDb, Here(kWestDb, 0, 5)), QStringLiteral("张三"));
    // A rename at its maker reaches both other sites through head office.
    Exec(kBranchDb, "update customer set name='王晓' where id=?", { wang });
    EXPECT_EQ(FromBranch(), QStringLiteral("true"));
    EXPECT_EQ(CustomersTo(kWestSet), QStringLiteral("true"));
    EXPECT_EQ(NameOf(kDb, atOffice), QStringLiteral("王晓"));
    EXPECT_EQ(NameOf(kWestDb, Here(kWestDb, 2, wang)), QStringLiteral("王晓"));
}

// Restores of either end around a customer's journey make no customer twice.
TEST_F(CustomerIdentityTest, RestoresMakeNoCustomerTwice)
{
    SendGoods();
    const QString officeBackup = BackUp(*LoggedIn(), QStringLiteral("office"));
    const QString branchBackup = BackUp(*Branch(), QStringLiteral("branch"));
    const qint64 wang = AddCustomer(*Branch(), QStringLiteral("D01"), QStringLiteral("王小"));
    SellOnAccount(*Branch(), 2, wang, 50);
    EXPECT_EQ(FromBranch(), QStringLiteral("true"));
    Exec(kDb, "insert into customer (id, number, name, class) values (900, 'K040', '赵六', '/批发客户')");
    RaiseCounters(kDb);
    EXPECT_EQ(CustomersTo(kBranchSet), QStringLiteral("true"));
    ASSERT_EQ(Named(kBranchDb, QStringLiteral("赵六")), 1);

    // Head office goes back to before the branch's customer came; the
    // branch's next package brings it once, and gives head office back its
    // own 赵六 under its id.
    EXPECT_EQ(LoggedIn()->call(QStringLiteral("restore"), { officeBackup }), QStringLiteral("true"));
    ASSERT_EQ(Named(kDb, QStringLiteral("王小")), 0);
    EXPECT_EQ(FromBranch(), QStringLiteral("true\n客户“K040 赵六”本处恢复数据后已没有，已按分店的数据重新录入（标识900）。"));
    EXPECT_EQ(FromBranch(), QStringLiteral("true"));
    EXPECT_EQ(Named(kDb, QStringLiteral("王小")), 1);
    EXPECT_EQ(NameOf(kDb, 900), QStringLiteral("赵六"));
    OneCustomerPerIdentity(kDb);

    // The branch goes back to before head office's 赵六 came (its own 王小
    // goes with it): head office's next package brings 赵六 once and does
    // not give the branch a second 王小.
    EXPECT_EQ(Branch()->call(QStringLiteral("restore"), { branchBackup }), QStringLiteral("true"));
    Exec(kDb, "insert into customer (id, number, name, class) select max(id) + 1, 'K041', '赵七', '/批发客户' from customer");
    RaiseCounters(kDb);
    const QString branchBooks = Gaps(kBranchDb);
    EXPECT_EQ(CustomersTo(kBranchSet), QStringLiteral("true"));
    EXPECT_EQ(CustomersTo(kBranchSet), QStringLiteral("true"));
    for (const char* name : { "赵六", "赵七", "张三", "李四" })
        EXPECT_EQ(Named(kBranchDb, QString::fromUtf8(name)), 1) << name;
    EXPECT_EQ(Named(kBranchDb, QStringLiteral("王小")), 1);
    EXPECT_EQ(Gaps(kBranchDb), branchBooks);
    OneCustomerPerIdentity(kBranchDb);
}

// A package made before customers carried their identities: a customer of
// the same number and name is the one here, one of the same number and
// another name a customer of its own; nothing is refused.
TEST_F(CustomerIdentityTest, OlderPackageMatchesByNumberAndNameOnly)
{
    Exec(kDb, "update customer set name='李肆' where id=6");
    ASSERT_EQ(LoggedIn()->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "CheckBox1", "RadioButton1" }) }), QStringLiteral("true"));
    Keep(QStringLiteral("older"));
    QFile::remove(m_dir.filePath(QStringLiteral("older/customerorigin.db")));
    Unseal(m_dir.filePath(QStringLiteral("older")));
    Bring(QStringLiteral("older"));
    const QString books = Gaps(kBranchDb);
    EXPECT_EQ(Branch()->call(QStringLiteral("dralldata")), QStringLiteral("true\n客商“李肆”的编号“K002”在本店已有，改为“K002-总部”。"));
    EXPECT_EQ(NameOf(kBranchDb, 2), QStringLiteral("李四"));
    EXPECT_EQ(One(kBranchDb, "select number from customer where name='李肆'").toString(), QStringLiteral("K002-总部"));
    EXPECT_EQ(Named(kBranchDb, QStringLiteral("张三")), 1);
    EXPECT_EQ(Gaps(kBranchDb), books);
    EXPECT_EQ(One(kBranchDb, "select count(*) from customerorigin").toInt(), 0);
}

// 李四 (K002) was at all three sites before customers kept identities.
// Matched at each site by number and name, in whichever order packages go,
// it stays one customer everywhere, and head office's rename reaches both
// branches.
TEST_F(CustomerIdentityTest, CustomerMergedByNumberBeforeStaysOneWhateverTheOrder)
{
    EXPECT_EQ(CustomersTo(kWestSet), QStringLiteral("true"));
    EXPECT_EQ(FromBranch(), QStringLiteral("true"));
    EXPECT_EQ(CustomersTo(kWestSet), QStringLiteral("true"));
    EXPECT_EQ(FromBranch(kWestSet), QStringLiteral("true"));
    EXPECT_EQ(CustomersTo(kBranchSet), QStringLiteral("true"));
    EXPECT_EQ(FromBranch(), QStringLiteral("true"));
    Exec(kDb, "update customer set name='李思' where id=6");
    EXPECT_EQ(CustomersTo(kWestSet), QStringLiteral("true"));
    EXPECT_EQ(CustomersTo(kBranchSet), QStringLiteral("true"));
    EXPECT_EQ(FromBranch(kWestSet), QStringLiteral("true"));
    EXPECT_EQ(FromBranch(), QStringLiteral("true"));
    for (const QString& db : { kDb, kBranchDb, kWestDb }) {
        EXPECT_EQ(One(db, "select group_concat(name) from customer where number like 'K002%'").toString(), QStringLiteral("李思"))
            << db.toStdString();
        OneCustomerPerIdentity(db);
    }
}

// The branch's own 李四 was matched with head office's when head office's
// customers first came; renamed at the branch since, it still reaches head
// office as head office's 李四 with the branch's sale, not as a new customer.
TEST_F(CustomerIdentityTest, BranchCustomerMatchedWithHeadOfficesStaysThatOneAfterARename)
{
    SendGoods();
    ASSERT_EQ(Here(kBranchDb, 0, 6), 2);
    Exec(kBranchDb, "update customer set name='李四娘' where id=2");
    const QString books = Gaps(kDb);
    const QString sale = Sell(*Branch(), 1, 40);
    EXPECT_EQ(FromBranch(), QStringLiteral("true"));
    EXPECT_EQ(One(kDb, "select customerid from maincheck where id=?", { CopyAtHeadOffice(2, sale) }).toLongLong(), 6);
    EXPECT_EQ(One(kDb, "select group_concat(name) from customer where number like 'K002%'").toString(), QStringLiteral("李四"));
    EXPECT_EQ(Gaps(kDb), books);
    OneCustomerPerIdentity(kDb);
}

// An account set made before customers kept their identities backs up,
// sends and takes packages, and keeps the identities from then on.
TEST_F(CustomerIdentityTest, SetMadeBeforeIdentitiesBacksUpAndExchanges)
{
    for (const QString& db : { kDb, kBranchDb })
        Exec(db, "drop table customerorigin");
    EXPECT_EQ(Branch()->call(QStringLiteral("backup")), QStringLiteral("true"));
    EXPECT_TRUE(QFile::exists(QDir(Outtemp()).filePath(QStringLiteral("customerorigin.db"))));
    Carry();
    EXPECT_EQ(FromBranch(), QStringLiteral("true"));
    EXPECT_EQ(CustomersTo(kBranchSet), QStringLiteral("true"));
    EXPECT_EQ(Here(kBranchDb, 0, 5), One(kBranchDb, "select id from customer where number='K001'").toLongLong());
    EXPECT_EQ(One(kDb, "select count(*) from customer where number like 'K002%'").toInt(), 1);
}

// A backup made before customers kept their identities restores whole: the
// customers it brings back keep theirs, those it takes away go with them,
// and head office's next package makes no customer twice.
TEST_F(CustomerIdentityTest, RestoreOfABackupMadeBeforeIdentitiesKeepsThoseOfItsCustomers)
{
    SendGoods();
    const QString backup = BackUp(*Branch(), QStringLiteral("before"));
    ASSERT_TRUE(QFile::remove(QDir(backup).filePath(QStringLiteral("customerorigin.db"))));
    const QString rows = One(kBranchDb, "select group_concat(siteid || ':' || sourceid || ':' || customerid) from customerorigin").toString();
    Exec(kDb, "insert into customer (id, number, name, class) values (900, 'K900', '赵六', '/批发客户')");
    RaiseCounters(kDb);
    EXPECT_EQ(CustomersTo(kBranchSet), QStringLiteral("true"));
    ASSERT_NE(Here(kBranchDb, 0, 900), 0);

    EXPECT_EQ(Branch()->call(QStringLiteral("restore"), { backup }), QStringLiteral("true"));
    EXPECT_EQ(One(kBranchDb, "select group_concat(siteid || ':' || sourceid || ':' || customerid) from customerorigin").toString(), rows);
    const QString books = Gaps(kBranchDb);
    EXPECT_EQ(CustomersTo(kBranchSet), QStringLiteral("true"));
    for (const char* name : { "赵六", "张三", "李四" })
        EXPECT_EQ(Named(kBranchDb, QString::fromUtf8(name)), 1) << name;
    EXPECT_EQ(Gaps(kBranchDb), books);
    OneCustomerPerIdentity(kBranchDb);
}

} // namespace
