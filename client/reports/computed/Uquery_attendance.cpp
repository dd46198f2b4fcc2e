// 迟到早退查询 (sign-ins and sign-outs counted against the shift times),
// 回访客户查询 (customers whose fitting lies a chosen number of days back) and
// 平均可销天数查询 (days of cover of the stock at the period's sales rate).
#include "reports/framework/attendance.h"
#include "reports/framework/Uquery.h"
#include "reports/computed/computedrun.h"
#include "reports/computed/drillbranches.h"
#include "reports/drill/drilldowns.h"
#include "shell/Uerror.h"
#include "shell/Umain.h"
#include "shell/rights.h"
#include "sqltext.h"

#include <QHash>

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

using Computed::StagedTable;

QString BusinessDate() { return Fmain ? Fmain->BusinessDate : QString(); }

// The values of the report's own condition captions, by caption; each
// value entered is written back to its row.
QHash<QString, QString> ReadValues(ComputedRun& run, const QStringList& captions, QHash<QString, int>* ords = nullptr)
{
    QHash<QString, QString> values;
    for (const DefinitionRow& d : ComputedRun::Conditions(run.host.HostReportName())) {
        // Rows with a qstring of their own, and captions not asked for, are neither read nor
        // written back.
        if (!d.row.qstring.isEmpty() || !captions.contains(d.row.cfname))
            continue;
        const StandardQuery::ControlValue v = run.Value(d.row.ord);
        // A missing control leaves its caption out of the hash, so value() later gives an empty
        // string, the same as an empty entry.
        if (!v.exists)
            continue;
        values.insert(d.row.cfname, v.text);
        if (ords)
            ords->insert(d.row.cfname, d.row.ord);
        // A check box keeps its state in etname as true or false; every other control keeps its
        // text in content.
        if (v.isCheck)
            ComputedRun::Write(d, QStringLiteral("etname"), v.checked ? QStringLiteral("true") : QStringLiteral("false"));
        else
            ComputedRun::Write(d, QStringLiteral("content"), v.text);
    }
    return values;
}

} // namespace

void LatenessReport(TFquery& w, const QString& mode)
{
    ComputedRun run(w, mode);
    run.Header(w.ReportName);
    // One extra caption per shift mark, the mark followed by 时间; limits below is built in the same
    // ShiftMarks order, so each limit lines up with its mark when counting.
    QStringList captions { S("起始日期"), S("终止日期"), S("职员编号"), S("职员姓名"), S("职员类别") };
    for (const QString& mark : Attendance::ShiftMarks())
        captions << mark + S("时间");
    const QHash<QString, QString> v = ReadValues(run, captions);
    w.PeriodStart = v.value(S("起始日期"));
    w.PeriodEnd = v.value(S("终止日期"));
    QStringList limits;
    for (const QString& mark : Attendance::ShiftMarks())
        limits << v.value(mark + S("时间"));
    // A non-empty answer from CheckInput is shown and ends the run before anything is fetched or
    // the grid is cleared.
    const QString problem = Attendance::CheckInput(w.PeriodStart, w.PeriodEnd, limits);
    if (!problem.isEmpty()) {
        ShowMessage(problem);
        return;
    }
    const Attendance::EmployeeFilter filter { v.value(S("职员编号")), v.value(S("职员姓名")), v.value(S("职员类别")) };
    run.Progress(S("签到记录"));
    // The sign records are counted and kept on the window before the employees are read;
    // ClientDataSet2 is closed right after, as the employee fetch goes through ClientDataSet1.
    w.AttendanceCounters = Attendance::Count(Drill::Read(w.ClientDataSet2, Attendance::SignStatement(w.PeriodStart, w.PeriodEnd, filter)), limits);
    w.ClientDataSet2.Close();
    const Wire::RowSet& employees = run.Fetch(w.ClientDataSet1, Attendance::EmployeeStatement(filter));
    run.ClearGrid();
    w.FillRow = 1;
    w.FillResultRows(employees, QString());
    run.Progress(QString());
}

void FollowUpReport(TFquery& w, const QString& mode)
{
    ComputedRun run(w, mode);
    run.Header(w.ReportName);
    QStringList fields;
    // Result columns whose name contains truth- are left out of the select list; all the others
    // are selected in grid order.
    for (const ReadsetRow& r : w.ResultRows)
        if (!r.efname.contains(QStringLiteral("truth-")))
            fields << r.efname;
    // The bracket opens with id=0 so each interval can append an or term; with no interval filled
    // it holds only id=0, and with two it reads (id=0 or pjrq=<first date> or pjrq=<second date>).
    QString statement = QStringLiteral("select ") + fields.join(QLatin1Char(',')) + QStringLiteral(" from customer where (id=0");
    static const QStringList intervals { S("第一次回访间隔(天)"), S("第二次回访间隔(天)"), S("第三次回访间隔(天)"), S("第四次回访间隔(天)"),
                                         S("第五次回访间隔(天)") };
    QString generic;
    for (const DefinitionRow& d : ComputedRun::Conditions(w.ReportName)) {
        if (!d.row.qstring.isEmpty())
            continue;
        const StandardQuery::ControlValue v = run.Value(d.row.ord);
        if (!v.exists)
            continue;
        ComputedRun::Write(d, QStringLiteral("content"), v.text);
        if (intervals.contains(d.row.cfname)) {
            if (v.text.isEmpty())
                continue;
            QString date;
            // IntervalDate derives the date from the text and the business date; it fails on a
            // non-integer, and the run then stops with nothing fetched.
            if (!FollowUp::IntervalDate(v.text, BusinessDate(), &date)) {
                ShowMessage(S("回访间隔应为整数。"));
                return;
            }
            statement += QStringLiteral(" or pjrq=") + SqlQuote(date);
        } else if (!v.text.isEmpty()) {
            // Rule is given a string starting with the six characters of " where", so mid(6) keeps
            // only what Rule appended; these pieces are placed after the bracket and the ifhf
            // test.
            QString part = QStringLiteral(" where");
            run.Rule(part, d.row, v.text);
            generic += part.mid(6);
        }
    }
    statement += QStringLiteral(") and ifhf='是' ") + generic;
    const QString op = Fmain ? Fmain->OperatorName : QString();
    // Any operator other than kSuperUser is limited by the Scope built from the sell and customer
    // fields of their first userinfo row.
    if (op != kSuperUser) {
        run.Fetch(w.ClientDataSet2, QStringLiteral("select * from userinfo where name=") + SqlQuote(op));
        statement += FollowUp::Scope(w.ClientDataSet2.Text(0, QStringLiteral("sell")), w.ClientDataSet2.Text(0, QStringLiteral("customer")));
        w.ClientDataSet2.Close();
    }
    statement += QStringLiteral(" order by pjrq desc");
    const Wire::RowSet& rows = run.Fetch(w.ClientDataSet1, statement);
    run.ClearGrid();
    w.FillRow = 1;
    w.FillResultRows(rows, QString());
}

