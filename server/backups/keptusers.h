#pragma once
// Who may log in to a set is decided in the set itself, never by a file
// brought to it. A restore brings back the books and keeps the live users
// (their names, passwords, rights and scopes). An older installation's
// users come with it (moving a shop over is what it is for), their
// passwords only as digests; 超级用户 is always there afterwards (an older
// installation's 超級用户 is he), and once he has a password here no import
// takes it from him: only a 超级用户 still without one takes the older
// installation's.
#include <QSqlDatabase>
#include <QString>

namespace KeptUsers {

// Whether a restore leaves table as it is: the tables of who may log in.
bool KeptByRestore(const QString& table);

// 超级用户's password as the set keeps it now (empty: none, or no such
// user).
QString SuperUserPassword(QSqlDatabase& db);

// After an older installation's users came in, inside the import's
// transaction: 超级用户 is there, with password when it is not empty (his
// before the import); every password is a digest.
void SecureImportedUsers(QSqlDatabase& db, const QString& password);

} // namespace KeptUsers
