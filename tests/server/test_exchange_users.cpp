// Who may log in at a branch is the branch's own: the head office's package
// carries no users or rights, even when an older client asks for them, and
// an older package that carries them changes none of the branch's.
#include "exchangefixture.h"

#include "maintenance/tablefiles.h"
#include "quickdigests.h"

namespace {
using namespace exchangetest;

TEST_F(ExchangeTest, AHeadOfficePackageNeverDecidesWhoLogsInAtTheBranch)
{
    const QuickDigests quick;
    // The head office's owner has a password and a clerk of its own; the
    // branch's 超级用户 has none yet and a clerk of the branch's.
    Exec(kDb, QStringLiteral("insert into userinfo (id, number, name, f_password) values (5, '05', '总部店员', ?)"), { Passwords::Digest(QStringLiteral("hq")) });
    Exec(kDb, QStringLiteral("insert into userright (id, userid, rightid, ifhave) select 500, 5, id, 'true' from rightinfo where name='用户管理权限'"));
    Exec(kBranchDb, QStringLiteral("insert into userinfo (id, number, name, f_password) values (5, '05', '分店店员', ?)"), { Passwords::Digest(QStringLiteral("br")) });
    auto office = LoggedIn();
    ASSERT_EQ(office->call(QStringLiteral("userpassword"), { QStringLiteral("1"), QStringLiteral("超级用户"), QStringLiteral("hq boss") }),
              QStringLiteral("true"));
    ASSERT_EQ(office->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "CheckBox1", "RadioButton1", "CheckBox2", "RadioButton3", "CheckBox5", "RadioButton10" }) }),
              QStringLiteral("true"));
    EXPECT_FALSE(Files(Outtemp()).contains(QStringLiteral("userinfo.db")));
    EXPECT_FALSE(Files(Outtemp()).contains(QStringLiteral("userright.db")));
    EXPECT_TRUE(Files(Outtemp()).contains(QStringLiteral("goods.db")));
    Carry();
    // The package as an older head office wrote it: its users beside the
    // rest, its rights' file damaged on the way, and a file list that names
    // none. Both are passed over.
    Direct(kDb, [&](QSqlDatabase& d) { WriteTableFile(d, QStringLiteral("userinfo"), Intemp()); });
    {
        QFile rights(QDir(Intemp()).filePath(QStringLiteral("userright.db")));
        ASSERT_TRUE(rights.open(QIODevice::WriteOnly));
        rights.write(QByteArray(4096, 'x'));
    }
    Unseal(Intemp());
    ASSERT_TRUE(QFileInfo::exists(QDir(Intemp()).filePath(QStringLiteral("userinfo.db"))));
    const auto users = [] {
        return TableText(BusinessDbPath(kBranchDb), QStringLiteral("userinfo")) + TableText(BusinessDbPath(kBranchDb), QStringLiteral("userright"));
    };
    const QString before = users();
    auto branch = Branch();
    // Taken, and the reply says the users were not.
    const QString reply = branch->call(QStringLiteral("dralldata"));
    EXPECT_EQ(reply.section(QLatin1Char('\n'), 0, 0), QStringLiteral("true")) << reply.toStdString();
    EXPECT_TRUE(reply.section(QLatin1Char('\n'), 1).contains(QStringLiteral("数据包中的用户和权限没有导入"))) << reply.toStdString();
    EXPECT_EQ(users(), before);
    EXPECT_EQ(One(kBranchDb, QStringLiteral("select count(*) from goods")).toInt(), 3) << "the rest of the package came in";
}

} // namespace
