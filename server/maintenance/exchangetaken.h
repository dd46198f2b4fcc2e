#pragma once
// What head office holds of each branch's documents, told back to the
// branch in every head-office package, so that a branch keeps offering
// what head office has not taken. A branch's package of new documents
// starts at the first of its documents head office has not said it holds
// (or at the export window's mark, when that is earlier): a package lost on
// the way, overwritten by the next one or taken only in part loses nothing,
// its documents come again with the next package, and head office passes
// over those it holds. A head office restored from an older backup says
// less than before, and the branch offers again from there.
//
// A branch's package says from which id on it offers every document (0 for
// all of them; none for a period), so head office moves on only from what
// it held before: a package that starts above it (one before it was lost)
// leaves it where it was, and the branch offers again from there.
//
// Head office keeps per branch the highest id up to which it holds the
// branch's own documents without a gap ("导入分店的数据" / "分店<store>已
// 收到的单据"); its packages carry those rows; a branch keeps the value of
// its own store ("分店导出数据到总部" / "总部已收到的单据"); a head-office
// package that names nothing of it says head office holds none of it yet,
// and the branch's next package of new documents offers all of them once.
#include "exchangeimport.h"

// Head office, after a branch package's documents were taken (a
// transaction of its own): how far it now holds them.
void KeepTakenOfBranch(QSqlDatabase& db, qint64 branch, PackageFile& settings, PackageFile& headers, PackageFile& origins,
                       const DocumentImport& how);
// The rows of head office's settings file that tell the branches.
QString TakenWhere(QVariantList* binds);
// A branch applying a head-office package (inside the caller's
// transaction): what head office says it holds of this branch.
void KeepTakenByHeadOffice(QSqlDatabase& db, PackageFile& stamp);
// A branch's export of new documents: the first id to offer, from the
// window's mark.
qint64 FirstNewDocument(QSqlDatabase& db, qint64 mark);
// A branch's export, in a transaction of its own: the first id its package
// offers every document from (-1: a period's), and the selection of that
// row for the package's settings file.
void KeepFirstOffered(QSqlDatabase& db, qint64 first);
QString FirstOfferedWhere(QVariantList* binds);
