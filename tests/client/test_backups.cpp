// The exit backup and the backup commands, with the client and the server
// sharing one data folder as in an installation.
#include "loginfixture.h"
#include "backupfile.h"
#include "shell/Umyhint.h"
#include "shell/backups.h"
#include "exchange/exchangewindow.h"
#include "shell/localrepair.h"
#include "shell/prompts.h"
#include "snapshot.h"

#include <QCloseEvent>
#include <QSqlQuery>
#include <QUuid>

namespace {

using namespace Qt::Literals::StringLiterals;

// The date part of every archive name these tests expect, such as backup + kDate + .bck.
const QString kDate = u"2012-08-28"_s;

class Backups : public LoginFixture {
protected:
    // Points the client's data folder at the folder of the server's business file, so both share
    // it, and reopens the local databases there. Empties both backup folders so each test starts
    // with no archives. Installs a presenter that records each yes/no/cancel question and returns
    // answer, keeping the previous presenter for TearDown.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LoginFixture::SetUp());
        m_shared = QFileInfo(s_server->BusinessDb()).absolutePath();
        SetDataDir(m_shared);
        QString error;
        ASSERT_TRUE(m_module->OpenLocalDatabases(&error)) << error.toStdString();
        QDir(BackupFolder()).removeRecursively();
        QDir(SettingsBackupFolder()).removeRecursively();
        m_previous = SetYesNoCancelPresenter([this](const QString& text, const QString& caption) {
            questions.append({ text, caption });
            return answer;
        });
    }
    void TearDown() override
    {
        // Restores the presenter before the base teardown runs.
        SetYesNoCancelPresenter(m_previous);
        LoginFixture::TearDown();
    }
    // The main window's close as the close box sends it.
    bool Close()
    {
        QCloseEvent event;
        // The event is sent straight to the main window. Accepted means that the window agreed to
        // close.
        QCoreApplication::sendEvent(m_main.get(), &event);
        return event.isAccepted();
    }
    static QStringList Files(const QString& folder)
    {
        // Only files, hidden ones included, sorted by name so that comparisons are stable.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // Every table's row count and the integrity check of a database file.
    static QMap<QString, qint64> Counts(const QString& path)
    {
        // Adds a key "integrity: <result>" with value 0 next to the table counts. Two maps are
        // therefore equal only when the tables, the counts and the integrity results all match. A
        // file that fails to open gives an empty map.
        QMap<QString, qint64> counts;
        const QString name = QUuid::createUuid().toString();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
            db.setDatabaseName(path);
            db.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
            if (db.open()) {
                QSqlQuery q(db);
                q.exec(u"select name from sqlite_master where type='table' order by name"_s);
                QStringList tables;
                while (q.next())
                    tables.append(q.value(0).toString());
                for (const QString& t : tables) {
                    q.exec(u"select count(*) from "_s + t);
                    q.next();
                    counts.insert(t, q.value(0).toLongLong());
                }
                q.exec(u"pragma integrity_check"_s);
                q.next();
                counts.insert(u"integrity: "_s + q.value(0).toString(), 0);
            }
        }
        QSqlDatabase::removeDatabase(name);
        return counts;
    }
    // Unpacks an archive into a folder of its own; its one file's path.
    QString Unpack(const QString& archive, const QString& stored)
    {
        // Each unpack goes into its own uniquely named folder under m_dir. The archive must hold
        // exactly the one expected file.
        TBackupFile file;
        const QString out = m_dir.filePath(u"unpacked-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces));
        EXPECT_TRUE(file.UnpackArchive(archive, out)) << archive.toStdString();
        EXPECT_EQ(Files(out), QStringList { stored });
        return QDir(out).filePath(stored);
    }
    void SetAllSets(const char* value)
    {
        // Turns the option to back up every account set on automatic backup on or off. Tests
        // switch it back off after their close.
        OnSet(u"update systemset set f_value='%1' where mkey='其它配置' and name='自动备份时备份所有的帐套'"_s.arg(QString::fromUtf8(value)));
    }

    QString m_shared;
    // The answer returned to every yes/no/cancel question, changed per case.
    Answer answer = Answer::Yes;
    QList<Shown> questions;
    YesNoCancelPresenter m_previous;
};

TEST_F(Backups, TheExitQuestionDecides)
{
    // The super user is asked. Cancel keeps the window open, No closes without archives, and Yes
    // closes and writes both archives. A user without the backup right is never asked and closes
    // without archives, whatever the answer.
    const struct {
        const char* user;
        Answer answer;
        bool closes;
        bool archives;
    } cases[] = {
        { "超级用户", Answer::Cancel, false, false },
        { "超级用户", Answer::No, true, false },
        { "张三", Answer::Yes, true, false }, // without the backup right: no question, no archive
        { "张三", Answer::Cancel, true, false },
        { "超级用户", Answer::Yes, true, true },
    };
    for (const auto& c : cases) {
        As(QString::fromUtf8(c.user));
        m_main->AccountSetDb = u"deroziv"_s;
        answer = c.answer;
        questions.clear();
        m_captured->shown.clear();
        // Clears the end counter and the program-ending state, so each case's close is handled as
        // a first close.
        m_captured->ends = 0;
        ResetProgramEnding();
        const std::string what = std::string(c.user) + " " + std::to_string(int(c.answer));
        EXPECT_EQ(Close(), c.closes) << what;
        EXPECT_EQ(m_captured->ends, c.closes ? 1 : 0) << what;
        EXPECT_EQ(questions.size(), c.user == std::string("张三") ? 0 : 1) << what;
        EXPECT_TRUE(m_captured->shown.isEmpty()) << what;
        EXPECT_TRUE(m_main->isEnabled()) << what;
        EXPECT_EQ(Files(BackupFolder()), c.archives ? QStringList { u"backup2012-08-28.bck"_s } : QStringList {}) << what;
        EXPECT_EQ(Files(SettingsBackupFolder()), c.archives ? QStringList { u"peizhi2012-08-28.bck"_s } : QStringList {}) << what;
    }
    // The question names both folders with native separators, and its lines are separated by \r.
    EXPECT_EQ(questions.value(0).text, u"是否让系统自动备份？\r数据备份在：【"_s + QDir::toNativeSeparators(BackupFolder()) + u"】\r配置备份在：【"_s
                                           + QDir::toNativeSeparators(SettingsBackupFolder()) + u"】"_s);
    EXPECT_EQ(questions.value(0).caption, u"确认"_s);
    EXPECT_TRUE(QDir(BackupFolder()).exists());

    // The archives hold consistent copies under the names of their files.
    const QMap<QString, qint64> db = Counts(Unpack(QDir(BackupFolder()).filePath(u"backup2012-08-28.bck"_s), u"deroziv.db"_s));
    EXPECT_TRUE(db.contains(u"integrity: ok"_s));
    EXPECT_EQ(db, Counts(s_server->BusinessDb()));
    const QMap<QString, qint64> local = Counts(Unpack(QDir(SettingsBackupFolder()).filePath(u"peizhi2012-08-28.bck"_s), u"local.db"_s));
    EXPECT_TRUE(local.contains(u"integrity: ok"_s));
    EXPECT_GT(local.value(u"readset"_s), 0);
    EXPECT_GT(local.value(u"writeset"_s), 0);
    EXPECT_EQ(local, Counts(QDir(m_shared).filePath(u"local.db"_s)));
}

// With nobody logged in the window closes at once and the end counter stays at 0.
TEST_F(Backups, NobodyLoggedInClosesWithoutAQuestion)
{
    EXPECT_TRUE(Close());
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(m_captured->ends, 0);
}

TEST_F(Backups, AllAccountSetsGiveOneArchiveEach)
{
    // Two sets registered with the installation's server: 总店 and 分店.
    const QString serverset = QDir(m_shared).filePath(u"serverset.db"_s);
    const QString fendian = QDir(m_shared).filePath(u"fendian.db"_s);
    ASSERT_TRUE(SnapshotDatabase(s_server->BusinessDb(), fendian));
    {
        // Names the deroziv entry 总店 and adds a 分店 entry pointing at fendian, a snapshot of the
        // business file.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"serverset-test"_s);
        db.setDatabaseName(serverset);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(u"update systemset set name='总店' where mkey='帐套设置' and f_value='deroziv'"_s));
        ASSERT_TRUE(q.exec(u"insert into systemset (id, mkey, name, f_value, f_param) values (900, '帐套设置', '分店', 'fendian', '')"_s));
    }
    QSqlDatabase::removeDatabase(u"serverset-test"_s);
    SetAllSets("true");
    As(u"超级用户"_s);
    answer = Answer::Yes;
    EXPECT_TRUE(Close());
    SetAllSets("false");
    // One archive per set, named by the set's name and the date. Name order puts 分店 first.
    EXPECT_EQ(Files(BackupFolder()), (QStringList { u"分店2012-08-28.bck"_s, u"总店2012-08-28.bck"_s }));
    EXPECT_TRUE(m_captured->shown.isEmpty());
    const QMap<QString, qint64> main = Counts(Unpack(QDir(BackupFolder()).filePath(u"总店2012-08-28.bck"_s), u"deroziv.db"_s));
    EXPECT_EQ(main, Counts(s_server->BusinessDb()));
    const QMap<QString, qint64> branch = Counts(Unpack(QDir(BackupFolder()).filePath(u"分店2012-08-28.bck"_s), u"fendian.db"_s));
    EXPECT_TRUE(branch.contains(u"integrity: ok"_s));
    EXPECT_EQ(branch, Counts(fendian));

