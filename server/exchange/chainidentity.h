#pragma once
// Which chain an account set belongs to, and how a package says whose it
// is and that it is whole. The rules of the chain's identity live here;
// the order of one sender's packages lives in exchangeorder.cpp, the
// records a branch made itself in exchangerecords.cpp.
//
// Chain. Every account set of a chain carries one chain key, a random
// 128-bit text made once: a head office makes it at its first export (an
// account set made before keys were kept gets it there too: that is how a
// running chain moves over, with nothing to do but export once from head
// office), a branch takes it from the first head-office package carrying
// one. From then on a site refuses a package of another chain before
// anything is written. A package made before keys were kept carries none
// and is read as before.
//
// Site. Inside its chain the head office is site 0 and a branch is the
// head-office store it named as its own (本分店标识); a document is known
// across the chain by its site and its id there (checkorigin), never by its
// number or note. The records a branch makes take their ids from its site
// number, which never follows its store (records/siteranges.h states the
// rules of the chain's identity).
//
// Package. Besides the key, a package's settings file (systemset.db)
// carries its place in its sender's sequence (exchangeorder.cpp) and the
// SHA-256 digest of every other file of the package: a file it does not
// list, lists with another digest or lists but lacks refuses the package,
// naming the file, so files of two packages are never read as one.
//
// Restore. A restore over a live account set continues the set's counters:
// the ids of every table and the count of its exports never go below
// where the replaced set had them, so the restored set never gives again an
// id or a package place it gave before its backup was restored.
#include "exchange.h"

#include <QSqlDatabase>
#include <QString>

// The settings group of the chain key, and its row.
const QString kChainGroup = QStringLiteral("连锁");
const QString kChainKey = QStringLiteral("连锁标识");

// The chain key of the set; empty when it has none yet.
QString ChainKey(QSqlDatabase& db);
// A head office's export, in a transaction of its own: the set's chain key,
// made when it has none.
QString MakeChainKey(QSqlDatabase& db);
// The selection of the chain key's row for a package's settings file.
QString ChainWhere(QVariantList* binds);

// Before anything is written: the refusal of a package of another chain
// (fromHeadOffice: a head-office package read at a branch), else empty.
QString OtherChainRefusal(QSqlDatabase& db, PackageFile& settings, bool fromHeadOffice);
// Before anything is written, once the set has its chain key: the refusal
// of a package without one unless its sender has never sent one with it
// (branch: the sending branch at head office; -1 for head office's package
// read at a branch, whose key the branch took from head office), else empty.
// A package made by an older version of the chain's own site is taken until
// that site sends with the key; another shop's is never taken in its place.
QString KeylessRefusal(QSqlDatabase& db, PackageFile& settings, qint64 branch);
// Head office, in a transaction of its own, once it applies a branch's
// package with the chain key: the branch sends with it from now on.
void KeepKeyedBranch(QSqlDatabase& db, PackageFile& settings, qint64 branch);
// Inside the caller's transaction: a branch without a chain key takes the
// key of the head-office package it applies.
void TakeChainKey(QSqlDatabase& db, PackageFile& settings);

// Branch. Inside its chain a branch is known by its store, and the set that
// sends under that store by a random 128-bit text of its own (本分店标识码,
// under the chain's group), made at its first export and kept by its
// restores like the chain key. Head office keeps, per branch, the text of
// the set it first took in under that store, and refuses before anything is
// written a package of another set under the same store: two branches that
// picked one store are never merged into one.
// A branch's export, in a transaction of its own: the set's branch key, made
// when it has none; the selection of its row for the package's settings.
void MakeBranchKey(QSqlDatabase& db);
QString BranchKeyWhere(QVariantList* binds);
// Head office, before anything is written: the refusal of a package of
// another set than the one it took in under that branch's store, or of one
// a set head office has since moved to another store made under its old
// store (storemove.h), else empty.
QString OtherSetRefusal(QSqlDatabase& db, PackageFile& settings, qint64 branch);
// Head office, inside the import's transaction: the set of a package is
// that branch's from now on (when it carries its key and none is kept yet).
void KeepBranchKey(QSqlDatabase& db, PackageFile& settings, qint64 branch);

// A branch's site number (records/siteranges.h) travels in its packages'
// settings: the selection of its row.
QString BranchSiteWhere(QVariantList* binds);
// Head office, before anything is written: the refusal of a package whose
// site number another branch sends under (or that is not the number head
// office took this branch in with), naming both; else empty. A package
// without a number counts in its store's range, as older versions did.
QString OtherSiteRefusal(QSqlDatabase& db, PackageFile& settings, qint64 branch);
// Head office, inside the import's transaction: the package's site number
// is that branch's from now on (when none is kept yet).
void KeepBranchSite(QSqlDatabase& db, PackageFile& settings, qint64 branch);

// After every file of a package is written to folder: the digests of the
// files beside the settings file go into it.
void SealPackage(QSqlDatabase& db, const QString& folder);
// Before anything is written: the refusal of a package whose files are not
// the ones its settings file lists, naming the file; empty for a whole
// package or one made before packages were sealed.
QString UnsealedPackage(PackageFile& settings);

// A restore, before anything is written (the source attached under alias):
// the refusal of head office's backup over a branch that has exchanged
// packages already (it would lose its store, and what it has not sent);
// empty otherwise. A branch is made from head office's backup in a set of
// its own.
QString OfficeBackupOverBranchRefusal(QSqlDatabase& db, const QString& alias);

// A restore over the live set: the counters of its settings, read before
// the tables are replaced, and raised again after (inside the restore's
// transaction) so that nothing counts from below where it was.
struct LiveCounters {
    QList<QPair<QString, qint64>> counters; // (table, highest id or count)
    QList<QPair<QPair<QString, QString>, qint64>> exports; // ((group, name), count)
};
LiveCounters ReadLiveCounters(QSqlDatabase& db);
void ContinueCounters(QSqlDatabase& db, const LiveCounters& live);
