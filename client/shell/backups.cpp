#include "backups.h"

#include "datadir.h"
#include "schema.h"
#include "snapshot.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace {

QString BesideProgramFolder(const QString& name)
{
    return QDir::cleanPath(QDir(DataDir()).absoluteFilePath(u"../"_s + name));
}

// A consistent copy of source packed under the name stored.
bool PackCopy(TBackupFile& archive, const QString& source, const QString& stored, const QString& archivePath)
{
    QTemporaryDir work(QDir(QFileInfo(archivePath).absolutePath()).filePath(u".backup-XXXXXX"_s));
    if (!work.isValid()) {
        if (archive.OnError)
            archive.OnError(TBackupFile::Failure::Other, u"不能写入文件"_s + QDir::toNativeSeparators(archivePath));
        return false;
    }
    const QString copy = work.filePath(stored);
    QString error;
    if (!SnapshotDatabase(source, copy, &error)) {
        if (archive.OnError)
            archive.OnError(TBackupFile::Failure::Other, error);
        return false;
    }
    return archive.PackArchive({ copy }, archivePath);
}

} // namespace

QString BackupFolder() { return BesideProgramFolder(u"backup"_s); }
QString SettingsBackupFolder() { return BesideProgramFolder(u"peizhi"_s); }

void MakeBackupFolders()
{
    QDir().mkpath(BackupFolder());
    QDir().mkpath(SettingsBackupFolder());
}

QString ExitBackupPath(const QString& b) { return QDir(BackupFolder()).filePath(u"backup"_s + b + u".bck"_s); }
QString ExitSetBackupPath(const QString& setName, const QString& b)
{
    // A set's name stays a file name in the backup folder.
    QString file = setName + b + u".bck"_s;
    file.replace(u'/', u'_').replace(u'\\', u'_');
    return QDir(BackupFolder()).filePath(file);
}
QString ExitSettingsBackupPath(const QString& b) { return QDir(SettingsBackupFolder()).filePath(u"peizhi"_s + b + u".bck"_s); }

QList<BackupSet> RegisteredSets()
{
    QList<BackupSet> sets;
    const QString path = ServerSetDbPath();
    if (!QFileInfo(path).isFile())
        return sets;
    const QString name = u"serverset-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(path);
        db.setConnectOptions(u"QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=10000"_s);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(u"select name, f_value from systemset where mkey='帐套设置' order by id"_s))
                while (q.next())
                    sets.append({ q.value(0).toString(), q.value(1).toString() });
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return sets;
}

bool BackupDatabase(TBackupFile& archive, const QString& db, const QString& archivePath)
{
    return PackCopy(archive, BusinessDbPath(db), db + u".db"_s, archivePath);
}

bool BackupLocalSettings(TBackupFile& archive, const QString& archivePath)
{
    return PackCopy(archive, LocalDbPath(), u"local.db"_s, archivePath);
}
