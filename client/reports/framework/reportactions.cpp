/*
 * Keeps two process-wide tables in function-local statics: handlers by name and computed branches
 * by report name. Both exist before the first registration call.
 */
#include "reports/framework/reportactions.h"

#include "reports/framework/Uquery.h"

#include <QHash>

namespace ReportActions {
namespace {
QHash<QString, Handler>& Handlers()
{
    static QHash<QString, Handler> handlers;
    return handlers;
}
QHash<QString, ComputedBranch>& Branches()
{
    static QHash<QString, ComputedBranch> branches;
    return branches;
}
} // namespace

void Register(const QString& name, Handler handler)
{
    // Registering an empty handler removes the name, so the action bar sees it as having no
    // handler.
    if (!handler)
        Handlers().remove(name);
    else
        Handlers().insert(name, std::move(handler));
}

const Handler* Find(const QString& name)
{
    auto it = Handlers().constFind(name);
    return it == Handlers().constEnd() ? nullptr : &it.value();
}

bool Run(const QString& name, TFquery& window, QWidget* sender)
{
    // A copy: a handler may register or replace handlers while it runs.
    const Handler* found = Find(name);
    if (!found)
        return false;
    const Handler handler = *found;
    handler(window, sender);
    return true;
}

void RegisterComputed(const QString& reportName, ComputedBranch branch)
{
    // insert replaces an earlier branch of the same report. Unlike Register, an empty branch is
    // stored rather than removed.
    Branches().insert(reportName, std::move(branch));
}

const ComputedBranch* FindComputed(const QString& reportName)
{
    auto it = Branches().constFind(reportName);
    return it == Branches().constEnd() ? nullptr : &it.value();
}

} // namespace ReportActions