    // A set whose file is not reachable fails alone.
    QFile::remove(fendian);
    QDir(BackupFolder()).removeRecursively();
    SetAllSets("true");
    // Needed before a second close in the same test, as in each case above.
    ResetProgramEnding();
    EXPECT_TRUE(Close());
    SetAllSets("false");
    EXPECT_EQ(Files(BackupFolder()), QStringList { u"总店2012-08-28.bck"_s });
    EXPECT_EQ(m_captured->shown, (QList<Shown> { { u"发生找不到文件"_s + QDir::toNativeSeparators(fendian) + u"错误"_s, u"提示"_s },
                                                 { u"以下帐套没有备份：“分店”。"_s, u"提示"_s } }));
}

TEST_F(Backups, EverySetKeepsItsOwnArchiveOfTheDay)
{
    // Three sets: two whose names make one file name, and one whose name is
    // longer than a file name allows.
    const QString serverset = QDir(m_shared).filePath(u"serverset.db"_s);
    const QString longName = QString(200, QChar(0x957F)); // 长
    QString defaultName;
    // Opens the registry and, on first use, records the deroziv entry's name so it can be restored
    // at the end. An ASSERT inside the lambda returns only from the lambda.
    auto registry = [&](const QStringList& statements) {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"serverset-test"_s);
        db.setDatabaseName(serverset);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        if (defaultName.isEmpty() && q.exec(u"select name from systemset where mkey='帐套设置' and f_value='deroziv'"_s) && q.next())
            defaultName = q.value(0).toString();
        for (const QString& sql : statements)
            ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
    };
    for (const char* db : { "fendian", "changming" })
        ASSERT_TRUE(SnapshotDatabase(s_server->BusinessDb(), QDir(m_shared).filePath(QString::fromUtf8(db) + u".db"_s)));
    registry({ u"delete from systemset where mkey='帐套设置' and f_value<>'deroziv'"_s,
               u"update systemset set name='总店/一' where mkey='帐套设置' and f_value='deroziv'"_s,
               u"insert into systemset (id, mkey, name, f_value, f_param) values (910, '帐套设置', '总店_一', 'fendian', '')"_s,
               u"insert into systemset (id, mkey, name, f_value, f_param) values (911, '帐套设置', '%1', 'changming', '')"_s.arg(longName) });
    QSqlDatabase::removeDatabase(u"serverset-test"_s);

    SetAllSets("true");
    As(u"超级用户"_s);
    answer = Answer::Yes;
    EXPECT_TRUE(Close());
    SetAllSets("false");
    const QString cut = longName.left(53);
    // 总店/一 and 总店_一 give the same file name. The first set keeps the plain name and the other gets
    // _fendian appended. The 200-character name is cut to 53 characters.
    EXPECT_EQ(Files(BackupFolder()), (QStringList { u"总店_一2012-08-28.bck"_s, u"总店_一2012-08-28_fendian.bck"_s, cut + u"2012-08-28.bck"_s }));
    EXPECT_EQ(TBackupFile::ArchiveEntries(QDir(BackupFolder()).filePath(u"总店_一2012-08-28.bck"_s)), QStringList { u"deroziv.db"_s });
    EXPECT_EQ(TBackupFile::ArchiveEntries(QDir(BackupFolder()).filePath(u"总店_一2012-08-28_fendian.bck"_s)), QStringList { u"fendian.db"_s });
    EXPECT_EQ(TBackupFile::ArchiveEntries(QDir(BackupFolder()).filePath(cut + u"2012-08-28.bck"_s)), QStringList { u"changming.db"_s });
    EXPECT_TRUE(m_captured->shown.isEmpty());

    // One set at a time, the clerk changing set the same day: the first
    // set's archive of the day stays.
    QDir(BackupFolder()).removeRecursively();
    // Closes once per set. The third close, back on deroziv, leaves the day's first archive as it
    // was, and the fendian archive gets the _fendian suffix.
    for (const char* db : { "deroziv", "fendian", "deroziv" }) {
        m_main->AccountSetDb = QString::fromUtf8(db);
        ResetProgramEnding();
        EXPECT_TRUE(Close());
    }
    EXPECT_EQ(Files(BackupFolder()), (QStringList { u"backup2012-08-28.bck"_s, u"backup2012-08-28_fendian.bck"_s }));
    EXPECT_EQ(TBackupFile::ArchiveEntries(QDir(BackupFolder()).filePath(u"backup2012-08-28.bck"_s)), QStringList { u"deroziv.db"_s });
    EXPECT_EQ(TBackupFile::ArchiveEntries(QDir(BackupFolder()).filePath(u"backup2012-08-28_fendian.bck"_s)), QStringList { u"fendian.db"_s });

    // Removes the added sets and restores the deroziv entry's original name.
    registry({ u"delete from systemset where mkey='帐套设置' and id in (910, 911)"_s,
               u"update systemset set name='%1' where mkey='帐套设置' and f_value='deroziv'"_s.arg(defaultName) });
    QSqlDatabase::removeDatabase(u"serverset-test"_s);
}

