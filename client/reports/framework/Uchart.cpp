/*
 * Shows the rows of a RowSource as a chart in a modal dialog. The opener (ShowChart, or the
 * registry entry from RegisterChartOpener) fills the Chart* fields and calls exec. The first
 * showEvent then runs FormShow, which draws bars. A change of the type combo rebuilds the series
 * through BuildSeries. Every build and every tick of a check box ends in ApplyChecks, which sets
 * the value labels, the legend and the ChartDecor depth. The zero line of ChartDecor follows the
 * value-axis ticks that BuildSeries computes.
 */
#include "Uchart.h"
#include "Uchart_axis.h"
#include "Uchart_depth.h"

#include "numtext.h"
#include "printing/rowsource.h"
#include "shell/openers.h"
#include "shell/screenfit.h"

#include <QApplication>
#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QScatterSeries>
#include <QScreen>
#include <QValueAxis>
#include <QVBoxLayout>

namespace {
// These names fill the type combo and are also the kinds BuildSeries compares against, so an
// item's text and its branch change together here.
const QString kBar = QStringLiteral("柱状图");
const QString kLine = QStringLiteral("单线图");
const QString kPie = QStringLiteral("饼图");
const QString kPoint = QStringLiteral("离散图");
const QString kArea = QStringLiteral("区域图");
} // namespace

// The ChartDecor is made as a child item of the chart before the view takes the chart, so it is
// freed with the chart and m_decor is never deleted here.
TFchart::TFchart(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fchart"));
    setWindowTitle(QStringLiteral("图表"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* chart = new QChart;
    chart->setBackgroundBrush(Qt::white);
    QFont titleFont(QStringLiteral("宋体"));
    titleFont.setPointSize(12);
    chart->setTitleFont(titleFont);
    chart->setTitleBrush(Qt::blue);
    m_decor = new ChartDecor(chart);
    DBChart1 = new QChartView(chart, this);
    DBChart1->setObjectName(QStringLiteral("DBChart1"));
    DBChart1->setRenderHint(QPainter::Antialiasing);
    layout->addWidget(DBChart1, 1);

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("Panel1"));
    // The panel's children sit at fixed positions inside a fixed 73 px strip; only the exit button
    // moves, in resizeEvent.
    m_panel->setFixedHeight(73);
    layout->addWidget(m_panel);
    Label1 = new QLabel(QStringLiteral("图形类型："), m_panel);
    Label1->setGeometry(16, 26, 70, 20);
    ComboBox1 = new QComboBox(m_panel);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({ kBar, kLine, kPie, kPoint, kArea });
    ComboBox1->setGeometry(90, 24, 120, 24);
    CheckBox1 = new QCheckBox(QStringLiteral("三维"), m_panel);
    CheckBox1->setGeometry(240, 26, 70, 20);
    CheckBox1->setChecked(true);
    CheckBox2 = new QCheckBox(QStringLiteral("显示值"), m_panel);
    CheckBox2->setGeometry(320, 26, 80, 20);
    CheckBox2->setChecked(true);
    CheckBox3 = new QCheckBox(QStringLiteral("显示图例"), m_panel);
    CheckBox3->setGeometry(410, 26, 90, 20);
    CheckBox3->setChecked(true);
    SpeedButton1 = new QPushButton(QStringLiteral("退出(&Q)"), m_panel);
    SpeedButton1->setFixedSize(70, 25);
    // Until the first show nothing is built, so index changes before then (and the reset in
    // FormShow, which is also signal-blocked) cannot read fields the opener has not filled yet.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] {
        if (m_shown)
            ComboBox1Change();
    });
    // Connected after the setChecked calls above, so construction never runs ApplyChecks;
    // afterwards any toggle reapplies all three settings together.
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { ApplyChecks(); });
    connect(CheckBox2, &QCheckBox::toggled, this, [this] { ApplyChecks(); });
    connect(CheckBox3, &QCheckBox::toggled, this, [this] { ApplyChecks(); });
    connect(SpeedButton1, &QPushButton::clicked, this, &QDialog::close);
    // Nearly the whole screen, placed before the dialog is shown.
    const QRect area = AvailableArea(this);
    // The dialog is 10 px narrower and 30 px shorter than the available area.
    PlaceInArea(this, QSize(area.width() - 10, area.height() - 30), area);
}

