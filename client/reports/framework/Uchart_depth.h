#pragma once
// What the chart window draws beside the flat series of its chart: the
// depth of a chart shown in 三维 (the top and the side of every bar, a band
// behind every line and area, a rim behind every point), seen from the
// front, a little from the right and from above; and the zero line across
// the plot when the value axis runs below 0. The series themselves are
// drawn over it.

#include <QColor>
#include <QGraphicsItem>
#include <QLineF>
#include <QList>
#include <QPolygonF>

class QChart;

class ChartDecor : public QGraphicsItem {
public:
    // Made as a child of the chart, drawn between its grid and its series.
    explicit ChartDecor(QChart* chart);

    void SetDepth(bool on);
    bool Depth() const { return m_depth; }
    void SetZeroLine(bool on);
    bool ZeroLineOn() const { return m_zero; }

    struct Face {
        QPolygonF polygon; // in the chart's coordinates
        QColor color;
    };
    // The faces of the depth as the chart lies now; none without depth.
    QList<Face> DepthFaces() const;
    // How far the depth reaches to the right and up (pixels).
    double DepthOffset() const;
    // The zero line as the chart lies now; null when none is drawn.
    QLineF ZeroLine() const;
    // The value labels of bars moved up above the depth (back in place
    // without it); again whenever the plot changes.
    void LiftBarLabels();

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QChart* m_chart;
    bool m_depth = false;
    bool m_zero = false;
};
