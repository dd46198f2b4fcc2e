#pragma once
// Customers between the sites: known by number, so numbers of other people
// refuse a package, and a branch numbers its own customers apart.
#include "exchange.h"

// Before anything is written: the refusal naming the package customers
// whose numbers customers of other names hold here, else empty.
QString CustomersOfOtherPeople(QSqlDatabase& db, PackageFile& customers);
// A branch's export, in a transaction of its own: once the branch has named
// its store, the customer prefixes that are still the shipped ones get the
// store's number after them, so that its new customers take numbers of its
// own.
void BranchNumbering(QSqlDatabase& db);
