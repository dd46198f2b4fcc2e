/*
 * Passes draft deletions between sites so each copy of a dropped draft is deleted too. Rows of the
 * table named kDroppedDocuments hold a storeid and sourceid pair. HasTable guards every read,
 * because the table may not exist until TakeDroppedDocuments creates it with
 * EnsureDroppedDocuments. ExportDroppedDocuments ships this site's own rows. On the receiving
 * site, TakeDroppedDocuments handles each sender row once: it finds the local copy through
 * checkorigin, deletes it when unaudited and records the pair. DroppedHere and DroppedOrigins
 * answer lookups against the same table.
 */
#include "exchangedropped.h"
#include "exchangeimport.h"
#include "exchangelinks.h"
#include "exchangememory.h"
#include "records/exchangemarks.h"
#include "tablefiles.h"

#include "records/Urecord.h"
#include "writers/Uwriters.h"
#include "session/methods.h"

#include <QSqlQuery>

namespace {
// True when sqlite_master lists a table named kDroppedDocuments.
bool HasTable(QSqlDatabase& db)
{
    QSqlQuery q = RunSql(db, QStringLiteral("select 1 from sqlite_master where type='table' and name=?"), { kDroppedDocuments });
    return q.next();
}
} // namespace

// When site is this site, rows under kOwnSite also match. Example: site = here = 4 and id 17 match
// a row with storeid 4 or kOwnSite and sourceid 17.
bool DroppedHere(QSqlDatabase& db, qint64 site, qint64 id, qint64 here)
{
    if (!HasTable(db))
        return false;
    QSqlQuery q = site == here ? RunSql(db, QStringLiteral("select 1 from chaindropped where storeid in (?, ?) and sourceid=?"), { site, kOwnSite, id })
                               : RunSql(db, QStringLiteral("select 1 from chaindropped where storeid=? and sourceid=?"), { site, id });
    return q.next();
}

// Rows with a negative storeid are left out of the set.
QSet<QPair<qint64, qint64>> DroppedOrigins(QSqlDatabase& db)
{
    QSet<QPair<qint64, qint64>> dropped;
    if (!HasTable(db))
        return dropped;
    QSqlQuery q = RunSql(db, QStringLiteral("select storeid, sourceid from chaindropped where storeid>=0"));
    while (q.next())
        dropped.insert({ q.value(0).toLongLong(), q.value(1).toLongLong() });
    return dropped;
}

// Writes the file only when at least one row belongs to this site or to kOwnSite, so no empty file
// is exported.
void ExportDroppedDocuments(QSqlDatabase& db, const QString& folder)
{
    if (!HasTable(db))
        return;
    const qint64 site = exchangemarks::ThisSite(db);
    QSqlQuery q = RunSql(db, QStringLiteral("select 1 from chaindropped where storeid in (?, ?) limit 1"), { site, kOwnSite });
    const bool any = q.next();
    q.finish();
    if (any)
        WriteTableFile(db, kDroppedDocuments, folder, QStringLiteral("storeid in (?, ?)"), { site, kOwnSite });
}

QStringList TakeDroppedDocuments(Session& s, PackageFile& dropped, qint64 sender, qint64 here)
{
    QStringList reply;
    // A site's own package is never applied to itself.
    if (!dropped.IsOpen() || sender == here)
        return reply;
    QSqlDatabase& db = s.db;
    {
        // The table is made in its own transaction before DroppedOrigins reads it, so the inserts
        // below always find it.
        WriteTransaction tx(db);
        EnsureDroppedDocuments(db);
        tx.Commit();
    }
    const QSet<QPair<qint64, qint64>> known = DroppedOrigins(db);
    for (const QSqlRecord& row : dropped.Rows()) {
        const qint64 source = row.value(QStringLiteral("sourceid")).toLongLong();
        // Pairs already recorded from this sender are passed over, which makes a repeated package
        // harmless.
        if (known.contains({ sender, source }))
            continue;
        // The sender's own draft (told by its site, or as kOwnSite before it
        // named one).
        const qint64 site = row.value(QStringLiteral("storeid")).toLongLong();
        if (site != sender && site != kOwnSite)
            continue;
        QSqlQuery q = RunSql(db, QStringLiteral("select m.id, m.number, m.djtype, m.ifcheck from checkorigin o join maincheck m on m.id=o.checkid "
                                                "where o.storeid=? and o.sourceid=?"),
                             { sender, source });
        if (q.next()) {
            const qint64 local = q.value(0).toLongLong();
            const QString label = DocumentLabel(q.value(1), q.value(2));
            // ifcheck is compared as the text "true"; any other value counts as a draft.
            const bool audited = q.value(3).toString() == QLatin1String("true");
            q.finish();
            // An audited copy is kept and only reported, but the pair is still recorded below, so
            // it is not reported again.
            if (audited) {
                reply << QStringLiteral("单据%1已在对方作为草稿删除，本处已审核，没有删除，请核对。").arg(label);
            } else {
                const QString deleted = writecheckinfo(s, { QString(), QStringLiteral("删除"), QString::number(local) });
                if (!deleted.startsWith(QLatin1String("true"))) {
                    reply << QStringLiteral("单据%1已在对方删除，本处的草稿没有删除（%2），请在本处删除。").arg(label, deleted);
                    // A failed delete skips the recording, so the same row is tried again with the
                    // sender's next package.
                    continue;
                }
                reply << QStringLiteral("单据%1已在对方删除，本处的草稿已删除。").arg(label);
            }
        } else {
            q.finish();
        }
        // Reached after a delete, after an audited report, or when there is no local copy; each
        // pair is recorded in its own transaction.
        WriteTransaction tx(db);
        RunSql(db, QStringLiteral("insert or ignore into chaindropped (storeid, sourceid) values (?, ?)"), { sender, source });
        tx.Commit();
    }
    return reply;
}