// A mark in the local settings file, to tell which copy of it is in place.
static QString LocalMark()
{
    QString mark = u"<none>"_s;
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(LocalDbPath());
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(u"select f_value from systemset where mkey='测试' and name='标记'"_s) && q.next())
                mark = q.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return mark;
}

static void SetLocalMark(const QString& value)
{
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(LocalDbPath());
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // Removes any earlier mark, so only one mark row exists.
        q.exec(u"delete from systemset where mkey='测试'"_s);
        ASSERT_TRUE(q.exec(u"insert into systemset (mkey, name, f_value) values ('测试', '标记', '%1')"_s.arg(value)));
    }
    QSqlDatabase::removeDatabase(name);
}

static void Damage(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // 4096 'x' bytes replace the whole file, so it no longer opens as a database.
    f.write(QByteArray(4096, 'x'));
}

TEST_F(Backups, TheSettingsFileComesBackFromTheArchiveTheClerkChooses)
{
    As(u"超级用户"_s);
    SetLocalMark(u"存档时"_s);
    TBackupFile archive;
    const QString saved = ExitSettingsBackupPath(kDate);
    MakeBackupFolders();
    ASSERT_TRUE(BackupLocalSettings(archive, saved));
    SetLocalMark(u"以后"_s);

    QStringList offered;
    // Records the folder offered to the clerk and returns the saved archive.
    const ArchiveOpenChooser previous = SetArchiveOpenChooser([&](const QString& folder) {
        offered << folder;
        return saved;
    });
    m_main->RunControl(u"N233"_s);
    SetArchiveOpenChooser(previous);
    // The restore offers the settings backup folder, and the mark from the time of saving comes
    // back.
    EXPECT_EQ(offered, QStringList { SettingsBackupFolder() });
    EXPECT_EQ(LocalMark(), u"存档时"_s);
    ASSERT_EQ(m_captured->shown.size(), 1);
    EXPECT_TRUE(m_captured->shown.at(0).text.startsWith(u"配置文件已恢复。"_s)) << m_captured->shown.at(0).text.toStdString();
    // The local databases are reopened and can be queried after the restore.
    EXPECT_TRUE(m_module->Dbywdata.isOpen());
    QSqlQuery q(m_module->Dbywdata);
    EXPECT_TRUE(q.exec(u"select count(*) from readset"_s));
    EXPECT_TRUE(m_main->isEnabled());
}

