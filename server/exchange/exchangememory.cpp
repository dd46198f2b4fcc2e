/*
 * Keeps a lasting record, in chainclosed, of each document a year end removes, with the site and
 * id it came from. It also decides whether a year end may close up to a day. KeepClosedDocuments
 * writes the record, ClosedOrigins and ClosedOwnDocument read it, and AdoptClosedDocuments
 * relabels it; these three do nothing when the table is absent. YearEndRefusal reads maincheck,
 * checkorigin and systemset, never chainclosed.
 */
#include "exchangememory.h"
#include "exchangeimport.h"
#include "exchangelinks.h"
#include "records/exchangemarks.h"
#include "writers/changeddrafts.h"

#include "records/Urecord.h"

#include <QSqlQuery>

namespace {
bool HasTable(QSqlDatabase& db, const QString& table)
{
    QSqlQuery q = RunSql(db, QStringLiteral("select 1 from sqlite_master where type='table' and name=?"), { table });
    return q.next();
}

// The documents of a selection as a reply names them: at most a few, then
// the count.
QString Named(QSqlDatabase& db, const QString& sql, const QVariantList& binds, int* count)
{
    QStringList named;
    *count = 0;
    QSqlQuery q = RunSql(db, sql, binds);
    while (q.next()) {
        // Every row is counted but only the first kRefusalNamesAtMost are labelled. With a limit
        // of, say, 3 and 5 rows, the result is three labels followed by the total of 5.
        if (++*count <= kRefusalNamesAtMost)
            named << DocumentLabel(q.value(0), q.value(1));
    }
    if (*count > kRefusalNamesAtMost)
        named << QStringLiteral("……共%1张").arg(*count);
    return named.join(QStringLiteral("、"));
}

// Documents taken in from another site (this site's own have no origin).
const QString kTakenIn = QStringLiteral("exists (select 1 from checkorigin o where o.checkid=m.id and o.storeid>=0)");
} // namespace

void EnsureClosedDocuments(QSqlDatabase& db)
{
    RunSql(db, QStringLiteral("create table if not exists chainclosed (checkid INTEGER PRIMARY KEY, storeid INTEGER NOT NULL, "
                              "sourceid INTEGER NOT NULL, rq TEXT)"));
}

void KeepClosedDocuments(QSqlDatabase& db, const QString& day)
{
    EnsureClosedDocuments(db);
    // The date is compared as text on its first ten characters, so a time later in that day still
    // counts. A document with no date compares as an empty string, which sorts before any day, so
    // it is always within.
    const QString within = QStringLiteral("substr(ifnull(m.rq,''),1,10)<=?");
    // Without checkorigin every document is kept as this site's own, under its own id. With it, a
    // document whose origin row has storeid>=0 keeps that site and id, and the rest fall back to
    // kOwnSite. Insert or replace lets a second run over the same documents rewrite their rows
    // instead of failing on the key.
    if (HasTable(db, kCheckOrigins))
        RunSql(db, QStringLiteral("insert or replace into chainclosed (checkid, storeid, sourceid, rq) "
                                  "select m.id, coalesce(o.storeid, ?), coalesce(o.sourceid, m.id), m.rq from maincheck m "
                                  "left join checkorigin o on o.checkid=m.id and o.storeid>=0 where ")
                       + within,
               { kOwnSite, day });
    else
        RunSql(db, QStringLiteral("insert or replace into chainclosed (checkid, storeid, sourceid, rq) select m.id, ?, m.id, m.rq from maincheck m where ")
                       + within,
               { kOwnSite, day });
}

