/*
 * Keeps one process-wide SessionLimits behind a mutex and a lock-free total of bytes held for
 * unfinished requests, checked against the pendingBudgetBytes of those limits. ReadSessionLimits
 * only builds limits from the settings table; SetSessionLimits must install them before they take
 * effect. Each reservation rereads the budget, so new limits apply to the next reservation, and
 * every reserved amount must later be released in the same size. The rlimit helpers and the
 * descriptor probe answer how many more files the process may open.
 */
#include "storage/sessionlimits.h"

#include <QDir>
#include <QMutex>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>
#include <limits>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

QMutex g_limitsLock;
SessionLimits g_limits;
// Sum of ReservePendingBytes minus ReleasePendingBytes across all threads.
std::atomic<qsizetype> g_pending { 0 };

const QString kLimitsGroup = QStringLiteral("连接限制");
const QString kMaxSessionsName = QStringLiteral("最多会话数");
const QString kMaxRequestName = QStringLiteral("请求上限(MB)");
const QString kMaxPerAddressName = QStringLiteral("每个地址最多连接数");
const QString kStatementTimeName = QStringLiteral("语句时限(秒)");
const QString kWriteTimeName = QStringLiteral("写语句时限(秒)");

} // namespace

SessionLimits CurrentSessionLimits()
{
    QMutexLocker hold(&g_limitsLock);
    return g_limits;
}

void SetSessionLimits(const SessionLimits& limits)
{
    QMutexLocker hold(&g_limitsLock);
    g_limits = limits;
}

SessionLimits ReadSessionLimits(QSqlDatabase db)
{
    SessionLimits limits;
    if (!db.isOpen())
        return limits;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select name, f_value from systemset where mkey = ? order by id"));
    q.addBindValue(kLimitsGroup);
    if (!q.exec())
        return limits;
    while (q.next()) {
        const QString name = q.value(0).toString();
        bool ok = false;
        // Non-numbers, zero and negatives are skipped, so that row keeps its default; e.g. request
        // "20" gives 20*1024*1024 = 20971520 bytes, and "1000" is clamped to 256 MB.
        const qint64 value = q.value(1).toString().trimmed().toLongLong(&ok);
        if (!ok || value <= 0)
            continue;
        if (name.compare(kMaxSessionsName, Qt::CaseInsensitive) == 0)
            limits.maxSessions = int(qMin<qint64>(value, 100000));
        else if (name.compare(kMaxPerAddressName, Qt::CaseInsensitive) == 0)
            limits.maxPerAddress = int(qMin<qint64>(value, 100000));
        else if (name.compare(kMaxRequestName, Qt::CaseInsensitive) == 0)
            limits.maxRequestBytes = qMin<qint64>(value, 256) * 1024 * 1024;
        else if (name.compare(kStatementTimeName, Qt::CaseInsensitive) == 0)
            limits.statementTimeoutMs = int(qMin<qint64>(value, 86400) * 1000);
        else if (name.compare(kWriteTimeName, Qt::CaseInsensitive) == 0)
            limits.writeTimeoutMs = int(qMin<qint64>(value, 86400) * 1000);
    }
    // E.g. statement 30 s and write 60 s give writeTimeoutMs 30000.
    limits.writeTimeoutMs = qMin(limits.writeTimeoutMs, limits.statementTimeoutMs);
    // Four requests of the largest size may be under way at once.
    limits.pendingBudgetBytes = qMax(limits.pendingBudgetBytes, 4 * limits.maxRequestBytes);
    return limits;
}

bool ReservePendingBytes(qsizetype bytes)
{
    const qsizetype budget = CurrentSessionLimits().pendingBudgetBytes;
    qsizetype now = g_pending.load();
    // A failed compare_exchange_weak reloads now, so the budget is checked again against the fresh
    // total; reaching the budget exactly is allowed.
    do {
        if (now + bytes > budget)
            return false;
    } while (!g_pending.compare_exchange_weak(now, now + bytes));
    return true;
}

// Does not stop at zero, so it must only release what was reserved.
void ReleasePendingBytes(qsizetype bytes) { g_pending -= bytes; }

qsizetype PendingBytes() { return g_pending.load(); }

qint64 RaiseOpenFileLimit()
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    // An unlimited limit is reported as the largest qint64.
    return limit.rlim_cur == RLIM_INFINITY ? std::numeric_limits<qint64>::max() : qint64(limit.rlim_cur);
}

qint64 FilesLeft()
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::numeric_limits<qint64>::max();
    // An unreadable directory lists nothing, so the whole limit counts as left.
    const qint64 open = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size();
    return qint64(limit.rlim_cur) - open;
}

bool DescriptorsAvailable(int descriptor, int count)
{
    std::vector<int> copies;
    copies.reserve(size_t(count));
    bool ok = true;
    for (int i = 0; i < count; ++i) {
        // Each copy takes a new descriptor number, and all copies are closed whether or not the
        // probe succeeds; a count of zero or less answers true.
        const int copy = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
        if (copy < 0) {
            ok = false;
            break;
        }
        copies.push_back(copy);
    }
    for (int copy : copies)
        ::close(copy);
    return ok;
}

QString ShortQuote(const QString& text, int max)
{
    if (text.size() <= max)
        return text;
    // The result may be max characters plus the ellipsis; e.g. 50 characters with max 40 give 41.
    return text.left(max) + QStringLiteral("…");
}
