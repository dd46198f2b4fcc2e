#pragma once
// What a report charts (label field, value field, titles) and the runner
// that shows the chart window; plain data and a replaceable seam.
#include <QString>
#include <functional>
#include <optional>
#include <utility>

struct ChartRequest;
class QWidget;

namespace ResultChart {

struct Spec {
    QString labelField;
    QString valueField;
    QString title;  // the chart's
    QString series; // the one series'
};
// The chart of a report; nothing for a report without one.
std::optional<Spec> SpecOf(const QString& report);

// Shows the chart window for a request (modal). Tests put a stand-in in its
// place; Set* answers the previous runner, an empty one restores the window.
using Runner = std::function<void(const ChartRequest& request, QWidget* parent)>;
Runner SetRunner(Runner runner);
void Run(const ChartRequest& request, QWidget* parent);

// The columns of the current row shown selected: from the left-most visible
// scrollable column over the fully visible ones, to the last column when
// all but one fit. first and last inclusive.
std::pair<int, int> HighlightColumns(int leftVisible, int fullyVisible, int colCount);

} // namespace ResultChart
