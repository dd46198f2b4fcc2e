#pragma once
// How the audit of a delivery spreads a line the clerk typed over the lines
// of its order: see FillOrderLines.
#include "Uposting.h"

// Before an audit reads the delivery's lines: each line that names no line
// of the order (typed by hand, the order named by its number) is given the
// order's first line of its goods that still waits for some, only up to
// what that line still owes; the rest goes to the next such line, the line
// being cut into one line per order line it fills (the quantity, amount,
// points and tax shared out as the quantity is). What is more than every
// line of the goods still owes stays on the last one filled. A line whose
// goods owe nothing is left as it is (the audit counts it on the goods'
// first line, or nowhere). Each line then names the one order line it
// counts on, so its reversal takes back exactly there.
void FillOrderLines(PostingContext& ctx, qint64 orderId);
