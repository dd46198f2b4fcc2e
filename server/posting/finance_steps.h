#pragma once
// Steps shared by the money documents: expenses, income, fund transfers,
// receipts and payments, fixed assets, deferred expenses, adjustments and
// vouchers. They move account subjects and counterpart balances only, never
// stock, and run inside the block's transaction like the other primitives.
#include "primitives.h"
#include "storage/directrow.h"

#include <QList>

inline const QString CounterpartMissingText = QStringLiteral("此往来客商尚未录入，请先录入再审核。");
inline const QString CounterpartUnitMissingText = QStringLiteral("此往来单位尚未录入，请先录入再审核。");
inline const QString PayingAccountText = QStringLiteral("请录入付款帐户。");
inline const QString ReceivingAccountText = QStringLiteral("请录入收款帐户。");

// The lines' total: je summed in line order.
long double LinesTotal(const QList<DirectRow>& lines);

// A document line's own subject: it moves when it exists, and its journal
// row is written with the line's subjectid (the row never names another
// subject). An audit has refused a line whose subject is not there before.
void PostLineSubject(PostingContext& ctx, qint64 subjectid, JournalColumn column, double amount);
// Posts every line's own subject (PostLineSubject) by its je in column;
// answers the lines' total.
long double PostLineSubjects(PostingContext& ctx, const QList<DirectRow>& lines, JournalColumn column);
// Reversal side: every line's own subject moves by sign × je, with no
// journal row; answers the lines' total.
long double MoveLineSubjects(PostingContext& ctx, const QList<DirectRow>& lines, int sign);

// The other side of a money document's lines, on a subject named by id (the
// header's account): moves with its journal row. A subject that is not
// there refuses the audit ("此科目尚未录入，请先录入再审核。"): the lines' side
// would be booked alone.
void PostAccountSubject(PostingContext& ctx, qint64 subjectid, JournalColumn column, double amount);
// The same for a system subject found by name; one the account set lacks
// refuses the audit naming it (MissingSystemSubjectText).
void PostSystemSubject(PostingContext& ctx, const QString& name, JournalColumn column, double amount);
QString MissingSystemSubjectText(const QString& name);

// Refuses a header without counterpart ("请录入往来客商。") and one whose
// counterpart row is gone (missingText).
void RequireCounterpart(PostingContext& ctx, const QString& missingText);
// Refuses when the header's counterpart row is gone (a customerid of 0 too).
void RequireCounterpartRow(PostingContext& ctx, const QString& missingText);

// Moves the header counterpart's balance by sign × amount as payable (a
// supplier's yfmoney grows, a customer's ysmoney falls by it) and a
// customer's xfmoney by spending. Answers the counterpart's kind; a row of
// another class keeps its balances.
CounterpartKind ShiftHeaderCounterpart(PostingContext& ctx, double payableDelta, double spending = 0);
// Audit side: the shift above for payableDelta = sign × amount, and the
// header records amount (with its own sign) in increase or decrease as the
// counterpart's own balance rose or fell.
void MoveHeaderCounterpart(PostingContext& ctx, int sign, double amount, double spending = 0);
