#pragma once
// How every test's link logs in: before a login the server answers little
// but the login itself. A set's 超级用户 has no password until someone sets
// one, so a link logs in as him without one and no digest is worked out.
#include "wire.h"

#include <QCborArray>
#include <QCborMap>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

inline const QString kTestUser = QStringLiteral("超级用户");

// Logs link in as user; a refusal throws ServerError with the server's
// answer.
inline void LogIn(WireClient& link, const QString& user = kTestUser, const QString& password = QString())
{
    const QString reply = link.call(QStringLiteral("login"), { user, password });
    if (reply != QLatin1String("true"))
        throw ServerError(QStringLiteral("login as %1 refused: %2").arg(user, reply));
}

// Connects link to port of 127.0.0.1 and logs it in as 超级用户; false when
// the server cannot be reached.
inline bool ConnectLoggedIn(WireClient& link, quint16 port, int timeoutMs = 5000, QString* error = nullptr)
{
    if (!link.connectTo(QStringLiteral("127.0.0.1"), port, timeoutMs, error))
        return false;
    LogIn(link);
    return true;
}

// Whether user logs in with password on a fresh link of 127.0.0.1:port.
inline bool LogsIn(quint16 port, const QString& user, const QString& password)
{
    WireClient link;
    return link.connectTo(QStringLiteral("127.0.0.1"), port) && link.call(QStringLiteral("login"), { user, password }) == QLatin1String("true");
}

// A password as the server keeps it (a PBKDF2-HMAC-SHA512 digest; nothing
// for none), of few iterations: for the users a test writes straight into
// a set's file. Logging in works it out again with its own iterations.
inline QString TestDigest(const QString& password, int iterations = 1000)
{
    if (password.isEmpty())
        return QString();
    QByteArray salt(16, Qt::Uninitialized);
    for (char& c : salt)
        c = char(QRandomGenerator::global()->bounded(256));
    const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha512, password.toUtf8(), salt, iterations, 64);
    return QStringLiteral("pbkdf2-sha512$%1$%2$%3").arg(QString::number(iterations), QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
}

// The login request as a frame, for the tests that write frames themselves.
inline QByteArray LoginFrame(const QString& user = kTestUser, const QString& password = QString())
{
    QCborMap m;
    m.insert(QStringLiteral("op"), QStringLiteral("call"));
    m.insert(QStringLiteral("method"), QStringLiteral("login"));
    m.insert(QStringLiteral("args"), QCborArray { user, password });
    return Wire::EncodeFrame(m);
}
