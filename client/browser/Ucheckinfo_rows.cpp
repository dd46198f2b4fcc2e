#include "Ucheckinfo.h"

#include "browser/checkinfosql.h"
#include "browser/framedfill.h"
#include "pickers/pickerlinks.h"
#include "stringblock.h"


using namespace CheckinfoSql;

namespace {

const QString kRowNumberCaption = QStringLiteral("行号");

// The list's grid as the rows of one answer come: the captions with the
// first frame, then each frame's rows after those before.
class ListFill {
public:
    ListFill(StringMatrix& m, bool history, bool maskCost) : m_m(m), m_history(history), m_maskCost(maskCost), m_fixed(history ? 3 : 2) { }

    bool Started() const { return m_started; }
    int Records() const { return m_records; }

    // The hidden key columns, the row number, then a column for every
    // shown result; the minimum of blank rows.
    void Start(const QList<ReadsetRow>& results, const QList<Wire::Column>& columns)
    {
        m_started = true;
        const int rowNumberCol = m_fixed - 1;
        m_m.FixedCols = 0;
        m_m.SetColCount(0);
        m_m.SetRowCount(1);
        m_m.SetColCount(m_fixed);
        m_m.SetRowCount(kMinRows);
        for (int c = 0; c < m_fixed - 1; ++c) {
            m_m.SetColHidden(c, true);
            m_m.SetColWidth(c, 0);
        }
        m_m.SetColWidth(rowNumberCol, m_history ? 37 : 43);
        m_m.SetCell(rowNumberCol, 0, kRowNumberCaption);
        for (const ReadsetRow& row : results) {
            const bool visible = m_history ? !row.cfname.isEmpty() : row.ord > 0;
            if (!visible)
                continue;
            const int c = m_m.ColCount();
            m_m.SetColCount(c + 1);
            m_m.SetColWidth(c, row.width);
            m_m.SetCell(c, 0, row.cfname);
        }
        m_m.FixedCols = m_fixed;
        m_fields = int(columns.size());
        for (int f = 0; f < columns.size(); ++f) {
            const Wire::Column& col = columns.at(f);
            m_floating.append(col.type == Wire::ColumnType::Float);
            if (m_maskCost && m_typeField < 0 && col.name.compare(QStringLiteral("djtype"), Qt::CaseInsensitive) == 0)
                m_typeField = f;
            if (m_maskCost && m_amountField < 0 && col.name.compare(QStringLiteral("cjmoney"), Qt::CaseInsensitive) == 0)
                m_amountField = f;
        }
        // Column c shows field c - 1: the amounts are figures, the numbers
        // and names of documents text.
        for (int c = m_fixed; c < m_m.ColCount(); ++c) {
            const Wire::ColumnType type = c - 1 < columns.size() ? columns[c - 1].type : Wire::ColumnType::Text;
            m_m.SetColFigure(c, Wire::IsFigure(type));
        }
    }

    void Add(const QList<QVariantList>& rows)
    {
        if (rows.isEmpty())
            return;
        const int rowNumberCol = m_fixed - 1;
        const int columns = m_m.ColCount();
        const int needed = m_records + int(rows.size()) + 1;
        if (needed > m_m.RowCount())
            m_m.SetRowCount(needed);
        static const QVariant kNull;
        // The numbers' texts share blocks; the cells are read in place.
        auto cell = [&](const QVariantList& rec, int f) { return CellText(f < rec.size() ? rec.at(f) : kNull, m_floating.value(f), &m_texts); };
        for (const QVariantList& rec : rows) {
            const int gridRow = ++m_records;
            m_m.SetCell(rowNumberCol, gridRow, CellText(QVariant(gridRow), false, &m_texts));
            m_m.SetCell(0, gridRow, cell(rec, 0));
            if (m_history)
                m_m.SetCell(1, gridRow, cell(rec, 1));
            const bool masked = m_typeField >= 0 && m_amountField >= 0 && CostAmountKind(cell(rec, m_typeField));
            for (int f = m_fixed - 1, c = m_fixed; f < m_fields && c < columns; ++f, ++c)
                m_m.SetCell(c, gridRow, masked && f == m_amountField ? kMaskedAmount : cell(rec, f));
        }
    }

private:
    static constexpr int kMinRows = 17; // the captions and 16 rows
    StringMatrix& m_m;
    const bool m_history;
    const bool m_maskCost; // the amount of a document at cost shows as "..."
    const int m_fixed;
    int m_typeField = -1, m_amountField = -1;
    bool m_started = false;
    int m_fields = 0;
    int m_records = 0;
    QList<bool> m_floating;
    StringBlock m_texts;
};

} // namespace

void TFcheckinfo::OpenRows(const QString& sql, const QList<ReadsetRow>& results)
{
    const int current = StringGrid1->Row();
    StringGridModel* model = StringGrid1->GridModel();
    const bool history = BrowseMode == kHistory;
    // The drafts need no right to be listed: the cost they carry needs its own.
    const bool maskCost = BrowseMode == kDrafts && !PickerCheckRight(QStringLiteral("查看成本及毛利权限"), false);
    ListFill fill(model->Matrix(), history, maskCost);
    auto placed = [&] {
        StringGrid1->ApplyLayout();
        // The current row keeps its index where the grid has it.
        StringGrid1->SetRow(current >= 1 && current < model->Matrix().RowCount() ? current : 1);
    };
    ClientDataSet1.CommandText = sql;
    try {
        FramedFill frames(model, RedrawMs, [&] {
            placed();
            StringGrid1->repaint();
            if (RowsDrawn)
                RowsDrawn(fill.Records());
        });
        ClientDataSet1.OpenStreamed([&](const Wire::RowSet& batch) {
            frames.BeginFrame();
            if (!fill.Started()) {
                fill.Start(results, batch.columns);
                model->ReversedFlagCol = history ? 1 : -1;
            }
            fill.Add(batch.rows);
            frames.EndFrame();
        });
        frames.Finish();
    } catch (...) {
        // A list cut short by an error shows the rows that came.
        if (fill.Started())
            placed();
        throw;
    }
}
