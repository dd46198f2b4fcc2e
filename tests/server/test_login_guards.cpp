// What a device or a clerk cannot do around the login: grow the server with
// what it sends before a login, take a set whose 超级用户 has no password,
// race the wait after failed logins, change 超级用户 without being him, or
// keep working once his user was deleted or changed.
#include "maintenancefixture.h"

#include "users/loggedinuser.h"
#include "users/login.h"
#include "users/loginthrottle.h"
#include "session/serverlog.h"
#include "quickdigests.h"
#include "threadrun.h"

#include <QDir>
#include <QRegularExpression>
#include <QSemaphore>

namespace {

// Fixture for the login guards: it puts the throttle on a clock the test moves by hand through
// m_now, and it puts back the clock, the remote-address switch and the log byte limit after each
// test, so a setting made in one test never reaches the next.
class LoginGuards : public MaintenanceFixture {
protected:
    void SetUp() override
    {
        // The clock is installed before the fixture's own SetUp, so every throttle reading during
        // the test comes from m_now, including any reading taken while the fixture sets up.
        LoginThrottle::SetClockForTests([this] { return m_now.load(); });
        MaintenanceFixture::SetUp();
    }
    void TearDown() override
    {
        // The hooks are reset only after the fixture's TearDown has run; an empty function removes
        // the test clock.
        MaintenanceFixture::TearDown();
        LoginThrottle::SetClockForTests({});
        Login::SetEveryAddressRemoteForTests(false);
        ServerLog::SetMostBytesForTests(0);
    }
    // Milliseconds: a two-second wait ends once 2000 is added. The value is atomic because the
    // throttle may read it from the server's threads while a test advances it.
    std::atomic<qint64> m_now { 1000000 };

