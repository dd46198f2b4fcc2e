#pragma once
#include <QString>

// What the server answers a client's first call when the account set's
// database did not open, and how the client knows that answer from a
// database error: the clerk reads the server's words.
inline QString SetNotOpenText(const QString& setName)
{
    return QStringLiteral("应用服务器不能打开帐套“%1”的数据库，请在应用服务器的窗口或日志中查看原因，改正后再进入系统。").arg(setName);
}

inline bool IsSetNotOpenText(const QString& text)
{
    return text.startsWith(QStringLiteral("应用服务器不能打开帐套“")) && text.endsWith(QStringLiteral("改正后再进入系统。"));
}
