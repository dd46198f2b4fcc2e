// The chart window's value axis and depth: round ticks over the values with
// 0 among them, a zero line when values run below 0, and 三维 drawing the
// depth of bars, lines, areas and points (pies stay flat and 三维 waits).
// What is drawn is read back from the window's own picture.
#include "reports/framework/Uchart.h"
#include "reports/framework/Uchart_axis.h"
#include "reports/actions/detaildataset.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QValueAxis>
#include <gtest/gtest.h>

namespace {

TEST(ChartTicks, RoundStepsCoverTheValuesAndZero)
{
    struct Case {
        double min, max;
        double low, high, step;
        int ticks, decimals;
    };
    const Case cases[] = {
        { -30, 50, -40, 60, 20, 6, 0 },      // sales of four classes, one returned
        { 20, 50, 0, 60, 10, 7, 0 },         // all above 0: the axis still starts at 0
        { 0, 1800, 0, 2000, 250, 9, 0 },
        { 0, 19, 0, 20, 2.5, 9, 1 },
        { 0, 9, 0, 10, 2, 6, 0 },
        { 0, 100, 0, 120, 20, 7, 0 },        // a top value on a tick gets room above it
        { 0.3, 0.7, 0, 0.8, 0.1, 9, 1 },
        { 0, 0.04, 0, 0.05, 0.01, 6, 2 },
        { -120, -5, -140, 0, 20, 8, 0 },     // all below 0
        { -7.5, 7.5, -8, 8, 2, 9, 0 },
        { 3, 36500, 0, 40000, 5000, 9, 0 },
        { 0, 0, 0, 1, 0.2, 6, 1 },           // nothing to show
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << " .. " << c.max);
        const ChartAxis::Ticks t = ChartAxis::NiceTicks(c.min, c.max);
        EXPECT_NEAR(t.low, c.low, 1e-9);
        EXPECT_NEAR(t.high, c.high, 1e-9);
        EXPECT_NEAR(t.step, c.step, 1e-12);
        EXPECT_EQ(t.ticks, c.ticks);
        EXPECT_EQ(t.decimals, c.decimals);
    }
}

Wire::RowSet ClassSales(const QList<double>& amounts)
{
    Wire::RowSet rows;
    rows.columns = { { QStringLiteral("class"), Wire::ColumnType::Text }, { QStringLiteral("xsje"), Wire::ColumnType::Float } };
    const QStringList classes = { QStringLiteral("镜架"), QStringLiteral("镜片"), QStringLiteral("隐形眼镜"), QStringLiteral("护理产品") };
    for (qsizetype i = 0; i < amounts.size(); ++i)
        rows.rows.append({ classes.value(i), amounts[i] });
    return rows;
}

class ChartPicture : public ::testing::Test {
protected:
    void Open(const QList<double>& amounts)
    {
        m_data = ClassSales(amounts);
        m_rows = std::make_unique<RowSetRows>(&m_data);
        w = std::make_unique<TFchart>();
        w->ChartDataSet = m_rows.get();
        w->ChartLabelField = QStringLiteral("class");
        w->ChartSeriesCount = 1;
        w->ChartTitles = { QStringLiteral("商品销售情况比较"), QStringLiteral("销售额") };
        w->ChartValueFields = { QStringLiteral("xsje") };
        w->resize(1000, 700);
        w->show();
        w->CheckBox2->setChecked(false); // no value labels over the places looked at
        Settle();
    }
    void Settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        m_picture = w->DBChart1->grab().toImage();
    }
    QValueAxis* ValueAxis() const { return qobject_cast<QValueAxis*>(w->Chart()->axes(Qt::Vertical).value(0)); }
    // The place on the picture of a value of the chart's one series.
    QPoint At(double x, double y) const
    {
        QChart* chart = w->Chart();
        const QPointF p = chart->mapToPosition(QPointF(x, y), chart->series().first());
        return w->DBChart1->mapFromScene(chart->mapToScene(p));
    }
    QColor Pixel(QPoint p) const { return QColor(m_picture.pixel(p)); }
    // The darkest grey of the pixels from a little above to a little below.
    int DarkestAround(QPoint p) const
    {
        int darkest = 255;
        for (int dy = -1; dy <= 1; ++dy)
            darkest = qMin(darkest, qGray(m_picture.pixel(p + QPoint(0, dy))));
        return darkest;
    }
    void TearDown() override
    {
        if (w)
            w->close();
    }

    Wire::RowSet m_data;
    std::unique_ptr<RowSetRows> m_rows;
    std::unique_ptr<TFchart> w;
    QImage m_picture;
};

