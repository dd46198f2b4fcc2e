// A restore brings back the account set exactly as one backup held it: every
// table of the set, from the files of that backup only, and only while no
// other client works in the set. The books are checked after each restore.
#include "bookinvariants.h"
#include "maintenancefixture.h"

#include "users/setusers.h"
#include "maintenance/tablefiles.h"

#include <QDeadlineTimer>

namespace {

class RestoreWholeTest : public MaintenanceFixture {
protected:
    void beforeStart() override
    {
        MaintenanceFixture::beforeStart();
        Exec(kDb, QStringLiteral("insert or replace into store (id, name) values (1, '总店')"));
        for (int g = 1; g <= 2; ++g)
            Exec(kDb, QStringLiteral("insert into goods (id, name, class, jhprice) values (?, ?, '/其它', 100)"), { g, QStringLiteral("商品%1").arg(g) });
        Exec(kDb, QStringLiteral("update systemset set f_value='10' where mkey='标识' and name in ('store','goods','storegoods')"));
        PastOpeningStage(kDb);
    }

    // The opening stock of goods g in store 1, booked on 库存商品 against
    // 期初资本 as an opening balance would be.
    static void OpeningStock()
    {
        for (int g = 1; g <= 2; ++g)
            Exec(kDb, QStringLiteral("insert into storegoods (id, storeid, goodsid, qckcnumber, qckcmoney, kcnumber, kcmoney) values (?, 1, ?, 10, 1000, 10, 1000)"),
                 { g, g });
        Exec(kDb, QStringLiteral("update subject set qcmoney=2000, ljmoney=2000 where name in ('库存商品', '期初资本')"));
    }

    // Every rule of the books at once, on a connection of the test's own.
    static QStringList BookFaults()
    {
        QStringList faults;
        Direct(kDb, [&](QSqlDatabase& d) { faults = books::LedgerFaults(d) + books::StockFaults(d) + books::NumberingFaults(d) + books::IntegrityFaults(d); });
        return faults;
    }

    static QString WholeSetText()
    {
        QString out;
        for (const char* t : { "customerbz", "customersw", "workmb" })
            out += QString::fromUtf8(t) + QLatin1Char('\n') + TableText(BusinessDbPath(kDb), QString::fromUtf8(t));
        return SetText() + out;
    }

    // Waits until the sessions on the set are the ones the test still holds.
    static void WaitForSessions(int count)
    {
        QDeadlineTimer deadline(30000);
        while (SetUsers::Count(kDb) != count && !deadline.hasExpired())
            QThread::msleep(10);
        ASSERT_EQ(SetUsers::Count(kDb), count);
    }
};

TEST_F(RestoreWholeTest, EveryTableOfTheSetComesBack)
{
    OpeningStock();
    auto client = LoggedIn();
    ASSERT_NE(Sell(*client, 1, 150), QStringLiteral("false"));
    ASSERT_EQ(BookFaults(), QStringList());
    ASSERT_EQ(client->call(QStringLiteral("backup")), QStringLiteral("true"));
    const QString atBackup = WholeSetText();

    // After the backup: a customer with her fitting note, her affair and a
    // template.
    const QString customer = client->call(QStringLiteral("writeBaseinfo"),
                                          { QStringLiteral("零售客户录入"), QStringLiteral("添加"), QString(), QStringLiteral("name=^=王后来|^|class=^=/零售客户"),
                                            QStringLiteral("true") });
    ASSERT_NE(customer, QStringLiteral("false"));
    Exec(kDb, QStringLiteral("insert into customerbz (id, customerid, class, content) values (1, ?, '配镜记录', '王后来 右-3.00 左-2.75')"), { customer });
    Exec(kDb, QStringLiteral("insert into customersw (id, customerid, txnr) values (1, ?, '王后来取镜')"), { customer });
    Exec(kDb, QStringLiteral("insert into workmb (id, number, content) values (1, 'M1', '取镜提醒')"));
    ASSERT_NE(Sell(*client, 2, 80), QStringLiteral("false"));

    EXPECT_EQ(client->call(QStringLiteral("restore"), { QStringLiteral("outtemp") }), QStringLiteral("true"));
    EXPECT_EQ(WithoutCounters(WholeSetText()), WithoutCounters(atBackup));
    EXPECT_EQ(BookFaults(), QStringList());

    // The next customer takes an id never given before, and nothing of the
    // customer the restore took away.
    const QString next = client->call(QStringLiteral("writeBaseinfo"),
                                      { QStringLiteral("零售客户录入"), QStringLiteral("添加"), QString(), QStringLiteral("name=^=李新客|^|class=^=/零售客户"),
                                        QStringLiteral("true") });
    EXPECT_GT(next.toLongLong(), customer.toLongLong());
    EXPECT_EQ(One(kDb, QStringLiteral("select count(*) from customerbz where customerid=?"), { next }).toInt(), 0);
    EXPECT_EQ(One(kDb, QStringLiteral("select count(*) from customersw where customerid=?"), { next }).toInt(), 0);
}

TEST_F(RestoreWholeTest, FilesOfTwoWritersAreRefusedAndChangeNothing)
{
    OpeningStock();
    auto client = LoggedIn();
    ASSERT_EQ(client->call(QStringLiteral("backup")), QStringLiteral("true"));
    const QString atBackup = WholeSetText();
    ASSERT_NE(Sell(*client, 1, 300), QStringLiteral("false"));
    ASSERT_NE(Sell(*client, 2, 100), QStringLiteral("false"));
    ASSERT_EQ(BookFaults(), QStringList());
    QString now = WholeSetText();

    // Files of another writer into the same folder: a later backup's, and
    // files with no backup's mark at all (as an exchange package writes).
    const QString mixedLater = QDir(Backup()).filePath(QStringLiteral("later"));
    const QString mixedPackage = QDir(Backup()).filePath(QStringLiteral("package"));
    for (const QString& folder : { mixedLater, mixedPackage }) {
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const QString& name : QDir(Outtemp()).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(QDir(Outtemp()).filePath(name), QDir(folder).filePath(name)));
    }
    ASSERT_EQ(client->call(QStringLiteral("backup")), QStringLiteral("true"));
    // A head office's backup first notes how far its records and documents go.
    now = WholeSetText();
    for (const char* table : { "subchange.db", "storegoods.db" }) {
        const QString later = QDir(mixedLater).filePath(QString::fromUtf8(table));
        ASSERT_TRUE(QFile::remove(later));
        ASSERT_TRUE(QFile::copy(QDir(Outtemp()).filePath(QString::fromUtf8(table)), later));
    }
    for (const char* table : { "subject", "storegoods" }) {
        const QString file = QDir(mixedPackage).filePath(QString::fromUtf8(table) + QStringLiteral(".db"));
        ASSERT_TRUE(QFile::remove(file));
        Direct(kDb, [&](QSqlDatabase& d) { WriteTableFile(d, QString::fromUtf8(table), mixedPackage); });
    }