    // Turns a thrown ServerError into its text, so a refusal can be compared the same way as a
    // plain reply; any other exception still propagates.
    static QString Answer(const std::function<QString()>& send)
    {
        try {
            return send();
        } catch (const ServerError& e) {
            return e.text();
        }
    }
    // Stores only Passwords::Digest of the password. Grant ids start at id * 100 + 1, so user 5's
    // grants are 501, 502 and so on. Each right is looked up by name in rightinfo, so a name that
    // isn't there inserts no row.
    static void AddUser(int id, const QString& name, const QString& password, const QStringList& rights = {})
    {
        Exec(kDb, QStringLiteral("insert into userinfo (id, number, name, f_password) values (?, ?, ?, ?)"),
             { id, QString::number(id), name, Passwords::Digest(password) });
        int grant = id * 100;
        for (const QString& right : rights)
            Exec(kDb, QStringLiteral("insert into userright (id, userid, rightid, ifhave) select ?, ?, id, 'true' from rightinfo where name=?"),
                 { ++grant, id, right });
    }
    // Logs in, then sends setparam with "name|2024-03-01" before handing the link back.
    std::unique_ptr<WireClient> As(const QString& user, const QString& password)
    {
        auto link = Connect(user, password);
        link->call(QStringLiteral("setparam"), { user + QStringLiteral("|2024-03-01") });
        return link;
    }
    // Unlike most calls, a refused login comes back as the reply text itself, which is why the
    // probes compare it directly; only the throttled refusal needs Answer.
    static QString TryLogin(WireClient& link, const QString& user, const QString& password)
    {
        return link.call(QStringLiteral("login"), { user, password });
    }
    // The users and their grants as the set keeps them.
    static QString Users()
    {
        // Both tables are concatenated, so comparing two results catches a changed name, digest or
        // grant row alike.
        return TableText(BusinessDbPath(kDb), QStringLiteral("userinfo")) + TableText(BusinessDbPath(kDb), QStringLiteral("userright"));
    }
    static QStringList LogLines()
    {
        QString text;
        // The earlier file is read first so that lines keep their order across a rotation; a file
        // that won't open adds nothing.
        for (const QString& path : { ServerLog::EarlierPath(), ServerLog::Path() }) {
            QFile log(path);
            if (log.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(log.readAll());
        }
        return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // QFileInfo reports 0 for a file that doesn't exist, so the sum is still defined before any
    // rotation.
    static qint64 LogBytes() { return QFileInfo(ServerLog::Path()).size() + QFileInfo(ServerLog::EarlierPath()).size(); }
};

TEST_F(LoginGuards, ProbesOfADeviceBeforeALoginAreRefusedAndChangeNothing)
{
    // Kept alive for the whole test; the burst test below leaves it out.
    const QuickDigests quick;
    AddUser(5, QStringLiteral("店员"), QStringLiteral("pw1"));
    AddSet(QStringLiteral("分店二"), QStringLiteral("branch2")); // made from the template
    // Taken after branch2 exists, so the final comparison also covers the new set.
    const QString before = SetText();
    // 2 * 1024 * 1024 characters, far past both the name and the password limit.
    const QString big(2 * 1024 * 1024, QLatin1Char('x'));
    // The embedded newline would start a line of its own, made to look like a successful login, if
    // it reached the log unescaped.
    const QString forged = QStringLiteral("店员\n2026-01-01 08:00:00 登录成功：地址 10.0.0.9");
    const QString tooLong = Login::NameTooLongText();
    const QString noPassword = Login::SuperUserWithoutPasswordText();
    Login::SetEveryAddressRemoteForTests(true); // as a device on the shop's network
    const struct {
        const char* what;
        QString set;
        QString user;
        QString password;
        QString answer;
    } probes[] = {
        { "a name of 2 MB", QString(), big, QString(), tooLong },
        { "a password of 2 MB", QString(), QStringLiteral("店员"), big, Login::PasswordTooLongText() },
        { "a name of 41 characters", QString(), QString(41, QChar(u'名')), QString(), tooLong },
        { "a name that forges a log line", QString(), forged, QString(), QStringLiteral("此用户不存在，请重新输入用户名。") },
        { "超级用户 without a password", QString(), QStringLiteral("超级用户"), QString(), noPassword },
        { "超级用户 of a set made from the template", QStringLiteral("分店二"), QStringLiteral("超级用户"), QString(), noPassword },
    };
    for (const auto& p : probes) {
        SCOPED_TRACE(p.what);
        m_now += 3600 * 1000; // no wait of earlier probes holds this one
        // Each probe gets a fresh link that never logged in, so no probe inherits another's
        // session.
        auto link = ConnectWithoutLogin();
        if (!p.set.isEmpty()) {
            // Only the template-made set is chosen before its login; the other probes use the
            // default set.
            ASSERT_EQ(link->call(QStringLiteral("setzt"), { p.set }), QStringLiteral("true"));
        }
        EXPECT_EQ(TryLogin(*link, p.user, p.password), p.answer);
        // Still logged out: the changes a taken set would begin with fail.
        EXPECT_EQ(Answer([&] { return link->call(QStringLiteral("changepassword"), { QString(), QStringLiteral("x") }); }),
                  QStringLiteral("请先登录。"));
    }
    // None of the six refusals wrote anything to the default set.
    EXPECT_EQ(SetText(), before);
    // coalesce maps a null password to an empty string, so this passes whether branch2's 超级用户 has
    // a null password or an empty one: the refused login gave him no password.
    EXPECT_EQ(One(QStringLiteral("branch2"), QStringLiteral("select coalesce(f_password, '') from userinfo where name='超级用户'")).toString(), QString());

    // Every line of the log is one event with its time: nothing a device
    // sent starts a line, and no name is kept longer than a name may be.
    const QRegularExpression event(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d 登录失败："));
    const QStringList lines = LogLines();
    // Exactly one failure line per probe, six in all: no probe wrote two lines or none.
    EXPECT_EQ(lines.size(), int(std::size(probes)));
    for (const QString& line : lines) {
        EXPECT_TRUE(event.match(line).hasMatch()) << line.toStdString();
        // Even the 2 MB name leaves a short line, so a name is never logged at its full length.
        EXPECT_LT(line.size(), 200);
    }
    // The forged newline appears as the two characters backslash and n inside the "用户 …" part of
    // one failure line, instead of starting a new line.
    EXPECT_TRUE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("用户 店员\\n2026-01-01")));

    // A user with a password logs in from any device, 超级用户 too once he
    // has one; without one he still logs in on the server's machine.
    EXPECT_TRUE(LogsIn(m_server.port(), QStringLiteral("店员"), QStringLiteral("pw1")));
    // Local again, so that 超级用户 may log in with no password and set one.
    Login::SetEveryAddressRemoteForTests(false);
    auto boss = ConnectWithoutLogin();
    ASSERT_EQ(TryLogin(*boss, QStringLiteral("超级用户"), QString()), QStringLiteral("true"));
    // The old password is empty because he has none yet.
    ASSERT_EQ(boss->call(QStringLiteral("changepassword"), { QString(), QStringLiteral("boss pw") }), QStringLiteral("true"));
    Login::SetEveryAddressRemoteForTests(true);
    EXPECT_TRUE(LogsIn(m_server.port(), QStringLiteral("超级用户"), QStringLiteral("boss pw")));
    // After that, an empty password no longer lets him in from a device.
    EXPECT_FALSE(LogsIn(m_server.port(), QStringLiteral("超级用户"), QString()));
}

TEST_F(LoginGuards, AFloodOfFailedLoginsWithLargeNamesLeavesTheTableAndTheLogBounded)
{
    // A 16 KiB limit, so that 800 failures are more than enough to rotate the log.
    ServerLog::SetMostBytesForTests(16 * 1024);
    // 64 Ki characters, each many bytes in UTF-8, so an unbounded log would grow by megabytes.
    const QString large(64 * 1024, QChar(u'名'));
    auto link = ConnectWithoutLogin();
    for (int i = 0; i < 400; ++i) {
        m_now += 3600 * 1000; // each one reaches the log
        // The suffix makes every large name differ, so no two failures share a name.
        ASSERT_EQ(TryLogin(*link, large + QString::number(i), QString()), Login::NameTooLongText());
        // Short enough to pass the length check, so this failure is logged with its newline
        // escaped.
        const QString name = QStringLiteral("猜%1\n").arg(i);
        ASSERT_EQ(TryLogin(*link, name, QString()), QStringLiteral("此用户不存在，请重新输入用户名。"));
    }
    // The current file and one earlier file together stay within twice the limit.
    EXPECT_LE(LogBytes(), 2 * ServerLog::MostBytes());
    EXPECT_GE(LogBytes(), ServerLog::MostBytes() / 2) << "the log is written, and turned";

    // Failures of ever new addresses and names, each name tried until it
    // waits: the rows stay bounded, the latest kept.
    const QString guessed(Login::kMostNameChars, QLatin1Char('a'));
    QString last;
    for (int i = 0; i < 3 * LoginThrottle::MostRows(); ++i) {
        last = QStringLiteral("10.%1.%2.%3").arg(i / 65536).arg(i / 256 % 256).arg(i % 256);
        // One millisecond per address, so each address's rows are newer than the ones before them,
        // and "the latest" has a meaning.
        ++m_now;
        // Three attempts, the number the burst test finds free, so this address and name reach
        // their wait.
        for (int n = 0; n < 3; ++n)
            LoginThrottle::Begin(last, guessed);
        // A second name per address doubles the rows asked for, to 6 * MostRows in all.
        LoginThrottle::Begin(last, QString(Login::kMostNameChars, QLatin1Char('b')));
    }
    EXPECT_LE(LoginThrottle::Rows(), 2 * LoginThrottle::MostRows());
    // The newest address's row survives the trimming with its wait still in force.
    EXPECT_GT(LoginThrottle::WaitMs(last, guessed), 0);
}

TEST_F(LoginGuards, LoginsSentTogetherAreCountedOneByOne)
{
    // The real digest: slow enough that without a count taken first every
    // attempt of the burst would be checked.
    AddUser(5, QStringLiteral("店员"), QStringLiteral("right one"));
    // Well past the three free tries, so most of the burst has to be refused.
    constexpr int kLinks = 24;
    QList<std::shared_ptr<WireClient>> links;
    // The unique_ptr is released into a shared_ptr because QList needs items it can copy.
    for (int i = 0; i < kLinks; ++i)
        links << std::shared_ptr<WireClient>(ConnectWithoutLogin().release());
    // Sized up front, so each thread writes only its own slot and no lock is needed.
    std::vector<QString> answers(kLinks);
    QSemaphore ready, go;
    RunOnThreads(
        kLinks,
        [&](int i) {
            // Each thread signals that it is ready and then blocks; the last function waits until
            // all 24 are ready and then frees all 24 at once, so the logins arrive together.
            ready.release();
            go.acquire();
            // Answer is needed here because the throttled refusal is thrown, unlike the
            // wrong-password reply.
            answers[i] = Answer([&] { return TryLogin(*links[i], QStringLiteral("店员"), QStringLiteral("guess %1").arg(i)); });
        },
        [&] {
            ready.acquire(kLinks);
            go.release(kLinks);
        });
    // The free tries the README names, and no more: then the wait.
    const QStringList all(answers.begin(), answers.end());
    // With the clock standing still, exactly three attempts are checked, and all 21 others are
    // refused with the wait.
    EXPECT_EQ(all.count(QStringLiteral("密码不正确，请重新输入。")), 3) << all.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(all.count(QStringLiteral("登录失败的次数太多，请2秒后再试。")), kLinks - 3) << all.join(QLatin1Char('|')).toStdString();
    // Even the right password waits its turn.
    EXPECT_EQ(TryLogin(*links[0], QStringLiteral("店员"), QStringLiteral("right one")), QStringLiteral("登录失败的次数太多，请2秒后再试。"));
    // Exactly the two seconds named in the refusal.
    m_now += 2000;
    EXPECT_EQ(TryLogin(*links[0], QStringLiteral("店员"), QStringLiteral("right one")), QStringLiteral("true"));
}

TEST_F(LoginGuards, AUserAdministratorCannotChangeOrTakeTheSuperUser)
{
    const QuickDigests quick;
    // The only right is 用户管理权限, so every refusal below comes from the 超级用户 rules or from the
    // limits.
    AddUser(5, QStringLiteral("管理员"), QStringLiteral("admin"), { QStringLiteral("用户管理权限") });
    AddUser(6, QStringLiteral("店员"), QStringLiteral("pw"));
    auto boss = LoggedIn();
    // The boss's password is set before the snapshot, so the snapshot holds it and the final login
    // proves it was not replaced.
    ASSERT_EQ(boss->call(QStringLiteral("userpassword"), { QStringLiteral("1"), QStringLiteral("超级用户"), QStringLiteral("boss pw") }),
              QStringLiteral("true"));
    const QString before = SetText();
    auto admin = As(QStringLiteral("管理员"), QStringLiteral("admin"));
    const QString superOnly = QStringLiteral("只有超级用户才能修改超级用户。");
    // Each row is one attempt on 超级用户 — a new or empty password, a right taken away, rights copied
    // onto him, his deletion, a second user under his name (added, or renamed from clerk 6) — and
    // last, a name of 41 characters and a password of 65, which are refused as too long.
    const struct {
        const char* method;
        QStringList args;
        QString answer;
    } calls[] = {
        { "userpassword", { QStringLiteral("1"), QStringLiteral("超级用户"), QStringLiteral("taken") }, superOnly },
        { "userpassword", { QStringLiteral("1"), QStringLiteral("超级用户"), QString() }, superOnly },
        { "userright", { QStringLiteral("1"), QStringLiteral("数据备份权限=false"), QString(), QString() }, superOnly },
        { "copyqx", { QStringLiteral("店员"), QStringLiteral("超级用户") }, superOnly },
        { "writeuserinfo", { QStringLiteral("删除"), QStringLiteral("1") }, QStringLiteral("超级用户不能被删除。") },
        { "writeuserinfo", { QStringLiteral("添加"), QStringLiteral("0|超级用户") }, QStringLiteral("此用户已经存在。") },
        { "userpassword", { QStringLiteral("6"), QStringLiteral("超级用户"), QStringLiteral("x") }, QStringLiteral("此用户已经存在。") },
        { "writeuserinfo", { QStringLiteral("添加"), QStringLiteral("0|") + QString(41, QChar(u'名')) }, Login::NameTooLongText() },
        { "userpassword", { QStringLiteral("6"), QStringLiteral("店员"), QString(65, QLatin1Char('p')) }, Login::PasswordTooLongText() },
    };
    // Each refusal is thrown, so Answer turns it into its text; the method name marks which row
    // failed.
    for (const auto& c : calls)
        EXPECT_EQ(Answer([&] { return admin->call(QString::fromUtf8(c.method), c.args); }), c.answer) << c.method;
    // No attempt left a trace in any table.
    EXPECT_EQ(SetText(), before);
    EXPECT_TRUE(LogsIn(m_server.port(), QStringLiteral("超级用户"), QStringLiteral("boss pw")));

    // Nor does 超级用户 delete himself; his own password he changes and
    // works on.
    EXPECT_EQ(boss->call(QStringLiteral("writeuserinfo"), { QStringLiteral("删除"), QStringLiteral("1") }), QStringLiteral("超级用户不能被删除。"));
    // He changes his own password and goes on calling on the same session.
    ASSERT_EQ(boss->call(QStringLiteral("userpassword"), { QStringLiteral("1"), QStringLiteral("超级用户"), QStringLiteral("new boss") }),
              QStringLiteral("true"));
    // Three rows: 超级用户, 管理员 and 店员, so nothing was added or deleted.
    EXPECT_EQ(boss->open(1, QStringLiteral("select count(*) from userinfo")).rows.value(0).value(0).toInt(), 3);
    // The administrator still manages the clerks.
    EXPECT_EQ(admin->call(QStringLiteral("userpassword"), { QStringLiteral("6"), QStringLiteral("店员"), QStringLiteral("pw2") }), QStringLiteral("true"));
}

TEST_F(LoginGuards, ADeletedOrChangedUsersOpenSessionsFollowAtOnce)
{
    const QuickDigests quick;
    AddUser(5, QStringLiteral("甲"), QStringLiteral("a"), { QStringLiteral("客户清理权限") });
    AddUser(6, QStringLiteral("乙"), QStringLiteral("b"));
    AddUser(7, QStringLiteral("丙"), QStringLiteral("c"));
    auto boss = LoggedIn();
    // Two sessions for 甲: one makes calls right after his deletion, and the other is used only
    // afterwards, to show that every session of the deleted user follows.
    auto deleted = As(QStringLiteral("甲"), QStringLiteral("a"));
    auto renamed = As(QStringLiteral("乙"), QStringLiteral("b"));
    auto rekeyed = As(QStringLiteral("丙"), QStringLiteral("c"));
    auto again = As(QStringLiteral("甲"), QStringLiteral("a"));
    // Works while the right is held, so the refusal below can only come from its removal.
    EXPECT_EQ(deleted->call(QStringLiteral("khclear")), QStringLiteral("true"));

    // A right taken away is gone at his next call.
    ASSERT_EQ(boss->call(QStringLiteral("userright"), { QStringLiteral("5"), QStringLiteral("客户清理权限=false"), QString(), QString() }),
              QStringLiteral("true"));
    // The same session, with no new login, is refused at its very next call.
    EXPECT_EQ(Answer([&] { return deleted->call(QStringLiteral("khclear")); }), QStringLiteral("对不起，您没有此项操作的权限（客户清理权限）。"));

    ASSERT_EQ(boss->call(QStringLiteral("writeuserinfo"), { QStringLiteral("删除"), QStringLiteral("5") }), QStringLiteral("true"));
    // An empty password here only renames: the renamed session keeps working below, while the
    // rekeyed one is stopped.
    ASSERT_EQ(boss->call(QStringLiteral("userpassword"), { QStringLiteral("6"), QStringLiteral("乙二"), QString() }), QStringLiteral("true"));
    ASSERT_EQ(boss->call(QStringLiteral("userpassword"), { QStringLiteral("7"), QStringLiteral("丙"), QStringLiteral("c2") }), QStringLiteral("true"));
    // Counted before the deleted clerk's attempts, to show that none of them wrote a row.
    const QString goods = One(kDb, QStringLiteral("select count(*) from goods")).toString();

    // The deleted clerk's session ends: nothing of his runs, the keep-alive
    // keeps no login alive.
    EXPECT_EQ(Answer([&] { return deleted->call(QStringLiteral("writeBaseinfo"), { QStringLiteral("goods"), QStringLiteral("添加"), QStringLiteral("name=^=删后的货") }); }),
              LoggedInUser::DeletedText());
    // The keep-alive's reply isn't checked; what matters is that afterwards the session counts as
    // logged out.
    deleted->call(QStringLiteral("Isactive"));
    EXPECT_EQ(Answer([&] { return QString::number(deleted->exec(1, QStringLiteral("update goods set name='x'"))); }), QStringLiteral("请先登录。"));
    // The second session of 甲 is stopped at its first call as well.
    EXPECT_EQ(Answer([&] { return again->open(1, QStringLiteral("select 1")).rows.value(0).value(0).toString(); }), LoggedInUser::DeletedText());
    EXPECT_EQ(One(kDb, QStringLiteral("select count(*) from goods")).toString(), goods);
    // One whose password someone else changed logs in again.
    EXPECT_EQ(Answer([&] { return rekeyed->call(QStringLiteral("updatenewsid"), { QStringLiteral("9") }); }), LoggedInUser::PasswordChangedText());
    // newsid stays 0: the refused call wrote nothing.
    EXPECT_EQ(One(kDb, QStringLiteral("select newsid from userinfo where id=7")).toInt(), 0);
    // The new password logs in again on the same link.
    EXPECT_EQ(TryLogin(*rekeyed, QStringLiteral("丙"), QStringLiteral("c2")), QStringLiteral("true"));
    // The renamed one works on under his new name.
    EXPECT_EQ(renamed->call(QStringLiteral("setparam"), { QStringLiteral("乙二|2024-03-01") }), QStringLiteral("deroziv|默认帐套"));
    renamed->call(QStringLiteral("updatenewsid"), { QStringLiteral("8") });
    EXPECT_EQ(One(kDb, QStringLiteral("select newsid from userinfo where id=6")).toInt(), 8);
    // And the one who changed them works on.
    EXPECT_EQ(boss->open(1, QStringLiteral("select count(*) from userinfo")).rows.value(0).value(0).toInt(), 3);
}

TEST_F(LoginGuards, ARestoreKeepsTheLiveUsersAndTheirPasswords)
{
    const QuickDigests quick;
    // A backup made while 超级用户 had no password, with a clerk deleted
    // since and a password kept as typed.
    const QString backup = QDir(Backup()).filePath(QStringLiteral("early.db"));
    // Taken now, while 超级用户 still has no password; the password is set only after the snapshot.
    ASSERT_TRUE(SnapshotDatabase(BusinessDbPath(kDb), backup));
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("early-backup"));
        d.setDatabaseName(backup);
        ASSERT_TRUE(d.open());
        QSqlQuery q(d);
        // A user whose password is stored as typed, not as a digest.
        ASSERT_TRUE(q.exec(QStringLiteral("insert into userinfo (id, name, f_password) values (8, '旧店员', 'old pw')")));
        // A business row, to show that the restore did bring back the backup's data.
        ASSERT_TRUE(q.exec(QStringLiteral("insert into goods (id, number, name) values (77, 'G77', '备份里的货')")));
    }
    // Called only after the QSqlDatabase above has gone out of scope, as Qt requires.
    QSqlDatabase::removeDatabase(QStringLiteral("early-backup"));
    // Added after the snapshot, so this clerk is not in the backup.
    AddUser(5, QStringLiteral("店员"), QStringLiteral("pw"));
    auto boss = LoggedIn();
    ASSERT_EQ(boss->call(QStringLiteral("userpassword"), { QStringLiteral("1"), QStringLiteral("超级用户"), QStringLiteral("boss pw") }),
              QStringLiteral("true"));
    const QString users = Users();

