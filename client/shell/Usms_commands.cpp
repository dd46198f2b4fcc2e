// The commands of the menu "短信管理": register the SMS account, change its
// password, ask the balance, send and receive by hand.
#include "Usms.h"
#include "bulksms.h"

#include "Uerror.h"
#include "Umain.h"
#include "openers.h"
#include "shell/Udialog.h"
#include "smsgateway.h"
#include "textfuncs.h"

#include <QJsonObject>
#include <QLocale>

namespace {

// The answer ConnectSmsGateway gives for a successful login.
const QString kTrue = QStringLiteral("true");
const QString kRight = QStringLiteral("短信管理权限");

// Without the main window no command is allowed.
bool Allowed() { return Fmain && Fmain->CheckRight(kRight, true); }

// The right, then the stored account; without one (a user, and a password
// unless userOnly) the box says so and the command stops.
bool StoredAccount(SmsAccount* account, const QString& missing, bool userOnly = false)
{
    if (!Allowed())
        return false;
    *account = ::data->ReadSmsAccount();
    // With userOnly a stored user is enough; otherwise the account must be usable as SmsAccount
    // judges it.
    if (userOnly ? account->user.isEmpty() : !account->usable()) {
        ShowMessage(missing);
        return false;
    }
    return true;
}

// Two decimals, rounded: 3.456 shows as "3.46".
QString Money(double value) { return QString::number(value, 'f', 2); }

bool IsSdk(const QString& orgId) { return orgId == kSdkOrgId; }

// The SDK rules identify a call by user and password, as in the gateway calls of Usms.cpp.
SmsFields SdkCredentials(const QString& user, const QString& password)
{
    return { { QStringLiteral("user"), user }, { QStringLiteral("password"), password } };
}

} // namespace

// Nothing is stored unless the gateway accepts the login, so a failed registration keeps the old
// account.
void N208Click()
{
    if (!Allowed())
        return;
    const SmsAccount account = ::data->ReadSmsAccount();
    // The dialog is prefilled with the stored organisation, user and password; empty results mean
    // the user cancelled.
    const DialogOutcome entered = AskDialog(QStringLiteral("短信用户注册"), { account.orgId, account.user, account.password }, Fmain);
    if (entered.results.isEmpty())
        return;
    const QString orgId = entered.results.value(0), user = entered.results.value(1), password = entered.results.value(2);
    if (ConnectSmsGateway(orgId, user, password) != kTrue) {
        ShowMessage(QStringLiteral("注册失败，请检查用户名和密码，并确保计算机已连上互联网。"));
        return;
    }
    SaveSmsSetting(QStringLiteral("用户名"), user);
    SaveSmsSetting(QStringLiteral("密码"), password);
    SaveSmsSetting(QStringLiteral("机构标识"), orgId);
    ShowMessage(QStringLiteral("恭喜！注册成功！"));
}

// The new password is taken only after a login with the old one succeeds; under the kept-login
// rules that login is the session the change is sent with.
void N209Click()
{
    SmsAccount account;
    if (!StoredAccount(&account, QStringLiteral("请您先注册。"), true))
        return;
    const DialogOutcome entered = AskDialog(QStringLiteral("短信用户密码修改"), { account.user }, Fmain);
    if (entered.results.isEmpty())
        return;
    const QString user = entered.results.value(0), oldPassword = entered.results.value(1), newPassword = entered.results.value(2);
    if (ConnectSmsGateway(account.orgId, user, oldPassword) != kTrue) {
        ShowMessage(QStringLiteral("原用户名或原密码不正确。"));
        return;
    }
    QJsonObject reply;
    if (IsSdk(account.orgId)) {
        SmsFields fields = SdkCredentials(user, oldPassword);
        fields << qMakePair(QStringLiteral("newpassword"), newPassword);
        if (!SmsGatewayPost(QStringLiteral("password"), fields, &reply)) {
            ShowMessage(QStringLiteral("密码修改失败。"));
            return;
        }
        // Under the SDK rules -1 means a wrong old password and -7 a password that is too short;
        // any other non-zero code shows an empty box.
        switch (SmsResultCode(reply)) {
        case 0: break;
        case -1: ShowMessage(QStringLiteral("原密码不正确。")); return;
        case -7: ShowMessage(QStringLiteral("密码长度不能小于6位，建议使用字母与数字的组合。")); return;
        default: ShowMessage(QString()); return;
        }
    } else {
        // The session kept by the ConnectSmsGateway call above.
        const SmsFields fields { { QStringLiteral("session"), SmsGatewaySession() }, { QStringLiteral("newpassword"), newPassword } };
        if (!SmsGatewayPost(QStringLiteral("password"), fields, &reply)) {
            ShowMessage(QStringLiteral("系统出错，请重新登录。"));
            return;
        }
        if (const int code = SmsResultCode(reply); code != 0) {
            ShowSmsError(code);
            return;
        }
    }
    // Stored only after the gateway accepted the change; the organisation id stays as it was.
    SaveSmsSetting(QStringLiteral("用户名"), user);
    SaveSmsSetting(QStringLiteral("密码"), newPassword);
    ShowMessage(QStringLiteral("密码修改成功！"));
}

