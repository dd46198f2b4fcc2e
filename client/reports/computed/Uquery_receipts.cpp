// 单据帐户收款情况查询 and 分店帐户收款情况查询: the money taken per document
// (per store), one column per cash or bank account, and a totals row.
#include "reports/computed/computedbranches.h"
#include "reports/framework/Uquery.h"
#include "reports/computed/composed.h"
#include "reports/computed/computedrun.h"
#include "reports/computed/namedcolumns.h"
#include "shell/Umain.h"
#include "sqltext.h"

namespace {

// Converts a UTF-8 literal, so the Chinese report, subject and type names compare as QStrings.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

using Computed::StagedTable;

} // namespace

void ReceiptsReport(TFquery& w, const QString& mode)
{
    ComputedRun run(w, mode);
    // Picks the layout: one row per document keyed by djid, or one row per store keyed by storeid.
    const bool perDocument = w.ReportName == S("单据帐户收款情况查询");
    run.Progress(S("收款帐户"));
    // The accounts are the subjects named 现金 or whose class contains 银行存款合计, in id order. Each one
    // becomes a money column.
    const Wire::RowSet& fetched = run.Fetch(w.ClientDataSet2, S("select * from subject where name='现金' or class like '%银行存款合计%' order by id"));
    QStringList accounts;
    for (int r = 0; r < fetched.rows.size(); ++r)
        accounts << w.ClientDataSet2.Text(r, QStringLiteral("name"));
    w.ClientDataSet2.Close();
    NamedColumnRows layout;
    layout.layout = w.ReportName;
    layout.fixed = perDocument ? QStringList { QStringLiteral("djid"), QStringLiteral("djrq"), QStringLiteral("djbh"), QStringLiteral("djlx"),
                                               QStringLiteral("fdck"), QStringLiteral("skhj") }
                               : QStringList { QStringLiteral("storeid"), QStringLiteral("fdck"), QStringLiteral("skhj") };
    layout.firstOrd = 7;
    SyncNamedColumns(layout, accounts);
    run.Header(w.ReportName);

    QString st = perDocument ? QStringLiteral("select maincheck.id as djid,maincheck.rq as djrq,maincheck.number as djbh,maincheck.djtype as djlx,"
                                              "store.name as fdck,subject.name as skzh,maincheck.sfmoney as skje,detailcheck.je as je")
                             : QStringLiteral("select store.id as storeid,store.name as fdck,maincheck.djtype as djlx,subject.name as skzh,"
                                              "sum(maincheck.sfmoney) as skje,sum(detailcheck.je) as je");
    st += run.FromList(w.ReportName);
    // Handles only checkbox condition rows. A ticked box adds a type condition from its efname and
    // content. Every checkbox writes its state to etname as true or false. Any other row returns
    // false without touching the statement.
    run.Compose(st, w.ReportName, [&run](QString& s, const DefinitionRow& d, const StandardQuery::ControlValue& v) {
        if (d.row.wobject != QStringLiteral("checkbox"))
            return false;
        if (v.checked)
            Computed::AddTypeBox(s, d.row.efname, d.row.content);
        run.Write(d, QStringLiteral("etname"), v.checked ? QStringLiteral("true") : QStringLiteral("false"));
        return true;
    });
    run.AddClassFilter(st);
    if (w.TodayOnlySales)
        Computed::AddCondition(st, QStringLiteral("maincheck.rq=") + SqlQuote(Fmain ? Fmain->BusinessDate : QString()));
    FinishComposed(run, st, true);
    run.Progress(QString());
    const Wire::RowSet& rows = run.Fetch(w.ClientDataSet1, st);

    StagedTable t;
    // The key column is Integer, the skhj total is Float, and the other fixed columns are Text.
    for (const QString& f : layout.fixed)
        t.AddColumn(f, f == QStringLiteral("djid") || f == QStringLiteral("storeid") ? StagedTable::Integer
                        : f == QStringLiteral("skhj")                            ? StagedTable::Float
                                                                                  : StagedTable::Text);
    // An account whose named column already exists is not added twice, so accounts sharing a
    // column add into it.
    for (const QString& a : accounts)
        if (!t.Has(Computed::NamedColumn(a)))
            t.AddColumn(Computed::NamedColumn(a), StagedTable::Float);
    const QString keyColumn = perDocument ? QStringLiteral("djid") : QStringLiteral("storeid");
    const QStringList copied = perDocument ? QStringList { QStringLiteral("djid"), QStringLiteral("djrq"), QStringLiteral("djbh"), QStringLiteral("djlx"),
                                                           QStringLiteral("fdck") }
                                           : QStringList { QStringLiteral("storeid"), QStringLiteral("fdck") };
    const int key = rows.indexOf(keyColumn), type = rows.indexOf(QStringLiteral("djlx")), account = rows.indexOf(QStringLiteral("skzh"));
    const int paid = rows.indexOf(QStringLiteral("skje")), line = rows.indexOf(QStringLiteral("je"));
    QVariantList* row = nullptr;
    QVariant previous;
    double total = 0;
    for (const QVariantList& r : rows.rows) {
        // Rows of one key must come adjacent. A key change first writes the finished row's total
        // to skhj, then starts a new row from the copied columns.
        if (!row || r.value(key) != previous) {
            if (row)
                t.Set(*row, QStringLiteral("skhj"), total);
            row = &t.Append();
            for (const QString& c : copied)
                t.Set(*row, c, r.value(rows.indexOf(c)));
            total = 0;
            previous = r.value(key);
        }
        const QString djlx = r.value(type).toString();
        // A receipt counts by its lines, each on its own account; a sales
        // return counts negative.
        const double amount = djlx == S("收款单") ? r.value(line).toDouble() : djlx == S("销售退货单") ? -r.value(paid).toDouble() : r.value(paid).toDouble();
        t.Add(*row, Computed::NamedColumn(r.value(account).toString()), amount);
        total += amount;
    }
    // The last group has no following key change, so its total is written here.
    if (row)
        t.Set(*row, QStringLiteral("skhj"), total);
    w.ClientDataSet1.Close();

    // The totals row.
    QVariantList totals;
    // The totals row starts as one null per staged column.
    for (int i = 0; i < t.Names().size(); ++i)
        totals << QVariant();
    // The 合计： label goes in djrq per document, or in fdck per store.
    t.Set(totals, perDocument ? QStringLiteral("djrq") : QStringLiteral("fdck"), S("合计："));
    // Sums start at the first column after the copied ones. That is index 5 per document and 2 per
    // store, so skhj and every account column are summed. The label column is copied, so it is
    // never summed.
    for (int i = int(copied.size()); i < t.Names().size(); ++i) {
        double sum = 0;
        for (const QVariantList& r : t.Rows())
            sum += r.value(i).toDouble();
        totals[i] = sum;
    }
    // Appended only after the sums, so the totals row is not counted in itself.
    t.Append() = totals;
    run.Stage(QStringLiteral("readtemp"), t);
    run.ShowStaged(t);
}
