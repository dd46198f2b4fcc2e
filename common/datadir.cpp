/*
 * Locates the install and data folders and flushes files to disk. The data folder override is the
 * only shared state, and one mutex guards it, so SetDataDir can run while other threads call
 * DataDir.
 */
#include "datadir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>

#include <fcntl.h>
#include <unistd.h>

namespace {
QMutex g_lock;
QString g_override;
}

QString InstallDir()
{
    QDir dir(QCoreApplication::applicationDirPath());
    dir.cdUp();
    return dir.absolutePath();
}

QString DataDir()
{
    {
        QMutexLocker hold(&g_lock);
        if (!g_override.isEmpty())
            return g_override;
    }
    return QDir(InstallDir()).absoluteFilePath(QStringLiteral("data"));
}

void SetDataDir(const QString& path)
{
    QMutexLocker hold(&g_lock);
    // The path is stored in absolute form, so a relative test path keeps naming the same folder if
    // the working directory changes later.
    g_override = path.isEmpty() ? QString() : QDir(path).absolutePath();
}

bool SyncToDisk(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}
