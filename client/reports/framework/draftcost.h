#pragma once
// The drafts report lists documents of every kind: the amount of a purchase
// draft is what its goods cost, and a user who may not see cost sees "..."
// there, as the drafts list shows it.
#include <QString>

namespace DraftCost {

// The select list of the drafts report with the purchase drafts' amount
// masked when the operator may not see cost; any other report's as it is.
QString Select(const QString& report, const QString& selectList);

} // namespace DraftCost
