#pragma once
// Wage months as the salary command reads them: a month is one month
// whatever its spelling, and a user kept to some departments counts only
// those departments' rows.
#include <QString>

// The stored form of a year or month: "03" is "3"; no number stays as typed.
QString PayNumberText(const QString& text);

// The wage rows of a year and month that the operator's departments reach
// (every row for the super user or a user without a department scope).
qint64 PayRowsInScope(const QString& year, const QString& month, const QString& operatorName);
