#pragma once
// What a document window loaded, sent with its saves: the ids of the stored
// draft's lines, read before its header, so that a save over a draft
// another clerk saved since is refused; and, for a retail document, what
// the header's customer fields held before the clerk typed (as loaded, as
// last saved, or as taken from the customer picked), so that the sale gives
// the customer only what the clerk changed. Kept per window.
#include <QHash>
#include <QString>

class TFwcheck;

namespace LoadedDraft {

// The ids of the draft's lines as stored now become what the window holds.
void ReadLineIds(TFwcheck& w, qint64 id);
// A new document: nothing loaded.
void Forget(TFwcheck& w);
// The customer fields' starting values: the header's as they are now, or
// the picked customer's.
void BaselineFromHeader(TFwcheck& w);
void BaselineFromCustomer(TFwcheck& w, const QHash<QString, QString>& customer);
// The items for the header text of a save, led by the item separator
// (empty when there are none).
QString Items(const TFwcheck& w);

} // namespace LoadedDraft