TEST_F(Backups, ADamagedSettingsFileIsRebuiltAtStart)
{
    SetLocalMark(u"存档时"_s);
    TBackupFile archive;
    MakeBackupFolders();
    const QString saved = ExitSettingsBackupPath(kDate);
    ASSERT_TRUE(BackupLocalSettings(archive, saved));
    // Closes the local connections before the file is overwritten.
    m_module->Dbywdata.close();
    m_module->Dbsetdata.close();

    // From the newest configuration archive.
    ASSERT_NO_FATAL_FAILURE(Damage(LocalDbPath()));
    QString told = RepairLocalFileIfDamaged();
    // The damaged file is renamed aside with a suffix, and the newest settings archive is
    // restored.
    EXPECT_TRUE(told.startsWith(u"本机的配置文件已损坏，已改名为“local.db.damaged-"_s)) << told.toStdString();
    EXPECT_TRUE(told.endsWith(u"”放在一边，并用最近的配置备份“"_s + QDir::toNativeSeparators(saved) + u"”恢复了配置文件。"_s)) << told.toStdString();
    EXPECT_EQ(LocalMark(), u"存档时"_s);
    // A second call on the repaired file reports nothing.
    EXPECT_EQ(RepairLocalFileIfDamaged(), QString()) << "sound now";

    // Without an archive, from the shipped tables.
    QDir(SettingsBackupFolder()).removeRecursively();
    ASSERT_NO_FATAL_FAILURE(Damage(LocalDbPath()));
    told = RepairLocalFileIfDamaged();
    // With no archive the file is rebuilt from the shipped tables, so no mark exists and readset
    // has rows again.
    EXPECT_TRUE(told.contains(u"并按软件自带的配置重新建立了配置文件"_s)) << told.toStdString();
    EXPECT_EQ(LocalMark(), u"<none>"_s);
    QString error;
    ASSERT_TRUE(m_module->OpenLocalDatabases(&error)) << error.toStdString();
    QSqlQuery q(m_module->Dbywdata);
    ASSERT_TRUE(q.exec(u"select count(*) from readset"_s));
    ASSERT_TRUE(q.next());
    EXPECT_GT(q.value(0).toInt(), 0);
    // Deletes the renamed damaged copies left in the shared folder.
    for (const QString& aside : QDir(m_shared).entryList({ u"local.db.damaged-*"_s }, QDir::Files))
        QFile::remove(QDir(m_shared).filePath(aside));
}

