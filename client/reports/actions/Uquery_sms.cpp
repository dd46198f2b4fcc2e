// Bulk SMS to the people a report lists, with the text last used kept as
// the default of the report's kind. The affairs report sends each row its
// own reminder; the processing, delivery and pickup reports log each
// message under the customer of the row's document.
#include "reports/actions/documentaccountactions.h"
#include "reports/framework/reporttraits.h"

#include "shell/Udialog.h"
#include "pickers/pickerlinks.h"
#include "reports/drill/actionsupport.h"
#include "reports/framework/Uquery.h"
#include "reports/framework/reportactions.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/Usms.h"
#include "shell/bulksms.h"
#include "encodings.h"
#include "textfuncs.h"

#include <QCoreApplication>
#include <QHash>

namespace {

using ReportConventions::FindResultColumn;

// SendReportBulkSms is the one action registered here. After checking the SMS right and the
// current key, it finds the phone, name and, for affairs, reminder columns. It then loads the
// saved text for the report's SMS kind from systemset, asks for the text except on affair reports,
// and checks the account before sending. Affair reports send each row's reminder from the selected
// range. Other reports hand every row to SendBulkSms, replacing document ids with customer ids on
// document reports. Afterwards the text is saved under the kind and the counts are shown.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// The last column with any of the captions; 0 when none.
int ColumnOfAny(const StringMatrix& m, std::initializer_list<const char*> captions)
{
    // With 手机 at column 3 and 客户手机 at column 5, the result is 5.
    int found = 0;
    for (const char* c : captions)
        found = qMax(found, FindResultColumn(m, S(c)));
    return found;
}

bool IsDocumentReport(const QString& report)
{
    return ReportTraitTable::Of(report).documentRows;
}

// The customer of each listed document, by document id.
QHash<QString, QString> DocumentCustomers(TFquery& w, const QList<int>& rows)
{
    // Column 0 of each row holds the document id.
    QStringList keys;
    for (const int r : rows)
        keys << w.Grid().Cell(0, r);
    QHash<QString, QString> out;
    // Each statement KeyedStatements returns is opened in turn, and their rows are merged into one
    // map.
    for (const QString& sql : ReportConventions::KeyedStatements(QStringLiteral("select id,customerid from maincheck"), keys)) {
        w.ClientDataSet3.Close();
        w.ClientDataSet3.Open(sql);
        for (int i = 0; i < w.ClientDataSet3.RecordCount(); ++i)
            out.insert(QString::number(w.ClientDataSet3.Value(i, QStringLiteral("id")).toLongLong()),
                       QString::number(w.ClientDataSet3.Value(i, QStringLiteral("customerid")).toLongLong()));
    }
    return out;
}

void SendReportBulkSms(TFquery& w, QWidget*)
{
    if (!PickerCheckRight(S("短信管理权限"), true))
        return;
    if (ActionSupport::CurrentKey(w).isEmpty())
        return;
    StringMatrix& m = w.Grid();
    ReportConventions::RowRange range = ActionSupport::SelectedRowRange(w);
    // A single selected row means sending from it down to the last row.
    if (range.Single())
        range.last = m.RowCount() - 1;
    const bool affairs = ReportTraitTable::Of(w.ReportName).affairRows;
    const int phone = ColumnOfAny(m, { "手机", "手机号码", "客户手机" });
    const int name = ColumnOfAny(m, { "全名", "接收人", "客户姓名" });
    const int reminder = affairs ? FindResultColumn(m, S("提醒内容")) : 0;
    if (phone == 0) {
        ShowMessage(S("请先在显示设置中选中手机项目。"));
        return;
    }
    if (affairs && reminder == 0) {
        ShowMessage(S("请先在显示设置中选中提醒内容项目。"));
        return;
    }
    const QString kind = SmsKindOf(w.ReportName, w.ReportParam);
    w.ClientDataSet2.Open(QStringLiteral("select * from systemset where mkey='短信管理'"));
    // An empty kind skips the lookup and leaves the default text empty.
    const int kindRow = kind.isEmpty() ? -1 : w.ClientDataSet2.Locate(QStringLiteral("name"), kind);
    QString text = kindRow < 0 ? QString() : w.ClientDataSet2.Text(kindRow, QStringLiteral("f_value"));
    w.ClientDataSet2.Close();
    if (!affairs) {
        const DialogOutcome outcome = AskDialog(S("短信群发内容"), { text }, &w);
        // An empty result ends the action without sending.
        if (outcome.results.isEmpty())
            return;
        text = outcome.results.value(0);
    }
    const SmsAccount account = ::data->ReadSmsAccount();
    if (!account.usable()) {
        ShowMessage(S("请先注册用户。"));
        return;
    }

    BulkSmsCounts counts;
    auto onRow = [&w](int row) {
        w.StringGrid1->SetRow(row);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    if (affairs) {
        // Each affair its own reminder, to its customer; repeated numbers are served.
        int visited = 0;
        for (int r = range.first; r <= range.last && r < m.RowCount(); ++r) {
            // Every 700th row visited pings the server.
            if (++visited % 700 == 0)
                KeepSmsLinkAlive();
            onRow(r);
            // The first row with an empty key ends the run.
            if (m.Cell(0, r).isEmpty())
                break;
            const QString number = m.Cell(phone, r);
            if (number.isEmpty()) {
                ++counts.empty;
                continue;
            }
            text = m.Cell(reminder, r);
            // "<xm>" is replaced by the row's name, or removed when there is no name column.
            const QString message = ReplaceAll(text, QStringLiteral("<xm>"), name > 0 ? m.Cell(name, r) : QString());
            // A cell may hold several numbers separated by commas. Column 1 of the row is passed
            // along with them.
            counts.AddMessages(SendSmsToNumbers(message, SplitString(number, QStringLiteral(",")), account, m.Cell(1, r)));
        }
    } else {
        BulkSmsRun run;
        const QList<int> all = ReportConventions::AllDataRows(m);
        // Customers are looked up once, for all data rows, before the list is built.
        const QHash<QString, QString> customers = IsDocumentReport(w.ReportName) ? DocumentCustomers(w, all) : QHash<QString, QString>();
        // Row 0 takes part in the search for an earlier row with the same phone.
        run.rows << SmsRecipientRow { QStringLiteral("-"), m.Cell(phone, 0), QString() };
        for (int r = 1; r < m.RowCount(); ++r) {
            QString id = m.Cell(0, r);
            if (!id.isEmpty() && IsDocumentReport(w.ReportName))
                id = customers.value(id, QStringLiteral("0"));
            run.rows << SmsRecipientRow { id, m.Cell(phone, r), name > 0 ? m.Cell(name, r) : QString() };
        }
        // The run never starts above row 1, since row 0 is only there for the phone search.
        run.first = qMax(1, range.first);
        run.last = range.last;
        run.text = text;
        run.account = account;
        // Only the SMS record report itself sends without logging the record id.
        run.logRecordId = w.ReportName != S("短信收发记录查询");
        run.onRow = onRow;
        counts = SendBulkSms(run);
    }
    SaveSmsSetting(kind, PipeText::Safe(text));
    ShowMessage(BulkSmsCountsText(counts));
}

} // namespace

QString SmsKindOf(const QString& reportName, const QString& reportParam)
{
    // The report parameters are checked before the report name. An unknown report gives an empty
    // kind.
    if (reportParam == S("查询今天生日的客户"))
        return S("生日短信");
    if (reportParam == S("查询今天需复查的客户"))
        return S("复查短信");
    static const QHash<QString, QString> kinds { { S("往来客商查询"), S("一般短信") }, { S("事务查询"), S("事务短信") },
                                                 { S("回访客户查询"), S("回访短信") }, { S("消费群查询"), S("消费群短信") } };
    return kinds.value(reportName);
}

// Called every 700 rows during affair sending. Any exception from the call is swallowed.
void KeepSmsLinkAlive()
{
    try {
        ::data->Call(QStringLiteral("Isactive"));
    } catch (...) {
        // A lost keep-alive only costs the session's idle time.
    }
}

void RegisterSmsActions()
{
    ReportActions::Register(QStringLiteral("SendBulkSms"), SendReportBulkSms);
}
