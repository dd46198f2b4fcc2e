#include "session/serverstate.h"
#include "setnotopen.h"
#include "users/login.h"

#include "records/Urecord.h"
#include "users/loggedinuser.h"
#include "users/loginthrottle.h"
#include "users/passwords.h"
#include "session/serverlog.h"
#include "session/sessionconnections.h"
#include "users/setusers.h"

#include <QHostAddress>
#include <QSqlQuery>

#include <atomic>

namespace Login {

QString NotLoggedInText() { return QStringLiteral("请先登录。"); }
QString UnknownUserText() { return QStringLiteral("此用户不存在，请重新输入用户名。"); }
QString WrongPasswordText() { return QStringLiteral("密码不正确，请重新输入。"); }
QString WrongOldPasswordText() { return QStringLiteral("对不起，您的旧密码输入不正确。"); }
QString NameTooLongText() { return QStringLiteral("用户名太长（最多%1个字）。").arg(kMostNameChars); }
QString PasswordTooLongText() { return QStringLiteral("密码太长（最多%1个字符）。").arg(kMostPasswordChars); }
QString SuperUserWithoutPasswordText()
{
    return QStringLiteral("超级用户还没有密码，只能在服务器所在的电脑上登录。请在服务器所在的电脑上以超级用户登录并设置密码。");
}

QString TooManyFailuresText(qint64 waitMs)
{
    return QStringLiteral("登录失败的次数太多，请%1秒后再试。").arg((waitMs + 999) / 1000);
}

namespace {
std::atomic<bool> g_everyAddressRemote { false };
}

bool FromServerMachine(const QString& address)
{
    if (g_everyAddressRemote)
        return false;
    QHostAddress host(address);
    bool mapped = false;
    const quint32 v4 = host.toIPv4Address(&mapped);
    if (mapped)
        host = QHostAddress(v4);
    return host.isLoopback();
}

void SetEveryAddressRemoteForTests(bool remote) { g_everyAddressRemote = remote; }

} // namespace Login

namespace {

const QString SuperUser = QStringLiteral("超级用户");

// Who tried where, for the log.
QString Attempt(const Session& s, const QString& user)
{
    return QStringLiteral("地址 %1，帐套 %2，用户 %3").arg(s.PeerAddress, s.SessionSetName, user);
}

// The id and the kept password of the set's user of that name; false when
// there is no such user.
bool Kept(Session& s, const QString& name, qint64* id, QString* stored)
{
    QSqlQuery q = RunSql(s.db, QStringLiteral("select id, coalesce(f_password, '') from userinfo where name=? order by id limit 1"), { name });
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
    // What is too long is refused before anything is looked up or kept: the
    // log and the failures name no more than the address.
    if (name.size() > Login::kMostNameChars || password.size() > Login::kMostPasswordChars) {
        const LoginThrottle::Start start = LoginThrottle::Begin(s.PeerAddress, QString());
        if (start.waitMs > 0)
            return Login::TooManyFailuresText(start.waitMs);
        const bool longName = name.size() > Login::kMostNameChars;
        ServerLog::Write(QStringLiteral("登录失败：地址 %1，帐套 %2，%3（%4 个字符）")
                             .arg(s.PeerAddress, s.SessionSetName, longName ? QStringLiteral("用户名太长") : QStringLiteral("密码太长"),
                                  QString::number(longName ? name.size() : password.size())));
        return longName ? Login::NameTooLongText() : Login::PasswordTooLongText();
    }
    // The attempt counts before its password is worked out: attempts sent
    // together are counted one by one.
    const LoginThrottle::Start start = LoginThrottle::Begin(s.PeerAddress, name);
    if (start.waitMs > 0)
        return Login::TooManyFailuresText(start.waitMs);
    qint64 id = 0;
    QString stored;
    const bool known = Kept(s, name, &id, &stored);
    const bool matches = known && Passwords::Matches(stored, password);
    const bool heldToServer = matches && name == SuperUser && stored.isEmpty() && !Login::FromServerMachine(s.PeerAddress);
    if (!matches || heldToServer) {
        const QString why = !known ? QStringLiteral("没有此用户")
            : heldToServer         ? QStringLiteral("超级用户没有密码，不在服务器上登录")
                                   : QStringLiteral("密码不正确");
        ServerLog::Write(QStringLiteral("登录失败：%1，%2（连续第 %3 次）").arg(Attempt(s, name), why, QString::number(start.failures)));
        if (heldToServer)
            return Login::SuperUserWithoutPasswordText();
        return known ? Login::WrongPasswordText() : Login::UnknownUserText();
    }
    if (const int failures = LoginThrottle::Succeeded(s.PeerAddress, name))
        ServerLog::Write(QStringLiteral("登录成功：%1，此前连续失败 %2 次").arg(Attempt(s, name), QString::number(failures)));
    // Noted among the set's users first: a restore or a deletion that took
    // the set meanwhile has the login worked out again on the set it left.
    SetUsers::SignedIn(name);
    LoggedInUser::Begin(s, id, name, stored);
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
    QSqlQuery q = RunSql(s.db, QStringLiteral("select name from userinfo order by number, id"));
    while (q.next())
        names.append(q.value(0).toString());
    return names.join(QLatin1Char('\n'));
}

QString changepassword(Session& s, const QStringList& args)
{
    if (Arg(args, 1).size() > Login::kMostPasswordChars)
        return Login::PasswordTooLongText();
    qint64 id = 0;
    QString stored;
    if (!Kept(s, s.SessionUser, &id, &stored) || !Passwords::Matches(stored, Arg(args, 0)))
        return Login::WrongOldPasswordText();
    // The digest is worked out before the write gate is taken.
    const QString digest = Passwords::Digest(Arg(args, 1));
    {
        const WriterScope onWriter(s);
        WriteTransaction tx(s.db);
        RunSql(s.db, QStringLiteral("update userinfo set f_password=? where id=?"), { digest, id });
        tx.Commit();
    }
    // His other sessions end; this one goes on with the new password.
    LoggedInUser::UsersChanged();
    LoggedInUser::Refresh(s);
    return QStringLiteral("true");
}

void RegisterLoginMethods()
{
    RegisterMethod(QStringLiteral("login"), login);
    RegisterMethod(QStringLiteral("loginusers"), loginusers);
    RegisterMethod(QStringLiteral("changepassword"), changepassword);
}
