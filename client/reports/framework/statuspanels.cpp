/*
 * Lays totals labels side by side inside a status bar, each at its own width from the left edge,
 * the last one optionally stretched to the right edge. SetPanels replaces labels and widths, then
 * places them; every resize places them again. The size hints report zero width, so the panels
 * never widen the bar. PanelsOf finds a bar's strip by object name or makes one.
 */
#include "statuspanels.h"

#include <QLabel>
#include <QStatusBar>

namespace {

const int kDefaultPanelWidth = 50; // a status bar's panel without a width of its own

} // namespace

StatusPanels::StatusPanels(QStatusBar* bar) : QWidget(bar)
{
    setObjectName(QStringLiteral("panels"));
    // Ignored: the bar gives the panels what it has and asks nothing of the
    // window for them.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addWidget(this, 1);
}

void StatusPanels::SetPanels(const QList<Panel>& panels, bool lastFills)
{
    // Earlier labels are deleted here, so pointers from Labels() do not outlive this call.
    qDeleteAll(m_labels);
    m_labels.clear();
    m_widths.clear();
    m_lastFills = lastFills;
    for (const Panel& p : panels) {
        auto* label = new QLabel(p.text, this);
        label->setObjectName(QStringLiteral("panel"));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        m_labels.append(label);
        // Only a negative width falls back to 50; zero is kept.
        m_widths.append(p.width >= 0 ? p.width : kDefaultPanelWidth);
    }
    Place();
    for (QLabel* label : m_labels)
        label->show();
    updateGeometry();
}

QStringList StatusPanels::Texts() const
{
    QStringList texts;
    for (const QLabel* l : m_labels)
        texts << l->text();
    return texts;
}

QSize StatusPanels::sizeHint() const
{
    // At least one text line plus 4, grown to the tallest label.
    int height = fontMetrics().height() + 4;
    for (const QLabel* l : m_labels)
        height = qMax(height, l->sizeHint().height());
    return { 0, height };
}

QSize StatusPanels::minimumSizeHint() const { return { 0, sizeHint().height() }; }

void StatusPanels::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Place();
}

void StatusPanels::Place()
{
    int x = 0;
    for (int i = 0; i < m_labels.size(); ++i) {
        const bool last = i == m_labels.size() - 1;
        // The filling panel never shrinks below its own width: with x=300, strip width 400 and
        // panel width 60, it gets 100.
        const int w = last && m_lastFills ? qMax(m_widths[i], width() - x) : m_widths[i];
        m_labels[i]->setGeometry(x, 0, w, height());
        x += w;
    }
}

StatusPanels* PanelsOf(QStatusBar* bar)
{
    // Matches the object name the constructor sets, among direct children only.
    if (auto* panels = bar->findChild<StatusPanels*>(QStringLiteral("panels"), Qt::FindDirectChildrenOnly))
        return panels;
    return new StatusPanels(bar);
}
