// The drafts of 业务草稿查询: modified in the document window, deleted
// while not audited, and all approved in one batch that answers the
// server's credit-limit and opening-date questions once each.
#include "reports/actions/documentaccountactions.h"

#include "browser/Ucheckinfo.h"
#include "entry/retailchanges.h"
#include "shell/clientdataset.h"
#include "pickers/pickerlinks.h"
#include "postingreply.h"
#include "reports/drill/actionsupport.h"
#include "reports/framework/Uquery.h"
#include "reports/framework/reportactions.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/openers.h"
#include "shell/rights.h"

#include <QCoreApplication>

namespace {

using ReportConventions::KeyLiteral;

const QString kOverCredit = QStringLiteral("的应收款已经超过其应收上限，是否继续发货");
const QString kFirstAudit = QStringLiteral("本单据审核后，就意味着您已经进入了正轨");

const QString kTemplateNote = QStringLiteral("此单据是业务模板，请到业务模板中管理。");

// Templates are kept as unaudited documents of a "…模板" type.
bool IsTemplate(const QString& type) { return type.contains(QStringLiteral("模板")); }

QString TypeOfRow(TFquery& w)
{
    const StringMatrix& m = w.Grid();
    const int col = ReportConventions::FindResultColumn(m, QStringLiteral("单据名称"), true);
    return col > 0 ? m.Cell(col, w.StringGrid1->Row()) : QString();
}

// The general modes rerun (by class nothing); the remembered row, or the
// last row of a grid that became shorter.
void RerunKeeping(TFquery& w, int row)
{
    ActionSupport::RerunReport(w, ReportConventions::RerunVariant::GeneralModes, false, false);
    if (row <= 0)
        return;
    const int last = w.Grid().RowCount() - 1;
    if (last >= 1)
        w.StringGrid1->SetRow(qMin(row, last));
}

void ModifyRowDocument(TFquery& w, QWidget*)
{
    const QString key = ActionSupport::CurrentKey(w);
    if (key.isEmpty())
        return;
    const int row = ActionSupport::CurrentRow(w);
    const QString type = TypeOfRow(w);
    if (!PickerCheckRight(DocRightName(type, QStringLiteral("录入权限")), true))
        return;
    WindowFields fields { { QStringLiteral("DocEntryName"), type + QStringLiteral("录入") },
                          { QStringLiteral("DocId"), KeyLiteral(key) },
                          { QStringLiteral("DocAction"), QStringLiteral("修改") } };
    if (!OpenWindow(QStringLiteral("TFwcheck"), fields))
        return;
    if (fields.value(QStringLiteral("DocSaved")) == QLatin1String("true"))
        RerunKeeping(w, row);
}

void DeleteDraft(TFquery& w, QWidget*)
{
    const QString type = TypeOfRow(w);
    if (!PickerCheckRight(DocRightName(type, QStringLiteral("录入权限")), true))
        return;
    const QString key = ActionSupport::CurrentKey(w);
    if (key.isEmpty())
        return;
    const int row = ActionSupport::CurrentRow(w);
    w.ClientDataSet2.Open(QStringLiteral("select ifcheck,runner,djtype from maincheck where id=") + KeyLiteral(key));
    if (IsTemplate(w.ClientDataSet2.Text(0, QStringLiteral("djtype")))) {
        ShowMessage(kTemplateNote);
        return;
    }
    if (w.ClientDataSet2.Text(0, QStringLiteral("ifcheck")) == QLatin1String("true")) {
        ShowMessage(QStringLiteral("对不起，此单据已经审核，不允许删除。"));
        return;
    }
    const QString op = PickerOperatorName();
    if (op != kSuperUser && PickerCheckRight(QStringLiteral("只能修改和删除自己录入的单据"), false)
        && w.ClientDataSet2.Text(0, QStringLiteral("runner")) != op) {
        ShowMessage(QStringLiteral("对不起，您只能删除自己录入的单据。"));
        return;
    }
    if (!AskYesNo(QStringLiteral("单据删除后，将不可恢复，是否真的删除？"), QStringLiteral("确认")))
        return;
    // A refused delete shows itself: the rerun still lists the draft.
    const QString reply = ::data->Call(QStringLiteral("writecheckinfo"),
                                       { QString(), QStringLiteral("删除"), KeyLiteral(key), QString(), QString(), QString(), QString() });
    RerunKeeping(w, row);
    // What the draft had spent from or put on a card went back with it; a
    // card that has spent what the draft put on it keeps the draft.
    QString notes;
    if (PostingReplyText::IsPosted(reply, &notes)) {
        if (!notes.isEmpty())
            ShowMessage(notes);
    } else if (reply != QLatin1String("false") && reply != PostingReplyText::MissingDocument) {
        ShowMessage(reply);
    }
}

// Audits one draft, answering the credit-limit and then the opening-date
// question once each; what is left is shown unless a No cleared it. A bare
// failure names the draft.
void ApproveDraft(const QString& type, const QString& id, const QString& number)
{
    ClientDataSet lines(&::data->SocketConnection1, 2);
    const QString prices = RetailChanges::Question(lines, type, id.toLongLong());
    if (!prices.isEmpty() && !AskYesNo(prices, QStringLiteral("确认")))
        return;
    auto call = [&](const QString& answer) {
        return ::data->Call(QStringLiteral("shcheck"), { type, id, QStringLiteral("审核"), answer });
    };
    QString reply = call(QString());
    bool show = true;
    for (const QString& question : { kOverCredit, kFirstAudit }) {
        if (!show || !reply.contains(question))
            continue;
        if (AskYesNo(reply, QStringLiteral("确认")))
            reply = call(QStringLiteral("yes"));
        else
            show = false;
    }
    if (show && reply == QLatin1String("false"))
        ShowMessage(type + QStringLiteral("【") + number + QStringLiteral("】审核失败。"));
    else if (show && reply != QLatin1String("true"))
        ShowMessage(reply);
}

void ApproveAllDrafts(TFquery& w, QWidget*)
{
    const StringMatrix& m = w.Grid();
    const int numberCol = m.FixedCols - 1;
    if (m.RowCount() < 2 || numberCol < 0 || m.Cell(numberCol, 1).isEmpty())
        return;
    if (!PickerCheckRight(QStringLiteral("批量审核权限"), true))
        return;
    if (!AskYesNo(QStringLiteral("全部审核将一次审核所有单据，是否真的审核？"), QStringLiteral("确认"))
        || !AskYesNo(QStringLiteral("请再次确认是否真的全部审核？"), QStringLiteral("确认")))
        return;
    // The records are read first: a box shown meanwhile may repaint the grid.
    struct Draft {
        QString type, id, number;
    };
    QList<Draft> drafts;
    for (int n = 0; n < w.ClientDataSet1.RecordCount(); ++n)
        drafts.append({ w.ClientDataSet1.Text(n, QStringLiteral("djtype")),
                        QString::number(w.ClientDataSet1.Value(n, QStringLiteral("id")).toLongLong()),
                        w.ClientDataSet1.Text(n, QStringLiteral("number")) });
    for (int n = 0; n < drafts.size(); ++n) {
        if (IsTemplate(drafts.at(n).type))
            continue; // a list laid out to show templates: they are not audited
        if (n + 1 < w.Grid().RowCount())
            w.StringGrid1->SetRow(n + 1);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        ApproveDraft(drafts.at(n).type, drafts.at(n).id, drafts.at(n).number);
    }
    ActionSupport::RerunReport(w, ReportConventions::RerunVariant::GeneralModes, false, false);
}

} // namespace

void RegisterDraftActions()
{
    ReportActions::Register(QStringLiteral("ModifyRowDocument"), ModifyRowDocument);
    ReportActions::Register(QStringLiteral("DeleteDraft"), DeleteDraft);
    ReportActions::Register(QStringLiteral("ApproveAllDrafts"), ApproveAllDrafts);
}