TFchart::~TFchart() = default;

QChart* TFchart::Chart() const { return DBChart1->chart(); }

// FormShow runs once, on the first show, when the opener has already filled the data fields.
void TFchart::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_shown)
        FormShow();
}

void TFchart::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Keeps the exit button 7 px from the panel's right edge, on the same row (y 24) as the other
    // controls.
    SpeedButton1->move(m_panel->width() - SpeedButton1->width() - 7, 24);
}

void TFchart::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Always starts as a bar chart whatever the combo showed, with the title taken from item 0 of
// ChartTitles (empty when the list is empty).
void TFchart::FormShow()
{
    m_shown = true;
    {
        const QSignalBlocker quiet(ComboBox1);
        ComboBox1->setCurrentIndex(0);
    }
    Chart()->setTitle(ChartTitles.value(0));
    BuildSeries(kBar);
    ApplyChecks();
}

void TFchart::ComboBox1Change()
{
    BuildSeries(ComboBox1->currentText());
    ApplyChecks();
}

// Clears every series and axis, then builds the named kind. Series n reads ChartValueFields item
// n-1 through TextNumber and is named by ChartTitles item n. With no data set, or a series count
// of 0 or less, the chart stays empty.
void TFchart::BuildSeries(const QString& kind)
{
    QChart* chart = Chart();
    // The zero line is switched off first, so pies and empty charts show none; only the axes
    // helper turns it back on.
    m_decor->SetZeroLine(false);
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes())
        chart->removeAxis(axis), delete axis;
    if (!ChartDataSet || ChartSeriesCount <= 0)
        return;
    const int rows = ChartDataSet->Count();
    QStringList categories;
    for (int r = 0; r < rows; ++r)
        categories << ChartDataSet->Value(r, ChartLabelField);
    auto values = [&](int n) {
        QList<double> v;
        for (int r = 0; r < rows; ++r)
            v << TextNumber(ChartDataSet->Value(r, ChartValueFields.value(n - 1)));
        return v;
    };
    // The first call makes a category axis and a value axis; calls with attachOnly reuse the
    // existing ones. The range always covers all series, so repeated calls give the same axis.
    // Example: values -30..120 give step 25, range -50..125, 8 ticks, "%.0f" labels, and the zero
    // line on.
    auto axes = [&](QAbstractSeries* series, bool attachOnly) {
        QList<QAbstractAxis*> x = chart->axes(Qt::Horizontal), y = chart->axes(Qt::Vertical);
        if (!attachOnly && x.isEmpty()) {
            auto* cat = new QBarCategoryAxis;
            cat->append(categories);
            chart->addAxis(cat, Qt::AlignBottom);
            auto* val = new QValueAxis;
            chart->addAxis(val, Qt::AlignLeft);
            x = { cat };
            y = { val };
        }
        series->attachAxis(x.first());
        series->attachAxis(y.first());
        // Round ticks over every value, 0 among them, with room beyond the
        // highest and the lowest for their labels.
        double low = 0, high = 0;
        for (int n = 1; n <= ChartSeriesCount; ++n)
            for (double v : values(n)) {
                low = qMin(low, v);
                high = qMax(high, v);
            }
        const ChartAxis::Ticks ticks = ChartAxis::NiceTicks(low, high);
        auto* axis = static_cast<QValueAxis*>(y.first());
        axis->setRange(ticks.low, ticks.high);
        axis->setTickCount(ticks.ticks);
        axis->setLabelFormat(QStringLiteral("%.") + QString::number(ticks.decimals) + QLatin1Char('f'));
        m_decor->SetZeroLine(ticks.low < 0);
    };

    // One bar series holds one QBarSet per value field, so the sets stand side by side within each
    // category.
    if (kind == kBar) {
        auto* bars = new QBarSeries;
        for (int n = 1; n <= ChartSeriesCount; ++n) {
            auto* set = new QBarSet(ChartTitles.value(n));
            set->setLabelColor(Qt::black); // above the bar, on white
            for (double v : values(n))
                set->append(v);
            bars->append(set);
        }
        bars->setLabelsFormat(QStringLiteral("@value"));
        // Fifteen digits, as the grid writes numbers: 123456.78, not 123457.
        bars->setLabelsPrecision(15);
        bars->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
        chart->addSeries(bars);
        axes(bars, false);
        return;
    }
    // Pies have no axes. Each series gets its own pie: with three series the centres fall at 1/6,
    // 1/2 and 5/6 of the width, and each pie is 0.8/3 of the size.
    if (kind == kPie) {
        for (int n = 1; n <= ChartSeriesCount; ++n) {
            auto* pie = new QPieSeries;
            pie->setName(ChartTitles.value(n));
            const QList<double> v = values(n);
            for (int r = 0; r < rows; ++r)
                pie->append(categories[r], v[r]);
            // Side by side when there are several.
            pie->setHorizontalPosition((n - 0.5) / ChartSeriesCount);
            pie->setPieSize(ChartSeriesCount > 1 ? 0.8 / ChartSeriesCount : 0.7);
            chart->addSeries(pie);
            // Each slice label becomes its category plus its share to one decimal; for example, 25
            // of a 200 total reads "name 12.5%". PercentLabels tests for that trailing %.
            for (QPieSlice* slice : pie->slices())
                slice->setLabel(QStringLiteral("%1 %2%").arg(slice->label()).arg(slice->percentage() * 100, 0, 'f', 1));
        }
        return;
    }
    // Points, areas and lines (the default for any other kind) use the row index as x, one series
    // per value field.
    for (int n = 1; n <= ChartSeriesCount; ++n) {
        const QList<double> v = values(n);
        QXYSeries* points = nullptr;
        QAbstractSeries* added = nullptr;
        if (kind == kPoint) {
            points = new QScatterSeries;
            added = points;
        } else if (kind == kArea) {
            auto* upper = new QLineSeries;
            auto* area = new QAreaSeries(upper);
            // Parenting the upper line to the area frees both together.
            upper->setParent(area);
            points = upper;
            added = area;
        } else {
            points = new QLineSeries;
            added = points;
        }
        for (int r = 0; r < rows; ++r)
            points->append(r, v[r]);
        points->setPointLabelsFormat(QStringLiteral("@yPoint"));
        // Labels of lines and points may draw outside the plot area; area labels keep the default
        // clipping.
        if (kind != kArea)
            points->setPointLabelsClipping(false);
        added->setName(ChartTitles.value(n));
        // ApplyChecks and ValueLabelsVisible read the label state of the area series itself, not
        // of its upper line, so the format is set on the area too.
        if (auto* area = qobject_cast<QAreaSeries*>(added))
            area->setPointLabelsFormat(QStringLiteral("@yPoint"));
        chart->addSeries(added);
        if (auto* area = qobject_cast<QAreaSeries*>(added)) {
            // The theme's colour, once the chart has given it, let through.
            QColor c = area->color();
            // An alpha of 160 out of 255 lets the grid show through the filled area.
            c.setAlpha(160);
            area->setColor(c);
        }
        // Only the first series creates the axes; later series attach to them.
        axes(added, n > 1);
    }
}

