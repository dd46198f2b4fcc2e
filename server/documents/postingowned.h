#pragma once
#include <QString>
#include <QStringList>

class RecordRow;

// The columns of the business tables that only posting moves, and the
// opening columns that only the opening entry moves. No record text sets
// them: a writer withholds them, so a text that carries them (the client
// echoes what it loaded) changes nothing, and a new row starts with what a
// record nothing has been posted to holds.

// The columns of a table a record text never sets. For the document header
// the window counts too: a sale's audit writes the points it gave
// (jfchange), while the windows of a sales return and a gift type them.
QStringList PostingOwnedColumns(const QString& table, const QString& wname);

// A customer's points, amount spent and purchases: posting moves them, and
// the base writer lets a user holding the right to change them set them.
const QStringList& CustomerPointColumns();

// A new row's posting-owned figures that are still empty get the values of
// a record nothing has been posted to: 0, and for the running balance of a
// subject or a card its opening amount.
void SetUnposted(RecordRow& row, const QString& wname);

// A document the document writer stores is a draft: neither audited nor
// reversed, whatever the text or an earlier save said.
void SetDraft(RecordRow& header);

// Tables whose rows only the document writer, posting and the stock rows
// made with goods and stores write: the base and opening writers refuse them.
bool IsPostingTable(const QString& table);
