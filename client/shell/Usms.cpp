/*
 * Talks to the SMS gateway under two sets of rules chosen by the organisation id: the SDK rules
 * send user and password with every call, the others log in once and keep the login in g_session,
 * which all calls of this file share. ConnectSmsGateway sets or clears that login; SendSms and
 * ReceiveSms log in on demand through EnsureLogin. ReceiveSms gathers batches into one text that
 * ParseReceivedSms takes apart again and LogReceivedSms writes to the server, moving the stored
 * last id. The gateway calls catch std::exception and answer "false" instead of raising.
 */
#include "Usms.h"

#include "Uerror.h"
#include "Umain.h"
#include "encodings.h"
#include "smsgateway.h"
#include "textfuncs.h"

#include <QDateTime>
#include <QJsonArray>
#include <exception>

namespace {

// The string answers "true" and "false" the header promises.
const QString kTrue = QStringLiteral("true");
const QString kFalse = QStringLiteral("false");
const QString kCrLf = QStringLiteral("\r\n");

// The login of the gateway rules; empty: not logged in.
QString g_session;

bool IsSdk(const QString& orgId) { return orgId == kSdkOrgId; }

// Nothing but line breaks: no message.
bool IsBlankText(const QString& text)
{
    for (const QChar c : text)
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            return false;
    return true;
}

// The signature comes from the main window and is empty when there is none, leaving the text as it
// is.
QString WithSignature(const QString& text) { return text + CurrentSmsSignature(); }

bool EnsureLogin(const QString& orgId, const QString& user, const QString& password)
{
    // A kept login is reused without asking the gateway; only when none is kept does a login run,
    // and a failed one leaves none.
    return !g_session.isEmpty() || ConnectSmsGateway(orgId, user, password) == kTrue;
}

// The account fields of a call: the login, or user and password.
SmsFields Credentials(const QString& orgId, const QString& user, const QString& password)
{
    // The SDK rules identify every call by user and password; the others send only the kept login.
    if (IsSdk(orgId))
        return { { QStringLiteral("user"), user }, { QStringLiteral("password"), password } };
    return { { QStringLiteral("session"), g_session } };
}

QString RecordOf(const QString& id, const QString& from, const QString& time, const QString& content)
{
    return RecordText::Join({ { QStringLiteral("msgid"), id },
                              { QStringLiteral("strfrom"), from },
                              { QStringLiteral("createtime"), time },
                              { QStringLiteral("strcontent"), content } });
}

} // namespace

// Under the SDK rules the login only checks the account and g_session is left as it was; under the
// others the kept login is replaced.
QString ConnectSmsGateway(const QString& orgId, const QString& user, const QString& password)
{
    try {
        QJsonObject reply;
        if (IsSdk(orgId)) {
            const bool ok = SmsGatewayPost(QStringLiteral("login"), Credentials(orgId, user, password), &reply);
            return ok && SmsResultCode(reply) == 0 ? kTrue : kFalse;
        }
        // For example organisation "A" and user "u" log in as "A:u"; an empty organisation logs in
        // as "u".
        const QString login = orgId.isEmpty() ? user : orgId + QLatin1Char(':') + user;
        // Cleared before the call, so a failed login leaves no stale login behind.
        g_session.clear();
        const bool ok = SmsGatewayPost(QStringLiteral("login"),
                                       { { QStringLiteral("login"), login }, { QStringLiteral("password"), password } }, &reply);
        const QString session = reply.value(QStringLiteral("session")).toString();
        // A login counts only with a successful post, result code 0 and a non-empty session.
        if (!ok || SmsResultCode(reply) != 0 || session.isEmpty())
            return kFalse;
        g_session = session;
        return kTrue;
    } catch (const std::exception&) {
        g_session.clear();
        return kFalse;
    }
}

QString SendSms(const QString& phone, const QString& text, const QString& orgId, const QString& user, const QString& password)
{
    try {
        QString body = text;
        if (IsSdk(orgId)) {
            // The test counts characters, not digits: any 11-character phone passes here.
            if (phone.size() != 11)
                return kFalse;
            // Only CR LF pairs are removed; a lone CR or LF stays in the text.
            body = ReplaceAll(body, kCrLf, QString());
        }
        // Checked after the removal, so a text of only "\r\n" under the SDK rules becomes empty
        // and is not sent.
        if (IsBlankText(body))
            return kFalse;
        if (!IsSdk(orgId) && !EnsureLogin(orgId, user, password))
            return kFalse;
        SmsFields fields = Credentials(orgId, user, password);
        fields << qMakePair(QStringLiteral("phone"), phone) << qMakePair(QStringLiteral("text"), WithSignature(body));
        QJsonObject reply;
        if (!SmsGatewayPost(QStringLiteral("send"), fields, &reply))
            return kFalse;
        // Any non-zero result code is a refusal and answers "false".
        return SmsResultCode(reply) == 0 ? kSmsSent : kFalse;
    } catch (const std::exception&) {
        return kFalse;
    }
}

