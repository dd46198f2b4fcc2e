/*
 * Counts failed logins in a row in two tables under one mutex, one keyed by address and user and
 * one by address alone. Begin refuses while either row's wait runs, and otherwise counts the
 * attempt in both; Succeeded takes it back. Waits run from the last failure on a forward-only
 * clock that tests may replace, and a full table is pruned before a new key goes in.
 */
#include "users/loginthrottle.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>

#include <algorithm>
#include <vector>

namespace LoginThrottle {

namespace {

constexpr int kFreeFailures = 3;
constexpr int kFreeAddressFailures = 10;
constexpr qint64 kLongestWaitMs = 5 * 60 * 1000;
// An address's failures are forgotten after this long without one.
constexpr qint64 kAddressQuietMs = 15 * 60 * 1000;
constexpr qsizetype kMostRows = 10000;

struct Row {
    int failures = 0;
    qint64 lastFailureMs = 0;
};

QMutex g_lock;
QHash<QString, Row> g_rows;      // address and user
QHash<QString, Row> g_addresses; // address, whatever the user
std::function<qint64()> g_clock;

qint64 RealClock()
{
    // Started on first use, so times are milliseconds since then.
    static QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}

qint64 Now() { return g_clock ? g_clock() : RealClock(); }

QString Key(const QString& address, const QString& user) { return address + QChar(0x1f) + user; }

// With free 3: two failures wait nothing, three wait 1000<<1 = 2 s, four wait 4 s, and eleven give
// 512 s, capped at five minutes. The shift is capped at 20 so it cannot overflow.
qint64 WaitAfter(int failures, int free)
{
    if (failures < free)
        return 0;
    const int doublings = qMin(failures - free + 1, 20);
    return qMin(kLongestWaitMs, qint64(1000) << doublings);
}

qint64 WaitLeft(const Row& row, int free, qint64 now) { return qMax<qint64>(0, row.lastFailureMs + WaitAfter(row.failures, free) - now); }

// An address quiet for long enough starts again.
Row* AddressRow(const QString& address, qint64 now)
{
    const auto it = g_addresses.find(address);
    if (it == g_addresses.end())
        return nullptr;
    // Forgotten after fifteen quiet minutes; a wait is at most five minutes, so the quiet time
    // decides.
    if (now - it->lastFailureMs >= qMax(kAddressQuietMs, WaitAfter(it->failures, kFreeAddressFailures))) {
        g_addresses.erase(it);
        return nullptr;
    }
    return &*it;
}

// Makes room for one more row: those whose wait is over go first, then
// the oldest tenth.
void MakeRoom(QHash<QString, Row>& rows, int free, qint64 now)
{
    if (rows.size() < kMostRows)
        return;
    for (auto it = rows.begin(); it != rows.end();)
        it = WaitLeft(*it, free, now) == 0 ? rows.erase(it) : std::next(it);
    if (rows.size() < kMostRows)
        return;
    std::vector<qint64> times;
    times.reserve(size_t(rows.size()));
    for (const Row& row : std::as_const(rows))
        times.push_back(row.lastFailureMs);
    // Still full: nth_element finds the failure time a tenth of the way up, and rows at or before
    // it go, stopping once fewer than 9000 remain.
    const auto cut = times.begin() + qsizetype(times.size()) / 10;
    std::nth_element(times.begin(), cut, times.end());
    const qint64 oldest = *cut;
    for (auto it = rows.begin(); it != rows.end() && rows.size() >= kMostRows * 9 / 10;)
        it = it->lastFailureMs <= oldest ? rows.erase(it) : std::next(it);
}

Row& Counted(QHash<QString, Row>& rows, const QString& key, int free, qint64 now)
{
    auto it = rows.find(key);
    if (it == rows.end()) {
        MakeRoom(rows, free, now);
        it = rows.insert(key, Row());
    }
    // Each count restamps the time, so the wait restarts from this attempt.
    ++it->failures;
    it->lastFailureMs = now;
    return *it;
}

} // namespace

Start Begin(const QString& address, const QString& user)
{
    QMutexLocker hold(&g_lock);
    const qint64 now = Now();
    Start start;
    if (const Row* row = AddressRow(address, now))
        start.waitMs = WaitLeft(*row, kFreeAddressFailures, now);
    const auto it = g_rows.constFind(Key(address, user));
    if (it != g_rows.constEnd())
        start.waitMs = qMax(start.waitMs, WaitLeft(*it, kFreeFailures, now));
    // A refused attempt is not counted, so retries during a wait do not lengthen it.
    if (start.waitMs > 0)
        return start;
    Counted(g_addresses, address, kFreeAddressFailures, now);
    start.failures = Counted(g_rows, Key(address, user), kFreeFailures, now).failures;
    return start;
}

int Succeeded(const QString& address, const QString& user)
{
    QMutexLocker hold(&g_lock);
    // The address row gives back only this attempt, keeping the failures of other names.
    if (Row* row = AddressRow(address, Now()); row && --row->failures <= 0)
        g_addresses.remove(address);
    // Begin counted this attempt, hence the minus one: two failures then a success leave 3 in the
    // row and answer 2.
    return qMax(0, g_rows.take(Key(address, user)).failures - 1);
}

qint64 WaitMs(const QString& address, const QString& user)
{
    QMutexLocker hold(&g_lock);
    const qint64 now = Now();
    qint64 wait = 0;
    if (const Row* row = AddressRow(address, now))
        wait = WaitLeft(*row, kFreeAddressFailures, now);
    const auto it = g_rows.constFind(Key(address, user));
    if (it != g_rows.constEnd())
        wait = qMax(wait, WaitLeft(*it, kFreeFailures, now));
    return wait;
}

qsizetype MostRows() { return kMostRows; }

qsizetype Rows()
{
    QMutexLocker hold(&g_lock);
    return g_rows.size() + g_addresses.size();
}

void SetClockForTests(std::function<qint64()> clock)
{
    QMutexLocker hold(&g_lock);
    g_clock = std::move(clock);
    g_rows.clear();
    g_addresses.clear();
}

} // namespace LoginThrottle
