#pragma once
// A branch names the head-office store it is once. Everything the chain
// knows of it hangs on that store: head office files its documents, their
// copies' ties and its own records under it, and the branch's packages are
// taken only as that store's. So once the branch has exported under a store
// another store is
// refused in words before anything is written; naming the same store again,
// or a first store, is free.
#include <QSqlDatabase>
#include <QString>

// The refusal of the configuration row (mkey, name) set to value; empty
// when the row is not the branch's store or the change is free.
QString BranchStoreChangeRefusal(QSqlDatabase& db, const QString& mkey, const QString& name, const QString& value);

// Inside the caller's transaction, after the branch named store site
// (before its first export; previous: the store it had named, -1 for none):
// the goods it entered itself before, under ids of the shared space or of
// the store it had named, take ids of site's range, with their lines, stock
// rows, price memory and loans. Nothing of them has left the set yet, so no
// other site's record ever takes their id. The count moved.
int MoveOwnGoodsToSite(QSqlDatabase& db, qint64 previous, qint64 site);