QString ReceiveSms(const QString& orgId, const QString& user, const QString& password, qint64 lastId)
{
    try {
        if (!IsSdk(orgId) && !EnsureLogin(orgId, user, password))
            return kFalse;
        QStringList records;
        qint64 received = 0;
        qint64 after = lastId;
        // The gateway answers the messages after an id in batches; an empty
        // batch ends. Under the SDK rules the gateway hands each message out
        // once and the last id stays 0.
        for (;;) {
            SmsFields fields = Credentials(orgId, user, password);
            // Only the kept-login rules ask for messages after an id; the SDK request has no
            // "after" field.
            if (!IsSdk(orgId))
                fields << qMakePair(QStringLiteral("after"), QString::number(after));
            QJsonObject reply;
            if (!SmsGatewayPost(QStringLiteral("receive"), fields, &reply) || SmsResultCode(reply) != 0)
                return kFalse;
            const QJsonValue list = reply.value(QStringLiteral("messages"));
            // A reply without "messages" reads as an empty array and ends the loop; a "messages"
            // that is present but not an array fails the call.
            if (!list.isArray() && !list.isUndefined())
                return kFalse;
            const QJsonArray messages = list.toArray();
            if (messages.isEmpty())
                break;
            for (const QJsonValue& m : messages) {
                const QJsonObject message = m.toObject();
                QString messageId;
                if (!IsSdk(orgId)) {
                    // A missing id reads as -1, which fails the test below whenever after is 0 or
                    // more.
                    const qint64 id = message.value(QStringLiteral("id")).toInteger(-1);
                    // Ids only go up; anything else is not the gateway's answer.
                    if (id <= after)
                        return kFalse;
                    // For example with after 10 and a batch of ids 11 and 12, after becomes 12 and
                    // the next request asks for messages after 12.
                    after = id;
                    received = id;
                    messageId = QString::number(id);
                }
                records << RecordOf(messageId, message.value(QStringLiteral("from")).toString(), message.value(QStringLiteral("time")).toString(),
                                    message.value(QStringLiteral("text")).toString());
            }
            // The SDK rules fetch a single batch.
            if (IsSdk(orgId))
                break;
        }
        // No message is answered with an empty text, which callers tell apart from "false".
        if (records.isEmpty())
            return QString();
        // A failure in a later batch answers "false" and drops the records already gathered. For
        // example two records with last id 12 give "12", NameSep, "2", RowSep, then the two
        // records joined by RowSep; under the SDK rules the id is 0.
        return QString::number(received) + RecordText::NameSep + QString::number(records.size()) + DetailRowsText::RowSep
            + records.join(DetailRowsText::RowSep);
    } catch (const std::exception&) {
        return kFalse;
    }
}

// Code -1 maps to the first text and -19 to the last of the 19; codes outside 0 and -1 to -19 read
// "未知错误".
QString SmsErrorText(int code)
{
    static const char* const texts[] = {
        "EPID错误", "无该用户", "注册码错", "用户被停用", "未注册成功", "超出使用日期", "费用不足",
        "源手机错误", "目的手机错误", "信息内容错误", "连接失败", "系统内部错误或者无效的客户状态", "客户权限不对",
        "不是从指定的IP处登录", "帐号已经登录(TCP)", "内部通讯错误", "无可用的MT通道", "不支持该功能", "未定义错误",
    };
    if (code == 0)
        return QStringLiteral("正常!");
    if (code <= -1 && code >= -19)
        return QString::fromUtf8(texts[-code - 1]);
    return QStringLiteral("未知错误");
}

void ShowSmsError(int code) { ShowMessage(SmsErrorText(code), QStringLiteral("Dirov")); }

bool SmsGatewayLoggedIn() { return !g_session.isEmpty(); }

void ForgetSmsGatewayLogin() { g_session.clear(); }

QString SmsGatewaySession() { return g_session; }

