#pragma once
// The card text of the server method cardinout and the mark that ties a
// card move to the document a window is entering.
//
// A document window moves a card before its document is saved, so it has no
// document id to name yet. It names a mark of its own instead: a whole
// number below 0, led by "checkid=" as the text's first item. The server
// keeps the move under that mark, and the save that stores the document
// (its header text carries the mark as the item CardText::HeaderMarkItem)
// turns the mark into the document's id in the same transaction.
#include <QString>
#include <QStringList>

namespace CardText {

// The header text item of a document save that carries the window's mark.
inline const QString HeaderMarkItem = QStringLiteral("cardmark");

// "操作|卡号|金额|说明", led by "checkid=<mark>|" when mark is not 0.
QString Join(const QString& op, const QString& card, const QString& amount, const QString& note, qint64 mark = 0);

// Takes the leading mark item off the items of a card text. *mark: 0 when
// the text starts with its operation. False when the item is there but its
// value is not a whole number below 0.
bool TakeMark(QStringList& items, qint64* mark);

// The mark in a text, "" for none: false when it is not a whole number
// below 0.
bool ReadMark(const QString& text, qint64* mark);

} // namespace CardText
