#pragma once
// Head office restored from an older backup no longer holds the records it
// had given its branches since: goods, stores, customers, employees and
// subjects. Its counters went on from where they were (a restore never gives
// an id twice), so such an id is still that record's: a branch's package
// that names it describes it (the goods its lines name, the store it named
// as its own, the customers, employees and subjects its documents name), and
// head office takes it back under the same id before the package's
// documents, instead of holding them for good or taking them naming a record
// it no longer has.
#include "exchange.h"

// A branch's export: the employees and subjects the package's documents
// (and their lines) name, beside them in folder.
void ExportNamedRecords(QSqlDatabase& db, const QString& folder);

// Before the package is read: the branch the package names, when head
// office no longer holds its store but the package carries it under an id
// head office gave; its id and the number its documents are renumbered with.
bool LostBranchStore(QSqlDatabase& db, PackageFile& settings, PackageFile& stores, qint64* store, QString* number);

// The files of a branch's package that describe head office's records.
struct BranchRecordFiles {
    PackageFile& settings;
    PackageFile& stores;
    PackageFile& goods;
    PackageFile& employees;
    PackageFile& subjects;
    PackageFile& customers;
    PackageFile& customerOrigins;
};
// Inside the import's transaction, before the customers and documents: the
// branch's store and head office's records the package carries that head
// office gave once and no longer holds, taken back; the lines of the reply.
QStringList TakeBackLostRecords(QSqlDatabase& db, const BranchRecordFiles& files, qint64 branch);

// Inside the import's transaction, before the documents: goods of another
// branch's range that the package's lines name and describe, which head
// office no longer holds (its restore and that branch's took them away), taken
// in under their id with their stock rows, so the package's documents are
// not held for good; the lines of the reply.
QStringList TakeBackOtherSitesGoods(QSqlDatabase& db, PackageFile& goods, PackageFile& lines, qint64 branch);
