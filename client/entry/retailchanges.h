#pragma once
#include <QString>

class ClientDataSet;

namespace RetailChanges {

// The purchase audit copies each line's 零售价 into its goods. Answers the
// question that names every goods item whose retail price the audit of
// purchase `docId` would change (old → new), or an empty text when it changes
// none (another type of document, or lines that keep the goods' prices).
QString Question(ClientDataSet& ds, const QString& docType, qint64 docId);

} // namespace RetailChanges
