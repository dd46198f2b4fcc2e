/*
 * Keeps a session's user in step with userinfo through one process-wide counter. Writers bump it
 * with UsersChanged, and Check rereads the row only when the version the session saw is behind.
 * Begin notes the version at login, End clears the identity, and Refresh adopts the row after the
 * session changed its own user.
 */
#include "users/loggedinuser.h"

#include "records/Urecord.h"

#include <QSqlQuery>

#include <atomic>

namespace LoggedInUser {

namespace {

// Starts at 1 so that a session that never checked differs.
std::atomic<quint64> g_usersVersion { 1 };

struct Kept {
    bool found = false;
    QString name;
    QString password;
};

Kept Read(Session& s)
{
    Kept kept;
    // Looked up by id, not name, so a renamed user is still found; a NULL password reads as the
    // empty text.
    QSqlQuery q = RunSql(s.db, QStringLiteral("select name, coalesce(f_password, '') from userinfo where id=?"), { s.SessionUserId });
    if (q.next()) {
        kept.found = true;
        kept.name = q.value(0).toString();
        kept.password = q.value(1).toString();
    }
    return kept;
}

} // namespace

QString DeletedText() { return QStringLiteral("您的用户已被删除，请与管理员联系。"); }
QString PasswordChangedText() { return QStringLiteral("您的密码已被修改，请用新密码重新登录。"); }

void Begin(Session& s, qint64 id, const QString& name, const QString& kept)
{
    s.LoggedIn = true;
    s.SessionUser = name;
    s.SessionUserId = id;
    s.SessionUserKept = kept.isNull() ? QStringLiteral("") : kept;
    s.UsersSeen = g_usersVersion.load();
}

void End(Session& s)
{
    s.LoggedIn = false;
    s.SessionUser.clear();
    s.SessionUserId = 0;
    s.SessionUserKept.clear();
}

void UsersChanged() { ++g_usersVersion; }

QString Check(Session& s)
{
    const quint64 version = g_usersVersion.load();
    if (!s.LoggedIn || s.UsersSeen == version)
        return QString();
    Kept kept;
    try {
        kept = Read(s);
    } catch (const std::exception&) {
        return QString(); // the set is not open: the request fails on its own
    }
    // The version read before the query is stored, so a change committed during the read is
    // checked again next time.
    s.UsersSeen = version;
    if (!kept.found) {
        End(s);
        return DeletedText();
    }
    if (kept.password != s.SessionUserKept) {
        End(s);
        return PasswordChangedText();
    }
    s.SessionUser = kept.name;
    return QString();
}

void Refresh(Session& s)
{
    if (!s.LoggedIn)
        return;
    const Kept kept = Read(s);
    if (!kept.found)
        return;
    s.SessionUser = kept.name;
    s.SessionUserKept = kept.password;
}

} // namespace LoggedInUser
