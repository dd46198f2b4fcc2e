#pragma once
// Documents taken in from another site are kept with where they came from
// (checkorigin: the site and the document's id there, kCheckOrigins in
// records/exchangemarks.h). The exports write the table's rows into their
// packages; the imports read them back (exchangeimport.h).
#include "records/exchangemarks.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

// Makes the table in an account set made before it (in a transaction of its
// own), with every document already here counted as held before.
void EnsureCheckOrigins(QSqlDatabase& db);
// Inside the caller's transaction: the origins are forgotten and every
// document now here counts as held before origins were kept (the row of site
// -1 keeps the highest such id). Those documents may be copies taken in
// earlier, known then by number, type, date and amount.
void ResetCheckOrigins(QSqlDatabase& db);
// The origins of the documents a package holds: the rows of the set's table
// for the documents that match where (every one when where is empty),
// written as "checkorigin.db" when there are any.
void ExportCheckOrigins(QSqlDatabase& db, const QString& folder, const QString& where, const QVariantList& binds);
