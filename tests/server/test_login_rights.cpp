// What a logged-in user may still do: the calls that change or remove much
// of a set need the right their windows ask for, users and rights are the
// user administrator's, and no statement reads or writes a password.
#include "maintenancefixture.h"

#include "quickdigests.h"

#include <QDir>

namespace {

// Fixture for what a logged-in user may do. The quick digests are kept alive for every test of the
// fixture.
class LoginRights : public MaintenanceFixture {
protected:
    const QuickDigests m_quickDigests;
    // Refusals are thrown, so Answer turns them into their text for comparison.
    static QString Answer(const std::function<QString()>& send)
    {
        try {
            return send();
        } catch (const ServerError& e) {
            return e.text();
        }
    }
    // 店员 (id 5): a clerk with no right but those granted here.
    void AddClerk(const QStringList& rights = {})
    {
        // No f_password is given, so the clerk is stored with no password. Grants start at id 901.
        Exec(kDb, QStringLiteral("insert into userinfo (id, number, name) values (5, '05', '店员')"));
        int id = 900;
        for (const QString& right : rights)
            Exec(kDb, QStringLiteral("insert into userright (id, userid, rightid, ifhave) select ?, 5, id, 'true' from rightinfo where name=?"),
                 { ++id, right });
    }
};

TEST_F(LoginRights, EachCallThatReplacesOrRemovesMuchOfASetNeedsItsRight)
{
    // A right that none of the refused calls needs, so the clerk is not a user with no rights at
    // all.
    AddClerk({ QStringLiteral("销售单录入权限") });
    // Customer 5 is there for khclear to remove once it is allowed.
    Exec(kDb, QStringLiteral("insert into customer (id, name, class, ysmoney, yfmoney) values (5, '王五', '/零售客户', 0, 0)"));
    const QString before = SetText();
    auto clerk = LoggedIn(QStringLiteral("店员"));
    const QString superOnly = QStringLiteral("只有超级用户才有此项操作的权限。");
    // Builds the refusal that names the missing right, as the server words it.
    auto lacking = [](const char* right) { return QStringLiteral("对不起，您没有此项操作的权限（%1）。").arg(QString::fromUtf8(right)); };
    // restore, xtcj and drbeforedata are refused to anyone but 超级用户; every other call names the
    // right it lacks.
    const struct {
        const char* method;
        QStringList args;
        QString refusal;
    } calls[] = {
        { "backup", {}, lacking("数据备份权限") },
        { "restore", { QStringLiteral("backup/x.db") }, superOnly },
        { "khclear", {}, lacking("客户清理权限") },
        { "yjc", { QStringLiteral("2024-03") }, lacking("月结存权限") },
        { "fyj", {}, lacking("月结存权限") },
        { "njc", {}, lacking("月结存权限") },
        { "xtcj", { QStringLiteral("true") }, superOnly },
        { "drbeforedata", { QStringLiteral("intemp/older.db"), QStringLiteral("interbase") }, superOnly },
        { "dralldata", {}, lacking("导入总部的数据") },
        { "drfddata", {}, lacking("导入分店的数据") },
        { "writeuserinfo", { QStringLiteral("添加"), QStringLiteral("9|帮手") }, lacking("用户管理权限") },
        { "userright", { QStringLiteral("5"), QStringLiteral("数据备份权限=true"), QString(), QString() }, lacking("用户管理权限") },
        { "copyqx", { QStringLiteral("超级用户"), QStringLiteral("店员") }, lacking("用户管理权限") },
        { "userpassword", { QStringLiteral("1"), QStringLiteral("超级用户"), QStringLiteral("mine") }, lacking("用户管理权限") },
    };
    for (const auto& c : calls)
        EXPECT_EQ(Answer([&] { return clerk->call(QString::fromUtf8(c.method), c.args); }), c.refusal) << c.method;
    EXPECT_EQ(SetText(), before);
    // Even the refused backup left no file in outtemp.
    EXPECT_TRUE(QDir(Outtemp()).isEmpty(QDir::Files)) << "no backup was written";

    // Granted, the same call runs: the check reads the grants.
    Exec(kDb, QStringLiteral("insert into userright (id, userid, rightid, ifhave) select 990, 5, id, 'true' from rightinfo where name='客户清理权限'"));
    EXPECT_EQ(clerk->call(QStringLiteral("khclear")), QStringLiteral("true"));
    // khclear removed customer 5, so the call really ran.
    EXPECT_EQ(One(kDb, QStringLiteral("select count(*) from customer where id=5")).toInt(), 0);
}

TEST_F(LoginRights, NoStatementReadsOrWritesAPasswordOrGrantsARight)
{
    AddClerk();
    auto boss = LoggedIn();
    // Set by the boss, so the clerk can log in with a password below.
    ASSERT_EQ(boss->call(QStringLiteral("userpassword"), { QStringLiteral("5"), QStringLiteral("店员"), QStringLiteral("s3cret") }),
              QStringLiteral("true"));
    const QString stored = One(kDb, QStringLiteral("select f_password from userinfo where id=5")).toString();
    EXPECT_TRUE(Passwords::IsDigest(stored)) << stored.toStdString();
    // The stored digest doesn't contain the typed password.
    EXPECT_FALSE(stored.contains(QStringLiteral("s3cret")));

    auto clerk = Connect(QStringLiteral("店员"), QStringLiteral("s3cret"));
    // A password is never seen, not even through a condition.
    const Wire::RowSet all = clerk->open(1, QStringLiteral("select * from userinfo where id=5"));
    ASSERT_EQ(all.rows.size(), 1);
    // The f_password column is still returned, but its value is invalid rather than the digest.
    EXPECT_FALSE(all.rows.at(0).value(all.indexOf(QStringLiteral("f_password"))).isValid());
    // Even a condition on f_password counts no rows, so its value can't be probed through a where
    // clause.
    EXPECT_EQ(clerk->open(1, QStringLiteral("select count(*) from userinfo where f_password like 'pbkdf2%'")).rows.value(0).value(0).toInt(), 0);
    // Off the list of what clients' statements write, for every user.
    const QString refused = QStringLiteral("不允许用语句修改【");
    // Cover writes to the password, the name, new and deleted users, grants, and the names of
    // rights.
    const QString statements[] = {
        QStringLiteral("update userinfo set f_password='' where id=1"),
        QStringLiteral("update userinfo set name='超级用户' where id=5"),
        QStringLiteral("insert into userinfo (id, name) values (6, '帮手')"),
        QStringLiteral("delete from userinfo where id=1"),
        QStringLiteral("insert into userright (id, userid, rightid, ifhave) select 999, 5, id, 'true' from rightinfo"),
        QStringLiteral("update userright set ifhave='true'"),
        QStringLiteral("update rightinfo set name='x'"),
    };
    const QString before = SetText();
    for (const QString& sql : statements)
        EXPECT_TRUE(Answer([&] { return QString::number(clerk->exec(1, sql)); }).startsWith(refused)) << sql.toStdString();
    // The same refusal holds through apply, for an update row that clears the 超级用户's password.
    Wire::ApplyRow row;
    row.kind = Wire::ApplyRow::Update;
    row.key = 1;
    row.values = { { QStringLiteral("f_password"), QString() } };
    EXPECT_TRUE(Answer([&] { return QString::number(clerk->apply(1, QStringLiteral("userinfo"), QStringLiteral("id"), { row })); }).startsWith(refused));
    EXPECT_EQ(SetText(), before);
    // A user's scopes are the user window's to write, for a user who may
    // manage users: not this clerk.
    EXPECT_EQ(Answer([&] { return QString::number(clerk->exec(1, QStringLiteral("update userinfo set store='总店' where id=5"))); }),
              QStringLiteral("对不起，您没有此项操作的权限（用户管理权限）。"));
}

} // namespace
