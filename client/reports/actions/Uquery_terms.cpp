// Terms and limits of customers and suppliers, due dates and settled marks
// of open documents, and the reset of member points: each for the current
// row, or ticked for every record of the last standard query.
#include "reports/actions/documentaccountactions.h"

#include "shell/Udialog.h"
#include "pickers/pickerlinks.h"
#include "reports/drill/actionsupport.h"
#include "reports/framework/Uquery.h"
#include "reports/framework/reportactions.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/rights.h"
#include "sqltext.h"

#include <QApplication>

namespace {

using ReportConventions::FindResultColumn;
using ReportConventions::KeyLiteral;

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// Every record the last standard query selected, in the join-safe form.
QString ListedWhere(TFquery& w, const QString& table)
{
    const int row = w.StringGrid1->Row();
    return ReportConventions::SelectionWhere(w.Grid(), { row, row }, w.LastWhere, table);
}

// Writes the values into their columns of the current row, or of every
// listed row when all.
void ShowValues(TFquery& w, const QList<int>& cols, const QStringList& values, bool all)
{
    StringMatrix& m = w.Grid();
    const QList<int> rows = all ? ReportConventions::AllDataRows(m) : QList<int> { w.StringGrid1->Row() };
    for (const int row : rows)
        for (int i = 0; i < cols.size(); ++i)
            ReportConventions::SetCellIf(m, cols.at(i), row, values.value(i));
    ActionSupport::CellsChanged(w);
}

struct Setting {
    const char* handler;
    const char* mode;
    const char* table;
    QList<const char*> captions;
    QList<const char*> fields;
    bool quoted;     // dates between quotes, limits as numbers
};

const QList<Setting>& Settings()
{
    static const QList<Setting> settings {
        { "SetCustomerTerms", "往来期限", "customer", { "应收期限", "应付期限" }, { "ystime", "yftime" }, true },
        { "SetCustomerLimits", "往来限额", "customer", { "应收上限", "应付上限" }, { "ysuplimit", "yfuplimit" }, false },
        { "SetReceivableDueDate", "单据应收期限", "maincheck", { "应收期限" }, { "ysrq" }, true },
        { "SetPayableDueDate", "单据应付期限", "maincheck", { "应付期限" }, { "ysrq" }, true },
    };
    return settings;
}

void RunSetting(const Setting& s, TFquery& w)
{
    const QString key = ActionSupport::CurrentKey(w);
    if (key.isEmpty())
        return;
    const StringMatrix& m = w.Grid();
    const int row = w.StringGrid1->Row();
    QList<int> cols;
    QStringList inputs;
    for (const char* caption : s.captions) {
        cols << FindResultColumn(m, S(caption));
        inputs << (cols.last() > 0 ? m.Cell(cols.last(), row) : QString());
    }
    const DialogOutcome answer = AskDialog(S(s.mode), inputs, &w);
    const int n = s.fields.size();
    if (answer.results.size() <= n)
        return;
    QStringList sets, values;
    for (int i = 0; i < n; ++i) {
        const QString v = answer.results.at(i);
        values << v;
        sets << QLatin1String(s.fields.at(i)) + QLatin1Char('=') + (s.quoted ? SqlQuote(v) : ReportConventions::StatementNumber(v));
    }
    const bool all = answer.results.at(n) == QLatin1String("true");
    const QString table = QLatin1String(s.table);
    const QString where = all ? ListedWhere(w, table) : QStringLiteral(" where ") + table + QStringLiteral(".id=") + KeyLiteral(key);
    ActionSupport::ExecuteStatement(w, QStringLiteral("update ") + table + QStringLiteral(" set ") + sets.join(QLatin1Char(',')) + where);
    if (!s.quoted)
        for (QString& v : values)
            v = ReportConventions::GeneralNumber(v.toDouble());
    ShowValues(w, cols, values, all);
}

// Marks the picked open document settled. The question names the document
// by number and amount; after the rerun the rows have moved up, so no row
// is taken as picked until the clerk picks one again.
void MarkSettled(TFquery& w, const char* kind, const char* done)
{
    const StringMatrix& m = w.Grid();
    const int col = m.FixedCols - 2;
    const int row = w.StringGrid1->Row();
    const QString key = col >= 0 && row > 0 ? m.Cell(col, row) : QString();
    if (key.isEmpty())
        return;
    w.ClientDataSet2.Open(QStringLiteral("select number,cjmoney,skje from maincheck where id=") + KeyLiteral(key));
    if (w.ClientDataSet2.IsEmpty()) {
        w.ClientDataSet2.Close();
        return;
    }
    const QString number = w.ClientDataSet2.Text(0, QStringLiteral("number"));
    const double amount = w.ClientDataSet2.Value(0, QStringLiteral("cjmoney")).toDouble();
    const double open = amount - w.ClientDataSet2.Value(0, QStringLiteral("skje")).toDouble();
    w.ClientDataSet2.Close();
    const QString question = S("请确认是否真的把") + S(kind) + S("【") + number + S("】（单据金额：")
        + ReportConventions::GeneralNumber(amount) + S("，未结金额：") + ReportConventions::GeneralNumber(open) + S("）标记为")
        + S(done) + S("？");
    if (!AskYesNo(question, S("确认")))
        return;
    ActionSupport::ExecuteStatement(w, QStringLiteral("update maincheck set skje=cjmoney where id=") + KeyLiteral(key));
    w.repaint();
    ActionSupport::RerunReport(w, ReportConventions::RerunVariant::ForcedStandard, false, true);
    w.StringGrid1->clearSelection();
    w.StringGrid1->setCurrentIndex(QModelIndex());
}

void ResetCustomerPoints(TFquery& w, QWidget*)
{
    if (PickerOperatorName() != kSuperUser) {
        ShowMessage(S("只有超级用户才有此项操作的权限。"));
        return;
    }
    if (!AskYesNo(S("请确认是否真的将所查客户的积分清零？"), S("确认"))
        || !AskYesNo(S("客户积分清零后将不可恢复，请再次确认是否真的清零？"), S("确认")))
        return;
    // The server resets and records each customer's points in one go, so
    // the points list explains the zero.
    const QString reply = ::data->Call(QStringLiteral("resetpoints"), { ListedWhere(w, QStringLiteral("customer")).trimmed() });
    ActionSupport::RerunReport(w, ReportConventions::RerunVariant::AllModes, false, false);
    if (reply != QLatin1String("true")) {
        ShowMessage(reply == QLatin1String("false") ? S("操作失败。") : reply);
        return;
    }
    ShowMessage(S("所查客户的积分已清零。"));
}

} // namespace

void RegisterTermActions()
{
    for (const Setting& s : Settings())
        ReportActions::Register(QLatin1String(s.handler), [&s](TFquery& w, QWidget*) { RunSetting(s, w); });
    ReportActions::Register(QStringLiteral("MarkReceivableReceived"), [](TFquery& w, QWidget*) {
        MarkSettled(w, "应收单据", "已收款");
    });
    ReportActions::Register(QStringLiteral("MarkPayablePaid"), [](TFquery& w, QWidget*) {
        MarkSettled(w, "应付单据", "已付款");
    });
    ReportActions::Register(QStringLiteral("ResetCustomerPoints"), ResetCustomerPoints);
}
