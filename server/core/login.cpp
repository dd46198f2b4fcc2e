/*
 * Implements the login, user-list and password-change methods on a session and registers them
 * under their names. login consults the throttle for the address and name before touching the
 * database, then checks the kept password. On success it marks the session logged in under that
 * name. changepassword later uses the name to find the row to update.
 */
#include "serverstate.h"
#include "setnotopen.h"
#include "login.h"

#include "Urecord.h"
#include "loginthrottle.h"
#include "passwords.h"
#include "serverlog.h"
#include "sessionconnections.h"
#include "setusers.h"

#include <QSqlQuery>

namespace Login {

QString NotLoggedInText() { return QStringLiteral("请先登录。"); }
QString UnknownUserText() { return QStringLiteral("此用户不存在，请重新输入用户名。"); }
QString WrongPasswordText() { return QStringLiteral("密码不正确，请重新输入。"); }
QString WrongOldPasswordText() { return QStringLiteral("对不起，您的旧密码输入不正确。"); }

QString TooManyFailuresText(qint64 waitMs)
{
    // Rounds the wait up to whole seconds: 1500 ms shows 2 and 1000 ms shows 1, so a wait under a
    // second never shows 0.
    return QStringLiteral("登录失败的次数太多，请%1秒后再试。").arg((waitMs + 999) / 1000);
}

} // namespace Login

namespace {

// Who tried where, for the log.
QString Attempt(const Session& s, const QString& user)
{
    return QStringLiteral("地址 %1，帐套 %2，用户 %3").arg(s.PeerAddress, s.SessionSetName, user);
}

// The id and the kept password of the set's user of that name; false when
// there is no such user.
bool Kept(Session& s, const QString& name, qint64* id, QString* stored)
{
    // With duplicate names the lowest id wins.
    QSqlQuery q = RunSql(s.db, QStringLiteral("select id, f_password from userinfo where name=? order by id limit 1"), { name });
    if (!q.next())
        return false;
    *id = q.value(0).toLongLong();
    *stored = q.value(1).toString();
    return true;
}

} // namespace

QString login(Session& s, const QStringList& args)
{
    const QString name = Arg(args, 0);
    const QString password = Arg(args, 1);
    // Checked before the lookup, so a throttled attempt reads no user row and compares no
    // password.
    const qint64 wait = LoginThrottle::WaitMs(s.PeerAddress, name);
    if (wait > 0)
        return Login::TooManyFailuresText(wait);
    qint64 id = 0;
    QString stored;
    const bool known = Kept(s, name, &id, &stored);
    // An unknown user and a wrong password both count as a failure for this address and name, but
    // the clerk is told which it was.
    if (!known || !Passwords::Matches(stored, password)) {
        const int failures = LoginThrottle::Failed(s.PeerAddress, name);
        ServerLog::Write(QStringLiteral("登录失败：%1，%2（连续第 %3 次）")
                             .arg(Attempt(s, name), known ? QStringLiteral("密码不正确") : QStringLiteral("没有此用户"), QString::number(failures)));
        return known ? Login::WrongPasswordText() : Login::UnknownUserText();
    }
    // Succeeded answers the run of failures it clears; a non-zero run is logged with the success.
    if (const int failures = LoginThrottle::Succeeded(s.PeerAddress, name))
        ServerLog::Write(QStringLiteral("登录成功：%1，此前连续失败 %2 次").arg(Attempt(s, name), QString::number(failures)));
    s.LoggedIn = true;
    s.SessionUser = name;
    SetUsers::SignedIn(name);
    return QStringLiteral("true");
}

QString loginusers(Session& s, const QStringList&)
{
    // The first call of a client: a set whose file did not open is said in
    // words, not as a database error.
    if (!s.db.isOpen()) {
        const QString name = s.SessionSetName.isEmpty() ? ServerState::ActiveSetName() : s.SessionSetName;
        throw MethodError(SetNotOpenText(name));
    }
    QStringList names;
    // Ordered by number, then id, one name per line.
    QSqlQuery q = RunSql(s.db, QStringLiteral("select name from userinfo order by number, id"));
    while (q.next())
        names.append(q.value(0).toString());
    return names.join(QLatin1Char('\n'));
}

QString changepassword(Session& s, const QStringList& args)
{
    qint64 id = 0;
    QString stored;
    // The old password is checked against the row of the session's user name before anything is
    // written.
    if (!Kept(s, s.SessionUser, &id, &stored) || !Passwords::Matches(stored, Arg(args, 0)))
        return Login::WrongOldPasswordText();
    // The digest is worked out before the write gate is taken.
    const QString digest = Passwords::Digest(Arg(args, 1));
    // The write gate is held through the update and the commit, until the scope ends.
    const WriterScope onWriter(s);
    WriteTransaction tx(s.db);
    RunSql(s.db, QStringLiteral("update userinfo set f_password=? where id=?"), { digest, id });
    tx.Commit();
    return QStringLiteral("true");
}

void RegisterLoginMethods()
{
    RegisterMethod(QStringLiteral("login"), login);
    RegisterMethod(QStringLiteral("loginusers"), loginusers);
    RegisterMethod(QStringLiteral("changepassword"), changepassword);
}
