#pragma once
// What head office checks of a branch's documents before it takes them: the
// goods of their lines, which a branch package describes by number and
// name, and the stores they name, which tell whose documents they are.
#include "exchange.h"

#include <QHash>

// Branch export: folder/goods.db with the goods the lines already written
// to folder/detailcheck.db name and every goods item of the branch's own
// range (branchgoods.h), and the branch's mark of the goods it took
// in from head office beside its name in folder/systemset.db (written by
// the caller with the where answered by BranchSettingsWhere).
void ExportLineGoods(QSqlDatabase& db, const QString& folder);
QString BranchSettingsWhere(QVariantList* binds);
// Branch export: folder/store.db with the stores the branch made itself
// (a back room of its own), when it has any.
void ExportOwnStores(QSqlDatabase& db, const QString& folder);

// At head office: the package ids of the stores of a branch package that
// the branch made itself (not head office's store of that id, number and
// name, nor the store it named as its own).
QSet<qint64> BranchOwnStores(QSqlDatabase& db, PackageFile& stores, qint64 branch);
// At head office: the stores a branch package says the branch made itself,
// each known by (branch, its id there) and kept here as a store of its own,
// made by the record writer at its first package (told apart by the
// branch's name when another store here has its number or name) and renamed
// as the branch renames it; the map from the branch's ids to the ids here.
QHash<qint64, qint64> TakeBranchStores(Session& s, PackageFile& stores, qint64 branch);
// The map of the branch's own stores kept so far.
QHash<qint64, qint64> BranchStoresHere(QSqlDatabase& db, qint64 branch);
// Head office's export: the condition (on a column holding a store id) that
// leaves out the stores it keeps for the branches (every branch's back
// rooms stay that branch's: none goes to a branch as a store of head
// office's), and the selection of the rows that map them, which its
// settings file carries so that a branch reads head office's documents
// naming its own back room as naming it.
QString NotBranchesStores(const QString& column);
QString BranchStoresWhere(QVariantList* binds);
// A branch applying a head-office package: its own stores as head office
// keeps them, from head office's ids to its own.
QHash<qint64, qint64> OwnStoresAtHeadOffice(PackageFile& settings, qint64 branch);

// The branch documents of a package whose lines name goods that head office
// has not got, or holds as another product: by package document id, the
// line of the reply that names the document and the goods. Goods of the
// branch's own range (branch: the store it named) that the package carries
// are taken in before the documents and hold none.
QHash<qint64, QString> DocumentsOfOtherGoods(QSqlDatabase& db, PackageFile& headers, PackageFile& lines, PackageFile& goods,
                                             PackageFile& settings, qint64 branch);

// The refusal of a package whose own documents keep goods only in stores
// other than the branch it names and the stores it made itself (their
// package ids in own); empty when there is none.
QString OtherBranchRefusal(QSqlDatabase& db, PackageFile& headers, PackageFile& origins, qint64 branch, const QSet<qint64>& own);
