#include "checkorigins.h"
#include "maintenance/tablefiles.h"

#include "records/Urecord.h"
#include "records/exchangemarks.h"

#include <QSqlQuery>

namespace {
// A package of new documents asks of every document whether it was taken
// in: without this index each question reads the whole table, and the
// export grows with every document the chain ever exchanged.
void IndexCheckOrigins(QSqlDatabase& db)
{
    RunSql(db, QStringLiteral("create index if not exists checkorigin_checkid on checkorigin (checkid)"));
}
} // namespace

void ResetCheckOrigins(QSqlDatabase& db)
{
    RunSql(db, QStringLiteral("create table if not exists checkorigin (storeid INTEGER NOT NULL, sourceid INTEGER NOT NULL, "
                              "checkid INTEGER NOT NULL, PRIMARY KEY (storeid, sourceid))"));
    IndexCheckOrigins(db);
    RunSql(db, QStringLiteral("delete from checkorigin"));
    RunSql(db, QStringLiteral("insert into checkorigin (storeid, sourceid, checkid) select -1, 0, coalesce(max(id), 0) from maincheck"));
}

void EnsureCheckOrigins(QSqlDatabase& db)
{
    WriteTransaction tx(db);
    QSqlQuery q = RunSql(db, QStringLiteral("select count(*) from sqlite_master where type='table' and name=?"), { kCheckOrigins });
    const bool kept = q.next() && q.value(0).toLongLong() > 0;
    q.finish();
    if (kept)
        IndexCheckOrigins(db); // a set whose table was made before the index
    else
        ResetCheckOrigins(db);
    tx.Commit();
}

void ExportCheckOrigins(QSqlDatabase& db, const QString& folder, const QString& where, const QVariantList& binds)
{
    QSqlQuery q = RunSql(db, QStringLiteral("select count(*) from sqlite_master where type='table' and name=?"), { kCheckOrigins });
    const bool kept = q.next() && q.value(0).toLongLong() > 0;
    q.finish();
    if (!kept)
        return;
    QString rows = QStringLiteral("storeid>=0");
    if (!where.isEmpty())
        rows += QStringLiteral(" and checkid in (select id from maincheck where ") + where + QStringLiteral(")");
    q = RunSql(db, QStringLiteral("select count(*) from checkorigin where ") + rows, binds);
    const bool any = q.next() && q.value(0).toLongLong() > 0;
    q.finish();
    if (any)
        WriteTableFile(db, kCheckOrigins, folder, rows, binds);
}
