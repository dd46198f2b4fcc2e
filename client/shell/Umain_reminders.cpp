// The start-up reminders and the five menu commands that open the same
// reports at any time.
#include "Udata.h"
#include "Umain.h"
#include "openers.h"
#include "reminders.h"


using namespace Qt::Literals::StringLiterals;

namespace {

// Opens report windows at start-up for the reminders switched on in the 启动配置 settings group, and
// later through five menu handlers. Settings are systemset rows read through the shared
// ClientDataSet1 into name to value maps. Each reminder needs its setting to read "true" and a
// right check, and then opens TFquery with the reminder's fields. The reminders that are menu
// commands run by caption instead, through RunMenuCaption.
const QString kReportWindow = u"TFquery"_s;

// The report window of a reminder, modally; nothing while the client has
// no report window.
void OpenReminder(const ReminderReport& report)
{
    WindowFields fields = report.Fields();
    fields.set(u"DateSeparator"_s, u"-"_s);
    OpenWindow(kReportWindow, fields);
}

// The rows of a settings group, name → value.
QHash<QString, QString> ReadGroup(ClientDataSet& ds, const QString& sql)
{
    QHash<QString, QString> values;
    ds.Open(sql);
    for (int row = 0; row < ds.RecordCount(); ++row) {
        // On a repeated name the first row's value is kept.
        const QString name = ds.Text(row, u"name"_s);
        if (!values.contains(name))
            values.insert(name, ds.Text(row, u"f_value"_s));
    }
    // Closed before returning, so the shared dataset is free for the next query.
    ds.Close();
    return values;
}

QHash<QString, QString> StartupSettings(ClientDataSet& ds)
{
    return ReadGroup(ds, u"select * from systemset where mkey='启动配置'"_s);
}

int Days(const QHash<QString, QString>& settings, const QString& name)
{
    // A missing or non-numeric value gives 0: " 7 " reads as 7, "abc" as 0.
    return settings.value(name).trimmed().toInt();
}

} // namespace

void TFmain::StartupReminders()
{
    ClientDataSet& ds = ::data->ClientDataSet1;
    const QHash<QString, QString> settings = StartupSettings(ds);
    // A setting counts only when its text is exactly "true".
    auto on = [&](const char* name) { return settings.value(QString::fromUtf8(name)) == u"true"_s; };
    auto may = [&](const char* right) { return CheckRight(QString::fromUtf8(right), false); };

    // Run as menu commands, so their items must also exist and be enabled, and RunEntry applies
    // its own checks as well.
    if (on("是否显示库存上限报警") && may("库存上限报警权限"))
        RunMenuCaption(u"库存上限报警   【Alt+E】"_s);
    if (on("是否显示库存下限报警") && may("库存下限报警权限"))
        RunMenuCaption(u"库存下限报警   【Alt+R】"_s);
    if (on("是否显示超期应收应付款") && may("应收应付查询权限"))
        OpenReminder(OverdueReminder(BusinessDate));
    if (on("是否显示超额应收应付款") && may("应收应付查询权限"))
        OpenReminder(OverLimitReminder());
    if (on("是否显示应收单据") && may("应收应付查询权限"))
        OpenReminder(ReceivableDocumentsReminder());

    const int birthdayDays = Days(settings, u"客户生日提前提醒天数"_s);
    const int affairDays = Days(settings, u"事务到期提前提醒天数"_s);
    const QString level = settings.value(u"会员级别"_s);
    if (on("是否显示今天过生日的客户") && may("往来客商查询权限"))
        OpenReminder(BirthdayReminder(BusinessDate, birthdayDays, level));
    if (on("是否显示到期的事务") && may("事务查询权限"))
        OpenReminder(AffairsReminder(BusinessDate, affairDays));
    if (on("是否显示需复查的客户") && may("往来客商查询权限"))
        OpenReminder(ReexaminationReminder(BusinessDate));
    if (on("是否显示需提醒的批发客户") && may("往来客商查询权限"))
        OpenReminder(WholesaleCustomersReminder(BusinessDate));
    if (on("是否显示需提醒的供货商") && may("往来客商查询权限"))
        OpenReminder(SuppliersReminder(BusinessDate));
    // No right is checked here; only the command's own checks in RunEntry apply.
    if (on("是否显示需回访的客户"))
        RunMenuCaption(u"回访客户查询   【Alt+C】"_s);

    const QString displaySql = u"select * from systemset where mkey='启动显示'"_s;
    // The 启动显示 group is read afresh for each of the two flags.
    if (ReadGroup(ds, displaySql).value(u"简易流程"_s) == u"true"_s)
        RunMenuCaption(u"简易流程"_s);
    if (ReadGroup(ds, displaySql).value(u"操作流程"_s) == u"true"_s)
        RunMenuCaption(u"标准流程"_s);
}

void TFmain::N184Click()
{
    if (!HasWindowOpener(kReportWindow))
        return;
    const QHash<QString, QString> settings = StartupSettings(::data->ClientDataSet1);
    if (!CheckRight(u"往来客商查询权限"_s, false))
        return;
    // Same lead days and member level as the start-up birthday reminder.
    OpenReminder(BirthdayReminder(BusinessDate, Days(settings, u"客户生日提前提醒天数"_s), settings.value(u"会员级别"_s)));
}

void TFmain::N183Click()
{
    if (HasWindowOpener(kReportWindow) && CheckRight(u"往来客商查询权限"_s, false))
        OpenReminder(ReexaminationReminder(BusinessDate));
}

void TFmain::N204Click()
{
    if (HasWindowOpener(kReportWindow) && CheckRight(u"往来客商查询权限"_s, false))
        OpenReminder(WholesaleCustomersReminder(BusinessDate));
}

void TFmain::N157Click()
{
    if (HasWindowOpener(kReportWindow) && CheckRight(u"往来客商查询权限"_s, false))
        OpenReminder(SuppliersReminder(BusinessDate));
}

void TFmain::N273Click()
{
    // Here the right is checked with the flag true, unlike the other handlers of this group.
    if (!HasWindowOpener(kReportWindow) || !CheckRight(u"事务查询权限"_s, true))
        return;
    ClientDataSet& ds = ::data->ClientDataSet1;
    ds.Open(u"select * from systemset where mkey='启动配置' and name='事务到期提前提醒天数'"_s);
    // Only that one setting is read; no row or a non-number gives 0 days.
    const int days = ds.IsEmpty() ? 0 : ds.Text(0, u"f_value"_s).trimmed().toInt();
    ds.Close();
    OpenReminder(AffairsReminder(BusinessDate, days));
}
