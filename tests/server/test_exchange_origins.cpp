// Which documents an import takes: a document is known by the site it came
// from and its id there, never by its figures. Three branches whose numbers
// all count from 1, packages applied twice, packages that do not name their
// branch, and documents that travel to a site and back.
#include "exchangefixture.h"

namespace {
using namespace exchangetest;

struct BranchSite {
    const char* set;
    const char* db;
    int store;
    const char* storeNumber;
};

const BranchSite kBranches[] = {
    { "分店帐套", "branch", 2, "02" },
    { "西门分店帐套", "branch3", 3, "03" },
    { "南门分店帐套", "branch4", 4, "04" },
};

class OriginTest : public ExchangeTest {
protected:
    void beforeStart() override
    {
        ExchangeTest::beforeStart();
        const QString stores = QStringLiteral("insert or replace into store (id, number, name) values "
                                              "(1, '001', '总店'), (2, '02', '东门分店'), (3, '03', '西门分店'), (4, '04', '南门分店')");
        Exec(kDb, stores);
        // The head office's own documents, numbered from 1 as shipped.
        AddDocument(kDb, 4, "000001", "零售单", 0, "true", "false", 80, "2024-03-01");
        AddDocument(kDb, 5, "000002", "零售单", 0, "true", "false", 50, "2024-03-02");
        Exec(kDb, "update systemset set f_value='2' where mkey='自动编号配置' and name='单据自动编号当前号码'");
        RaiseCounters(kDb);
        for (const BranchSite& b : kBranches) {
            const QString db = QString::fromUtf8(b.db);
            if (db != kBranchDb)
                AddSet(QString::fromUtf8(b.set), db);
            Exec(db, stores);
            Exec(db, "insert into systemset (id, mkey, name, f_value) values (900, '分店导出数据到总部', '本分店标识', ?)", { b.store });
            // Every branch counts from 1 too, with the head office's dates
            // and amounts; the reversed one stays at home.
            AddDocument(db, 1, "000001", "零售单", 0, "true", "false", 80, "2024-03-01");
            AddDocument(db, 2, "000002", "零售单", 0, "true", "false", 50, "2024-03-02");
            AddDocument(db, 3, "000003", "零售单", 0, "true", "false", 80, "2024-03-01");
            AddDocument(db, 4, "000004", "批发单", 0, "true", "false", 30, "2024-03-03");
            AddDocument(db, 5, "000005", "零售单", 0, "true", "true", 80, "2024-03-01");
            // Each branch's documents keep goods in its own store.
            Exec(db, "update maincheck set description=?, chstoreid=?", { QString::fromUtf8(b.set), b.store });
            RaiseCounters(db);
        }
    }

    static void ReadWrite(const QString& path, const QString& sql)
    {
        const QString name = QStringLiteral("readwrite");
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            d.setDatabaseName(path);
            ASSERT_TRUE(d.open());
            QSqlQuery q(d);
            EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        }
        QSqlDatabase::removeDatabase(name);
    }

    std::unique_ptr<WireClient> BranchOf(const BranchSite& b)
    {
        return LoggedInOn(QString::fromUtf8(b.set));
    }

    // The branch's package of every document, carried to intemp.
    void PackageOf(const BranchSite& b)
    {
        ASSERT_EQ(BranchOf(b)->call(QStringLiteral("fdtozb"), { BranchChoices({ "RadioButton2" }) }), QStringLiteral("true"));
        Carry();
    }

    // The head office's documents that came from a branch, by number, with
    // their lines.
    static QString ArrivedFrom(const BranchSite& b)
    {
        return One(kDb, "select group_concat(number || ':' || djtype || ':' || ifcheck || ':' || "
                        "(select count(*) from detailcheck d where d.checkid=m.id), ',') from (select * from maincheck where description=? order by id) m",
                   { QString::fromUtf8(b.set) })
            .toString();
    }
};

