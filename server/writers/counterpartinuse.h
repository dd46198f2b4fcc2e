#pragma once
// Counterparts named by documents stay what they are: a receipt, a sale or a
// statement reads the counterpart by its id, so one named by a document or a
// draft (as the counterpart or as a sale's introducer) is not deleted, and a
// member who holds points, a card or prescriptions is not deleted with them.
// Nor does a counterpart cross between the customers' roots and the
// suppliers' while it holds a balance or a standing document: its balance
// would then be read on the other side of the books.
#include <QSqlDatabase>
#include <QString>

// The refusal of deleting the counterpart; empty when nothing holds it.
// Read inside the caller's transaction.
QString CounterpartDeleteRefusal(QSqlDatabase& db, qint64 customerId);

// The refusal of moving the counterpart from oldClass to newClass; empty
// when the move stays on its side or nothing holds it there.
QString CounterpartClassChangeRefusal(QSqlDatabase& db, qint64 customerId, const QString& oldClass, const QString& newClass);

// The refusal of a counterpart class under none of the roots the books know
// (the retail and wholesale customers', the suppliers'): posting would book
// its receivable or payable without moving any balance. wname is the
// editor's kind, whose words the refusal uses; an empty class is left alone.
QString CounterpartRootRefusal(const QString& wname, const QString& newClass);
