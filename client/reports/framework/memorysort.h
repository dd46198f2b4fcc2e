#pragma once
// A ranking's result sorted in memory exactly as staging it in a table and
// selecting it back with its order clause sorts it: each value takes the
// affinity of its staged column (an integer of a REAL column reads back as
// a real, an integral real of an INTEGER column as an integer, NaN as
// NULL), and the rows sort stably, as SQLite's sorter keeps rows of equal
// keys in table order, NULL before numbers before text (by its UTF-8 bytes)
// before blobs. Only an order clause of plain column names, each ascending
// or descending, and values their column keeps as they are or converts as
// above; for anything else nothing, and the caller stages the rows.
#include "wire.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace MemorySort {

// The value as a staged column of that type gives it back (NULL as an
// invalid QVariant); false when staging would change it in a way not
// followed here.
bool AsStaged(QVariant& v, Wire::ColumnType type);

// names: the staged name of each column (duplicates renamed).
std::optional<Wire::RowSet> Sorted(const Wire::RowSet& rows, const QStringList& names, const QString& order);

} // namespace MemorySort
