/*
 * Holds a grid's text as columns of strings whose row 0 carries the headers, shows it through a
 * table model offset by that row, and wraps it in a read-only view that selects whole rows. Each
 * matrix column keeps its cells, an optional list of exact values where NaN means unset, and its
 * width, figure and hidden flags. ApplyLayout copies widths and hidden flags into the view, and
 * user resizes are written back. CellText turns query values into the grid's texts, cutting
 * floating values to two decimals.
 */
#include "stringgrid.h"

#include "stringblock.h"

#include <QColor>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPalette>
#include <QToolTip>

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// NaN marks a row with no exact value, so any real number, zero included, can be held.
constexpr double kNoExact = std::numeric_limits<double>::quiet_NaN();

} // namespace

void StringMatrix::SetColCount(int count)
{
    // A negative count clears all columns; new columns get empty cells for every current row.
    count = qMax(0, count);
    while (m_cols.size() > count)
        m_cols.removeLast();
    while (m_cols.size() < count) {
        Column c;
        c.cells.resize(m_rowCount);
        m_cols.append(c);
    }
    FixedCols = qMin(FixedCols, count);
}

void StringMatrix::SetRowCount(int count)
{
    // At least one row always remains, since row 0 holds the headers; exact lists grow with NaN
    // only in columns that hold them.
    m_rowCount = qMax(1, count);
    for (Column& c : m_cols) {
        c.cells.resize(m_rowCount);
        if (!c.exact.isEmpty())
            c.exact.resize(m_rowCount, kNoExact);
    }
}

void StringMatrix::Detach()
{
    // Detaching each list gives this matrix its own copies of any data shared with another matrix.
    m_cols.detach();
    for (Column& c : m_cols) {
        c.cells.detach();
        c.exact.detach();
    }
}

void StringMatrix::Reserve(int rows)
{
    for (Column& c : m_cols)
        c.cells.reserve(rows);
}

QString StringMatrix::Cell(int col, int row) const
{
    if (col < 0 || col >= ColCount() || row < 0 || row >= m_rowCount)
        return QString();
    return m_cols[col].cells[row];
}

void StringMatrix::SetCell(int col, int row, const QString& text)
{
    if (col < 0 || col >= ColCount() || row < 0 || row >= m_rowCount)
        return;
    Column& c = m_cols[col];
    c.cells[row] = text;
    // A new text drops the row's exact value, so Exact never returns a figure that no longer
    // matches the cell.
    if (!c.exact.isEmpty())
        c.exact[row] = kNoExact;
}

void StringMatrix::HoldExact(int col)
{
    // Exact values are kept only after HoldExact; a column already holding them is left as is.
    if (col >= 0 && col < ColCount() && m_cols[col].exact.isEmpty())
        m_cols[col].exact.fill(kNoExact, m_rowCount);
}

void StringMatrix::SetExact(int col, int row, double value)
{
    if (col < 0 || col >= ColCount() || row < 0 || row >= m_rowCount)
        return;
    QList<double>& exact = m_cols[col].exact;
    // Without HoldExact the list is empty and the value is dropped.
    if (row < exact.size())
        exact[row] = value;
}

bool StringMatrix::Exact(int col, int row, double* value) const
{
    if (col < 0 || col >= ColCount() || row < 0 || row >= m_rowCount)
        return false;
    const QList<double>& exact = m_cols[col].exact;
    // False for a column not held or a row whose value is still NaN; value is written only on
    // true.
    if (row >= exact.size() || std::isnan(exact[row]))
        return false;
    *value = exact[row];
    return true;
}

void StringMatrix::ClearRow(int row)
{
    for (int c = 0; c < ColCount(); ++c)
        SetCell(c, row, QString());
}

// SetCell clears the target's exact value first, and it is copied back only when the source has
// one.
void StringMatrix::CopyRow(int from, int to)
{
    for (int c = 0; c < ColCount(); ++c) {
        SetCell(c, to, Cell(c, from));
        double value = 0;
        if (Exact(c, from, &value))
            SetExact(c, to, value);
    }
}

void StringMatrix::SetColWidth(int col, int width)
{
    if (col >= 0 && col < ColCount())
        m_cols[col].width = width;
}

void StringMatrix::SetColFigure(int col, bool figure)
{
    if (col >= 0 && col < ColCount())
        m_cols[col].figure = figure;
}

void StringMatrix::SetColHidden(int col, bool hidden)
{
    if (col >= 0 && col < ColCount())
        m_cols[col].hidden = hidden;
}

QString CellText(const QVariant& value, bool floating, StringBlock* texts)
{
    if (!value.isValid() || value.isNull())
        return QString();
    const int type = value.typeId();
    // Floating fields and double values share one path: up to 15 significant digits, six fixed
    // decimals when that would use an exponent, then a cut without rounding, so 1.239 gives "1.23"
    // and 1e-07 gives "0.00".
    if (floating || type == QMetaType::Double) {
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (!ok)
            return value.toString();
        QString text = QString::number(v, 'g', 15);
        if (text.contains(QLatin1Char('e'), Qt::CaseInsensitive))
            text = QString::number(v, 'f', 6);
        // Cut after two decimals (one point only: anything else stays).
        const qsizetype dot = text.indexOf(QLatin1Char('.'));
        if (dot >= 0 && text.indexOf(QLatin1Char('.'), dot + 1) < 0)
            text.truncate(dot + 3);
        // With a StringBlock the text is made through it instead of being returned as built.
        return texts ? texts->copy(text) : text;
    }
    // With a StringBlock, integers skip QVariant's string conversion; 24 bytes hold any 64-bit
    // value with its sign.
    if (texts && (type == QMetaType::LongLong || type == QMetaType::Int)) {
        char digits[24];
        const int size = std::snprintf(digits, sizeof digits, "%lld", value.toLongLong());
        return texts->fromLatin1(digits, size);
    }
    return value.toString();
}

