#pragma once

// SQLite writes each frame of its write-ahead log with two system calls, the
// frame's header and then its page, so a sale that changes 17 pages costs 34
// writes at its commit. The layer named here gathers the frames of a
// transaction that follow each other in the log and writes them at once:
//   - when the frame that commits the transaction has been added, before
//     SQLite syncs the log or tells other connections of the commit;
//   - before a read, a sync, its size or a truncation of the log;
//   - when a write does not follow the gathered ones, or they fill the
//     buffer.
// So every commit is in the file before any other connection can see it,
// and before the sync that makes it durable: only the number of writes
// changes. Frames still gathered when their connection lets go of the log's
// write lock belong to a transaction rolled back, and are dropped (the
// database file, otherwise the platform's own, tells its log of that).
// Every other file (shared memory, a rollback journal, temporary files) is
// the platform's own, untouched.

// The name of the layer, registered with SQLite at the first call (not as
// the default): a connection uses it by "vfs=<name>" in its URI.
const char* WalWritesVfsName();
