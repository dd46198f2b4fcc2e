// The login the server checks: what a link may do before it, whom a session
// works as after it, and what a refused login leaves.
#include "maintenancefixture.h"

#include "users/loginthrottle.h"
#include "quickdigests.h"
#include "session/serverlog.h"
#include "vaviravo.h"

#include <QDir>

namespace {

// The refusal every call and statement gets before a login, or after setzt logs the session out;
// tests compare it through Answer, so a returned text and a thrown ServerError count the same.
const QString kNotLoggedIn = QStringLiteral("请先登录。");

class ServerLogin : public MaintenanceFixture {
protected:
    // A clock of the test's for the waits after failed logins.
    void SetUp() override
    {
        // The throttle reads m_now through this lambda, so a test moves time by adding to m_now;
        // the waits are counted in milliseconds (2000 ends a 2 s wait).
        LoginThrottle::SetClockForTests([this] { return m_now; });
        MaintenanceFixture::SetUp();
    }
    void TearDown() override
    {
        MaintenanceFixture::TearDown();
        // An empty function replaces the lambda, which captures this, so nothing calls into the
        // fixture once it is gone.
        LoginThrottle::SetClockForTests({});
    }
    const QuickDigests m_quickDigests;
    // Start of the throttle clock; only the differences added by a test matter.
    qint64 m_now = 1000000;

    // The server's answer to something sent, or its refusal.
    static QString Answer(const std::function<QString()>& send)
    {
        // Folds a thrown ServerError into its text so a refusal can be compared like any returned
        // answer.
        try {
            return send();
        } catch (const ServerError& e) {
            return e.text();
        }
    }
    static void AddUser(const QString& db, int id, const QString& name, const QString& password)
    {
        // The id doubles as the user number, and the column holds Passwords::Digest of the
        // password rather than the password itself.
        Exec(db, QStringLiteral("insert into userinfo (id, number, name, f_password) values (?, ?, ?, ?)"),
             { id, QString::number(id), name, Passwords::Digest(password) });
    }
};

TEST_F(ServerLogin, BeforeALoginEveryOtherCallAndStatementIsRefusedAndChangesNothing)
{
    Exec(kDb, QStringLiteral("insert into customer (id, name, class, ysmoney, yfmoney) values (5, '王五', '/零售客户', 0, 0)"));
    Exec(kDb, QStringLiteral("insert into storegoods (id, storeid, goodsid, kcnumber) values (1, 1, 1, 3)"));
    // SetText snapshots the whole set after the rows the refused statements would touch are in
    // place, so any change they made shows at the end.
    const QString before = SetText();
    auto link = ConnectWithoutLogin();

    // What leads to a login answers.
    EXPECT_EQ(link->call(QStringLiteral("getzt")), QStringLiteral("默认帐套"));
    EXPECT_EQ(link->call(QStringLiteral("loginusers")), QStringLiteral("超级用户"));
    EXPECT_EQ(link->call(QStringLiteral("Isactive")), QString());
    EXPECT_FALSE(link->call(QStringLiteral("getnowtime")).isEmpty());

    // Every other method, with arguments that would change the set.
    const QHash<QString, QStringList> meant {
        { QStringLiteral("setparam"), { QStringLiteral("超级用户|2024-03-01") } },
        { QStringLiteral("writeuserinfo"), { QStringLiteral("添加"), QStringLiteral("9|来客") } },
        { QStringLiteral("userright"), { QStringLiteral("1"), QStringLiteral("数据备份权限=true"), QString(), QString() } },
        { QStringLiteral("xtcj"), { QStringLiteral("true") } },
    };
    int refused = 0;
    // Methods that Vaviravo::OpenBeforeLogin lets through are skipped; every other one must be
    // refused.
    for (const Vaviravo::MethodInfo& m : Vaviravo::Methods()) {
        if (Vaviravo::OpenBeforeLogin(m.name))
            continue;
        // Methods in meant get arguments that would really change the set; the rest get argCount
        // copies of "x", so a refusal cannot come from a wrong argument count.
        const QStringList args = meant.value(m.name, QStringList(m.argCount(), QStringLiteral("x")));
        EXPECT_EQ(Answer([&] { return link->call(m.name, args); }), kNotLoggedIn) << m.name.toStdString();
        ++refused;
    }
    // A floor on methods checked, so a short or empty method list cannot pass the loop without
    // testing anything.
    EXPECT_GT(refused, 45);

    // Every statement.
    Wire::ApplyRow row;
    // An update that would clear the password of the row with key 1.
    row.kind = Wire::ApplyRow::Update;
    row.key = 1;
    row.values = { { QStringLiteral("f_password"), QString() } };
    // Each lambda yields some text if its statement got through; open, exec, apply and
    // openStreamed must each throw the refusal instead.
    const std::function<QString()> statements[] = {
        [&] { return link->open(1, QStringLiteral("select * from userinfo")).rows.value(0).value(3).toString(); },
        [&] { return QString::number(link->exec(2, QStringLiteral("update storegoods set kcnumber=0"))); },
        [&] { return QString::number(link->exec(3, QStringLiteral("insert into goods (id, name) values (99, '来客的货')"))); },
        [&] { return QString::number(link->apply(1, QStringLiteral("userinfo"), QStringLiteral("id"), { row })); },
        [&] {
            QString rows;
            link->openStreamed(1, QStringLiteral("select name from customer"), [&](const Wire::RowSet& b) { rows += b.rows.value(0).value(0).toString(); });
            return rows;
        },
    };
    for (const auto& statement : statements)
        EXPECT_EQ(Answer(statement), kNotLoggedIn);

    EXPECT_EQ(SetText(), before);
    // xtcj with true was among the refused calls, so no backup file may have appeared.
    EXPECT_TRUE(QDir(Outtemp()).isEmpty(QDir::Files)) << "no backup was written";

    // The link stays up and logs in.
    LogIn(*link);
    // The link survived every refusal; after LogIn it sees the one customer inserted above.
    EXPECT_EQ(link->open(1, QStringLiteral("select count(*) from customer")).rows.value(0).value(0).toInt(), 1);
}

TEST_F(ServerLogin, AWrongPasswordAnotherSetsUserAndAnotherUserInSetparamAreRefused)
{
    AddUser(kDb, 5, QStringLiteral("店员"), QStringLiteral("pw1"));
    AddSet(QStringLiteral("分店"), QStringLiteral("branch"));
    AddUser(QStringLiteral("branch"), 7, QStringLiteral("分店员"), QStringLiteral("b1"));
    auto link = ConnectWithoutLogin();
    const struct {
        const char* user;
        const char* password;
        const char* answer;
    } refusals[] = {
        { "店员", "PW1", "密码不正确，请重新输入。" },
        { "店员", "", "密码不正确，请重新输入。" },
        { "超级用户", "pw1", "密码不正确，请重新输入。" },
        { "分店员", "b1", "此用户不存在，请重新输入用户名。" }, // a user of another set
        { "店员' or '1'='1", "", "此用户不存在，请重新输入用户名。" },
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.user);
        // The last case shows a quote in the name is matched as a plain name, not as part of a
        // query.
        EXPECT_EQ(link->call(QStringLiteral("login"), { QString::fromUtf8(r.user), QString::fromUtf8(r.password) }), QString::fromUtf8(r.answer));
        // Each refused login leaves the link logged out.
        EXPECT_EQ(Answer([&] { return link->call(QStringLiteral("ifgetnews")); }), kNotLoggedIn);
    }

