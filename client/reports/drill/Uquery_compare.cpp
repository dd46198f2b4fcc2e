// The month-by-month comparison of a subject (a class of subjects, or the
// profit) or of a goods item's sales, and the single-goods analysis.
#include "reports/drill/comparison.h"
#include "reports/drill/drilldowns.h"

#include "reports/framework/Uquery.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/Umain.h"
#include "shell/localstage.h"
#include "shell/metadata.h"
#include "shell/openers.h"
#include "shell/rights.h"
#include "sqltext.h"
#include "subjectclass.h"

#include <QSqlQuery>

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// Empty when there is no main window. Periods uses it to fill a month's missing start or end date.
QString BusinessDate() { return Fmain ? Fmain->BusinessDate : QString(); }

// The class path of a by-class row ("" in general mode or without a class
// column).
QString RowClassPath(TFquery& w, const Drill::RowValues& v, QString* header)
{
    // Only a query mode containing "按类" has class rows. The first header containing "类别" is taken
    // as the class column, and its caption is passed back through header so the caller can tell
    // which kind of class it is.
    if (!w.QueryMode.contains(S("按类")))
        return QString();
    for (int c = 0; c < v.headers.size(); ++c)
        if (v.headers.at(c).contains(S("类别"))) {
            *header = v.headers.at(c);
            // ClassPath gets the captions of the selected tree node's chain, root first, together
            // with the row's class cell.
            return Drill::ClassPath(Drill::NodeCaptions(w), v.cells.value(c));
        }
    return QString();
}

// One row of monthtable: yf is the period's label, and from and to are its bounds kept as strings.
struct Period {
    QString yf, from, to;
};
QList<Period> Periods(ClientDataSet& ds)
{
    QList<Period> out;
    // Ordered by qsdate and then id, so the comparison lines and the analysis columns follow the
    // calendar. An empty qsdate or zzdate takes the business date instead.
    for (const QVariantMap& r : Drill::Read(ds, QStringLiteral("select * from monthtable order by qsdate,id"))) {
        const QString from = r.value("qsdate").toString(), to = r.value("zzdate").toString();
        out.append({ r.value("yf").toString(), from.isEmpty() ? BusinessDate() : from, to.isEmpty() ? BusinessDate() : to });
    }
    return out;
}

// Stages the subject comparison in readtemp, points the detail's conditions at the subject, then
// opens the detail. The sums and period rows are copied into maps before ClientDataSet2 is
// reopened below, so the reuse does not lose them.
void CompareSubject(TFquery& w, const QString& key, const QString& detail)
{
    QSqlDatabase db = LocalStageDb();
    CreateLocalTable(db, QStringLiteral("readtemp"), Compare::SubjectColumns());
    const QVariantMap sums = Drill::Read(w.ClientDataSet2, Compare::SubjectSums(key)).value(0);
    const Ledger::Rows periods = Drill::Read(w.ClientDataSet3, Compare::SubjectPeriods(key));

    QList<Drill::ConditionRow> conditions = Drill::ReadConditions(detail);
    // Any "科目类别" caption is first turned into "科目全名", so the row starts in the by-name form. A
    // class key turns it back below.
    Drill::RenameCondition(conditions, S("科目类别"), S("科目全名"));
    // A class key other than the profit goes by class path. The profit and single subjects go by
    // the subject's stored name.
    if (key.contains(S("类别")) && key != S("利润")) {
        Drill::RenameCondition(conditions, S("科目全名"), S("科目类别"));
        Drill::SetCondition(conditions, S("科目类别"), Drill::KeyClassPath(key));
    } else {
        // The profit row is looked up by its name, and every other key by its id.
        const QString where = key == S("利润") ? QStringLiteral("name='利润'") : QStringLiteral("id=") + Drill::IdLiteral(key);
        w.ClientDataSet2.Open(QStringLiteral("select * from subject where ") + where);
        Drill::SetCondition(conditions, S("科目全名"), w.ClientDataSet2.Text(0, QStringLiteral("name")));
    }
    Drill::WriteConditions(detail, conditions);

    double current = Ledger::Num(sums.value("bymoney")), accumulated = Ledger::Num(sums.value("ljmoney"));
    // The profit has no figures of its own: it is income minus expense. For example, income
    // bymoney 5000 and expense bymoney 3200 give a current figure of 1800, and the accumulated
    // figure is worked out the same way from ljmoney.
    if (key == S("利润")) {
        const QString sql = QStringLiteral("select sum(bymoney) as bymoney,sum(ljmoney) as ljmoney from subject where ");
        const QVariantMap income = Drill::Read(w.ClientDataSet2, sql + SubjectRootCondition(S("收入成果类"))).value(0);
        const QVariantMap expense = Drill::Read(w.ClientDataSet2, sql + SubjectRootCondition(S("费用成本类"))).value(0);
        current = Ledger::Num(income.value("bymoney")) - Ledger::Num(expense.value("bymoney"));
        accumulated = Ledger::Num(income.value("ljmoney")) - Ledger::Num(expense.value("ljmoney"));
    }
    AppendLocalRows(db, QStringLiteral("readtemp"), Compare::SubjectColumns().size(),
                    Compare::SubjectLines(Ledger::Num(sums.value("qcmoney")), periods, current, accumulated));
    Drill::ShowDetail(detail, QString());
}

