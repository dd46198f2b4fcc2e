#pragma once
#include <QSqlDatabase>
#include <QString>

// The databases both programs keep: the business database of an account set
// (made by copying the template), the client's local.db and the server's
// serverset.db. All of them are built from the scripts and seed files in
// DataDir() (schema/ and seed/).

// Opens an existing SQLite file read-write under the given connection name,
// never creating a missing one, with WAL, synchronous=FULL and a busy
// timeout of 10 s. On failure the returned database is not open and *error
// says why.
QSqlDatabase OpenDatabaseFile(const QString& path, const QString& connectionName, QString* error = nullptr);

// The template account set DataDir()/deroziv_backup.db: made from the
// business schema and its seed rows when missing. True when it is there.
bool EnsureTemplate(QString* error = nullptr);
// Makes the template at path from the scripts (an existing file is replaced).
bool MakeTemplate(const QString& path, QString* error = nullptr);
QString TemplatePath();
// DataDir()/<db>.db
QString BusinessDbPath(const QString& db);

// The client's DataDir()/local.db and the server's DataDir()/serverset.db,
// made from their scripts and seed files when missing.
bool EnsureLocalDb(QString* error = nullptr);
bool EnsureServerSetDb(QString* error = nullptr);
QString LocalDbPath();
QString ServerSetDbPath();
