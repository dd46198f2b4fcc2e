#pragma once
// The books change only through posting and the server's own writers. On a
// connection that runs clients' statements, triggers of the connection's
// own (temporary: the file holds none, and connections that run no
// client's statement never see them) refuse, while a client's statement
// runs (ClientSql::Scope), any change of:
// - an audited document (not an order, which a window marks executed): its
//   kind, date, posted and reversed state, counterpart, stores, subject,
//   amounts, points and who audited it; it is not deleted either, no
//   document is written audited or reversed, and no line of an audited
//   document is added, changed, moved or deleted;
// - the journal, the months and their subjects' figures, and the record of
//   the red copies;
// - stock quantities and values (the stocktake's own columns and the limits
//   stay the windows'), subjects' classes and balances, customers' balances
//   and cards' balances; a row holding any of them is not added or deleted.
// Every user's statements are held to it, 超级用户's too: what he may do
// beyond a clerk (restore, rebuild, closings, rounding of residues) goes
// through the server's own calls.
// The corrections the windows make (agent, number, summary, remark,
// spectacles state, due date, settled amount, an order marked executed) and
// what drafts hold stay open to statements. With recursive triggers on, a
// row that REPLACE takes away is refused as a deletion.
#include <QString>

struct sqlite3;

namespace BooksGuard {

// What a refused statement answers.
QString RefusedText();

// Sets the guard up on a connection: the function that tells a client's
// statement from the server's own, and the triggers. False when the
// connection is not open or one of them could not be made (a set without
// one of the guarded tables makes no trigger for it).
bool Install(sqlite3* connection);

} // namespace BooksGuard