    ASSERT_EQ(boss->call(QStringLiteral("restore"), { backup }), QStringLiteral("true"));
    EXPECT_EQ(One(kDb, QStringLiteral("select name from goods where id=77")).toString(), QStringLiteral("备份里的货"));
    // The live users and grants stay exactly as they were, although the business data came from
    // the backup.
    EXPECT_EQ(Users(), users);
    EXPECT_FALSE(LogsIn(m_server.port(), QStringLiteral("超级用户"), QString()));
    EXPECT_TRUE(LogsIn(m_server.port(), QStringLiteral("超级用户"), QStringLiteral("boss pw")));
    EXPECT_TRUE(LogsIn(m_server.port(), QStringLiteral("店员"), QStringLiteral("pw")));
    // The user found only in the backup can't log in: he never became a live user.
    EXPECT_FALSE(LogsIn(m_server.port(), QStringLiteral("旧店员"), QStringLiteral("old pw")));
}

TEST_F(LoginGuards, AnOlderInstallationsUsersComeAsDigestsUnderTheLiveSuperUser)
{
    const QuickDigests quick;
    const QString older = OlderSetFile();
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older-users"));
        d.setDatabaseName(older);
        ASSERT_TRUE(d.open());
        QSqlQuery q(d);
        // In the older file the super user is spelled 超級用户 and has an empty password, beside a
        // clerk whose password is stored as typed.
        ASSERT_TRUE(q.exec(QStringLiteral("update userinfo set name='超級用户', f_password='' where name='超级用户'")));
        ASSERT_TRUE(q.exec(QStringLiteral("insert into userinfo (id, name, f_password) values (4, '老店员', 'old pw')")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("older-users"));
    auto boss = LoggedIn();
    ASSERT_EQ(boss->call(QStringLiteral("userpassword"), { QStringLiteral("1"), QStringLiteral("超级用户"), QStringLiteral("boss pw") }),
              QStringLiteral("true"));
    ASSERT_EQ(boss->call(QStringLiteral("drbeforedata"), { older, QStringLiteral("interbase") }), QStringLiteral("true"));
    // Only the live 超级用户 and the imported clerk, in id order: 超級用户 was not added as a user of its
    // own.
    EXPECT_EQ(One(kDb, QStringLiteral("select group_concat(name, ',') from (select name from userinfo order by id)")).toString(),
              QStringLiteral("超级用户,老店员"));
    // Every stored password is a pbkdf2-sha512 digest, including the imported 'old pw'.
    EXPECT_EQ(One(kDb, QStringLiteral("select count(*) from userinfo where f_password not like 'pbkdf2-sha512$%'")).toInt(), 0);
    EXPECT_FALSE(LogsIn(m_server.port(), QStringLiteral("超级用户"), QString()));
    EXPECT_TRUE(LogsIn(m_server.port(), QStringLiteral("超级用户"), QStringLiteral("boss pw")));
    // The clerk's typed password still works after being turned into a digest.
    EXPECT_TRUE(LogsIn(m_server.port(), QStringLiteral("老店员"), QStringLiteral("old pw")));
}

} // namespace

// Only what would break a line or hide text is escaped: every Chinese text
// stands in the log as it was written, whatever its code units hold.
TEST(ServerLogText, OnlyLineBreakingCharactersAreEscaped)
{
    // A backslash is doubled so that an escape can't be mistaken for text: the two characters
    // backslash and n log as \\n, while a real line break logs as \n.
    const struct { QString text, logged; } cases[] = {
        { QStringLiteral("应用服务器停止"), QStringLiteral("应用服务器停止") }, // 停 is U+505C
        { QStringLiteral("a\\b"), QStringLiteral("a\\\\b") },
        { QStringLiteral("名\n登录成功"), QStringLiteral("名\\n登录成功") },
        { QString(QChar(0x2028)), QStringLiteral("\\u2028") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ServerLog::Escaped(c.text), c.logged) << c.text.toStdString();
}
