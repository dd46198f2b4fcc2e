#pragma once
// A draft that spent from or topped up a stored-value card in its window
// took the money then; deleting the draft undoes it in the delete's
// transaction, as the reversal of an audited sale gives a spend back.
#include <QSqlDatabase>
#include <QStringList>

struct DraftCardMoves {
    qint64 id = 0;      // the draft's id: its moves carry it (cardinout.checkid)
    QString number;     // its number and kind, for the card journal's note
    QString djtype;
    QString date;       // the session's date and user, for the journal row
    QString user;
};

// Gives each card back what the draft's moves took from it and takes back
// what they put on it, with a journal row naming the draft. Answers what the
// clerk is told, one text a card; nothing when the draft moved no card. A
// top-up the card has spent meanwhile cannot be taken back: *refusal then
// says so and the caller rolls the delete back (the draft is to be audited,
// as the money came in). Throws on a database failure.
QStringList UndoDraftCardMoves(QSqlDatabase& db, const DraftCardMoves& draft, QString* refusal);
