// 经营情况查询, 资产负债表(树形表)查询 and 资产负债表(平衡表)查询: the subjects
// along the class tree with the period's movement, the cumulative and the
// opening amounts, the profit line, and the balanced sheet with the equity
// as assets less liabilities.
#include "reports/computed/balance.h"
#include "reports/framework/Uquery.h"
#include "reports/computed/drillbranches.h"
#include "reports/computed/computedrun.h"
#include "shell/Umain.h"
#include "shell/rights.h"
#include "sqltext.h"
#include "subjectclass.h"

#include <QTreeWidget>

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

using Computed::StagedTable;

Balance::Node NodeOf(const QTreeWidgetItem* item)
{
    // Copies the item's text and, recursively, its whole subtree.
    Balance::Node n { item->text(0), {} };
    for (int i = 0; i < item->childCount(); ++i)
        n.children.append(NodeOf(item->child(i)));
    return n;
}

// Every node of the class tree whose text is one of names, in index order
// over all levels.
QList<Balance::Node> Roots(TFquery& w, const QStringList& names)
{
    QList<Balance::Node> out;
    // A matching node is taken with its subtree and the walk still goes on into its children, so a
    // named node inside another named node is taken twice.
    std::function<void(const QTreeWidgetItem*)> walk = [&](const QTreeWidgetItem* item) {
        if (names.contains(item->text(0)))
            out.append(NodeOf(item));
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i));
    };
    for (int i = 0; i < w.ClassTree->topLevelItemCount(); ++i)
        walk(w.ClassTree->topLevelItem(i));
    return out;
}

QList<Balance::Subject> Subjects(ComputedRun& run)
{
    QList<Balance::Subject> out;
    // The subjects are read through the lookup data set and the movements through the result data
    // set; each is closed once copied.
    ClientDataSet& ds = run.host.HostLookUpData();
    run.Fetch(ds, Balance::SubjectsStatement());
    for (int r = 0; r < ds.RecordCount(); ++r)
        out.append({ ds.Text(r, QStringLiteral("id")), ds.Text(r, QStringLiteral("number")), ds.Text(r, QStringLiteral("name")),
                     ds.Text(r, QStringLiteral("class")), ds.Value(r, QStringLiteral("ljmoney")).toDouble(),
                     ds.Value(r, QStringLiteral("qcmoney")).toDouble() });
    ds.Close();
    return out;
}

QHash<QString, Balance::Move> Moves(ComputedRun& run, const QString& start, const QString& end, const QString& store)
{
    QHash<QString, Balance::Move> out;
    ClientDataSet& ds = run.host.HostResultData();
    run.Fetch(ds, Balance::MovesStatement(start, end, store));
    for (int r = 0; r < ds.RecordCount(); ++r)
        out.insert(ds.Text(r, QStringLiteral("subjectid")),
                   { ds.Value(r, QStringLiteral("zjmoney")).toDouble(), ds.Value(r, QStringLiteral("jsmoney")).toDouble() });
    ds.Close();
    return out;
}

// The dates (and the store) of the conditions, each written back.
void ReadPeriod(ComputedRun& run, QString* start, QString* end, QString* store)
{
    for (const DefinitionRow& d : ComputedRun::Conditions(run.host.HostReportName())) {
        if (!d.row.qstring.isEmpty())
            continue;
        const StandardQuery::ControlValue v = run.Value(d.row.ord);
        if (!v.exists)
            continue;
        // Only the three captions below are taken; any other caption is skipped before the
        // write-back, so its content row is not rewritten. A target left unmatched keeps whatever
        // the caller put in it.
        QString* target = d.row.cfname == S("起始日期") ? start : d.row.cfname == S("终止日期") ? end
                              : d.row.cfname == S("分店仓库")                                     ? store
                                                                                                   : nullptr;
        if (!target)
            continue;
        *target = v.text;
        ComputedRun::Write(d, QStringLiteral("content"), v.text);
    }
}

StagedTable TreeTable(bool withOpening)
{
    StagedTable t;
    for (const char* c : { "id", "number", "name" })
        t.AddColumn(QString::fromLatin1(c), StagedTable::Text);
    t.AddColumn(QStringLiteral("bqmoney"), StagedTable::Float);
    t.AddColumn(QStringLiteral("ljmoney"), StagedTable::Float);
    // The opening column exists only with withOpening; StageTree must be given the same flag so
    // that each row has one value per column.
    if (withOpening)
        t.AddColumn(QStringLiteral("qcmoney"), StagedTable::Float);
    return t;
}

void StageTree(StagedTable& t, const QList<Balance::Line>& lines, bool withOpening)
{
    for (const Balance::Line& l : lines) {
        QVariantList& r = t.Append();
        // An empty number is staged as null rather than as an empty text.
        r = { l.id, l.number.isEmpty() ? QVariant() : QVariant(l.number), l.name, l.bq, l.lj };
        if (withOpening)
            r.append(l.qc);
    }
}

void ShowStaged(ComputedRun& run, const StagedTable& t)
{
    ComputedRun::Stage(QStringLiteral("readtemp"), t);
    run.Progress(QString());
    run.Show(Computed::ShownSelect(run.host.HostResultRows(), QStringLiteral("readtemp"), t.Names()));
}

