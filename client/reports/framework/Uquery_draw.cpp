// How the result grid draws: the current row selected across its visible
// width, and the reversed documents of the business history in red.
#include "Uquery.h"

#include "reports/framework/resultchart.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// Reversed documents of 经营历程 stay red, selected or not: grid column 1
// of the row carries the reversal flag, compared exactly with "true".
class ReportCellDelegate : public QStyledItemDelegate {
public:
    ReportCellDelegate(TFquery* window) : QStyledItemDelegate(window), m_window(window) { }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (m_window->ReportName != S("经营历程查询"))
            return;
        const bool reversed = m_window->Grid().Cell(1, index.row() + 1) == QLatin1String("true");
        if (reversed) {
            option->palette.setColor(QPalette::Text, QColor(255, 0, 0));
            option->palette.setColor(QPalette::HighlightedText, QColor(255, 0, 0));
        } else {
            option->palette.setColor(QPalette::Text, Qt::black);
        }
    }

private:
    TFquery* m_window;
};

} // namespace

void TFquery::InstallGridDrawing()
{
    StringGrid1->setItemDelegate(new ReportCellDelegate(this));
    auto again = [this] { HighlightCurrentRow(); };
    connect(StringGrid1->horizontalScrollBar(), &QScrollBar::valueChanged, this, again);
    connect(StringGrid1->horizontalHeader(), &QHeaderView::sectionResized, this, again);
    connect(StringGrid1->GridModel(), &QAbstractItemModel::modelReset, this, again);
    // The selection model is made with the grid's model, once.
    connect(StringGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this, again);
}

void TFquery::HighlightCurrentRow()
{
    // The matrices keep their single-cell selection (a print area).
    if (ReportNames::IsMatrix(ReportName))
        return;
    QItemSelectionModel* sm = StringGrid1->selectionModel();
    const QModelIndex current = sm->currentIndex();
    const int colCount = StringGrid1->model()->columnCount();
    if (!current.isValid() || colCount == 0)
        return;
    QHeaderView* header = StringGrid1->horizontalHeader();
    const int viewport = StringGrid1->viewport()->width();
    int left = header->logicalIndexAt(0);
    if (left < 0)
        return;
    // Fully visible columns from the left-most one on.
    int visible = 0;
    for (int v = header->visualIndex(left); v < header->count(); ++v) {
        const int c = header->logicalIndex(v);
        if (header->isSectionHidden(c))
            continue;
        if (header->sectionViewportPosition(c) + header->sectionSize(c) > viewport)
            break;
        ++visible;
    }
    const auto [first, last] = ResultChart::HighlightColumns(left, qMax(1, visible), colCount);
    // A block of rows the user selected (with Shift) stays selected.
    int top = current.row(), bottom = current.row();
    const QItemSelection selection = sm->selection();
    for (const QItemSelectionRange& r : selection)
        if (r.top() <= current.row() && current.row() <= r.bottom()) {
            top = qMin(top, r.top());
            bottom = qMax(bottom, r.bottom());
        }
    const QItemSelection wanted(StringGrid1->model()->index(top, first), StringGrid1->model()->index(bottom, last));
    if (selection == wanted)
        return;
    sm->select(wanted, QItemSelectionModel::ClearAndSelect);
}
