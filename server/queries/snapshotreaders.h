#pragma once
// Readers of an account set that all hold one snapshot, each on a thread of
// its own: what a long read splits into parts to run at once on them.
#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace SnapshotReaders {

// The file the session has open.
QString PathOf(QSqlDatabase session);
// Whether the session is inside a transaction of its own, whose changes the
// other readers would not see.
bool InTransaction(QSqlDatabase session);
// How many readers to use here: the processors this process may use, at
// most maximum.
int Parts(int maximum = 4);

// Opens n readers of path (exact sums, mapped, read-only) and starts a read
// on each; when they all hold the snapshot the session would read (nothing
// was committed while they started), runs part(reader, p) for p in 0..n-1,
// each on its own thread. False when a reader did not start, a commit came
// between, or a part answered false. A commit while the readers start
// leaves them on different snapshots: they start again, a few times.
bool Run(QSqlDatabase session, int n, const std::function<bool(QSqlDatabase reader, int part)>& part);

} // namespace SnapshotReaders
