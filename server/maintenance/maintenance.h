#pragma once
// The administration methods of the server: configuration, attendance
// export, backup, restore and the import of an older installation.
#include "session/methods.h"

QString xtpz(Session& s, const QStringList& args);        // pstring
QString dckqdata(Session& s, const QStringList& args);    // pstring: "|first|last"
QString backup(Session& s, const QStringList& args);      // (none)
QString restore(Session& s, const QStringList& args);     // pstring: source path
QString drbeforedata(Session& s, const QStringList& args); // pstring, backuptype

// The tables of a backup, in write order; a backup made before holds the
// first 22 only.
const QStringList& BackupTables();

// The exchange between head office and branches: dcalldata and fdtozb write
// the head-office and the branch package into outtemp, dralldata and
// drfddata read them from intemp.
QString dcalldata(Session& s, const QStringList& args); // pstring: selection
QString fdtozb(Session& s, const QStringList& args);    // pstring: selection
QString dralldata(Session& s, const QStringList& args); // (none)
QString drfddata(Session& s, const QStringList& args);  // (none)
// Head office: a branch taken in under the wrong store goes under its own.
QString fdgck(Session& s, const QStringList& args); // pstring: store taken in under, pstring: its own store
