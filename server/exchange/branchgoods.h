#pragma once
// A branch's own goods at head office. A goods item a branch adds itself has
// an id of that branch's range (records/siteranges.h): the id is the item at
// every site. The branch's packages carry all its own goods; head office
// takes a new one under the same id, with stock rows in each of its stores
// as the record editor makes them, and takes a rename of one it has, since
// only the branch that made an item changes it. A row of a package outside
// the sending branch's range is never taken: head office's goods, and other
// branches', change only where they were made.
#include "exchange.h"

// Branch export: the ids of the branch's own range, when it knows its site
// (lo > hi when it does not).
QPair<qint64, qint64> OwnGoodsRange(QSqlDatabase& db);

// At head office, in a transaction of its own: the goods of the package in
// the range of the branch (the store id it named); a line for the reply per
// goods item added here.
QStringList TakeBranchGoods(QSqlDatabase& db, PackageFile& goods, qint64 branch);
