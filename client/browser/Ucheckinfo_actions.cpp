// The actions of the drafts and of the business history.
#include "Ucheckinfo.h"

#include "entry/retailchanges.h"
#include "shell/Udialog.h"
#include "postingreply.h"
#include "pickers/pickerlinks.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/openers.h"
#include "shell/rights.h"
#include "sqltext.h"

#include <QApplication>

namespace {
// These substrings of a shcheck reply identify which confirmation the server wants before it
// finishes an audit.
const QString kOverCredit = QStringLiteral("的应收款已经超过其应收上限，是否继续发货");
const QString kFirstAudit = QStringLiteral("本单据审核后，就意味着您已经进入了正轨");
const QString kBelowCost = QStringLiteral("的销售价低于成本价，是否继续审核");
const QString kFailed = QStringLiteral("操作失败。");

// Rebuilds the id as an integer, so text that is not a number becomes "0" and SQL built from it
// stays numeric.
QString IdText(const QString& id) { return QString::number(id.toLongLong()); }
} // namespace

void TFcheckinfo::SpeedButton2Click()
{
    const QString id = CurrentDocId();
    if (id.isEmpty())
        return;
    const QString entry = CurrentDocType() + QStringLiteral("录入");
    QString right = entry + QStringLiteral("权限");
    // Retail and wholesale entries are both governed by the sales entry right.
    if (right == QStringLiteral("零售单录入权限") || right == QStringLiteral("批发单录入权限"))
        right = QStringLiteral("销售单录入权限");
    if (!PickerCheckRight(right, true))
        return;
    if (!CheckSellScope(entry))
        return;
    qint64 linked = 0;
    // The linked sale is filled in only for a processing document; it stays 0 otherwise.
    const bool saved = OpenDocument(entry, QStringLiteral("修改"), id, &linked);
    if (saved)
        RefreshKeepRow();
    // The linked sale opens only after the processing document itself was saved.
    if (entry == QStringLiteral("加工检测单录入") && saved && linked != 0) {
        if (OpenDocument(QStringLiteral("零售单录入"), QStringLiteral("修改"), QString::number(linked)))
            RefreshKeepRow();
    }
}

void TFcheckinfo::SpeedButton3Click()
{
    const QString type = CurrentCell(QStringLiteral("单据名称"));
    // The right is checked before the id, so the refusal shows even with no row selected.
    if (!PickerCheckRight(DocRightName(type, QStringLiteral("录入权限")), true))
        return;
    const bool ownOnly = PickerCheckRight(QStringLiteral("只能修改和删除自己录入的单据"), false);
    const QString id = CurrentDocId();
    if (id.isEmpty())
        return;
    if (LookUp(QStringLiteral("select ifcheck from maincheck where id=") + IdText(id), QStringLiteral("ifcheck")) == QLatin1String("true")) {
        ShowMessage(QStringLiteral("对不起，此单据已经审核，不允许删除。"));
        return;
    }
    // The own-documents restriction compares maincheck.runner with the operator and does not apply
    // to the super user.
    if (ownOnly && PickerOperatorName() != kSuperUser
        && LookUp(QStringLiteral("select runner from maincheck where id=") + IdText(id), QStringLiteral("runner")) != PickerOperatorName()) {
        ShowMessage(QStringLiteral("对不起，您只能删除自己录入的单据。"));
        return;
    }
    DeleteListed(QStringLiteral("单据删除后，将不可恢复，是否真的删除？"), id);
}

