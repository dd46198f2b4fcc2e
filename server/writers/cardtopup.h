#pragma once
// The money a customer hands over for a card top-up made outside any
// document (the main window's top-up). It is booked when it is taken, in the
// caller's whole transaction: a 其它收入单 of the amount, the account
// (现金 unless the clerk names a bank account) debited and the income
// subject "储值卡充值收入" credited, audited by posting as any document is
// (its date in the open month, its books balanced). The card's journal row names that
// document, so giving the top-up back is the document's reversal, which also
// takes the amount off the card. A top-up made from a 其它收入单 window is
// booked by that document's own lines and audit instead.
#include <QSqlDatabase>
#include <QString>

struct Session;

namespace CardTopUp {

// The subject the top-ups are credited to; made under 其它收入合计 the first
// time a set needs it.
inline const QString IncomeSubject = QStringLiteral("储值卡充值收入");

// The leading item of a card text naming the receiving account by name:
// "account=<name>".
inline const QString AccountItem = QStringLiteral("account=");

// The receiving account by name: 现金 or a subject under 银行存款. 0 when
// there is none by that name.
qint64 ReceivingAccount(QSqlDatabase& db, const QString& name);

// Books amount received into account for the card numbered card, inside the
// caller's WholeTransaction; answers the document's id, or 0 with posting's
// refusal in *refusal (the caller rolls back). Throws on any other failure.
qint64 Book(Session& s, qint64 account, double amount, const QString& card, QString* refusal);

} // namespace CardTopUp
