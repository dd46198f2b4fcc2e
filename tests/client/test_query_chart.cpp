// The chart requests of the report window (a stand-in in place of the
// chart window), the by-class staging of 商品销售查询, and how the grid
// draws: the highlight over the visible part of the current row as the
// grid scrolls, and the red rows of reversed documents.
#include "reportfixture.h"

#include "printing/printlayout.h"
#include "printing/rowsource.h"
#include "reports/framework/Uchart.h"
#include "reports/framework/reportactions.h"
#include "reports/framework/resultchart.h"
#include "shell/localstage.h"
#include "registry/registry.h"

#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {

// Turns a UTF-8 literal into a QString, so the Chinese report names, captions and messages below
// compare with what the window produces.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// One chart request as the runner saw it, copied field by field so the checks can run after the
// call has returned.
struct Seen {
    QString label;
    QStringList titles, values;
    int series = 0;
    QList<QStringList> rows; // label and value of every row handed over
};

class QueryChart : public ReportFixture {
protected:
    // Each test gets a fresh fixture. The base setup must succeed first, because
    // ASSERT_NO_FATAL_FAILURE returns from SetUp on a fatal failure there.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ReportFixture::SetUp());
        RegisterReportHandlers();
        // SetRunner hands back the runner it replaces, and TearDown restores it from m_previous.
        // The lambda only records the request into m_seen and ignores the parent widget.
        m_previous = ResultChart::SetRunner([this](const ChartRequest& r, QWidget*) {
            Seen s;
            s.label = r.labelField;
            s.titles = r.titles;
            s.values = r.valueFields;
            s.series = r.seriesCount;
            // Rows are read during the call. A null dataSet leaves rows empty, and only the first
            // value field is read, which is enough because every case here has exactly one.
            for (int i = 0; r.dataSet && i < r.dataSet->Count(); ++i)
                s.rows << QStringList { r.dataSet->Value(i, r.labelField), r.dataSet->Value(i, r.valueFields.value(0)) };
            m_seen << s;
        });
    }
    void TearDown() override
    {
        // Restored before the base teardown, so tests that run after this fixture get the runner
        // that was in place before it.
        ResultChart::SetRunner(m_previous);
        ReportFixture::TearDown();
    }
    ResultChart::Runner m_previous;
    QList<Seen> m_seen;
};

