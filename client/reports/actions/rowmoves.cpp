/*
 * Removes a span of keyed data rows from a report grid by copying the rows below up over it,
 * renumbering the moved rows and blanking the rows left over.
 */
#include "reports/actions/rowmoves.h"

#include "reports/framework/reportconventions.h"

namespace RowMoves {

namespace {

void EmptyRow(StringMatrix& m, int row)
{
    for (int c = 0; c < m.ColCount(); ++c)
        m.SetCell(c, row, QString());
}

} // namespace

void RemoveRows(StringMatrix& m, int first, int last)
{
    using ReportConventions::RowKey;
    if (first < 1 || last < first || last >= m.RowCount() || RowKey(m, first).isEmpty() || RowKey(m, last).isEmpty())
        return;
    const int numberCol = ReportConventions::FindResultColumn(m, QStringLiteral("行号"), true);
    const int removed = last - first + 1;
    int a = first;
    // With five keyed rows, removing rows 2 to 3 copies rows 4 and 5 up into 2 and 3, then stops
    // at keyless row 6.
    for (; a + removed < m.RowCount() && !RowKey(m, a + removed).isEmpty(); ++a) {
        for (int c = 0; c < m.ColCount(); ++c)
            m.SetCell(c, a, m.Cell(c, a + removed));
        ReportConventions::SetCellIf(m, numberCol, a, QString::number(a));
    }
    // Blanks the removed span and the stale keyed rows after the copies; in that example rows 4
    // and 5.
    for (; a < m.RowCount() && (a <= last || !RowKey(m, a).isEmpty()); ++a)
        EmptyRow(m, a);
}

} // namespace RowMoves
