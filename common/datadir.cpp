#include "datadir.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>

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
    g_override = path.isEmpty() ? QString() : QDir(path).absolutePath();
}
