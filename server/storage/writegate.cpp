#include "storage/writegate.h"

#include "storage/sessionlimits.h"
#include "storage/writercore.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <algorithm>
#include <atomic>

#include <time.h>

namespace {

// A writer waiting for its turn; only the one whose turn comes is woken.
struct Waiter {
    QWaitCondition turn;
    bool granted = false;
    qint64 askedNs = 0;
};

qint64 NowNs()
{
    timespec t {};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

constexpr qint64 kMs = 1000000;

} // namespace

// The turn of one file: whether someone holds it (or was handed it and is
// waking up), and who waits, the counters' saves apart from clients'
// changes, each in the order they asked.
struct Queue {
    QMutex lock;
    bool taken = false;
    Qt::HANDLE holder = nullptr; // the thread whose turn it is
    QList<Waiter*> counters;
    QList<Waiter*> clients;
    // When the last client's change ended: the counters' share runs from
    // it, or from when the first change waiting asked, whichever is later.
    qint64 clientEndedNs = 0;
    // Until when the free gate is kept for a counter's next call (0: not
    // kept); the first change waiting takes it after.
    qint64 keptUntilNs = 0;

    // When the first change waiting passes ahead of the counters.
    qint64 ClientDueNs() const
    {
        return std::max(clients.first()->askedNs, clientEndedNs) + qint64(WriteGate::CounterShareMs()) * kMs;
    }
    void Grant(QList<Waiter*>& from)
    {
        Waiter* w = from.takeFirst();
        taken = true;
        keptUntilNs = 0;
        w->granted = true;
        w->turn.wakeOne();
    }
};

namespace {

QMutex g_queuesLock;
// One queue per database file for the life of the process.
QHash<QString, Queue*> g_queues;

Queue* QueueOf(const QString& path)
{
    QMutexLocker hold(&g_queuesLock);
    Queue*& q = g_queues[path];
    if (!q)
        q = new Queue;
    return q;
}

} // namespace

int WriteGate::CounterShareMs() { return CurrentSessionLimits().writeTimeoutMs / 5; }

namespace {
std::atomic<int> g_graceForTests { 0 };
}

int WriteGate::CounterGraceMs()
{
    const int forTests = g_graceForTests.load();
    return forTests > 0 ? forTests : kCounterGraceMs;
}

void WriteGate::SetCounterGraceMsForTests(int ms) { g_graceForTests = ms; }

WriteGate::Pass::Pass(const QString& path, Turn turn) : m_queue(QueueOf(path)), m_turn(turn)
{
    QMutexLocker hold(&m_queue->lock);
    // A thread that holds the turn and writes on a second connection to the
    // same file does not queue behind itself: SQLite's own lock decides.
    if (m_queue->holder == QThread::currentThreadId()) {
        m_queue = nullptr;
        return;
    }
    const qint64 now = NowNs();
    // A counter takes a free gate, kept for counters or not; a change takes
    // it when nobody waits and it is not kept.
    const bool kept = m_queue->keptUntilNs > now;
    if (!m_queue->taken && (turn == Turn::Counter ? m_queue->counters.isEmpty() : !kept && m_queue->clients.isEmpty())) {
        m_queue->taken = true;
        m_queue->keptUntilNs = 0;
    } else {
        Waiter me;
        me.askedNs = now;
        (turn == Turn::Counter ? m_queue->counters : m_queue->clients).append(&me);
        // A writer that waits moves onto the writers' core meanwhile, and
        // wakes there for its turn. One that finds the gate free writes
        // where it is: moving would only delay it.
        hold.unlock();
        WriterCore::Take();
        m_core = true;
        hold.relock();
        while (!me.granted) {
            // The first change waiting takes the gate kept for counters
            // once the time it was kept for is over.
            if (turn == Turn::Client && !m_queue->taken && m_queue->clients.first() == &me && m_queue->counters.isEmpty()) {
                const qint64 left = m_queue->keptUntilNs - NowNs();
                if (left <= 0) {
                    m_queue->Grant(m_queue->clients);
                    continue;
                }
                me.turn.wait(&m_queue->lock, QDeadlineTimer(left / kMs + 1));
                continue;
            }
            me.turn.wait(&m_queue->lock);
        }
    }
    m_queue->holder = QThread::currentThreadId();
}

std::unique_ptr<WriteGate::Pass> WriteGate::Pass::IfFree(const QString& path)
{
    Queue* queue = QueueOf(path);
    QMutexLocker hold(&queue->lock);
    std::unique_ptr<Pass> pass(new Pass);
    if (queue->holder == QThread::currentThreadId())
        return pass; // this thread's turn already: SQLite's own lock decides
    if (queue->taken || !queue->counters.isEmpty() || !queue->clients.isEmpty())
        return nullptr;
    queue->taken = true;
    queue->keptUntilNs = 0;
    queue->holder = QThread::currentThreadId();
    pass->m_queue = queue;
    return pass;
}

int WriteGate::Pass::Waiting(const QString& path)
{
    Queue* queue = QueueOf(path);
    QMutexLocker hold(&queue->lock);
    return int(queue->counters.size() + queue->clients.size());
}

bool WriteGate::Pass::HeldHere(const QString& path)
{
    Queue* queue = QueueOf(path);
    QMutexLocker hold(&queue->lock);
    return queue->holder == QThread::currentThreadId();
}

WriteGate::Pass::~Pass()
{
    release();
    if (m_core)
        WriterCore::Leave();
}

void WriteGate::Pass::release()
{
    if (!m_queue)
        return;
    QMutexLocker hold(&m_queue->lock);
    Queue& q = *m_queue;
    q.holder = nullptr;
    q.taken = false;
    const qint64 now = NowNs();
    if (m_turn == Turn::Client)
        q.clientEndedNs = now;
    if (q.clients.isEmpty()) {
        if (!q.counters.isEmpty())
            q.Grant(q.counters);
        return;
    }
    const qint64 due = q.ClientDueNs();
    if (!q.counters.isEmpty()) {
        // Counters within their share go first; past it, the change.
        q.Grant(now < due ? q.counters : q.clients);
        return;
    }
    // No counter waits at this instant. After a counter's call within the
    // counters' share, its next call of the same sale may be on its way:
    // the gate is kept for it a moment, then the first change takes it.
    if (m_turn == Turn::Counter && now < due) {
        q.keptUntilNs = std::min(now + qint64(WriteGate::CounterGraceMs()) * kMs, due);
        q.clients.first()->turn.wakeOne();
        return;
    }
    q.Grant(q.clients);
}
