#pragma once
#include <QString>

// The data folder: "data" beside the program's folder, so a program at
// PREFIX/bin/server reads PREFIX/data. Tests point it elsewhere with
// SetDataDir; an empty text returns to the default.
QString DataDir();
void SetDataDir(const QString& path);

// The folder that holds the program's folder (PREFIX above); the exchange
// folders outtemp and intemp sit there.
QString InstallDir();

// Waits until the file's (or folder's) contents are on the disk; false when
// it cannot be opened or the sync fails.
bool SyncToDisk(const QString& path);
