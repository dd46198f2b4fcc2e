// The main window's login state: the login at start-up, re-login, change of
// account set, the operator's own password, the rights check, the sales
// scope and the first activation.
#include "Udata.h"
#include "Uerror.h"
#include "Usms.h"
#include "clockday.h"
#include "Umain.h"
#include "metadata.h"
#include "openers.h"
#include "shell/Udialog.h"
#include "rights.h"
#include "sqltext.h"
#include "textfuncs.h"

#include <QAction>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString kLoginGroup = QStringLiteral("登录设置");
const QString kChooseSetFirst = QStringLiteral("登录时先选择帐套");
const QString kLastSet = QStringLiteral("上次登录时所选帐套");
const QString kTrue = QStringLiteral("true");

// From the change of account set until someone logs in to the new set no
// one is logged in, and the server answers nothing but the login: the news
// poll waits meanwhile, and the SMS timers stop until the login loads the
// new set's schedule.
class LoggedOutWhile {
public:
    explicit LoggedOutWhile(Tdata& d) : m_news(d.Timer4), m_polled(d.Timer4.isActive())
    {
        d.Timer2.stop();
        d.Timer3.stop();
        m_news.stop();
    }
    ~LoggedOutWhile()
    {
        if (m_polled)
            m_news.start();
    }
    LoggedOutWhile(const LoggedOutWhile&) = delete;
    LoggedOutWhile& operator=(const LoggedOutWhile&) = delete;

private:
    QTimer& m_news;
    bool m_polled;
};

} // namespace

QStringList TFmain::SetParam()
{
    return SplitString(::data->Call(QStringLiteral("setparam"), { OperatorName + QLatin1Char('|') + BusinessDate }), QStringLiteral("|"));
}

void TFmain::Login()
{
    // The local login setting may ask for the account set first.
    bool setFirst = false;
    {
        QSqlQuery q(::data->Dbywdata);
        if (!q.exec(QStringLiteral("select mkey, name, f_value from systemset")))
            throw LocalDbError(q.lastError().text());
        while (q.next() && !setFirst)
            setFirst = q.value(0).toString().compare(kLoginGroup, Qt::CaseInsensitive) == 0
                && q.value(1).toString().compare(kChooseSetFirst, Qt::CaseInsensitive) == 0
                && q.value(2).toString().compare(kTrue, Qt::CaseInsensitive) == 0;
    }
    if (setFirst) {
        N212Click();
        if (ProgramEnding())
            return;
    } else {
        const DialogOutcome login = AskDialog(QStringLiteral("用户登录"), {}, this);
        if (login.results.isEmpty()) {
            EndProgram();
            return;
        }
        OperatorName = login.results.value(0);
        const DialogOutcome date = AskDialog(QStringLiteral("当前日期"), {}, this);
        if (date.results.isEmpty()) {
            EndProgram();
            return;
        }
        BusinessDate = date.results.value(0);
        NoteBusinessDateChosen();
        const QStringList reply = SetParam();
        AccountSetDb = reply.value(0);
        AccountSetName = reply.value(1);
        RebuildStatusBar();
    }
    ShowUnitCaption();
}

void TFmain::ShowUnitCaption()
{
    ClientDataSet& ds = ::data->ClientDataSet1;
    ds.Open(QStringLiteral("select * from systemset where mkey='本单位信息' and name='单位全名'"));
    const QString unit = ds.IsEmpty() ? QString() : ds.Text(0, QStringLiteral("f_value"));
    ds.Close();
    setWindowTitle(unit.isEmpty() ? kMainCaption : QStringLiteral("【") + unit + QStringLiteral("】") + kMainCaption);
}

void TFmain::FormActivate()
{
    if (!FirstActivation)
        return;
    if (OperatorName.isEmpty()) {
        EndProgram(); // the login did not happen
        return;
    }
    ClientDataSet& ds = ::data->ClientDataSet1;

    // A damaged file shows on the first read of a main table.
    bool damaged = false;
    for (const char* table : { "customer", "goods", "storegoods", "maincheck", "detailcheck", "employee" }) {
        try {
            ds.Open(QStringLiteral("select id from %1 where id=77").arg(QLatin1String(table)));
            ds.Close();
        } catch (const std::exception&) {
            ds.Close();
            damaged = true;
        }
    }
    if (damaged)
        ShowMessage(QStringLiteral("数据文件已损坏，请使用软件的【系统维护】 → 【恢复数据】功能恢复数据。"), kInfoCaption);

    StartupReminders();

    ds.Open(QStringLiteral("select * from systemset where mkey='其它配置' and name='不显示更换帐套菜单'"));
    if (!ds.IsEmpty() && ds.Text(0, QStringLiteral("f_value")) == kTrue)
        if (QAction* item = MenuItem(QStringLiteral("N212")))
            item->setVisible(false);
    ds.Close();

    LoadSetSmsSettings(*this);

    NewsRight = CheckRight(QStringLiteral("消息查询权限"), false) ? kTrue : QStringLiteral("false");
    ::data->Timer4.setInterval(3000);
    ::data->Timer4.start();
    FirstActivation = false;
}