// For each period, sums the sales of the goods item, or of the row's class in class mode, and
// keeps running totals. For example, periods selling 10 and 15 give the number pairs (10, 10) and
// (15, 25).
void CompareGoods(TFquery& w, const QString& key, const QString& detail)
{
    QSqlDatabase db = LocalStageDb();
    CreateLocalTable(db, QStringLiteral("readtemp"), Compare::GoodsColumns());
    const Drill::RowValues values = Drill::CurrentRow(w);
    QString header;
    const QString classPath = RowClassPath(w, values, &header);
    const bool classMode = !classPath.isEmpty();
    QList<QVariantList> lines;
    double number = 0, money = 0;
    const QList<Period> periods = Periods(w.ClientDataSet2);
    for (int i = 0; i < periods.size(); ++i) {
        const Period& p = periods.at(i);
        w.ShowProgress(QStringLiteral("正在统计第%1个月份……").arg(i + 1));
        const QVariantMap r = Drill::Read(w.ClientDataSet3, Compare::GoodsPeriodSales(classMode, classMode ? classPath : key, p.from, p.to)).value(0);
        const double n = Ledger::Num(r.value("hjxsnumber")), m = Ledger::Num(r.value("hjxsmoney"));
        number += n;
        money += m;
        // The line layout is: a null first cell, label, from, to, period number, running number,
        // period money, running money.
        lines.append({ QVariant(), p.yf, p.from, p.to, n, number, m, money });
    }
    w.ShowProgress(QString());
    AppendLocalRows(db, QStringLiteral("readtemp"), Compare::GoodsColumns().size(), lines);

    QList<Drill::ConditionRow> conditions = Drill::ReadConditions(detail);
    // Goods conditions start in the by-name form. Only a class column whose header mentions "商品"
    // turns the condition back to "商品类别".
    Drill::RenameCondition(conditions, S("商品类别"), S("商品全名"));
    if (classMode && header.contains(S("商品")))
        Drill::RenameCondition(conditions, S("商品全名"), S("商品类别"));
    // Each condition is emptied and then refilled from the row cell under the same caption. If a
    // matching cell is blank, the conditions are written as they stand and the detail is not
    // opened.
    for (Drill::ConditionRow& c : conditions) {
        c.content.clear();
        for (int col = 0; col < values.headers.size(); ++col)
            if (values.headers.at(col) == c.cfname) {
                if (values.cells.value(col).isEmpty()) {
                    Drill::WriteConditions(detail, conditions);
                    return;
                }
                c.content = values.cells.value(col);
            }
    }
    // In class mode, the class path replaces whatever the class column's cell gave.
    if (classMode)
        Drill::SetCondition(conditions, S("商品类别"), classPath);
    Drill::WriteConditions(detail, conditions);
    Drill::ShowDetail(detail, QString());
}

