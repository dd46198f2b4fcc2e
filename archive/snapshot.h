#pragma once
#include <QString>

// A consistent copy of an SQLite database file into target (which must not
// exist), taken through SQLite from a read-only connection, so that a file
// another program is writing is never copied as bytes. False with *error
// when the source cannot be opened or the copy cannot be written.
bool SnapshotDatabase(const QString& source, const QString& target, QString* error = nullptr);
