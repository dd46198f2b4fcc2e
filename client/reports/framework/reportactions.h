#pragma once
#include <QString>
#include <functional>

class QWidget;
class TFquery;

// The report window's handlers by name. The action bar wires a button to
// the handler registered under its name and leaves it disabled while none
// is; the row dispatch of the result grid calls the same handlers. The
// computed reports register their branch per report name, and
// BuildComputedReport runs the branch of ReportName.
//
// Each area that brings handlers registers them from its Register…()
// function, called once from RegisterReportHandlers() (registry/registry.h).
namespace ReportActions {

// sender: the button (or null when a row event calls the handler).
using Handler = std::function<void(TFquery& window, QWidget* sender)>;
// An empty handler removes the name.
void Register(const QString& name, Handler handler);
// Null when no handler has that name.
const Handler* Find(const QString& name);
// Runs the handler and answers true; false when none is registered.
bool Run(const QString& name, TFquery& window, QWidget* sender = nullptr);

// mode: "一般查询" or "按类查询", as BuildComputedReport is called.
using ComputedBranch = std::function<void(TFquery& window, const QString& mode)>;
void RegisterComputed(const QString& reportName, ComputedBranch branch);
const ComputedBranch* FindComputed(const QString& reportName);

} // namespace ReportActions

// The result grid's row dispatch. AttachRowDispatch hooks the grid's
// double click and its Enter and Delete keys to it; RowDoubleClick runs the
// one action of the window's report (Drill::DispatchFor).
class QMenu;
void AttachRowDispatch(TFquery& window);
void RowDoubleClick(TFquery& window, QWidget* sender);
// The grid's pop-up menu for the window's report ("隐藏客户" for
// 往来客商查询, which hides the selected rows); null for other reports.
QMenu* RowPopupMenu(TFquery& window);
