#pragma once
#include <QHash>
#include <QSqlDatabase>
#include <QString>

class RecordRow;

// The writers' side of LoadedValues: whether what a window loaded is still
// what is stored. Read inside the writer's transaction.

// True when the stored value of the row's column is the loaded text: numbers
// compared as numbers, texts as the window received them. A column the table
// lacks counts as unchanged.
bool StillAsLoaded(const RecordRow& row, const QString& column, const QString& loaded);

// LoadedValues::RecordChanged when any of the loaded columns holds another
// value now; empty otherwise.
QString RecordChangedRefusal(const RecordRow& row, const QHash<QString, QString>& loaded);

// True when the draft's lines are no longer the ones whose ids the window
// loaded (lineIds: ids joined by ",", empty for a draft without lines).
bool DraftLinesChanged(QSqlDatabase& db, const QString& detailTable, qint64 checkid, const QString& lineIds);
