#pragma once
// The reply of shcheck when the document was posted: "true", or "true|"
// followed by what the clerk must be told about it (a reversal that gave a
// card its spend back, say), the notes one to a line. Any other reply means
// nothing was posted.
#include <QString>
#include <QStringList>

namespace PostingReplyText {

QString Posted(const QStringList& notes = {});

// True when the reply says the document was posted; *notes gets what it
// tells besides ("" for a plain "true").
bool IsPosted(const QString& reply, QString* notes = nullptr);

} // namespace PostingReplyText
