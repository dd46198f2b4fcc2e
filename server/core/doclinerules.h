#pragma once
// What the lines of a document may carry for the books to take them.
// - The value of goods is booked only where goods move: "库存商品" with the
//   stock rows, "借出商品" and "借进商品" with the goods lent out and borrowed
//   in. A money line (or the header's account) that names one of them would
//   move it with no goods behind it.
// - A goods line moves its goods the way its kind moves them: into or out of
//   a store, onto or off a loan. Returns carry the returned quantity as a
//   negative number; every other kind as a positive one. A line that moves
//   the other way would take goods from a store (or a loan) that no check
//   was written for, so no kind takes one.
// - A line whose amount the books take as the value of what it moves
//   (purchases, sales, returns, price-change transfers, the settlement of a
//   loan) moves it with a quantity: an amount on no quantity would change a
//   value, or book a sale, with nothing behind it. Services keep no stock
//   and are not held to either rule; the cost adjustment's line of no
//   quantity sets a row's value on purpose.
// The document writer refuses such a document, and posting refuses to audit
// one that was stored all the same.
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

// Runs a select and answers its rows.
using RecordRows = std::function<QList<QSqlRecord>(const QString& sql, const QVariantList& values)>;

// The subjects only the movement of goods moves.
const QStringList& GoodsValueSubjects();

// The refusal of the first line of the stored document docId (its header in
// maincheck, its lines in detailcheck, in their stored order) or of its
// header that names one of subjects by name; empty when none does.
QString GoodsValueSubjectRefusal(const RecordRows& rows, qint64 docId, const QStringList& subjects);

// The refusal of the first goods line of the stored document docId that
// moves its goods against its kind, or an amount on no quantity; empty when
// every line may be posted.
QString GoodsQuantityRefusal(const RecordRows& rows, qint64 docId);
