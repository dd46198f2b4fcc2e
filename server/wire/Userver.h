#pragma once
#include <QAtomicInt>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

class QThread;
class SessionListener;

// The server's TCP listener. It accepts on a thread of its own (so it
// serves while the creating thread is busy) and gives every connection its
// own remote data module (Veruduzi) on a new thread, within the session
// limits (sessionlimits.h), counted in all and by the connection's address:
// a connection beyond them gets an error frame and is closed.
class SocketServer : public QObject {
    Q_OBJECT
public:
    explicit SocketServer(QObject* parent = nullptr);
    ~SocketServer() override;

    // Listens on port (0: any free port; see port()). False with *error
    // set to a text for the user when the port cannot be had.
    bool start(quint16 port, QString* error = nullptr, const QHostAddress& address = QHostAddress::Any);
    // Stops listening and ends every module, waiting for their threads.
    void stop();
    bool isListening() const;
    quint16 port() const { return m_port; }
    // Modules whose threads are still running.
    int sessionCount() const;
    // Connections answered with an error and closed at once (too many
    // sessions, too few files left).
    int refusedCount() const { return m_refused.loadRelaxed(); }

private:
    friend class SessionListener;
    void startSession(qintptr descriptor); // on the listener thread
    void sessionThreadFinished(QThread* thread);

    QThread* m_listenerThread = nullptr;
    SessionListener* m_listener = nullptr;
    quint16 m_port = 0;
    mutable QMutex m_lock;
    QList<QThread*> m_sessions;
    QHash<QThread*, QString> m_addressOf; // the peer address of each session
    QAtomicInt m_refused;
    int m_sessionsByFiles = 0; // sessions the open files allow, from the start
};
