/*
 * Writes timestamped lines to a size-bounded log file in the data folder, from any thread. Escaped
 * makes each quoted text one visible line. Write stamps and encodes the line first, then, under
 * one lock, turns the file into the earlier one when this line would pass the limit, and appends.
 * The limit is an atomic, so tests can change it without the lock.
 */
#include "session/serverlog.h"

#include "datadir.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <atomic>

namespace ServerLog {

namespace {

constexpr qint64 kMostBytes = 4 * 1024 * 1024;

QMutex g_lock;
std::atomic<qint64> g_mostBytes { kMostBytes };

// Characters that would end a line or hide text where the log is read.
bool NeedsEscape(QChar c)
{
    const char16_t u = c.unicode();
    // Escaped here are C0 controls, DEL, the C1 range 0x80–0x9F, the line and paragraph
    // separators, and the backslash itself, so that an escape in the log always began as one.
    return u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || u == 0x2028 || u == 0x2029 || u == u'\\';
}

} // namespace

QString Escaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (!NeedsEscape(c)) {
            out += c;
            continue;
        }
        switch (c.unicode()) {
        case u'\\': out += QStringLiteral("\\\\"); break;
        case u'\n': out += QStringLiteral("\\n"); break;
        case u'\r': out += QStringLiteral("\\r"); break;
        case u'\t': out += QStringLiteral("\\t"); break;
        default: out += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
        }
    }
    return out;
}

QString Path() { return QDir(DataDir()).filePath(QStringLiteral("server.log")); }
QString EarlierPath() { return Path() + QStringLiteral(".1"); }

qint64 MostBytes() { return g_mostBytes; }
// Zero or a negative size goes back to kMostBytes.
void SetMostBytesForTests(qint64 bytes) { g_mostBytes = bytes > 0 ? bytes : kMostBytes; }

void Write(const QString& line)
{
    // The size is counted in UTF-8 bytes, and it is built before the lock so the lock covers only
    // the file work.
    const QByteArray text
        = (QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss ")) + Escaped(line) + QLatin1Char('\n')).toUtf8();
    QMutexLocker hold(&g_lock);
    const QString path = Path();
    // The log turns before the line that would take it past its size.
    if (QFileInfo(path).size() + text.size() > MostBytes() && QFileInfo::exists(path)) {
        QFile::remove(EarlierPath());
        if (!QFile::rename(path, EarlierPath()))
            QFile::remove(path);
    }
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(text);
}

} // namespace ServerLog