    // 店员 logs in and works as 店员 only: setparam cannot make him the
    // super user, and a refused login later leaves him as he was.
    ASSERT_EQ(link->call(QStringLiteral("login"), { QStringLiteral("店员"), QStringLiteral("pw1") }), QStringLiteral("true"));
    // The answer setparam gives for the session's own user (see below) must not come back when it
    // names the super user.
    EXPECT_NE(Answer([&] { return link->call(QStringLiteral("setparam"), { QStringLiteral("超级用户|2024-03-01") }); }),
              QStringLiteral("deroziv|默认帐套"));
    EXPECT_EQ(link->call(QStringLiteral("login"), { QStringLiteral("超级用户"), QStringLiteral("guess") }), QStringLiteral("密码不正确，请重新输入。"));
    EXPECT_EQ(link->call(QStringLiteral("setparam"), { QStringLiteral("店员|2024-03-01") }), QStringLiteral("deroziv|默认帐套"));
    // updatenewsid writes to the session's user row; the two reads show that is 店员 even after the
    // failed super-user login.
    link->call(QStringLiteral("updatenewsid"), { QStringLiteral("9") }); // marks the session's user
    EXPECT_EQ(One(kDb, QStringLiteral("select newsid from userinfo where name='店员'")).toInt(), 9);
    EXPECT_EQ(One(kDb, QStringLiteral("select newsid from userinfo where name='超级用户'")).toInt(), 0);

