#include "writegate.h"

#include "sessionlimits.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <time.h>

namespace {

// A writer waiting for its turn; only the one whose turn comes is woken.
struct Waiter {
    QWaitCondition turn;
    bool granted = false;
    qint64 dueNs = 0; // a client's change: when it passes ahead of counters
};

qint64 NowNs()
{
    timespec t {};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

} // namespace

// The turn of one file: whether someone holds it (or was handed it and is
// waking up), and who waits, the counters' saves apart from clients'
// changes, each in the order they asked. Nobody waits while it is free.
struct Queue {
    QMutex lock;
    bool taken = false;
    Qt::HANDLE holder = nullptr; // the thread whose turn it is
    QList<Waiter*> counters;
    QList<Waiter*> clients;
    // The counters that waited as a client's change ended: they pass before
    // the next change that is due.
    qsizetype owed = 0;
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

WriteGate::Pass::Pass(const QString& path, Turn turn) : m_queue(QueueOf(path)), m_turn(turn)
{
    QMutexLocker hold(&m_queue->lock);
    // A thread that holds the turn and writes on a second connection to the
    // same file does not queue behind itself: SQLite's own lock decides.
    if (m_queue->holder == QThread::currentThreadId()) {
        m_queue = nullptr;
        return;
    }
    if (!m_queue->taken) {
        m_queue->taken = true;
    } else {
        Waiter me;
        if (turn == Turn::Client)
            me.dueNs = NowNs() + qint64(CurrentSessionLimits().writeTimeoutMs) * 1000000 / 2;
        (turn == Turn::Counter ? m_queue->counters : m_queue->clients).append(&me);
        while (!me.granted)
            me.turn.wait(&m_queue->lock);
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
    if (queue->taken)
        return nullptr;
    queue->taken = true;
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

WriteGate::Pass::~Pass()
{
    if (!m_queue)
        return;
    QMutexLocker hold(&m_queue->lock);
    m_queue->holder = nullptr;
    if (m_turn == Turn::Client)
        m_queue->owed = m_queue->counters.size();
    bool client = false;
    if (m_queue->clients.isEmpty())
        client = false;
    else if (m_queue->counters.isEmpty())
        client = true;
    else
        client = m_queue->owed == 0 && m_queue->clients.first()->dueNs <= NowNs();
    QList<Waiter*>& next = client ? m_queue->clients : m_queue->counters;
    if (next.isEmpty()) {
        m_queue->taken = false;
        return;
    }
    if (!client && m_queue->owed > 0)
        --m_queue->owed;
    Waiter* w = next.takeFirst();
    w->granted = true;
    w->turn.wakeOne();
}
