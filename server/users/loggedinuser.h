#pragma once
// Whom a logged-in session works as stays true while it lives. A user
// deleted, renamed, given another password or other rights by a writer
// (the user list, the rights editor, a restore) is followed by his open
// sessions before their next request runs: a deleted user's session and one
// whose password someone else changed are logged out and answer why; a
// renamed user works on under his new name. Rights need nothing here: the
// server reads a user's grants at every call that asks for one.
#include "session/methods.h"

namespace LoggedInUser {

// The session now works as the user of id, whose password is kept as kept.
void Begin(Session& s, qint64 id, const QString& name, const QString& kept);
// The session works as nobody.
void End(Session& s);

// A writer changed users: every session checks its user again before its
// next request. Called after the change is committed.
void UsersChanged();

// Before a request of a logged-in session: empty while its user is still
// who he was (a new name is taken on); otherwise the session is logged out
// and the answer is the refusal that says why.
QString Check(Session& s);

// After the session's own call changed its own user (his password, his
// name): the session takes on what the set now keeps, and stays logged in.
void Refresh(Session& s);

// The refusals.
QString DeletedText();         // "您的用户已被删除，请与管理员联系。"
QString PasswordChangedText(); // "您的密码已被修改，请用新密码重新登录。"

} // namespace LoggedInUser
