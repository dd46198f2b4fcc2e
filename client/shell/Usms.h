#pragma once
// Sending and receiving SMS through the shop's gateway (smsgateway.h), the
// SMS commands of the main window's menu "短信管理", the scheduled runs and
// the automatic receive of the data module.
//
// The organisation id of the SMS account chooses the rules: kSdkOrgId keeps
// no login (user and password travel with every call, only 11-character
// phones are sent, line breaks are removed); any other id logs in once with
// "organisation id:user" (the user alone for an empty id) and keeps that
// login for the life of the program, until a login fails.
#include "Udata.h"

#include <QString>
#include <QStringList>

inline const QString kSdkOrgId = QStringLiteral("30270");
inline const QString kSmsSent = QStringLiteral(":ok");
inline const QString kSmsLogWindow = QStringLiteral("短信收发记录录入");

// Sends one SMS: the text followed by the SMS signature. ":ok" when the
// gateway accepted this very message, "false" on any failure (no gateway
// address, gateway down or slow, a refusal, a phone the rules do not send
// to, a text with nothing but line breaks). Never raises, shows nothing.
QString SendSms(const QString& phone, const QString& text, const QString& orgId, const QString& user, const QString& password);

// Logs in: "true" or "false". Never raises.
QString ConnectSmsGateway(const QString& orgId, const QString& user, const QString& password);

// The messages newer than lastId: empty when there is none, "false" on any
// failure, else the new last id, "=^=", the count, then per message "&^&"
// and its record (strfrom, createtime, strcontent as RecordText). Never
// raises.
QString ReceiveSms(const QString& orgId, const QString& user, const QString& password, qint64 lastId);

// The gateway's result code as the box "Dirov" says it.
QString SmsErrorText(int code);
void ShowSmsError(int code);

// Whether a gateway login is kept; forgetting it makes the next call log in.
bool SmsGatewayLoggedIn();
void ForgetSmsGatewayLogin();
// The kept login ("" when none), for the account calls of the commands.
QString SmsGatewaySession();

// ---- what the senders share

// The parts of an SMS text as sent: CR LF pairs dropped, cut into SMS
// parts unless long SMS are on; a part with nothing but line breaks is no
// message and is left out.
QStringList SmsParts(const QString& text);
// The SMS signature of the running client ("" when none).
QString CurrentSmsSignature();
// A phone the scheduled runs send to: not empty, digits only.
bool IsSmsPhone(const QString& phone);
// Logs one message in noteinout through writeinfo; items are joined by "|"
// (a "|" inside an item is kept as "｜" so the positions hold). True when
// the server wrote the row.
bool LogSms(const QStringList& items);
// Stores a row of the settings group "短信管理".
void SaveSmsSetting(const QString& name, const QString& value);
// A row of the settings group "短信管理" ("" when missing).
QString SmsSetting(const QString& name);

// A received text of ReceiveSms taken apart.
struct ReceivedSms {
    QString from, date, time, content;
    QString id; // the gateway's id ("" under the SDK rules)
};
struct ReceivedBatch {
    QString lastId;
    QList<ReceivedSms> messages;
};
ReceivedBatch ParseReceivedSms(const QString& reply);
// The gateway's time of a message as date "yyyy-MM-dd" and time
// "hh:mm:ss"; false when it cannot be read (no time, another form).
bool ReadSmsTime(const QString& text, QString* date, QString* time);
// Logs the messages in order with the way ("手动接收", "自动接收") and the
// gateway's date and time (a time that cannot be read: the session's date
// and the time text as it came), and moves the last id up to the last
// message logged: a message the server did not take stops the batch and is
// asked for again next time. Answers the rows logged.
int LogReceivedSms(const ReceivedBatch& batch, const QString& way);

// Reads the SMS signature and the long SMS switch of the account set in use
// into the main window.
class TFmain;
void LoadSetSmsSettings(TFmain& main);

// ---- the data module's SMS work (installed by Tdata)
void RunScheduledSmsSend(SmsRun run, const SmsAccount& account);
void ReceiveSmsAutomaticallyRun(const SmsAccount& account);

// The select of a scheduled run for the business date: birthday (solar
// month-day or lunar date), review, affair, and the call-back pass whose
// documents are days old.
QString BirthdaySmsSql(const QDate& businessDate);
QString ReviewSmsSql(const QDate& businessDate);
QString AffairSmsSql(const QDate& businessDate);
QString CallbackSmsSql(const QDate& businessDate, int days);

// ---- the commands of the menu "短信管理"
void N208Click(); // 用户注册
void N209Click(); // 密码修改
void N210Click(); // 余额查询
void N211Click(); // 发送短信
void N223Click(); // 接收短信
// Registers the five commands as openers.
void RegisterSmsOpeners();