void StringGridModel::CellsChanged()
{
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int StringGridModel::rowCount(const QModelIndex& parent) const
{
    // Matrix row 0 is the header row, so the model shows one row fewer, and its row r is matrix
    // row r+1.
    return parent.isValid() ? 0 : m_matrix.RowCount() - 1;
}

int StringGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_matrix.ColCount();
}

QVariant StringGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row() + 1;
    if (role == Qt::DisplayRole)
        return m_matrix.Cell(index.column(), row);
    // A row whose flag column reads exactly "true" is painted red.
    if (role == Qt::ForegroundRole && ReversedFlagCol >= 0 && m_matrix.Cell(ReversedFlagCol, row) == QLatin1String("true"))
        return QColor(Qt::red);
    if (role == Qt::BackgroundRole && index.column() < m_matrix.FixedCols)
        return QPalette().color(QPalette::Button);
    return {};
}

QVariant StringGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_matrix.Cell(section, 0);
    return {};
}

namespace {

// A cell too narrow for its text shows the text whole as its tip.
class CutTextTips : public QObject {
public:
    explicit CutTextTips(QTableView* view) : QObject(view), m_view(view) { }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only tooltip events on the viewport are handled; every other event passes on.
        if (event->type() != QEvent::ToolTip || watched != m_view->viewport())
            return false;
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = m_view->indexAt(help->pos());
        const QString text = index.isValid() ? index.data(Qt::DisplayRole).toString() : QString();
        const QRect cell = m_view->visualRect(index);
        // The text and the margins the style draws on both sides of it.
        if (!text.isEmpty() && m_view->fontMetrics().horizontalAdvance(text) > cell.width() - 8)
            QToolTip::showText(help->globalPos(), text, m_view->viewport(), cell);
        else
            QToolTip::hideText();
        // Returning true consumes the event, so the view shows no tip of its own.
        return true;
    }

private:
    QTableView* m_view;
};

} // namespace

TStringGrid::TStringGrid(QWidget* parent) : QTableView(parent), m_model(new StringGridModel(this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A text too long for its cell is cut in the middle: its end (a lens's
    // powers) stays in view, and the cell's tip shows it whole. A row holds
    // one line, so no text is broken at its colons.
    setWordWrap(false);
    setTextElideMode(Qt::ElideMiddle);
    viewport()->installEventFilter(new CutTextTips(this));
    // Selected rows keep the highlight when the grid loses the focus.
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);
    SetLargeFont(false);
    // User resizes are written back as the column's stored width; hidden columns keep theirs.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int size) {
        if (!Matrix().ColHidden(col))
            Matrix().SetColWidth(col, size);
    });
}

void TStringGrid::SetLargeFont(bool large)
{
    QFont f = font();
    f.setFamily(QStringLiteral("宋体"));
    f.setPointSize(large ? 12 : 9);
    setFont(f);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(large ? 22 : 17);
}

void TStringGrid::ApplyLayout()
{
    const StringMatrix& m = m_model->Matrix();
    for (int c = 0; c < m.ColCount(); ++c) {
        setColumnHidden(c, m.ColHidden(c));
        if (!m.ColHidden(c)) {
            // Blocking the header while widths are set keeps the resize handler from writing them
            // back.
            QSignalBlocker quiet(horizontalHeader());
            setColumnWidth(c, m.ColWidth(c));
        }
    }
}

int TStringGrid::TotalWidth() const
{
    const StringMatrix& m = m_model->Matrix();
    int total = 0;
    for (int c = 0; c < m.ColCount(); ++c)
        total += m.ColWidth(c);
    return total;
}

int TStringGrid::Row() const
{
    const QModelIndex i = currentIndex();
    // Model row r is grid row r+1; with no current cell this gives 0, the header row.
    return i.isValid() ? i.row() + 1 : 0;
}

void TStringGrid::SetRow(int row)
{
    if (row < 1 || row >= m_model->Matrix().RowCount())
        return;
    int col = 0;
    // The current cell is placed in the first column that is not hidden.
    while (col < m_model->columnCount() && isColumnHidden(col))
        ++col;
    setCurrentIndex(m_model->index(row - 1, col));
    selectRow(row - 1);
}

QList<int> TStringGrid::ColumnsInShownOrder() const
{
    QList<int> cols;
    // Visual positions are mapped to logical columns, so the list follows columns the user moved.
    for (int v = 0; v < horizontalHeader()->count(); ++v)
        cols.append(horizontalHeader()->logicalIndex(v));
    return cols;
}
