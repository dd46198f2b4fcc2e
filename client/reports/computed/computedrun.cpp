#include "reports/computed/computedrun.h"

#include "reports/framework/resultgrid.h"
#include "shell/localstage.h"
#include "sqltext.h"

#include <QAbstractButton>
#include <QLineEdit>

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

bool g_lineByLine = false;

} // namespace

void SetLineByLineFold(bool on) { g_lineByLine = on; }
bool LineByLineFold() { return g_lineByLine; }

ComputedRun::ComputedRun(TFquery& window, const QString& runMode) : w(window), mode(runMode) { }

void ComputedRun::Header(const QString& rname)
{
    w.ResultRows.clear();
    for (const DefinitionRow& d : ReadDefinition(rname, S("查询结果"), true, false, true))
        w.ResultRows.append(d.row);
    w.BuildGridHeader();
}

QString ComputedRun::FromList(const QString& rname) const
{
    QStringList tables;
    for (const DefinitionRow& d : ReadDefinition(rname, S("查询表名"), false, false, false))
        tables << d.row.etname;
    return QStringLiteral(" from ") + tables.join(QLatin1Char(','));
}

QList<DefinitionRow> ComputedRun::Conditions(const QString& rname) { return ReadDefinition(rname, S("查询条件"), true, false, false); }

QString ComputedRun::FirstQstring(const QString& rname, const QString& setname)
{
    const QList<DefinitionRow> rows = ReadDefinition(rname, setname, false, false, false);
    return rows.isEmpty() ? QString() : rows.first().row.qstring;
}

StandardQuery::ControlValue ComputedRun::Value(int ord) const
{
    StandardQuery::ControlValue v;
    QWidget* control = w.ControlByTag(ord);
    if (!control)
        return v;
    v.exists = true;
    if (auto* box = qobject_cast<QAbstractButton*>(control); box && box->isCheckable()) {
        v.isCheck = true;
        v.checked = box->isChecked();
        v.text = box->text();
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        v.text = edit->text();
    } else {
        v.text = control->property("text").toString();
    }
    return v;
}

void ComputedRun::Write(const DefinitionRow& row, const QString& column, const QString& value) { WriteDefinition(row.rowid, column, value); }

Computed::LookUp ComputedRun::LookUp()
{
    return [this](const QString& table, const QString& key, const QString& value, const QString& column, bool* found) {
        Fetch(w.ClientDataSet2, QStringLiteral("select * from ") + table + QStringLiteral(" where ") + key + QLatin1Char('=') + SqlQuote(value));
        *found = !w.ClientDataSet2.IsEmpty();
        const QString text = *found ? w.ClientDataSet2.Text(0, column) : QString();
        w.ClientDataSet2.Close();
        return text;
    };
}

void ComputedRun::Rule(QString& statement, const ReadsetRow& row, const QString& value) { Computed::ApplyRule(statement, row, value, LookUp()); }

void ComputedRun::Compose(QString& statement, const QString& rname, const BoxRule& boxRule)
{
    for (const DefinitionRow& d : Conditions(rname)) {
        const ReadsetRow& r = d.row;
        if (!r.qstring.isEmpty()) {
            statement += QLatin1Char(' ') + r.qstring;
            continue;
        }
        const StandardQuery::ControlValue v = Value(r.ord);
        if (!v.exists)
            continue;
        if (v.isCheck && boxRule && boxRule(statement, d, v))
            continue;
        if (v.text.isEmpty()) {
            Write(d, QStringLiteral("content"), QString());
            continue;
        }
        if (r.cfname == S("起始日期"))
            Computed::AddCondition(statement, r.efname + QStringLiteral(">=") + SqlQuote(v.text));
        else if (r.cfname == S("终止日期"))
            Computed::AddCondition(statement, r.efname + QStringLiteral("<=") + SqlQuote(v.text));
        else
            Rule(statement, r, v.text);
        Write(d, QStringLiteral("content"), v.text);
    }
}

void ComputedRun::AddClassFilter(QString& statement) const
{
    if (!w.ClassFilter.isEmpty())
        Computed::AddCondition(statement, w.ClassFilter);
}

const Wire::RowSet& ComputedRun::Fetch(ClientDataSet& ds, const QString& sql)
{
    ds.Open(sql);
    return ds.Rows();
}

void ComputedRun::Stage(const QString& table, const Computed::StagedTable& staged)
{
    StageLocalTable(LocalStageDb(), table, staged.Specs(), staged.Rows());
}

void ComputedRun::ClearGrid()
{
    w.StringGrid1->GridModel()->BeginReset();
    ResultGrid::ClearRows(w.Grid(), w.ReportName);
    w.StringGrid1->GridModel()->EndReset();
}

void ComputedRun::Show(const QString& localSelect)
{
    const Wire::RowSet rows = LocalRows(localSelect);
    ClearGrid();
    w.FillRow = 1;
    w.FillResultRows(rows, QString());
}

void ComputedRun::Progress(const QString& step) { w.ShowProgress(S("正在查询……") + step); }
