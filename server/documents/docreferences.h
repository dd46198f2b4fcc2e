#pragma once
// The rows a document names by id, and the figures a document may not carry.
// The header names stores, counterparts, an account and, on a processing
// record, the employees who did the work; its lines name goods or subjects.
// A document that names a row that is not there, or pays a negative amount
// where nothing can book one, would put the books out of balance: the
// document writer refuses to store it and posting refuses to audit it.
#include <QSqlDatabase>
#include <QString>
#include <QHash>
#include <QVariantList>

#include "records/doclinerules.h"
#include <functional>
#include <optional>

enum class ReferenceKind { Store, Counterpart, Subject, Goods, Employee };

struct MissingReference {
    ReferenceKind kind = ReferenceKind::Store;
    QString column;
    qint64 id = 0;
};

// The value stored in a column of the document's header.
using HeaderValue = std::function<QVariant(const QString& column)>;
// True when the table has a row of that id.
using RowExists = std::function<bool(const QString& table, qint64 id)>;

// The first row that a stored document names and that does not exist:
// stores, counterparts and the account of its header (header), the
// employees of a processing record, then the goods and subjects of its
// lines (read with ReadRuledLines). An id of 0 names nothing; a value no id
// can equal names a row that is not there.
std::optional<MissingReference> FindMissingReference(const HeaderValue& header, const RowExists& exists, const QList<RuledLine>& lines);
// The header columns FindMissingReference reads.
const QStringList& HeaderReferenceColumns();

// The caption of the amount paid now (sfmoney) of a document type whose
// books cannot take it below 0 ("实收金额", "实付金额"); empty for the types
// that book a negative one, and for every type without such an amount.
QString NonNegativePaidCaption(const QString& djtype);
// The refusal of a negative paid amount: the caption + "不能为负数。".
QString NegativePaidText(const QString& caption);

// The refusal of a document whose stored-value card spends exceed the deal
// they were taken off: the moves of the card journal recorded for the
// stored document docId (what they took from cards less what they put back)
// lower its deal amount (deal, its cjmoney), so spends above the deal before
// them would leave a deal below 0 (a receivable of the customer's own, a
// discount above the sale). Empty when they do not, and for a card journal
// that records no documents. Whatever deal is stored, the spends never
// exceed what the document's lines come to: the customer's money beyond the
// goods would be booked nowhere.
QString CardSpendRefusal(QSqlDatabase& db, qint64 docId, double deal, double paid = 0);

// What the writer's check of a document read, handed to its audit in the
// same joined transaction (a document saved and audited at once) while no
// row changed since: its lines as ReadRuledLines reads them, whether each
// row it looked for is there ("table\nid"), and the name of the header's
// account.
struct CheckedDocument {
    QList<RuledLine> lines;
    QHash<QString, bool> found;
    QString accountName;
};
std::optional<CheckedDocument> CheckedBySave(const QSqlDatabase& db, qint64 docId);

// The document writer's refusal of a missing row.
QString WriterReferenceText(ReferenceKind kind);
// The document writer's refusal of the document docId it has just written
// in its transaction (header in maincheck, lines in detailcheck): the text
// for the first row it names that is not there, else for a line or totals
// the books cannot take (doclinerules.h), else for a negative paid amount; empty when
// the document may be stored.
QString WriterRefusal(QSqlDatabase& db, qint64 docId);
