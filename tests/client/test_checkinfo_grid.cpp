// The list grid of the document browser: its string matrix, the cut of
// floating-point values, the removal of a row in place and the widths
// written back on close.
#include "clientfixture.h"

#include "browser/Ucheckinfo.h"
#include "browser/stringgrid.h"
#include "stringblock.h"

#include <QHeaderView>
#include <QSqlQuery>

namespace {

// Each case holds a value, whether its column is floating, and the expected text. Floating values
// are cut toward zero, not rounded, and lose trailing zeros: 3.14159 gives 3.14, -0.129 gives
// -0.12, 7.0 gives 7 and 0.1+0.2 gives 0.3. The same digits under a non-floating flag, as the
// string 12.345, stay whole, and a null gives an empty text.
TEST(StringGridCells, FloatsAreCutToTwoDecimals)
{
    const QList<std::tuple<QVariant, bool, QString>> cases {
        { 3.14159, true, "3.14" }, { -0.129, true, "-0.12" }, { 7.0, true, "7" }, { 12.5, true, "12.5" },
        { 12.345, true, "12.34" }, { 0.1 + 0.2, true, "0.3" }, { QVariant(), true, "" },
        { QStringLiteral("12.345"), false, "12.345" }, { qint64(42), false, "42" }, { qint64(-7), false, "-7" },
        { 1e20, true, "100000000000000000000.00" }, { QStringLiteral("abc"), true, "abc" }, { 5, false, "5" },
    };
    // The same texts whether or not they are kept in shared blocks.
    StringBlock texts(64);
    for (const auto& [value, floating, text] : cases) {
        // Each value is checked on both paths, once without a block and once with the shared
        // block; the streamed value names the failing case.
        EXPECT_EQ(CellText(value, floating), text) << value.toString().toStdString();
        EXPECT_EQ(CellText(value, floating, &texts), text) << value.toString().toStdString();
    }
}

// Cells are addressed as (column, row). Shrinking drops the cut rows, so growing back to 17 finds
// an empty cell where x stood, and a column past the count reads as an empty text. The model
// leaves out matrix row 0, so 17 matrix rows give a rowCount of 16.
TEST(StringGridCells, MatrixGrowsAndShrinks)
{
    StringMatrix m;
    m.SetColCount(3);
    m.SetRowCount(17);
    m.SetCell(2, 16, QStringLiteral("x"));
    EXPECT_EQ(m.Cell(2, 16), QStringLiteral("x"));
    EXPECT_EQ(m.Cell(5, 1), QString());
    m.SetRowCount(10);
    m.SetRowCount(17);
    EXPECT_EQ(m.Cell(2, 16), QString());
    StringGridModel model;
    model.Matrix().SetColCount(2);
    model.Matrix().SetRowCount(17);
    EXPECT_EQ(model.rowCount(), 16);
}

class CheckinfoGrid : public ClientFixture {
protected:
    // A drafts list with n documents: ids 100+r, captions of the shipped
    // definition, at least 16 data rows.
    void Fill(TFcheckinfo& w, int n)
    {
        // The drafts mode, whose stored widths the Width helper reads back after FormClose.
        w.BrowseMode = QStringLiteral("业务草稿");
        StringGridModel* model = w.StringGrid1->GridModel();
        StringMatrix& m = model->Matrix();
        // The bulk fill is bracketed by BeginReset and EndReset, so the view is reset once around
        // it.
        model->BeginReset();
        m.SetColCount(5);
        // Row 0 holds the captions and at least 16 data rows follow: with n=3 the matrix still has
        // 17 rows, and rows 4 to 16 stay blank.
        m.SetRowCount(qMax(17, n + 1));
        // Column 0 carries the document id, hidden and of width 0; Ids and CurrentDocId read it.
        m.SetColHidden(0, true);
        m.SetColWidth(0, 0);
        m.SetCell(1, 0, QStringLiteral("行号"));
        m.SetColWidth(1, 43);
        const QStringList captions { QStringLiteral("单据名称"), QStringLiteral("单据编号"), QStringLiteral("摘要") };
        // The widths 60, 61 and 62 differ by column, so a width read back shows which column it
        // came from even after a move.
        for (int c = 0; c < 3; ++c) {
            m.SetCell(c + 2, 0, captions[c]);
            m.SetColWidth(c + 2, 60 + c);
        }
        m.FixedCols = 2;
        for (int r = 1; r <= n; ++r) {
            m.SetCell(0, r, QString::number(100 + r));
            m.SetCell(1, r, QString::number(r));
            m.SetCell(2, r, QStringLiteral("零售单"));
            m.SetCell(3, r, QStringLiteral("LS-%1").arg(r));
        }
        model->EndReset();
        w.StringGrid1->ApplyLayout();
        // The total taken after ApplyLayout is the baseline that FormClose compares with; an
        // unchanged total writes no width.
        w.ShownWidthTotal = w.StringGrid1->TotalWidth();
    }
    QList<int> Ids(TFcheckinfo& w)
    {
        QList<int> ids;
        const StringMatrix& m = w.StringGrid1->GridModel()->Matrix();
        for (int r = 1; r < m.RowCount(); ++r) {
            // A blank row gives 0, since an empty cell converts to 0. Every filled row must also
            // carry its position as its row number, which checks the renumbering after a removal.
            ids.append(m.Cell(0, r).toInt());
            if (!m.Cell(0, r).isEmpty())
                EXPECT_EQ(m.Cell(1, r), QString::number(r));
        }
        return ids;
    }
    int Width(const QString& caption)
    {
        QSqlQuery q(::data->Dbsetdata);
        q.exec(QStringLiteral("select width from readset where rname='业务草稿查询' and setname='查询结果' and cfname='%1'").arg(caption));
        // -1 when the definition has no row for the caption.
        return q.next() ? q.value(0).toInt() : -1;
    }
};

TEST_F(CheckinfoGrid, RemoveCurrentRowAtTopMiddleAndBottomOfAFullGrid)
{
    // Removing row 1, 8 or 16 of a full list moves the later rows up by one and leaves a blank
    // last row with its row number cleared, so the matrix keeps its 17 rows.
    for (int at : { 1, 8, 16 }) {
        SCOPED_TRACE(at);
        TFcheckinfo w;
        Fill(w, 16);
        w.StringGrid1->SetRow(at);
        w.RemoveCurrentRow();
        QList<int> expected;
        for (int r = 1; r <= 16; ++r)
            if (r != at)
                expected.append(100 + r);
        expected.append(0);
        EXPECT_EQ(Ids(w), expected);
        EXPECT_EQ(w.StringGrid1->GridModel()->Matrix().Cell(1, 16), QString());
    }
    // A short list: the blank rows stay blank.
    TFcheckinfo w;
    // With 3 documents, removing row 2 leaves 101, 103 and then blank rows; the current row stays
    // at 2, which now holds 103.
    Fill(w, 3);
    w.StringGrid1->SetRow(2);
    w.RemoveCurrentRow();
    EXPECT_EQ(Ids(w).mid(0, 4), (QList<int> { 101, 103, 0, 0 }));
    EXPECT_EQ(w.CurrentDocId(), QStringLiteral("103"));
    // A blank row has no document.
    w.StringGrid1->SetRow(10);
    EXPECT_EQ(w.CurrentDocId(), QString());
}

TEST_F(CheckinfoGrid, WidthsAreWrittenBackOnlyWhenTheTotalChanged)
{
    const int before = Width(QStringLiteral("单据编号"));
    ASSERT_GT(before, 0);
    {
        // Unchanged: nothing written.
        TFcheckinfo w;
        Fill(w, 3);
        w.FormClose();
        EXPECT_EQ(Width(QStringLiteral("单据编号")), before);
    }
    {
        // Moved, and one widened while another narrowed by as much: nothing.
        TFcheckinfo w;
        Fill(w, 3);
        // moveSection changes only the visual order, while setColumnWidth takes logical columns.
        // 单据编号 goes from 61 to 70 and 摘要 from 62 to 53, so the total does not change.
        w.StringGrid1->horizontalHeader()->moveSection(3, 2);
        w.StringGrid1->setColumnWidth(3, 70);
        w.StringGrid1->setColumnWidth(4, 53);
        w.FormClose();
        EXPECT_EQ(Width(QStringLiteral("单据编号")), before);
        EXPECT_NE(Width(QStringLiteral("摘要")), 53);
    }
    {
        // Changed after a move: each width goes to its caption.
        TFcheckinfo w;
        Fill(w, 3);
        w.StringGrid1->horizontalHeader()->moveSection(3, 2);
        // 61 to 133 changes the total, so every width is written under the caption of its logical
        // column: 单据编号 gets 133 although it was moved, and 单据名称 keeps 60.
        w.StringGrid1->setColumnWidth(3, 133);
        w.FormClose();
        EXPECT_EQ(Width(QStringLiteral("单据编号")), 133);
        EXPECT_EQ(Width(QStringLiteral("单据名称")), 60);
    }
}

} // namespace
