/*
 * Keeps the tombstones of drafts deleted in a chain in chaindropped, keyed by the maker site and
 * its id there, and moves them between sites. Every reader checks for the table first, so an
 * account set without it has no tombstones and exports none. An export writes this site's own
 * tombstones, and head office adds those of every branch. An import first creates the table, reads
 * the known tombstones once, then handles each package row in its own transaction: a head office
 * tombstone of this branch's own document queues that document to be sent again; any other deletes
 * the local draft copy and records the tombstone.
 */
#include "exchangedropped.h"
#include "exchangeimport.h"
#include "exchangelinks.h"
#include "exchangememory.h"
#include "records/exchangemarks.h"
#include "maintenance/tablefiles.h"

#include "records/Urecord.h"
#include "writers/Uwriters.h"
#include "writers/changeddrafts.h"
#include "session/methods.h"

#include <QSqlQuery>

namespace {
bool HasTable(QSqlDatabase& db)
{
    QSqlQuery q = RunSql(db, QStringLiteral("select 1 from sqlite_master where type='table' and name=?"), { kDroppedDocuments });
    return q.next();
}
} // namespace

bool DroppedHere(QSqlDatabase& db, qint64 site, qint64 id, qint64 here)
{
    if (!HasTable(db))
        return false;
    // A site's own tombstone may be stored under its site or under kOwnSite, so both are looked
    // for; with here 5 and site 5, storeid 5 or kOwnSite matches.
    QSqlQuery q = site == here ? RunSql(db, QStringLiteral("select 1 from chaindropped where storeid in (?, ?) and sourceid=?"), { site, kOwnSite, id })
                               : RunSql(db, QStringLiteral("select 1 from chaindropped where storeid=? and sourceid=?"), { site, id });
    return q.next();
}

QSet<QPair<qint64, qint64>> DroppedOrigins(QSqlDatabase& db)
{
    QSet<QPair<qint64, qint64>> dropped;
    if (!HasTable(db))
        return dropped;
    // Only rows with a storeid of zero or above are returned; any row with a negative storeid is
    // left out of the set.
    QSqlQuery q = RunSql(db, QStringLiteral("select storeid, sourceid from chaindropped where storeid>=0"));
    while (q.next())
        dropped.insert({ q.value(0).toLongLong(), q.value(1).toLongLong() });
    return dropped;
}

void ExportDroppedDocuments(QSqlDatabase& db, const QString& folder)
{
    if (!HasTable(db))
        return;
    const qint64 site = exchangemarks::ThisSite(db);
    // Head office's also tell each branch which of its documents' copies
    // were deleted there: the branch sends such a document again once it
    // is audited.
    const QString rows = site == kHeadOfficeSite ? QStringLiteral("storeid in (?, ?) or storeid>0") : QStringLiteral("storeid in (?, ?)");
    QSqlQuery q = RunSql(db, QStringLiteral("select 1 from chaindropped where %1 limit 1").arg(rows), { site, kOwnSite });
    // Probing with limit 1 keeps an empty chaindropped.db from being written; finish ends the read
    // before WriteTableFile queries the same connection.
    const bool any = q.next();
    q.finish();
    if (any)
        WriteTableFile(db, kDroppedDocuments, folder, rows, { site, kOwnSite });
}

QStringList TakeDroppedDocuments(Session& s, PackageFile& dropped, qint64 sender, qint64 here)
{
    QStringList reply;
    // A package that comes back to the site that made it brings nothing to take.
    if (!dropped.IsOpen() || sender == here)
        return reply;
    QSqlDatabase& db = s.db;
    {
        // The table is created and committed first, so DroppedOrigins and the per-row inserts
        // below find it.
        WriteTransaction tx(db);
        EnsureDroppedDocuments(db);
        tx.Commit();
    }
    const QSet<QPair<qint64, qint64>> known = DroppedOrigins(db);
    for (const QSqlRecord& row : dropped.Rows()) {
        const qint64 source = row.value(QStringLiteral("sourceid")).toLongLong();
        // Head office deleted its copy of a document of this branch's own:
        // the document goes to head office again (an audited one with the
        // next package, a draft once audited). Nothing is deleted here.
        if (sender == kHeadOfficeSite && here >= 0 && row.value(QStringLiteral("storeid")).toLongLong() == here) {
            // A document counts as this branch's own only when it has no origin row of a site of
            // zero or above; one that no longer exists or was taken from elsewhere is skipped
            // without a tombstone.
            QSqlQuery own = RunSql(db, QStringLiteral("select m.number, m.djtype, m.ifcheck from maincheck m where m.id=? and not exists "
                                                      "(select 1 from checkorigin o where o.checkid=m.id and o.storeid>=0)"),
                                   { source });
            if (!own.next())
                continue;
            const QString label = DocumentLabel(own.value(0), own.value(1));
            const bool audited = own.value(2).toString() == QLatin1String("true");
            own.finish();
            WriteTransaction tx(db);
            const bool kept = KeepChangedDocument(db, source);
            tx.Commit();
            if (kept)
                reply << (audited ? QStringLiteral("单据%1已在总部作为草稿删除，本处已审核，没有删除，下次导出时会再次发给总部。").arg(label)
                                  : QStringLiteral("单据%1已在总部作为草稿删除，本处的草稿没有删除，审核后导出时会再次发给总部。").arg(label));
            continue;
        }
        // A tombstone held already is skipped, so a repeated package neither deletes nor replies
        // twice.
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
            const bool audited = q.value(3).toString() == QLatin1String("true");
            q.finish();
            // An audited copy is kept but still gets the tombstone below.
            if (audited) {
                reply << QStringLiteral("单据%1已在对方作为草稿删除，本处已审核，没有删除，请核对。").arg(label);
            } else {
                const QString deleted = writecheckinfo(s, { QString(), QStringLiteral("删除"), QString::number(local) });
                // On failure the loop moves on without a tombstone, so the next package tries the
                // deletion again.
                if (!deleted.startsWith(QLatin1String("true"))) {
                    reply << QStringLiteral("单据%1已在对方删除，本处的草稿没有删除（%2），请在本处删除。").arg(label, deleted);
                    continue;
                }
                reply << QStringLiteral("单据%1已在对方删除，本处的草稿已删除。").arg(label);
            }
        } else {
            // With no copy here the tombstone is still recorded, so a later offer of the document
            // is not taken.
            q.finish();
        }
        WriteTransaction tx(db);
        RunSql(db, QStringLiteral("insert or ignore into chaindropped (storeid, sourceid) values (?, ?)"), { sender, source });
        tx.Commit();
    }
    return reply;
}
