// 应收对帐 and 应付对帐: per partner the balance brought forward and the
// period's movements by document type, from the definition's open join of
// the documents closed by a fixed tail.
#include "reports/computed/computedrun.h"
#include "reports/framework/Uquery.h"
#include "reports/computed/drillbranches.h"
#include "reports/computed/reconcile.h"
#include "sqltext.h"

namespace {
// Converts a UTF-8 literal, so the Chinese report and caption names compare as QStrings.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }
using Computed::StagedTable;
} // namespace

void ReconcileReport(TFquery& w, const QString& mode)
{
    ComputedRun run(w, mode);
    // receivable picks the 应收 or the 应付 form of the head, tail, brought-forward rule, columns,
    // amounts and display grouping.
    const bool receivable = w.ReportName == S("应收对帐");
    run.Header(w.ReportName);
    QString st = Reconcile::Head(receivable) + run.FromList(w.ReportName);
    // Cleared so a run without date conditions leaves both statement dates empty, including for
    // the brought-forward query.
    w.StatementFromDate.clear();
    w.StatementToDate.clear();
    Reconcile::Filters filters;
    for (const DefinitionRow& d : ComputedRun::Conditions(w.ReportName)) {
        const ReadsetRow& r = d.row;
        // A definition row with qstring is literal SQL appended in definition order. It reads no
        // control.
        if (!r.qstring.isEmpty()) {
            st += QLatin1Char(' ') + r.qstring;
            continue;
        }
        const StandardQuery::ControlValue v = run.Value(r.ord);
        if (!v.exists)
            continue;
        // The typed text is written back to content even when empty, before empty conditions are
        // skipped.
        ComputedRun::Write(d, QStringLiteral("content"), v.text);
        if (v.text.isEmpty())
            continue;
        // Once the statement contains a left outer join, conditions join with and. Otherwise they
        // start with where.
        const QString joiner = st.contains(QStringLiteral("left outer")) ? QStringLiteral(" and ") : QStringLiteral(" where ");
        // The start date bounds with >= and the end date with <=. Each is also kept on the window
        // for the brought-forward query and the display.
        if (r.cfname == S("起始日期")) {
            st += joiner + r.efname + QStringLiteral(">=") + SqlQuote(v.text);
            w.StatementFromDate = v.text;
        } else if (r.cfname == S("终止日期")) {
            st += joiner + r.efname + QStringLiteral("<=") + SqlQuote(v.text);
            w.StatementToDate = v.text;
        } else if (r.efname == QStringLiteral("customer.number")) {
            filters.number = v.text;
        } else if (r.efname == QStringLiteral("customer.name")) {
            filters.name = v.text;
        } else if (r.efname == QStringLiteral("customer.class")) {
            filters.cls = v.text;
        } else if (r.efname == QStringLiteral("customer.spelling")) {
            filters.spelling = v.text;
        }
    }
    // The tail built from the filters is kept in ClassFilter and closes the statement, before any
    // 分组 text.
    w.ClassFilter = Reconcile::Tail(receivable, filters);
    st += w.ClassFilter;
    const QString group = ComputedRun::FirstQstring(w.ReportName, S("分组"));
    if (!group.isEmpty())
        st += QLatin1Char(' ') + group;
    w.LastWhere = st;

    run.Progress(S("往来单据"));
    // Maps a partner id (as text) to its brought-forward balance. An id absent from it reads 0 at
    // the opening column.
    QHash<QString, double> brought;
    ClientDataSet& ds3 = w.ClientDataSet3;
    run.Fetch(ds3, Reconcile::BroughtForward(receivable, w.StatementFromDate, filters));
    for (int r = 0; r < ds3.RecordCount(); ++r)
        brought.insert(ds3.Text(r, QStringLiteral("id")),
                       Reconcile::BroughtForwardOf(receivable, ds3.Value(r, QStringLiteral("opening")).toDouble(), ds3.Value(r, QStringLiteral("zj")).toDouble(),
                                                   ds3.Value(r, QStringLiteral("js")).toDouble()));
    ds3.Close();

    StagedTable t;
    // Each spec is "name TYPE". INTEGER and TEXT map to their types, and any other type is Float.
    for (const QString& spec : Reconcile::Columns(receivable)) {
        const QString name = spec.section(QLatin1Char(' '), 0, 0), type = spec.section(QLatin1Char(' '), 1);
        t.AddColumn(name, type == QStringLiteral("INTEGER") ? StagedTable::Integer : type == QStringLiteral("TEXT") ? StagedTable::Text : StagedTable::Float);
    }
    const QString opening = receivable ? QStringLiteral("cqysye") : QStringLiteral("cqyfye");
    ClientDataSet& ds = w.ClientDataSet1;
    run.Fetch(ds, st);
    // One staged row per fetched document row. The per-partner sum is left to the display
    // grouping.
    for (int r = 0; r < ds.RecordCount(); ++r) {
        QVariantList& row = t.Append();
        const QString id = ds.Text(r, QStringLiteral("id"));
        t.Set(row, QStringLiteral("id"), ds.Value(r, QStringLiteral("id")));
        t.Set(row, QStringLiteral("customernumber"), ds.Value(r, QStringLiteral("customernumber")));
        t.Set(row, QStringLiteral("customername"), ds.Value(r, QStringLiteral("customername")));
        if (receivable)
            t.Set(row, QStringLiteral("ysuplimit"), ds.Value(r, QStringLiteral("ysuplimit")).toDouble());
        t.Set(row, opening, brought.value(id));
        const QHash<QString, double> amounts =
            Reconcile::Amounts(receivable, ds.Text(r, QStringLiteral("djtype")), ds.Value(r, QStringLiteral("cjmoney")).toDouble(),
                               ds.Value(r, QStringLiteral("sfmoney")).toDouble(), ds.Value(r, QStringLiteral("hjje")).toDouble(),
                               ds.Value(r, QStringLiteral("increase")).toDouble(), ds.Value(r, QStringLiteral("decrease")).toDouble());
        // Columns from index 5 (receivable) or 4 (payable) on take the amount for their name. A
        // name Amounts leaves out reads 0.
        for (int c = receivable ? 5 : 4; c < t.Names().size(); ++c)
            t.Set(row, t.Names().at(c), amounts.value(t.Names().at(c)));
    }
    ds.Close();
    ComputedRun::Stage(QStringLiteral("readtemp"), t);
    const QString order = ComputedRun::FirstQstring(w.ReportName, S("排序"));
    run.Progress(QString());
    // The shown select is followed by the display grouping, then by the 排序 text when present.
    run.Show(Computed::ShownSelect(w.ResultRows, QStringLiteral("readtemp"), t.Names()) + Reconcile::DisplayGroup(receivable)
             + (order.isEmpty() ? QString() : QLatin1Char(' ') + order));
}
