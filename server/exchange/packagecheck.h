#pragma once
// What an import reads is checked whole before it writes anything: a
// package, a backup's tables or an older installation's data is taken
// whole or refused, and the refusal names the file and the rows.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The largest id any table holds (the largest integer a number of the
// client keeps exactly).
constexpr qint64 kLargestId = (qint64(1) << 53) - 1;

// How strictly the ids of a table are checked.
enum class IdRule {
    Positive, // present, from 1 to kLargestId, each once
    Present,  // present and each once
    Older,    // present and each once, of any value (an older installation's
              // table copied whole keeps its rows as they are)
    OlderFromOne, // present, above 0 and each once (an older installation's
                  // table copied by ranges of ids from 1 takes no other row)
};

// The faults of the rows of a table attached under alias (named source
// there), against the business table of that name here: a value of a
// number column that is no number, and, where the table is keyed by id, a
// row without an id, an id out of range, one held by two rows (naming
// the rows that hold it). At most
// kRefusalNamesAtMost faults are named, each as "文件“<file>”第<n>行…".
QStringList RowFaults(QSqlDatabase& db, const QString& alias, const QString& source, const QString& table, const QString& file, IdRule ids);

// The database files of a folder that are no sealed files: a link, or a
// file with SQLite's log, journal or shared memory beside it (read with it,
// its content would be what the log says, not what was written and
// sealed). The faults as lines naming them.
QStringList UnsealedFiles(const QString& folder);

// The refusal of a package in folder with such files; empty when none.
QString UnsealedPackageFiles(const QString& folder);

// The whole package in intemp, before the import writes: every table file
// by RowFaults, the stock rows naming goods and stores that are in the
// package or here, the documents naming customers the package carries, the
// category trees with content, and the files an import reads whole within
// its memory bound. The refusal ("没有导入任何数据：…"), empty when sound.
QString PackageFaults(QSqlDatabase& db, const QString& folder);

// The refusal of faults with a lead and what to do; empty without faults.
QString FaultRefusal(const QString& lead, const QStringList& faults, const QString& todo);
