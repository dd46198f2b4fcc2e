#pragma once
// A call of a server program killed while it runs: the call goes on a thread
// of its own, logged in as the tests' user, and kill() decides when the
// server is killed, told whether the call has answered.
#include "serverprocess.h"
#include "testlogin.h"

#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>

// The call's answer, or "<none>" when the kill came first.
inline QString CallKilled(ServerProcess& server, const QString& method, const QStringList& args,
                          const std::function<void(const std::atomic<bool>&)>& kill)
{
    std::atomic<bool> answered { false };
    QString answer = QStringLiteral("<none>");
    const quint16 port = server.port;
    QThread* call = QThread::create([&] {
        WireClient c;
        try {
            if (c.connectTo(QStringLiteral("127.0.0.1"), port, 5000)) {
                LogIn(c);
                answer = c.call(method, args);
            }
        } catch (const std::exception&) {
            // the link broke under the kill
        }
        answered = true;
    });
    call->start();
    kill(answered);
    server.Kill();
    call->wait();
    delete call;
    return answer;
}