TEST_F(ChartPicture, TheValueAxisTicksRoundNumbersAndDrawsAZeroLineUnderNegativeValues)
{
    Open({ 50, 20, -30, 12 });
    for (const char* kind : { "柱状图", "单线图", "离散图", "区域图" }) {
        SCOPED_TRACE(kind);
        w->ComboBox1->setCurrentText(QString::fromUtf8(kind));
        Settle();
        QValueAxis* axis = ValueAxis();
        ASSERT_TRUE(axis);
        EXPECT_EQ(axis->min(), -40);
        EXPECT_EQ(axis->max(), 60);
        EXPECT_EQ(axis->tickCount(), 6); // -40, -20, 0, 20, 40, 60
        // Between the first two categories, the line at 0 stands out.
        EXPECT_LT(DarkestAround(At(0.5, 0)), 120);
    }
    // Without values below 0 the axis starts at 0, its bottom edge.
    w->close();
    Open({ 50, 20, 30, 12 });
    EXPECT_EQ(ValueAxis()->min(), 0);
    EXPECT_EQ(ValueAxis()->max(), 60);
    EXPECT_EQ(ValueAxis()->tickCount(), 7);
}

TEST_F(ChartPicture, ThreeDDrawsTheDepthOfEveryKindButPiesWhichLeaveItWaiting)
{
    Open({ 50, 20, -30, 12 });
    ASSERT_TRUE(w->CheckBox1->isChecked()); // ticked at start
    // Places just behind the first value: right of the first bar's side, or
    // up and right of the first line, area and point.
    const double half = 0.25; // half the bar's width in categories
    auto behind = [&](const QString& kind) {
        if (kind == QStringLiteral("柱状图")) {
            const QPoint top = At(half, 50), base = At(half, 0);
            return QPoint(top.x() + 2, (top.y() + base.y()) / 2 - 2);
        }
        if (kind == QStringLiteral("离散图"))
            return At(0, 50) + QPoint(8, -8);
        const QPoint a = At(0, 50), b = At(1, 20);
        return (a + b) / 2 + QPoint(3, -3);
    };
    for (const char* name : { "柱状图", "单线图", "区域图", "离散图" }) {
        const QString kind = QString::fromUtf8(name);
        SCOPED_TRACE(name);
        w->ComboBox1->setCurrentText(kind);
        w->CheckBox1->setChecked(true);
        Settle();
        EXPECT_TRUE(w->CheckBox1->isEnabled());
        EXPECT_GT(Pixel(behind(kind)).hsvSaturation(), 60) << "depth in the series' colour";
        w->CheckBox1->setChecked(false);
        Settle();
        EXPECT_LT(Pixel(behind(kind)).hsvSaturation(), 20) << "flat: the white of the plot";
    }
    // Pies are flat: 三维 cannot be ticked there, and keeps its state for
    // the other kinds.
    w->CheckBox1->setChecked(true);
    w->ComboBox1->setCurrentText(QStringLiteral("饼图"));
    Settle();
    EXPECT_FALSE(w->CheckBox1->isEnabled());
    EXPECT_TRUE(w->CheckBox1->isChecked());
    w->ComboBox1->setCurrentText(QStringLiteral("柱状图"));
    Settle();
    EXPECT_TRUE(w->CheckBox1->isEnabled());
    EXPECT_GT(Pixel(behind(QStringLiteral("柱状图"))).hsvSaturation(), 60);
}

} // namespace
