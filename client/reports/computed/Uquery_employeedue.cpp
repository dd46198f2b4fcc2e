// 职员应收应付款统计: per employee, the net change of the receivables and the
// payables over the documents the conditions select.
#include "reports/computed/composed.h"
#include "reports/framework/Uquery.h"
#include "reports/computed/computedbranches.h"
#include "reports/computed/computedrun.h"

// Builds the employee receivables and payables report: fetches per-employee sums, folds them into
// one staged row per employee, stages them as readtemp and shows them.
void EmployeeDueReport(TFquery& w, const QString& mode)
{
    using Computed::StagedTable;
    ComputedRun run(w, mode);
    const Wire::RowSet& rows = FetchPerPerson(run,
                                              QStringLiteral("select employee.id as id,employee.number as employeenumber,employee.name as employeename,"
                                                             "subject.name as subjectname,sum(subchange.zjmoney) as zjmoney,sum(subchange.jsmoney) as jsmoney"),
                                              PersonBoxes(run, false));

    StagedTable t;
    t.AddColumn(QStringLiteral("id"), StagedTable::Integer);
    t.AddColumn(QStringLiteral("employeenumber"), StagedTable::Text);
    t.AddColumn(QStringLiteral("employeename"), StagedTable::Text);
    t.AddColumn(QStringLiteral("ysmoney"), StagedTable::Float);
    t.AddColumn(QStringLiteral("yfmoney"), StagedTable::Float);
    // When nothing was fetched, the table keeps only its five columns and is still staged and
    // shown, so the report opens empty.
    if (!NothingFetched(rows)) {
        const int id = rows.indexOf(QStringLiteral("id")), subject = rows.indexOf(QStringLiteral("subjectname"));
        const int up = rows.indexOf(QStringLiteral("zjmoney")), down = rows.indexOf(QStringLiteral("jsmoney"));
        const QString receivable = QStringLiteral("应收款"), payable = QStringLiteral("应付款");
        // ys and yf collect the changes of one employee's adjacent rows and reset once that
        // employee's last row is read. Example: (id 5, 应收款, zj 100, js 30) then (id 5, 应付款, zj 20,
        // js 50) give ys 70 and yf -30 on one row.
        double ys = 0, yf = 0;
        for (int i = 0; i < rows.rows.size(); ++i) {
            const QVariantList& r = rows.rows[i];
            // One employee's adjacent rows make one staged row.
            if (i == 0 || r.value(id) != rows.rows[i - 1].value(id)) {
                QVariantList& row = t.Append();
                row[1] = r.value(rows.indexOf(QStringLiteral("employeenumber")));
                row[2] = r.value(rows.indexOf(QStringLiteral("employeename")));
            }
            const double change = r.value(up).toDouble() - r.value(down).toDouble();
            // A subject other than these two adds nothing, yet its row still opens or closes the
            // employee's staged row.
            if (r.value(subject).toString() == receivable)
                ys += change;
            else if (r.value(subject).toString() == payable)
                yf += change;
            // The last row of the set, or a next row with another id, closes the group. The sums
            // go to the row opened at its first row.
            if (i + 1 == rows.rows.size() || rows.rows[i + 1].value(id) != r.value(id)) {
                t.Last()[3] = ys;
                t.Last()[4] = yf;
                ys = yf = 0;
            }
        }
    }
    w.ClientDataSet1.Close();
    run.Stage(QStringLiteral("readtemp"), t);
    // The shown select reads readtemp by the result rows and the staged names. When the 排序
    // definition row has text, it is appended after a space.
    QString select = Computed::ShownSelect(w.ResultRows, QStringLiteral("readtemp"), t.Names());
    const QString order = ComputedRun::FirstQstring(w.ReportName, QStringLiteral("排序"));
    if (!order.isEmpty())
        select += QLatin1Char(' ') + order;
    run.Show(select, &t);
}
