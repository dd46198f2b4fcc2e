#pragma once
// What the write-gate benchmarks share: the endless change they stream, a
// round's own folder, a logged-in link (the program ends without one) and
// the temporary space SQLite holds in the process.
#include "testlogin.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace gatebench {

// An UPDATE that writes nothing and runs as long as its subquery counts to
// steps.
inline QString EndlessUpdate(qint64 steps)
{
    return QStringLiteral("UPDATE goods SET name=name WHERE id=(WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<%1) "
                          "SELECT max(x) FROM c)")
        .arg(steps);
}

// A round's own folder in folder (the system's temporary folder when empty).
inline QString RoundFolder(const QString& folder, const char* bench)
{
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + QLatin1String(bench) + QStringLiteral("-XXXXXX");
}

// A link logged in to the server on port; the program ends when it cannot.
inline void LogInOrEnd(WireClient& link, quint16 port)
{
    QString error;
    if (!ConnectLoggedIn(link, port, 5000, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        std::exit(1);
    }
}

// What the process holds in deleted files (SQLite's temporary files): the
// space allocated on disk, or the files' sizes.
enum class Held { Allocated, Size };
inline qint64 DeletedFilesBytes(Held held)
{
    qint64 bytes = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QByteArray link = QFile::encodeName(fds.filePath(fd));
        char target[4096];
        const ssize_t n = ::readlink(link.constData(), target, sizeof target);
        struct stat file {};
        if (n > 0 && QByteArray(target, int(n)).endsWith(" (deleted)") && ::stat(link.constData(), &file) == 0)
            bytes += held == Held::Allocated ? qint64(file.st_blocks) * 512 : qint64(file.st_size);
    }
    return bytes;
}

} // namespace gatebench
