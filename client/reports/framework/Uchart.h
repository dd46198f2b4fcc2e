#pragma once
#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class RowSource;
class QChart;
class QChartView;
class ChartDecor;

// The chart window: the rows of an open data set as bars, a line, pies,
// points or areas, one series per value field, the categories from a label
// field. The opener fills the fields, shows it modally and frees it; the
// window never owns or moves the data set.
class TFchart : public QDialog {
public:
    explicit TFchart(QWidget* parent = nullptr);
    ~TFchart() override;

    QString ChartLabelField;
    QStringList ChartTitles;      // item 0 the chart's title, item n series n
    QStringList ChartValueFields; // item n-1 the field of series n
    int ChartSeriesCount = 0;
    const RowSource* ChartDataSet = nullptr;

    QChartView* DBChart1;
    QLabel* Label1;
    QComboBox* ComboBox1;     // "柱状图", "单线图", "饼图", "离散图", "区域图"
    QCheckBox* CheckBox1;     // "三维": the depth of bars, lines, areas and points (not of pies)
    QCheckBox* CheckBox2;     // "显示值"
    QCheckBox* CheckBox3;     // "显示图例"
    QPushButton* SpeedButton1; // "退出(&Q)"

    void FormShow();
    void ComboBox1Change();

    // What is drawn, for a look from outside: the series' titles in order
    // (the bar sets of a bar chart), whether their value labels show and
    // whether the pie shows percentages.
    QStringList SeriesTitles() const;
    bool ValueLabelsVisible() const;
    bool PercentLabels() const;
    bool LegendVisible() const;
    QChart* Chart() const;
    // The depth and the zero line drawn beside the series.
    ChartDecor* Decor() const { return m_decor; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildSeries(const QString& kind);
    void ApplyChecks();
    bool m_shown = false;
    QWidget* m_panel;
    ChartDecor* m_decor;
};

// The opening contract in one call.
struct ChartRequest {
    const RowSource* dataSet = nullptr;
    QString labelField;
    QStringList titles;
    QStringList valueFields;
    int seriesCount = 0;
};
void ShowChart(const ChartRequest& request, QWidget* parent = nullptr);

// Registers TFchart with the window registry: ChartDataSet carries the
// address of the RowSource (as quintptr digits), ChartTitles and
// ChartValueFields their items joined by "|".
void RegisterChartOpener();