// Applies the check boxes to the series present now, so it must follow every BuildSeries.
void TFchart::ApplyChecks()
{
    const bool marks = CheckBox2->isChecked();
    for (QAbstractSeries* s : Chart()->series()) {
        if (auto* bars = qobject_cast<QAbstractBarSeries*>(s))
            bars->setLabelsVisible(marks);
        else if (auto* pie = qobject_cast<QPieSeries*>(s))
            pie->setLabelsVisible(marks);
        else if (auto* area = qobject_cast<QAreaSeries*>(s))
            area->setPointLabelsVisible(marks);
        else if (auto* xy = qobject_cast<QXYSeries*>(s))
            xy->setPointLabelsVisible(marks);
    }
    Chart()->legend()->setVisible(CheckBox3->isChecked());
    Chart()->legend()->setAlignment(Qt::AlignRight);
    // Pies are drawn flat: 三维 waits, ticked or not, for the other kinds.
    const bool pie = ComboBox1->currentText() == kPie;
    // With pies the box is disabled but keeps its tick, so switching back to another kind restores
    // the depth.
    CheckBox1->setEnabled(!pie);
    m_decor->SetDepth(CheckBox1->isChecked() && !pie);
}

// A bar chart is a single QBarSeries, so its titles come from its bar sets' labels rather than the
// series name.
QStringList TFchart::SeriesTitles() const
{
    QStringList titles;
    for (QAbstractSeries* s : Chart()->series()) {
        if (auto* bars = qobject_cast<QAbstractBarSeries*>(s)) {
            for (QBarSet* set : bars->barSets())
                titles << set->label();
        } else {
            titles << s->name();
        }
    }
    return titles;
}

