/*
 * Decides which tables a restore leaves untouched, reads the super user's stored password, and
 * after an import makes sure that user exists. It does so by renaming the lowest-id row under the
 * kSuperUserTraditional name or by inserting a new row. It then writes the given password and
 * digests plain passwords.
 */
#include "keptusers.h"

#include "records/Urecord.h"
#include "users/passwords.h"

#include <QSqlQuery>

namespace KeptUsers {

namespace {
const QString kSuperUser = QStringLiteral("超级用户");
const QString kSuperUserTraditional = QStringLiteral("超級用户");
}

bool KeptByRestore(const QString& table)
{
    return table.compare(QLatin1String("userinfo"), Qt::CaseInsensitive) == 0
        || table.compare(QLatin1String("userright"), Qt::CaseInsensitive) == 0;
}

QString SuperUserPassword(QSqlDatabase& db)
{
    // Ordering by id means that when several rows share the name, the lowest id's password wins;
    // coalesce turns a null password into an empty string.
    QSqlQuery q = RunSql(db, QStringLiteral("select coalesce(f_password, '') from userinfo where name=? order by id limit 1"), { kSuperUser });
    return q.next() ? q.value(0).toString() : QString();
}

void SecureImportedUsers(QSqlDatabase& db, const QString& password)
{
    QSqlQuery has = RunSql(db, QStringLiteral("select 1 from userinfo where name=?"), { kSuperUser });
    const bool present = has.next();
    // finish releases each read before the writes that follow on the same connection.
    has.finish();
    if (!present) {
        QSqlQuery old = RunSql(db, QStringLiteral("select id from userinfo where name=? order by id limit 1"), { kSuperUserTraditional });
        const bool traditional = old.next();
        const qint64 oldId = traditional ? old.value(0).toLongLong() : 0;
        old.finish();
        if (traditional) {
            RunSql(db, QStringLiteral("update userinfo set name=? where id=?"), { kSuperUser, oldId });
        } else {
            // This takes id 1 when it is free, else one past the largest id: ids 1, 2, 5 give 6,
            // ids 2, 5 give 1, and an empty table gives 1.
            QSqlQuery free = RunSql(db, QStringLiteral("select case when exists (select 1 from userinfo where id=1) "
                                                       "then coalesce(max(id), 0) + 1 else 1 end from userinfo"));
            const qint64 id = free.next() ? free.value(0).toLongLong() : 1;
            free.finish();
            RunSql(db, QStringLiteral("insert into userinfo (id, number, name) values (?, '', ?)"), { id, kSuperUser });
        }
    }
    // An empty password leaves whatever password the imported row brought.
    if (!password.isEmpty())
        RunSql(db, QStringLiteral("update userinfo set f_password=? where name=?"), { password, kSuperUser });
    // This runs after the password write, so that password is among those the digest step sees.
    Passwords::DigestPlainPasswords(db);
}

} // namespace KeptUsers
