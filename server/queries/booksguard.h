#pragma once
// The rules of rows that the declared writes (clientwrites.h) carry, for
// what the statement check cannot see while a statement is prepared: which
// rows it changes. On the connection that writes clients' statements, and
// only there (the server's own statements never carry them), triggers of
// the connection's own (temporary: the file holds none) refuse, while a
// client's statement runs (ClientSql::Scope):
// - a draft's header or line written, or a draft deleted, unless the
//   document is neither audited nor reversed and its user may enter its
//   kind; a line added under no such draft, or holding what posting moves;
//   a draft deleted while lines or card moves still name it;
// - ifcheck set but to mark an order executed;
// - a row holding figures deleted where only empty rows may go;
// - a row deleted from a table whose rows statements may not delete: with
//   recursive triggers on, a row that REPLACE takes away is a deletion.
// Every user's statements are held to them, 超级用户's too.
#include <QString>

struct sqlite3;

namespace BooksGuard {

// What a statement writing an audited document or the books answers.
QString RefusedText();

// Sets the guard up on a connection: the functions that tell a client's
// statement from the server's own and his rights, and the triggers. False
// when the connection is not open or one of them could not be made (a set
// without one of the tables makes no trigger for it).
bool Install(sqlite3* connection);

} // namespace BooksGuard
