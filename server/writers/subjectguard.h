#pragma once
// What the record editor may not do to a subject the books stand on.
// - A subject keeps the root of its class (资产类, 负债类, …) while it holds
//   an amount or the journal of a standing document names it: under another
//   root its balance would be read on the other side of the books, and the
//   trial balance would move by twice the amount with nothing posted.
// - A subject the journal of a standing document names is not deleted, even
//   when it stands at 0 (carried to the opening): that document's reversal
//   would find no subject to take its amount back from.
// Each answers the refusal, or empty when the change may be made.
#include <QSqlDatabase>
#include <QString>

// The subject id, as it is stored now, moving from oldClass to newClass;
// its opening amount qcmoney and its balance ljmoney.
QString SubjectClassChangeRefusal(QSqlDatabase& db, qint64 id, const QString& oldClass, const QString& newClass, double qcmoney, double ljmoney);
// The subject id, about to be deleted.
QString SubjectDeleteRefusal(QSqlDatabase& db, qint64 id);
