/*
 * Builds and fetches the per-person statistics. FetchPerPerson lays out the header, then composes
 * the report's conditions with a box rule such as PersonBoxes. It adds the class filter and
 * finishes with FinishComposed before asking the server. The rows it answers belong to the host's
 * result data set.
 */
#include "reports/computed/composed.h"

#include "sqltext.h"

void FinishComposed(ComputedRun& run, QString& statement, bool withOrder)
{
    run.host.HostSetLastWhere(statement);
    const QString group = ComputedRun::FirstQstring(run.host.HostReportName(), QStringLiteral("分组"));
    if (!group.isEmpty())
        statement += QLatin1Char(' ') + group;
    if (withOrder) {
        const QString order = ComputedRun::FirstQstring(run.host.HostReportName(), QStringLiteral("排序"));
        if (!order.isEmpty())
            statement += QLatin1Char(' ') + order;
    }
    run.host.HostSetLastWhere(statement);
}

ComputedRun::BoxRule PersonBoxes(ComputedRun& run, bool typeGroup)
{
    return [&run, typeGroup](QString& st, const DefinitionRow& d, const StandardQuery::ControlValue& v) {
        const ReadsetRow& r = d.row;
        if (r.wobject == QStringLiteral("checkbox")) {
            if (typeGroup)
                Computed::OpenTypeGroup(st);
            if (v.checked)
                Computed::AddLooseTypeBox(st, r.efname, r.content);
        } else if (r.wobject == QStringLiteral("radiobutton")) {
            if (v.checked)
                Computed::AddCondition(st, r.efname + QLatin1Char('=') + SqlQuote(r.content));
        } else {
            // Any other check control goes back to Compose, which goes on with its text only when
            // this rule answers false.
            return false;
        }
        ComputedRun::Write(d, QStringLiteral("etname"), v.checked ? QStringLiteral("true") : QStringLiteral("false"));
        return true;
    };
}

const Wire::RowSet& FetchPerPerson(ComputedRun& run, const QString& select, const ComputedRun::BoxRule& boxes)
{
    const QString report = run.host.HostReportName();
    run.Header(report);
    QString st = select + run.FromList(report);
    run.Compose(st, report, boxes);
    run.AddClassFilter(st);
    FinishComposed(run, st, false);
    return run.Fetch(run.host.HostResultData(), st);
}

bool NothingFetched(const Wire::RowSet& rows)
{
    if (rows.rows.isEmpty())
        return true;
    // An aggregate with no group answers one row even when nothing matches (select sum(x) over no
    // rows gives a single NULL), so an empty list alone is not enough.
    for (const QVariant& v : rows.rows.first())
        if (!v.isNull() && !v.toString().isEmpty())
            return false;
    return true;
}