void DaysOfCoverReport(TFquery& w, const QString& mode)
{
    ComputedRun run(w, mode);
    run.Header(w.ReportName);
    const QString lowerCaption = S("平均可销天数大于等于"), upperCaption = S("平均可销天数小于等于");
    QHash<QString, int> ords;
    // ords is filled so that a bad bound can put the focus back on its own control.
    QHash<QString, QString> v = ReadValues(run, { S("起始日期"), S("终止日期"), S("分店仓库"), lowerCaption, upperCaption }, &ords);
    double lower = 0, upper = 0;
    const bool hasLower = !v.value(lowerCaption).isEmpty(), hasUpper = !v.value(upperCaption).isEmpty();
    // Lower is checked before upper; IsInteger writes the parsed value through bound, and the
    // first failing bound shows the message, takes the focus and ends the run. An empty bound is
    // not checked and stays 0.
    for (const auto& [has, caption, bound] : { std::tuple { hasLower, lowerCaption, &lower }, std::tuple { hasUpper, upperCaption, &upper } })
        if (has && !Cover::IsInteger(v.value(caption), bound)) {
            ShowMessage(S("请输入整数。"));
            if (QWidget* control = w.ControlByTag(ords.value(caption)))
                control->setFocus();
            return;
        }
    const Cover::Input in { v.value(S("起始日期")), v.value(S("终止日期")), v.value(S("分店仓库")) };
    // No end date means the business date; no start date means the first qsdate of monthtable by
    // id, or the business date when that table is empty.
    QString from = in.start, to = in.end.isEmpty() ? BusinessDate() : in.end;
    if (from.isEmpty()) {
        run.Fetch(w.ClientDataSet2, QStringLiteral("select qsdate from monthtable order by id"));
        from = w.ClientDataSet2.IsEmpty() ? BusinessDate() : w.ClientDataSet2.Text(0, QStringLiteral("qsdate"));
        w.ClientDataSet2.Close();
    }
    const qint64 days = Cover::DayCount(from, to);
    // A count below 1 stops the run, which also keeps the per-day division below from dividing by
    // zero or a negative count.
    if (days < 1) {
        ShowMessage(S("起始日期不能大于终止日期。"));
        return;
    }
    run.Progress(S("销售"));
    QHash<QString, double> sold;
    for (const QVariantMap& r : Drill::Read(w.ClientDataSet2, Cover::SalesStatement(in)))
        sold.insert(r.value("id").toString(), r.value("xsnumber").toDouble());
    w.ClientDataSet2.Close();
    run.Progress(S("库存"));
    StagedTable t;
    // The columns are added in the order the values are appended below: id, number, name, stock,
    // money, rate, cover.
    t.AddColumn(QStringLiteral("goodsid"), StagedTable::Integer);
    t.AddColumn(QStringLiteral("goodsnumber"), StagedTable::Text);
    t.AddColumn(QStringLiteral("goodsname"), StagedTable::Text);
    for (const char* c : { "kcnumber", "kcmoney", "pjxsnumber", "kxdays" })
        t.AddColumn(QString::fromLatin1(c), StagedTable::Float);
    for (const QVariantMap& r : Drill::Read(w.ClientDataSet3, Cover::StockStatement(in))) {
        const double stock = r.value("kcnumber").toDouble();
        // Goods with no sales get 0 from the hash. For 30 sold over 10 days the rate is 3 per day.
        const double perDay = sold.value(r.value("id").toString()) / double(days);
        const double cover = Cover::DaysOfCover(stock, perDay);
        if (!Cover::InRange(cover, hasLower, lower, hasUpper, upper))
            continue;
        t.Append() = { r.value("id"), r.value("number"), r.value("name"), stock, r.value("kcmoney").toDouble(), perDay, cover };
    }
    w.ClientDataSet3.Close();
    ComputedRun::Stage(QStringLiteral("readtemp"), t);
    const QString order = ComputedRun::FirstQstring(w.ReportName, S("排序"));
    run.Progress(QString());
    run.Show(QStringLiteral("select * from readtemp") + (order.isEmpty() ? QString() : QLatin1Char(' ') + order));
}
