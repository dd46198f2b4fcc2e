#pragma once
// The server's log: one line per event worth keeping (the logins that
// failed, and one that succeeded after failures), appended with its time to
// the file server.log in the data folder. Safe from every session's thread.
//
// Whatever a line quotes (a user name a device sent), it stays one line:
// a line break, any other control character and a backslash are written as
// escapes ("\n", "\r", "\t", "\\", "\u2028", …), so no text of a device
// starts a line of its own. The log is bounded: once server.log reaches
// MostBytes() it becomes server.log.1 (the one before goes) and a new
// server.log begins, so the two together never hold much more than twice
// that.
#include <QString>

namespace ServerLog {

// Appends "yyyy-MM-dd hh:mm:ss " + line with its escapes; a log that cannot
// be written is skipped (the server goes on).
void Write(const QString& line);

// The text as Write puts it on its line.
QString Escaped(const QString& text);

// The log file, and the one it was before its last turn.
QString Path();
QString EarlierPath();

// The size at which the log turns: 4 MB. Tests set a smaller one (0: back
// to the real one).
qint64 MostBytes();
void SetMostBytesForTests(qint64 bytes);

} // namespace ServerLog