// Logs in first, so a wrong stored account is reported before the balance is asked.
void N210Click()
{
    SmsAccount account;
    if (!StoredAccount(&account, QStringLiteral("请先注册用户。")))
        return;
    if (ConnectSmsGateway(account.orgId, account.user, account.password) != kTrue) {
        ShowMessage(QStringLiteral("注册短信的用户名或密码不正确。"));
        return;
    }
    QJsonObject reply;
    const QString gap = QStringLiteral(" 元     ");
    // The SDK rules show a fixed price per message; the others show the price the gateway returns.
    // A missing price or balance shows as 0.00.
    if (IsSdk(account.orgId)) {
        if (!SmsGatewayPost(QStringLiteral("account"), SdkCredentials(account.user, account.password), &reply) || SmsResultCode(reply) != 0) {
            ShowMessage(QStringLiteral("查询余额失败，请重新查询。"));
            return;
        }
        ShowMessage(QStringLiteral("单价／条：0.10") + gap + QStringLiteral("\r帐户余额：")
                    + Money(reply.value(QStringLiteral("balance")).toDouble(0)) + gap);
        return;
    }
    if (!SmsGatewayPost(QStringLiteral("account"), { { QStringLiteral("session"), SmsGatewaySession() } }, &reply)
        || SmsResultCode(reply) != 0) {
        ShowMessage(QStringLiteral("系统出错，请重新登录。"));
        return;
    }
    ShowMessage(QStringLiteral("单价／条：") + Money(reply.value(QStringLiteral("price")).toDouble(0)) + gap + QStringLiteral("\r帐户余额：")
                + Money(reply.value(QStringLiteral("balance")).toDouble(0)) + gap);
}

void N211Click()
{
    SmsAccount account;
    if (!StoredAccount(&account, QStringLiteral("请先注册用户。")))
        return;
    const DialogOutcome entered = AskDialog(QStringLiteral("发送短信"), { QString(), SmsSetting(QStringLiteral("一般短信")) }, Fmain);
    if (entered.results.isEmpty())
        return;
    // "<xm>" is removed from a hand-sent text before it is cut into parts.
    const QString text = ReplaceAll(entered.results.value(1), QStringLiteral("<xm>"), QString());
    const QStringList parts = SmsParts(text);
    QStringList phones;
    // Phones are separated by commas, trimmed, and empty entries are dropped.
    for (const QString& phone : SplitString(entered.results.value(0), QStringLiteral(",")))
        if (!phone.trimmed().isEmpty())
            phones << phone.trimmed();
    const QString signature = CurrentSmsSignature();
    int sent = 0, failed = 0;
    // Every part goes to every phone, so 2 parts and 3 phones make 6 sends, each counted as sent
    // or failed.
    for (const QString& part : parts)
        for (const QString& phone : phones) {
            if (SendSms(phone, part, account.orgId, account.user, account.password).contains(kSmsSent)) {
                // The log keeps the part with the signature, as SendSms sent it.
                LogSms({ phone, QStringLiteral("手动发送"), part + signature });
                ++sent;
            } else {
                ++failed;
            }
        }
    // The text becomes the next default only when at least one message went out.
    if (sent > 0)
        SaveSmsSetting(QStringLiteral("一般短信"), text);
    ShowMessage(SmsOutcomeText(sent, failed));
}

void N223Click()
{
    SmsAccount account;
    if (!StoredAccount(&account, QStringLiteral("请先注册用户。")))
        return;
    const QString reply = ReceiveSms(account.orgId, account.user, account.password, account.lastId);
    // A failed receive and an empty one both show that there is nothing to receive.
    if (reply.isEmpty() || reply == QLatin1String("false")) {
        ShowMessage(QStringLiteral("对不起，现在没有短信可接收。"));
        return;
    }
    // The count can be smaller than what arrived when the server stops taking rows part way.
    const int logged = LogReceivedSms(ParseReceivedSms(reply), QStringLiteral("手动接收"));
    ShowMessage(QStringLiteral("短信接收成功,共收到") + QString::number(logged) + QStringLiteral("条短信。"));
}

// Each command is registered under its own name; the window fields passed to an opener are not
// used.
void RegisterSmsOpeners()
{
    RegisterWindowOpener(QStringLiteral("N208Click"), [](WindowFields&) { N208Click(); });
    RegisterWindowOpener(QStringLiteral("N209Click"), [](WindowFields&) { N209Click(); });
    RegisterWindowOpener(QStringLiteral("N210Click"), [](WindowFields&) { N210Click(); });
    RegisterWindowOpener(QStringLiteral("N211Click"), [](WindowFields&) { N211Click(); });
    RegisterWindowOpener(QStringLiteral("N223Click"), [](WindowFields&) { N223Click(); });
}
