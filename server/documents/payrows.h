#pragma once
// Wage rows (pay): a month is one month whatever its spelling, a user kept
// to some departments reaches only their rows, and an employee's rows
// follow a change of the employee's name.
#include "session/methods.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace PayRows {

// The stored form of a year or month: the number without leading zeros
// ("03" and " 3" are "3"); a text that is no number is kept trimmed.
QString NumberText(const QString& text);

// The departments (pay.bm) the session's user reaches; empty: all of them
// (the super user, a user without a department scope).
QStringList Departments(Session& s);

// " and (bm=? or bm=?...)" for the departments, the values appended to
// binds; "" when they are all.
QString ScopeCondition(const QStringList& departments, QVariantList* binds);

// The rows of a year and month, compared as numbers: bind the year's and
// the month's CompareValue.
QString MonthCondition();
QVariant CompareValue(const QString& text);

// Rows kept with a month or year typed with leading zeros take the stored
// form. Answers the rows changed.
int NormalizeMonths(QSqlDatabase& db);

// NormalizeMonths in each set's file, in a transaction of its own; what
// fails is in *errors and is tried again at the next start.
void NormalizeSetFiles(const QStringList& paths, QStringList* errors);

// An employee renamed from oldName to newName: the wage rows under the old
// name follow.
void FollowRename(QSqlDatabase& db, const QString& oldName, const QString& newName);

} // namespace PayRows
