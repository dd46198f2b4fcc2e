#pragma once
// A branch names the head-office store it is once. Everything the chain
// knows of its documents hangs on that store: head office files them and
// their copies' ties under it, and the branch's packages are taken only as
// that store's. So once head office has taken the branch in under a store
// another store is refused in words before anything is written; naming the
// same store again, or a first store, is free, and so is correcting a store
// head office's package says another branch exports under (head office took
// nothing of this branch in under it). A branch head office took in under
// the wrong store is moved by head office, and names its new store when it
// applies head office's next package (exchange/storemove.h). The ids of the
// branch's records never follow the store (siteranges.h).
#include <QSqlDatabase>
#include <QString>

// The refusal of the configuration row (mkey, name) set to value; empty
// when the row is not the branch's store or the change is free.
QString BranchStoreChangeRefusal(QSqlDatabase& db, const QString& mkey, const QString& name, const QString& value);

// Inside the caller's transaction, before the branch's store is written:
// the site number whose range the branch counts in. A number it keeps
// stays its own whatever store it names; a branch of an older version that
// has exported keeps its store's range as its number from now on; one that
// has not, counts in the range of the store it named until it names
// another (then -1 for a set of no range yet). A branch leaving a store
// head office's package says another set exports under forgets how far head
// office holds its documents (that was the other set's).
qint64 SiteBeforeStoreChange(QSqlDatabase& db);

// Inside the caller's transaction, after the branch named its store (before
// its first export; previous: SiteBeforeStoreChange): the goods it entered
// itself before, under ids of the shared space or of the range of the store
// an older version counted in, take ids of its own range, with their lines,
// stock rows, price memory and loans. Nothing of them has left the set yet,
// so no other site's record ever takes their id. A set that never took
// head office's records in (no head-office package, no mark of head
// office's backup) made every goods item it holds. The count moved.
int MoveOwnGoodsToSite(QSqlDatabase& db, qint64 previous);

// Inside the caller's transaction, after a head-office package was applied:
// a branch whose site number head office's package lists as another
// branch's, and that head office has not taken in, draws a new number and
// moves every goods item, store, employee and subject of the old number's range into
// the new one, with the documents, stock rows and rows naming them (nothing
// of them reached head office). The number it counts in.
qint64 DrawSiteAgain(QSqlDatabase& db);
