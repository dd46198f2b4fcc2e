#pragma once
// A red-letter copy and the document it reverses. The posting ties the copy
// to its original when it makes it; from then on the copy is known as that
// document's copy by the tie alone, whatever a clerk later makes of its
// number or its note (修改单据编号 rewrites both). Exchange packages carry
// the ties of the copies they hold (redcopy.db), in the sender's ids, so
// that a site knows a copy and its original by identity, never by text.
//
// An account set made before the ties were kept learns them once: when a
// session first opens it, or when a restore brings back a set without
// them. A copy is then a reversed document whose note begins "红字反冲" and
// that carries the number and type of a reversed document before it which
// is no such copy.
#include <QSqlDatabase>
#include <QString>

const QString kRedCopies = QStringLiteral("redcopy");

// Inside the caller's transaction: copy is the red-letter copy of original.
void TieRedCopy(QSqlDatabase& db, qint64 copy, qint64 original);
// In a transaction of its own, at a session's opening: the table with the
// ties learnt, when the set has none yet. A failure leaves it for the next
// opening.
void EnsureRedCopies(QSqlDatabase db);
// Inside the caller's transaction: the table (made when missing) with the
// ties of the copies that have none learnt from their notes, and no tie of a
// document that is gone.
void LearnRedCopies(QSqlDatabase& db);
// The originals of the copies among the documents a selection of ids
// reaches, as a selection of ids.
QString OriginalsOf(const QString& chosen);
