#pragma once
// Which document each stored-value card move belongs to: the column checkid
// of the card journal (cardinout). A spend or top-up made in a document
// window is stored under the window's mark (below 0, see cardtext.h) and
// becomes the document's when the save stores the document; a move whose
// document was never saved keeps the mark, and a move of no document (the
// main window's card commands) keeps none.
#include <QSqlDatabase>

// Whether the card journal has the column: a set made before it has not,
// until it is opened again.
bool HasCardMoveLinks(QSqlDatabase& db);

// Adds the column and its index to a card journal made before them, inside
// the caller's transaction; nothing once they are there. Throws on a
// database failure.
void AddCardMoveLinks(QSqlDatabase& db);

// The same when a session opens an account set, in a transaction of its
// own. A failure (a busy or read-only file) leaves it to the next opening or
// the first move a window makes.
void AddMissingCardMoveLinks(QSqlDatabase db);

// The save of a document: the moves stored under the mark become the
// document's, inside the caller's transaction. No mark (0) links nothing; a
// mark whose moves were given back as its session ended is refused
// (CardMarkRefusal, cardmarks.h).
void LinkCardMoves(QSqlDatabase& db, qint64 mark, qint64 checkid);
