#pragma once
// Opening figures change only while the shop sets up its books: the opening
// stage ends with the first document audited, and from then on every figure
// moves by a document, which leaves its trace in the journal.
#include "session/methods.h"

#include <QString>

class RecordRow;

// True while the opening stage lasts (its setting row is "true" or missing).
bool InOpeningStage(QSqlDatabase& db);

// The refusal of an opening entry window's write once the stage has ended,
// naming the documents that make such a change now; empty during the stage
// (or for a window that enters no opening figure).
QString OpeningStageOverRefusal(QSqlDatabase& db, const QString& wname);

// A stored-value card's opening money (qcmoney) set from oldOpening to the
// row's new value, in whole cents: during the stage the balance (ljmoney)
// moves by the difference, so the holder can spend what the shop recorded
// and no more; once the stage has ended the change is refused. Empty when the
// row may be written.
QString MoveCardOpening(QSqlDatabase& db, RecordRow& row, double oldOpening);
