/*
 * Draws the depth and the zero line of the chart window as one graphics item placed between the
 * chart's grid and its series. SetDepth and SetZeroLine only store flags and ask for a repaint.
 * paint recomputes the faces and the line from the chart's series, axes and plot area as they are
 * at that moment, through DepthFaces and ZeroLine. Signals from the chart keep it current: a
 * plot-area change re-lifts the bar labels and repaints, and a geometry change renews the bounding
 * rect. LiftBarLabels finds the bar value labels by the series' z value.
 */
#include "Uchart_depth.h"

#include <QAreaSeries>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsTextItem>
#include <QLineSeries>
#include <QPainter>
#include <QPainterPath>
#include <QScatterSeries>
#include <QValueAxis>
#include <QtMath>

namespace {

// Between the grid and axes (2, 3) and the series (4) of a chart.
constexpr double kDecorZ = 3.5;
// LiftBarLabels picks out the series' drawings by exactly this z value, so kDecorZ must stay below
// it.
constexpr double kSeriesZ = 4;

// The four corners of the face that a line from a to b sweeps going back by d.
QPolygonF Swept(QPointF a, QPointF b, QPointF d) { return QPolygonF({ a, b, b + d, a + d }); }

// The number of categories (or points) along the horizontal axis.
int CategoryCount(const QChart* chart)
{
    // Takes the longest series, so series of different lengths give the widest count; 0 with no
    // series.
    int n = 0;
    for (QAbstractSeries* s : chart->series()) {
        if (auto* bars = qobject_cast<QBarSeries*>(s)) {
            for (QBarSet* set : bars->barSets())
                n = qMax(n, int(set->count()));
        } else if (auto* area = qobject_cast<QAreaSeries*>(s)) {
            n = qMax(n, int(area->upperSeries()->count()));
        } else if (auto* xy = qobject_cast<QXYSeries*>(s)) {
            n = qMax(n, int(xy->count()));
        }
    }
    return n;
}

} // namespace

ChartDecor::ChartDecor(QChart* chart) : QGraphicsItem(chart), m_chart(chart)
{
    // With no mouse buttons accepted, the item never takes clicks meant for the chart.
    setZValue(kDecorZ);
    setAcceptedMouseButtons(Qt::NoButton);
    // The chart is the context object, so these connections end when the chart, and with it this
    // item, is destroyed.
    QObject::connect(chart, &QChart::plotAreaChanged, chart, [this] {
        LiftBarLabels();
        update();
    });
    QObject::connect(chart, &QGraphicsWidget::geometryChanged, chart, [this] {
        // boundingRect follows the chart's rect, so the scene must hear of the change before it
        // happens.
        prepareGeometryChange();
        update();
    });
}

void ChartDecor::SetDepth(bool on)
{
    m_depth = on;
    LiftBarLabels();
    update();
}

// Shifts every text child of the series drawings up by the depth and right by half of it, or back
// to no shift without depth or bar series. Example: a depth of 10 moves each label 5 right and 10
// up, over the middle of the bar's top face.
void ChartDecor::LiftBarLabels()
{
    bool bars = false;
    for (QAbstractSeries* s : m_chart->series())
        bars = bars || qobject_cast<QAbstractBarSeries*>(s);
    const double lift = bars && m_depth ? DepthOffset() : 0;
    // The value labels of a bar series are text items of its drawing, laid
    // just above each bar; they move up over the bar's top face.
    for (QGraphicsItem* item : m_chart->childItems()) {
        // Skips this item and anything not at the series' z.
        if (item == this || item->zValue() != kSeriesZ)
            continue;
        for (QGraphicsItem* child : item->childItems())
            if (auto* label = qgraphicsitem_cast<QGraphicsTextItem*>(child))
                label->setTransform(QTransform::fromTranslate(lift / 2, -lift));
    }
}

void ChartDecor::SetZeroLine(bool on)
{
    m_zero = on;
    update();
}

double ChartDecor::DepthOffset() const
{
    // Example: a 600 px plot with 10 categories gives 600/10*0.15 = 9 px; 100 categories would
    // give 0.9, clamped up to 4; two categories give 45, clamped down to 14.
    const int n = qMax(1, CategoryCount(m_chart));
    return qBound(4.0, m_chart->plotArea().width() / n * 0.15, 14.0);
}

