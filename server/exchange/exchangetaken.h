#pragma once
// What each side of the chain holds of the other's documents, told back in
// every package, so that a sender keeps offering what the receiver has not
// taken. A package of new documents starts at the first document the
// receiver has not said it holds (or at the export window's mark, when that
// is earlier): a package lost on the way, overwritten by the next one or
// taken only in part loses nothing, its documents come again with the next
// package, and the receiver passes over those it holds. A receiver restored
// from an older backup says less than before, and the sender offers again
// from there. The keys of the rows are in exchangemarks.h.
//
// A package says from which id on it offers every document (0 for all of
// them; none for a period), so the receiver moves on only from what it held
// before: a package that starts above it (one before it was lost) leaves it
// where it was, and the sender offers again from there.
//
// Branch to head office. Head office keeps per branch the highest id up to
// which it holds the branch's own documents without a gap; its packages
// carry those rows; a branch keeps the value of its own store; a
// head-office package that names nothing of it says head office holds none
// of it yet, and the branch's next package of new documents offers all of
// them once.
//
// Head office to branch. A branch keeps the highest head-office id up to
// which it holds the documents of head office's packages without a gap
// (head office's own, and the branch documents they name, all known there
// by head office's ids), and its packages carry it; head office keeps
// it per branch. Head office writes one package for all its branches: its
// package of new documents starts at the earliest of what the branches said
// and the window's mark, and each branch passes over what it holds. A branch
// that has said nothing yet is not waited for (the window's mark serves it,
// as before); its first head-office package with documents starts its count.
#include "exchangeimport.h"
#include "records/exchangemarks.h"

// Head office, after a branch package's documents were taken (a
// transaction of its own): how far it now holds them.
void KeepTakenOfBranch(QSqlDatabase& db, qint64 branch, PackageFile& settings, PackageFile& headers, PackageFile& origins,
                       const DocumentImport& how);
// The rows of head office's settings file that tell the branches (what it
// holds of each, and from which id its package offers every document).
QString TakenWhere(QVariantList* binds);
// A branch applying a head-office package (inside the caller's
// transaction): what head office says it holds of this branch.
void KeepTakenByHeadOffice(QSqlDatabase& db, PackageFile& stamp);
// A branch's export of new documents: the first id to offer, the first
// head office has not confirmed (0 while head office has said nothing),
// whatever the window's mark.
qint64 FirstNewDocument(QSqlDatabase& db, qint64 mark);
// A branch's export, in a transaction of its own: the first id its package
// offers every document from (-1: a period's), and the selection of that
// row for the package's settings file.
void KeepFirstOffered(QSqlDatabase& db, qint64 first, const QString& group = exchangemarks::kBranchExport);
QString FirstOfferedWhere(QVariantList* binds);

// A branch applying a head-office package, after its documents (a
// transaction of its own): how far it now holds head office's documents.
void KeepTakenOfHeadOffice(QSqlDatabase& db, PackageFile& stamp, PackageFile& headers, const DocumentImport& how);
// The row of a branch's settings file that tells head office.
QString HeldOfHeadOfficeWhere(QVariantList* binds);
// Head office reading a branch package (a transaction of its own): how far
// the branch holds head office's documents, as the package says.
void KeepHeldAtBranch(QSqlDatabase& db, qint64 branch, PackageFile& settings);
// Head office's export of new documents: the first id to offer, from the
// window's mark (its own rows under kOfficeExport then carry it, with
// KeepFirstOffered(db, first, kOfficeExport); TakenWhere selects it).
qint64 FirstNewOfficeDocument(QSqlDatabase& db, qint64 mark);

// A branch made from head office's backup, before its first head-office
// package (in a transaction of its own): the documents it holds that came
// from no other site are head office's, under head office's ids, and are
// known so from now on; they never come to it again, nor go back to head
// office as the branch's. A set is such a branch when it holds head office's
// count of exports or the mark of its backup and has applied no head-office
// package yet; a branch's export and its import of head office's package
// both ask first.
void AdoptHeadOfficeDocuments(QSqlDatabase& db);
// Head office's backup, before the set is copied (a transaction of its
// own): how far its documents go, so that a branch made from the backup
// tells head office's documents from those it saves itself.
void KeepDocumentsOfBackup(QSqlDatabase& db);
