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
    for (const ReportTotals::Panel& p : panels) {
        auto* label = new QLabel(p.text, bar);
        label->setObjectName(QStringLiteral("panel"));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        if (p.width >= 0)
            label->setFixedWidth(p.width);
        else
            label->setFixedWidth(50); // the bar's default panel width
        bar->addWidget(label);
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
