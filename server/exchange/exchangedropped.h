#pragma once
// Drafts deleted in a chain travel as tombstones. A draft deleted here is
// kept in a table of its own (chaindropped: the site that made it and its id
// there), which no year end, purge or later deletion touches: an import
// never takes that document again, whoever offers it. A site's packages
// carry the tombstones of its own documents; the receiver deletes its draft
// copy of each (an audited copy stays, and the reply says so) and keeps the
// tombstone, so that no package, older backup or branch made from one brings
// the draft back. The table goes into backups with the documents.
#include "exchange.h"
#include "writers/droppeddrafts.h"

// Whether a document of that origin was deleted here as a draft (site: its
// maker; this site's own when site is here).
bool DroppedHere(QSqlDatabase& db, qint64 site, qint64 id, qint64 here);
// The tombstones of every document of the origins that were deleted here.
QSet<QPair<qint64, qint64>> DroppedOrigins(QSqlDatabase& db);
// An export: the tombstones of this site's own documents as
// "chaindropped.db", when it has any.
void ExportDroppedDocuments(QSqlDatabase& db, const QString& folder);
// An import, after the package's documents: the sender's tombstones of its
// own documents; this site's draft copies go (through the session's
// document writer); the lines of the reply.
QStringList TakeDroppedDocuments(Session& s, PackageFile& dropped, qint64 sender, qint64 here);