TEST_F(Backups, AMissingDatabaseShowsTheBoxWritesNoArchiveAndStillEnds)
{
    As(u"超级用户"_s);
    // There is no elsewhere.db in the shared folder, so the data backup fails with a
    // file-not-found box. The settings archive is still written and the program still ends.
    m_main->AccountSetDb = u"elsewhere"_s; // the server's file is on another machine
    answer = Answer::Yes;
    EXPECT_TRUE(Close());
    EXPECT_EQ(m_captured->ends, 1);
    EXPECT_TRUE(Files(BackupFolder()).isEmpty());
    EXPECT_EQ(Files(SettingsBackupFolder()), QStringList { u"peizhi2012-08-28.bck"_s });
    EXPECT_EQ(m_captured->shown,
              (QList<Shown> { { u"发生找不到文件"_s + QDir::toNativeSeparators(QDir(m_shared).filePath(u"elsewhere.db"_s)) + u"错误"_s, u"提示"_s } }));
}

TEST_F(Backups, TheBackupCommandsWriteTheChosenFileAndReopenTheLocalFile)
{
    As(u"超级用户"_s);
    m_main->AccountSetDb = u"deroziv"_s;
    QStringList suggested;
    QString chosen = m_dir.filePath(u"chosen.bck"_s);
    // Records each suggested path and returns chosen. An empty chosen stands for a cancelled save.
    const SavePathChooser previous = SetSavePathChooser([&](const QString& s) {
        suggested.append(s);
        return chosen;
    });
    m_main->RunControl(u"N134"_s);
    m_main->RunControl(u"OutlookBtn33"_s); // the page button of 备份配置文件
    chosen.clear();
    m_main->RunControl(u"N134"_s); // cancelled
    SetSavePathChooser(previous);
    // The data command suggests backup + date in the data folder, and the settings command
    // suggests peizhi + date in the settings folder.
    EXPECT_EQ(suggested, (QStringList { QDir(BackupFolder()).filePath(u"backup"_s + kDate), QDir(SettingsBackupFolder()).filePath(u"peizhi"_s + kDate),
                                        QDir(BackupFolder()).filePath(u"backup"_s + kDate) }));
    // Only two messages are shown, because the cancelled third command shows none.
    EXPECT_EQ(m_captured->shown, (QList<Shown> { { u"数据备份完成。"_s, u"提示"_s }, { u"数据备份完成。"_s, u"提示"_s } }));
    // The second command wrote the settings over the first archive.
    EXPECT_EQ(TBackupFile::ArchiveEntries(m_dir.filePath(u"chosen.bck"_s)), QStringList { u"local.db"_s });
    // Both local connections are open again after the settings backup.
    EXPECT_TRUE(m_module->Dbywdata.isOpen());
    EXPECT_TRUE(m_module->Dbsetdata.isOpen());
    QSqlQuery q(m_module->Dbywdata);
    EXPECT_TRUE(q.exec(u"select count(*) from readset"_s));
    EXPECT_TRUE(m_main->isEnabled());

    // 数据恢复 stays disabled; 恢复配置文件, which the damaged-file message
    // names, works.
    EXPECT_FALSE(m_main->MenuItem(u"N135"_s)->isEnabled());
    EXPECT_TRUE(m_main->MenuItem(u"N233"_s)->isEnabled());

    // Without the right the refusal box, and nothing is asked.
    As(u"张三"_s);
    m_captured->shown.clear();
    // A user without the right gets only the refusal box.
    m_main->RunControl(u"N134"_s);
    EXPECT_EQ(m_captured->shown, (QList<Shown> { { u"对不起，您没有此项操作的权限。"_s, u"提示"_s } }));
}

} // namespace
