#pragma once
#include <QString>

namespace ClosedMonth {

// What a reversal of document docId says before anything is asked when the
// document is dated before the open month (its month is closed): the
// server's refusal with what to do about it. Empty when its month is open.
QString ReversalRefusal(const QString& docId);

} // namespace ClosedMonth
