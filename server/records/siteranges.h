#pragma once
// Where a goods item, its stock rows, an employee or a store was made, told
// by its id alone. The rule of these ids lives here. (A branch's back room
// takes an id of its range, so head office's next store never takes the
// same id as a store the branch holds stock in.)
//
// Ids below kRangesFrom are head office's, and those of any set that has no
// range (a branch before it knows its site, or a record a branch made
// before ranges were kept). A branch that knows its site (the head-office
// store it named as its own) gives the ids of those tables from a range of
// its own, kRangesFrom + site × kRangeSize up to kRangeSize - 1 above that:
// the same goods item has the same id at every site of the chain, and no
// two sites ever give one id to two items. The highest id of a range stays
// below 2^31 for every store id under 1000.
//
// A set's range of a table is where its counter of that table stands: a
// counter below kRangesFrom - 1 counts in the shared range, one at or above
// it in the range its next id falls in. So a head office that holds a
// branch's goods never counts into that branch's range, and a branch
// counts on inside its own whatever other sites' ids it holds.
#include <QSqlDatabase>
#include <QString>

namespace siteranges {
constexpr qint64 kRangesFrom = 1000000000;
constexpr qint64 kRangeSize = 1000000;

// Goods, their stock rows, employees and stores (any case).
bool IsRanged(const QString& table);

struct Range {
    qint64 low = 0;  // the first id of the range
    qint64 high = 0; // its last id
    bool Holds(qint64 id) const { return id >= low && id <= high; }
};
// The shared range (ids 0 … kRangesFrom - 1).
constexpr Range kShared { 0, kRangesFrom - 1 };
// The range of a site (a store id of head office, 0 … 999).
Range OfSite(qint64 site);
// Stock rows never travel from a branch (head office's keep head office's
// ids; a branch's own, of its own stores and goods, stay at the branch),
// so a branch that knows its site numbers its own in one local space above
// every site's range: a store of its own holding 100,000 goods takes no id
// of its range. Every branch uses the same local space.
constexpr Range kLocalRows { kRangesFrom + 1000 * kRangeSize, 2147483647 };
// Where a site's new rows of a ranged table go: its range, or the local
// space for stock rows.
Range OfSiteFor(const QString& table, qint64 site);
// The range a counter standing at value counts in.
Range OfCounter(qint64 value);

// The refusal of a new record of a table whose range is used up.
QString FullRangeText(const QString& table, const Range& range);

// Inside the caller's transaction: the counters of the ranged tables of the
// set move into the range of site (to its first id - 1 when they stand
// outside it, or to the highest id the table holds in it). A set of no site
// (site < 0) keeps its counters.
void TakeSite(QSqlDatabase& db, qint64 site);
} // namespace siteranges
