#pragma once
// Head office's stock rows at a branch. A stock row is one store's stock
// of one goods item: between sites it is known by that pair, never by its
// id, so a branch numbers its own stock rows (a store of its own, goods of
// its own) from its plain counter and uses no id of its range for them.
// Head office's package carries its rows by head office's ids; the branch
// keeps the highest of them it took in or passed over (exchangemarks.h,
// kLastStock under kTakenIn) and appends those above it under ids of its
// own, each once per store and goods: a row the branch already keeps for
// that pair stays as it is.
#include <QSqlDatabase>
#include <QString>

// The highest of head office's stock ids the branch took in or passed
// over (0 while none is kept).
qint64 HeadOfficeStockTaken(QSqlDatabase& db);
// Inside the caller's transaction: head office's stock rows, attached under
// alias, above that mark, starting at their opening values (the stock
// subject and the opening capital move by their value); false (nothing
// written) when they do not join the rows taken before.
bool AppendStock(QSqlDatabase& db, const QString& alias);
