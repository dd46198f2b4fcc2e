// The server's start-up, its local settings table and the account sets, on
// a temporary data folder.
#include "datafolderfixture.h"
#include "testsql.h"
#include "startup/Udata.h"
#include "startup/accountsets.h"
#include "session/serverstate.h"
#include "startup/startup.h"
#include "wire/Userver.h"
#include "users/setusers.h"
#include "users/passwords.h"
#include "wire.h"
#include "datadir.h"
#include "schema.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QSqlRecord>
#include <memory>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <functional>
#include <atomic>
#include <thread>
#include <QSemaphore>

namespace {

// Each account set is one row in this group: name holds the set's name, f_value its database name,
// and f_param is "√" for the active set and empty for the others, as the checks below read it.
const QString kSetGroup = QStringLiteral("帐套设置");
// Group holding the server's connection settings: database server address, administrator name and
// password, and the port.
const QString kConnGroup = QStringLiteral("数据库连接设置");
// Refusal texts of AccountSets::Create, compared word for word with the message it returns.
const QString kExists = QStringLiteral("已经存在相同的帐套。");
const QString kCreateFailed = QStringLiteral("帐套创建失败，可能已存在相同名称的数据库，请换个数据库名称再试一次。");
const QString kBadDbName = QStringLiteral("数据库名称只能由字母、数字和“_”组成，请换个数据库名称再试一次。");

// Lets QString values be streamed into gtest failure messages.
std::string S(const QString& s) { return s.toStdString(); }

// The helpers read and write serverset.db through their own short-lived connection, apart from the
// Tdata a ServerStartup opens, so tests can set up rows before a start and check rows after it.
class ServerSettingsTest : public DataFolderFixture {
protected:
    // A fresh serverset.db holding only the rows given (no seed rows).
    static void EmptyLocalTable()
    {
        // The file is made if missing, and then every row is deleted, so a start sees only what
        // the test inserts and takes the first-start path for everything else.
        ASSERT_TRUE(EnsureServerSetDb());
        LocalExec(QStringLiteral("delete from systemset"));
    }

    static QVariantList LocalRow(const QString& sql, const QVariantList& binds = {})
    {
        QVariantList row;
        const QString name = QStringLiteral("test_local");
        {
            QString error;
            QSqlDatabase d = OpenDatabaseFile(ServerSetDbPath(), name, &error);
            EXPECT_TRUE(d.isOpen()) << S(error);
            QSqlQuery q = RunTestSql(d, sql, binds);
            if (q.next())
                for (int i = 0; i < q.record().count(); ++i)
                    row.append(q.value(i));
        }
        QSqlDatabase::removeDatabase(name);
        return row;
    }
    // Runs a statement and discards any row it returns.
    static void LocalExec(const QString& sql, const QVariantList& binds = {}) { LocalRow(sql, binds); }
    static QString LocalOne(const QString& sql, const QVariantList& binds = {})
    {
        const QVariantList row = LocalRow(sql, binds);
        return row.isEmpty() ? QStringLiteral("<none>") : row.first().toString();
    }

    // Starts up with a listener that only records the port.
    StartupReport Start(ServerStartup& startup, int portOverride = 0)
    {
        m_listened = 0;
        return startup.Run([this](quint16 port, const QHostAddress&, QString*) { m_listened = port; return true; }, portOverride);
    }

