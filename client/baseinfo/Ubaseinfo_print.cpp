// The list window's prints: the list itself, the salary sheet and slips,
// envelopes of the listed customers and suppliers and barcode labels of the
// listed goods, each handed the grid as the window shows it.
#include "Ubaseinfo.h"
#include "listprint.h"

using ListPrint::Kind;
using ListPrint::ListGrid;

namespace {

// The grid's captions and rows, column by column as shown.
ListGrid ShownGrid(TFbaseinfo& w)
{
    const StringMatrix& m = w.Grid();
    ListGrid g;
    g.fixedCols = m.FixedCols;
    for (int c = 0; c < m.ColCount(); ++c) {
        g.captions << m.Cell(c, 0);
        g.figures << m.ColFigure(c);
    }
    g.rows.reserve(m.RowCount());
    for (int r = 1; r < m.RowCount(); ++r) {
        QStringList cells;
        cells.reserve(m.ColCount());
        for (int c = 0; c < m.ColCount(); ++c)
            cells << m.Cell(c, r);
        g.rows << cells;
    }
    return g;
}

// Makes a row current and paints it at once: a continuous print walks the
// rows without returning to the event loop.
void ShowRow(TFbaseinfo& w, int row)
{
    w.SetCurrentRow(row);
    w.StringGrid1->viewport()->repaint();
}

void PrintLabels(TFbaseinfo& w)
{
    ListGrid g = ShownGrid(w);
    const int numberCol = g.ColumnOf(QStringLiteral("商品编号"));
    ListPrint::PrintGoodsLabels(
        g, w.CurrentRow(), w.LastGoodsQuery,
        [&w, numberCol](int row, const QString& number) {
            w.Grid().SetCell(numberCol, row, number);
            w.GridChanged();
        },
        [&w](int row) { ShowRow(w, row); });
}

} // namespace

void AttachBaseListPrints()
{
    TFbaseinfo::AttachListAction(QStringLiteral("打印"),
                                 [](TFbaseinfo& w) { ListPrint::PrintList(w.ListKind, ShownGrid(w), Kind::List); });
    TFbaseinfo::AttachListAction(QStringLiteral("打印工资表"),
                                 [](TFbaseinfo& w) { ListPrint::PrintList(w.ListKind, ShownGrid(w), Kind::SalarySheet, w.Qbaseinfo); });
    TFbaseinfo::AttachListAction(QStringLiteral("打印工资条"),
                                 [](TFbaseinfo& w) { ListPrint::PrintList(w.ListKind, ShownGrid(w), Kind::SalarySlip); });
    TFbaseinfo::AttachListAction(QStringLiteral("打印信封"), [](TFbaseinfo& w) {
        ListPrint::PrintEnvelopes(w.ListKind, ShownGrid(w), w.CurrentRow(), [&w](int row) { ShowRow(w, row); });
    });
    TFbaseinfo::AttachListAction(QStringLiteral("打印标签"), PrintLabels);
}