TEST_F(OriginTest, ThreeBranchesCountingFromOneLoseNothing)
{
    auto office = LoggedIn();
    struct Case {
        QString reply;
        QString arrived;
    };
    // The first branch's free numbers stay; every number another document
    // holds gets the branch's store number, and the reply lists it.
    const Case cases[] = {
        { "true\n000001 → 000001-02\n000002 → 000002-02",
          "000001-02:零售单:false:2,000002-02:零售单:false:2,000003:零售单:false:2,000004:批发单:false:2" },
        { "true\n000001 → 000001-03\n000002 → 000002-03\n000003 → 000003-03\n000004 → 000004-03",
          "000001-03:零售单:false:2,000002-03:零售单:false:2,000003-03:零售单:false:2,000004-03:批发单:false:2" },
        { "true\n000001 → 000001-04\n000002 → 000002-04\n000003 → 000003-04\n000004 → 000004-04",
          "000001-04:零售单:false:2,000002-04:零售单:false:2,000003-04:零售单:false:2,000004-04:批发单:false:2" },
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(kBranches[i].set);
        PackageOf(kBranches[i]);
        EXPECT_EQ(office->call(QStringLiteral("drfddata")), cases[i].reply);
        EXPECT_EQ(ArrivedFrom(kBranches[i]), cases[i].arrived);
    }
    // The head office's own documents are untouched.
    EXPECT_EQ(One(kDb, "select group_concat(number || ':' || ifcheck) from (select * from maincheck where id in (4, 5) order by id)").toString(),
              "000001:true,000002:true");

    // The last package again adds nothing.
    const QString once = SetOf(kDb) + TableText(BusinessDbPath(kDb), QStringLiteral("checkorigin"));
    EXPECT_EQ(office->call(QStringLiteral("drfddata")), QStringLiteral("true"));
    EXPECT_EQ(SetOf(kDb) + TableText(BusinessDbPath(kDb), QStringLiteral("checkorigin")), once);

    // The head office's own numbering passes over the numbers the first
    // branch's documents brought.
    const QString id = office->call(QStringLiteral("writecheckinfo"),
                                    { QStringLiteral("零售单录入"), QStringLiteral("添加"), QString(),
                                      QStringLiteral("customerid=^=0|^|ifcheck=^=false|^|sfmoney=^=10|^|subjectid=^=0"),
                                      QStringLiteral("goodsid=^=1|^|number=^=1|^|je=^=10"), QStringLiteral("true"), QStringLiteral("false") });
    ASSERT_NE(id, QStringLiteral("false"));
    EXPECT_EQ(One(kDb, "select number from maincheck where id=?", { id }).toString(), "000005");
    EXPECT_EQ(One(kDb, "select count(*) from maincheck where number='000005'").toInt(), 1);
}

TEST_F(OriginTest, PackageThatDoesNotNameItsBranchIsRefusedWhole)
{
    // A new customer and a record in the package too, so that a partial
    // import would show.
    Exec("branch", "insert into customer (id, number, name) values (3, 'B901', '赵六')");
    Exec("branch", "insert into customerbl (id, customerid, number, name, jcrq) values (1, 3, 'B901', '赵六', '2024-03-05')");
    RaiseCounters("branch");
    struct Case {
        const char* what;
        const char* atBranch; // run before the export
    };
    const Case cases[] = {
        { "no branch row", "delete from systemset where name='本分店标识'" },
        { "a store the head office does not have", "update systemset set f_value='99' where name='本分店标识'" },
        { "not a store id", "update systemset set f_value='东门' where name='本分店标识'" },
    };
    auto office = LoggedIn();
    const QString before = SetOf(kDb);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Exec("branch", "delete from systemset where name='本分店标识'");
        Exec("branch", "insert into systemset (id, mkey, name, f_value) values (900, '分店导出数据到总部', '本分店标识', '2')");
        Exec("branch", QString::fromUtf8(c.atBranch));
        ASSERT_EQ(BranchOf(kBranches[0])->call(QStringLiteral("fdtozb"),
                                               { BranchChoices({ "CheckBox1", "RadioButton4", "CheckBox6", "RadioButton12", "RadioButton2" }) }),
                  QStringLiteral("true"));
        Carry();
        EXPECT_EQ(office->call(QStringLiteral("drfddata")),
                  QStringLiteral("此数据包没有注明是哪个分店导出的（或注明的分店在总部不存在），请分店选择本分店的全名后重新导出数据。"));
        EXPECT_EQ(SetOf(kDb), before);
    }
}

