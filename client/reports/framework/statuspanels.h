#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

class QLabel;
class QStatusBar;

// The totals panels of a status bar: laid side by side from the bar's left
// edge at the widths the report computed from the window's width, the last
// one reaching to the right edge. The panels never ask the bar for room: a
// panel that does not fit is cut at the bar's edge, so however wide the
// totals are, the window keeps its width.
class StatusPanels : public QWidget {
public:
    // Joins bar, taking all of its width.
    explicit StatusPanels(QStatusBar* bar);

    struct Panel {
        QString text;
        int width = -1; // -1: the default panel width
    };
    // Replaces the panels. lastFills: the last panel reaches to the bar's
    // right edge, as a status bar's last panel does.
    void SetPanels(const QList<Panel>& panels, bool lastFills);
    QStringList Texts() const;
    const QList<QLabel*>& Labels() const { return m_labels; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Place();

    QList<QLabel*> m_labels;
    QList<int> m_widths;
    bool m_lastFills = false;
};

// The panels of bar (made on first use).
StatusPanels* PanelsOf(QStatusBar* bar);
