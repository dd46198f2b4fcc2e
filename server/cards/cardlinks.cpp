#include "cards/cardlinks.h"

#include "records/Urecord.h"
#include "cards/cardmarks.h"

#include <exception>

namespace {

const QString kJournal = QStringLiteral("cardinout");
const QString kLink = QStringLiteral("checkid");
const QString kMarkBack = QStringLiteral("markback");

bool HasColumn(QSqlDatabase& db, const QString& name)
{
    try {
        for (const TableColumn& c : TableColumns(db, kJournal))
            if (c.name.compare(name, Qt::CaseInsensitive) == 0)
                return true;
    } catch (const std::exception&) {
        // no card journal at all: nothing to link
    }
    return false;
}

} // namespace

bool HasCardMoveLinks(QSqlDatabase& db) { return HasColumn(db, kLink); }

bool HasCardMarkBacks(QSqlDatabase& db) { return HasColumn(db, kMarkBack); }

void AddCardMoveLinks(QSqlDatabase& db)
{
    // Added last, as the schema script declares them, so a set brought up to
    // date has the columns of a new one in the same order.
    if (!HasCardMoveLinks(db)) {
        RunSql(db, QStringLiteral("alter table cardinout add column checkid INTEGER"));
        RunSql(db, QStringLiteral("create index if not exists cardinout_checkid on cardinout (checkid)"));
    }
    if (!HasCardMarkBacks(db)) {
        RunSql(db, QStringLiteral("alter table cardinout add column markback INTEGER"));
        // Until now the notes alone said which rows gave a window's moves
        // back; from now on the column does.
        RunSql(db,
            QStringLiteral("update cardinout set markback=1 where checkid<0 and (substr(description, 1, length(?))=? or "
                           "substr(description, 1, length(?))=?)"),
            { kMarkBackSessionEnded, kMarkBackSessionEnded, kMarkBackServerStarted, kMarkBackServerStarted });
    }
}

void AddMissingCardMoveLinks(QSqlDatabase db)
{
    if (HasCardMoveLinks(db) && HasCardMarkBacks(db))
        return;
    try {
        WriteTransaction tx(db);
        AddCardMoveLinks(db);
        tx.Commit();
    } catch (const std::exception&) {
    }
}

void LinkCardMoves(QSqlDatabase& db, qint64 mark, qint64 checkid)
{
    if (mark >= 0 || !HasCardMoveLinks(db))
        return; // without the column no move was ever stored under a mark
    // A window whose moves went back as its session ended claims nothing;
    // a journal that said so only in its notes learns the column first.
    if (!HasCardMarkBacks(db))
        AddCardMoveLinks(db);
    RefuseGivenBackMark(db, mark);
    RunSql(db, QStringLiteral("update cardinout set checkid=? where checkid=?"), { checkid, mark });
}