TEST_F(OriginTest, DocumentsThatTravelThereAndBackArriveOnce)
{
    const BranchSite& east = kBranches[0];
    // The head office sends its documents: at the branch its 000001 meets
    // the branch's own 000001 and arrives under another number.
    auto office = LoggedIn();
    ASSERT_EQ(office->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "CheckBox1", "RadioButton1", "RadioButton10" }) }), QStringLiteral("true"));
    Carry();
    auto branch = BranchOf(east);
    EXPECT_EQ(branch->call(QStringLiteral("dralldata")), QStringLiteral("true\n000001 → 000001-总部\n000002 → 000002-总部"));
    EXPECT_EQ(One("branch", "select group_concat(number, ',') from (select number from maincheck where description='单据备注' order by number)").toString(),
              "000001-总部,000002-总部,HX1,HX2");

    // The branch sends everything back: the head office's own documents do
    // not come again, the branch's own arrive.
    PackageOf(east);
    EXPECT_EQ(office->call(QStringLiteral("drfddata")), QStringLiteral("true\n000001 → 000001-02\n000002 → 000002-02"));
    EXPECT_EQ(One(kDb, "select count(*) from maincheck").toInt(), 5 + 4);
    EXPECT_EQ(One(kDb, "select count(*) from maincheck where description='单据备注'").toInt(), 5);

    // And once more to the branch: its own documents, now also at the head
    // office, do not come back to it; the branch only keeps the newer
    // package's stamp and how far head office holds its documents.
    const QString stamp = QStringLiteral("select f_value from systemset where mkey='导入总部的数据' and name='数据包序号'");
    EXPECT_EQ(One("branch", stamp).toString(), "1");
    const QString made = One("branch", "select f_param from systemset where mkey='导入总部的数据' and name='数据包序号'").toString();
    const QString branchBefore = SetOf("branch");
    const QString firstHeld = One("branch", "select f_value from systemset where mkey='导入总部的数据' and name='本店已收到的总部单据'").toString();
    const QString settingsCounter = One("branch", "select f_value from systemset where mkey='标识' and name='systemset'").toString();
    ASSERT_EQ(office->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "CheckBox1", "RadioButton1", "RadioButton10" }) }), QStringLiteral("true"));
    // (Its package of every document carries its own only: no origins.)
    EXPECT_FALSE(QFileInfo::exists(QDir(Outtemp()).filePath("checkorigin.db")));
    Carry();
    EXPECT_EQ(branch->call(QStringLiteral("dralldata")), QStringLiteral("true"));
    EXPECT_EQ(One("branch", stamp).toString(), "2");
    Exec("branch", "update systemset set f_value='1', f_param=? where mkey='导入总部的数据' and name='数据包序号'", { made });
    // Head office now holds the branch's documents up to its 5th.
    EXPECT_EQ(One("branch", "select f_value from systemset where mkey='分店导出数据到总部' and name='总部已收到的单据'").toString(), "5");
    Exec("branch", "update systemset set f_value='0' where mkey='分店导出数据到总部' and name='总部已收到的单据'");
    // And it holds head office's documents up to head office's last own.
    const QString heldOfOffice = QStringLiteral("select f_value from systemset where mkey='导入总部的数据' and name='本店已收到的总部单据'");
    EXPECT_EQ(One("branch", heldOfOffice).toString(),
              One(kDb, "select max(id) from maincheck m where not exists (select 1 from checkorigin o where o.checkid=m.id and o.storeid>=0)").toString());
    Exec("branch", "update systemset set f_value=? where mkey='导入总部的数据' and name='本店已收到的总部单据'", { firstHeld });
    // And which set head office takes under its store: this branch's.
    EXPECT_EQ(One("branch", "select f_value from systemset where mkey='导入总部的数据' and name='分店2的标识码'").toString(),
              One("branch", "select f_value from systemset where mkey='连锁' and name='本分店标识码'").toString());
    Exec("branch", "delete from systemset where mkey='导入总部的数据' and name='分店2的标识码'");
    // And the site number head office keeps for it: its own.
    EXPECT_EQ(One("branch", "select f_value from systemset where mkey='导入总部的数据' and name='分店2的标识段'").toString(),
              One("branch", "select f_value from systemset where mkey='连锁' and name='本分店标识段'").toString());
    Exec("branch", "delete from systemset where mkey='导入总部的数据' and name='分店2的标识段'");
    Exec("branch", "update systemset set f_value=? where mkey='标识' and name='systemset'", { settingsCounter });
    EXPECT_EQ(SetOf("branch"), branchBefore);
}

