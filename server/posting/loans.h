#pragma once
#include "Uposting.h"

#include <QStringList>
#include <optional>

// Loans of goods: one goodsinout row per counterpart and goods item, holding
// what was lent out to it (jcnumber, jcmoney) and what was borrowed in from
// it (jjnumber, jjmoney). The lending and borrowing blocks read and write a
// line's row inside their transaction, so two lines of one goods item see
// each other's moves.

struct LoanRow {
    qint64 id = 0;
    double jcnumber = 0;
    double jcmoney = 0;
    double jjnumber = 0;
    double jjmoney = 0;
};

// The document kinds that move what was lent out (借出单, 借出还回单,
// 借转销售单) and what was borrowed in (借进单, 借进还出单, 借进转进货单):
// their lines record the move in zjnumber/zjmoney and jsnumber/jsmoney.
// The year end opens the loan rows by them.
const QStringList& LendingKinds();
const QStringList& BorrowingKinds();

// One side of a loan row: what was lent out or what was borrowed in.
struct LoanSide {
    double LoanRow::*number;
    double LoanRow::*money;
};
inline constexpr LoanSide LentSide { &LoanRow::jcnumber, &LoanRow::jcmoney };
inline constexpr LoanSide BorrowedSide { &LoanRow::jjnumber, &LoanRow::jjmoney };

// The loan row of the counterpart and goods item (the first by id).
std::optional<LoanRow> FindLoanRow(PostingContext& ctx, qint64 customerid, qint64 goodsid);
// Writes the row's four balances.
void SaveLoanRow(PostingContext& ctx, const LoanRow& row);
// A new row with its id from the counter; the side not given stays at 0.
LoanRow AddLoanRow(PostingContext& ctx, qint64 customerid, qint64 goodsid, const LoanRow& balances);

// Moves the side of the row by a quantity and a value and writes it.
void MoveLoan(PostingContext& ctx, LoanRow& row, LoanSide side, double number, double money);
// Adds to the side of the counterpart's row for the goods; a new row when
// there is none.
void AddToLoan(PostingContext& ctx, qint64 customerid, qint64 goodsid, LoanSide side, double number, double money);
// A reversal's move of the side: a row that is gone is passed over.
void MoveLoanIfThere(PostingContext& ctx, qint64 customerid, qint64 goodsid, LoanSide side, double number, double money);
// A reversal's take-back of what its audit put on the side: refuses with
// LoanShortReply(tail) when the row holds less than number now (its goods
// since returned or settled), so a loan never goes below 0; a row that is
// gone is passed over.
void TakeBackLoan(PostingContext& ctx, qint64 customerid, qint64 goodsid, LoanSide side, double number, double money, const QString& tail);
// The row that is to give up number from its side; refuses with
// LoanShortReply(tail) when the row cannot.
LoanRow RequireLoan(PostingContext& ctx, qint64 customerid, qint64 goodsid, LoanSide side, double number, const QString& tail);
// Settles number out of the side at the side's average value and writes the
// row; the last unit settled takes what is left of the value. Answers the
// value settled.
double SettleFromLoan(PostingContext& ctx, LoanRow& row, LoanSide side, double number);

// The refusal when a line asks for more than the counterpart's loan row holds:
// the counterpart's and the goods' names on lines of their own, then tail.
QString LoanShortReply(PostingContext& ctx, qint64 customerid, qint64 goodsid, const QString& tail);

// True when the row cannot give up this quantity: there is no row, nothing
// is on it, or less than asked.
inline bool LoanTooShort(const std::optional<LoanRow>& row, double onLoan, double number)
{
    return !row || onLoan == 0 || onLoan < number;
}
