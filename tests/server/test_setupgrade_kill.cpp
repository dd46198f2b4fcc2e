// A set of an older installation brought up at the start, the process
// killed (SIGKILL) at each point of the upgrade: the copy kept beside the set
// is always the set as it was, nothing is left under a temporary name, and
// the start after the kill names every change once.
#include "datafolderfixture.h"
#include "startup/setupgrade.h"
#include "users/passwords.h"
#include "schema.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string S(const QString& s) { return s.toStdString(); }

// Runs the statements on the file; the first value of each.
QStringList On(const QString& file, const QStringList& sql)
{
    QStringList out;
    const QString name = QStringLiteral("upgrade-kill-look");
    {
        QSqlDatabase d = OpenDatabaseFile(file, name);
        EXPECT_TRUE(d.isOpen()) << S(file);
        for (const QString& statement : sql) {
            QSqlQuery q(d);
            EXPECT_TRUE(q.exec(statement)) << S(statement) << S(q.lastError().text());
            out << (q.next() ? q.value(0).toString() : QString());
        }
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

// Every row of every table of the file, and its user version, as text.
QStringList Contents(const QString& file)
{
    QStringList out;
    const QString name = QStringLiteral("upgrade-kill-contents");
    {
        QString why;
        QSqlDatabase d = OpenDatabaseFile(file, name, &why);
        EXPECT_TRUE(d.isOpen()) << S(file) << " " << S(why);
        QStringList tables;
        QSqlQuery q(d);
        q.exec(QStringLiteral("select name from sqlite_master where type='table' and name not like 'sqlite_%' order by name"));
        while (q.next())
            tables << q.value(0).toString();
        for (const QString& table : tables) {
            QSqlQuery rows(d);
            EXPECT_TRUE(rows.exec(QStringLiteral("select * from \"%1\" order by rowid").arg(table))) << S(table);
            while (rows.next()) {
                QStringList values;
                for (int i = 0; i < rows.record().count(); ++i)
                    values << rows.record().fieldName(i) + QLatin1Char('=') + rows.value(i).toString();
                out << table + QLatin1Char(':') + values.join(QLatin1Char('|'));
            }
        }
        q.exec(QStringLiteral("PRAGMA user_version"));
        out << QStringLiteral("user_version=") + (q.next() ? q.value(0).toString() : QString());
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

class SetUpgradeKill : public DataFolderFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DataFolderFixture::SetUp());
        m_set = QDir(m_dir.path()).filePath(QStringLiteral("older.db"));
        ASSERT_TRUE(QFile::copy(TemplatePath(), m_set));
        QFile::setPermissions(m_set, QFile::ReadOwner | QFile::WriteOwner);
        // As an installation from before digests left it: passwords as
        // typed, search codes in mixed case, wage months with a leading 0.
        On(m_set, { QStringLiteral("update userinfo set f_password='secret'"),
                    QStringLiteral("insert into goods (id, name, spelling) values (9001, '镜架', 'jj'), (9002, '镜片', 'Jp')"),
                    QStringLiteral("insert into pay (id, nf, yf, employeename) values (9001, '2024', '03', '甲')"),
                    QStringLiteral("PRAGMA user_version=0") });
        m_users = On(m_set, { QStringLiteral("select count(*) from userinfo") }).value(0).toInt();
        ASSERT_GT(m_users, 0);
        m_original = Contents(m_set);
    }
    QString Copy() const { return SetUpgrade::BeforeUpgradePath(m_set); }
    QStringList Upgrade() { return SetUpgrade::UpgradeSetFiles({ { QStringLiteral("旧帐套"), m_set } }); }

    QString m_set;
    int m_users = 0;
    QStringList m_original;
};

} // namespace

// Killed after the copy, after each step, after the copy's rename and after
// the mark: the next start leaves the copy as the set was before any step,
// no ".building" file, the set wholly upgraded, and says each change once
// (the kill after the mark has left the set done: nothing more to say).
TEST_F(SetUpgradeKill, TheCopyIsTheSetAsItWasWhereverTheStartIsKilled)
{
    const QString changed = SetUpgrade::ChangedText(QStringLiteral("旧帐套"),
                                { QStringLiteral("用户密码改为加密保存（%1 行）").arg(m_users), QStringLiteral("工资月份去掉前面的 0（1 行）"),
                                    QStringLiteral("助记码改为大写（2 行）") })
        + QStringLiteral("升级前的帐套已保存为“%1”。").arg(QDir::toNativeSeparators(Copy()));
    const QStringList points { QStringLiteral("copied"), QStringLiteral("用户密码改为加密保存"), QStringLiteral("工资月份去掉前面的 0"),
        QStringLiteral("储值卡记录与其单据建立关联"), QStringLiteral("订单与其后续单据建立关联"), QStringLiteral("红字反冲单据与原单据建立关联"),
        QStringLiteral("助记码改为大写"), QStringLiteral("renamed"), QStringLiteral("marked") };
    const QString pristine = QDir(m_dir.path()).filePath(QStringLiteral("pristine.db"));
    for (const char* suffix : { "", "-wal", "-shm" })
        QFile::copy(m_set + QLatin1String(suffix), pristine + QLatin1String(suffix));
    for (const QString& point : points) {
        SCOPED_TRACE(S(point));
        for (const QString& file : QDir(m_dir.path()).entryList({ QStringLiteral("older.db*") }, QDir::Files))
            QFile::remove(QDir(m_dir.path()).filePath(file));
        for (const char* suffix : { "", "-wal", "-shm" })
            QFile::copy(pristine + QLatin1String(suffix), m_set + QLatin1String(suffix));
        ASSERT_EQ(Contents(m_set), m_original);

        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SetUpgrade::SetPointHook([point](const QString& at) {
                if (at == point)
                    ::kill(::getpid(), SIGKILL);
            });
            Upgrade();
            ::_exit(3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Killed there, so the point was reached.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended with " << WEXITSTATUS(status);

        const QStringList notices = Upgrade();
        EXPECT_EQ(notices, point == QLatin1String("marked") ? QStringList() : QStringList { changed });
        ASSERT_TRUE(QFile::exists(Copy()));
        EXPECT_FALSE(QFile::exists(Copy() + QStringLiteral(".building")));
        EXPECT_EQ(Contents(Copy()), m_original);
        const QStringList now = On(m_set, { QStringLiteral("select count(*) from userinfo where f_password='secret'"),
                                            QStringLiteral("select group_concat(spelling, ',') from (select spelling from goods where id>9000 order by id)"),
                                            QStringLiteral("select yf from pay where id=9001"), QStringLiteral("PRAGMA user_version") });
        EXPECT_EQ(now, (QStringList { QStringLiteral("0"), QStringLiteral("JJ,JP"), QStringLiteral("3"), QStringLiteral("1") }));
    }
}

// A set whose 超级用户 has no password says so at its upgrade, not only at a
// counter's first login.
TEST_F(SetUpgradeKill, AnUpgradedSetWhoseSuperUserHasNoPasswordSaysSo)
{
    On(m_set, { QStringLiteral("update userinfo set f_password='' where name='超级用户'") });
    const QStringList notices = Upgrade();
    ASSERT_EQ(notices.size(), 2) << S(notices.join(QLatin1Char('|')));
    EXPECT_EQ(notices.at(1), SetUpgrade::NoSuperUserPasswordText(QStringLiteral("旧帐套")));
    EXPECT_TRUE(notices.at(1).contains(QStringLiteral("超级用户没有密码")));
}
