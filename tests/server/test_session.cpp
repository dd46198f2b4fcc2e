// The session methods: setparam, getzt, setzt, ifgetnews, updatenewsid,
// getnowtime, closedatabase.
#include "serverfixture.h"

#include "session/methods.h"

#include <QRegularExpression>

namespace {

// The set name the fixture starts on; setparam's answer ends with it, and the server's news
// counter is looked up by it.
const QString kDefaultSet = QStringLiteral("默认帐套");
const QString kDefaultDb = QStringLiteral("deroziv");

class SessionTest : public ServerFixture {
protected:
    // Method names go in through Latin-1, so only ASCII names reach the wire as typed; the call
    // answers the server's reply text.
    QString Call(WireClient& c, const char* method, const QStringList& args = {})
    {
        return c.call(QString::fromLatin1(method), args);
    }
};

TEST_F(SessionTest, SetparamSetsUserAndDateAndAnswersTheSet)
{
    // Straight on a session, to see its fields.
    RegisterAllMethods();
    // A hand-built session lets the test read its fields after the call; its db is attached only
    // inside Direct and reset to an empty QSqlDatabase before Direct returns, so no connection
    // outlives the lambda.
    Session s;
    s.SessionDb = QStringLiteral("deroziv");
    s.SessionSetName = kDefaultSet;
    s.LastNewsId = QStringLiteral("0");
    s.LoggedIn = true;
    s.SessionUser = QStringLiteral("收银员"); // as the login left it
    // FindMethod answers nullptr for a name not in the table, which is why RegisterAllMethods runs
    // first.
    const MethodFn* setparam = FindMethod(QStringLiteral("setparam"));
    ASSERT_NE(setparam, nullptr);
    Direct(kDefaultDb, [&](QSqlDatabase& db) {
        s.db = db;
        // The argument is "user|date", split at the bar; the answer is the database name, a bar,
        // then the set name.
        EXPECT_EQ((*setparam)(s, { QStringLiteral("收银员|2012-08-28") }), QStringLiteral("deroziv|默认帐套"));
        s.db = QSqlDatabase();
    });
    EXPECT_EQ(s.SessionUser, QStringLiteral("收银员"));
    EXPECT_EQ(s.SessionDate, QStringLiteral("2012-08-28"));
    EXPECT_EQ(s.LastNewsId, QStringLiteral("0")) << "a user not in userinfo keeps the session's news id";

    auto client = Connect();
    EXPECT_EQ(Call(*client, "setparam", { QStringLiteral("超级用户|2012-08-28") }), QStringLiteral("deroziv|默认帐套"));
    ServerState::SetNewsId(kDefaultSet, QStringLiteral("3"));
    // The set's counter is 3, above the logged-in user's stored id, so ifgetnews answers that
    // user's own id, here 0.
    EXPECT_EQ(Call(*client, "ifgetnews"), QStringLiteral("0"));
}

TEST_F(SessionTest, SetparamReadsTheUsersNewsIdOrFallsBackToOne)
{
    // The user's stored id is 7 and the set's counter 9; since 9 > 7, ifgetnews answers 7.
    Exec(kDefaultDb, QStringLiteral("insert into userinfo (id, name, newsid) values (50, '收银员', 7)"));
    ServerState::SetNewsId(kDefaultSet, QStringLiteral("9"));
    auto client = Connect(QStringLiteral("收银员"));
    Call(*client, "setparam", { QStringLiteral("收银员|2012-08-28") });
    EXPECT_EQ(Call(*client, "ifgetnews"), QStringLiteral("7"));

    // userinfo cannot be read: the answer stands, the news id becomes 1.
    auto other = Connect(QStringLiteral("收银员"));
    // Once userinfo is gone the read fails, setparam still answers, and the session's id falls
    // back to 1, which ifgetnews gives back because 9 > 1.
    Exec(kDefaultDb, QStringLiteral("drop table userinfo"));
    EXPECT_EQ(Call(*other, "setparam", { QStringLiteral("收银员|2012-08-28") }), QStringLiteral("deroziv|默认帐套"));
    EXPECT_EQ(Call(*other, "ifgetnews"), QStringLiteral("1"));
    // An argument with no bar is refused with a ServerError.
    EXPECT_THROW(Call(*other, "setparam", { QStringLiteral("收银员") }), ServerError);
}

TEST_F(SessionTest, GetztJoinsTheSetNamesInOrder)
{
    auto client = Connect();
    struct Case {
        QStringList sets;
        QString expected;
    };
    // Each entry is "name=database"; getzt keeps the part before '=' and joins the names with '|',
    // in list order, and an empty list gives an empty answer.
    const Case cases[] = {
        { { "A=a", "B=b" }, QStringLiteral("A|B") },
        { { "A=a" }, QStringLiteral("A") },
        { {}, QString() },
    };
    for (const Case& c : cases) {
        ServerState::SetAccountSetList(c.sets);
        EXPECT_EQ(Call(*client, "getzt"), c.expected);
    }
}

TEST_F(SessionTest, SetztSwitchesOnlyToASetWhoseDatabaseOpens)
{
    // t_mark exists only in setb, so whether a query on it succeeds shows which database the
    // session is on; setb's news counter row is set to 12.
    AddSet(QStringLiteral("B帐套"), QStringLiteral("setb"));
    Exec(QStringLiteral("setb"), QStringLiteral("update systemset set f_value = '12' where mkey = '标识' and name = 'news'"));
    Exec(QStringLiteral("setb"), QStringLiteral("create table t_mark (v TEXT)"));
    AddSet(QStringLiteral("C帐套"), QStringLiteral("setc"), false);
    auto client = Connect();
    const QString setparam = QStringLiteral("超级用户|2012-08-28");

    // Not an account set: empty answer, still on the default set.
    EXPECT_EQ(Call(*client, "setzt", { QStringLiteral("没有这个帐套") }), QString());
    EXPECT_EQ(Call(*client, "setparam", { setparam }), QStringLiteral("deroziv|默认帐套"));
    // The query fails because t_mark is absent from the default database, proving the session did
    // not switch.
    EXPECT_THROW(client->open(1, QStringLiteral("select * from t_mark")), ServerError);

    EXPECT_EQ(Call(*client, "setzt", { QStringLiteral("B帐套") }), QStringLiteral("true"));
    LogIn(*client); // a user of B logs in there
    EXPECT_EQ(Call(*client, "setparam", { setparam }), QStringLiteral("setb|B帐套"));
    EXPECT_EQ(client->open(1, QStringLiteral("select * from t_mark")).rows.size(), 0);
    // A good setzt loads the new set's counter from its systemset row into the server state: 12.
    EXPECT_EQ(ServerState::NewsId(QStringLiteral("B帐套")), QStringLiteral("12"));

    // A set whose database file is missing: "false", the file stays missing
    // and the session has no database until the next good setzt.
    EXPECT_EQ(Call(*client, "setzt", { QStringLiteral("C帐套") }), QStringLiteral("false"));
    EXPECT_FALSE(QFile::exists(BusinessDbPath(QStringLiteral("setc"))));
    // After the failed switch the session holds no database, so any query throws.
    EXPECT_THROW(client->open(1, QStringLiteral("select 1 from userinfo")), ServerError);
    EXPECT_EQ(Call(*client, "setzt", { kDefaultSet }), QStringLiteral("true"));
    LogIn(*client);
    EXPECT_EQ(client->open(1, QStringLiteral("select count(*) from userinfo")).rows.size(), 1);
    EXPECT_EQ(ServerState::NewsId(kDefaultSet), QStringLiteral("0")) << "seeded counter row";
}

TEST_F(SessionTest, NewsIdsOnlyRise)
{
    // 店员 starts with a stored news id of 5.
    Exec(kDefaultDb, QStringLiteral("insert into userinfo (id, name, newsid) values (50, '店员', 5)"));
    auto client = Connect(QStringLiteral("店员"));
    Call(*client, "setparam", { QStringLiteral("店员|2012-08-28") });
    auto storedId = [&] {
        return One(kDefaultDb, QStringLiteral("select newsid from userinfo where name = '店员'")).toInt();
    };

    EXPECT_EQ(Call(*client, "ifgetnews"), QStringLiteral("false")) << "the set has no news item";
    ServerState::SetNewsId(kDefaultSet, QStringLiteral("5"));
    EXPECT_EQ(Call(*client, "ifgetnews"), QStringLiteral("false")) << "nothing above the user's id";
    ServerState::SetNewsId(kDefaultSet, QStringLiteral("8"));
    // The set's counter 8 is above the stored 5, so the answer is the user's id 5; an equal
    // counter gives "false".
    EXPECT_EQ(Call(*client, "ifgetnews"), QStringLiteral("5"));

    // updatenewsid answers empty and writes the id both to userinfo and to what ifgetnews
    // compares.
    EXPECT_EQ(Call(*client, "updatenewsid", { QStringLiteral("7") }), QString());
    EXPECT_EQ(storedId(), 7);
    EXPECT_EQ(Call(*client, "ifgetnews"), QStringLiteral("7"));

    // The stored id only rises: 6 is below 7 and is dropped.
    Call(*client, "updatenewsid", { QStringLiteral("6") });
    EXPECT_EQ(storedId(), 7) << "a smaller id changes nothing";
    EXPECT_EQ(Call(*client, "ifgetnews"), QStringLiteral("7"));

    Call(*client, "updatenewsid", { QStringLiteral("8") });
    // The stored id now equals the set's 8, so nothing is above it.
    EXPECT_EQ(Call(*client, "ifgetnews"), QStringLiteral("false"));

    // A non-numeric id throws and leaves the stored 8 untouched.
    EXPECT_THROW(Call(*client, "updatenewsid", { QStringLiteral("八") }), ServerError);
    EXPECT_EQ(storedId(), 8);
    // A counter that does not parse as a number gives "false" rather than an error.
    ServerState::SetNewsId(kDefaultSet, QStringLiteral("not a number"));
    EXPECT_EQ(Call(*client, "ifgetnews"), QStringLiteral("false"));
}

TEST_F(SessionTest, TimeOfDayAndClosedDatabase)
{
    auto client = Connect();
    // getnowtime answers a 24-hour hh:mm:ss clock time.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^([01]\\d|2[0-3]):[0-5]\\d:[0-5]\\d$"))
                    .match(Call(*client, "getnowtime"))
                    .hasMatch());
    // The date and the time of one reading.
    const QDate before = QDate::currentDate();
    const QString stamp = Call(*client, "getnowdatetime");
    const QDateTime read = QDateTime::fromString(stamp, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    EXPECT_TRUE(read.isValid()) << stamp.toStdString();
    EXPECT_TRUE(read.date() == before || read.date() == QDate::currentDate()) << stamp.toStdString();
    EXPECT_EQ(Call(*client, "closedatabase"), QString());
    // After closedatabase the session has no connection, so a query throws while other calls still
    // answer.
    EXPECT_THROW(client->open(1, QStringLiteral("select 1")), ServerError);
    EXPECT_EQ(Call(*client, "Isactive"), QString()) << "the session itself goes on";
}

} // namespace
