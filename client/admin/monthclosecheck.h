#pragma once
#include <QString>

class ClientDataSet;

namespace MonthCloseCheck {

// A month closed on day `end` takes every document dated up to and including
// `end`: no draft of those days can be audited afterwards and no document of
// those days reversed. The notice the window shows says so.
QString Notice();
// The confirmation asked before closing the month from `from` to `end`.
QString Confirmation(const QString& end);
// What closing the month from `from` to `end` would leave behind: the drafts
// dated in it and the documents in it that took money from stored-value
// cards (they could no longer be reversed), one line each with a heading
// per group; empty when there is nothing to name.
QString LeftBehind(ClientDataSet& ds, const QString& from, const QString& end);

} // namespace MonthCloseCheck
