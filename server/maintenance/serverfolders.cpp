/*
 * Resolves a file or folder a client names against the server's data, backup, intemp and outtemp
 * folders, throwing when it lies outside them. A relative name is taken from the installation
 * folder. A path that is not there yet is judged by its cleaned text alone. One that exists is
 * judged by its canonical path, so ".." or a link cannot lead out. For a folder, each link among
 * its direct file entries is judged the same way.
 */
#include "serverfolders.h"
#include "tablefiles.h"

#include "session/methods.h"
#include "storage/sessionlimits.h"
#include "datadir.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Inside means equal to a folder or starting with the folder plus "/", so "/x/backup2" is not
// inside "/x/backup".
bool Within(const QString& path, const QStringList& folders)
{
    for (const QString& folder : folders)
        if (path == folder || path.startsWith(folder + QLatin1Char('/')))
            return true;
    return false;
}

[[noreturn]] void Refuse(const QString& given)
{
    throw MethodError(QStringLiteral("“%1”不在应用服务器的文件夹中：文件只能放在服务器的 %2、backup、intemp 或 outtemp 文件夹里。")
                          .arg(ShortQuote(given, 80), QFileInfo(QDir::cleanPath(DataDir())).fileName()));
}

} // namespace

QString ServerBackupFolder() { return ExchangeFolder(QStringLiteral("backup")); }

QStringList ServerFolders()
{
    return { QDir::cleanPath(QDir(DataDir()).absolutePath()), ServerBackupFolder(), ExchangeFolder(QStringLiteral("intemp")),
             ExchangeFolder(QStringLiteral("outtemp")) };
}

QString ServerFolderPath(const QString& given)
{
    if (given.isEmpty())
        return QString();
    const QStringList folders = ServerFolders();
    const QString installation = QDir::cleanPath(QDir(DataDir()).absoluteFilePath(QStringLiteral("..")));
    const QString path = QDir::cleanPath(QDir::isAbsolutePath(given) ? given : installation + QLatin1Char('/') + given);
    const QFileInfo info(path);
    // A missing path is judged by its cleaned text only, and the caller gets an empty result.
    if (!info.exists()) {
        if (!Within(path, folders))
            Refuse(given);
        return QString();
    }
    // What is there is judged where its links lead.
    QStringList real;
    // A folder that does not exist has an empty canonical path and is left out, so nothing can be
    // judged inside it.
    for (const QString& folder : folders) {
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (!canonical.isEmpty())
            real << canonical;
    }
    const QString canonical = info.canonicalFilePath();
    if (!Within(canonical, real))
        Refuse(given);
    if (QFileInfo(canonical).isDir()) {
        // A dangling link fails exists() and is passed over.
        for (const QFileInfo& entry : QDir(canonical).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
            if (entry.isSymLink() && entry.exists() && !Within(entry.canonicalFilePath(), real))
                Refuse(QDir(given).filePath(entry.fileName()));
    }
    return canonical;
}