bool RowIsEmpty(TFquery& w)
{
    const StringMatrix& m = w.Grid();
    const int row = w.StringGrid1->Row();
    // The number column is the last fixed column. Row 0 is the header row, so it never counts as a
    // data row.
    const int numberCol = m.FixedCols - 1;
    return row < 1 || numberCol < 0 || m.Cell(numberCol, row).isEmpty();
}

} // namespace

void OpenMonthlyComparison(TFquery& w, QWidget*)
{
    if (RowIsEmpty(w))
        return;
    // Operators limited to today's sales get the no-right message.
    if (w.TodayOnlySales) {
        ShowMessage(kNoRightText);
        return;
    }
    static const QStringList subjects { S("现金银行查询"), S("经营情况查询"), S("费用支出查询"), S("其它收入查询"), S("固定资产查询"),
                                        S("资产负债表(树形表)查询") };
    const QString key = w.Grid().Cell(0, w.StringGrid1->Row());
    // For example, "商品销售查询" loses its last two characters and becomes "商品销售每月比较查询".
    const QString detail = w.ReportName.left(w.ReportName.size() - 2) + S("每月比较查询");
    try {
        if (subjects.contains(w.ReportName))
            CompareSubject(w, key, detail);
        else if (w.ReportName == S("商品销售查询"))
            CompareGoods(w, key, detail);
        else
            return;
    } catch (...) {
        // readtemp is dropped on the error path and on the normal path alike, so a staged table
        // never outlives the action. The exception still propagates to the caller.
        DropLocalTable(LocalStageDb(), QStringLiteral("readtemp"));
        throw;
    }
    DropLocalTable(LocalStageDb(), QStringLiteral("readtemp"));
}

// ---------------------------------------------------------------------------
// Single-goods analysis

