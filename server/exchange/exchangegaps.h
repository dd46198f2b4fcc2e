#pragma once
// A receiver that holds a sender's documents up to some id without a gap
// and reads a package that offers every document only from further on
// has missed the documents between (a package lost while the sender
// believed them confirmed, a receiver back on an older backup, a package
// of a version that started at its window's mark). Nothing is taken
// wrongly, the mark stays where it was, but the clerk is told, in the
// import's reply, before the marks move.
#include "exchange.h"

// Head office reading a branch package: the line of the reply, empty when
// the package follows on from what head office holds of that branch.
QString BranchGapNote(QSqlDatabase& db, qint64 branch, PackageFile& settings);
// A branch reading head office's package: the same for head office's
// documents.
QString HeadOfficeGapNote(QSqlDatabase& db, PackageFile& stamp);
