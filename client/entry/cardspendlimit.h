#pragma once
// How much a stored-value card may pay of a retail sale, without a window:
// no more than remains to be paid, so that the deal amount the spend lowers
// never falls below 0.
#include <QString>

namespace CardSpendLimit {

// What remains to be paid: the deal amount when one is set (a figure other
// than 0, or one the clerk typed or a card spend left: 0 then is paid in
// full); while none is set, the lines' total less what this document's
// card spends took already.
double Remaining(double deal, bool dealSet, double total, double spent);

// What a card may still pay: what remains of the deal, never more than the
// lines' total less the card spends (goodsLeft), less the cash the clerk
// typed as received; the save holds the document to the same.
double Payable(double remaining, double goodsLeft, double cash);

// The deal amount after a spend of amount from what remained, without the
// binary residue of the subtraction (no "-1.4210854715202e-14").
double After(double remaining, double amount);

// The refusal of a spend of amount (the text the card dialog answered)
// above what remains, to the cent; empty when the card may pay it.
QString Refusal(const QString& amount, double remaining);

} // namespace CardSpendLimit
