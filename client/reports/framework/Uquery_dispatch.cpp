// The result grid's row events: a double click or Enter runs the one action
// of the report; Delete hides the selected rows, as does the grid's pop-up
// "隐藏客户" of 往来客商查询.
#include "reports/framework/reportactions.h"

#include "reports/framework/Uquery.h"
#include "reports/framework/drillrules.h"
#include "shell/Uerror.h"

#include <QKeyEvent>
#include <QMenu>

namespace {

// Key filter on the result grid, parented to the grid. Delete runs the hide-rows handler, and
// Enter or Return takes the same path as a double click. Both keys are consumed, so the grid never
// sees them.
class RowKeys : public QObject {
public:
    RowKeys(TFquery& window) : QObject(window.StringGrid1), m_window(window) { }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete) {
            Guarded([this] { ReportActions::Run(Drill::kHideRowsHandler, m_window); });
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Guarded([this] { RowDoubleClick(m_window, m_window.StringGrid1); });
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TFquery& m_window;
};

} // namespace

// The report name selects its one row action. An empty handler means the report has none, and
// nothing happens. The sender is passed only when the action asks for it; otherwise null goes
// through.
void RowDoubleClick(TFquery& window, QWidget* sender)
{
    const Drill::RowAction action = Drill::DispatchFor(window.ReportName);
    if (!action.handler.isEmpty())
        ReportActions::Run(action.handler, window, action.withSender ? sender : nullptr);
}

QMenu* RowPopupMenu(TFquery& window)
{
    // Other reports get no menu, and the caller then shows nothing.
    if (window.ReportName != QString::fromUtf8("往来客商查询"))
        return nullptr;
    auto* menu = new QMenu(window.StringGrid1);
    QAction* hide = menu->addAction(QString::fromUtf8("隐藏客户"));
    QObject::connect(hide, &QAction::triggered, menu,
                     [&window] { Guarded([&window] { ReportActions::Run(Drill::kHideRowsHandler, window); }); });
    return menu;
}

// The lambdas hold the window by reference, so they rely on the window living as long as its grid.
void AttachRowDispatch(TFquery& window)
{
    TStringGrid* grid = window.StringGrid1;
    grid->installEventFilter(new RowKeys(window));
    // Qt emits customContextMenuRequested only under this policy.
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(grid, &QWidget::customContextMenuRequested, grid, [&window, grid](const QPoint& at) {
        if (QMenu* menu = RowPopupMenu(window)) {
            // For a scroll area the request point is in viewport coordinates, hence the mapping
            // from the viewport.
            menu->exec(grid->viewport()->mapToGlobal(at));
            menu->deleteLater();
        }
    });
    QObject::connect(grid, &QAbstractItemView::doubleClicked, grid,
                     [&window, grid] { Guarded([&] { RowDoubleClick(window, grid); }); });
}
