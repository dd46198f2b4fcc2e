#include "Userver.h"

#include "Uderoziv.h"
#include "methods.h"
#include "sessionlimits.h"
#include "wire.h"

#include <QTcpServer>
#include <QThread>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// What one session may open besides its socket (database, WAL, shared
// memory, a temporary file, the event loop's wake-up descriptor) and what
// the rest of the server keeps in hand; a connection is only taken on when
// that many files can still be opened.
constexpr int kDescriptorsPerSession = 6;
constexpr int kDescriptorsInHand = 16;

// A failing accept (out of descriptors) is tried again after a pause that
// doubles up to two seconds, instead of at once.
constexpr int kFirstAcceptPauseMs = 50;
constexpr int kLongestAcceptPauseMs = 2000;

// Answers a connection the server will not serve with an error frame and
// closes it; what the client sent already is read away first, so that the
// close does not reset the link before the answer arrives.
void Refuse(qintptr descriptor, const QString& message)
{
    const int fd = int(descriptor);
    const QByteArray frame = Wire::EncodeFrame(Wire::ErrorReply(message));
    [[maybe_unused]] const ssize_t sent = ::send(fd, frame.constData(), size_t(frame.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
    char sink[4096];
    for (int i = 0; i < 64 && ::recv(fd, sink, sizeof sink, MSG_DONTWAIT) > 0; ++i) { }
    ::close(fd);
}

} // namespace

class SessionListener : public QTcpServer {
public:
    explicit SessionListener(SocketServer* owner) : m_owner(owner) { }

    // Accepting failed (no descriptor left): Qt has paused accepting; take
    // it up again after a pause that grows while the failures go on.
    void acceptFailed()
    {
        m_pauseMs = m_pauseMs == 0 ? kFirstAcceptPauseMs : qMin(m_pauseMs * 2, kLongestAcceptPauseMs);
        QTimer::singleShot(m_pauseMs, this, [this] {
            if (isListening())
                resumeAccepting();
        });
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        m_pauseMs = 0;
        m_owner->startSession(descriptor);
    }

private:
    SocketServer* m_owner;
    int m_pauseMs = 0;
};

SocketServer::SocketServer(QObject* parent) : QObject(parent) { }

SocketServer::~SocketServer() { stop(); }

bool SocketServer::start(quint16 port, QString* error, const QHostAddress& address)
{
    stop();
    RegisterAllMethods();
    // Session threads run Qt's own event loop rather than GLib's: lighter,
    // and a thread that cannot have its wake-up descriptor does not take
    // the process down from inside GLib. The main thread keeps GLib for the
    // window and the tray.
    qputenv("QT_NO_THREADED_GLIB", "1");

    m_listenerThread = new QThread;
    m_listenerThread->setObjectName(QStringLiteral("listener"));
    m_listener = new SessionListener(this);
    m_listener->moveToThread(m_listenerThread);
    connect(m_listener, &QTcpServer::acceptError, m_listener, [l = m_listener] { l->acceptFailed(); });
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
    const SessionLimits limits = CurrentSessionLimits();
    if (sessionCount() >= limits.maxSessions) {
        ++m_refused;
        Refuse(descriptor, QStringLiteral("应用服务器的连接已满（最多 %1 个），请稍后再连接。").arg(limits.maxSessions));
        return;
    }
    if (!DescriptorsAvailable(int(descriptor), kDescriptorsPerSession + kDescriptorsInHand)) {
        ++m_refused;
        Refuse(descriptor, QStringLiteral("应用服务器已打开的文件太多，暂时不能接受新的连接，请稍后再连接。"));
        return;
    }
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
