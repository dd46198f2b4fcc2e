#pragma once
// The files and folders a client may name to the server's methods (restore,
// the import of an older installation): only those inside the server's own
// folders, its data folder, its backup folder "backup" and the exchange
// folders "intemp" and "outtemp", which lie side by side in the
// installation folder. A connection cannot make the server read or write
// anywhere else.
#include <QString>
#include <QStringList>

// The server's backup folder: "backup" beside the data folder, where the
// client's backups go when client and server share the machine.
QString ServerBackupFolder();

// The data, backup, intemp and outtemp folders.
QStringList ServerFolders();

// The full path of a file or folder a client named: a relative path is
// taken from the installation folder ("backup/backup20240301.bck",
// "intemp/older"), a full path as it is. Empty when nothing is there. A
// path outside the server's folders, or one that leads out of them through
// ".." or a link (its own, or that of a file directly inside the folder it
// names), throws MethodError with a text that says where files must lie.
QString ServerFolderPath(const QString& given);
