#pragma once
#include "browser/stringgrid.h"

// Rows taken out of a report's grid without a new query: a deleted record
// or customers hidden from the list. Widget-free.
namespace RowMoves {

// Takes the data rows first to last out of the grid: the rows below move
// up, each moved row gets its new number in the column captioned "行号"
// (never in a column that holds data, such as a customer id), and the rows
// left over at the end are emptied. Nothing when first or last has no key.
void RemoveRows(StringMatrix& m, int first, int last);

// The grid after the record of row start was deleted.
inline void CloseGridGap(StringMatrix& m, int start) { RemoveRows(m, start, start); }

} // namespace RowMoves
