#pragma once
// Undoing what a document did to stored-value cards: the reversal of an
// audited sale or other income, and the delete of a draft. Each card gets
// back what the document's moves (cardinout.checkid) took from it and gives
// back what they put on it, with a card journal row naming the document, in
// the caller's transaction.
#include <QSqlDatabase>
#include <QStringList>

struct CardUndo {
    qint64 checkid = 0; // the document whose moves are undone
    QString what;       // how the journal names the undoing: "红字反冲零售单【S1】"
    QString date;       // the session's date and user, for the journal rows
    QString user;
    QString refused;    // what follows the refusal of a top-up the card has
                        // spent since: "，不能反冲。"
    bool markBack = false; // the rows give back the moves of a window whose
                           // document was never saved (cardlinks.h)
};

struct CardUndoResult {
    bool moved = false;  // the document has card moves at all
    QStringList notes;   // what the clerk is told, one text a card
    QString refusal;     // set when a card has spent a top-up since: the
                         // caller rolls back, as the money came in and went out
};

// Throws on a database failure. A set whose card journal names no documents
// yet has no moves to undo.
CardUndoResult UndoCardMoves(QSqlDatabase& db, const CardUndo& undo);
