#pragma once
#include "session/methods.h"

#include <QByteArray>
#include <QCborMap>
#include <QDeadlineTimer>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

class QTcpSocket;
class QTimer;

// The remote data module: one per client connection, living on a thread of
// its own. It owns the connection's socket, its database session on the
// account set's business database, the six data providers (SQL text the
// client sends) and the idle timer, and runs the client's calls one at a
// time by name through the method table.
class Veruduzi : public QObject {
    Q_OBJECT
public:
    // The module takes over the connected socket descriptor in start().
    explicit Veruduzi(qintptr socketDescriptor);
    ~Veruduzi() override;

    // The module of the calling thread (every module thread has exactly
    // one); nullptr on other threads.
    static Veruduzi* Current();

    Session& session() { return m_session; }

    // Closes the session's database and opens the business database of
    // the account set whose database name is db on the same connection.
    // On failure the connection stays closed and *error says why.
    bool openSetDatabase(const QString& db, QString* error = nullptr);
    // Closes the session's database; later database work fails.
    void closeDatabase();
    // Restarts the idle timer with the interval that follows a failed
    // database open.
    void restartTimerAfterFailedOpen();

    // Idle timer intervals: 3,600,000 ms, and 300,000 ms after a failed
    // database open. Tests shorten them (afterFailedOpenMs 0: the same as
    // normalMs); SetIdleIntervalForTests(0) returns to the real values.
    // Timers started afterwards use the new values.
    static void SetIdleIntervalForTests(int normalMs, int afterFailedOpenMs = 0);
    // Runs the idle timer's tick once on every live module, as its timer
    // would, and answers how many ran. For tests that must not depend on
    // how fast the machine is.
    static int FireIdleTicksForTests();
    static int IdleInterval();
    static int IdleIntervalAfterFailedOpen();

public slots:
    // Runs on the module's thread once it has started: takes the socket,
    // opens the active account set's database and starts the timer.
    void start();

private slots:
    void onReadyRead();
    void onTimerTick();

private:
    // Ends the module: closes the socket and stops the module's thread;
    // the module is deleted on that thread once its loop has ended.
    void release();
    // Closes the session's connections, the writing one for good, once the
    // card moves of its document windows that no save claimed went back.
    void closeConnections();
    // Counts bytes of an unfinished request against the budget of all
    // sessions; beyond it the request is refused (FrameRefusal).
    void holdPendingBytes(qsizetype bytes);
    // Sets the frame timer to the nearer of the time left for the request
    // begun and, until the first request has come, the time left for it.
    void armFrameTimer();

    QCborMap handle(const QCborMap& request);
    QCborMap doCall(const QCborMap& request);
    QCborMap doOpen(const QCborMap& request);
    // Writes one frame of an answer in frames; with wait, before it
    // returns the frame has left.
    void writeFrame(const QByteArray& frame, bool wait = true);
    // Whether the session's user may change users' scopes by statement.
    // The rights of the session's user, for the check of his statements.
    std::function<bool(const QString&)> HeldRights();
    QCborMap doExec(const QCborMap& request);
    QCborMap doApply(const QCborMap& request);
    void checkProvider(const QCborMap& request) const;
    // The SQL text of open and exec; an empty one is refused.
    static QString requestSql(const QCborMap& request);

    qintptr m_descriptor;
    QTcpSocket* m_socket = nullptr;
    QTimer* m_timer = nullptr;
    QTimer* m_frameTimer = nullptr;
    QByteArray m_buffer;
    qsizetype m_pendingHeld = 0;
    Session m_session;
    bool m_released = false;
    bool m_greeted = false; // the first request has come whole
    QDeadlineTimer m_firstDeadline { QDeadlineTimer::Forever };   // for the first request to come whole
    QDeadlineTimer m_requestDeadline { QDeadlineTimer::Forever }; // for the request begun
};
