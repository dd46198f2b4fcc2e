// The session methods of the remote data module: who works and on which
// date, the account sets, keep-alive, the server's time and news.
#include "wire/Uderoziv.h"
#include "users/loggedinuser.h"
#include "session/methods.h"
#include "session/serverstate.h"
#include "textfuncs.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QDateTime>
#include <QTime>

namespace {

Veruduzi& Module()
{
    Veruduzi* module = Veruduzi::Current();
    if (!module)
        throw MethodError(QStringLiteral("此方法只能在客户端会话中调用"));
    return *module;
}

int LastNewsId(const Session& s) { return s.LastNewsId.toInt(); }

// The integer a news id text stands for; anything else fails the call.
int NewsIdValue(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw MethodError(QStringLiteral("“%1”不是有效的整数").arg(text));
    return value;
}

// pstring: user "|" date. The user is the one who logged in: the session
// works as no other.
QString setparam(Session& s, const QStringList& a)
{
    const QStringList items = SplitString(a.at(0), QStringLiteral("|"));
    if (items.size() < 2)
        throw MethodError(QStringLiteral("列表索引越界 (%1)").arg(items.size()));
    if (items.at(0) != s.SessionUser)
        throw MethodError(QStringLiteral("用户“%1”没有登录，请先以此用户登录。").arg(items.at(0)));
    s.SessionDate = items.at(1);
    const QString answer = s.SessionDb + QLatin1Char('|') + s.SessionSetName;

    QSqlQuery q(s.db);
    q.prepare(QStringLiteral("select newsid from userinfo where name=?"));
    q.addBindValue(s.SessionUser);
    if (!q.exec()) {
        s.LastNewsId = QStringLiteral("1");
    } else if (q.next()) {
        bool ok = true;
        const QVariant v = q.value(0);
        const int id = v.isNull() ? 0 : v.toString().trimmed().toInt(&ok);
        s.LastNewsId = ok ? QString::number(id) : QStringLiteral("1");
    }
    return answer;
}

QString getzt(Session&, const QStringList&)
{
    QStringList names;
    for (const QString& item : ServerState::AccountSetList())
        names.append(item.section(QLatin1Char('='), 0, 0));
    return names.join(QLatin1Char('|'));
}

QString setzt(Session& s, const QStringList& a)
{
    const QString name = a.at(0);
    const QString db = ServerState::AccountSetDb(name);
    if (db.isEmpty())
        return QString();
    Veruduzi& module = Module();
    // The users of the other set log in there: whoever worked here is
    // logged out, also when the set does not open.
    LoggedInUser::End(s);
    auto fail = [&] {
        module.closeDatabase();
        module.restartTimerAfterFailedOpen();
        return QStringLiteral("false");
    };
    if (!module.openSetDatabase(db))
        return fail();
    s.SessionDb = db;
    s.SessionSetName = name;
    QSqlQuery q(s.db);
    q.prepare(QStringLiteral("select * from systemset where mkey=? and name=?"));
    q.addBindValue(QStringLiteral("标识"));
    q.addBindValue(QStringLiteral("news"));
    if (!q.exec())
        return fail();
    // The set's latest news id; a row without a value column is ignored.
    const int column = q.record().indexOf(QStringLiteral("f_value"));
    if (!q.next())
        ServerState::SetNewsId(name, QStringLiteral("0"));
    else if (column >= 0)
        ServerState::SetNewsId(name, q.value(column).toString());
    return QStringLiteral("true");
}

QString Isactive(Session& s, const QStringList&)
{
    s.KeepAliveFlag = true;
    return QString();
}

// Closes this session's database only. The settings window's connections
// belong to the main thread and cannot be closed from a session's thread;
// the record writers read the local settings through connections of their
// own, so a client's call never takes them away from the other sessions.
QString closedatabase(Session&, const QStringList&)
{
    Module().closeDatabase();
    return QString();
}

QString getnowtime(Session&, const QStringList&)
{
    return QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
}

// The server's date and time of one reading ("yyyy-MM-dd hh:mm:ss"), so
// that a sign-in takes both from one clock.
QString getnowdatetime(Session&, const QStringList&)
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString updatenewsid(Session& s, const QStringList& a)
{
    const int newsId = NewsIdValue(a.at(0));
    QSqlQuery q(s.db);
    q.prepare(QStringLiteral("update userinfo set newsid=? where name=? and coalesce(newsid, 0) < ?"));
    q.addBindValue(newsId);
    q.addBindValue(s.SessionUser);
    q.addBindValue(newsId);
    if (!q.exec())
        throw MethodError(q.lastError().text());
    if (newsId > LastNewsId(s))
        s.LastNewsId = QString::number(newsId);
    return QString();
}

QString ifgetnews(Session& s, const QStringList&)
{
    if (!ServerState::HasNewsItem(s.SessionSetName))
        return QStringLiteral("false");
    bool ok = false;
    const int latest = ServerState::NewsId(s.SessionSetName).trimmed().toInt(&ok);
    if (!ok || latest <= LastNewsId(s))
        return QStringLiteral("false");
    return QString::number(LastNewsId(s));
}

} // namespace

void RegisterSessionMethods()
{
    RegisterMethod(QStringLiteral("setparam"), setparam);
    RegisterMethod(QStringLiteral("getzt"), getzt);
    RegisterMethod(QStringLiteral("setzt"), setzt);
    RegisterMethod(QStringLiteral("Isactive"), Isactive);
    RegisterMethod(QStringLiteral("closedatabase"), closedatabase);
    RegisterMethod(QStringLiteral("getnowtime"), getnowtime);
    RegisterMethod(QStringLiteral("getnowdatetime"), getnowdatetime);
    RegisterMethod(QStringLiteral("updatenewsid"), updatenewsid);
    RegisterMethod(QStringLiteral("ifgetnews"), ifgetnews);
}
