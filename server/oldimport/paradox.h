#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Paradox tables of an older installation, read through pxlib. Texts
// (alpha and memo fields) are GB18030 and arrive as UTF-8; a blank text is
// empty text, not NULL. Dates become "yyyy-MM-dd", times "hh:mm:ss",
// timestamps "yyyy-MM-dd hh:mm:ss", logicals "true"/"false", numbers stay
// numbers.

// The file of a folder whose name equals name without regard to case;
// empty when there is none.
QString FindFileNoCase(const QString& folder, const QString& name);

// Copies the Paradox table file (its memo file "<name>.mb" beside it read
// as well, found without regard to case) into a new table of db named
// table, with the field names as columns. Throws RecordError when the file
// cannot be read.
void CopyParadoxTable(const QString& paradoxFile, QSqlDatabase& db, const QString& table);

// A text file of the older installation (GB18030) as text.
QString ReadOldTextFile(const QString& path, bool* ok);