// The lines of the class subtrees whose roots are named, over the period.
QList<Balance::Line> TreeOf(TFquery& w, ComputedRun& run, const QStringList& roots, const QString& start, const QString& end, const QString& store)
{
    run.Progress(S("科目"));
    const QList<Balance::Subject> subjects = Subjects(run);
    const QHash<QString, Balance::Move> moves = Moves(run, start, end, store);
    QList<Balance::Line> lines;
    for (const Balance::Node& root : Roots(w, roots))
        Balance::TreeLines(root, QString(), 0, subjects, moves, lines);
    return lines;
}

void ShowTree(ComputedRun& run, const QList<Balance::Line>& lines, bool withOpening)
{
    StagedTable t = TreeTable(withOpening);
    StageTree(t, lines, withOpening);
    ShowStaged(run, t);
}

} // namespace

void OperatingResultsReport(TFquery& w, const QString& mode)
{
    ComputedRun run(w, mode);
    QString start, end;
    // Cleared first so that a report with no store condition runs over the whole shop.
    w.OperatingStore.clear();
    ReadPeriod(run, &start, &end, &w.OperatingStore);
    const QString op = Fmain ? Fmain->OperatorName : QString();
    // Any operator other than kSuperUser has the chosen store passed through ScopedStore together
    // with the store of their first userinfo row.
    if (op != kSuperUser) {
        run.Fetch(w.ClientDataSet2, QStringLiteral("select * from userinfo where name=") + SqlQuote(op));
        w.OperatingStore = Balance::ScopedStore(w.OperatingStore, w.ClientDataSet2.Text(0, QStringLiteral("store")));
        w.ClientDataSet2.Close();
    }
    // The cumulative amounts are the whole shop's: a store's report leaves
    // them out.
    w.ResultRows.clear();
    // The header is rebuilt from the definition before any data is read, so the grid's columns
    // match the rows staged later.
    for (const DefinitionRow& d : ReadDefinition(w.ReportName, S("查询结果"), true, false, true))
        if (w.OperatingStore.isEmpty() || d.row.efname != QStringLiteral("ljmoney"))
            w.ResultRows.append(d.row);
    w.BuildGridHeader();

    QList<Balance::Line> lines = TreeOf(w, run, { S("收入成果类"), S("费用成本类") }, start, end, w.OperatingStore);
    Balance::Line income, expense;
    bool haveIncome = false, haveExpense = false;
    // The first line whose name contains each root caption gives the totals; later matches are
    // ignored. With income bq 500 and expense bq 320 the profit line's bq is 180.
    for (const Balance::Line& l : lines) {
        if (!haveIncome && l.name.contains(S("收入成果类")))
            income = l, haveIncome = true;
        if (!haveExpense && l.name.contains(S("费用成本类")))
            expense = l, haveExpense = true;
    }
    // The profit line has no number and carries no opening amount, as the tree here is staged
    // without that column.
    lines.append({ S("利润"), QString(), S("【利润】"), income.bq - expense.bq, income.lj - expense.lj });
    ShowTree(run, lines, false);
}

void BalanceTreeReport(TFquery& w, const QString& mode)
{
    ComputedRun run(w, mode);
    run.Header(w.ReportName);
    // The store is read and written back but not used: the tree always covers the whole shop.
    QString start, end, unused;
    ReadPeriod(run, &start, &end, &unused);
    ShowTree(run, TreeOf(w, run, { S("资产类"), S("负债类") }, start, end, QString()), true);
}

void BalancedSheetReport(TFquery& w, const QString& mode)
{
    ComputedRun run(w, mode);
    run.Header(w.ReportName);
    run.Progress(S("科目"));
    const QList<Balance::Subject> subjects = Subjects(run);
    QList<Balance::Row> rows;
    for (const Balance::Node& root : Roots(w, { S("资产类"), S("负债类"), S("所有者权益类") }))
        Balance::BalancedLines(root, QString(), 0, root.text == S("资产类") ? 1 : 3, subjects, rows);
    double profit = 0;
    // The profit is the cumulative amount of every income subject less that of every expense
    // subject, judged by the root of each subject's class; FinishBalanced receives it together
    // with the rows.
    for (const Balance::Subject& s : subjects) {
        if (SubjectRoot(s.cls) == S("收入成果类"))
            profit += s.lj;
        if (SubjectRoot(s.cls) == S("费用成本类"))
            profit -= s.lj;
    }
    Balance::FinishBalanced(rows, profit);
    StagedTable t;
    t.AddColumn(QStringLiteral("id"), StagedTable::Integer);
    t.AddColumn(QStringLiteral("name1"), StagedTable::Text);
    t.AddColumn(QStringLiteral("name2"), StagedTable::Text);
    t.AddColumn(QStringLiteral("ljmoney1"), StagedTable::Float);
    t.AddColumn(QStringLiteral("ljmoney2"), StagedTable::Float);
    for (const Balance::Row& r : rows)
        t.Append() = { r.id, r.name1.isEmpty() ? QVariant() : QVariant(r.name1), r.name2.isEmpty() ? QVariant() : QVariant(r.name2), r.lj1, r.lj2 };
    ShowStaged(run, t);
}
