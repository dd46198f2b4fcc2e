/*
 * Checks and restores the local settings database. SoundSettingsFile opens a file read-only, runs
 * SQLite's quick check and counts rows in four layout tables. At start, RepairLocalFileIfDamaged
 * sets a damaged file aside, then copies in the local.db from the newest settings archive or
 * rebuilds the file from the shipped tables. RestoreLocalFromArchive does the same swap for an
 * archive the clerk picks. Archives are unpacked into a temporary folder under the data directory,
 * which is removed when its QTemporaryDir goes out of scope.
 */
#include "localrepair.h"

#include "backupfile.h"
#include "Uerror.h"
#include "backups.h"
#include "workscope.h"
#include "datadir.h"
#include "shell/prompts.h"
#include "schema.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace {

// Whether a settings file opens, passes the quick check and holds the
// tables the windows are laid out from.
bool SoundSettingsFile(const QString& path)
{
    bool sound = false;
    // The unique connection name means this check never replaces another connection. The inner
    // block ends every QSqlDatabase copy before removeDatabase runs, since removeDatabase needs
    // none still in use.
    const QString name = u"localcheck-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(path);
        db.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
        if (db.open()) {
            QSqlQuery q(db);
            sound = q.exec(u"PRAGMA quick_check"_s) && q.next() && q.value(0).toString() == u"ok"_s;
            // Once sound is false, the && short-circuits and no further count runs.
            for (const char* table : { "readset", "writeset", "printset", "systemset" })
                sound = sound && q.exec(u"select count(*) from "_s + QLatin1String(table)) && q.next();
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return sound;
}

// Renames the local file (and its log) aside; the name it now has, empty
// when it could not be moved.
QString SetAside()
{
    const QString path = LocalDbPath();
    // The stamp is the current time to the second. If that name is already taken, -2, -3 and so on
    // are appended until a free name is found.
    const QString stamp = path + u".damaged-"_s + QDateTime::currentDateTime().toString(u"yyyyMMddhhmmss"_s);
    QString aside = stamp;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = stamp + u"-"_s + QString::number(n);
    if (!QFile::rename(path, aside))
        return QString();
    // The old file's WAL and shared-memory files are removed so they are not taken for the new
    // file's own.
    QFile::remove(path + u"-wal"_s);
    QFile::remove(path + u"-shm"_s);
    return aside;
}

// The archive's local.db unpacked into work; empty when it holds no sound one.
QString UnpackSettings(const QString& archive, const QTemporaryDir& work)
{
    TBackupFile file;
    if (!work.isValid() || !file.UnpackArchive(archive, work.path()))
        return QString();
    const QString unpacked = QDir(work.path()).filePath(u"local.db"_s);
    return SoundSettingsFile(unpacked) ? unpacked : QString();
}

} // namespace

QString NewestSettingsArchive()
{
    // Archives are listed newest first by modification time. The first one that lists a local.db
    // wins, so archives without one are skipped.
    const QFileInfoList archives = QDir(SettingsBackupFolder()).entryInfoList({ u"*.bck"_s }, QDir::Files, QDir::Time);
    for (const QFileInfo& info : archives)
        if (TBackupFile::ArchiveEntries(info.absoluteFilePath()).contains(u"local.db"_s))
            return info.absoluteFilePath();
    return QString();
}

QString RepairLocalFileIfDamaged()
{
    const QString path = LocalDbPath();
    if (!QFileInfo::exists(path) || SoundSettingsFile(path))
        return QString();
    // The archive is unpacked before anything is renamed. If the rename then fails, the clerk is
    // told and the local file is left in place.
    const QString archive = NewestSettingsArchive();
    QTemporaryDir work(QDir(DataDir()).filePath(u".local-XXXXXX"_s));
    const QString unpacked = archive.isEmpty() ? QString() : UnpackSettings(archive, work);
    const QString aside = SetAside();
    if (aside.isEmpty())
        return u"本机的配置文件“%1”已损坏，并且不能改名放在一边，请关闭所有使用它的程序后再运行本系统。"_s.arg(QDir::toNativeSeparators(path));
    const QString asideName = QFileInfo(aside).fileName();
    // If there is no sound copy or the copy fails, the code falls through to rebuilding the file
    // from the shipped tables.
    if (!unpacked.isEmpty() && QFile::copy(unpacked, path)) {
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        return u"本机的配置文件已损坏，已改名为“%1”放在一边，并用最近的配置备份“%2”恢复了配置文件。"_s.arg(asideName, QDir::toNativeSeparators(archive));
    }
    QString error;
    if (!EnsureLocalDb(&error))
        return u"本机的配置文件已损坏，已改名为“%1”放在一边，但不能重新建立配置文件：%2"_s.arg(asideName, error);
    return u"本机的配置文件已损坏，已改名为“%1”放在一边，并按软件自带的配置重新建立了配置文件（没有找到可用的配置备份，以前修改过的界面和报表设置需要重新设置）。"_s.arg(asideName);
}

bool RestoreLocalFromArchive(const QString& archive, QString* message)
{
    QTemporaryDir work(QDir(DataDir()).filePath(u".local-XXXXXX"_s));
    const QString unpacked = UnpackSettings(archive, work);
    if (unpacked.isEmpty()) {
        *message = u"“%1”中没有可用的配置文件，配置文件没有改变。"_s.arg(QDir::toNativeSeparators(archive));
        return false;
    }
    // A missing local file needs nothing set aside. A present file that cannot be renamed stops
    // the restore with nothing changed.
    const bool present = QFileInfo::exists(LocalDbPath());
    const QString aside = present ? SetAside() : QString();
    if (present && aside.isEmpty()) {
        *message = u"配置文件正在被使用，不能恢复，配置文件没有改变。"_s;
        return false;
    }
    if (!QFile::copy(unpacked, LocalDbPath())) {
        // If the copy fails, the set-aside file is renamed back, so the local file is as it was
        // before.
        if (!aside.isEmpty())
            QFile::rename(aside, LocalDbPath());
        *message = u"不能写入配置文件“%1”，配置文件没有改变。"_s.arg(QDir::toNativeSeparators(LocalDbPath()));
        return false;
    }
    QFile(LocalDbPath()).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    *message = aside.isEmpty() ? u"配置文件已恢复。"_s
                               : u"配置文件已恢复。原来的配置文件已改名为“%1”放在一边。"_s.arg(QFileInfo(aside).fileName());
    return true;
}

void RestoreSettingsFile(QWidget* window)
{
    QDir().mkpath(SettingsBackupFolder());
    const QString path = ChooseArchiveToOpen(SettingsBackupFolder());
    if (path.isEmpty())
        return;
    QString message;
    {
        // Both scopes end before the message box appears. The message is shown whether the restore
        // succeeded or not.
        DisabledScope disabled(window);
        LocalClosedScope closed;
        RestoreLocalFromArchive(path, &message);
    }
    ShowMessage(message, kInfoCaption);
}
