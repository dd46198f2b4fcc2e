/*
 * Keeps the redcopy table, which maps each copy's document id to its original's. TieRedCopy
 * records a tie when posting makes a copy. LearnRedCopies works out missing ties from notes and
 * numbers. EnsureRedCopies runs that learning once per set, and OriginalsOf turns a selection of
 * ids into a selection of their originals.
 */
#include "documents/redcopies.h"

#include "records/Urecord.h"

#include <QSqlQuery>

#include <exception>

namespace {
bool Kept(QSqlDatabase& db)
{
    // Only checks that the table exists, not that it holds rows, so a set with an empty table is
    // not learnt again.
    QSqlQuery q = RunSql(db, QStringLiteral("select count(*) from sqlite_master where type='table' and name=?"), { kRedCopies });
    return q.next() && q.value(0).toLongLong() > 0;
}

void MakeTable(QSqlDatabase& db)
{
    // checkid is the key, so a copy has one original; an insert or replace of the same copy
    // overwrites its earlier tie.
    RunSql(db, QStringLiteral("create table if not exists redcopy (checkid INTEGER PRIMARY KEY, originalid INTEGER NOT NULL)"));
}
} // namespace

void TieRedCopy(QSqlDatabase& db, qint64 copy, qint64 original)
{
    MakeTable(db);
    RunSql(db, QStringLiteral("insert or replace into redcopy (checkid, originalid) values (?, ?)"), { copy, original });
}

void LearnRedCopies(QSqlDatabase& db)
{
    MakeTable(db);
    // Ties of documents that are gone are removed before new ones are learnt.
    RunSql(db, QStringLiteral("delete from redcopy where checkid not in (select id from maincheck)"));
    // Each untied copy's original: the latest reversed document of its
    // number and type before it that is neither a copy nor tied as one.
    RunSql(db, QStringLiteral("insert or ignore into redcopy (checkid, originalid) "
                              "select c.id, (select max(o.id) from maincheck o where o.number=c.number and o.djtype=c.djtype and o.id<c.id "
                              "and o.ifrollback='true' and coalesce(o.description, '') not like '红字反冲%' "
                              "and o.id not in (select checkid from redcopy)) "
                              "from maincheck c where c.description like '红字反冲%' and c.ifrollback='true' "
                              "and c.id not in (select checkid from redcopy) and exists (select 1 from maincheck o where o.number=c.number "
                              "and o.djtype=c.djtype and o.id<c.id and o.ifrollback='true' and coalesce(o.description, '') not like '红字反冲%')"));
}

void EnsureRedCopies(QSqlDatabase db)
{
    try {
        if (Kept(db))
            return;
        WriteTransaction tx(db);
        LearnRedCopies(db);
        tx.Commit();
    } catch (const std::exception&) {
    }
}

QString OriginalsOf(const QString& chosen)
{
    // chosen is pasted into the text as it is, so it must be a select of ids or a list of ids.
    return QStringLiteral("select originalid from redcopy where checkid in (%1)").arg(chosen);
}
