#pragma once
// The totals of a detail: sums of the grid's texts as the user sees them,
// written as the panels of the window's status bar.
#include "browser/stringgrid.h"

#include <QList>
#include <QString>

namespace Detail {

struct TotalPanel {
    QString text;
    int width = 0;
    bool operator==(const TotalPanel&) const = default;
};

// The panels of the detail for a status bar width wide; none for a
// detail without totals. Throws std::invalid_argument naming the cell when
// a summed cell is not a number.
// costHidden: the operator may not see costs, so the cost totals show
// "..." even where no cell of theirs does (an empty ledger).
QList<TotalPanel> DetailTotals(const QString& detailName, const StringMatrix& m, int width, bool costHidden = false);

} // namespace Detail
