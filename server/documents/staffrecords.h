#pragma once
// What the record writer checks and carries along for staff records: an
// employee's sign-in card and number belong to one employee, a renamed
// employee's wage rows follow the name, a wage row keeps its year and
// month as numbers.
#include "records/Urecord.h"

#include <QString>

namespace StaffRecords {

// For "员工录入": the refusal when another employee (any id but id) holds
// the row's sign-in card or number, naming that employee; "" otherwise.
QString EmployeeHeldElsewhere(QSqlDatabase& db, const QString& wname, const RecordRow& row, qint64 id);

// For "工资录入": year and month in their stored form.
void NormalizePayRow(const QString& wname, RecordRow& row);

// For "员工录入" after a change of name: the wage rows follow.
void FollowEmployeeName(QSqlDatabase& db, const QString& wname, const QString& oldName, const RecordRow& row);

} // namespace StaffRecords
