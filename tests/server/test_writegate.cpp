// The order of the write gate: the counters' saves pass in the order they
// asked, ahead of the changes clients send as statements, which pass in the
// order they asked when no counter waits.
#include "storage/sessionlimits.h"
#include "storage/writegate.h"
#include "storage/writercore.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QMutex>
#include <QThread>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <sched.h>
#include <unistd.h>

namespace {

using Turn = WriteGate::Turn;

struct Asker {
    QString name;
    Turn turn;
};

bool WaitForWaiting(const QString& key, int count)
{
    QDeadlineTimer limit(5000);
    while (WriteGate::Pass::Waiting(key) != count && !limit.hasExpired())
        QThread::msleep(1);
    return WriteGate::Pass::Waiting(key) == count;
}

} // namespace

TEST(WriteGate, CountersPassInTheOrderTheyAskedAheadOfClientsChanges)
{
    const struct {
        const char* what;
        QList<Asker> asking; // in the order they ask, while the gate is held
        QStringList passed;
    } cases[] = {
        { "clients' changes and counters' saves in turn",
          { { QStringLiteral("change 1"), Turn::Client }, { QStringLiteral("save 1"), Turn::Counter },
            { QStringLiteral("change 2"), Turn::Client }, { QStringLiteral("save 2"), Turn::Counter } },
          { QStringLiteral("save 1"), QStringLiteral("save 2"), QStringLiteral("change 1"), QStringLiteral("change 2") } },
        { "counters only",
          { { QStringLiteral("save 1"), Turn::Counter }, { QStringLiteral("save 2"), Turn::Counter }, { QStringLiteral("save 3"), Turn::Counter } },
          { QStringLiteral("save 1"), QStringLiteral("save 2"), QStringLiteral("save 3") } },
        { "clients only",
          { { QStringLiteral("change 1"), Turn::Client }, { QStringLiteral("change 2"), Turn::Client },
            { QStringLiteral("change 3"), Turn::Client } },
          { QStringLiteral("change 1"), QStringLiteral("change 2"), QStringLiteral("change 3") } },
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString key = QStringLiteral("gate-order-%1").arg(++round);
        auto held = std::make_unique<WriteGate::Pass>(key);
        QMutex lock;
        QStringList passed;
        std::vector<std::thread> askers;
        for (const Asker& asker : c.asking) {
            askers.emplace_back([&, asker] {
                WriteGate::Pass turn(key, asker.turn);
                QMutexLocker hold(&lock);
                passed << asker.name;
            });
            EXPECT_TRUE(WaitForWaiting(key, int(askers.size())));
        }
        // Nobody takes the gate past those who wait for it.
        bool free = true;
        std::thread([&] { free = WriteGate::Pass::IfFree(key) != nullptr; }).join();
        EXPECT_FALSE(free);
        held.reset();
        for (std::thread& t : askers)
            t.join();
        EXPECT_EQ(passed, c.passed);
        std::thread([&] { free = WriteGate::Pass::IfFree(key) != nullptr; }).join();
        EXPECT_TRUE(free);
    }
}

// A clerk between the save and the audit of a sale: no counter waits at the
// instant the save lets go of the gate, yet the audit that follows at once
// goes before the change that waits, and the change goes next.
TEST(WriteGate, ACountersNextCallJustAfterItsReleaseGoesBeforeAWaitingChange)
{
    WriteGate::SetCounterGraceMsForTests(60000); // the machine's pace plays no part
    const QString key = QStringLiteral("gate-grace");
    auto change = std::make_unique<WriteGate::Pass>(key, Turn::Client); // a change holds the gate
    QMutex lock;
    QStringList passed;
    auto note = [&](const QString& who) {
        QMutexLocker hold(&lock);
        passed << who;
    };
    std::thread waiting([&] {
        WriteGate::Pass turn(key, Turn::Client);
        note(QStringLiteral("change 2"));
    });
    ASSERT_TRUE(WaitForWaiting(key, 1));
    std::thread clerk([&] {
        {
            WriteGate::Pass save(key, Turn::Counter);
            note(QStringLiteral("save"));
        }
        WriteGate::Pass audit(key, Turn::Counter);
        note(QStringLiteral("audit"));
    });
    ASSERT_TRUE(WaitForWaiting(key, 2));
    change.reset();
    clerk.join();
    waiting.join();
    WriteGate::SetCounterGraceMsForTests(0);
    EXPECT_EQ(passed, (QStringList { QStringLiteral("save"), QStringLiteral("audit"), QStringLiteral("change 2") }));
}

