#include "Uquery.h"

#include "reports/framework/reporttotals.h"

#include <QLabel>
#include <QStatusBar>

namespace {

// The panels of a bar: every earlier one removed, the new ones appended.
void ShowPanels(QStatusBar* bar, const QList<ReportTotals::Panel>& panels)
{
    for (QLabel* old : bar->findChildren<QLabel*>(QStringLiteral("panel"))) {
        bar->removeWidget(old);
        delete old;
    }
    for (int i = 0; i < panels.size(); ++i) {
        const ReportTotals::Panel& p = panels[i];
        auto* label = new QLabel(p.text, bar);
        label->setObjectName(QStringLiteral("panel"));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        // The last panel reaches to the bar's right edge, as status bars do.
        const bool last = i == panels.size() - 1;
        if (last)
            label->setMinimumWidth(p.width >= 0 ? p.width : 50);
        else
            label->setFixedWidth(p.width >= 0 ? p.width : 50); // 50: the bar's default panel width
        bar->addWidget(label, last ? 1 : 0);
        label->show();
    }
}

} // namespace

void TFquery::ShowReportTotals()
{
    StringGrid1->GridModel()->BeginReset();
    ReportTotals::Bars bars;
    try {
        bars = ReportTotals::Compute(Grid(), ReportName, CanSeeCost, StatusBar1->width(), StatusBar2->width());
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
