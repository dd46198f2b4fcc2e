#pragma once
// What head office checks of a branch's documents before it takes them: the
// goods of their lines, which a branch package describes by number and
// name, and the stores they name, which tell whose documents they are.
#include "exchange.h"

#include <QHash>

// Branch export: folder/goods.db with the goods the lines already written
// to folder/detailcheck.db name, and the branch's mark of the goods it took
// in from head office beside its name in folder/systemset.db (written by
// the caller with the where answered by BranchSettingsWhere).
void ExportLineGoods(QSqlDatabase& db, const QString& folder);
QString BranchSettingsWhere(QVariantList* binds);

// The branch documents of a package whose lines name goods that head office
// has not got, or holds as another product: by package document id, the
// line of the reply that names the document and the goods.
QHash<qint64, QString> DocumentsOfOtherGoods(QSqlDatabase& db, PackageFile& headers, PackageFile& lines, PackageFile& goods,
                                             PackageFile& settings);

// The refusal of a package whose own documents keep goods only in stores
// other than the branch it names; empty when there is none.
QString OtherBranchRefusal(QSqlDatabase& db, PackageFile& headers, PackageFile& origins, qint64 branch);