// True only when there is at least one series and every series shows its labels; a pie is judged
// by its first slice, and an empty pie counts as hidden.
bool TFchart::ValueLabelsVisible() const
{
    const QList<QAbstractSeries*> all = Chart()->series();
    if (all.isEmpty())
        return false;
    for (QAbstractSeries* s : all) {
        bool on = false;
        if (auto* bars = qobject_cast<QAbstractBarSeries*>(s))
            on = bars->isLabelsVisible();
        else if (auto* pie = qobject_cast<QPieSeries*>(s))
            on = !pie->slices().isEmpty() && pie->slices().first()->isLabelVisible();
        else if (auto* area = qobject_cast<QAreaSeries*>(s))
            on = area->pointLabelsVisible();
        else if (auto* xy = qobject_cast<QXYSeries*>(s))
            on = xy->pointLabelsVisible();
        if (!on)
            return false;
    }
    return true;
}

// Looks only at the first pie found; false when there is none.
bool TFchart::PercentLabels() const
{
    for (QAbstractSeries* s : Chart()->series())
        if (auto* pie = qobject_cast<QPieSeries*>(s))
            return !pie->slices().isEmpty() && pie->slices().first()->label().endsWith(QLatin1Char('%'));
    return false;
}

bool TFchart::LegendVisible() const { return Chart()->legend()->isVisible(); }

void ShowChart(const ChartRequest& request, QWidget* parent)
{
    // The window lives on the stack for the modal exec and is freed on return, so the data set
    // only has to outlive this call. Without a parent it sits over the active window.
    TFchart window(parent ? parent : QApplication::activeWindow());
    window.ChartDataSet = request.dataSet;
    window.ChartLabelField = request.labelField;
    window.ChartSeriesCount = request.seriesCount;
    window.ChartTitles = request.titles;
    window.ChartValueFields = request.valueFields;
    window.exec();
}

void RegisterChartOpener()
{
    RegisterWindowOpener(QStringLiteral("TFchart"), [](WindowFields& fields) {
        ChartRequest request;
        // The field holds the pointer as integer digits. Text that does not parse gives 0, a null
        // data set, which BuildSeries draws as an empty chart.
        request.dataSet = reinterpret_cast<const RowSource*>(fields.value(QStringLiteral("ChartDataSet")).toULongLong());
        request.labelField = fields.value(QStringLiteral("ChartLabelField"));
        request.seriesCount = fields.value(QStringLiteral("ChartSeriesCount")).toInt();
        // Item 0 of the titles is the chart's title, so the series titles start at item 1.
        request.titles = fields.value(QStringLiteral("ChartTitles")).split(QLatin1Char('|'));
        request.valueFields = fields.value(QStringLiteral("ChartValueFields")).split(QLatin1Char('|'));
        ShowChart(request);
    });
}