void LoadSetSmsSettings(TFmain& main)
{
    ClientDataSet& ds = ::data->ClientDataSet1;
    ds.Open(QStringLiteral("select * from systemset where mkey='短信配置' and name='短信签名'"));
    main.SmsSignature = ds.IsEmpty() ? QString() : ds.Text(0, QStringLiteral("f_value"));
    ds.Close();
    ds.Open(QStringLiteral("select * from systemset where mkey='短信配置' and name='支持长短信' and f_value='true'"));
    main.LongSmsEnabled = ds.IsEmpty() ? QStringLiteral("false") : kTrue;
    ds.Close();
}

void TFmain::N153Click()
{
    const DialogOutcome login = AskDialog(QStringLiteral("用户登录"), {}, this);
    if (login.results.isEmpty()) {
        EndProgram();
        return;
    }
    OperatorName = login.results.value(0);
    SetParam(); // the account set stays the same
    RebuildStatusBar();
    NewsRight = CheckRight(QStringLiteral("消息查询权限"), false) ? kTrue : QStringLiteral("false");
}

void TFmain::N212Click()
{
    QSqlDatabase local = ::data->Dbsetdata;
    const DialogOutcome choice = AskDialog(QStringLiteral("选择帐套"),
                                           { LocalSettings::Value(local, kLoginGroup, kLastSet),
                                             LocalSettings::Value(local, kLoginGroup, kChooseSetFirst) },
                                           this);
    if (choice.results.isEmpty())
        return;
    const QString setName = choice.results.value(0);
    const LoggedOutWhile loggedOut(*::data);
    if (::data->Call(QStringLiteral("setzt"), { setName }) != kTrue) {
        ShowMessage(QStringLiteral("帐套名称输入不正确，系统将自动关闭，请重新进入系统。"), kConfirmCaption);
        EndProgram();
        return;
    }
    // The gateway login and the runs that came due belong to the set left:
    // the new set's SMS go out under its own account, or not at all.
    ForgetSmsGatewayLogin();
    for (QString* pending : { &::data->BirthdayPending, &::data->ReviewPending, &::data->AffairPending, &::data->CallbackPending })
        pending->clear();
    LocalSettings::Set(local, kLoginGroup, kChooseSetFirst, choice.results.value(1));
    LocalSettings::Set(local, kLoginGroup, kLastSet, setName);

    const DialogOutcome login = AskDialog(QStringLiteral("用户登录"), {}, this);
    if (login.results.isEmpty()) {
        EndProgram();
        return;
    }
    AccountSetName = setName;
    OperatorName = login.results.value(0);
    if (BusinessDate.isEmpty()) {
        const DialogOutcome date = AskDialog(QStringLiteral("当前日期"), {}, this);
        if (date.results.isEmpty()) {
            EndProgram();
            return;
        }
        BusinessDate = date.results.value(0);
        NoteBusinessDateChosen();
    }
    AccountSetDb = SetParam().value(0);
    RebuildStatusBar();
    ShowUnitCaption(); // the unit of the set now in use
    LoadSetSmsSettings(*this); // its signature and long SMS
    NewsRight = CheckRight(QStringLiteral("消息查询权限"), false) ? kTrue : QStringLiteral("false");
}

void TFmain::N216Click()
{
    // The dialog has the server change the password; it closes accepted once
    // the server took the new one.
    const DialogOutcome change = AskDialog(QStringLiteral("修改密码"), {}, this);
    if (change.accepted)
        ShowMessage(QStringLiteral("密码修改成功。"), kInfoCaption);
}

bool TFmain::CheckRight(const QString& right, bool message)
{
    if (OperatorName == kSuperUser)
        return true;
    return CheckRightOn(::data->ClientDataSet2, OperatorName, right, message);
}

bool TFmain::SalesScopeAllows(NavScope scope)
{
    if (scope == NavScope::None || OperatorName == kSuperUser)
        return true;
    ClientDataSet& ds = ::data->ClientDataSet1;
    ds.Open(QStringLiteral("select * from userinfo where name=") + SqlQuote(OperatorName));
    const QString sell = ds.IsEmpty() ? QString() : ds.Text(0, QStringLiteral("sell"));
    ds.Close();
    if (scope == NavScope::Wholesale && sell == QStringLiteral("零售")) {
        ShowMessage(QStringLiteral("对不起，您没有批发的权限。"), kInfoCaption);
        return false;
    }
    if (scope == NavScope::Retail && sell == QStringLiteral("批发")) {
        ShowMessage(QStringLiteral("对不起，您没有零售的权限。"), kInfoCaption);
        return false;
    }
    return true;
}

void RegisterShellOpeners()
{
    RegisterWindowOpener(QStringLiteral("TFdialog"), [](WindowFields& fields) {
        const DialogOutcome outcome = AskDialog(fields.value(QStringLiteral("DialogMode")), {}, Fmain);
        fields.set(QStringLiteral("Results"), outcome.results.join(QLatin1Char('|')));
    });
    RegisterWindowOpener(QStringLiteral("N153Click"), [](WindowFields&) { Fmain->N153Click(); });
    RegisterWindowOpener(QStringLiteral("N212Click"), [](WindowFields&) { Fmain->N212Click(); });
    RegisterWindowOpener(QStringLiteral("N216Click"), [](WindowFields&) { Fmain->N216Click(); });
    RegisterCommandOpeners();
}