    int m_listened = 0;
};

// --- start-up ---------------------------------------------------------

TEST_F(ServerSettingsTest, FirstStartMakesDefaultSetAndPublishesState)
{
    // From an empty local table, the first start has to make the default set, its row and its
    // database file itself.
    EmptyLocalTable();
    ServerStartup startup;
    const StartupReport r = Start(startup);
    ASSERT_EQ(r.status, StartupReport::Started) << S(r.error);

    // Defaults of the connection settings, the default port.
    EXPECT_EQ(r.settings.serverAddress, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(r.settings.adminName, QStringLiteral("SYSDBA"));
    EXPECT_EQ(r.settings.adminPassword, QStringLiteral("ruvavudiv"));
    // 211 is the port used when the local table has no port row.
    EXPECT_EQ(m_listened, 211);

    EXPECT_TRUE(QFile::exists(BusinessDbPath(QStringLiteral("deroziv"))));
    // The default set is registered as active: its database name, then the "√" mark.
    EXPECT_EQ(LocalOne(QStringLiteral("select f_value || '|' || f_param from systemset where mkey = ? and name = ?"),
                  { kSetGroup, QStringLiteral("默认帐套") }),
        QStringLiteral("deroziv|√"));
    EXPECT_TRUE(r.databaseReady);
    EXPECT_EQ(ServerState::ActiveSetName(), QStringLiteral("默认帐套"));
    EXPECT_EQ(ServerState::ActiveSetDb(), QStringLiteral("deroziv"));
    EXPECT_EQ(ServerState::AccountSetList(), QStringList { QStringLiteral("默认帐套=deroziv") });
    EXPECT_EQ(ServerState::DbServerPath(), DataDir());
    EXPECT_EQ(ServerState::AdminName(), QStringLiteral("SYSDBA"));
    EXPECT_EQ(ServerState::AdminPassword(), QStringLiteral("ruvavudiv"));
    EXPECT_TRUE(ServerState::HasNewsItem(QStringLiteral("默认帐套")));
    // The first start also leaves a safety copy of the local table; later tests restore from it.
    EXPECT_TRUE(QFile::exists(Tdata::SafetyCopyPath()));
}

TEST_F(ServerSettingsTest, StartKeepsExistingDefaultDatabase)
{
    EmptyLocalTable();
    // A business database already sits under the default set's file name before the first start.
    // Its permissions are set to owner read and write, so start-up can open it for writing.
    ASSERT_TRUE(QFile::copy(TemplatePath(), BusinessDbPath(QStringLiteral("deroziv"))));
    QFile::setPermissions(BusinessDbPath(QStringLiteral("deroziv")), QFile::ReadOwner | QFile::WriteOwner);
    {
        QSqlDatabase d = OpenDatabaseFile(BusinessDbPath(QStringLiteral("deroziv")), QStringLiteral("mark"));
        QSqlQuery q(d);
        // The update covers a template that already has the news row, and the insert covers one
        // that does not. Either way the file ends up with news id 41.
        ASSERT_TRUE(q.exec(QStringLiteral("update systemset set f_value = '41' where mkey = '标识' and name = 'news'")));
        if (q.numRowsAffected() == 0) {
            ASSERT_TRUE(q.exec(QStringLiteral("insert into systemset (id, mkey, name, f_value, f_param) values (99999, '标识', 'news', '41', '')")));
        }
    }
    // Runs after the block so the connection is closed before it is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("mark"));

    ServerStartup startup;
    ASSERT_EQ(Start(startup).status, StartupReport::Started);
    // The file was not replaced: its newest message id is the one set above.
    EXPECT_EQ(ServerState::NewsId(QStringLiteral("默认帐套")), QStringLiteral("41"));
}

// A set whose news row is gone must still be listed, with 0 as its news id.
TEST_F(ServerSettingsTest, MissingNewsCounterGivesZero)
{
    {
        ServerStartup first;
        ASSERT_EQ(Start(first).status, StartupReport::Started);
    }
    {
        QSqlDatabase d = OpenDatabaseFile(BusinessDbPath(QStringLiteral("deroziv")), QStringLiteral("mark"));
        QSqlQuery q(d);
        ASSERT_TRUE(q.exec(QStringLiteral("delete from systemset where mkey = '标识' and name = 'news'")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("mark"));
    // ServerState is shared static state, so it is cleared before every new start in a test;
    // otherwise what the earlier start published would still be there.
    ServerState::Reset();
    ServerStartup again;
    ASSERT_EQ(Start(again).status, StartupReport::Started);
    EXPECT_EQ(ServerState::NewsIdList(), QStringList { QStringLiteral("默认帐套=0") });
}

TEST_F(ServerSettingsTest, LostDefaultDatabaseIsReportedNotReplacedByAnEmptyOne)
{
    {
        ServerStartup first;
        ASSERT_EQ(Start(first).status, StartupReport::Started);
    }
    const QString path = BusinessDbPath(QStringLiteral("deroziv"));
    // The SQLite -wal and -shm side files go too, so nothing of the old database is left to bring
    // it back.
    for (const QString& suffix : { QString(), QStringLiteral("-wal"), QStringLiteral("-shm") })
        QFile::remove(path + suffix);
    ServerState::Reset();

    {
        ServerStartup again;
        const StartupReport r = Start(again);
        ASSERT_EQ(r.status, StartupReport::Started) << S(r.error);
        // With the registered file gone, start-up still succeeds but makes no new, empty database.
        // No administrator is published, and the set stays listed.
        EXPECT_FALSE(r.databaseReady);
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_EQ(ServerState::AdminName(), QString());
        EXPECT_EQ(ServerState::AccountSetList(), QStringList { QStringLiteral("默认帐套=deroziv") });
    }

    // Only when the default set has to be registered again is it made anew.
    LocalExec(QStringLiteral("update systemset set f_param = '' where mkey = ?"), { kSetGroup });
    // Once the active mark is cleared, the start has to register the default set again, and only
    // then does it make the file anew.
    ServerState::Reset();
    ServerStartup third;
    ASSERT_EQ(Start(third).status, StartupReport::Started);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(ServerState::ActiveSetDb(), QStringLiteral("deroziv"));
}

// An empty file stands where the default set's database should be, as a failed copy would leave
// it.
TEST_F(ServerSettingsTest, AnEmptyFileInPlaceOfTheDefaultSetIsSetAsideAndSaid)
{
    {
        ServerStartup first;
        ASSERT_EQ(Start(first).status, StartupReport::Started);
    }
    const QString path = BusinessDbPath(QStringLiteral("deroziv"));
    for (const QString& suffix : { QString(), QStringLiteral("-wal"), QStringLiteral("-shm") })
        QFile::remove(path + suffix);
    QFile empty(path);
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly)); // a copy that failed
    empty.close();
    ServerState::Reset();

    ServerStartup again;
    const StartupReport r = Start(again);
    ASSERT_EQ(r.status, StartupReport::Started) << S(r.error);
    EXPECT_TRUE(r.databaseReady) << "the default set is made anew";
    // The empty file is renamed with an "unusable-" suffix rather than deleted. Exactly one such
    // file must appear, still of size 0.
    const QStringList aside = QDir(DataDir()).entryList({ QStringLiteral("deroziv.db.unusable-*") }, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(QFileInfo(QDir(DataDir()).filePath(aside.at(0))).size(), 0);
    // The notice gives the original path in native separators and the name the file was set aside
    // under.
    EXPECT_EQ(r.notices, QStringList { QStringLiteral("帐套“默认帐套”的数据库文件“%1”不是可用的帐套（文件是空的），已改名为“%2”放在一边。默认帐套已重新建立。")
                                           .arg(QDir::toNativeSeparators(path), aside.at(0)) });
    // The default set is made again under its usual name, so a non-empty database now stands
    // there.
    EXPECT_GT(QFileInfo(path).size(), 0);
}

TEST_F(ServerSettingsTest, AnUnusableTemplateIsSetAsideAndTheSetIsMadeFromTheShippedTables)
{
    // a fresh data folder whose template is a copy that failed: empty, or a
    // database without the tables of a set
    const struct {
        const char* what;
        QString why;
        std::function<void(const QString&)> make;
    } cases[] = {
        { "empty", QStringLiteral("文件是空的"), [](const QString& path) { QFile f(path); ASSERT_TRUE(f.open(QIODevice::WriteOnly)); } },
        { "no tables", QStringLiteral("没有帐套的数据表"),
          [](const QString& path) {
              {
                  // The second kind: a valid SQLite file holding a table other than the set's
                  // tables.
                  QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
                  d.setDatabaseName(path);
                  ASSERT_TRUE(d.open());
                  QSqlQuery(d).exec(QStringLiteral("create table other (id integer)"));
                  d.close();
              }
              QSqlDatabase::removeDatabase(QStringLiteral("bare"));
          } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a new, empty data folder and cleared state, so the first case's
        // rebuilt template cannot hide the second.
        QDir(DataDir()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(DataDir()));
        ServerState::Reset();
        c.make(TemplatePath());

        ServerStartup startup;
        const StartupReport r = Start(startup);
        ASSERT_EQ(r.status, StartupReport::Started) << S(r.error);
        EXPECT_TRUE(r.databaseReady);
        // The template is set aside under its own file name with the "unusable-" suffix, and the
        // set is built from the shipped tables instead.
        const QStringList aside = QDir(DataDir()).entryList({ QStringLiteral("deroziv_backup.db.unusable-*") }, QDir::Files);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(r.notices,
                  QStringList { QStringLiteral("帐套模板文件“%1”不是可用的帐套（%2），已改名为“%3”放在一边，并已用系统自带的数据表重新建立。")
                                    .arg(QDir::toNativeSeparators(TemplatePath()), c.why, aside.at(0)) });

        // the set is whole: a client logs in
        SocketServer server;
        QString error;
        ASSERT_TRUE(server.start(0, &error, QHostAddress::LocalHost)) << S(error);
        {
            WireClient client;
            ASSERT_TRUE(client.connectTo(QStringLiteral("127.0.0.1"), server.port(), 5000, &error)) << S(error);
            EXPECT_TRUE(client.call(QStringLiteral("loginusers")).contains(QStringLiteral("超级用户")));
            EXPECT_EQ(client.call(QStringLiteral("login"), { QStringLiteral("超级用户"), QString() }), QStringLiteral("true"));
            client.close();
        }
        server.stop();
    }
}

TEST_F(ServerSettingsTest, AnUpgradeSaysWhatItChangedAndKeepsTheSetAsItWas)
{
    {
        ServerStartup first;
        ASSERT_EQ(Start(first).status, StartupReport::Started);
    }
    const QString path = BusinessDbPath(QStringLiteral("deroziv"));
    const QString copy = path + QStringLiteral(".before-upgrade");
    // A set made fresh needs no upgrade, so the first start leaves no before-upgrade copy.
    EXPECT_FALSE(QFile::exists(copy)) << "a set that needed nothing keeps no copy";
    // the set as an older installation left it: a password as typed, search
    // codes in mixed case, and no mark of the upgrade
    const auto on = [](const QString& file, const QStringList& sql) {
        QStringList out;
        {
            QSqlDatabase d = OpenDatabaseFile(file, QStringLiteral("older"));
            for (const QString& statement : sql) {
                QSqlQuery q(d);
                EXPECT_TRUE(q.exec(statement)) << S(statement) << S(q.lastError().text());
                out << (q.next() ? q.value(0).toString() : QString());
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("older"));
        return out;
    };
    // One plain-text password and two search codes not in upper case, 'jj' and 'Jp', are why the
    // notice counts 1 row and 2 rows. Setting user_version back to 0 removes the mark that the set
    // was already upgraded.
    on(path, { QStringLiteral("update userinfo set f_password='secret' where name='超级用户'"),
               QStringLiteral("insert into goods (id, name, spelling) values (9001, '镜架', 'jj'), (9002, '镜片', 'Jp')"),
               QStringLiteral("PRAGMA user_version=0") });
    ServerState::Reset();

    {
        ServerStartup again;
        const StartupReport r = Start(again);
        ASSERT_EQ(r.status, StartupReport::Started) << S(r.error);
        EXPECT_EQ(r.notices, QStringList { QStringLiteral("帐套“默认帐套”已升级：用户密码改为加密保存（1 行）；助记码改为大写（2 行）。升级前的帐套已保存为“%1”。")
                                               .arg(QDir::toNativeSeparators(copy)) });
    }
    // The before-upgrade copy keeps the old values as they were: the typed password and the
    // mixed-case codes.
    EXPECT_EQ(on(copy, { QStringLiteral("select f_password from userinfo where name='超级用户'"),
                         QStringLiteral("select group_concat(spelling, ',') from (select spelling from goods where id>9000 order by id)") }),
              (QStringList { QStringLiteral("secret"), QStringLiteral("jj,Jp") }));
    // The live set now holds a password digest and the codes in upper case, "JJ,JP".
    const QStringList now = on(path, { QStringLiteral("select f_password from userinfo where name='超级用户'"),
                                       QStringLiteral("select group_concat(spelling, ',') from (select spelling from goods where id>9000 order by id)") });
    EXPECT_TRUE(Passwords::IsDigest(now.value(0))) << S(now.value(0));
    EXPECT_EQ(now.value(1), QStringLiteral("JJ,JP"));

    // the next start has nothing to say, and the copy stays as it was
    const QDateTime copied = QFileInfo(copy).lastModified();
    ServerState::Reset();
    ServerStartup third;
    const StartupReport r = Start(third);
    ASSERT_EQ(r.status, StartupReport::Started) << S(r.error);
    EXPECT_EQ(r.notices, QStringList());
    EXPECT_EQ(QFileInfo(copy).lastModified(), copied);
}

TEST_F(ServerSettingsTest, AFileThatIsNoSetIsSetAsideAndTheClientIsToldInWords)
{
    EmptyLocalTable();
    LocalExec(QStringLiteral("insert into systemset (id, mkey, name, f_value, f_param) values (1, ?, ?, ?, ?)"),
        { kSetGroup, QStringLiteral("总店"), QStringLiteral("zongdian"), QStringLiteral("√") });
    const QString path = BusinessDbPath(QStringLiteral("zongdian"));
    // A registered, active set whose file holds plain bytes and is not a database at all.
    QFile garbage(path);
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("half of a copied file");
    garbage.close();

    ServerStartup startup;
    const StartupReport r = Start(startup);
    ASSERT_EQ(r.status, StartupReport::Started) << S(r.error);
    EXPECT_FALSE(r.databaseReady);
    // Unlike the empty default set, a non-default set is not made anew. Its file is only set
    // aside, and the database is reported not ready.
    EXPECT_FALSE(QFile::exists(path)) << "set aside, and not replaced by an empty set";
    const QStringList aside = QDir(DataDir()).entryList({ QStringLiteral("zongdian.db.unusable-*") }, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(r.notices, QStringList { QStringLiteral("帐套“总店”的数据库文件“%1”不是可用的帐套（不是数据库文件），已改名为“%2”放在一边。")
                                           .arg(QDir::toNativeSeparators(path), aside.at(0)) });

    // A client's first call is answered in words.
    SocketServer server;
    QString error;
    ASSERT_TRUE(server.start(0, &error, QHostAddress::LocalHost)) << S(error);
    WireClient client;
    ASSERT_TRUE(client.connectTo(QStringLiteral("127.0.0.1"), server.port(), 5000, &error)) << S(error);
    QString told;
    // A server without a usable set answers a client's first call with a ServerError whose text
    // says what to do.
    try {
        client.call(QStringLiteral("loginusers"));
    } catch (const ServerError& e) {
        told = e.text();
    }
    EXPECT_EQ(told, QStringLiteral("应用服务器不能打开帐套“总店”的数据库，请在应用服务器的窗口或日志中查看原因，改正后再进入系统。"));
    client.close();
    server.stop();
}

TEST_F(ServerSettingsTest, SecondServerOnSameDataFolderIsRefusedSilently)
{
    // The first startup stays alive through the whole test and keeps its hold on the data folder.
    ServerStartup first;
    ASSERT_EQ(Start(first).status, StartupReport::Started);
    const QDateTime copyTime = QFileInfo(Tdata::SafetyCopyPath()).lastModified();
    // The bytes of serverset.db before the second start, compared afterwards to show the refused
    // start wrote nothing.
    const QByteArray local = [] { QFile f(ServerSetDbPath()); f.open(QIODevice::ReadOnly); return f.readAll(); }();

    {
        ServerStartup second;
        const StartupReport r = Start(second);
        EXPECT_EQ(r.status, StartupReport::AlreadyRunning);
        // Start resets m_listened to 0, so 0 here shows the refused start never reached its
        // listener.
        EXPECT_EQ(m_listened, 0);
    }
    // Nothing touched, and the first server still holds the folder.
    EXPECT_EQ(QFileInfo(Tdata::SafetyCopyPath()).lastModified(), copyTime);
    QFile f(ServerSetDbPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), local);
    // The lock file is still in place because the first startup still holds the folder.
    EXPECT_TRUE(QFile::exists(ServerStartup::LockFilePath()));
}

TEST_F(ServerSettingsTest, FolderIsFreeAgainAfterServerEnds)
{
    {
        // The first startup is destroyed when this block ends, and that frees the folder for the
        // next start.
        ServerStartup first;
        ASSERT_EQ(Start(first).status, StartupReport::Started);
    }
    ServerStartup again;
    EXPECT_EQ(Start(again).status, StartupReport::Started);
}

TEST_F(ServerSettingsTest, ActiveSetWithoutDatabaseStillListsSets)
{
    // The active set is registered, but no database file exists for it.
    EmptyLocalTable();
    LocalExec(QStringLiteral("insert into systemset (id, mkey, name, f_value, f_param) values (1, ?, ?, ?, ?)"),
        { kSetGroup, QStringLiteral("总店"), QStringLiteral("zongdian"), QStringLiteral("√") });
    ServerStartup startup;
    const StartupReport r = Start(startup);
    ASSERT_EQ(r.status, StartupReport::Started) << S(r.error);
    EXPECT_FALSE(r.databaseReady);
    // Opening the set would have created an empty SQLite file, so start-up must not open it.
    EXPECT_FALSE(QFile::exists(BusinessDbPath(QStringLiteral("zongdian")))); // never created by opening
    EXPECT_EQ(ServerState::AdminName(), QString());
    EXPECT_EQ(ServerState::AdminPassword(), QString());
    EXPECT_EQ(ServerState::ActiveSetName(), QStringLiteral("总店"));
    EXPECT_EQ(ServerState::AccountSetList(), QStringList { QStringLiteral("总店=zongdian") });
    EXPECT_FALSE(ServerState::HasNewsItem(QStringLiteral("总店")));
}

TEST_F(ServerSettingsTest, LostActiveMarkReusesDefaultRowInsteadOfAddingOne)
{
    // The default set's row is present but has lost its "√" mark.
    EmptyLocalTable();
    LocalExec(QStringLiteral("insert into systemset (id, mkey, name, f_value, f_param) values (1, ?, '默认帐套', 'deroziv', '')"), { kSetGroup });
    ServerStartup startup;
    ASSERT_EQ(Start(startup).status, StartupReport::Started);
    // Start-up reuses that row and marks it, rather than adding a second default row.
    EXPECT_EQ(LocalOne(QStringLiteral("select count(*) from systemset where mkey = ?"), { kSetGroup }), QStringLiteral("1"));
    EXPECT_EQ(LocalOne(QStringLiteral("select f_param from systemset where mkey = ?"), { kSetGroup }), QStringLiteral("√"));
}

TEST_F(ServerSettingsTest, PortComesFromLocalSettingUnlessOverridden)
{
    EmptyLocalTable();
    // A stored port of 5211 is used unless the caller passes a port; the explicit 6000 below takes
    // its place.
    LocalExec(QStringLiteral("insert into systemset (id, mkey, name, f_value, f_param) values (1, ?, '端口', '5211', '')"), { kConnGroup });
    {
        ServerStartup startup;
        ASSERT_EQ(Start(startup).status, StartupReport::Started);
        EXPECT_EQ(m_listened, 5211);
    }
    ServerStartup startup;
    ASSERT_EQ(Start(startup, 6000).status, StartupReport::Started);
    EXPECT_EQ(m_listened, 6000);
}

TEST_F(ServerSettingsTest, APortThatIsNoPortIsRefusedInWords)
{
    // 70000 is above 65535, 0 and -5 are below 1, and the last value is not a number. Each fails
    // the start with the stored text quoted.
    for (const char* stored : { "70000", "0", "-5", "二一一" }) {
        SCOPED_TRACE(stored);
        EmptyLocalTable();
        LocalExec(QStringLiteral("insert into systemset (id, mkey, name, f_value, f_param) values (1, ?, '端口', ?, '')"), { kConnGroup, QString::fromUtf8(stored) });
        ServerState::Reset();
        ServerStartup startup;
        const StartupReport r = Start(startup);
        EXPECT_EQ(r.status, StartupReport::Failed);
        EXPECT_EQ(r.error, QStringLiteral("数据库连接设置中的端口“%1”不是有效的端口号（应为 1 到 65535 之间的整数），应用服务器没有启动。请改正端口设置后再启动。")
                               .arg(QString::fromUtf8(stored)));
        // A bad port fails the start; the server does not fall back to the default port.
        EXPECT_EQ(m_listened, 0) << "not another port instead";
    }
}

TEST_F(ServerSettingsTest, ADataFolderThatCannotBeWrittenIsToldInWords)
{
    const QString previous = DataDir();
    QTemporaryDir outside;
    QFile blocker(outside.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The data folder is placed below a plain file, so the path can never be made or written.
    const QString folder = outside.filePath(QStringLiteral("blocker/data")); // below a file: nothing can be made there
    SetDataDir(folder);
    StartupReport r;
    {
        ServerStartup startup;
        // The startup is destroyed before the data folder is put back, so nothing of it is left on
        // the old folder.
        r = Start(startup);
    }
    // The folder is restored before the checks, so a failed expectation cannot leave later tests
    // on the blocked path.
    SetDataDir(previous);
    EXPECT_EQ(r.status, StartupReport::Failed);
    EXPECT_EQ(r.error, QStringLiteral("应用服务器不能在数据文件夹“%1”中写入文件，无法启动。请检查此文件夹是否存在、是否允许写入以及磁盘是否已满。")
                           .arg(QDir::toNativeSeparators(folder)));
    EXPECT_EQ(m_listened, 0);
}

TEST_F(ServerSettingsTest, ListeningAddressComesFromLocalSettingUnlessOverridden)
{
    EmptyLocalTable();
    SocketServer listener;
    QHostAddress listened;
    // Unlike Start, this listener really opens a socket, on a free port at the address start-up
    // chose, and records that address.
    auto start = [&](ServerStartup& startup, const QString& override = QString()) {
        return startup.Run(
            [&](quint16, const QHostAddress& address, QString* error) {
                listened = address;
                return listener.start(0, error, address);
            },
            0, override);
    };
    // Tries a real TCP connection to the listener's port at the given address, waiting up to 5000
    // ms.
    auto reaches = [&](const char* address) {
        QTcpSocket socket;
        socket.connectToHost(QString::fromLatin1(address), listener.port());
        return socket.waitForConnected(5000);
    };
    {
        ServerStartup startup;
        ASSERT_EQ(start(startup).status, StartupReport::Started);
        // Without a listening-address row, the server listens on every interface.
        EXPECT_EQ(listened, QHostAddress(QHostAddress::Any)) << "every interface without the row";
        listener.stop();
    }
    // The stored value has spaces around it, and start-up trims them: the report shows 127.0.0.2.
    LocalExec(QStringLiteral("insert into systemset (id, mkey, name, f_value, f_param) values (100, ?, '监听地址', ' 127.0.0.2 ', '')"), { kConnGroup });
    {
        ServerStartup startup;
        const StartupReport r = start(startup);
        ASSERT_EQ(r.status, StartupReport::Started) << S(r.error);
        EXPECT_EQ(r.address, QHostAddress(QStringLiteral("127.0.0.2")));
        EXPECT_TRUE(reaches("127.0.0.2"));
        EXPECT_FALSE(reaches("127.0.0.1")) << "not listening there";
        listener.stop();
    }
    {
        ServerStartup startup;
        ASSERT_EQ(start(startup, QStringLiteral("127.0.0.3")).status, StartupReport::Started);
        EXPECT_EQ(listened, QHostAddress(QStringLiteral("127.0.0.3")));
        listener.stop();
    }
    // A host name is refused as an address rather than looked up. listened is cleared first, so
    // staying null shows the listener was never called.
    LocalExec(QStringLiteral("update systemset set f_value='shop-server' where name='监听地址'"));
    ServerStartup startup;
    listened = QHostAddress();
    const StartupReport r = start(startup);
    EXPECT_EQ(r.status, StartupReport::Failed);
    EXPECT_EQ(r.error, QStringLiteral("监听地址“shop-server”不是有效的 IP 地址。"));
    EXPECT_TRUE(listened.isNull()) << "nothing listens";
}

TEST_F(ServerSettingsTest, ListenFailureFailsStartWithListenerText)
{
    ServerStartup startup;
    // When the listener cannot start, its own error text becomes the start's error unchanged.
    const StartupReport r = startup.Run([](quint16, const QHostAddress&, QString* error) { *error = QStringLiteral("端口被占用"); return false; });
    EXPECT_EQ(r.status, StartupReport::Failed);
    EXPECT_EQ(r.error, QStringLiteral("端口被占用"));
}

TEST_F(ServerSettingsTest, DamagedLocalTableIsRestoredFromSafetyCopy)
{
    {
        ServerStartup startup;
        ASSERT_EQ(Start(startup).status, StartupReport::Started);
        ASSERT_TRUE(startup.Data().SaveConnectionSettings(ConnectionSettings { QStringLiteral("10.0.0.5"), QStringLiteral("admin"), QStringLiteral("pw"), 211 }));
        ASSERT_TRUE(startup.Data().RefreshSafetyCopy());
    }
    {
        QFile f(ServerSetDbPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // 4096 'x' bytes replace the local table, so it no longer opens as a database. The -wal
        // and -shm files are removed so SQLite cannot recover anything from them.
        f.write(QByteArray(4096, 'x'));
    }
    QFile::remove(ServerSetDbPath() + QStringLiteral("-wal"));
    QFile::remove(ServerSetDbPath() + QStringLiteral("-shm"));

    ServerStartup startup;
    const StartupReport r = Start(startup);
    ASSERT_EQ(r.status, StartupReport::Started) << S(r.error);
    EXPECT_EQ(r.settings.serverAddress, QStringLiteral("10.0.0.5"));
    EXPECT_EQ(r.settings.adminName, QStringLiteral("admin"));
    EXPECT_EQ(ServerState::DbServerPath(), QStringLiteral("\\\\10.0.0.5\\") + DataDir());
}

TEST_F(ServerSettingsTest, LostLocalTableComesBackFromSafetyCopy)
{
    {
        ServerStartup startup;
        ASSERT_EQ(Start(startup).status, StartupReport::Started);
        // The branch set is created before the safety copy is refreshed, so only the copy can
        // bring it back once the local table is deleted.
        ASSERT_TRUE(AccountSets::Create(startup.Data(), QStringLiteral("分店"), QStringLiteral("fendian")).done);
        ASSERT_TRUE(startup.Data().RefreshSafetyCopy());
    }
    for (const char* suffix : { "", "-wal", "-shm" })
        QFile::remove(ServerSetDbPath() + QLatin1String(suffix));

    ServerStartup startup;
    ASSERT_EQ(Start(startup).status, StartupReport::Started);
    EXPECT_EQ(ServerState::AccountSetDb(QStringLiteral("分店")), QStringLiteral("fendian"));
}

TEST(DbServerPathTest, LocalAddressIsDataDirOtherAddressesAreSharePaths)
{
    SetDataDir(QStringLiteral("/srv/pq/data"));
    EXPECT_EQ(DbServerPathFor(QStringLiteral("127.0.0.1")), QStringLiteral("/srv/pq/data"));
    EXPECT_EQ(DbServerPathFor(QStringLiteral("192.168.1.9")), QStringLiteral("\\\\192.168.1.9\\/srv/pq/data"));
    SetDataDir(QString());
}

// --- connection settings ------------------------------------------------

TEST_F(ServerSettingsTest, SavedSettingsReadBack)
{
    ServerStartup startup;
    ASSERT_EQ(Start(startup).status, StartupReport::Started);
    // The password contains an apostrophe and must read back unchanged.
    const ConnectionSettings saved { QStringLiteral("192.168.0.7"), QStringLiteral("boss"), QStringLiteral("it's secret"), 211 };
    ASSERT_TRUE(startup.Data().SaveConnectionSettings(saved));
    const ConnectionSettings read = startup.Data().ReadConnectionSettings();
    EXPECT_EQ(read.serverAddress, saved.serverAddress);
    EXPECT_EQ(read.adminName, saved.adminName);
    EXPECT_EQ(read.adminPassword, saved.adminPassword);
    // Rows are replaced, not added.
    EXPECT_EQ(LocalOne(QStringLiteral("select count(*) from systemset where mkey = ?"), { kConnGroup }),
        QStringLiteral("4")); // the three settings and the port
}

TEST_F(ServerSettingsTest, SaveAppendsMissingRowsWithConsecutiveCounterIds)
{
    EmptyLocalTable();
    // The id counter row stands at 7. The three new settings rows take 8, 9 and 10 in turn, and
    // the counter ends at 10.
    LocalExec(QStringLiteral("insert into systemset (id, mkey, name, f_value, f_param) values (1, '标识', 'systemset', '7', '')"));
    Tdata data;
    ASSERT_TRUE(data.Open());
    ASSERT_TRUE(data.SaveConnectionSettings(ConnectionSettings { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), 211 }));
    EXPECT_EQ(LocalOne(QStringLiteral("select group_concat(id || '=' || name || '=' || f_value, ';') from (select * from systemset where mkey = ? order by id)"), { kConnGroup }),
        QStringLiteral("8=数据库服务器的IP地址=a;9=系统管理员名称=b;10=系统管理员密码=c"));
    EXPECT_EQ(LocalOne(QStringLiteral("select f_value from systemset where mkey = '标识' and name = 'systemset'")), QStringLiteral("10"));
}

TEST_F(ServerSettingsTest, MissingCounterRowGivesIdsAboveTheHighest)
{
    EmptyLocalTable();
    // There is no counter row, and one settings row already exists at id 40. That row keeps its
    // id, and every row added gets a distinct id above 40.
    LocalExec(QStringLiteral("insert into systemset (id, mkey, name, f_value, f_param) values (40, ?, '系统管理员名称', 'x', '')"), { kConnGroup });
    Tdata data;
    ASSERT_TRUE(data.Open());
    ASSERT_TRUE(data.SaveConnectionSettings(ConnectionSettings { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), 211 }));
    EXPECT_EQ(LocalOne(QStringLiteral("select count(distinct id) from systemset")), QStringLiteral("4"));
    EXPECT_EQ(LocalOne(QStringLiteral("select id from systemset where name = '系统管理员名称'")), QStringLiteral("40"));
    EXPECT_GT(LocalOne(QStringLiteral("select min(id) from systemset where name <> '系统管理员名称'")).toInt(), 40);
}

// --- account sets -------------------------------------------------------

class AccountSetTest : public ServerSettingsTest {
protected:
    void SetUp() override
    {
        ServerSettingsTest::SetUp();
        // Every account-set test starts with a running startup on the fixture's folder.
        Restart();
    }
    void TearDown() override
    {
        // The startup is ended before the base fixture's teardown, so it has let go of the folder
        // before that cleanup runs.
        m_startup.reset();
        ServerSettingsTest::TearDown();
    }
    // Ends the running server and starts a new one on the same folder.
    void Restart()
    {
        // The old startup must let go of the folder before a new one starts; a second start on a
        // held folder is refused as AlreadyRunning.
        m_startup.reset();
        ServerState::Reset();
        m_startup = std::make_unique<ServerStartup>();
        const StartupReport r = Start(*m_startup);
        ASSERT_EQ(r.status, StartupReport::Started) << S(r.error);
    }
    Tdata& Data() { return m_startup->Data(); }
    std::unique_ptr<ServerStartup> m_startup;
};

TEST_F(AccountSetTest, CreateRegistersInactiveSetWithTemplateCopy)
{
    // A created set gets a copy of the database and a row with empty f_param. It is listed in
    // ServerState but not active.
    const AccountSets::Outcome o = AccountSets::Create(Data(), QStringLiteral("分店"), QStringLiteral("fendian"));
    EXPECT_TRUE(o.done);
    // Said, with how to start working in it.
    EXPECT_EQ(o.message, AccountSets::CreatedText(QStringLiteral("分店")));
    EXPECT_TRUE(o.message.contains(QStringLiteral("启用帐套")));
    EXPECT_TRUE(QFile::exists(BusinessDbPath(QStringLiteral("fendian"))));
    EXPECT_EQ(LocalOne(QStringLiteral("select f_value || '|' || f_param from systemset where mkey = ? and name = ?"), { kSetGroup, QStringLiteral("分店") }),
        QStringLiteral("fendian|"));
    EXPECT_EQ(ServerState::AccountSetList(), (QStringList { QStringLiteral("默认帐套=deroziv"), QStringLiteral("分店=fendian") }));
    EXPECT_EQ(ServerState::AccountSetDb(QStringLiteral("分店")), QStringLiteral("fendian"));

    const QList<AccountSets::Row> rows = AccountSets::Load(Data());
    ASSERT_EQ(rows.size(), 2);
    EXPECT_FALSE(rows.at(1).active());
}

TEST_F(AccountSetTest, CreateRefusals)
{
    // An unregistered file that is in the way.
    QFile stray(BusinessDbPath(QStringLiteral("stray")));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.write("keep me");
    stray.close();

    struct Case {
        const char* name;
        const char* db;
        QString message;
    };
    // Each case shows which check answers first. An empty name wins over a bad database name, a
    // registered name or database wins over the rest, and "|" and "=" are refused in the set's
    // name.
    const Case cases[] = {
        { "", "abc", QStringLiteral("请输入帐套名称。") },
        { "新帐套", "", QStringLiteral("请输入数据库名称。") },
        { "默认帐套", "other", kExists },      // registered name
        { "另一个", "deroziv", kExists },      // registered database under another name
        { "坏名字", "a-b", kBadDbName },
        { "坏名字", "../escape", kBadDbName },
        { "坏名字", "中文", kBadDbName },
        { "坏名字", "a b", kBadDbName },
        { "坏名字", "a.b", kBadDbName },
        { "甲|乙", "jiayi", QStringLiteral("帐套名称中不能有字符“|”，请换个帐套名称再试一次。") },
        { "新=旧", "xinjiu", QStringLiteral("帐套名称中不能有字符“=”，请换个帐套名称再试一次。") },
        { "长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长",
          "chang", QStringLiteral("帐套名称太长（最多53个汉字或160个字母），请换个短一些的帐套名称再试一次。") },
        { "占用", "stray", kCreateFailed },    // file exists but is not registered
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.db);
        const AccountSets::Outcome o = AccountSets::Create(Data(), QString::fromUtf8(c.name), QString::fromUtf8(c.db));
        EXPECT_FALSE(o.done);
        EXPECT_EQ(o.message, c.message);
        EXPECT_EQ(o.caption, QStringLiteral("提示"));
    }
    // After all the refusals, the default set is still the only row and the only listed set.
    EXPECT_EQ(LocalOne(QStringLiteral("select count(*) from systemset where mkey = ?"), { kSetGroup }), QStringLiteral("1"));
    EXPECT_EQ(ServerState::AccountSetList().size(), 1);
    ASSERT_TRUE(stray.open(QIODevice::ReadOnly));
    EXPECT_EQ(stray.readAll(), QByteArray("keep me"));
    // The "../escape" case created no file outside the data folder.
    EXPECT_FALSE(QFile::exists(QDir(DataDir()).absoluteFilePath(QStringLiteral("../escape.db"))));
}

TEST_F(AccountSetTest, NamesWithQuotesAreStoredAsTyped)
{
    // Apostrophes in the set's name are stored and read back as typed. The second Create with that
    // name is refused as a duplicate.
    const AccountSets::Outcome o = AccountSets::Create(Data(), QStringLiteral("O'Brien's shop"), QStringLiteral("obrien"));
    ASSERT_TRUE(o.done) << S(o.message);
    EXPECT_EQ(ServerState::AccountSetDb(QStringLiteral("O'Brien's shop")), QStringLiteral("obrien"));
    // And the same name is refused the second time.
    EXPECT_EQ(AccountSets::Create(Data(), QStringLiteral("O'Brien's shop"), QStringLiteral("obrien2")).message, kExists);
}

TEST_F(AccountSetTest, ActivateMovesTheMarkAndEndsTheProgram)
{
    ASSERT_TRUE(AccountSets::Create(Data(), QStringLiteral("分店"), QStringLiteral("fendian")).done);

    // The active set: nothing happens.
    const AccountSets::Outcome same = AccountSets::Activate(Data(), QStringLiteral("默认帐套"));
    EXPECT_FALSE(same.done);
    EXPECT_TRUE(same.message.isEmpty());
    EXPECT_FALSE(same.quit);

    const AccountSets::Outcome o = AccountSets::Activate(Data(), QStringLiteral("分店"));
    EXPECT_TRUE(o.done);
    // Activation only moves the "√" mark and asks the program to quit. The new set takes effect on
    // the next start, which the next test checks.
    EXPECT_TRUE(o.quit);
    EXPECT_EQ(o.message, QStringLiteral("当前选中的帐套已被启用，系统将自动关闭，请重新运行系统即可。"));
    EXPECT_EQ(o.caption, QStringLiteral("确认"));
    EXPECT_EQ(LocalOne(QStringLiteral("select group_concat(name, ',') from systemset where mkey = ? and f_param = '√'"), { kSetGroup }),
        QStringLiteral("分店"));

    // An unknown name leaves the mark where it is.
    EXPECT_FALSE(AccountSets::Activate(Data(), QStringLiteral("没有这个")).done);
    // Activating an unknown name fails, and the mark stays on 分店.
    EXPECT_EQ(LocalOne(QStringLiteral("select group_concat(name, ',') from systemset where mkey = ? and f_param = '√'"), { kSetGroup }),
        QStringLiteral("分店"));
}

TEST_F(AccountSetTest, NextStartUsesActivatedSet)
{
    ASSERT_TRUE(AccountSets::Create(Data(), QStringLiteral("分店"), QStringLiteral("fendian")).done);
    ASSERT_TRUE(AccountSets::Activate(Data(), QStringLiteral("分店")).quit);
    Restart();
    EXPECT_EQ(ServerState::ActiveSetName(), QStringLiteral("分店"));
    EXPECT_EQ(ServerState::ActiveSetDb(), QStringLiteral("fendian"));
}

TEST_F(AccountSetTest, DeleteRemovesInactiveSetAndRefusesActiveOne)
{
    ASSERT_TRUE(AccountSets::Create(Data(), QStringLiteral("分店"), QStringLiteral("fendian")).done);

    // The active set cannot be deleted; its database file stays.
    const AccountSets::Outcome refused = AccountSets::Delete(Data(), QStringLiteral("默认帐套"));
    EXPECT_FALSE(refused.done);
    EXPECT_EQ(refused.message, QStringLiteral("当前启用的帐套不能被删除。"));
    EXPECT_EQ(refused.caption, QStringLiteral("确认"));
    EXPECT_TRUE(QFile::exists(BusinessDbPath(QStringLiteral("deroziv"))));

    const AccountSets::Outcome o = AccountSets::Delete(Data(), QStringLiteral("分店"));
    EXPECT_TRUE(o.done);
    EXPECT_TRUE(o.message.isEmpty());
    // Deleting an inactive set removes its file, its row and its entry in the list, so the same
    // name and database name can be created again.
    EXPECT_FALSE(QFile::exists(BusinessDbPath(QStringLiteral("fendian"))));
    EXPECT_EQ(LocalOne(QStringLiteral("select count(*) from systemset where mkey = ? and name = ?"), { kSetGroup, QStringLiteral("分店") }),
        QStringLiteral("0"));
    EXPECT_EQ(ServerState::AccountSetList(), QStringList { QStringLiteral("默认帐套=deroziv") });

    // The name and the database name are free again.
    EXPECT_TRUE(AccountSets::Create(Data(), QStringLiteral("分店"), QStringLiteral("fendian")).done);
}

TEST_F(AccountSetTest, DeleteTakesTheDocumentsItsImportsHeldBackAlong)
{
    ASSERT_TRUE(AccountSets::Create(Data(), QStringLiteral("分店"), QStringLiteral("fendian")).done);
    // Documents held back by the set's imports wait under "<database>.held". Deleting the set
    // removes that folder; another set's held folder stays.
    const QString held = QDir(DataDir()).filePath(QStringLiteral("fendian.held/0"));
    ASSERT_TRUE(QDir().mkpath(held));
    QFile waiting(QDir(held).filePath(QStringLiteral("maincheck.db")));
    ASSERT_TRUE(waiting.open(QIODevice::WriteOnly));
    waiting.write("x");
    waiting.close();
    // Another set's held documents stay.
    const QString other = QDir(DataDir()).filePath(QStringLiteral("deroziv.held/2"));
    ASSERT_TRUE(QDir().mkpath(other));

    ASSERT_TRUE(AccountSets::Delete(Data(), QStringLiteral("分店")).done);
    EXPECT_FALSE(QFileInfo::exists(QDir(DataDir()).filePath(QStringLiteral("fendian.held"))));
    EXPECT_TRUE(QFileInfo::exists(other));
    // A set made again under that name starts with nothing held.
    ASSERT_TRUE(AccountSets::Create(Data(), QStringLiteral("分店"), QStringLiteral("fendian")).done);
    EXPECT_FALSE(QFileInfo::exists(QDir(DataDir()).filePath(QStringLiteral("fendian.held"))));
}

TEST_F(AccountSetTest, DeleteRefusedWhileAClientWorksInTheSet)
{
    ASSERT_TRUE(AccountSets::Create(Data(), QStringLiteral("分店"), QStringLiteral("fendian")).done);
    SocketServer server;
    QString error;
    ASSERT_TRUE(server.start(0, &error, QHostAddress::LocalHost)) << S(error);
    {
        WireClient clerk;
        ASSERT_TRUE(clerk.connectTo(QStringLiteral("127.0.0.1"), server.port(), 5000, &error)) << S(error);
        // setzt picks the set and login signs the client in. A signed-in client blocks deletion,
        // and the refusal counts such clients and names their users.
        ASSERT_EQ(clerk.call(QStringLiteral("setzt"), { QStringLiteral("分店") }), QStringLiteral("true"));
        ASSERT_EQ(clerk.call(QStringLiteral("login"), { QStringLiteral("超级用户"), QString() }), QStringLiteral("true"));
        const AccountSets::Outcome refused = AccountSets::Delete(Data(), QStringLiteral("分店"));
        EXPECT_FALSE(refused.done);
        EXPECT_EQ(refused.message, QStringLiteral("有1个客户端正在使用此帐套（用户：超级用户），请让这些客户端先退出系统，再删除此帐套。"));
        EXPECT_TRUE(QFile::exists(BusinessDbPath(QStringLiteral("fendian"))));
        EXPECT_EQ(ServerState::AccountSetDb(QStringLiteral("分店")), QStringLiteral("fendian"));
    }
    // Once the clerk has signed off the set goes.
    const AccountSets::Outcome o = AccountSets::Delete(Data(), QStringLiteral("分店"));
    EXPECT_TRUE(o.done) << S(o.message);
    EXPECT_FALSE(QFile::exists(BusinessDbPath(QStringLiteral("fendian"))));
    EXPECT_EQ(SetUsers::Count(QStringLiteral("fendian")), 0);
    server.stop();
}

// A counter whose login has read its user when the deletion takes the set:
// the login is worked out again, finds the set gone and logs in nowhere.
TEST_F(AccountSetTest, ALoginTheDeletionOvertakesLogsInNowhere)
{
    ASSERT_TRUE(AccountSets::Create(Data(), QStringLiteral("分店"), QStringLiteral("fendian")).done);
    SocketServer server;
    QString error;
    ASSERT_TRUE(server.start(0, &error, QHostAddress::LocalHost)) << S(error);
    // The counter's login stops where it is about to be noted, until the
    // deletion has run.
    QSemaphore reached, go;
    std::atomic<bool> first { true };
    SetUsers::SetBeforeSignedInForTests([&] {
        // Only the first pass blocks. go is released once, so a second pass, such as the login
        // being worked out again, would otherwise wait forever.
        if (!first.exchange(false))
            return;
        reached.release();
        go.acquire();
    });
    // Clears the hook when the test ends by any path, including an ASSERT that returns early, so
    // later tests do not hit it.
    struct NoHook {
        ~NoHook() { SetUsers::SetBeforeSignedInForTests({}); }
    } noHook;
    QString login = QStringLiteral("no link");
    std::thread counter([&] {
        WireClient link;
        // If connecting or choosing the set fails, reached is still released so the main thread is
        // not held for the full timeout. login then stays "no link", and the checks report that.
        if (!link.connectTo(QStringLiteral("127.0.0.1"), server.port(), 5000) || link.call(QStringLiteral("setzt"), { QStringLiteral("分店") }) != QLatin1String("true")) {
            reached.release();
            return;
        }
        link.call(QStringLiteral("loginusers"));
        try {
            login = link.call(QStringLiteral("login"), { QStringLiteral("超级用户"), QString() });
        } catch (const ServerError& e) {
            login = e.text();
        }
        link.close();
    });
    // Waits up to 120000 ms for the login to reach the hook before deleting the set.
    const bool came = reached.tryAcquire(1, 120000);
    AccountSets::Outcome o;
    if (came)
        o = AccountSets::Delete(Data(), QStringLiteral("分店"));
    // go is released in every case, and the thread joined, before any ASSERT can return. No thread
    // is left running or blocked.
    go.release();
    counter.join();
    ASSERT_TRUE(came) << "the login never came to be noted: " << S(login);
    EXPECT_TRUE(o.done) << S(o.message);
    EXPECT_FALSE(QFile::exists(BusinessDbPath(QStringLiteral("fendian"))));
    EXPECT_NE(login, QStringLiteral("true")) << "logged in on the deleted set";
    // The login fails, and its answer names the set that was deleted.
    EXPECT_TRUE(login.contains(QStringLiteral("分店"))) << S(login);
    server.stop();
}

TEST_F(AccountSetTest, AClientThatHasNotLoggedInHoldsNoDeleteBack)
{
    ASSERT_TRUE(AccountSets::Create(Data(), QStringLiteral("分店"), QStringLiteral("fendian")).done);
    SocketServer server;
    QString error;
    ASSERT_TRUE(server.start(0, &error, QHostAddress::LocalHost)) << S(error);
    WireClient counter;
    ASSERT_TRUE(counter.connectTo(QStringLiteral("127.0.0.1"), server.port(), 5000, &error)) << S(error);
    // at the login window of the set
    ASSERT_EQ(counter.call(QStringLiteral("setzt"), { QStringLiteral("分店") }), QStringLiteral("true"));
    // The client has chosen the set and listed its users but has not logged in, so it does not
    // block the deletion.
    ASSERT_FALSE(counter.call(QStringLiteral("loginusers")).isEmpty());

    const AccountSets::Outcome o = AccountSets::Delete(Data(), QStringLiteral("分店"));
    EXPECT_TRUE(o.done) << S(o.message);
    EXPECT_FALSE(QFile::exists(BusinessDbPath(QStringLiteral("fendian"))));
    // the counter's next call finds the set gone and logs in nowhere
    const auto answer = [&counter](const QString& method, const QStringList& args) {
        try {
            return counter.call(method, args);
        } catch (const ServerError& e) {
            return e.text();
        }
    };
    // The client's next calls give answers that name the deleted set, and login fails. No user is
    // counted, and the file is not created again.
    EXPECT_TRUE(answer(QStringLiteral("loginusers"), {}).contains(QStringLiteral("分店")));
    EXPECT_NE(answer(QStringLiteral("login"), { QStringLiteral("超级用户"), QString() }), QStringLiteral("true"));
    EXPECT_EQ(SetUsers::Count(QStringLiteral("fendian")), 0);
    EXPECT_FALSE(QFile::exists(BusinessDbPath(QStringLiteral("fendian"))));
    counter.close();
    server.stop();
}

TEST_F(AccountSetTest, DeleteNeverRemovesFilesOutsideTheDataFolder)
{
    QTemporaryDir outside;
    const QString victim = outside.filePath(QStringLiteral("victim.db"));
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    // The set is registered with a database name that climbs out of the data folder to a file that
    // really exists. Reload makes the server see this row.
    const QString relative = QDir(DataDir()).relativeFilePath(outside.filePath(QStringLiteral("victim")));
    LocalExec(QStringLiteral("insert into systemset (id, mkey, name, f_value, f_param) values (500, ?, '旧帐套', ?, '')"), { kSetGroup, relative });
    AccountSets::Reload(Data());

    // The deletion is reported done and the set leaves the list, but the file outside the data
    // folder stays.
    EXPECT_TRUE(AccountSets::Delete(Data(), QStringLiteral("旧帐套")).done);
    EXPECT_TRUE(QFile::exists(victim));
    EXPECT_EQ(ServerState::AccountSetList(), QStringList { QStringLiteral("默认帐套=deroziv") });
}

TEST(DialogEntriesTest, EmptyEntriesAreAskedFor)
{
    EXPECT_EQ(AccountSets::CheckDialogEntries(QString(), QStringLiteral("x")), QStringLiteral("请输入帐套名称。"));
    EXPECT_EQ(AccountSets::CheckDialogEntries(QStringLiteral("x"), QString()), QStringLiteral("请输入数据库名称。"));
    // With both entries empty, the set's name is asked for first.
    EXPECT_EQ(AccountSets::CheckDialogEntries(QString(), QString()), QStringLiteral("请输入帐套名称。"));
    EXPECT_TRUE(AccountSets::CheckDialogEntries(QStringLiteral("x"), QStringLiteral("y")).isEmpty());
}

} // namespace

// A start that cannot make or open its data files says why in Chinese,
// with what to do next and without the files' paths or the database's words.
TEST(StartFailureTextTest, SaidInChineseWithoutPathsAndWithWhatToDo)
{
    // For each raw cause: a part the text must contain, and whether the cause is passed through
    // unchanged. A cause already written in Chinese is passed through as is.
    const struct {
        const char* why;
        const char* saying; // a part of what is said
        bool asIs;
    } cases[] = {
        { "/srv/shop/data/schema/business.sql:139: database or disk is full 无法获取行", "磁盘已满", false },
        { "cannot open /srv/shop/data/serverset.db: attempt to write a readonly database", "允许写入", false },
        { "cannot make folder /srv/shop/data", "server.log", false },
        { "帐套模板已损坏，请重新安装。", "帐套模板已损坏", true },
    };
    for (const auto& c : cases) {
        const QString why = QString::fromUtf8(c.why);
        const QString said = StartFailureText(why);
        EXPECT_TRUE(said.contains(QString::fromUtf8(c.saying))) << c.why << " → " << S(said);
        EXPECT_EQ(said == why, c.asIs) << c.why;
        // Every text must leave out paths (no "/") and the database's own word "database", and
        // must contain "请", which asks the user to do something.
        EXPECT_FALSE(said.contains(QLatin1Char('/'))) << S(said);
        EXPECT_FALSE(said.contains(QStringLiteral("database"))) << S(said);
        EXPECT_TRUE(said.contains(QStringLiteral("请"))) << S(said);
    }
}
