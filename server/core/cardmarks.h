#pragma once
// The card moves of document windows that ended unsaved with their session.
//
// A window keeps what it spends from or puts on a stored-value card under a
// mark of its own (cardlinks.h) until the save of its document claims them.
// A window lives no longer than the client connection it was opened on: when
// the session ends (the client hangs up, dies or stays silent past the idle
// time, its set is switched or closed, or the server stops) what is still
// under the session's marks goes back to the cards, each card with a card
// journal row that says why. A server that was killed does the same at its
// next start for every mark left in its sets, before any session opens.
//
// Each mark is given back in a write transaction of its own, so the save of
// a document and the giving back of its window's moves never both happen:
// the first to commit decides, and a mark once given back is refused to a
// later save or move (CardMarkRefusal).
#include "Urecord.h"
#include "methods.h"

#include <QSqlDatabase>
#include <QString>

// A save or a card move under a mark whose moves were given back: its window
// is gone. The text is the reply.
class CardMarkRefusal : public RecordError {
public:
    using RecordError::RecordError;
};

// The card method of a window: refuses (CardMarkRefusal) a mark whose moves
// were given back, and keeps the mark as the session's. Inside the move's
// transaction.
void UseCardMark(Session& s, qint64 mark);

// Whether the moves under the mark were given back as their session ended
// or at a start.
bool CardMarkGivenBack(QSqlDatabase& db, qint64 mark);

// The save that claims a mark's moves for its document: refuses
// (CardMarkRefusal) a mark whose moves were given back. Inside the save's
// transaction.
void RefuseGivenBackMark(QSqlDatabase& db, qint64 mark);

// The end of a session, before its connections close: the moves under its
// marks that no save claimed go back, on the session's writing connection.
// A mark that cannot be given back now (the file busy or failing) is tried
// again as the next session on the same file ends, and at the next start. A
// top-up under a mark that its card has spent since stays as it is.
void GiveBackSessionCardMoves(Session& s);

// The start of the server, before the listener: every mark in the set's file
// at path that no save claimed. Answers the marks given back; a file that
// does not open, or whose card journal names no documents, has none.
int GiveBackCardMovesOfEndedSessions(const QString& path);
