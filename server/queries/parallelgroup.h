#pragma once
// A large grouped select run as partial selects over key ranges of its first
// table on several readers of the same snapshot at once, its groups merged
// back into the rows and order the whole statement gives.
#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

namespace ParallelGroup {

struct Result {
    QSqlRecord record;          // the result columns as the whole statement types them
    QList<QVariantList> rows;   // in the statement's order
};

// Runs sql on the account set of session when it splits
// and its first table spans at least minimumRows rowids, on up to the
// processors this process may use (at most maximumParts). Answers false when
// it did not: the caller then runs the statement itself, which also reports
// any error the statement has.
bool Run(QSqlDatabase session, const QString& sql, Result* result, qint64 minimumRows = 50000,
         int maximumParts = 4);

// The statement run whole by SQLite on db, in the same form (for comparing
// the two). False, with the error, when it fails.
bool RunWhole(QSqlDatabase db, const QString& sql, Result* result, QString* error = nullptr);

// How many partial readers Run would use here.
int Parts(int maximumParts = 4);

} // namespace ParallelGroup