void TFcheckinfo::SpeedButton4Click()
{
    // An empty list does nothing, before any right or question.
    if (ClientDataSet1.IsEmpty())
        return;
    if (!PickerCheckRight(QStringLiteral("批量审核权限"), true))
        return;
    if (!AskYesNo(QStringLiteral("全部审核将一次审核所有单据，是否真的审核？")))
        return;
    if (!AskYesNo(QStringLiteral("请再次确认是否真的全部审核？")))
        return;
    // The count is taken once. Grid row k shows record k - 1 because grid row 0 holds the
    // captions.
    const int records = ClientDataSet1.RecordCount();
    for (int k = 1; k <= records; ++k) {
        StringGrid1->SetRow(k);
        repaint();
        // User input is held back, so the moving row is painted but nothing can be clicked
        // mid-loop.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        const QString type = ClientDataSet1.Text(k - 1, QStringLiteral("djtype"));
        const QString id = QString::number(ClientDataSet1.Value(k - 1, QStringLiteral("id")).toLongLong());
        // A draft deleted or audited since the listing is passed over.
        ClientDataSet2.Open(QStringLiteral("select ifcheck from maincheck where id=") + id);
        if (ClientDataSet2.IsEmpty() || ClientDataSet2.Text(0, QStringLiteral("ifcheck")) == QLatin1String("true"))
            continue;
        // A missing audit right skips only this draft; the loop goes on with the next.
        if (!PickerCheckRight(DocRightName(type, QStringLiteral("审核权限")), true))
            continue;
        const QString prices = RetailChanges::Question(ClientDataSet2, type, id.toLongLong());
        if (!prices.isEmpty() && !AskYesNo(prices))
            continue;
        // The first call sends an empty fourth argument. Each confirmation resends with "yes", and
        // the new reply replaces the old one. For example, an accepted credit warning can come
        // back as the below-cost question, which is asked next.
        QString reply = ::data->Call(QStringLiteral("shcheck"), { type, id, QStringLiteral("审核"), QString() });
        bool show = true;
        if (reply.contains(kOverCredit)) {
            if (!PickerCheckRight(QStringLiteral("允许审核有超额应收款的批发单"), false)) {
                ShowMessage(QStringLiteral("对不起，您不能审核有超额应收款的批发单。"));
                continue;
            }
            if (AskYesNo(reply))
                reply = ::data->Call(QStringLiteral("shcheck"), { type, id, QStringLiteral("审核"), QStringLiteral("yes") });
            else
                show = false;
        }
        // The below-cost question is asked as the document window asks it.
        if (show && reply.contains(kBelowCost)) {
            if (AskYesNo(reply))
                reply = ::data->Call(QStringLiteral("shcheck"), { type, id, QStringLiteral("审核"), QStringLiteral("yes") });
            else
                show = false;
        }
        if (show && reply.contains(kFirstAudit)) {
            if (AskYesNo(reply))
                reply = ::data->Call(QStringLiteral("shcheck"), { type, id, QStringLiteral("审核"), QStringLiteral("yes") });
            else
                show = false;
        }
        // A declined question suppresses the message; any other reply but "true" is shown.
        if (show && reply != QLatin1String("true"))
            ShowMessage(reply);
    }
    // Reloading drops audited drafts and restores the rows after the row stepping above.
    FormShow();
}

void TFcheckinfo::SpeedButton7Click()
{
    const QString id = CurrentDocId();
    if (id.isEmpty())
        return;
    const QString entry = CurrentCell(QStringLiteral("单据名称")) + QStringLiteral("录入");
    QString right = entry + QStringLiteral("权限");
    if (right == QStringLiteral("零售单录入权限") || right == QStringLiteral("批发单录入权限"))
        right = QStringLiteral("销售单录入权限");
    if (!PickerCheckRight(right, true))
        return;
    // The super user skips both the sales-scope and the own-document checks.
    if (PickerOperatorName() != kSuperUser) {
        if (!CheckSellScope(entry))
            return;
        if (!CheckOwnDocument(QStringLiteral("只能查看自己录入的单据"), QStringLiteral("对不起，您只能查看自己录入的单据。")))
            return;
    }
    if (OpenDocument(entry, QStringLiteral("查看"), id))
        RefreshKeepRow();
}

