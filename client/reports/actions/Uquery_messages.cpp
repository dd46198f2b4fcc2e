// The record lists of the report window: the SMS log (reply, delete,
// clear, the record's customer), internal messages, customer notes and
// affairs, and customers hidden from the list before printing or sending.
#include "reports/actions/documentaccountactions.h"

#include "shell/Udialog.h"
#include "pickers/pickerlinks.h"
#include "reports/drill/actionsupport.h"
#include "reports/actions/rowmoves.h"
#include "reports/framework/drillrules.h"
#include "reports/framework/Uquery.h"
#include "reports/framework/reportactions.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/Usms.h"
#include "shell/bulksms.h"
#include "shell/openers.h"
#include "encodings.h"
#include "sqltext.h"
#include "textfuncs.h"

namespace {

using ReportConventions::KeyLiteral;

// Turns the UTF-8 literals passed as const char* below into QString.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// Used after edits made straight in the grid without a rerun: the change is reported to
// ActionSupport, then the window is repainted.
void ShowGrid(TFquery& w)
{
    ActionSupport::CellsChanged(w);
    w.repaint();
}

// Deletes the current row's record after the right and the question, and
// closes the gap in the grid.
void DeleteRowRecord(TFquery& w, const char* right, const char* question, const char* table)
{
    const QString key = ActionSupport::CurrentKey(w);
    if (key.isEmpty())
        return;
    // An empty right string skips the right check; the SMS log delete passes "".
    if (*right && !PickerCheckRight(S(right), true))
        return;
    if (!AskYesNo(S(question), S("确认")))
        return;
    // The table name comes from the registration lambdas, and the key from the current row.
    ActionSupport::ExecuteStatement(w, QStringLiteral("delete from ") + QLatin1String(table) + QStringLiteral(" where id=") + KeyLiteral(key));
    // Instead of a rerun, the deleted row is taken out of the grid by closing the gap at the
    // current row.
    RowMoves::CloseGridGap(w.Grid(), w.StringGrid1->Row());
    ShowGrid(w);
}

// Deletes every record of the last query (narrowed by `own` when given)
// after two questions and empties the grid.
void ClearRecords(TFquery& w, const QString& statementText, const char* refusal, const char* question, const char* table,
                  const QString& own = QString())
{
    // A text without "where" is refused, so a clear only follows a query that narrowed the
    // records. The SMS log passes the data set's command text here, and messages pass LastWhere.
    if (!statementText.contains(QStringLiteral("where"))) {
        ShowMessage(S(refusal));
        return;
    }
    // Two confirmations; a No on either returns before anything is deleted.
    if (!AskYesNo(S(question), S("确认")) || !AskYesNo(S("数据清空后将不可恢复，请再次确认是否真的清空？"), S("确认")))
        return;
    // The delete reuses the where part of the last query, so it removes what that query listed;
    // own is joined to it with " and ".
    QString where = ReportConventions::WherePart(w.LastWhere);
    if (!own.isEmpty())
        where += QStringLiteral(" and ") + own;
    ActionSupport::ExecuteStatement(w, QStringLiteral("delete from ") + QLatin1String(table) + QLatin1Char(' ') + where);
    // Data cells are blanked while the rows and row 0's captions stay.
    StringMatrix& m = w.Grid();
    for (int r = 1; r < m.RowCount(); ++r)
        for (int c = 0; c < m.ColCount(); ++c)
            m.SetCell(c, r, QString());
    ShowGrid(w);
}

// The listed messages a user's clearing takes: those addressed to the user
// alone. A message to everybody, to several users or sent to another user
// stays for the others; 删除 takes a single row.
QString OwnMessages(const QString& user)
{
    // Compares the trimmed recipient field, with a null taken as empty, to the trimmed user name.
    return QStringLiteral("trim(coalesce(jsr,''))=") + SqlQuote(user.trimmed());
}

// The SMS account and the general text of the 短信管理 rows.
struct SmsSettings {
    SmsAccount account;
    QString general;
};
SmsSettings ReadSmsSettings(TFquery& w)
{
    // The settings are the systemset rows with mkey 短信管理, each holding its value in f_value under
    // its name.
    w.ClientDataSet2.Open(QStringLiteral("select * from systemset where mkey='短信管理'"));
    auto value = [&w](const char* name) {
        // A name that Locate does not find (row below 0) gives an empty value.
        const int row = w.ClientDataSet2.Locate(QStringLiteral("name"), S(name));
        return row < 0 ? QString() : w.ClientDataSet2.Text(row, QStringLiteral("f_value"));
    };
    SmsSettings s;
    s.account.user = value("用户名");
    s.account.password = value("密码");
    s.account.orgId = value("机构标识");
    s.general = value("一般短信");
    // Closed so that ClientDataSet2 is free for the caller's next statement.
    w.ClientDataSet2.Close();
    return s;
}

void ReplySms(TFquery& w, QWidget*)
{
    if (!PickerCheckRight(S("短信管理权限"), true))
        return;
    if (ActionSupport::CurrentKey(w).isEmpty())
        return;
    const int col = ReportConventions::FindResultColumn(w.Grid(), S("手机号码"));
    // The phone is empty when the column is missing, and the dialog then opens with no number.
    const QString phone = col > 0 ? w.Grid().Cell(col, w.StringGrid1->Row()) : QString();
    const SmsSettings settings = ReadSmsSettings(w);
    // An account that usable() rejects stops before the dialog is shown.
    if (!settings.account.usable()) {
        ShowMessage(S("请先注册用户。"));
        return;
    }
    const DialogOutcome outcome = AskDialog(S("发送短信"), { phone, settings.general }, &w);
    // Fewer than two results (number and text) is treated as cancelled.
    if (outcome.results.size() < 2)
        return;
    const QString text = outcome.results.at(1);
    // Every part counts: success only when all went out.
    const BulkSmsCounts counts = SendSmsToNumbers(ReplaceAll(text, QStringLiteral("<xm>"), QString()), { outcome.results.at(0) },
                                                  settings.account, QString());
    // The text is remembered only when at least one message went out.
    if (counts.sent > 0)
        RememberSmsText(text);
    ShowMessage(SmsOutcomeText(counts.sent, counts.failed) + SmsLogNote(counts));
}

void OpenSmsCustomer(TFquery& w, QWidget*)
{
    // Only the SMS record report has the customer id in column 1, which is read next.
    if (w.ReportName != S("短信收发记录查询"))
        return;
    const QString id = w.Grid().Cell(1, w.StringGrid1->Row());
    if (id.isEmpty())
        return;
    w.ClientDataSet2.Open(QStringLiteral("select * from customer where id=") + KeyLiteral(id));
    const QString cls = w.ClientDataSet2.Text(0, QStringLiteral("class"));
    // RecordEntryKind picks the entry kind from the customer's class; an empty kind stops before
    // any window opens.
    const QString kind = RecordEntryKind(S("往来客商查询"), { cls }, QString());
    if (kind.isEmpty())
        return;
    WindowFields fields { { QStringLiteral("EntryKind"), kind }, { QStringLiteral("EntryAction"), S("修改") },
                          { QStringLiteral("RecordId"), KeyLiteral(id) } };
    OpenWindow(QStringLiteral("TFwbaseinfo"), fields);
}

// True only when the window opened and reported RecordSaved as true; callers rerun only then.
bool OpenAffairEditor(const QString& action, const QString& recordId, const QString& context)
{
    WindowFields fields { { QStringLiteral("EntryKind"), S("事务录入") }, { QStringLiteral("EntryAction"), action },
                          { QStringLiteral("CustomerContext"), context } };
    if (!recordId.isEmpty())
        fields.set(QStringLiteral("RecordId"), recordId);
    return OpenWindow(QStringLiteral("TFwbaseinfo"), fields) && fields.value(QStringLiteral("RecordSaved")) == QLatin1String("true");
}

// "id:number:name" (and ":bp") of the row's customer; "" when not found.
QString AffairContext(TFquery& w, const QString& customerId, bool withPhone)
{
    // An unknown customer gives an empty context.
    w.ClientDataSet2.Open(QStringLiteral("select id,number,name,bp from customer where id=") + KeyLiteral(customerId));
    if (w.ClientDataSet2.IsEmpty())
        return QString();
    QStringList parts;
    for (const char* f : { "id", "number", "name", "bp" })
        if (withPhone || qstrcmp(f, "bp") != 0)
            parts << w.ClientDataSet2.Text(0, QLatin1String(f));
    return parts.join(QLatin1Char(':'));
}

void AddAffair(TFquery& w, QWidget*)
{
    if (!PickerCheckRight(S("事务录入权限"), true))
        return;
    const QString customer = w.Grid().Cell(1, w.StringGrid1->Row());
    // With no customer on the row (empty or "0"), adding starts from the context "0: : ";
    // otherwise the context is "id:number:name" without bp.
    const QString context = customer.isEmpty() || customer == QLatin1String("0") ? QStringLiteral("0: : ") : AffairContext(w, customer, false);
    if (OpenAffairEditor(S("添加"), QString(), context))
        ActionSupport::RerunReport(w, ReportConventions::RerunVariant::GeneralModes, false, false);
}

void ModifyAffair(TFquery& w, QWidget*)
{
    const QString key = ActionSupport::CurrentKey(w);
    if (key.isEmpty() || !PickerCheckRight(S("事务录入权限"), true))
        return;
    const QString customer = w.Grid().Cell(1, w.StringGrid1->Row());
    // Modifying with no customer gives an empty context, and otherwise a context that includes bp.
    const QString context = customer.isEmpty() || customer == QLatin1String("0") ? QString() : AffairContext(w, customer, true);
    if (OpenAffairEditor(S("修改"), KeyLiteral(key), context))
        ActionSupport::RerunReport(w, ReportConventions::RerunVariant::GeneralModes, false, false);
}

void ReplyMessage(TFquery& w, QWidget*)
{
    if (!PickerCheckRight(S("消息发布权限"), true))
        return;
    const int col = ReportConventions::FindResultColumn(w.Grid(), S("发送人"));
    // The sender is used only when the column exists and a row is current; otherwise the new
    // message opens with no recipient context.
    const QString sender = col > 0 && !ActionSupport::CurrentKey(w).isEmpty() ? w.Grid().Cell(col, w.StringGrid1->Row()) : QString();
    WindowFields fields { { QStringLiteral("EntryKind"), S("消息录入") }, { QStringLiteral("EntryAction"), S("添加") },
                          { QStringLiteral("CustomerContext"), sender } };
    OpenWindow(QStringLiteral("TFwbaseinfo"), fields);
}

void HideCustomers(TFquery& w, QWidget*)
{
    // Removes the selected rows from the grid only; no statement reaches the database.
    const ReportConventions::RowRange range = ActionSupport::SelectedRowRange(w);
    RowMoves::RemoveRows(w.Grid(), range.first, range.last);
    ShowGrid(w);
}

} // namespace

