#pragma once
// What the lines of a document may carry for the books to take them.
// - The value of goods is booked only where goods move: "库存商品" with the
//   stock rows, "借出商品" and "借进商品" with the goods lent out and borrowed
//   in. A money line (or the header's account) that names one of them would
//   move it with no goods behind it.
// - "应收款" and "应付款" move only with a customer's or supplier's balance,
//   and posting moves them by name where it moves the balance: no document
//   moves a counterpart through its account or its lines, so a money line,
//   a voucher line or an account that names one would move it with no
//   balance behind it.
// - A voucher's debits equal its credits, and a receipt or payment takes
//   in or pays out more than nothing: their books have no other side.
// - A goods line moves its goods the way its kind moves them: into or out of
//   a store, onto or off a loan. Returns carry the returned quantity as a
//   negative number; every other kind as a positive one. A line that moves
//   the other way would take goods from a store (or a loan) that no check
//   was written for, so no kind takes one.
// - A line whose amount the books take as the value of what it moves
//   (purchases, sales, returns, price-change transfers, the settlement of a
//   loan) moves it with a quantity: an amount on no quantity would change a
//   value, or book a sale, with nothing behind it. Services keep no stock
//   and are not held to either rule, nor is the cost adjustment, which moves
//   no quantity: its line names the share of a row it values anew.
// The document writer refuses such a document, and posting refuses to audit
// one that was stored all the same.
#include "subjectclass.h"
#include "storage/directrow.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>

// Runs a select and answers its rows.
using RecordRows = std::function<QList<DirectRow>(const QString& sql, const QVariantList& values)>;

// What the rules read of a line.
struct RuledLine {
    double number = 0;
    double je = 0;
    double price = 0;
    double debit = 0;  // a voucher line's debit and credit
    double lender = 0;
    QString goodsName;
    QString goodsClass;
    QString subjectName; // empty when the line names no subject that is there
    // The goods and the subject as the line stores them, and whether a row
    // of that id is there.
    QVariant goodsid;
    bool goodsFound = false;
    QVariant subjectid;
    bool subjectFound = false;
    // The discount factor as stored: NULL (never typed) reads as 1, no
    // discount; a text that is no number as NaN.
    double zk = 1;
};

// The lines of the stored document docId in their stored order, read once.
QList<RuledLine> ReadRuledLines(const RecordRows& rows, qint64 docId);

// The refusal of the header's account (headerSubject, its name) or of the
// first line that names one of subjects; empty when none does.
QString GoodsValueSubjectRefusal(const QString& headerSubject, const QList<RuledLine>& lines, const QStringList& subjects);

// The refusal of the header's account (headerSubject) or of the first line
// that names "应收款" or "应付款"; empty when none does.
QString CounterpartSubjectRefusal(const QString& headerSubject, const QList<RuledLine>& lines);

// A money amount is a whole number of cents (what a double keeps of one).
bool WholeCents(double amount);

// The refusal of a money line (one that names a subject: a receipt's,
// an expense's, a voucher's) or of a goods line of a kind whose amount is
// the value of what it moves (a purchase's, a sale's, a return's) whose amount is not a whole number of cents, a
// fraction of a cent included; of a voucher (djtype "会计凭证") whose debits
// and credits differ, compared in cents, or both come to nothing, naming the
// two totals; of a receipt or payment whose lines come to 0 or less. Empty
// for every other document, and for a receipt or payment without lines (its
// posting asks for them).
QString DocumentTotalRefusal(const QString& djtype, const QList<RuledLine>& lines);

// The refusal of a header whose deal (成交金额) or amount paid (实收金额) is
// not a whole number of cents: the receivable and the cash take them.
QString HeaderMoneyRefusal(double deal, double paid);

// A stored discount factor: NULL or an empty text is none (1), a text that
// is no number NaN.
double StoredDiscount(const QVariant& stored);

// The kinds whose lines carry a discount factor (折扣): the selling kinds,
// their returns and their orders.
bool HasLineDiscount(const QString& djtype);

// The refusal of the first line of such a kind whose discount is not a
// factor in (0, 1] (0.85 for 八五折; 85 or 1.5 is no discount), naming the
// line and the field. Empty for every other document.
QString LineDiscountRefusal(const QString& djtype, const QList<RuledLine>& lines);

// The refusal of a 提现/存现/转帐单 line whose receiving account is the
// paying account of the header (headerSubjectId): money moved from an
// account to itself moves nothing. Empty for every other document.
QString SelfTransferRefusal(const QString& djtype, qint64 headerSubjectId, const QString& headerSubject, const QList<RuledLine>& lines);

// The refusal of the first goods line of a document of type djtype that
// moves its goods against its kind, an amount on no quantity, or a price
// below zero; empty when every line may be posted.
QString GoodsQuantityRefusal(const QString& djtype, const QList<RuledLine>& lines);
