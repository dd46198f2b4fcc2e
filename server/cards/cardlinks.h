#pragma once
// Which document each stored-value card move belongs to: the column checkid
// of the card journal (cardinout). A spend or top-up made in a document
// window is stored under the window's mark (below 0, see cardtext.h) and
// becomes the document's when the save stores the document; a move whose
// document was never saved keeps the mark, and a move of no document (the
// main window's card commands) keeps none.
#include <QSqlDatabase>

//
// The rows that give back the moves of a window whose document was never
// saved (cardmarks.h) say so in a column of their own, markback = 1: no note
// a clerk types, however it begins, passes for one.
#include <QString>

// Whether the card journal has the column checkid: a set made before it has
// not, until it is opened again.
bool HasCardMoveLinks(QSqlDatabase& db);
// Whether the card journal has the column markback.
bool HasCardMarkBacks(QSqlDatabase& db);

// Adds the columns and the index to a card journal made before them, inside
// the caller's transaction; nothing once they are there. A journal that gets
// markback now marks the rows that gave back a window's moves before it,
// known then by the words their notes begin with (kMarkBackNotes). Throws on
// a database failure.
void AddCardMoveLinks(QSqlDatabase& db);

// How the notes of the rows that give back a window's moves begin: as its
// session ended, as the server started after it was killed.
inline const QString kMarkBackSessionEnded = QStringLiteral("连接结束时此单未保存");
inline const QString kMarkBackServerStarted = QStringLiteral("服务器重启时此单未保存");

// The same when a session opens an account set, in a transaction of its
// own. A failure (a busy or read-only file) leaves it to the next opening or
// the first move a window makes.
void AddMissingCardMoveLinks(QSqlDatabase db);

// The save of a document: the moves stored under the mark become the
// document's, inside the caller's transaction. No mark (0) links nothing; a
// mark whose moves were given back as its session ended is refused
// (CardMarkRefusal, cardmarks.h).
void LinkCardMoves(QSqlDatabase& db, qint64 mark, qint64 checkid);
