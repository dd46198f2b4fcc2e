#pragma once
#include "backupfile.h"

#include <QList>
#include <QString>

// Where backups go and what they hold. The folders "backup" (databases)
// and "peizhi" (local settings) sit beside the program folder.
QString BackupFolder();
QString SettingsBackupFolder();
// Makes both folders when missing.
void MakeBackupFolders();

// The archive names of a business date B for the set whose database is db.
// One archive per set and day: a file of the name that holds another set's
// database is kept, and the set's archive takes the database name too
// (backup/backupB_<db>.bck, backup/<set>B_<db>.bck). A set's name has "/"
// and "\\" made "_" and is cut to fit a file name.
QString ExitBackupPath(const QString& businessDate, const QString& db = QString());                          // backup/backupB.bck
QString ExitSetBackupPath(const QString& setName, const QString& businessDate, const QString& db = QString()); // backup/<set>B.bck
QString ExitSettingsBackupPath(const QString& businessDate);                  // peizhi/peizhiB.bck

// An account set registered with the installation's server.
struct BackupSet {
    QString name; // display name
    QString db;   // database name: DataDir()/<db>.db
};
// The sets of the server settings (serverset.db, group "帐套设置") in
// table order, read only; empty when the file is not there.
QList<BackupSet> RegisteredSets();

// Packs a consistent copy of DataDir()/<db>.db, stored as "<db>.db".
// Failures go to the archive's error event; no part of an archive stays.
bool BackupDatabase(TBackupFile& archive, const QString& db, const QString& archivePath);
// Packs a consistent copy of the local settings file, stored as "local.db".
bool BackupLocalSettings(TBackupFile& archive, const QString& archivePath);
