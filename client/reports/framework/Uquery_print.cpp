// Printing the result through the print window.
#include "Uquery.h"
#include "reporttraits.h"

#include "printing/printlayout.h"
#include "reports/framework/detailprint.h"
#include "reports/framework/resultprint.h"
#include "shell/Udata.h"
#include "shell/Umain.h"
#include "shell/localstage.h"
#include "shell/openers.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QStatusBar>

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// The grid's selected block in matrix rows (view row r is matrix row r + 1).
std::optional<ResultPrint::Area> SelectedArea(const TStringGrid* grid)
{
    // A grid without a selection model counts as having no selection.
    const QItemSelection selection = grid->selectionModel() ? grid->selectionModel()->selection() : QItemSelection();
    if (selection.isEmpty())
        return std::nullopt;
    // Starts from the first range, then widens to the bounding box of all ranges. Example: view
    // rows 0–2 × cols 1–3 and rows 5–5 × cols 0–1 give left 0, right 3, top 1, bottom 6.
    ResultPrint::Area a;
    a.left = selection.first().left();
    a.right = selection.first().right();
    a.top = selection.first().top() + 1;
    a.bottom = selection.first().bottom() + 1;
    for (const QItemSelectionRange& r : selection) {
        a.left = qMin(a.left, r.left());
        a.right = qMax(a.right, r.right());
        a.top = qMin(a.top, r.top() + 1);
        a.bottom = qMax(a.bottom, r.bottom() + 1);
    }
    // A one-cell selection counts as no area.
    if (a.SingleCell())
        return std::nullopt;
    return a;
}

} // namespace

void TFquery::PrintResult()
{
    // Only reports with this trait check the right, and only when a main window exists.
    if (ReportTraitTable::Of(ReportName).customerPrintRight && Fmain
        && !Fmain->CheckRight(S("客商打印权限"), true))
        return;
    ResultPrint::Input in;
    in.report = ReportName;
    in.custom = QueryMode.contains(S("自定义"));
    for (const DefinitionRow& d : ReadDefinition(ReportName, S("查询条件"), true, true, true))
        if (d.row.wobject == QLatin1String("edit"))
            in.conditions << d.row;
    // Totals count as shown while the status bar is visible. The panel texts come from its labels
    // named "panel".
    in.totalsShown = !StatusBar1->isHidden();
    for (QLabel* l : StatusBar1->findChildren<QLabel*>(QStringLiteral("panel")))
        in.panels << l->text();
    in.grid = &Grid();
    if (ReportNames::IsMatrix(ReportName))
        in.area = SelectedArea(StringGrid1);
    in.operatorName = Fmain ? Fmain->OperatorName : QString();
    // When preparation fails, no print window opens.
    if (!ResultPrint::Prepare(LocalStageDb(), in))
        return;
    // The staged rows live as long as the print window.
    PrintLayout::StagedTable staged(LocalStageDb(), PrintLayout::kPrintTemp);
    WindowFields print { { QStringLiteral("PrintName"), ResultPrint::LayoutName(ReportName) },
                         { QStringLiteral("PrintTitle"), ReportName },
                         { QStringLiteral("PrintTable"), PrintLayout::kPrintTemp } };
    // The totals under the table are figures; the conditions above it text.
    if (in.totalsShown)
        print.set(QStringLiteral("FigureItems"), Detail::TotalItemIds(in.panels).join(QLatin1Char('\n')));
    OpenWindow(QStringLiteral("TFprintset"), print);
}
