#pragma once
// What holds: every byte a commit needs is written, and its write answered,
// before the commit is answered. What is still gathered when a writer lets
// the log go is only ever a transaction that did not commit: nobody reads
// it, and it is let go unwritten.
//
// The files of the connections that clients' changes are written through:
// SQLite's own files, which gather a transaction's log frames into few
// writes and count what clients' statements write.
//
// How the frames are gathered: a transaction's frames go into the log in
// one write when its commit frame is complete (instead of two writes a
// frame), and that write is one SQLite makes inside the commit, so its
// failure fails the commit. Whatever the commit writes after its commit
// frame (the frame headers it writes again with their checksums, which
// under synchronous=NORMAL are its last writes, and any padding) goes to
// the file at once and answers its own result, before the commit is
// answered. Nothing is written where its failure could not be answered.
//
// The count: what a client's statement writes into the write-ahead log
// counts against its bound (clientbounds.h): a write beyond what one
// statement may write, or after its time is up or its client gone, is
// refused, and the statement ends and is rolled back there, in the middle
// of a step that writes a huge value, instead of between steps. What a
// client's statement holds in temporary files (the spill of a sort or a
// grouping, on any connection clients' statements run on) counts against
// its bound the same way, as the files grow and go. The server's own
// writes, and the checkpoints that copy the log into the file, are neither
// counted nor refused.
#include <QByteArray>
#include <QString>

namespace LogFrames {

// Registers, once for the process, a file system of that name over SQLite's
// default one, whose files gather the log's frames and count their writes;
// false when it cannot be made. A connection takes it with the URI option
// "vfs=name".
bool Register(const QByteArray& name);

// The URI option of the file system that connections which read for
// clients take ("vfs=…"): one over the default file system as it is when
// the connection opens, registered once for it; empty when it cannot be
// made.
QString ReadingOption();

} // namespace LogFrames