// For each charting report, the request must name the query's label and value fields, carry one
// series, and give the chart and series titles from the case.
TEST_F(QueryChart, RequestOfEachReport)
{
    struct Case {
        const char* report;
        const char* label;
        const char* value;
        const char* title;
        const char* series;
    };
    const QList<Case> cases {
        { "客户职业统计", "business", "number", "客户职业统计图", "人数" },
        { "客户来店原因统计", "whycome", "number", "客户来店原因统计图", "人数" },
        { "职员销售查询", "name", "xssl", "职员销售数量统计图", "销售数量" },
        { "验光师销售查询", "name", "xssl", "验光师销售数量统计图", "销售数量" },
        { "配镜师销售查询", "name", "xssl", "配镜师销售数量统计图", "销售数量" },
        { "加工师销售查询", "name", "xssl", "加工师销售数量统计图", "销售数量" },
        { "检验员销售查询", "name", "xssl", "检验员销售数量统计图", "销售数量" },
        { "职员回款统计", "name", "sfmoney", "职员回款统计图", "回款总数" },
        { "职员验光次数查询", "name", "ygcs", "职员验光次数统计图", "验光次数" },
        { "职员制镜数量查询", "name", "zjsl", "职员制镜数量统计图", "制镜数量" },
    };
    // Records every message box shown; the test ends by checking that none appeared.
    Captured boxes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        TFquery w;
        w.ReportName = S(c.report);
        // The query's own records, whatever the grid shows.
        w.ClientDataSet1.Open(QStringLiteral("select name as %1, id as %2 from goods order by id").arg(QLatin1String(c.label), QLatin1String(c.value)));
        // Cleared per case, so the count of exactly one request belongs to this report alone.
        m_seen.clear();
        w.ShowResultChart();
        ASSERT_EQ(m_seen.size(), 1);
        const Seen& s = m_seen[0];
        EXPECT_EQ(s.label, S(c.label));
        EXPECT_EQ(s.values, QStringList { S(c.value) });
        EXPECT_EQ(s.titles, (QStringList { S(c.title), S(c.series) }));
        EXPECT_EQ(s.series, 1);
        // The goods rows, ordered by id, arrive under the case's field names, which shows the
        // chart reads the query's records and not the grid.
        EXPECT_EQ(s.rows, (QList<QStringList> { { S("镜架A"), "1" }, { S("镜片B"), "2" } }));
    }
    // A report without a chart asks nothing.
    TFquery other;
    // 库存查询 is not in the charting list, so the test expects neither a request nor a message box.
    other.ReportName = S("库存查询");
    m_seen.clear();
    other.ShowResultChart();
    EXPECT_TRUE(m_seen.isEmpty());
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// 商品销售查询 charts only a by-class result. In the general mode it shows a box instead of sending a
// request; in the by-class mode the rows come from the grid.
TEST_F(QueryChart, GoodsSalesChartsItsClassRows)
{
    Captured boxes;
    TFquery w;
    w.ReportName = S("商品销售查询");
    w.show();
    w.QueryMode = S("常用一般查询");
    // No grid content is set yet, so the query mode alone decides the refusal.
    w.ShowResultChart();
    EXPECT_TRUE(m_seen.isEmpty());
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, S("请先按类查询。"));

    // A by-class result: classes A and B, then an empty row.
    StringMatrix& m = w.Grid();
    m.SetColCount(5);
    m.SetRowCount(5);
    // Row 0 holds the captions, and the data starts at row 1.
    m.FixedCols = 2;
    m.SetCell(2, 0, S("商品类别"));
    m.SetCell(3, 0, S("销售金额"));
    m.SetCell(4, 0, S("商品类别")); // the rightmost caption wins
    m.SetCell(4, 1, S("镜架"));
    m.SetCell(3, 1, QStringLiteral("120.5"));
    m.SetCell(4, 2, S("镜片"));
    m.SetCell(3, 2, QStringLiteral("80"));
    // Row 4 comes after the empty row 3. The expected rows hold only rows 1 and 2, so reading
    // stops at the first row that has no class.
    m.SetCell(3, 4, QStringLiteral("99"));
    m.SetCell(4, 4, S("不到"));
    w.QueryMode = S("常用按类查询");
    w.ShowResultChart();
    ASSERT_EQ(m_seen.size(), 1);
    // The label is the field class rather than a caption, and the amounts arrive as the text typed
    // into the grid.
    EXPECT_EQ(m_seen[0].label, QStringLiteral("class"));
    EXPECT_EQ(m_seen[0].titles, (QStringList { S("商品销售情况比较"), S("销售额") }));
    EXPECT_EQ(m_seen[0].rows, (QList<QStringList> { { S("镜架"), "120.5" }, { S("镜片"), "80" } }));
    EXPECT_FALSE(PrintLayout::TableExists(LocalStageDb(), QStringLiteral("readtemp"))) << "staged only while the chart shows";

    // An amount that is no number stops the request with the error box.
    m.SetCell(3, 2, S("..."));
    m_seen.clear();
    boxes.shown.clear();
    // The test expects Guarded to report false, no request to reach the runner, and exactly one
    // box whose text starts with 发生.
    EXPECT_FALSE(Guarded([&] { w.ShowResultChart(); }));
    EXPECT_TRUE(m_seen.isEmpty());
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown[0].text.startsWith(S("发生"))) << boxes.shown[0].text.toStdString();
    w.close();
}

// ---------------------------------------------------------------------------
// Drawing

TEST(QueryHighlight, Extent)
{
    // leftVisible, fully visible, column count -> first, last
    EXPECT_EQ(ResultChart::HighlightColumns(3, 4, 20), std::make_pair(3, 6));
    // The last column is first plus fully visible minus one: 3 and 4 give 6, and 1 and 9 give 9.
    EXPECT_EQ(ResultChart::HighlightColumns(1, 9, 10), std::make_pair(1, 9)) << "all but one fit: to the last";
    // 8 plus 5 minus 1 is 12, which is past the last column, so the end is clamped to 9, one less
    // than the column count.
    EXPECT_EQ(ResultChart::HighlightColumns(8, 5, 10), std::make_pair(8, 9));
}

class QueryDrawing : public ReportFixture { };