void TFcheckinfo::SpeedButton8Click()
{
    const QString type = CurrentCell(QStringLiteral("单据名称"));
    if (!PickerCheckRight(DocRightName(type, QStringLiteral("审核权限")), true))
        return;
    if (!PickerCheckRight(QStringLiteral("红字反冲权限"), true))
        return;
    const bool ownOnly = PickerCheckRight(QStringLiteral("只能修改和删除自己录入的单据"), false);
    const QString id = CurrentDocId();
    if (id.isEmpty())
        return;
    // A "true" in column 1 of the current row marks a document already reversed, which is refused
    // here.
    if (StringGrid1->GridModel()->Matrix().Cell(1, StringGrid1->Row()) == QLatin1String("true")) {
        ShowMessage(QStringLiteral("此单据已经被冲帐，不能再进行反冲。"));
        return;
    }
    if (ownOnly && PickerOperatorName() != kSuperUser
        && LookUp(QStringLiteral("select runner from maincheck where id=") + IdText(id), QStringLiteral("runner")) != PickerOperatorName()) {
        ShowMessage(QStringLiteral("对不起，您只能反冲自己审核的单据。"));
        return;
    }
    if (!AskYesNo(QStringLiteral("红字反冲将反算此张单据，是否真的反冲？")))
        return;
    if (!AskYesNo(QStringLiteral("请再次确认是否真的反冲？")))
        return;
    const QString reply = ::data->Call(QStringLiteral("shcheck"), { type, IdText(id), QStringLiteral("反冲"), QString() });
    QString notes;
    // A reply that IsPosted does not accept is shown as it came back and nothing is refreshed.
    if (!PostingReplyText::IsPosted(reply, &notes)) {
        ShowMessage(reply);
        return;
    }
    if (!notes.isEmpty())
        ShowMessage(notes); // what the reversal gave back, or could not
    RefreshKeepRow();
}

void TFcheckinfo::SpeedButton28Click()
{
    const QString id = CurrentDocId();
    if (id.isEmpty())
        return;
    if (!CheckOwnDocument(QStringLiteral("只能修改和删除自己录入的单据"), QStringLiteral("对不起，您只能修改自己录入的单据。")))
        return;
    TFdialog choice(this);
    choice.DialogMode = QStringLiteral("修改单据");
    RunDialog(choice);
    if (choice.Results.isEmpty())
        return;
    const QString what = choice.Results[0];
    const QString where = QStringLiteral(" where id=") + IdText(id);
    if (what == QStringLiteral("修改经手人")) {
        WindowFields fields { { QStringLiteral("ChooseMode"), QStringLiteral("员工选择") } };
        // A closed picker, or one that returns without Picked set to "true", changes nothing.
        if (!OpenWindow(QStringLiteral("TFchoose"), fields) || fields.value(QStringLiteral("Picked")) != QLatin1String("true"))
            return;
        ClientDataSet2.CommandText = QStringLiteral("update maincheck set agentid=")
            + QString::number(fields.value(QStringLiteral("ResultSet.id")).toLongLong()) + where;
        ClientDataSet2.Execute();
        RefreshKeepRow();
    } else if (what == QStringLiteral("修改单据编号")) {
        ClientDataSet2.Open(QStringLiteral("select * from maincheck where id=") + IdText(id));
        TFdialog numbers(this);
        numbers.DialogMode = QStringLiteral("修改单据编号");
        numbers.Inputs = { ClientDataSet2.Text(0, QStringLiteral("number")), ClientDataSet2.Text(0, QStringLiteral("zy")),
                           ClientDataSet2.Text(0, QStringLiteral("description")) };
        RunDialog(numbers);
        if (numbers.Results.isEmpty())
            return;
        // Each value goes through SqlQuote; a missing answer becomes an empty string via value().
        ClientDataSet2.CommandText = QStringLiteral("update maincheck set number=") + SqlQuote(numbers.Results.value(0))
            + QStringLiteral(",zy=") + SqlQuote(numbers.Results.value(1)) + QStringLiteral(",description=")
            + SqlQuote(numbers.Results.value(2)) + where;
        ClientDataSet2.Execute();
        RefreshKeepRow();
    } else if (what == QStringLiteral("修改眼镜状态")) {
        TFdialog state(this);
        state.DialogMode = QStringLiteral("眼镜状态");
        RunDialog(state);
        if (state.Results.isEmpty())
            return;
        // Unlike the other two branches, no refresh of the list follows this update.
        ClientDataSet2.CommandText = QStringLiteral("update maincheck set yjstate=") + SqlQuote(state.Results[0]) + where;
        ClientDataSet2.Execute();
    }
}

void TFcheckinfo::SpeedButton27Click()
{
    if (!PickerCheckRight(QStringLiteral("业务模板管理权限"), true))
        return;
    const QString id = CurrentDocId();
    if (id.isEmpty())
        return;
    if (!AskYesNo(QStringLiteral("是否真的根据当前单据生成业务模板？")))
        return;
    const QString reply = ::data->Call(QStringLiteral("makemb_query"), { IdText(id) });
    // "false" becomes the generic failure text; any other reply is shown as it is.
    ShowMessage(reply == QLatin1String("false") ? kFailed : reply);
}
