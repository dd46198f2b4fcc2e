#include "Userver.h"

#include "Uderoziv.h"
#include "methods.h"

#include <QTcpServer>
#include <QThread>

class SessionListener : public QTcpServer {
public:
    explicit SessionListener(SocketServer* owner) : m_owner(owner) { }

protected:
    void incomingConnection(qintptr descriptor) override { m_owner->startSession(descriptor); }

private:
    SocketServer* m_owner;
};

SocketServer::SocketServer(QObject* parent) : QObject(parent) { }

SocketServer::~SocketServer() { stop(); }

bool SocketServer::start(quint16 port, QString* error, const QHostAddress& address)
{
    stop();
    RegisterAllMethods();

    m_listenerThread = new QThread;
    m_listenerThread->setObjectName(QStringLiteral("listener"));
    m_listener = new SessionListener(this);
    m_listener->moveToThread(m_listenerThread);
    connect(m_listenerThread, &QThread::finished, m_listener, &QObject::deleteLater);
    m_listenerThread->start();

    bool ok = false;
    QAbstractSocket::SocketError why = QAbstractSocket::UnknownSocketError;
    QString whyText;
    quint16 bound = 0;
    QMetaObject::invokeMethod(
        m_listener,
        [&] {
            ok = m_listener->listen(address, port);
            why = m_listener->serverError();
            whyText = m_listener->errorString();
            bound = m_listener->serverPort();
        },
        Qt::BlockingQueuedConnection);
    if (ok) {
        m_port = bound;
        return true;
    }
    stop();
    if (error) {
        QString text = QStringLiteral("应用服务器无法在端口 %1 上监听：%2").arg(port).arg(whyText);
        if (why == QAbstractSocket::AddressInUseError)
            text = QStringLiteral("应用服务器无法在端口 %1 上监听：该端口已被其他程序占用。").arg(port);
        else if (port < 1024 && why == QAbstractSocket::SocketAccessError)
            text = QStringLiteral("应用服务器无法在端口 %1 上监听：1024 以下的端口需要以 root 身份运行，"
                                  "或先用 setcap cap_net_bind_service=+ep 给服务器程序授权；"
                                  "也可以在数据库连接设置里改用 1024 以上的端口。")
                       .arg(port);
        *error = text;
    }
    return false;
}

void SocketServer::stop()
{
    if (m_listenerThread) {
        if (m_listenerThread->isRunning())
            QMetaObject::invokeMethod(m_listener, [this] { m_listener->close(); }, Qt::BlockingQueuedConnection);
        m_listenerThread->quit();
        m_listenerThread->wait();
        delete m_listenerThread;
        m_listenerThread = nullptr;
        m_listener = nullptr; // deleted on its thread as the thread ended
    }
    m_port = 0;
    QList<QThread*> sessions;
    {
        QMutexLocker hold(&m_lock);
        sessions.swap(m_sessions);
    }
    for (QThread* t : sessions) {
        t->quit();
        t->wait();
        delete t;
    }
}

bool SocketServer::isListening() const { return m_listenerThread != nullptr; }

int SocketServer::sessionCount() const
{
    QMutexLocker hold(&m_lock);
    int running = 0;
    for (QThread* t : m_sessions)
        running += t->isRunning() ? 1 : 0;
    return running;
}

void SocketServer::startSession(qintptr descriptor)
{
    auto* thread = new QThread;
    thread->setObjectName(QStringLiteral("Veruduzi"));
    auto* module = new Veruduzi(descriptor);
    module->moveToThread(thread);
    connect(thread, &QThread::started, module, &Veruduzi::start);
    // The module is deleted on its own thread once that thread's loop ends.
    connect(thread, &QThread::finished, module, &QObject::deleteLater);
    connect(thread, &QThread::finished, m_listener, [this, thread] { sessionThreadFinished(thread); });
    {
        QMutexLocker hold(&m_lock);
        m_sessions.append(thread);
    }
    thread->start();
}

void SocketServer::sessionThreadFinished(QThread* thread)
{
    {
        QMutexLocker hold(&m_lock);
        if (!m_sessions.removeOne(thread))
            return; // stop() has it
    }
    thread->wait();
    delete thread;
}
