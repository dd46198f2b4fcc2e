#include "cardlinks.h"

#include "Urecord.h"
#include "cardmarks.h"

#include <exception>

namespace {

const QString kJournal = QStringLiteral("cardinout");
const QString kLink = QStringLiteral("checkid");

} // namespace

bool HasCardMoveLinks(QSqlDatabase& db)
{
    try {
        for (const TableColumn& c : TableColumns(db, kJournal))
            if (c.name.compare(kLink, Qt::CaseInsensitive) == 0)
                return true;
    } catch (const std::exception&) {
        // no card journal at all: nothing to link
    }
    return false;
}

void AddCardMoveLinks(QSqlDatabase& db)
{
    if (HasCardMoveLinks(db))
        return;
    // Added last, as the schema script declares it, so a set brought up to
    // date has the columns of a new one in the same order.
    RunSql(db, QStringLiteral("alter table cardinout add column checkid INTEGER"));
    RunSql(db, QStringLiteral("create index if not exists cardinout_checkid on cardinout (checkid)"));
}

void AddMissingCardMoveLinks(QSqlDatabase db)
{
    if (HasCardMoveLinks(db))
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
    // A window whose moves went back as its session ended claims nothing.
    RefuseGivenBackMark(db, mark);
    RunSql(db, QStringLiteral("update cardinout set checkid=? where checkid=?"), { checkid, mark });
}
