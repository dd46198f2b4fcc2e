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

namespace {

// The longest name part of an archive's file name, in bytes: the date, the
// database name and ".bck" fit beside it within a file name's 255 bytes.
constexpr int kNamePartBytes = 160;

// An archive of the day for db: the name asked for, unless an archive of
// that name already holds another set's database; that one is kept and this
// set's archive takes its database name, which no other set has.
QString DistinctArchive(QString name, const QString& b, const QString& db)
{
    name.replace(u'/', u'_').replace(u'\\', u'_');
    while (name.toUtf8().size() > kNamePartBytes)
        name.chop(1);
    const QString path = QDir(BackupFolder()).filePath(name + b + u".bck"_s);
    if (db.isEmpty() || !QFileInfo::exists(path))
        return path;
    const QStringList held = TBackupFile::ArchiveEntries(path);
    if (held.isEmpty() || held.contains(db + u".db"_s))
        return path;
    return QDir(BackupFolder()).filePath(name + b + u"_"_s + db + u".bck"_s);
}

} // namespace

QString ExitBackupPath(const QString& b, const QString& db) { return DistinctArchive(u"backup"_s, b, db); }
QString ExitSetBackupPath(const QString& setName, const QString& b, const QString& db) { return DistinctArchive(setName, b, db); }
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
