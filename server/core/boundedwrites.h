#pragma once
// The files of the connections that clients' changes are written through:
// SQLite's own files, with a count in front of their writes. What a
// client's statement writes into the write-ahead log counts against its
// bound (clientbounds.h): a write beyond what one statement may write, or
// after its time is up or its client gone, is refused, and the statement
// ends and is rolled back there, in the middle of a step that writes a huge
// value, instead of between steps. What a client's statement holds in
// temporary files (the spill of a sort or a grouping, on any connection
// clients' statements run on) counts against its bound the same way, as
// the files grow and go. The server's own writes, and the checkpoints that
// copy the log into the file, are neither counted nor refused. The frames
// of a transaction go into the log in one write, when its commit frame is
// complete, instead of two writes a page.
#include <QByteArray>
#include <QString>

namespace BoundedWrites {

// Registers, once for the process, a file system of that name over SQLite's
// default one, whose files count their writes; false when it cannot be
// made. A connection takes it with the URI option "vfs=name".
bool Register(const QByteArray& name);

// The URI option of the file system that connections which read for
// clients take ("vfs=…"): one over the default file system as it is when
// the connection opens, registered once for it; empty when it cannot be
// made.
QString ReadingOption();

} // namespace BoundedWrites
