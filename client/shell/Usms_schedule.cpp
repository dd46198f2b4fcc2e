// The data module's SMS work: the scheduled runs (birthday, review, affair,
// call-back) and the automatic receive.
#include "Usms.h"

#include "Uerror.h"
#include "Umain.h"
#include "clockday.h"
#include "sqltext.h"
#include "textfuncs.h"

#include <QSet>

namespace {

const QString kAutoSent = QStringLiteral("自动发送");

// The day a timed run is for (ScheduledSmsDay), else the business date.
QDate RunDay()
{
    if (ScheduledSmsDay().isValid())
        return ScheduledSmsDay();
    return Fmain ? QDate::fromString(Fmain->BusinessDate, QStringLiteral("yyyy-MM-dd")) : QDate();
}

// Sends the text (its "<xm>" the customer's name) to every customer the
// select lists, part by part, and logs each part the gateway took. With
// oncePerPhone a phone already sent to in this run is skipped. textColumn:
// the column holding each row's own text (the affairs), else text.
void SendToCustomers(const QString& sql, const QString& text, const QString& textColumn, bool oncePerPhone, const SmsAccount& account)
{
    ClientDataSet ds(&::data->SocketConnection1, 4);
    ds.Open(sql);
    const QString signature = CurrentSmsSignature();
    QSet<QString> sent;
    for (int row = 0; row < ds.RecordCount(); ++row) {
        const QString phone = ds.Text(row, QStringLiteral("bp")).trimmed();
        if (!IsSmsPhone(phone) || (oncePerPhone && sent.contains(phone)))
            continue;
        const QString own = textColumn.isEmpty() ? text : ds.Text(row, textColumn);
        const QString body = ReplaceAll(own, QStringLiteral("<xm>"), ds.Text(row, QStringLiteral("name")));
        for (const QString& part : SmsParts(body)) {
            if (SendSms(phone, part, account.orgId, account.user, account.password).contains(kSmsSent)) {
                LogSms({ phone, kAutoSent, part + signature, ds.Text(row, QStringLiteral("id")) });
                sent.insert(phone);
            }
        }
    }
}

} // namespace

QString BirthdaySmsSql(const QDate& businessDate)
{
    const QString md = businessDate.toString(QStringLiteral("MM-dd"));
    const QString lunar = LunarDateText(businessDate);
    QString sql = QStringLiteral("select id,number,name,bp from customer where birthday like ") + SqlQuote(QStringLiteral("%-") + md + QLatin1Char('%'))
        + QStringLiteral(" or birthday=") + SqlQuote(md);
    // In a common year the customers born on 02-29 are greeted on 02-28.
    if (md == QLatin1String("02-28") && !QDate::isLeapYear(businessDate.year()))
        sql += QStringLiteral(" or birthday like '%-02-29%' or birthday='02-29'");
    return sql + QStringLiteral(" or nlsr like ") + SqlQuote(QStringLiteral("%-") + lunar + QLatin1Char('%')) + QStringLiteral(" or nlsr=")
        + SqlQuote(lunar) + QStringLiteral(" order by number");
}

QString ReviewSmsSql(const QDate& businessDate)
{
    return QStringLiteral("select id,number,name,bp from customer where iffc='是' and fcrq=")
        + SqlQuote(businessDate.toString(QStringLiteral("yyyy-MM-dd"))) + QStringLiteral(" order by number");
}

QString AffairSmsSql(const QDate& businessDate)
{
    return QStringLiteral("select customer.id as id,customer.name as name,customer.bp as bp,customersw.txnr as txnr from "
                          "customersw,customer where customer.id=customersw.customerid and customersw.ifwc='否' and customersw.rq=")
        + SqlQuote(businessDate.toString(QStringLiteral("yyyy-MM-dd")));
}

QString CallbackSmsSql(const QDate& businessDate, int days)
{
    return QStringLiteral("select id,number,name,bp from customer where pjrq=")
        + SqlQuote(businessDate.addDays(-days).toString(QStringLiteral("yyyy-MM-dd"))) + QStringLiteral(" order by number");
}

void RunScheduledSmsSend(SmsRun run, const SmsAccount& account)
{
    const QDate day = RunDay();
    if (!day.isValid())
        return;
    Tdata& d = *::data;
    switch (run) {
    case SmsRun::Birthday:
        SendToCustomers(BirthdaySmsSql(day), d.BirthdayText, QString(), true, account);
        break;
    case SmsRun::Review:
        SendToCustomers(ReviewSmsSql(day), d.ReviewText, QString(), true, account);
        break;
    case SmsRun::Affair:
        // Each affair sends its own text, also two to one customer.
        SendToCustomers(AffairSmsSql(day), QString(), QStringLiteral("txnr"), false, account);
        break;
    case SmsRun::Callback: {
        const QString* days[] = { &d.CallbackDays1, &d.CallbackDays2, &d.CallbackDays3 };
        const QString* texts[] = { &d.CallbackText1, &d.CallbackText2, &d.CallbackText3 };
        for (int pass = 0; pass < 3; ++pass) {
            bool ok = false;
            const int n = days[pass]->trimmed().toInt(&ok);
            if (days[pass]->isEmpty() || texts[pass]->isEmpty() || !ok)
                continue;
            SendToCustomers(CallbackSmsSql(day, n), *texts[pass], QString(), true, account);
        }
        break;
    }
    }
}

void ReceiveSmsAutomaticallyRun(const SmsAccount& account)
{
    const QString reply = ReceiveSms(account.orgId, account.user, account.password, account.lastId);
    if (reply.isEmpty() || reply == QLatin1String("false"))
        return;
    const int logged = LogReceivedSms(ParseReceivedSms(reply), QStringLiteral("自动接收"));
    ShowMessage(QStringLiteral("系统自动接收到") + QString::number(logged) + QStringLiteral("条短信，请查看短信收发记录。"), kInfoCaption);
}