QList<ChartDecor::Face> ChartDecor::DepthFaces() const
{
    QList<Face> faces;
    if (!m_depth || m_chart->plotArea().isEmpty())
        return faces;
    const double off = DepthOffset();
    // Screen y grows downward, so (off, -off) points right and up.
    const QPointF d(off, -off);
    auto at = [this](double x, double y, QAbstractSeries* s) { return m_chart->mapToPosition(QPointF(x, y), s); };
    auto band = [&](const QList<QPointF>& points, QAbstractSeries* s, const QColor& color) {
        for (qsizetype i = 0; i + 1 < points.size(); ++i)
            faces.append({ Swept(at(points[i].x(), points[i].y(), s), at(points[i + 1].x(), points[i + 1].y(), s), d), color });
    };
    for (QAbstractSeries* s : m_chart->series()) {
        if (!s->isVisible())
            continue;
        if (auto* bars = qobject_cast<QBarSeries*>(s)) {
            // The bars as the bar series lays them out: each category holds
            // the sets side by side across the bar width.
            const QList<QBarSet*> sets = bars->barSets();
            const double width = bars->barWidth();
            for (qsizetype j = 0; j < sets.size(); ++j) {
                const QColor color = sets[j]->color();
                for (qsizetype i = 0; i < sets[j]->count(); ++i) {
                    // Category i is centred at x = i. Example: with a bar width of 0.5 and two
                    // sets, set 0 spans i-0.25..i and set 1 spans i..i+0.25.
                    const double left = i - width / 2 + j * width / sets.size();
                    const double right = i - width / 2 + (j + 1) * width / sets.size();
                    // normalized() keeps the rect valid for negative values, whose value point
                    // lies below the zero point.
                    const QRectF bar = QRectF(at(left, sets[j]->at(i), bars), at(right, 0, bars)).normalized();
                    // The top face is lighter and the right side darker than the bar, so the depth
                    // reads as lit from above.
                    faces.append({ Swept(bar.topLeft(), bar.topRight(), d), color.lighter(125) });
                    faces.append({ Swept(bar.topRight(), bar.bottomRight(), d), color.darker(140) });
                }
            }
        } else if (auto* area = qobject_cast<QAreaSeries*>(s)) {
            const QList<QPointF> points = area->upperSeries()->points();
            QColor color = area->color().darker(125);
            // The area's own colour is semi-transparent (alpha 160 in the chart window); its depth
            // is drawn opaque.
            color.setAlpha(255);
            band(points, area, color);
            if (!points.isEmpty()) {
                // The end of the area, down to where its fill ends.
                const QPointF last = at(points.last().x(), points.last().y(), area);
                // With a lower series, the end face stops at that series' y at the same index;
                // otherwise it runs to the plot's bottom.
                const double bottom = area->lowerSeries() ? at(points.last().x(), area->lowerSeries()->points().value(points.size() - 1).y(), area).y()
                                                          : m_chart->plotArea().bottom();
                faces.append({ Swept(last, QPointF(last.x(), bottom), d), color.darker(125) });
            }
        } else if (auto* scatter = qobject_cast<QScatterSeries*>(s)) {
            // A coin behind every point: its rim and its back.
            const double r = scatter->markerSize() / 2;
            // across is perpendicular to the sweep d, so the swept quad is as wide as the coin
            // seen along the depth.
            const QPointF across(r / M_SQRT2, r / M_SQRT2);
            const QColor color = scatter->color().darker(140);
            for (const QPointF& p : scatter->points()) {
                const QPointF c = at(p.x(), p.y(), scatter);
                QPainterPath back;
                back.addEllipse(c + d, r, r);
                faces.append({ back.toFillPolygon(), color });
                faces.append({ Swept(c - across, c + across, d), color });
            }
        } else if (auto* line = qobject_cast<QLineSeries*>(s)) {
            band(line->points(), line, line->color().lighter(140));
        }
    }
    return faces;
}

QLineF ChartDecor::ZeroLine() const
{
    // Null when the line is off, there are no series, the vertical axis is not a value axis, or
    // the axis does not span 0 with its minimum below it.
    if (!m_zero || m_chart->series().isEmpty())
        return {};
    const QList<QAbstractAxis*> vertical = m_chart->axes(Qt::Vertical);
    auto* axis = vertical.isEmpty() ? nullptr : qobject_cast<QValueAxis*>(vertical.first());
    if (!axis || axis->min() >= 0 || axis->max() < 0)
        return {};
    const QRectF plot = m_chart->plotArea();
    // Maps value 0 through the first series, which shares the value axis.
    const double y = m_chart->mapToPosition(QPointF(0, 0), m_chart->series().first()).y();
    return QLineF(plot.left(), y, plot.right(), y);
}

// Covering the whole chart lets faces anywhere in it repaint.
QRectF ChartDecor::boundingRect() const { return m_chart->boundingRect(); }

void ChartDecor::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Faces are painted in list order, so later faces, such as each bar's side after its top, lie
    // over earlier ones.
    for (const Face& face : DepthFaces()) {
        // A pen width of 0 is a cosmetic one-pixel outline.
        painter->setPen(QPen(face.color.darker(130), 0));
        painter->setBrush(face.color);
        painter->drawPolygon(face.polygon);
    }
    const QLineF zero = ZeroLine();
    if (!zero.isNull()) {
        painter->setPen(QPen(QColor(40, 40, 40), 1.5));
        painter->drawLine(zero);
    }
    painter->restore();
}
