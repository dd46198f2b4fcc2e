/*
 * Serves HTTP on a background thread, and the constructor waits until that thread knows its port.
 * Connections are handled one at a time. Serve reads the header and the form-encoded body, records
 * the request, and asks Answer for a JSON reply under m_lock. It then aborts, delays, or writes
 * the reply and closes the connection. Tests change the scripted fields through Set, which holds
 * the same lock, and read the log back with Requests and Sends. The destructor raises m_stop and
 * joins; every wait loop checks that flag at least every 50 ms.
 */
#pragma once
// A stand-in SMS gateway on 127.0.0.1, on a thread of its own: it speaks
// the client's small HTTP API (login, send, password, account, receive),
// records every request and answers as the test scripted it: refusal per
// phone or per text, a dropped connection, a slow reply, queued incoming
// messages, price and balance, the password answer.
#include "clientfixture.h"
#include "shell/smsgateway.h"

#include <QHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrlQuery>
#include <atomic>
#include <memory>
#include <thread>

struct GatewayRequest {
    QString operation;
    QHash<QString, QString> fields;
    QString value(const char* name) const { return fields.value(QString::fromUtf8(name)); }
};

struct GatewayMessage {
    qint64 id;
    QString from, time, text;
};

class FakeGateway {
public:
    FakeGateway()
    {
        // ready lives on the constructor's stack and is captured by reference; the spin keeps it
        // alive until Run has set port and flipped it, so Url is valid once construction ends.
        std::atomic<bool> ready { false };
        m_thread = std::thread([this, &ready] { Run(ready); });
        while (!ready)
            QThread::msleep(1);
    }
    ~FakeGateway()
    {
        // Run notices the flag within 20 ms between connections, and Serve within 50 ms while
        // reading or 20 ms while delaying, so join does not hang on a stalled client.
        m_stop = true;
        m_thread.join();
    }

    QString Url() const { return QStringLiteral("http://127.0.0.1:") + QString::number(port); }
    // Points the client at this gateway, with short timeouts.
    void Use(int totalSeconds = 2) const { WriteSmsGatewaySettings({ Url(), 2, totalSeconds }); }

    QList<GatewayRequest> Requests(const QString& operation = QString()) const
    {
        // The serving thread appends requests concurrently, so the log is filtered under the lock
        // and returned as a copy.
        QMutexLocker hold(&m_lock);
        QList<GatewayRequest> list;
        for (const GatewayRequest& r : m_requests)
            if (operation.isEmpty() || r.operation == operation)
                list << r;
        return list;
    }
    // "phone|text" of every send, in order.
    QStringList Sends() const
    {
        QStringList list;
        // Goes through Requests, so it takes the lock itself and must not be called from inside
        // Set.
        for (const GatewayRequest& r : Requests(QStringLiteral("send")))
            list << r.value("phone") + QLatin1Char('|') + r.value("text");
        return list;
    }

    // ---- the script (set before the client calls)
    void Set(const std::function<void(FakeGateway&)>& change)
    {
        QMutexLocker hold(&m_lock);
        // The script runs with the lock held, so Answer never sees a half-made change; change must
        // not call Requests or Sends, which take this same non-recursive mutex.
        change(*this);
    }
    QSet<QString> refusedPhones, droppedPhones, slowPhones;
    QSet<QString> garbledPhones; // a send to one is answered with no JSON
    QStringList refusedTexts; // a send whose text starts with one is refused
    bool refuseLogin = false;
    int passwordResult = 0;
    double price = 0.08, balance = 123.456;
    int slowMs = 4000;
    int batchSize = 1; // messages per receive answer
    QList<GatewayMessage> incoming;
    bool dropAll = false;

