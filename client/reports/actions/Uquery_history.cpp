// Corrections of posted documents from the business history: the agent,
// the number, summary and remark, the spectacles state, a red-letter
// reversal and a business template; and the spectacles state of one or of
// every listed document of the processing, delivery and pickup reports.
#include "reports/actions/documentaccountactions.h"

#include "browser/Ucheckinfo.h"
#include "shell/Udialog.h"
#include "postingreply.h"
#include "pickers/pickerlinks.h"
#include "reports/drill/actionsupport.h"
#include "reports/framework/Uquery.h"
#include "reports/framework/reportactions.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/openers.h"
#include "shell/rights.h"
#include "sqltext.h"

namespace {

using ReportConventions::FindResultColumn;
using ReportConventions::KeyLiteral;
using ReportConventions::RerunVariant;

// Name of the right that OwnDocument reads as a restriction flag: when an ordinary user holds it,
// they may only change documents whose runner is their own name.
const QString kOwnOnly = QStringLiteral("只能修改和删除自己录入的单据");

// Gives the first result of the dialog named by mode, or an empty string when the dialog returns
// none; callers treat empty as cancelled.
QString Choose(const QString& mode, const QStringList& inputs, TFquery& w)
{
    const DialogOutcome outcome = AskDialog(mode, inputs, &w);
    return outcome.results.isEmpty() ? QString() : outcome.results.value(0);
}

// False (with refusal shown) when the restriction flag holds for an
// ordinary user and the document was entered by someone else.
bool OwnDocument(TFquery& w, const QString& key, const QString& refusal)
{
    // The super user, and any user without the restriction flag, pass without the document being
    // read.
    const QString op = PickerOperatorName();
    if (op == kSuperUser || !PickerCheckRight(kOwnOnly, false))
        return true;
    // The runner stored on the maincheck row must equal the operator's name exactly for the change
    // to go ahead.
    w.ClientDataSet2.Open(QStringLiteral("select runner from maincheck where id=") + KeyLiteral(key));
    if (w.ClientDataSet2.Text(0, QStringLiteral("runner")) == op)
        return true;
    ShowMessage(refusal);
    return false;
}

// Document type of the current row, taken from its 单据名称 column; empty when FindResultColumn finds
// no such column (a result of 0 or less).
QString TypeOfRow(TFquery& w)
{
    const StringMatrix& m = w.Grid();
    const int col = FindResultColumn(m, QStringLiteral("单据名称"), true);
    return col > 0 ? m.Cell(col, w.StringGrid1->Row()) : QString();
}

// Reruns with every mode. Its last argument is true, where RerunStandard passes false.
void RerunAll(TFquery& w) { ActionSupport::RerunReport(w, RerunVariant::AllModes, false, true); }

// Ownership is checked before the choice is offered. Only the three named choices do anything; an
// empty or other choice returns without writing.
void EditDocumentHeader(TFquery& w, QWidget*)
{
    const QString key = ActionSupport::CurrentKey(w);
    if (key.isEmpty())
        return;
    if (!OwnDocument(w, key, QStringLiteral("对不起，您只能修改自己录入的单据。")))
        return;
    const QString what = Choose(QStringLiteral("修改单据"), {}, w);
    const QString where = QStringLiteral(" where id=") + KeyLiteral(key);
    if (what == QStringLiteral("修改经手人")) {
        WindowFields fields { { QStringLiteral("ChooseMode"), QStringLiteral("员工选择") } };
        // Goes on only when the chooser opened and reports Picked as true; the picked employee's
        // id comes back in ResultSet.id.
        if (!OpenWindow(QStringLiteral("TFchoose"), fields) || fields.value(QStringLiteral("Picked")) != QLatin1String("true"))
            return;
        ActionSupport::ExecuteStatement(w, QStringLiteral("update maincheck set agentid=")
                                               + KeyLiteral(fields.value(QStringLiteral("ResultSet.id"))) + where);
        RerunAll(w);
    } else if (what == QStringLiteral("修改单据编号")) {
        // The current number, zy and description are read so the dialog opens on them, and its
        // results come back in that same order.
        w.ClientDataSet2.Open(QStringLiteral("select * from maincheck where id=") + KeyLiteral(key));
        const DialogOutcome texts = AskDialog(QStringLiteral("修改单据编号"),
                                              { w.ClientDataSet2.Text(0, QStringLiteral("number")), w.ClientDataSet2.Text(0, QStringLiteral("zy")),
                                                w.ClientDataSet2.Text(0, QStringLiteral("description")) },
                                              &w);
        // An empty result list means the dialog was cancelled, so nothing is written.
        if (texts.results.isEmpty())
            return;
        // SQLite takes no table name in a SET list: the remark is description.
        ActionSupport::ExecuteStatement(w, QStringLiteral("update maincheck set number=") + SqlQuote(texts.results.value(0))
                                               + QStringLiteral(",zy=") + SqlQuote(texts.results.value(1))
                                               + QStringLiteral(",description=") + SqlQuote(texts.results.value(2)) + where);
        RerunAll(w);
    } else if (what == QStringLiteral("修改眼镜状态")) {
        const QString state = Choose(QStringLiteral("眼镜状态"), {}, w);
        if (state.isEmpty())
            return;
        // Unlike the other two edits, no rerun follows this update.
        ActionSupport::ExecuteStatement(w, QStringLiteral("update maincheck set yjstate=") + SqlQuote(state) + where);
    }
}

// Checks run in this order: a current key, the type's audit right, the reversal right, whether the
// row is already reversed, ownership, then two confirmations, and only then the server call.
void ReverseDocument(TFquery& w, QWidget*)
{
    const QString key = ActionSupport::CurrentKey(w);
    if (key.isEmpty())
        return;
    const QString type = TypeOfRow(w);
    if (!PickerCheckRight(DocRightName(type, QStringLiteral("审核权限")), true))
        return;
    if (!PickerCheckRight(QStringLiteral("红字反冲权限"), true))
        return;
    // Column 1 of the current row holds "true" for a document that has already been reversed.
    if (w.Grid().Cell(1, w.StringGrid1->Row()) == QLatin1String("true")) {
        ShowMessage(QStringLiteral("此单据已经被冲帐，不能再进行反冲。"));
        return;
    }
    if (!OwnDocument(w, key, QStringLiteral("对不起，您只能反冲自己审核的单据。")))
        return;
    if (!AskYesNo(QStringLiteral("红字反冲将反算此张单据，是否真的反冲？"), QStringLiteral("确认"))
        || !AskYesNo(QStringLiteral("请再次确认是否真的反冲？"), QStringLiteral("确认")))
        return;
    // Same shcheck call used for auditing, here with the action 反冲 and an empty answer.
    const QString reply = ::data->Call(QStringLiteral("shcheck"), { type, KeyLiteral(key), QStringLiteral("反冲"), QString() });
    QString notes;
    // A reply that IsPosted does not accept is shown as the server's text, and the grid is not
    // rerun.
    if (!PostingReplyText::IsPosted(reply, &notes)) {
        ShowMessage(reply);
        return;
    }
    if (!notes.isEmpty())
        ShowMessage(notes); // what the reversal gave back, or could not
    RerunAll(w);
}

void MakeTemplateFromDocument(TFquery& w, QWidget*)
{
    const QString key = ActionSupport::CurrentKey(w);
    if (key.isEmpty())
        return;
    if (!AskYesNo(QStringLiteral("是否真的根据当前单据生成业务模板？"), QStringLiteral("确认")))
        return;
    // A reply of "false" shows nothing; any other reply is shown as it came.
    const QString reply = ::data->Call(QStringLiteral("makemb_query"), { KeyLiteral(key) });
    if (reply != QLatin1String("false"))
        ShowMessage(reply);
}

void RerunStandard(TFquery& w)
{
    w.repaint();
    ActionSupport::RerunReport(w, RerunVariant::ForcedStandard, false, false);
}

// The key comes from column FixedCols - 2 rather than CurrentKey; with fewer than two fixed
// columns there is no key, so nothing happens.
void SevEruduziState(TFquery& w, QWidget*)
{
    const StringMatrix& m = w.Grid();
    const int col = m.FixedCols - 2; // the last hidden column
    const QString key = col >= 0 ? m.Cell(col, w.StringGrid1->Row()) : QString();
    if (key.isEmpty())
        return;
    const QString state = Choose(QStringLiteral("眼镜状态"), {}, w);
    if (state.isEmpty())
        return;
    ActionSupport::ExecuteStatement(w, QStringLiteral("update maincheck set yjstate=") + SqlQuote(state)
                                           + QStringLiteral(" where id=") + KeyLiteral(key));
    RerunStandard(w);
}

// The state is asked once, then each data row gets its own update keyed by its column 0 cell; a
// cancelled dialog writes nothing.
void SevEruduziStateForAll(TFquery& w, QWidget*)
{
    const QString state = Choose(QStringLiteral("眼镜状态"), {}, w);
    if (state.isEmpty())
        return;
    for (const int row : ReportConventions::AllDataRows(w.Grid()))
        ActionSupport::ExecuteStatement(w, QStringLiteral("update maincheck set yjstate=") + SqlQuote(state)
                                               + QStringLiteral(" where id=") + KeyLiteral(w.Grid().Cell(0, row)));
    RerunStandard(w);
}

} // namespace

// Binds each action name to its handler through ReportActions::Register.
void RegisterHistoryActions()
{
    ReportActions::Register(QStringLiteral("EditDocumentHeader"), EditDocumentHeader);
    ReportActions::Register(QStringLiteral("ReverseDocument"), ReverseDocument);
    ReportActions::Register(QStringLiteral("MakeTemplateFromDocument"), MakeTemplateFromDocument);
    ReportActions::Register(QStringLiteral("SevEruduziState"), SevEruduziState);
    ReportActions::Register(QStringLiteral("SevEruduziStateForAll"), SevEruduziStateForAll);
}
