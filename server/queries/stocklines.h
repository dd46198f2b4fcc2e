#pragma once
// stocklines(docs, goods, stores): the stock lines of the documents added up
// per phase, goods key, document tag and store case, in one pass over the
// lines instead of a join per line.
//
// The three arguments are selects run on the same connection:
// - docs: id, phase, tag, flagged, jhstoreid, chstoreid, jpstoreid,
//   (jpstoreid>0), jjstoreid, (jjstoreid>0); a document whose phase is NULL
//   counts nowhere;
// - goods: id, key, (the class is a lens class), (the class is a frame class);
// - stores: id, the stores a line may count in.
// A line of a document and goods of those counts in its in store and in the
// store it leaves, as posting moves it: the lens store for a lens and the
// frame store for a frame of a sale that names them, the out store
// otherwise; once in a store that is both. A store not in stores takes none.
// Rows: phase, key, tag, isout, isin (the store counted is the document's
// out store, its in store; both 0 when the document is not flagged), the
// sums of rknumber, rkmoney, cknumber and ckmoney (exact, rounded once), and
// the numbers of lines with an in part and with an out part. The rows of
// one key come together.
#include "queries/parallelgroup.h"

#include <QSqlDatabase>

// Makes stocklines known on the connection; false when it is not SQLite.
bool InstallStockLines(QSqlDatabase db);

namespace StockLines {

// A plain "select <columns or *> from stocklines('…','…','…')" run on
// readers of the session's snapshot at once, each over a range of the
// documents, their groups merged. False when it did not (another statement,
// one processor, few lines, any error): the session then runs the
// statement itself, which reports any error it has.
bool Run(QSqlDatabase session, const QString& sql, ParallelGroup::Result* result, qint64 minimumSpan = 50000);

} // namespace StockLines