    // Written by the server thread before ready is set, and never changed after that.
    quint16 port = 0;

private:
    // Called with m_lock held. result starts at 0; dropAll aborts every request, and an unknown
    // operation is aborted too. A login answers the session "s-" followed by login and user: login
    // "a", user "b" gives "s-ab".
    QJsonObject Answer(const GatewayRequest& r, bool* drop, int* delayMs)
    {
        QJsonObject a;
        a.insert(QStringLiteral("result"), 0);
        if (dropAll) {
            *drop = true;
            return a;
        }
        if (r.operation == QLatin1String("login")) {
            if (refuseLogin)
                a.insert(QStringLiteral("result"), -2);
            else
                a.insert(QStringLiteral("session"), QStringLiteral("s-") + r.value("login") + r.value("user"));
        } else if (r.operation == QLatin1String("send")) {
            const QString phone = r.value("phone");
            // A send is refused when its phone is listed or its text starts with any listed
            // prefix; refusal, drop, delay and garbling are checked separately and can combine.
            bool refused = refusedPhones.contains(phone);
            for (const QString& t : refusedTexts)
                refused = refused || r.value("text").startsWith(t);
            if (refused)
                a.insert(QStringLiteral("result"), -9);
            if (droppedPhones.contains(phone))
                *drop = true;
            if (slowPhones.contains(phone))
                *delayMs = slowMs;
            if (garbledPhones.contains(phone))
                a.insert(QStringLiteral("garbled"), true);
        } else if (r.operation == QLatin1String("password")) {
            a.insert(QStringLiteral("result"), passwordResult);
        } else if (r.operation == QLatin1String("account")) {
            a.insert(QStringLiteral("price"), price);
            a.insert(QStringLiteral("balance"), balance);
        } else if (r.operation == QLatin1String("receive")) {
            // Without an "after" field, messages are handed out from the front and removed. With
            // "after", messages whose id is at most after are skipped and kept. Either way at most
            // batchSize go in one answer: ids 1, 2, 3 with batchSize 2 and after=1 give 2 and 3,
            // all kept; with no after they give 1 and 2, and only 3 remains.
            const bool sdk = !r.fields.contains(QStringLiteral("after"));
            const qint64 after = r.value("after").toLongLong();
            QJsonArray list;
            for (qsizetype i = 0; i < incoming.size() && list.size() < batchSize; ++i) {
                const GatewayMessage& m = incoming[i];
                if (!sdk && m.id <= after)
                    continue;
                list.append(QJsonObject { { QStringLiteral("id"), m.id }, { QStringLiteral("from"), m.from },
                                          { QStringLiteral("time"), m.time }, { QStringLiteral("text"), m.text } });
                if (sdk)
                    incoming.removeAt(i--); // handed out once
            }
            a.insert(QStringLiteral("messages"), list);
        } else {
            *drop = true;
        }
        return a;
    }

    void Serve(QTcpSocket& socket)
    {
        QByteArray buffer;
        qsizetype headerEnd = -1;
        // Reads until the blank line that ends the header; it gives up silently when no data came
        // and the peer has disconnected.
        while (!m_stop && (headerEnd = buffer.indexOf("\r\n\r\n")) < 0) {
            if (!socket.waitForReadyRead(50) && socket.state() != QAbstractSocket::ConnectedState)
                return;
            buffer += socket.readAll();
        }
        // Reached when m_stop was raised before the header was complete; nothing is recorded or
        // answered.
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        qsizetype length = 0;
        for (const QByteArray& line : lines)
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        QByteArray body = buffer.mid(headerEnd + 4);
        while (!m_stop && body.size() < length) {
            if (!socket.waitForReadyRead(50) && socket.state() != QAbstractSocket::ConnectedState)
                return;
            body += socket.readAll();
        }
        GatewayRequest request;
        // The operation is the last path segment of the request target: "POST /api/send HTTP/1.1"
        // gives "send".
        request.operation = QString::fromUtf8(first.value(1)).section(QLatin1Char('/'), -1);
        const QUrlQuery query(QString::fromUtf8(body));
        for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded))
            request.fields.insert(name, value);
        bool drop = false;
        int delayMs = 0;
        QJsonObject answer;
        {
            // The request is logged before the answer is built, so dropped and refused requests
            // appear in Requests too.
            QMutexLocker hold(&m_lock);
            m_requests << request;
            answer = Answer(request, &drop, &delayMs);
        }
        if (drop) {
            socket.abort();
            return;
        }
        // Delays in 20 ms steps so a stop cuts the wait short.
        for (int waited = 0; waited < delayMs && !m_stop; waited += 20)
            QThread::msleep(20);
        // A garbled reply is still status 200 with a matching length, but its body is HTML, not
        // JSON.
        const QByteArray json = answer.contains(QStringLiteral("garbled")) ? QByteArray("<html>502 Bad Gateway</html>")
                                                                          : QJsonDocument(answer).toJson(QJsonDocument::Compact);
        socket.write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " + QByteArray::number(json.size())
                     + "\r\n\r\n" + json);
        socket.waitForBytesWritten(1000);
        socket.disconnectFromHost();
        if (socket.state() != QAbstractSocket::UnconnectedState)
            socket.waitForDisconnected(1000);
    }

    void Run(std::atomic<bool>& ready)
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0); // a port of its own, never one another test took
        port = server.serverPort();
        ready = true;
        while (!m_stop) {
            if (!server.waitForNewConnection(20))
                continue;
            // Only one connection is served at a time, so a slow reply holds back every request
            // queued behind it.
            std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
            Serve(*socket);
        }
    }

    std::thread m_thread;
    std::atomic<bool> m_stop { false };
    // mutable so the const Requests can lock it.
    mutable QMutex m_lock;
    QList<GatewayRequest> m_requests;
};
