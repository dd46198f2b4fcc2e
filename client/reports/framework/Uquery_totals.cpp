#include "Uquery.h"

#include "reports/framework/reporttotals.h"
#include "reports/framework/statuspanels.h"

#include <QStatusBar>

namespace {

// The panels of a bar, every earlier one replaced.
void ShowPanels(QStatusBar* bar, const QList<ReportTotals::Panel>& panels)
{
    QList<StatusPanels::Panel> shown;
    for (const ReportTotals::Panel& p : panels)
        shown.append({ p.text, p.width });
    PanelsOf(bar)->SetPanels(shown, true);
}

} // namespace

void TFquery::ShowReportTotals()
{
    StringGrid1->GridModel()->BeginReset();
    ReportTotals::Bars bars;
    try {
        // The bars span the window: their panels take their widths from
        // the window's, which they never widen.
        bars = ReportTotals::Compute(Grid(), ReportName, CanSeeCost, width(), width());
    } catch (...) {
        StringGrid1->GridModel()->EndReset();
        throw;
    }
    StringGrid1->GridModel()->EndReset();
    StringGrid1->ApplyLayout();
    if (bars.touches1)
        ShowPanels(StatusBar1, bars.bar1);
    if (bars.touches2)
        ShowPanels(StatusBar2, bars.bar2);
}
