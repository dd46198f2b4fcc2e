#pragma once
// The login the server checks. A connection starts logged out: it may call
// only the methods Vaviravo::OpenBeforeLogin names (the login, the users it
// offers, the account sets and the choice of one, the keep-alive, the
// server's time); every other call and every statement answers
// NotLoggedInText and changes nothing. The session's user is the one who
// logged in: setparam names no other, and opening another set (setzt) logs
// the session out.
#include "methods.h"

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

} // namespace Login

// login(username, password): "true" when the set's user of that name has
// that password; the session then works as that user. A refused login
// leaves the session as it was; each refusal is written to the server's
// log with the client's address, and failures in a row slow the next
// attempts of that address and user (loginthrottle.h).
QString login(Session& s, const QStringList& args);
// loginusers(): the names of the set's users as the login window lists
// them (by number, then id), one per line.
QString loginusers(Session& s, const QStringList& args);
// changepassword(oldpassword, newpassword): the session's user changes his
// own password; "true", or WrongOldPasswordText and nothing changed. An
// empty new password leaves him without one.
QString changepassword(Session& s, const QStringList& args);
