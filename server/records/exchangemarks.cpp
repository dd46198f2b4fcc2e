/*
 * Tells what kind of site this set is from its settings rows; IsBranch and ThisSite both start
 * from BranchStore.
 */
#include "records/exchangemarks.h"

#include "records/Urecord.h"

#include <QSqlQuery>

qint64 exchangemarks::BranchStore(QSqlDatabase& db)
{
    QSqlQuery q = RunSql(db, QStringLiteral("select f_value from systemset where mkey=? and name=? order by id"), { kBranchExport, kBranchStore });
    bool ok = false;
    // With no row, or a value that is not a whole number, ok stays false and the result is -1, the
    // same as naming no store.
    const qint64 store = q.next() ? q.value(0).toString().trimmed().toLongLong(&ok) : -1;
    return ok ? store : -1;
}

qint64 exchangemarks::ThisSite(QSqlDatabase& db)
{
    const qint64 store = BranchStore(db);
    if (store >= 0)
        return store;
    return IsBranch(db) ? kOwnSite : kHeadOfficeSite;
}

bool exchangemarks::IsBranch(QSqlDatabase& db)
{
    if (BranchStore(db) >= 0)
        return true;
    QSqlQuery q = RunSql(db, QStringLiteral("select 1 from systemset where mkey=? and name=? limit 1"), { kTakenIn, kPackageNumber });
    return q.next();
}