// Counters that keep the gate busy without pause let a change through once
// their share is over: the change passes while they still ask.
TEST(WriteGate, AChangePassesWhileCountersKeepAskingOnceTheirShareIsOver)
{
    SessionLimits limits = CurrentSessionLimits();
    const SessionLimits before = limits;
    limits.writeTimeoutMs = 200; // a share of 40 ms
    SetSessionLimits(limits);
    const QString key = QStringLiteral("gate-share");
    std::atomic<bool> changed { false };
    std::atomic<int> callsAfter { 0 };
    std::vector<std::thread> clerks;
    for (int i = 0; i < 2; ++i)
        clerks.emplace_back([&] {
            // Each clerk asks again as soon as its call ends, until the
            // change passed and a few more calls went.
            for (int n = 0; n < 2000000 && callsAfter < 20; ++n) {
                WriteGate::Pass call(key, Turn::Counter);
                if (changed)
                    ++callsAfter;
                QThread::usleep(200);
            }
        });
    QThread::msleep(20);
    std::thread([&] {
        WriteGate::Pass turn(key, Turn::Client);
        changed = true;
    }).join();
    for (std::thread& t : clerks)
        t.join();
    SetSessionLimits(before);
    EXPECT_TRUE(changed);
    EXPECT_GE(callsAfter.load(), 20) << "the counters went on after the change";
}

namespace {

// The cores the calling thread may run on.
cpu_set_t CoresOfThisThread()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    ::sched_getaffinity(0, sizeof cores, &cores);
    return cores;
}

cpu_set_t CoresOfTheProcess()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    ::sched_getaffinity(::getpid(), sizeof cores, &cores);
    return cores;
}

} // namespace

// A writer that waits for its turn writes on the writers' core, and is back
// on every core once it lets the gate go; one that finds the gate free
// writes where it is. A thread started by a writer in its turn puts itself
// back on every core. With one core there is nothing to move.
TEST(WriteGate, AWriterThatWaitedWritesOnTheWritersCoreAndGoesBackOnEveryCore)
{
    const cpu_set_t every = CoresOfTheProcess();
    const int writers = WriterCore::Core();
    if (CPU_COUNT(&every) < 2) {
        EXPECT_EQ(writers, -1);
    } else {
        ASSERT_GE(writers, 0);
        EXPECT_TRUE(CPU_ISSET(writers, &every));
    }
    const QString key = QStringLiteral("gate-core");
    auto held = std::make_unique<WriteGate::Pass>(key);
    const cpu_set_t free = CoresOfThisThread();
    EXPECT_TRUE(CPU_EQUAL(&every, &free)) << "the gate was free: the writer stays where it is";
    cpu_set_t inTurn, started, after;
    int ranOn = -1;
    std::thread waiter([&] {
        {
            WriteGate::Pass turn(key);
            inTurn = CoresOfThisThread();
            ranOn = ::sched_getcpu();
            std::thread([&] {
                WriterCore::OnEveryCore();
                started = CoresOfThisThread();
            }).join();
        }
        after = CoresOfThisThread();
    });
    EXPECT_TRUE(WaitForWaiting(key, 1));
    held.reset();
    waiter.join();
    if (writers >= 0) {
        EXPECT_EQ(CPU_COUNT(&inTurn), 1);
        EXPECT_TRUE(CPU_ISSET(writers, &inTurn));
        EXPECT_EQ(ranOn, writers);
    } else {
        EXPECT_TRUE(CPU_EQUAL(&every, &inTurn));
    }
    EXPECT_TRUE(CPU_EQUAL(&every, &started));
    EXPECT_TRUE(CPU_EQUAL(&every, &after));
}
