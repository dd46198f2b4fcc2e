#pragma once
// The order of one sender's packages (the rules are at the head of
// exchangeorder.cpp).
#include "exchange.h"

// The order of head-office packages. The head office stamps a package with
// the number of its export, after the package's files are written; a branch
// answers the refusal for a package (its file "systemset") older than the
// last one it applied, else empty, and keeps the stamp of a package it
// applies (in a transaction of its own, before the package's rows).
// The head office's stamp also carries the chain key (made at its first
// export) and seals the package (chainidentity.h); a branch takes the key
// as it keeps the stamp.
void StampHeadOfficePackage(QSqlDatabase& db, const QString& folder);
QString OlderPackage(QSqlDatabase& db, PackageFile& stamp);
void KeepPackageStamp(QSqlDatabase& db, PackageFile& stamp);
// The same order for the packages of a branch at head office, kept per
// branch (by its store): the branch writes its settings file (the rows of
// where) with its stamp and chain key and seals the package.
void StampBranchPackage(QSqlDatabase& db, const QString& folder, const QString& where, const QVariantList& binds);
QString OlderBranchPackage(QSqlDatabase& db, PackageFile& stamp, qint64 branch);
void KeepBranchPackageStamp(QSqlDatabase& db, PackageFile& stamp, qint64 branch);
