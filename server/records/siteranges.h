#pragma once
// The rules of the chain's identity, in one place.
//
// Who a site is. A chain is one head office and its branches, each an
// account set of its own. Head office is site 0. A branch is known to the
// chain by two things: the head-office store it names as its own (its
// documents are filed under that store, maintenance/chainidentity.h), and
// its site number (本分店标识段), which gives the ids of the records it makes.
// The store is a clerk's choice and may be corrected; the site number is
// the set's own and never follows the store.
//
// Where an id comes from. Ids below kRangesFrom are head office's, and those
// of any set not yet known as a branch. A set is a branch once it names its
// store or applies a head-office package; from then on every goods item,
// employee, store and subject (an expense type, say) it makes takes an id
// of its own range, kRangesFrom +
// number × kRangeSize up to kRangeSize - 1 above that, where number is its
// site number: the same record has the same id at every site of the chain,
// and no two sites give one id to two records. The highest id of a range
// stays below 2^31 (clients hold ids as int).
//
// How a branch gets its site number. The first time a branch needs one (its
// first record, the store it names, its first head-office package, its
// first export) it draws one at random among 1 … 999, passing over the ids
// of every store it knows (a branch of an older version counts in the
// range of its store, see below) and every number it knows a branch sends
// under (head office's packages list them, and a set made from head
// office's backup holds head office's own list); it keeps it, and its
// restores keep it.
// What it made before it was known as a branch (ids of the shared range,
// above head office's marks) moves into its range when it names its store,
// before anything of it has left the set. Its packages carry the number;
// head office keeps it per branch when it first takes one in, and refuses in
// words a package of another branch that arrives with a number a branch
// already sends under (two branches made from one backup at the same
// moment, or a number drawn twice): the refused branch takes a new number
// when it applies head office's next package, which lists the numbers
// head office holds, and sends again (nothing of it was taken in, so
// nothing of it is known anywhere under the old number).
//
// How an existing chain moves over. A branch that counted in the range of
// its store before site numbers were kept (a counter of its own records
// already in that range, or a package already sent under that store) takes
// its store as its number, and head office takes a branch's store as its
// number while its packages carry none: nothing is renumbered anywhere.
//
// Correcting the store. Since ids do not follow the store, a branch that
// named a store another branch already exports under (head office refuses
// its packages, and its own window refuses the pick once head office's
// package says so) names its own store and exports again; it may do so
// after exporting as long as head office has not taken it in under the
// store it named. Once head office has, head office moves it
// (exchange/storemove.h, in its import window): everything it took in
// under the wrong store goes under the right one, which no branch sends
// under yet and no document at head office names (opening stock there
// stays head office's); a store of a year head office closed with the
// branch's documents in it, a branch's own back room, or a store no branch
// was taken in under is refused in words. What head office made itself
// naming the wrong store stays there. The branch learns it from head
// office's next package, which keeps its key under the new store: on
// applying it the branch names that store and moves its own documents and
// their stock there; a package it made before is refused in words, and the
// branch whose store it is is taken in under it as a new branch.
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

// Goods, their stock rows, employees, stores and subjects (expense types,
// bank accounts and every other subject a site adds), in any case.
bool IsRanged(const QString& table);

struct Range {
    qint64 low = 0;  // the first id of the range
    qint64 high = 0; // its last id
    bool Holds(qint64 id) const { return id >= low && id <= high; }
};
// The shared range (ids 0 … kRangesFrom - 1).
constexpr Range kShared { 0, kRangesFrom - 1 };
// The range of a site number (0 … 999).
Range OfSite(qint64 site);
constexpr qint64 kSiteNumbers = 1000;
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

// The site number of this set as kept, or as an older branch counts (its
// store); -1 for a set that has none yet (head office, or a branch that
// has made nothing of its own range yet). Reads only.
qint64 KeptSite(QSqlDatabase& db);
// Inside the caller's transaction: the site number of a branch, drawn and
// kept when it has none; -1 for a set that is no branch.
qint64 OwnSite(QSqlDatabase& db);
// Head office: the site number a branch (by its store) sends under, as its
// packages said; its store while none is kept.
qint64 SiteOfBranch(QSqlDatabase& db, qint64 branch);
// Head office: the branch (its store) that sends under a site number; the
// number itself when no branch is kept with it.
qint64 BranchOfSite(QSqlDatabase& db, qint64 site);

// Inside the caller's transaction: the counters of the ranged tables of the
// set move into the range of site (to its first id - 1 when they stand
// outside it, or to the highest id the table holds in it). A set of no site
// (site < 0) keeps its counters.
void TakeSite(QSqlDatabase& db, qint64 site);
} // namespace siteranges
