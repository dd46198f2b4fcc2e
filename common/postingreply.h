#pragma once
// The reply of shcheck when the document was posted, and of the document
// writer's delete: "true", or "true|" followed by what the clerk must be
// told about it (a reversal or a deleted draft that gave a card its spend
// back, say), the notes one to a line. Any other reply means nothing was
// posted or deleted.
#include <QString>
#include <QStringList>

namespace PostingReplyText {

QString Posted(const QStringList& notes = {});

// True when the reply says the document was posted; *notes gets what it
// tells besides ("" for a plain "true").
bool IsPosted(const QString& reply, QString* notes = nullptr);

// The reply to an audit, reversal or delete of a document that is not there.
inline const QString MissingDocument = QStringLiteral("此单据不存在。");

} // namespace PostingReplyText

// The reply of writeshcheck, a document saved and audited in one call:
// "<id>|" followed by the audit's posted reply when both steps went
// through and were committed together; otherwise the words of the step
// that refused (the save's or the audit's, a question among them), and
// nothing of the call was written.
namespace SavedAndPostedText {

QString Reply(qint64 id, const QString& posted);

// True when the reply says the document was saved and posted: *id gets
// its id, *posted the audit's reply ("true" or "true|" and notes).
bool Read(const QString& reply, qint64* id, QString* posted = nullptr);

} // namespace SavedAndPostedText
