#pragma once
// The server's log: one line per event worth keeping (the logins that
// failed, and one that succeeded after failures), appended with its time to
// the file server.log in the data folder. Safe from every session's thread.
#include <QString>

namespace ServerLog {

// Appends "yyyy-MM-dd hh:mm:ss " + line; a log that cannot be written is
// skipped (the server goes on).
void Write(const QString& line);

// The log file.
QString Path();

} // namespace ServerLog
