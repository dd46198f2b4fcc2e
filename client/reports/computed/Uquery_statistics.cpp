// 职员销售统计 and 客户销售统计: sales income, margin, other income and
// expenses per employee (customer), staged per person and document type and
// shown summed per person in the order of the ranking.
#include "reports/computed/composed.h"
#include "reports/framework/Uquery.h"
#include "reports/computed/computedbranches.h"
#include "reports/computed/computedrun.h"
#include "reports/framework/netsales.h"

namespace {

// Converts a UTF-8 literal, so the Chinese report and type names compare as QStrings.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

using Computed::StagedTable;

// True when v equals one of the UTF-8 names; false for an empty list.
bool In(const QString& v, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (v == QString::fromUtf8(n))
            return true;
    return false;
}

} // namespace

void SalesStatisticsReport(TFquery& w, const QString& mode)
{
    ComputedRun run(w, mode);
    const bool employees = w.ReportName == S("职员销售统计");
    // The person prefix names both the SQL table and the staged columns, for example employee
    // gives employeenumber and employeename.
    const QString person = employees ? QStringLiteral("employee") : QStringLiteral("customer");
    // %1 is the person table, and %2 and %3 are the net line amount and margin expressions for the
    // report kind.
    const Wire::RowSet& rows = FetchPerPerson(run,
                                              // Income and margin after each document's discount.
                                              QStringLiteral("select %1.id as id,%1.number as %1number,%1.name as %1name,maincheck.djtype as djtype,"
                                                             "sum(%2) as je,sum(%3) as ml")
                                                  .arg(person, NetSales::LineAmountSql(employees), NetSales::LineMarginSql(employees)),
                                              PersonBoxes(run, employees));

    StagedTable t;
    t.AddColumn(QStringLiteral("id"), StagedTable::Integer);
    t.AddColumn(person + QStringLiteral("number"), StagedTable::Text);
    t.AddColumn(person + QStringLiteral("name"), StagedTable::Text);
    for (const char* c : { "xssr", "xsml", "qtsr", "fyhj" })
        t.AddColumn(QString::fromLatin1(c), StagedTable::Float);
    if (!NothingFetched(rows)) {
        const int type = rows.indexOf(QStringLiteral("djtype")), je = rows.indexOf(QStringLiteral("je")), ml = rows.indexOf(QStringLiteral("ml"));
        for (const QVariantList& r : rows.rows) {
            // One staged row per fetched person and type row. Its first three columns are copied
            // by their staged names.
            QVariantList& row = t.Append();
            for (int i = 0; i < 3; ++i)
                row[i] = r.value(rows.indexOf(t.Names()[i]));
            const QString djtype = r.value(type).toString();
            // Types outside the four groups stage no amounts.
            if (In(djtype, { "零售单", "批发单", "销售退货单", "借转销售单" })) {
                row[3] = r.value(je).toDouble();
                row[4] = r.value(ml).toDouble();
                // The other groups' columns are set to zero, so each type fills one or two columns
                // and the rest read 0 when summed.
                row[5] = row[6] = 0.0;
            } else if (djtype == S("其它收入单")) {
                row[3] = row[4] = row[6] = 0.0;
                row[5] = r.value(je).toDouble();
            } else if (In(djtype, { "现金费用单", "一般费用单" })) {
                row[3] = row[4] = row[5] = 0.0;
                row[6] = r.value(je).toDouble();
            }
        }
    }
    w.ClientDataSet1.Close();
    run.Stage(QStringLiteral("readtemp"), t);
    // The group by on id, number and name folds each person's per-type rows into one shown row.
    // For example, 零售单 je 500 and 现金费用单 je 40 of one employee show together as xssr 500 and fyhj
    // 40.
    QString select = Computed::ShownSelect(w.ResultRows, QStringLiteral("readtemp"))
        + QStringLiteral(" group by id,%1number,%1name ").arg(person);
    const QString order = ComputedRun::FirstQstring(w.ReportName, S("排序"));
    if (!order.isEmpty())
        select += QLatin1Char(' ') + order;
    run.Show(select, &t);
}