    // Another set: whoever worked here is logged out; its own users log in.
    EXPECT_EQ(link->call(QStringLiteral("setzt"), { QStringLiteral("分店") }), QStringLiteral("true"));
    // Changing the set logged 店员 out, and his user exists only in the default set.
    EXPECT_EQ(Answer([&] { return link->call(QStringLiteral("setparam"), { QStringLiteral("店员|2024-03-01") }); }), kNotLoggedIn);
    EXPECT_EQ(link->call(QStringLiteral("login"), { QStringLiteral("店员"), QStringLiteral("pw1") }), QStringLiteral("此用户不存在，请重新输入用户名。"));
    EXPECT_EQ(link->call(QStringLiteral("login"), { QStringLiteral("分店员"), QStringLiteral("b1") }), QStringLiteral("true"));
    EXPECT_EQ(link->call(QStringLiteral("setparam"), { QStringLiteral("分店员|2024-03-01") }), QStringLiteral("branch|分店"));
}

TEST_F(ServerLogin, FailedLoginsAreSlowedPerAddressAndUserAndWrittenToTheLog)
{
    AddUser(kDb, 5, QStringLiteral("店员"), QStringLiteral("pw1"));
    auto link = ConnectWithoutLogin();
    auto login = [&](const char* user, const char* password) {
        return link->call(QStringLiteral("login"), { QString::fromUtf8(user), QString::fromUtf8(password) });
    };
    const QString wrong = QStringLiteral("密码不正确，请重新输入。");
    // Three tries, as the login window allows; after the third failure the
    // next try waits 2 s, and is refused unchecked, right password or not,
    // until then.
    EXPECT_EQ(login("店员", "a"), wrong);
    EXPECT_EQ(login("店员", "b"), wrong);
    EXPECT_EQ(login("店员", "c"), wrong);
    // The right password is refused unchecked while the 2 s wait runs; such refused tries are
    // neither counted nor written to the log, which lists only four failures.
    EXPECT_EQ(login("店员", "pw1"), QStringLiteral("登录失败的次数太多，请2秒后再试。"));
    // Another user from the same address is not held up.
    EXPECT_EQ(login("超级用户", ""), QStringLiteral("true"));
    m_now += 2000;
    // Wait over, the wrong password is the fourth failure in a row and doubles the wait to 4 s.
    EXPECT_EQ(login("店员", "e"), wrong);
    EXPECT_EQ(login("店员", "pw1"), QStringLiteral("登录失败的次数太多，请4秒后再试。"));
    m_now += 3999;
    // 3999 ms into the 4 s wait, the 1 ms left is shown as 1 s.
    EXPECT_EQ(login("店员", "pw1"), QStringLiteral("登录失败的次数太多，请1秒后再试。"));
    m_now += 1;
    EXPECT_EQ(login("店员", "pw1"), QStringLiteral("true"));
    // A success ends the row: failures start from nothing again.
    EXPECT_EQ(login("店员", "f"), wrong);
    EXPECT_EQ(login("店员", "pw1"), QStringLiteral("true"));
    // An unknown user is logged as a failure of its own kind, starting at 1.
    EXPECT_EQ(login("陌生人", ""), QStringLiteral("此用户不存在，请重新输入用户名。"));

    QFile log(ServerLog::Path());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    QStringList lines;
    for (const QString& line : QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        lines << line.mid(20); // after the time
    const QString who = QStringLiteral("地址 127.0.0.1，帐套 默认帐套，用户 ");
    // A success line reports how many failures ran before it, and the next failure counts from 1
    // again.
    EXPECT_EQ(lines, (QStringList {
                         QStringLiteral("登录失败：") + who + QStringLiteral("店员，密码不正确（连续第 1 次）"),
                         QStringLiteral("登录失败：") + who + QStringLiteral("店员，密码不正确（连续第 2 次）"),
                         QStringLiteral("登录失败：") + who + QStringLiteral("店员，密码不正确（连续第 3 次）"),
                         QStringLiteral("登录失败：") + who + QStringLiteral("店员，密码不正确（连续第 4 次）"),
                         QStringLiteral("登录成功：") + who + QStringLiteral("店员，此前连续失败 4 次"),
                         QStringLiteral("登录失败：") + who + QStringLiteral("店员，密码不正确（连续第 1 次）"),
                         QStringLiteral("登录成功：") + who + QStringLiteral("店员，此前连续失败 1 次"),
                         QStringLiteral("登录失败：") + who + QStringLiteral("陌生人，没有此用户（连续第 1 次）"),
                     }));
}

} // namespace
