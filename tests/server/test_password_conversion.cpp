// Passwords kept as typed become digests: those of an existing shop's sets
// at the first start of the server; a restored backup brings none back.
#include "maintenancefixture.h"

#include "quickdigests.h"
#include "startup/startup.h"

#include <QDir>

namespace {

// Runs sql on a set's file, on a connection of the test's own; with
// answer, the first column of each row.
void OnSet(const QString& db, const QString& sql, QStringList* answer = nullptr)
{
    {
        QString error;
        QSqlDatabase d = OpenDatabaseFile(BusinessDbPath(db), QStringLiteral("conversion-test"), &error);
        ASSERT_TRUE(d.isOpen()) << error.toStdString();
        QSqlQuery q(d);
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
        while (answer && q.next())
            *answer << q.value(0).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("conversion-test"));
}

// Each user's password as kept, in id order.
QStringList Kept(const QString& db)
{
    QStringList kept;
    OnSet(db, QStringLiteral("select coalesce(f_password, '') from userinfo order by id"), &kept);
    return kept;
}

// Whether each kept password is the digest of the one typed (an empty one:
// nothing kept).
void ExpectDigestsOf(const QStringList& kept, const QStringList& typed)
{
    ASSERT_EQ(kept.size(), typed.size());
    for (qsizetype i = 0; i < kept.size(); ++i) {
        SCOPED_TRACE(typed.at(i).toStdString());
        EXPECT_EQ(Passwords::IsDigest(kept.at(i)), !typed.at(i).isEmpty()) << kept.at(i).toStdString();
        // (A short password may stand inside a digest's text by chance: the
        // digest is never the password itself.)
        EXPECT_FALSE(!typed.at(i).isEmpty() && kept.at(i) == typed.at(i));
        EXPECT_TRUE(Passwords::Matches(kept.at(i), typed.at(i)));
        EXPECT_FALSE(Passwords::Matches(kept.at(i), typed.at(i) + QLatin1Char('x')));
    }
}

class PasswordConversion : public DataFolderFixture {
protected:
    const QuickDigests m_quickDigests;
    static StartupReport Start(ServerStartup& startup)
    {
        return startup.Run([](quint16, const QHostAddress&, QString*) { return true; });
    }
};

TEST_F(PasswordConversion, AnExistingShopsPasswordsBecomeDigestsAtTheFirstStartOfTheServer)
{
    {
        ServerStartup first;
        ASSERT_EQ(Start(first).status, StartupReport::Started);
        ASSERT_TRUE(AccountSets::Create(first.Data(), QStringLiteral("分店"), QStringLiteral("branch")).done);
    }
    // As an older server kept them: as typed.
    OnSet(QStringLiteral("deroziv"), QStringLiteral("update userinfo set f_password='Boss 1' where id=1"));
    OnSet(QStringLiteral("deroziv"), QStringLiteral("insert into userinfo (id, name, f_password) values (2, '店员', 'pw'), (3, '学徒', '')"));
    OnSet(QStringLiteral("branch"), QStringLiteral("update userinfo set f_password='branch boss' where id=1"));
    {
        ServerStartup again;
        ASSERT_EQ(Start(again).status, StartupReport::Started);
    }
    ExpectDigestsOf(Kept(QStringLiteral("deroziv")), { QStringLiteral("Boss 1"), QStringLiteral("pw"), QString() });
    ExpectDigestsOf(Kept(QStringLiteral("branch")), { QStringLiteral("branch boss") });

    // Once: the next start leaves the digests as they are.
    const QStringList digests = Kept(QStringLiteral("deroziv"));
    {
        ServerStartup third;
        ASSERT_EQ(Start(third).status, StartupReport::Started);
    }
    EXPECT_EQ(Kept(QStringLiteral("deroziv")), digests);
}

class RestoredPasswords : public MaintenanceFixture {
protected:
    const QuickDigests m_quickDigests;
};

TEST_F(RestoredPasswords, ABackupsPasswordsKeptAsTypedNeverComeBack)
{
    // A backup made before passwords were digests.
    const QString backup = QDir(Backup()).filePath(QStringLiteral("older.db"));
    ASSERT_TRUE(SnapshotDatabase(BusinessDbPath(kDb), backup));
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older-backup"));
        d.setDatabaseName(backup);
        ASSERT_TRUE(d.open());
        ASSERT_TRUE(QSqlQuery(d).exec(QStringLiteral("insert into userinfo (id, name, f_password) values (2, '店员', 'pw 2')")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("older-backup"));
    ASSERT_EQ(LoggedIn()->call(QStringLiteral("restore"), { backup }), QStringLiteral("true"));
    // The restore keeps the live users: no password as typed comes in.
    ExpectDigestsOf(Kept(kDb), { QString() });
    auto clerk = ConnectWithoutLogin();
    EXPECT_EQ(clerk->call(QStringLiteral("login"), { QStringLiteral("店员"), QStringLiteral("pw 2") }), QStringLiteral("此用户不存在，请重新输入用户名。"));
}

} // namespace
