/*
 * Records one tombstone per dropped draft in chaindropped, keyed by the site that made the draft
 * and its id there. KeepDroppedDocument creates the table if needed. It takes the site and id from
 * the checkorigin row for another site's copy, and otherwise uses this site and the local id.
 * "insert or ignore" makes dropping the same document twice harmless.
 */
#include "writers/droppeddrafts.h"

#include "records/Urecord.h"
#include "records/exchangemarks.h"

#include <QSqlQuery>

void EnsureDroppedDocuments(QSqlDatabase& db)
{
    RunSql(db, QStringLiteral("create table if not exists chaindropped (storeid INTEGER NOT NULL, sourceid INTEGER NOT NULL, "
                              "PRIMARY KEY (storeid, sourceid))"));
}

void KeepDroppedDocument(QSqlDatabase& db, qint64 id)
{
    EnsureDroppedDocuments(db);
    QSqlQuery q = RunSql(db, QStringLiteral("select 1 from sqlite_master where type='table' and name=?"), { kCheckOrigins });
    const bool origins = q.next();
    q.finish();
    qint64 site = exchangemarks::ThisSite(db);
    qint64 source = id;
    if (origins) {
        q = RunSql(db, QStringLiteral("select storeid, sourceid from checkorigin where checkid=? and storeid>=0"), { id });
        if (q.next()) {
            site = q.value(0).toLongLong();
            source = q.value(1).toLongLong();
        }
        q.finish();
    }
    RunSql(db, QStringLiteral("insert or ignore into chaindropped (storeid, sourceid) values (?, ?)"), { site, source });
}
