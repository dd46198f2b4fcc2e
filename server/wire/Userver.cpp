#include "wire/Userver.h"

#include "wire/Uderoziv.h"
#include "session/methods.h"
#include "storage/sessionlimits.h"
#include "wire.h"

#include <QDeadlineTimer>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// What one session may open besides its socket (database, WAL, shared
// memory, a temporary file, the event loop's wake-up descriptor) and what
// the rest of the server keeps in hand; a connection is only taken on when
// that many files can still be opened.
constexpr int kDescriptorsPerSession = 8;
constexpr int kDescriptorsInHand = 32;

// A failing accept (out of descriptors) is tried again after a pause that
// doubles up to two seconds, instead of at once.
constexpr int kFirstAcceptPauseMs = 50;
constexpr int kLongestAcceptPauseMs = 2000;

// Connections the server turns away: each gets an error frame and the
// server's side of it is shut; what the client still sends is read away
// until it closes the link (or a few seconds pass), so that the close never
// resets the link before the client has read why. Lives on the listener's
// thread.
class RefusedLinks : public QObject {
public:
    // mostLingering: refused links held at most; beyond them a link is
    // closed at once.
    RefusedLinks(QObject* parent, int mostLingering)
        : QObject(parent), m_mostLingering(mostLingering), m_sweep(new QTimer(this)) // moves with its owner
    {
        m_sweep->setInterval(500);
        connect(m_sweep, &QTimer::timeout, this, &RefusedLinks::sweep);
    }
    ~RefusedLinks() override
    {
        for (const Link& link : std::as_const(m_links))
            ::close(link.fd);
    }

    void add(qintptr descriptor, const QString& message)
    {
        const int fd = int(descriptor);
        const QByteArray frame = Wire::EncodeFrame(Wire::ErrorReply(message));
        [[maybe_unused]] const ssize_t sent = ::send(fd, frame.constData(), size_t(frame.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
        ::shutdown(fd, SHUT_WR);
        if (m_links.size() >= m_mostLingering || drain(fd)) {
            ::close(fd);
            return;
        }
        auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this, fd] {
            if (drain(fd))
                forget(fd);
        });
        m_links.append({ fd, notifier, QDeadlineTimer(kLingerMs) });
        if (!m_sweep->isActive())
            m_sweep->start();
    }

private:
    static constexpr int kLingerMs = 5000;
    struct Link {
        int fd;
        QSocketNotifier* notifier;
        QDeadlineTimer deadline;
    };

    // Reads what is there; true once the client has closed (or failed).
    static bool drain(int fd)
    {
        char sink[4096];
        for (;;) {
            const ssize_t n = ::recv(fd, sink, sizeof sink, MSG_DONTWAIT);
            if (n > 0)
                continue;
            return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
        }
    }
    void forget(int fd)
    {
        for (qsizetype i = 0; i < m_links.size(); ++i) {
            if (m_links.at(i).fd != fd)
                continue;
            m_links.at(i).notifier->setEnabled(false);
            m_links.at(i).notifier->deleteLater();
            ::close(fd);
            m_links.removeAt(i);
            break;
        }
        if (m_links.isEmpty())
            m_sweep->stop();
    }
    void sweep()
    {
        QList<int> expired;
        for (const Link& link : std::as_const(m_links))
            if (link.deadline.hasExpired())
                expired.append(link.fd);
        for (int fd : expired)
            forget(fd);
    }

    int m_mostLingering;
    QList<Link> m_links;
    QTimer* m_sweep;
};

} // namespace

class SessionListener : public QTcpServer {
public:
    SessionListener(SocketServer* owner, int mostLingering)
        : m_owner(owner), m_refused(new RefusedLinks(this, mostLingering)) { }

    void refuse(qintptr descriptor, const QString& message) { m_refused->add(descriptor, message); }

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
    RefusedLinks* m_refused;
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
    // Sessions the open files allow: each holds a few, the server keeps
    // some in hand and some for the connections it turns away. Beyond that
    // a new session could not have its wake-up descriptor, and Qt ends the
    // process then; so the server refuses the connection instead.
    const qint64 filesLeft = FilesLeft();
    const int mostLingering = int(std::clamp<qint64>(filesLeft / 16, 0, 64));
    m_sessionsByFiles = int(std::clamp<qint64>((filesLeft - kDescriptorsInHand - mostLingering) / kDescriptorsPerSession, 0, 1000000));
    m_listener = new SessionListener(this, mostLingering);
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
        else if (why == QAbstractSocket::SocketAddressNotAvailableError)
            text = QStringLiteral("应用服务器无法在地址 %1 上监听：本机没有这个地址，请检查数据库连接设置里的监听地址。").arg(address.toString());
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
        m_addressOf.clear();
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

namespace {

// The address of the other end of a connected socket, IPv4 in its plain
// form also when it came through an IPv6 socket; empty when unknown.
QString PeerAddress(qintptr descriptor)
{
    sockaddr_storage peer {};
    socklen_t size = sizeof peer;
    if (::getpeername(int(descriptor), reinterpret_cast<sockaddr*>(&peer), &size) != 0)
        return QString();
    QHostAddress address(reinterpret_cast<const sockaddr*>(&peer));
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    if (mapped)
        address = QHostAddress(v4);
    return address.toString();
}

} // namespace

void SocketServer::startSession(qintptr descriptor)
{
    const SessionLimits limits = CurrentSessionLimits();
    const int running = sessionCount();
    if (running >= limits.maxSessions) {
        ++m_refused;
        m_listener->refuse(descriptor, QStringLiteral("应用服务器的连接已满（最多 %1 个），请稍后再连接。").arg(limits.maxSessions));
        return;
    }
    const QString address = PeerAddress(descriptor);
    {
        // Sessions of the address whose threads still run, as sessionCount
        // counts them.
        QMutexLocker hold(&m_lock);
        int fromAddress = 0;
        for (QThread* t : std::as_const(m_sessions))
            fromAddress += t->isRunning() && m_addressOf.value(t) == address ? 1 : 0;
        if (fromAddress >= limits.maxPerAddress) {
            hold.unlock();
            ++m_refused;
            m_listener->refuse(descriptor, QStringLiteral("应用服务器的连接已满：来自 %1 的连接最多 %2 个，请稍后再连接。")
                                               .arg(address)
                                               .arg(limits.maxPerAddress));
            return;
        }
    }
    if (running >= m_sessionsByFiles || !DescriptorsAvailable(int(descriptor), kDescriptorsPerSession + kDescriptorsInHand)) {
        ++m_refused;
        m_listener->refuse(descriptor, QStringLiteral("应用服务器已打开的文件太多，暂时不能接受新的连接，请稍后再连接。"));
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
        m_addressOf.insert(thread, address);
    }
    thread->start();
}

void SocketServer::sessionThreadFinished(QThread* thread)
{
    {
        QMutexLocker hold(&m_lock);
        if (!m_sessions.removeOne(thread))
            return; // stop() has it
        m_addressOf.remove(thread);
    }
    thread->wait();
    delete thread;
}
