#pragma once
#include <QHash>
#include <QString>

// What a window loaded, sent beside what it saves, so that the writer can
// tell inside its transaction whether the record or draft changed since:
// - the item "loaded:<column>" carries the value the column held when the
//   window loaded it (a record editor sends one for every field the clerk
//   changed; a retail document's header one for each customer field it
//   copies, as the window had it before the clerk typed);
// - the item "loadedlines" of a document header carries the ids of the
//   lines the window loaded, joined by ",". Every save of a draft writes its
//   lines anew under fresh ids, so these ids name the version it loaded.
// A text without these items (the exchange, older callers) is not checked.
namespace LoadedValues {

inline const QString Prefix = QStringLiteral("loaded:");
inline const QString LineIdsItem = QStringLiteral("loadedlines");

// What the writers answer when a save comes from a window that loaded an
// older version.
inline const QString DocumentChanged = QStringLiteral("此单据已被其他用户修改，请重新打开。");
inline const QString RecordChanged = QStringLiteral("此记录已被其他用户修改，请重新打开。");

inline QString ItemName(const QString& column) { return Prefix + column; }

struct Split {
    QString text;                  // the record text without the items below
    QHash<QString, QString> loaded; // lower-case column -> loaded value
    bool hasLineIds = false;
    QString lineIds;
};

// Takes the loaded items out of a record text.
Split Take(const QString& recordText);

} // namespace LoadedValues