// Parts are cut as single SMS unless the main window exists and its long SMS switch reads exactly
// "true"; blank parts are dropped after the cut.
QStringList SmsParts(const QString& text)
{
    QStringList parts;
    SplitSmsText(text, Fmain && Fmain->LongSmsEnabled == kTrue, parts);
    QStringList sent;
    for (const QString& part : parts)
        if (!IsBlankText(part))
            sent << part;
    return sent;
}

QString CurrentSmsSignature() { return Fmain ? Fmain->SmsSignature : QString(); }

// Only ASCII digits pass; a space, a "+" or a full-width digit makes the phone unusable.
bool IsSmsPhone(const QString& phone)
{
    if (phone.isEmpty())
        return false;
    for (const QChar c : phone)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

bool LogSms(const QStringList& items)
{
    // Written through the server's writeinfo call for the SMS log window, with an empty second
    // argument; only the answer "true" counts as written.
    return ::data->Call(QStringLiteral("writeinfo"), { kSmsLogWindow, QString(), PipeText::Join(items) }) == kTrue;
}

void SaveSmsSetting(const QString& name, const QString& value)
{
    ::data->Call(QStringLiteral("writeinfo"),
                 { QStringLiteral("系统配置信息录入"), QString(), QStringLiteral("短信管理|") + name + QLatin1Char('|') + value });
}

// Reads the whole settings group "短信管理" and looks the name up in it; a name not found gives "".
QString SmsSetting(const QString& name)
{
    ClientDataSet ds(&::data->SocketConnection1, 4);
    ds.Open(QStringLiteral("select * from systemset where mkey='短信管理'"));
    const int row = ds.Locate(QStringLiteral("name"), name);
    return row < 0 ? QString() : ds.Text(row, QStringLiteral("f_value"));
}

// The first item holds the last id before NameSep; the count after it is not read, the messages
// are taken from the records that follow.
ReceivedBatch ParseReceivedSms(const QString& reply)
{
    ReceivedBatch batch;
    const QStringList items = SplitString(reply, DetailRowsText::RowSep);
    if (items.isEmpty())
        return batch;
    batch.lastId = SplitString(items.first(), RecordText::NameSep).value(0);
    for (qsizetype i = 1; i < items.size(); ++i) {
        const RecordText::Items record = RecordText::Parse(items[i]);
        const QString time = RecordText::Value(record, QStringLiteral("createtime"));
        ReceivedSms m;
        m.from = RecordText::Value(record, QStringLiteral("strfrom"));
        m.content = RecordText::Value(record, QStringLiteral("strcontent"));
        m.id = RecordText::Value(record, QStringLiteral("msgid"));
        // A time none of the forms reads leaves the date empty and keeps the time text trimmed as
        // it came.
        if (!ReadSmsTime(time, &m.date, &m.time)) {
            m.date.clear(); // the server logs it on the session's date
            m.time = time.trimmed();
        }
        batch.messages.append(m);
    }
    return batch;
}

bool ReadSmsTime(const QString& text, QString* date, QString* time)
{
    // The forms are tried in this order and the first that gives a valid date and time wins.
    static const char* const forms[] = { "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd H:mm:ss", "yyyy-M-d H:m:s", "yyyy-M-d H:m", "yyyy/M/d H:m:s",
                                         "yyyy/M/d H:m", "yyyy-MM-ddTHH:mm:ss", "yyyy-M-d", "yyyy/M/d" };
    // simplified trims and folds runs of spaces into one, so a time with extra spaces still
    // matches the single-space forms.
    const QString t = text.simplified();
    for (const char* form : forms) {
        const QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(form));
        if (dt.isValid()) {
            *date = dt.date().toString(QStringLiteral("yyyy-MM-dd"));
            *time = dt.time().toString(QStringLiteral("hh:mm:ss"));
            return true;
        }
    }
    return false;
}

// For example with ids 5, 6 and 7 and the server refusing 6, one row is logged and "5" is stored,
// so the next receive asks again from 6; when all are logged the batch's last id is stored. Under
// the SDK rules ids are empty, so a stopped batch stores nothing.
int LogReceivedSms(const ReceivedBatch& batch, const QString& way)
{
    int logged = 0;
    QString mark;
    bool stopped = false;
    for (const ReceivedSms& m : batch.messages) {
        if (!LogSms({ m.from, way, m.content, m.date, m.time })) {
            stopped = true;
            break; // asked for again from here next time
        }
        ++logged;
        mark = m.id;
    }
    if (!stopped)
        mark = batch.lastId;
    if (!mark.isEmpty())
        SaveSmsSetting(QStringLiteral("短信标识"), mark);
    return logged;
}
