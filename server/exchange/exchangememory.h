#pragma once
// What the exchange must still know of documents the business tables no
// longer hold. A year end takes every document up to its closing day out of
// maincheck; its effects live on in the opening balances. The exchange
// keeps each such document in a table of its own (chainclosed: its id here,
// the site it came from and its id there; a site's own document under
// kOwnSite), which no year end, month close, purge or deletion touches. An
// import counts a closed document as here: it never comes again, neither to
// the site that closed it nor back to the site that made it.
//
// The table goes into every backup with the documents whose history it
// completes: a restore brings back the documents and the record of those
// closed in one, so the two always agree (a backup made before a year end
// holds the documents themselves; one made before the table existed leaves
// the set's rows as they were).
//
// Nothing unsent is ever closed away: a branch's year end waits, with a
// reply that says why, while head office has not confirmed one of the
// branch's own documents up to the closing day; head office's waits while a
// branch's document up to that day is still a draft here (audited, it is in
// the balances the year opens at; deleted, it is gone by the clerk's hand).
#include "records/exchangemarks.h"

#include <QPair>
#include <QSet>
#include <QSqlDatabase>
#include <QString>

const QString kClosedDocuments = QStringLiteral("chainclosed");
// The site of a closed document the closing site made itself: kOwnSite
// (records/exchangemarks.h).

// Makes the table when the set has none (inside the caller's transaction,
// or alone).
void EnsureClosedDocuments(QSqlDatabase& db);
// Inside the year end's transaction, before its documents are deleted: every
// document up to day is kept as closed.
void KeepClosedDocuments(QSqlDatabase& db, const QString& day);
// Before the year end: why it may not close up to day yet, empty when it may.
QString YearEndRefusal(QSqlDatabase& db, const QString& day);

// The closed documents that came from other sites, by (site, id there).
QSet<QPair<qint64, qint64>> ClosedOrigins(QSqlDatabase& db);
// Whether this site's own document of that id was closed here.
bool ClosedOwnDocument(QSqlDatabase& db, qint64 id);
// A branch made from head office's backup: the documents the backup closed
// up to upTo are head office's, not the branch's own.
void AdoptClosedDocuments(QSqlDatabase& db, qint64 upTo);
