#pragma once
// Documents a site held back because a document they name was not here
// (exchangelinks.h) wait beside the account set, in a folder of their
// sender (<set file>.held/<sender>/), as package files of their own: their
// headers, lines, customers, origins and red-letter ties, in the sender's
// ids. Every later import, of any package of any site, takes them in once
// what they wait for is here; a later package of their sender that carries
// one of them again replaces it (its newer state, reversed included), and
// one taken in leaves the folder. A document held for its goods is not kept
// here: its sender's next packages bring it again. The folder goes with its
// set when the set is deleted; a restore of the set keeps it: its documents
// are their sender's, in the sender's ids, and still wait for theirs (what
// the restore took away comes again from its senders, who offer again what
// the set no longer says it holds).
#include "exchange.h"
#include "exchangeimport.h"

// Before a package's documents are taken: its sender's held documents that
// the package carries again are forgotten (the package's are newer).
void ForgetHeldAgain(QSqlDatabase& db, qint64 sender, PackageFile& headers);
// After them: the documents of the package that wait for another (by
// package id) are kept.
void KeepHeld(QSqlDatabase& db, qint64 sender, PackageFile& headers, const QSet<qint64>& ids);
// The held documents of every sender, taken in where what they waited for
// is now here (how gives this site, the session and the reply's texts);
// the lines of the reply for those taken in.
QStringList TakeHeld(QSqlDatabase& db, const DocumentImport& how);