// Twenty columns of 100 pixels are wider than the window, so scrolling changes which columns are
// visible, and the highlight on the current row must follow them.
TEST_F(QueryDrawing, HighlightFollowsTheScrolledColumns)
{
    Captured boxes;
    TFquery w;
    w.ReportName = S("库存查询");
    w.show();
    StringMatrix& m = w.Grid();
    // Cells are changed between BeginReset and EndReset, so the view sees a single reset of the
    // model.
    w.StringGrid1->GridModel()->BeginReset();
    m.SetColCount(20);
    m.SetRowCount(4);
    m.FixedCols = 0;
    for (int c = 0; c < 20; ++c) {
        m.SetColWidth(c, 100);
        m.SetColHidden(c, false);
        m.SetCell(c, 0, QStringLiteral("C%1").arg(c));
        for (int r = 1; r < 4; ++r)
            m.SetCell(c, r, QString::number(r));
    }
    w.StringGrid1->GridModel()->EndReset();
    w.StringGrid1->ApplyLayout();
    // Lets pending events run before the current row is set and the viewport width is measured.
    QCoreApplication::processEvents();
    w.StringGrid1->setCurrentIndex(w.StringGrid1->model()->index(1, 0));
    // Every selected index must lie in model row 1, the current row. The columns come back sorted,
    // so first and last are the edges of the highlight.
    auto selectedColumns = [&] {
        QList<int> cols;
        for (const QModelIndex& i : w.StringGrid1->selectionModel()->selectedIndexes()) {
            EXPECT_EQ(i.row(), 1);
            cols << i.column();
        }
        std::sort(cols.begin(), cols.end());
        return cols;
    };
    // The number of whole 100-pixel columns that fit: a 650-pixel viewport gives 6, so columns 0
    // to 5 are expected to be selected.
    const int fit = w.StringGrid1->viewport()->width() / 100;
    QList<int> cols = selectedColumns();
    ASSERT_FALSE(cols.isEmpty());
    EXPECT_EQ(cols.first(), 0);
    EXPECT_EQ(cols.size(), fit);
    // Scrolled right: the highlight moves with the visible columns.
    w.StringGrid1->horizontalScrollBar()->setValue(w.StringGrid1->horizontalScrollBar()->maximum());
    QCoreApplication::processEvents();
    cols = selectedColumns();
    ASSERT_FALSE(cols.isEmpty());
    EXPECT_EQ(cols.last(), 19);
    EXPECT_GT(cols.first(), 0);
    w.close();
}

// Paints one cell and tells whether any pixel came out red.
bool PaintsRed(TFquery& w, int row, bool selected)
{
    // A 120 by 24 cell on a white image, enabled and optionally selected, painted by the grid's
    // own delegate.
    QStyleOptionViewItem option;
    option.initFrom(w.StringGrid1);
    option.rect = QRect(0, 0, 120, 24);
    option.state |= QStyle::State_Enabled;
    if (selected)
        option.state |= QStyle::State_Selected;
    QImage image(120, 24, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The model row is the grid row minus one, and the painted column is always column 2.
    w.StringGrid1->itemDelegate()->paint(&painter, option, w.StringGrid1->model()->index(row - 1, 2));
    painter.end();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Only strong red with little green and blue counts, so the white background and black
            // text never pass.
            if (c.red() > 180 && c.green() < 90 && c.blue() < 90)
                return true;
        }
    return false;
}

// Column 1 holds the flag. Only the exact text true turns the row red; True and false stay black.
TEST_F(QueryDrawing, ReversedDocumentsRedOnlyForAnExactTrue)
{
    Captured boxes;
    TFquery w;
    w.ReportName = S("经营历程查询");
    w.show();
    StringMatrix& m = w.Grid();
    w.StringGrid1->GridModel()->BeginReset();
    m.SetColCount(3);
    m.SetRowCount(4);
    m.FixedCols = 2;
    m.SetCell(2, 0, S("单据编号"));
    const char* flags[] = { "true", "True", "false" };
    for (int r = 1; r < 4; ++r) {
        m.SetCell(0, r, QString::number(r));
        m.SetCell(1, r, QString::fromLatin1(flags[r - 1]));
        m.SetCell(2, r, QStringLiteral("XSD000%1XXXX").arg(r));
    }
    w.StringGrid1->GridModel()->EndReset();
    EXPECT_TRUE(PaintsRed(w, 1, false));
    EXPECT_TRUE(PaintsRed(w, 1, true)) << "red inside the selection too";
    EXPECT_FALSE(PaintsRed(w, 2, false)) << "other letter case: black";
    EXPECT_FALSE(PaintsRed(w, 3, true));
    // Other reports draw no red.
    w.ReportName = S("业务草稿查询");
    EXPECT_FALSE(PaintsRed(w, 1, false));
    w.close();
}

} // namespace
