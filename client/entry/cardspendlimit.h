#pragma once
// How much a stored-value card may pay of a retail sale, without a window:
// no more than remains to be paid, so that the deal amount the spend lowers
// never falls below 0.
#include <QString>

namespace CardSpendLimit {

// What remains to be paid: the deal amount; one not set yet (0) is the
// lines' total less what this document's card spends took already.
double Remaining(double deal, double total, double spent);

// The refusal of a spend of amount (the text the card dialog answered)
// above what remains, to the cent; empty when the card may pay it.
QString Refusal(const QString& amount, double remaining);

} // namespace CardSpendLimit
