#pragma once
// The stocktaking sheet (storegoods.pdnumber, pdmoney: the book figure the
// count is compared with) and the gain and loss drafts made from it. A
// draft takes its rows' counts as their book figure, so that pressing again
// does not draft a difference twice; a draft that is deleted, or a document
// of it that is reversed, books nothing, so its difference goes back onto
// the sheet (where the sheet still holds the count it took).
#include <QSqlDatabase>
#include <QString>

namespace StocktakeSheet {

// The note a gain or loss draft made from the sheet carries.
inline const QString DraftNote = QStringLiteral("自动盘盈盘亏生成。");

// Puts the difference of document docId back on the sheet when it is a gain
// (报溢单) or loss (报损单) made from it; does nothing for any other. Runs in
// the caller's transaction.
void PutBackDifference(QSqlDatabase& db, qint64 docId);

} // namespace StocktakeSheet
