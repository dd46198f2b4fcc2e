#pragma once
#include "browser/stringgrid.h"

#include <QList>
#include <QString>

// The totals of a report: sums of its columns as status-bar panels, and the
// cells the totals step writes back (matrix totals, outstanding order
// quantities, sales and margin shares). Never reaches the server.
namespace ReportTotals {

struct Panel {
    QString text;
    int width = -1; // -1: the bar's default panel width
    bool operator==(const Panel&) const = default;
};

struct Bars {
    bool touches1 = false; // the branch rewrites StatusBar1
    QList<Panel> bar1;
    bool touches2 = false;
    QList<Panel> bar2;
};

// w1, w2: the widths of the two bars. A summed cell that is neither empty,
// nor "...", nor a number throws std::runtime_error before any bar is
// touched.
Bars Compute(StringMatrix& m, const QString& report, bool canSeeCost, int w1, int w2);

} // namespace ReportTotals
