// The order of the write gate: the counters' saves pass in the order they
// asked, ahead of the changes clients send as statements, which pass in the
// order they asked when no counter waits.
#include "core/writegate.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QMutex>
#include <QThread>

#include <memory>
#include <thread>
#include <vector>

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
