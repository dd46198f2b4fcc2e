/*
 * Keeps a process-wide table, behind one mutex, of failed logins per address-and-user key, each
 * row holding its count and the time of the last failure. WaitMs derives the remaining wait from a
 * row, Failed adds to it and prunes when the table grows large, and Succeeded removes it. Times
 * come from the test clock when one is set, else from a timer started on first use.
 */
#include "loginthrottle.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>

namespace LoginThrottle {

namespace {

constexpr int kFreeFailures = 3;
constexpr qint64 kLongestWaitMs = 5 * 60 * 1000;
// Rows of failures kept at most; beyond it those whose wait is over go.
constexpr qsizetype kMostRows = 10000;

struct Row {
    int failures = 0;
    qint64 lastFailureMs = 0;
};

QMutex g_lock;
QHash<QString, Row> g_rows;
std::function<qint64()> g_clock;

qint64 RealClock()
{
    static QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}

qint64 Now() { return g_clock ? g_clock() : RealClock(); }

// The 0x1f separator keeps address "a" with user "bc" apart from "ab" with "c".
QString Key(const QString& address, const QString& user) { return address + QChar(0x1f) + user; }

qint64 WaitAfter(int failures)
{
    if (failures <= kFreeFailures)
        return 0;
    // Four failures give 1000 << 1 = 2000 ms; twelve give 512000, capped at 300000; the cap of 20
    // keeps the shift in range.
    const int doublings = qMin(failures - kFreeFailures, 20);
    return qMin(kLongestWaitMs, qint64(1000) << doublings);
}

// Drops the rows whose wait is over when there are too many.
void Prune(qint64 now)
{
    if (g_rows.size() <= kMostRows)
        return;
    for (auto it = g_rows.begin(); it != g_rows.end();)
        it = now - it->lastFailureMs >= WaitAfter(it->failures) ? g_rows.erase(it) : std::next(it);
}

} // namespace

qint64 WaitMs(const QString& address, const QString& user)
{
    QMutexLocker hold(&g_lock);
    const auto it = g_rows.constFind(Key(address, user));
    if (it == g_rows.constEnd())
        return 0;
    return qMax<qint64>(0, it->lastFailureMs + WaitAfter(it->failures) - Now());
}

int Failed(const QString& address, const QString& user)
{
    QMutexLocker hold(&g_lock);
    const qint64 now = Now();
    // A first failure creates a zeroed row here.
    Row& row = g_rows[Key(address, user)];
    ++row.failures;
    row.lastFailureMs = now;
    // Copied before Prune, which can erase this very row: with three or fewer failures its wait is
    // 0, so it counts as over.
    const int failures = row.failures;
    Prune(now);
    return failures;
}

int Succeeded(const QString& address, const QString& user)
{
    QMutexLocker hold(&g_lock);
    // An unknown key takes a default row, answering 0.
    return g_rows.take(Key(address, user)).failures;
}

void SetClockForTests(std::function<qint64()> clock)
{
    QMutexLocker hold(&g_lock);
    g_clock = std::move(clock);
    // Rows are dropped because their times were read from the other clock.
    g_rows.clear();
}

} // namespace LoginThrottle