QString YearEndRefusal(QSqlDatabase& db, const QString& day)
{
    // Both checks below rely on checkorigin, so without it the year end may go ahead.
    if (!HasTable(db, kCheckOrigins))
        return QString();
    const QString within = QStringLiteral("substr(ifnull(m.rq,''),1,10)<=?");
    int count = 0;
    if (exchangemarks::IsBranch(db)) {
        // How far head office holds this branch's documents, as its last
        // package said; nothing said yet: none of them.
        qint64 held = -1;
        QSqlQuery q = RunSql(db, QStringLiteral("select f_value from systemset where mkey=? and name=? order by id"),
                             { exchangemarks::kBranchExport, exchangemarks::kHeldAtHeadOffice });
        if (q.next()) {
            bool ok = false;
            const qint64 value = q.value(0).toString().trimmed().toLongLong(&ok);
            // A value that is not a whole number counts as nothing said. With -1, every id is
            // greater, so every own document up to day is named.
            held = ok ? value : -1;
        }
        q.finish();
        // Besides those: its own that wait to go again (head office deleted
        // its copy, or the draft changed after it went).
        QStringList waiting;
        for (const qint64 id : ChangedDocuments(db))
            waiting << QString::number(id);
        // A document counts when its id lies above held or it waits to go again. With held 120 and
        // waiting {95}, these are document 95 and documents from 121 on, up to day. An empty
        // waiting list yields "in ()", which SQLite accepts as matching nothing.
        const QString named = Named(db, QStringLiteral("select m.number, m.djtype from maincheck m where (m.id>? or m.id in (%1)) and ")
                                                .arg(waiting.join(QLatin1Char(',')))
                                            + within + QStringLiteral(" and not ") + kTakenIn + QStringLiteral(" order by m.id"),
                                    { held, day }, &count);
        if (count == 0)
            return QString();
        return QStringLiteral("没有年结存：本分店有%1张单据总部还没有确认收到：%2。年结存会删除这些单据，它们就再也到不了总部。"
                              "请先导出数据到总部、在总部导入，再把总部此后导出的数据导入本分店，然后年结存。")
            .arg(count)
            .arg(named);
    }
    // At head office only drafts taken in from branches count, and types matching '%订单' are left
    // out.
    const QString named = Named(db, QStringLiteral("select m.number, m.djtype from maincheck m where ifnull(m.ifcheck,'')<>'true' and ") + within
                                        + QStringLiteral(" and ") + kTakenIn + QStringLiteral(" and m.djtype not like '%订单' order by m.id"),
                                { day }, &count);
    if (count == 0)
        return QString();
    // A draft dated before the open month is audited only once its month is
    // opened again.
    QSqlQuery closed = RunSql(db,
        QStringLiteral("select count(*) from maincheck m where ifnull(m.ifcheck,'')<>'true' and ") + within + QStringLiteral(" and ") + kTakenIn
            + QStringLiteral(" and m.djtype not like '%订单' and m.rq<(select qsdate from monthtable where yf='本月')"),
        { day });
    // The month note is added only when some of the named drafts fall before the open month's
    // start date.
    const int inClosedMonths = closed.next() ? closed.value(0).toInt() : 0;
    closed.finish();
    return QStringLiteral("没有年结存：本处有%1张从分店导入的单据还没有审核：%2。年结存会删除这些单据，它们就再也不会入帐，分店也不会再发来。"
                          "请先审核（或删除）这些单据，然后年结存。")
               .arg(count)
               .arg(named)
        + (inClosedMonths == 0 ? QString()
                               : QStringLiteral("其中%1张的日期在已月结存的月份内，须先反月结到其所在的月份才能审核。").arg(inClosedMonths));
}

QSet<QPair<qint64, qint64>> ClosedOrigins(QSqlDatabase& db)
{
    QSet<QPair<qint64, qint64>> closed;
    if (!HasTable(db, kClosedDocuments))
        return closed;
    // Rows with storeid>=0 pass, the same test kTakenIn uses for documents from another site.
    QSqlQuery q = RunSql(db, QStringLiteral("select storeid, sourceid from chainclosed where storeid>=0"));
    while (q.next())
        closed.insert({ q.value(0).toLongLong(), q.value(1).toLongLong() });
    return closed;
}

bool ClosedOwnDocument(QSqlDatabase& db, qint64 id)
{
    if (!HasTable(db, kClosedDocuments))
        return false;
    QSqlQuery q = RunSql(db, QStringLiteral("select 1 from chainclosed where checkid=? and storeid=?"), { id, kOwnSite });
    return q.next();
}

void AdoptClosedDocuments(QSqlDatabase& db, qint64 upTo)
{
    // Rows up to upTo kept under kOwnSite become head office's, and the id there is set to the id
    // here.
    if (HasTable(db, kClosedDocuments))
        RunSql(db, QStringLiteral("update chainclosed set storeid=?, sourceid=checkid where storeid=? and checkid<=?"),
               { kHeadOfficeSite, kOwnSite, upTo });
}
