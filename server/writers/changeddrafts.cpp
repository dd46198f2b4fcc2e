/*
 * Keeps this site's changed document ids as one comma-separated list in a single systemset row,
 * tagged with the export group. KeepChangedDocument adds an id only after this site has exported
 * and only when the document is not another site's copy. ChangedDocuments reads the list.
 * ForgetSentChanges drops the ids that a package carried audited, and the ids whose document is
 * gone. ReadWaiting and WriteWaiting are the only code that reads or writes the row.
 */
#include "writers/changeddrafts.h"

#include "records/Urecord.h"
#include "records/exchangemarks.h"

#include <QSet>
#include <QSqlQuery>
#include <QStringList>

namespace {
const QString kChanged = QStringLiteral("修改后再发的单据");

// The export group of this site (head office's or a branch's) and the
// first id its last package of new documents offered; none before an export.
bool ExportGroup(QSqlDatabase& db, QString* group, qint64* first)
{
    // The branch group is tried before the office group, and the first group that has a
    // first-offered row wins.
    for (const QString& g : { exchangemarks::kBranchExport, exchangemarks::kOfficeExport }) {
        QSqlQuery q = RunSql(db, QStringLiteral("select f_value from systemset where mkey=? and name=? order by id limit 1"), { g, exchangemarks::kFirstOffered });
        if (!q.next())
            continue;
        bool ok = false;
        const qint64 value = q.value(0).toString().trimmed().toLongLong(&ok);
        *group = g;
        *first = ok ? value : 0;
        return true;
    }
    return false;
}

// row is 0 when no settings row exists yet. ids keeps the stored order without duplicates.
struct Waiting {
    qint64 row = 0;
    QString group;
    QList<qint64> ids;
};

Waiting ReadWaiting(QSqlDatabase& db)
{
    Waiting w;
    // Only the lowest-id row across both groups is read, whichever group it belongs to.
    QSqlQuery q = RunSql(db, QStringLiteral("select id, mkey, f_value from systemset where name=? and mkey in (?, ?) order by id limit 1"),
                         { kChanged, exchangemarks::kBranchExport, exchangemarks::kOfficeExport });
    if (!q.next())
        return w;
    w.row = q.value(0).toLongLong();
    w.group = q.value(1).toString();
    // The text "5, 7,,5,x" yields 5 and 7. Empty parts are skipped, and repeats and non-numbers
    // are dropped.
    for (const QString& text : q.value(2).toString().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = text.trimmed().toLongLong(&ok);
        if (ok && !w.ids.contains(id))
            w.ids << id;
    }
    return w;
}

void WriteWaiting(QSqlDatabase& db, const Waiting& w, const QString& group)
{
    QStringList texts;
    for (const qint64 id : w.ids)
        texts << QString::number(id);
    // An existing row is updated even to an empty list, so the row stays once made. A new row is
    // inserted only when there is at least one id.
    if (w.row != 0)
        RunSql(db, QStringLiteral("update systemset set f_value=? where id=?"), { texts.join(QLatin1Char(',')), w.row });
    else if (!texts.isEmpty())
        RunSql(db, QStringLiteral("insert into systemset (id, mkey, name, f_value) values (?, ?, ?, ?)"),
               { NewSystemsetId(db), group, kChanged, texts.join(QLatin1Char(',')) });
}
} // namespace

bool KeepChangedDocument(QSqlDatabase& db, qint64 id)
{
    QString group;
    qint64 first = 0;
    if (!ExportGroup(db, &group, &first))
        return false; // never offered yet
    // The checkorigin table may be absent from a set, so it is queried only when it exists.
    QSqlQuery q = RunSql(db, QStringLiteral("select 1 from sqlite_master where type='table' and name=?"), { kCheckOrigins });
    const bool origins = q.next();
    q.finish();
    if (origins) {
        // A copy of another site's document is its maker's to send.
        q = RunSql(db, QStringLiteral("select 1 from checkorigin where checkid=? and storeid>=0"), { id });
        const bool copy = q.next();
        q.finish();
        if (copy)
            return false;
    }
    Waiting w = ReadWaiting(db);
    // An id already waiting answers false and leaves the list unchanged, so saving the same
    // document again does not grow the list.
    if (w.ids.contains(id))
        return false;
    w.ids << id;
    // group only matters when no row exists yet; an existing row keeps its own tag.
    WriteWaiting(db, w, group);
    return true;
}

QList<qint64> ChangedDocuments(QSqlDatabase& db) { return ReadWaiting(db).ids; }

void ForgetSentChanges(QSqlDatabase& db, const QSet<qint64>& carried)
{
    Waiting w = ReadWaiting(db);
    if (w.ids.isEmpty())
        return;
    WriteTransaction tx(db);
    QList<qint64> still;
    for (const qint64 id : std::as_const(w.ids)) {
        QSqlQuery q = RunSql(db, QStringLiteral("select ifcheck from maincheck where id=?"), { id });
        // An id stays while its document exists and is either still a draft or audited but not
        // carried. Audited and carried drops it, and so does a missing document row. For example,
        // a draft that was carried still waits.
        if (q.next() && (q.value(0).toString() != QLatin1String("true") || !carried.contains(id)))
            still << id;
    }
    // When nothing was dropped, the function returns before writing or committing.
    if (still.size() == w.ids.size())
        return;
    w.ids = still;
    WriteWaiting(db, w, w.group);
    tx.Commit();
}
