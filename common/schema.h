#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The databases both programs keep: the business database of an account set
// (made by copying the template), the client's local.db and the server's
// serverset.db. All of them are built from the scripts and seed files in
// ScriptDir() (schema/ and seed/), which is DataDir() unless set otherwise.
//
// Tests that point DataDir() at a temporary folder call
// SetScriptDir(PQ_SOURCE_DIR "/data") so the files are built from the
// source tree without copying anything.

// Opens an existing SQLite file read-write under the given connection name,
// never creating a missing one, with WAL, synchronous=FULL and a busy
// timeout of 10 s, through SQLite's own files. uriOptions ("name=value&...")
// are added to the file's URI. On failure the returned database is not
// open and *error says why.
QSqlDatabase OpenDatabaseFile(const QString& path, const QString& connectionName, QString* error = nullptr,
    const QString& uriOptions = QString());

// The template account set DataDir()/deroziv_backup.db: made from the
// business schema and its seed rows when missing. True when it is there.
bool EnsureTemplate(QString* error = nullptr);
// Makes the template at path from the scripts (an existing file is replaced).
// The file is built beside path under another name and renamed into place,
// so a failed or interrupted build never leaves a half template.
bool MakeTemplate(const QString& path, QString* error = nullptr);
QString TemplatePath();
// DataDir()/<db>.db
QString BusinessDbPath(const QString& db);
// The folder beside an account-set file (its path, or the URI a connection
// names it by) where the documents an import held back wait
// (<dir>/<name>.held): it belongs to that set and goes with it.
QString HeldDocumentsFolder(const QString& setFile);

// The client's DataDir()/local.db and the server's DataDir()/serverset.db,
// made from their scripts and seed files when missing.
bool EnsureLocalDb(QString* error = nullptr);
bool EnsureServerSetDb(QString* error = nullptr);
QString LocalDbPath();
QString ServerSetDbPath();

// The folder that holds schema/ and seed/. An empty text returns to
// DataDir().
void SetScriptDir(const QString& path);
QString ScriptDir();

// Builds the database of one kind ("business", "local" or "serverset") at
// path from ScriptDir()/schema/<kind>.sql and the seed files of
// ScriptDir()/seed/<kind>/, through a temporary file renamed into place.
// serverset also takes the "主表名"/"细表名" rows of every writeset file in
// seed/local/. business ends by raising every "标识" counter to the highest
// id of its table.
bool BuildDatabaseFile(const QString& kind, const QString& path, QString* error = nullptr);

// Runs a script of plain statements, each ending with ";" at the end of a
// line; lines starting with "--" are comments.
bool RunSqlScript(QSqlDatabase db, const QString& scriptPath, QString* error = nullptr);

// Loads one seed file (format in data/seed/README.md) into the table its
// name gives. A bad row fails the load with "<file>:<line>: <reason>".
bool LoadSeedFile(QSqlDatabase db, const QString& seedPath, QString* error = nullptr);

// Adds to an existing local database the shipped readset rows of every
// report (rname) it has no row of, so a local.db made by an older version
// learns the reports shipped since; reports already there are left as
// their users changed them. *added: the rows added.
bool AddMissingReadsetRows(QSqlDatabase db, int* added = nullptr, QString* error = nullptr);

// The table a seed file feeds: the part of the file name after the first
// "-" up to the next "-" or "." ("35-writeset-tables.tsv" -> "writeset").
QString SeedTableName(const QString& fileName);

// Every "标识" counter row of systemset becomes at least the highest id of
// its table.
bool RaiseCounters(QSqlDatabase& db, QString* error = nullptr);
