#pragma once
// A receipt or a payment may name the one document it settles (ysdjid): a
// sale or purchase of its own counterpart. Settling a document of another
// counterpart would mark that one paid while this one's balance moves, and
// settling a draft or a reversed document would be lost or undone by its
// audit or reversal. Receipts and payments therefore settle only audited,
// standing documents of their counterpart, as the choosers of the entry
// window list them.
#include <QSqlDatabase>
#include <QString>

// True for the document types that settle another document.
bool IsSettlementType(const QString& djtype);

// The refusal of a settlement of counterpart customerid (0: none chosen
// yet) that settles the document settledId: a document of another
// counterpart, and with audited also one that is not audited or was
// reversed. Empty when it may settle it, or when it settles nothing or a
// document that is not there.
QString SettledDocumentRefusal(QSqlDatabase& db, qint64 customerid, qint64 settledId, bool audited);

// The document writer's refusal of the settlement docId it has just written
// in its transaction: a settled document of another counterpart. A draft
// may settle a document that is still a draft; its audit waits for that
// one's.
QString SettlementWriterRefusal(QSqlDatabase& db, qint64 docId);
