// The action bar under the result grid and the handlers the report window
// brings itself (column settings, sorting, printing, chart, closing).
#include "Uquery.h"

#include "reports/framework/actionbar.h"
#include "reports/framework/reportactions.h"
#include "shell/Uerror.h"
#include "shell/openers.h"

#include <QPointer>
#include <QToolButton>

namespace {

// A handler that works through a window of its own is usable once that
// window can be opened.
bool Usable(const QString& handler)
{
    if (!ReportActions::Find(handler))
        return false;
    if (handler == QLatin1String("ShowResultColumnSettings"))
        return HasWindowOpener(QStringLiteral("TFset"));
    if (handler == QLatin1String("PrintResult"))
        return HasWindowOpener(QStringLiteral("TFprintset"));
    return true;
}

} // namespace

void TFquery::ClearActionBar()
{
    // A bar is rebuilt from the click of one of its own buttons (the query
    // button's rerun, the price basis, a hand-over): the buttons leave the
    // panel at once and are freed once their click has returned.
    for (QWidget* w : Panel2->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        w->hide();
        w->setParent(nullptr);
        w->deleteLater();
    }
}

void TFquery::BuildActionBar(int top, int left, const QString& variant)
{
    for (const ActionBar::Placed& p : ActionBar::Layout(ReportName, variant, top, left)) {
        auto* b = new QToolButton(Panel2);
        b->setObjectName(p.button.handler);
        b->setText(p.button.caption);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setAutoRaise(false);
        b->setGeometry(p.left, p.top, p.button.width, ActionBar::kHeight);
        b->setProperty("handler", p.button.handler);
        // A handler not built yet leaves its button visible but disabled.
        b->setEnabled(Usable(p.button.handler));
        const QString handler = p.button.handler;
        QPointer<QToolButton> sender(b);
        connect(b, &QToolButton::clicked, this, [this, handler, sender] {
            Guarded([&] { ReportActions::Run(handler, *this, sender.data()); });
        });
        b->show();
    }
}

void RegisterQueryFrameworkHandlers()
{
    ReportActions::Register(QStringLiteral("ShowResultColumnSettings"), [](TFquery& w, QWidget*) { w.ShowResultColumnSettings(); });
    ReportActions::Register(QStringLiteral("SortResults"), [](TFquery& w, QWidget* sender) { w.SortResults(sender); });
    ReportActions::Register(QStringLiteral("PrintResult"), [](TFquery& w, QWidget*) { w.PrintResult(); });
    ReportActions::Register(QStringLiteral("ShowResultChart"), [](TFquery& w, QWidget*) { w.ShowResultChart(); });
    ReportActions::Register(ActionBar::kCloseWindow, [](TFquery& w, QWidget*) { w.close(); });
}