namespace {

// Serves both as the readset rname for the analysis's columns and as the condition set's name.
const QString kAnalysis = QStringLiteral("商品销售单品分析查询");

// Keeps the period columns of the analysis detail in step with the periods.
void SyncAnalysisColumns(const QList<Period>& periods)
{
    // Adds a readset column for each new period, deletes the columns whose period is gone, and
    // then renumbers them. The fixed fxxm, id and qnhj columns are left untouched.
    QSqlDatabase db = ::data->Dbsetdata;
    QStringList labels;
    for (const Period& p : periods)
        labels << p.yf;
    QStringList have;
    QSqlQuery q = FormMetadata::RunLocal(db, QStringLiteral("select efname from readset where rname=? and setname=? and efname<>'fxxm' and efname<>'id' and efname<>'qnhj'"),
                                         { kAnalysis, S("查询结果") });
    while (q.next())
        have << q.value(0).toString();
    // New columns are appended from ord 3 onward. The loop at the end reorders all of them anyway.
    int counter = 3;
    for (const QString& label : labels) {
        const QString efname = SqlIdent(QStringLiteral("t") + label);
        if (!have.contains(efname))
            FormMetadata::RunLocal(db, QStringLiteral("insert into readset (rname,setname,ord,efname,cfname,ifr,width) values (?,?,?,?,?,'true',80)"),
                                   { kAnalysis, S("查询结果"), counter++, efname, label });
    }
    for (const QString& efname : have) {
        QString label = efname;
        // A quoted efname is unquoted, with doubled quotes made single. mid(1) then drops the "t"
        // prefix, so "tX" is compared with the label X.
        if (label.startsWith(QLatin1Char('"')))
            label = label.mid(1, label.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        if (!labels.contains(label.mid(1)))
            FormMetadata::RunLocal(db, QStringLiteral("delete from readset where rname=? and setname=? and efname=?"), { kAnalysis, S("查询结果"), efname });
    }
    // The period columns follow the periods' order.
    for (int i = 0; i < labels.size(); ++i)
        FormMetadata::RunLocal(db, QStringLiteral("update readset set ord=? where rname=? and setname=? and efname=?"),
                               { 3 + i, kAnalysis, S("查询结果"), SqlIdent(QStringLiteral("t") + labels.at(i)) });
}

} // namespace

void OpenSingleGoodsAnalysis(TFquery& w, QWidget*)
{
    const int row = w.StringGrid1->Row();
    const QString goodsId = row > 0 ? w.Grid().Cell(0, row) : QString();
    if (goodsId.isEmpty())
        return;
    if (w.TodayOnlySales) {
        ShowMessage(kNoRightText);
        return;
    }
    if (w.ReportName != S("商品销售查询"))
        return;
    // Gives up on a header row, an empty key, an operator limited to today's sales, or any report
    // other than goods sales.
    const QList<Period> periods = Periods(w.ClientDataSet2);
    w.ClientDataSet3.Open(QStringLiteral("select * from goods where id=") + Drill::IdLiteral(goodsId));
    const QString goodsClass = w.ClientDataSet3.Text(0, QStringLiteral("class"));
    // One statement a scope, summed per day over the whole span and folded
    // into the periods here.
    QList<Compare::Period> spans;
    // from ends up as the smallest start and to as the largest end, compared as strings. Each
    // scope then needs a single daily query over that whole span.
    QString from, to;
    for (const Period& p : periods) {
        spans.append({ p.yf, p.from, p.to });
        from = from.isEmpty() || p.from < from ? p.from : from;
        to = p.to > to ? p.to : to;
    }
    auto fold = [&](const QString& sql) {
        QList<QPair<QString, Compare::Figures>> days;
        for (const QVariantMap& r : Drill::Read(w.ClientDataSet3, sql))
            days.append({ r.value("rq").toString(),
                          { Ledger::Num(r.value("hjxsnumber")), Ledger::Num(r.value("hjxsmoney")), Ledger::Num(r.value("hjxsml")) } });
        // FoldIntoPeriods adds each day's number, money and margin into the span that holds it.
        // The indexing below relies on getting one entry per period.
        return Compare::FoldIntoPeriods(days, spans);
    };
    w.ShowProgress(S("正在统计本商品……"));
    const QList<Compare::Figures> item = fold(Compare::AnalysisStatement(S("本商品"), goodsId, goodsClass, from, to, true));
    w.ShowProgress(S("正在统计全部商品……"));
    const QList<Compare::Figures> all = fold(Compare::AllDaily(from, to));
    // Goods without a class get default figures for every period, and the class query is skipped.
    QList<Compare::Figures> cls(periods.size());
    if (!goodsClass.isEmpty()) {
        w.ShowProgress(S("正在统计本类商品……"));
        cls = fold(Compare::ClassDaily(goodsClass, from, to));
    }
    w.ShowProgress(QString());
    QList<Compare::PeriodFigures> figures;
    for (int i = 0; i < periods.size(); ++i)
        figures.append({ periods.at(i).yf, item.at(i), all.at(i), cls.at(i) });

    // The period columns are named t plus the label, the same names that SyncAnalysisColumns
    // writes into readset.
    QStringList columns { "id INTEGER", "fxxm TEXT", "qnhj REAL" };
    for (const Period& p : periods)
        columns << SqlIdent(QStringLiteral("t") + p.yf) + QStringLiteral(" REAL");
    QSqlDatabase db = LocalStageDb();
    StageLocalTable(db, QStringLiteral("readtemp"), columns, Compare::AnalysisRows(figures, !goodsClass.isEmpty(), w.CanSeeCost));

    QList<Drill::ConditionRow> conditions = Drill::ReadConditions(kAnalysis);
    // Only a detail that has a "商品全名" condition gets the first such cell of the row.
    if (Drill::FindCondition(conditions, S("商品全名"))) {
        bool found = false;
        const QString name = Drill::CurrentRow(w).First(S("商品全名"), &found);
        if (found)
            Drill::SetCondition(conditions, S("商品全名"), name);
    }
    Drill::WriteConditions(kAnalysis, conditions);
    // The readset columns are synced before the detail opens, so the detail reads this run's
    // period set.
    SyncAnalysisColumns(periods);
    try {
        Drill::ShowDetail(kAnalysis, QString());
    } catch (...) {
        DropLocalTable(db, QStringLiteral("readtemp"));
        throw;
    }
    DropLocalTable(db, QStringLiteral("readtemp"));
}

// ---------------------------------------------------------------------------
// The row's document

void OpenRowDocument(TFquery& w, QWidget*)
{
    // A header row or a row with an empty id opens nothing.
    const int row = w.StringGrid1->Row();
    const QString id = row > 0 ? w.Grid().Cell(0, row) : QString();
    if (id.isEmpty())
        return;
    const Drill::RowValues values = Drill::CurrentRow(w);
    QString kind;
    // A "单据名称" cell containing "单" names the entry form directly. Otherwise the document's djtype
    // from maincheck is used.
    for (int c = 0; c < values.headers.size(); ++c)
        if (values.headers.at(c) == S("单据名称") && values.cells.value(c).contains(S("单")))
            kind = values.cells.value(c) + S("录入");
    if (kind.isEmpty()) {
        w.ClientDataSet2.Open(QStringLiteral("select * from maincheck where id=") + Drill::IdLiteral(id));
        kind = w.ClientDataSet2.Text(0, QStringLiteral("djtype")) + S("录入");
    }
    QString right = kind + S("权限");
    // Retail and wholesale entry both come under the sales entry right.
    if (right == S("零售单录入权限") || right == S("批发单录入权限"))
        right = S("销售单录入权限");
    const QString op = Fmain ? Fmain->OperatorName : QString();
    if (!CheckRightOn(w.ClientDataSet2, op, right, true))
        return;
    if (op != kSuperUser) {
        // An operator's sell setting shuts out the other kind of sale: "零售" cannot open wholesale
        // and "批发" cannot open retail. kSuperUser skips this and the own-documents check.
        if (kind == S("零售单录入") || kind == S("批发单录入")) {
            w.ClientDataSet2.Open(QStringLiteral("select * from userinfo where name=") + SqlQuote(op));
            const QString sell = w.ClientDataSet2.Text(0, QStringLiteral("sell"));
            if (sell == S("零售") && kind == S("批发单录入")) {
                ShowMessage(S("对不起，您没有批发的权限。"));
                return;
            }
            if (sell == S("批发") && kind == S("零售单录入")) {
                ShowMessage(S("对不起，您没有零售的权限。"));
                return;
            }
        }
        // Operators with this right may only open documents whose runner is their own name.
        if (CheckRightOn(w.ClientDataSet2, op, S("只能查看自己录入的单据"), false)) {
            w.ClientDataSet2.Open(QStringLiteral("select runner from maincheck where id=") + Drill::IdLiteral(id));
            if (w.ClientDataSet2.Text(0, QStringLiteral("runner")) != op) {
                ShowMessage(S("对不起，您只能查看自己录入的单据。"));
                return;
            }
        }
    }
    WindowFields fields { { QStringLiteral("DocEntryName"), kind },
                          { QStringLiteral("DocId"), QString::number(id.toLongLong()) },
                          { QStringLiteral("DocAction"), QStringLiteral("查看") } };
    OpenWindow(QStringLiteral("TFwcheck"), fields);
}