void RegisterRecordListActions()
{
    using ReportActions::Register;
    Register(QStringLiteral("ReplySms"), ReplySms);
    Register(QStringLiteral("OpenSmsCustomer"), OpenSmsCustomer);
    Register(QStringLiteral("DeleteSmsRecord"), [](TFquery& w, QWidget*) {
        DeleteRowRecord(w, "", "是否真的删除当前选中的短信收发记录？", "noteinout");
    });
    // The SMS log clear tests the data set's command text for "where" and has no right check of
    // its own.
    Register(QStringLiteral("ClearSmsRecords"), [](TFquery& w, QWidget*) {
        ClearRecords(w, w.ClientDataSet1.CommandText, "请先查询出需要清空的短信收发记录。", "是否真的清空当前所查询出的短信收发记录？", "noteinout");
    });
    Register(QStringLiteral("DeleteMessage"), [](TFquery& w, QWidget*) {
        DeleteRowRecord(w, "消息删除权限", "是否真的删除当前选中的消息记录？", "news");
    });
    Register(QStringLiteral("ClearMessages"), [](TFquery& w, QWidget*) {
        // The right is checked before ClearRecords, and the delete is narrowed to the operator's
        // own messages.
        if (PickerCheckRight(S("消息删除权限"), true))
            ClearRecords(w, w.LastWhere, "请先查询出需要清空的消息记录。", "是否真的清空当前所查询出的消息记录？", "news",
                         OwnMessages(PickerOperatorName()));
    });
    Register(QStringLiteral("ReplyMessage"), ReplyMessage);
    Register(QStringLiteral("DeleteCustomerNote"), [](TFquery& w, QWidget*) {
        DeleteRowRecord(w, "客户备注删除权限", "是否真的删除当前选中的备注记录？", "customerbz");
    });
    Register(QStringLiteral("DeleteAffair"), [](TFquery& w, QWidget*) {
        DeleteRowRecord(w, "事务删除权限", "是否真的删除当前选中的事务？", "customersw");
    });
    Register(QStringLiteral("AddAffair"), AddAffair);
    Register(QStringLiteral("ModifyAffair"), ModifyAffair);
    // Registered under Drill::kHideRowsHandler rather than a literal action name.
    Register(Drill::kHideRowsHandler, HideCustomers);
}
