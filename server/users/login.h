#pragma once
// The login the server checks. A connection starts logged out: it may call
// only the methods Vaviravo::OpenBeforeLogin names (the login, the users it
// offers, the account sets and the choice of one, the keep-alive, the
// server's time); every other call and every statement answers
// NotLoggedInText and changes nothing. The session's user is the one who
// logged in: setparam names no other, and opening another set (setzt) logs
// the session out.
#include "session/methods.h"

namespace Login {

// "请先登录。"
QString NotLoggedInText();

// The answers of login: its refusals as the login window shows them.
QString UnknownUserText();   // "此用户不存在，请重新输入用户名。"
QString WrongPasswordText(); // "密码不正确，请重新输入。"
// The refusal of an attempt made before the wait after failed ones is over
// (loginthrottle.h).
QString TooManyFailuresText(qint64 waitMs);
// changepassword's refusal: "对不起，您的旧密码输入不正确。"
QString WrongOldPasswordText();

// User names and passwords are bounded: a longer one is refused at once
// (never looked up, never kept), and none longer can be set.
constexpr int kMostNameChars = 40;
constexpr int kMostPasswordChars = 64;
QString NameTooLongText();     // "用户名太长（最多40个字）。"
QString PasswordTooLongText(); // "密码太长（最多64个字符）。"

// 超级用户 without a password logs in only on the server's machine itself
// (its loopback address): whoever sits there holds the set's files anyway.
// Any other device is refused with SuperUserWithoutPasswordText until he
// has a password.
QString SuperUserWithoutPasswordText();
// Whether address (the client's, as the session keeps it) is the server's
// machine. Tests may make every address another machine's.
bool FromServerMachine(const QString& address);
void SetEveryAddressRemoteForTests(bool remote);

} // namespace Login

// login(username, password): "true" when the set's user of that name has
// that password; the session then works as that user. A refused login
// leaves the session as it was; each refusal is written to the server's
// log with the client's address, and failures in a row slow the next
// attempts of that address and user (loginthrottle.h): each attempt counts
// as a failure before its password is checked.
QString login(Session& s, const QStringList& args);
// loginusers(): the names of the set's users as the login window lists
// them (by number, then id), one per line.
QString loginusers(Session& s, const QStringList& args);
// changepassword(oldpassword, newpassword): the session's user changes his
// own password; "true", or WrongOldPasswordText and nothing changed. An
// empty new password leaves him without one. His other sessions end
// (loggedinuser.h).
QString changepassword(Session& s, const QStringList& args);
