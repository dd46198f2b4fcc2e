// Envelopes for the current customer of a report, or one after another for
// every listed customer, through the list window's envelope printing: the
// layout 零售客户信封打印 gets the receiver's and the own unit's items, the
// own unit read on a data set of its own.
#include "reports/actions/documentaccountactions.h"

#include "baseinfo/listprint.h"
#include "reports/framework/Uquery.h"
#include "reports/framework/reportactions.h"

#include <QCoreApplication>

namespace {

void PrintResultEnvelopes(TFquery& w, QWidget*)
{
    const StringMatrix& m = w.Grid();
    ListPrint::ListGrid grid;
    grid.fixedCols = m.FixedCols;
    for (int c = 0; c < m.ColCount(); ++c)
        grid.captions << m.Cell(c, 0);
    for (int r = 1; r < m.RowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m.ColCount(); ++c)
            cells << m.Cell(c, r);
        grid.rows << cells;
    }
    ListPrint::PrintEnvelopes(QStringLiteral("零售客户录入"), grid, w.StringGrid1->Row(), [&w](int row) {
        w.StringGrid1->SetRow(row);
        w.repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
}

} // namespace

void RegisterEnvelopeActions()
{
    ReportActions::Register(QStringLiteral("PrintResultEnvelopes"), PrintResultEnvelopes);
}
