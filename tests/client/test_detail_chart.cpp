// The chart window over the rows of a data set: the series of each kind,
// the value labels and the legend across a change of kind.
#include "reports/framework/Uchart.h"
#include "reports/actions/detaildataset.h"

#include <QChart>
#include <QComboBox>
#include <QCheckBox>
#include <QKeyEvent>
#include <QApplication>
#include <gtest/gtest.h>

namespace {

// Three months of sales. "yf" is a text column that Fill uses for the category labels; the two
// float columns become the chart's two series.
Wire::RowSet MonthlySales()
{
    Wire::RowSet rows;
    rows.columns = { { QStringLiteral("yf"), Wire::ColumnType::Text },
                     { QStringLiteral("byxsnumber"), Wire::ColumnType::Float },
                     { QStringLiteral("byxsmoney"), Wire::ColumnType::Float } };
    rows.rows = { { QStringLiteral("2024-01"), 12.0, 1800.0 }, { QStringLiteral("2024-02"), 8.0, 1200.5 }, { QStringLiteral("2024-03"), 20.0, 3000.0 } };
    return rows;
}

// The chart keeps the RowSource pointer, so each test declares the RowSet and the RowSetRows
// before the window, which makes both outlive it. The first title is the chart's own and the next
// two name the series in the order of ChartValueFields; ChartSeriesCount matches that count.
void Fill(TFchart& w, const RowSource* rows)
{
    w.ChartDataSet = rows;
    w.ChartLabelField = QStringLiteral("yf");
    w.ChartSeriesCount = 2;
    w.ChartTitles = { QStringLiteral("镜架A每月销售情况比较"), QStringLiteral("销售量"), QStringLiteral("销售额") };
    w.ChartValueFields = { QStringLiteral("byxsnumber"), QStringLiteral("byxsmoney") };
}

} // namespace

// After FormShow the kind is 柱状图. Every kind in the combo must still draw both series under their
// titles with value labels shown.
TEST(DetailChart, TwoSeriesInEveryKind)
{
    const Wire::RowSet data = MonthlySales();
    RowSetRows rows(&data);
    TFchart w;
    Fill(w, &rows);
    w.FormShow();
    EXPECT_EQ(w.Chart()->title(), QStringLiteral("镜架A每月销售情况比较"));
    EXPECT_EQ(w.ComboBox1->currentText(), QStringLiteral("柱状图"));
    // Each switch of kind goes through the combo box, as a user would make it.
    for (const char* kind : { "柱状图", "单线图", "饼图", "离散图", "区域图" }) {
        w.ComboBox1->setCurrentText(QString::fromUtf8(kind));
        EXPECT_EQ(w.SeriesTitles(), (QStringList { "销售量", "销售额" })) << kind;
        EXPECT_TRUE(w.ValueLabelsVisible()) << kind;
    }
}

// A pie shows percentages and has no axes. Going back to bars must restore plain value labels, not
// keep the pie's percent labels.
TEST(DetailChart, PieThenBarBringsTheValueLabelsBack)
{
    const Wire::RowSet data = MonthlySales();
    RowSetRows rows(&data);
    TFchart w;
    Fill(w, &rows);
    w.FormShow();
    w.ComboBox1->setCurrentText(QStringLiteral("饼图"));
    EXPECT_TRUE(w.PercentLabels());
    EXPECT_TRUE(w.Chart()->axes().isEmpty()); // pies have no axes
    w.ComboBox1->setCurrentText(QStringLiteral("柱状图"));
    EXPECT_FALSE(w.PercentLabels());
    EXPECT_TRUE(w.ValueLabelsVisible());
}

// Unchecking these two boxes turns the value labels and the legend off. The loop checks that no
// later change of kind turns either back on.
TEST(DetailChart, ValuesAndLegendOffStayOffAcrossAChangeOfKind)
{
    const Wire::RowSet data = MonthlySales();
    RowSetRows rows(&data);
    TFchart w;
    Fill(w, &rows);
    w.FormShow();
    w.CheckBox2->setChecked(false);
    w.CheckBox3->setChecked(false);
    for (const char* kind : { "单线图", "饼图", "区域图", "柱状图" }) {
        w.ComboBox1->setCurrentText(QString::fromUtf8(kind));
        EXPECT_FALSE(w.ValueLabelsVisible()) << kind;
        EXPECT_FALSE(w.LegendVisible()) << kind;
    }
    // "三维" changes how the series are drawn, not which.
    w.CheckBox1->setChecked(false);
    EXPECT_EQ(w.SeriesTitles(), (QStringList { "销售量", "销售额" }));
}

// With only a title and no data set, shown directly instead of through FormShow, neither kind
// draws a series. A plain Escape key press sent to the window hides it.
TEST(DetailChart, NoSeriesDrawsOnlyTheTitleAndEscCloses)
{
    TFchart w;
    w.ChartTitles = { QStringLiteral("空") };
    w.show();
    QApplication::processEvents();
    EXPECT_TRUE(w.SeriesTitles().isEmpty());
    w.ComboBox1->setCurrentText(QStringLiteral("饼图"));
    EXPECT_TRUE(w.SeriesTitles().isEmpty());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&w, &esc);
    EXPECT_FALSE(w.isVisible());
}
