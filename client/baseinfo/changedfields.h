#pragma once
// What a record editor opened for a change sends: only the fields its
// clerk changed, each with the value it was loaded with, so that the server
// keeps what other clerks saved in the other fields and refuses the save
// when one of these was changed meanwhile.
#include "entry/docsave.h"

#include <QHash>
#include <QSet>
#include <QString>

namespace BaseInfo {

// The fields of the buffer against the values it was loaded with
// (lower-case field -> text): those that still hold them (lower-case names;
// numbers compared as numbers), and for every other loaded field not left
// out the item LoadedValues::ItemName = its loaded value, each led by the
// item separator, to be sent after the record text.
struct ChangedFields {
    QSet<QString> unchanged;
    QString loadedItems;
};
ChangedFields FieldsChangedSinceLoad(const DocSave::RecordBuffer& buffer, const QHash<QString, QString>& loaded,
                                     const QSet<QString>& leftOut);

} // namespace BaseInfo
