#pragma once
// A relay on its own thread between one client and the real server: it
// passes every frame both ways until the server answers a call of the
// method named. The server has done the call's work then; the relay loses
// that answer: it drops both links (Drop), or keeps them open and passes
// nothing more either way (Silent), as a network that stops answering
// without closing the connection does.
#include "wire.h"

#include <QCborArray>
#include <QCborMap>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtEndian>

#include <atomic>
#include <memory>
#include <thread>

class LinkRelay {
public:
    enum class Fault { Drop, Silent };

    // With answer, only a call of the method whose last argument it is (an
    // audit's "yes" after its questions).
    LinkRelay(quint16 serverPort, const QString& method, Fault fault, const QString& answer = QString())
        : m_serverPort(serverPort), m_method(method), m_answer(answer), m_fault(fault)
    {
        std::atomic<bool> ready { false };
        m_thread = std::thread([this, &ready] { Run(ready); });
        while (!ready)
            QThread::msleep(1);
    }
    ~LinkRelay()
    {
        m_stop = true;
        m_thread.join();
    }

    quint16 port = 0;
    // Whether the server answered the call whose answer was lost.
    bool Lost() const { return m_lost; }
    // What the server answered it.
    QString LostAnswer() const { return m_lostAnswer; }

private:
    void Run(std::atomic<bool>& ready)
    {
        QTcpServer listener;
        listener.listen(QHostAddress::LocalHost, 0);
        port = listener.serverPort();
        ready = true;
        while (!m_stop && !listener.waitForNewConnection(20)) { }
        if (m_stop)
            return;
        std::unique_ptr<QTcpSocket> client(listener.nextPendingConnection());
        QTcpSocket server;
        server.connectToHost(QHostAddress::LocalHost, m_serverPort);
        if (!server.waitForConnected(5000))
            return;
        QByteArray fromClient, fromServer;
        bool armed = false;
        while (!m_stop) {
            if (m_lost) {
                // Silent: both links stay open and nothing passes.
                client->waitForReadyRead(20);
                client->readAll();
                server.waitForReadyRead(1);
                server.readAll();
                continue;
            }
            if (client->state() != QAbstractSocket::ConnectedState || server.state() != QAbstractSocket::ConnectedState)
                break;
            client->waitForReadyRead(5);
            fromClient += client->readAll();
            QByteArray body;
            while (Wire::TakeFrameBody(fromClient, &body) == Wire::FrameState::Complete) {
                QCborMap request;
                if (Wire::ReadMessage(body, &request) && request.value(QStringLiteral("op")).toString() == QLatin1String("call")
                    && request.value(QStringLiteral("method")).toString() == m_method
                    && (m_answer.isEmpty() || request.value(QStringLiteral("args")).toArray().last().toString() == m_answer))
                    armed = true;
                QByteArray frame(4, '\0');
                qToBigEndian(quint32(body.size()), frame.data());
                server.write(frame + body);
                server.flush();
            }
            server.waitForReadyRead(5);
            fromServer += server.readAll();
            while (Wire::TakeFrameBody(fromServer, &body) == Wire::FrameState::Complete) {
                if (armed) {
                    QCborMap answer;
                    if (Wire::ReadMessage(body, &answer))
                        m_lostAnswer = answer.value(QStringLiteral("result")).toString();
                    m_lost = true; // the answer of the call: the work is done
                    if (m_fault == Fault::Drop) {
                        client->abort();
                        server.abort();
                        return;
                    }
                    break;
                }
                QByteArray frame(4, '\0');
                qToBigEndian(quint32(body.size()), frame.data());
                client->write(frame + body);
                client->flush();
            }
        }
    }

    quint16 m_serverPort;
    QString m_method;
    QString m_answer;
    Fault m_fault;
    std::atomic<bool> m_stop { false };
    std::atomic<bool> m_lost { false };
    QString m_lostAnswer; // written before m_lost
    std::thread m_thread;
};
