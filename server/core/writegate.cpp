#include "writegate.h"

#include <QHash>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

// A ticket queue: each writer draws the next number and goes when its
// number is served. Only the writer whose turn it is gets woken.
struct Queue {
    QMutex lock;
    quint64 drawn = 0;
    quint64 serving = 0;
    QHash<quint64, QWaitCondition*> waiting; // ticket -> its writer
    Qt::HANDLE holder = nullptr;              // the thread whose turn it is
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

WriteGate::Pass::Pass(const QString& path) : m_queue(QueueOf(path))
{
    QMutexLocker hold(&m_queue->lock);
    // A thread that holds the turn and writes on a second connection to the
    // same file does not queue behind itself: SQLite's own lock decides.
    if (m_queue->holder == QThread::currentThreadId()) {
        m_queue = nullptr;
        return;
    }
    const quint64 ticket = m_queue->drawn++;
    if (m_queue->serving != ticket) {
        QWaitCondition turn;
        m_queue->waiting.insert(ticket, &turn);
        while (m_queue->serving != ticket)
            turn.wait(&m_queue->lock);
        m_queue->waiting.remove(ticket);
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
    if (queue->serving != queue->drawn)
        return nullptr;
    ++queue->drawn;
    queue->holder = QThread::currentThreadId();
    pass->m_queue = queue;
    return pass;
}

WriteGate::Pass::~Pass()
{
    if (!m_queue)
        return;
    QMutexLocker hold(&m_queue->lock);
    m_queue->holder = nullptr;
    ++m_queue->serving;
    if (QWaitCondition* next = m_queue->waiting.value(m_queue->serving))
        next->wakeOne();
}
