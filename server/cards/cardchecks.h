#pragma once
// What a card top-up or payment (cardinout) must be before anything moves,
// whichever client sends it: a user who holds the right of its window
// (储值卡充值权限, 储值卡消费权限), an amount of more than nothing in whole
// cents, and a day of the open month (a move dated before the month's
// start would be booked in a month already closed, where no reversal can
// reach it).
#include <QString>

struct Session;

namespace CardChecks {

// The refusal of a move (topUp: a top-up, else a payment) of amountText on
// the session's date; empty when it may be made. Throws FigureRangeError
// for an amount beyond what the books hold.
QString Refusal(Session& s, bool topUp, const QString& amountText);

} // namespace CardChecks
