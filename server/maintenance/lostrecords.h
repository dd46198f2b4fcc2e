#pragma once
// Head office restored from an older backup no longer holds goods and stores
// it had given its branches since. Its counters went on from where they were
// (a restore never gives an id twice), so such an id is still that record's:
// a branch's package that names it describes it (the goods its lines name,
// the store it named as its own), and head office takes it back under the
// same id before the package's documents, instead of holding them for good.
#include "exchange.h"

// Before the package is read: the branch the package names, when head
// office no longer holds its store but the package carries it under an id
// head office gave; its id and the number its documents are renumbered with.
bool LostBranchStore(QSqlDatabase& db, PackageFile& settings, PackageFile& stores, qint64* store, QString* number);
// Inside the import's transaction, before the documents: the branch's store
// and head office's goods the package carries that head office gave once and
// no longer holds, taken back; the lines of the reply.
QStringList TakeBackLostRecords(QSqlDatabase& db, PackageFile& goods, PackageFile& stores, PackageFile& settings, qint64 branch);