TEST_F(OriginTest, DocumentsARestoreTookAwayComeAgain)
{
    // A backup of the head office before the branch's documents arrive.
    auto office = LoggedIn();
    ASSERT_EQ(office->call(QStringLiteral("backup")), QStringLiteral("true"));
    const QString saved = m_dir.filePath(QStringLiteral("backup/saved"));
    ASSERT_TRUE(QDir().mkpath(saved));
    for (const QString& name : QDir(Outtemp()).entryList(QDir::Files))
        ASSERT_TRUE(QFile::rename(QDir(Outtemp()).filePath(name), QDir(saved).filePath(name)));
    PackageOf(kBranches[0]);
    ASSERT_EQ(office->call(QStringLiteral("drfddata")), QStringLiteral("true\n000001 → 000001-02\n000002 → 000002-02"));

    // Restored to before the import, the head office saves a document of
    // its own, which never takes an id the replaced set had given (the
    // first imported one's among them); the package applied again still
    // brings every document.
    const qint64 firstImported = One(kDb, "select min(id) from maincheck where description=?", { QString::fromUtf8(kBranches[0].set) }).toLongLong();
    ASSERT_EQ(office->call(QStringLiteral("restore"), { saved }), QStringLiteral("true"));
    EXPECT_EQ(ArrivedFrom(kBranches[0]), QString());
    const QString id = office->call(QStringLiteral("writecheckinfo"),
                                    { QStringLiteral("零售单录入"), QStringLiteral("添加"), QString(),
                                      QStringLiteral("customerid=^=0|^|ifcheck=^=false|^|sfmoney=^=10|^|subjectid=^=0"),
                                      QStringLiteral("goodsid=^=1|^|number=^=1|^|je=^=10"), QStringLiteral("true"), QStringLiteral("false") });
    ASSERT_GT(id.toLongLong(), firstImported);
    EXPECT_EQ(office->call(QStringLiteral("drfddata")), QStringLiteral("true\n000001 → 000001-02\n000002 → 000002-02\n000003 → 000003-02"));
    EXPECT_EQ(ArrivedFrom(kBranches[0]), "000001-02:零售单:false:2,000002-02:零售单:false:2,000003-02:零售单:false:2,000004:批发单:false:2");

    // An account-set file made before the record of imported documents
    // existed is still restored; what the exchange knows stays (no origin
    // names a document the set holds, so the documents come again).
    const QString older = m_dir.filePath(QStringLiteral("backup/older.db"));
    ASSERT_TRUE(QFile::copy(TemplatePath(), older));
    ReadWrite(older, "drop table checkorigin");
    ASSERT_EQ(office->call(QStringLiteral("restore"), { older }), QStringLiteral("true"));
    EXPECT_EQ(One(kDb, "select count(*) from maincheck").toInt(), 0);
    EXPECT_EQ(One(kDb, "select group_concat(storeid || ':' || checkid) from checkorigin where storeid<0").toString(), "-1:0");
    EXPECT_EQ(One(kDb, "select count(*) from checkorigin where storeid>=0").toInt(), 4);
    EXPECT_EQ(One(kDb, "select count(*) from checkorigin o join maincheck m on m.id=o.checkid").toInt(), 0);
}

TEST_F(OriginTest, CopiesTakenInBeforeOriginsWereKeptAreKnownByTheirFigures)
{
    // An account set made before it kept origins: an earlier import took in
    // the east branch's 000003 and 000004 under their numbers.
    Exec(kDb, "drop table checkorigin");
    Exec(kDb, "update maincheck set sfmoney=sfmoney+1 where id in (4, 5)");
    AddDocument(kDb, 6, "000003", "零售单", 0, "true", "false", 80, "2024-03-01");
    AddDocument(kDb, 7, "000004", "批发单", 0, "false", "false", 30, "2024-03-03");
    RaiseCounters(kDb);
    PackageOf(kBranches[0]);
    auto office = LoggedIn();
    EXPECT_EQ(office->call(QStringLiteral("drfddata")), QStringLiteral("true\n000001 → 000001-02\n000002 → 000002-02"));
    EXPECT_EQ(One(kDb, "select count(*) from maincheck where number like '000003%' or number like '000004%'").toInt(), 2);
    EXPECT_EQ(One(kDb, "select group_concat(storeid || ':' || sourceid || ':' || checkid) from (select * from checkorigin order by storeid, sourceid)").toString(),
              "-1:0:7,2:1:8,2:2:9,2:3:6,2:4:7");
    const QString once = SetOf(kDb);
    EXPECT_EQ(office->call(QStringLiteral("drfddata")), QStringLiteral("true"));
    EXPECT_EQ(SetOf(kDb), once);
}

} // namespace