    for (const QString& folder : { mixedLater, mixedPackage }) {
        const QString reply = client->call(QStringLiteral("restore"), { folder });
        EXPECT_TRUE(reply.contains(QStringLiteral("不是同一次备份"))) << reply.toStdString();
        EXPECT_EQ(WholeSetText(), now) << "nothing changed";
        EXPECT_EQ(BookFaults(), QStringList());
    }
    // The files of one backup still restore.
    const QString reply = client->call(QStringLiteral("restore"), { QStringLiteral("outtemp") });
    EXPECT_EQ(reply, QStringLiteral("true"));
    EXPECT_EQ(BookFaults(), QStringList());
    EXPECT_NE(WholeSetText(), atBackup) << "the second backup, after the sales";
}

TEST_F(RestoreWholeTest, RefusedWhileAnotherClerkWorksInTheSet)
{
    OpeningStock();
    auto owner = LoggedIn();
    ASSERT_EQ(owner->call(QStringLiteral("backup")), QStringLiteral("true"));
    {
        auto clerk = LoggedIn();
        ASSERT_NE(Sell(*clerk, 1, 300), QStringLiteral("false"));
        const QString now = WholeSetText();
        EXPECT_EQ(owner->call(QStringLiteral("restore"), { QStringLiteral("outtemp") }),
                  QStringLiteral("有1个客户端正在使用此帐套（用户：超级用户），请让这些客户端先退出系统，再恢复数据。"));
        EXPECT_EQ(WholeSetText(), now);
        EXPECT_NE(Sell(*clerk, 2, 25), QStringLiteral("false")) << "the clerk goes on";
        EXPECT_EQ(BookFaults(), QStringList());
    }
    ASSERT_NO_FATAL_FAILURE(WaitForSessions(1));
    EXPECT_EQ(owner->call(QStringLiteral("restore"), { QStringLiteral("outtemp") }), QStringLiteral("true"));
    EXPECT_EQ(One(kDb, QStringLiteral("select count(*) from maincheck")).toInt(), 0);
    EXPECT_EQ(BookFaults(), QStringList());

    EXPECT_EQ(BookFaults(), QStringList());
}

TEST_F(RestoreWholeTest, AClientThatHasNotLoggedInHoldsNothingBack)
{
    OpeningStock();
    auto owner = LoggedIn();
    ASSERT_EQ(owner->call(QStringLiteral("backup")), QStringLiteral("true"));
    ASSERT_NE(Sell(*owner, 1, 300), QStringLiteral("false"));
    // a counter at its login window
    auto counter = ConnectWithoutLogin();
    ASSERT_FALSE(counter->call(QStringLiteral("loginusers")).isEmpty());
    ASSERT_NO_FATAL_FAILURE(WaitForSessions(2));

    EXPECT_EQ(owner->call(QStringLiteral("restore"), { QStringLiteral("outtemp") }), QStringLiteral("true"));
    EXPECT_EQ(One(kDb, QStringLiteral("select count(*) from maincheck")).toInt(), 0);
    EXPECT_EQ(BookFaults(), QStringList());
    // the counter logs in on the set as restored
    EXPECT_FALSE(counter->call(QStringLiteral("loginusers")).isEmpty());
    LogIn(*counter);
    EXPECT_EQ(counter->open(1, QStringLiteral("select count(*) from maincheck")).rows.value(0).value(0).toInt(), 0);
}

} // namespace
