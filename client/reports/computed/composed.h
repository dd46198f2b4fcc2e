#pragma once
#include "reports/computed/computedrun.h"

// What the account receipts, the sales statistics and the employee
// receivables compose alike.

// LastWhere := the statement; then the first "分组" row of the report (and
// its first "排序" row when withOrder), LastWhere := the statement again.
void FinishComposed(ComputedRun& run, QString& statement, bool withOrder);

// The boxes of the per-person statistics: a ticked check box widens the
// type group (opened by every check-box row first when typeGroup) or makes
// one of its own; a ticked radio button adds efname = its stored value. The
// states go back to etname.
ComputedRun::BoxRule PersonBoxes(ComputedRun& run, bool typeGroup);

// The per-person reports: the header, the select with the report's
// tables, the conditions, ClassFilter and the "分组" row; the server's rows.
const Wire::RowSet& FetchPerPerson(ComputedRun& run, const QString& select, const ComputedRun::BoxRule& boxes);

// True when every field of the first row is NULL or empty (an aggregate
// without groups), or there is no row.
bool NothingFetched(const Wire::RowSet& rows);
