#pragma once
// The administration methods of the server: configuration, attendance
// export, backup, restore and the import of an older installation.
#include "core/methods.h"

QString xtpz(Session& s, const QStringList& args);        // pstring
QString dckqdata(Session& s, const QStringList& args);    // pstring: "|first|last"
QString backup(Session& s, const QStringList& args);      // (none)
QString restore(Session& s, const QStringList& args);     // pstring: source path
QString drbeforedata(Session& s, const QStringList& args); // pstring, backuptype

// The 22 tables of a backup, in write order.
const QStringList& BackupTables();
