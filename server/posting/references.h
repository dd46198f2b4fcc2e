#pragma once
#include "Uposting.h"
#include "storage/directrow.h"

#include <QList>

// The refusals of an audit that come before anything moves: a document that
// names a store, counterpart, subject, goods item or employee that is not
// there, pays a negative amount where its books have no side for it, or
// spends more from cards than its deal (documents/docreferences.h); a line that
// books goods lent or borrowed with no loan moving, or a receivable or
// payable with no counterpart's balance moving, moves goods against its kind
// or an amount on no quantity; a voucher that does not balance, a receipt
// or payment of nothing (records/doclinerules.h). A document
// stored before the writer refused such documents still meets them here.
// Run inside the block's transaction.
void RefuseUnbookableDocument(PostingContext& ctx);

// The lines of a money document each name their subject: a line without one
// is refused with the document's text for a missing line (the subjects its
// lines name: "请录入费用项目。", "请录入收款帐户。", …).
void RequireLineSubjects(const QList<DirectRow>& lines, const QString& noSubjectText);

inline const QString MissingSubjectText = QStringLiteral("此科目尚未录入，请先录入再审核。");
