/*
 * Appends each line to server.log in the data folder, prefixed with the local time, opening the
 * file anew for every line.
 */
#include "serverlog.h"

#include "datadir.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>

namespace ServerLog {

namespace {
QMutex g_lock;
}

QString Path() { return QDir(DataDir()).filePath(QStringLiteral("server.log")); }

void Write(const QString& line)
{
    const QByteArray text = (QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss ")) + line + QLatin1Char('\n')).toUtf8();
    // The text is built before locking, and the lock keeps lines from concurrent sessions from
    // interleaving in the file.
    QMutexLocker hold(&g_lock);
    QFile file(Path());
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(text);
}

} // namespace ServerLog
