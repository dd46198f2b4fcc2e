#include "Udata.h"
#include "serverlogin.h"


#include "Uerror.h"
#include "Umain.h"
#include "Usms.h"
#include "clockday.h"
#include "openers.h"
#include "reportindexes.h"
#include "schema.h"
#include "setnotopen.h"
#include "sqltext.h"

#include <QApplication>
#include <QFileInfo>
#include <QSqlQuery>
#include <QUrl>
#include <QTime>

Tdata* data = nullptr;

namespace {

const QString kTrue = QStringLiteral("true");
const QString kFalse = QStringLiteral("false");

bool IsIdle(const QString& busy) { return busy.isEmpty() || busy == kFalse; }

} // namespace

Tdata::Tdata(QObject* parent) : QObject(parent)
{
    Timer1.setInterval(120000);
    Timer2.setInterval(1000);
    Timer4.setInterval(3000);
    SendScheduledSms = RunScheduledSmsSend;
    ReceiveSmsAutomatically = ReceiveSmsAutomaticallyRun;
    // Errors a tick raises go to the error handler here, so a timer never
    // lets one into the event loop.
    connect(&Timer1, &QTimer::timeout, this, [this] { Guarded([this] { Timer1Timer(); }); });
    connect(&Timer2, &QTimer::timeout, this, [this] { Guarded([this] { Timer2Timer(); }); });
    connect(&Timer3, &QTimer::timeout, this, [this] { Guarded([this] { Timer3Timer(); }); });
    connect(&Timer4, &QTimer::timeout, this, [this] { Guarded([this] { Timer4Timer(); }); });
}

Tdata::~Tdata()
{
    Timer1.stop();
    Timer2.stop();
    Timer3.stop();
    Timer4.stop();
    SocketConnection1.close();
    for (QSqlDatabase* db : { &Dbywdata, &Dbsetdata }) {
        const QString name = db->connectionName();
        db->close();
        *db = QSqlDatabase();
        if (!name.isEmpty())
            QSqlDatabase::removeDatabase(name);
    }
    if (data == this)
        data = nullptr;
}

namespace {

// The local database under its connection name. A connection of that name
// made earlier (closed while a backup, a restore or an exchange had the
// file) is opened again in place: the handles other windows copied stay
// good, and no name is added twice.
QSqlDatabase OpenLocalConnection(const QString& name, QString* error)
{
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
        const QString file = QUrl::fromLocalFile(QFileInfo(LocalDbPath()).absoluteFilePath()).toString(QUrl::FullyEncoded);
        if (db.databaseName().startsWith(file + QLatin1Char('?')) && db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("PRAGMA synchronous=FULL")) && q.exec(QStringLiteral("PRAGMA busy_timeout=10000"))) {
                MapForReading(db);
                return db;
            }
            db.close();
        }
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    return OpenDatabaseFile(LocalDbPath(), name, error);
}

} // namespace

bool Tdata::OpenLocalDatabases(QString* error)
{
    Dbywdata.close();
    Dbsetdata.close();
    if (!EnsureLocalDb(error))
        return false;
    Dbywdata = OpenLocalConnection(QStringLiteral("truth"), error);
    if (!Dbywdata.isOpen())
        return false;
    Dbsetdata = OpenLocalConnection(QStringLiteral("health"), error);
    if (!Dbsetdata.isOpen())
        return false;
    // Reports shipped after this local.db was made.
    return AddMissingReadsetRows(Dbsetdata, nullptr, error);
}

void Tdata::ConnectServer(const QString& host, quint16 port)
{
    SocketConnection1.close();
    QString why;
    if (!SocketConnection1.connectTo(host, port, 5000, &why)) {
        // Qt's text for an active refusal by the other side.
        const bool refused = why.contains(QLatin1String("refused"), Qt::CaseInsensitive);
        throw ConnectError(why, refused);
    }
    SocketConnection1AfterConnect();
}

void Tdata::SocketConnection1AfterConnect()
{
    Timer1.start();
    try {
        Call(QStringLiteral("loginusers"));
    } catch (const ServerError& e) {
        // The server's own words when the account set did not open there.
        ShowMessage(IsSetNotOpenText(e.text()) ? e.text() : kLinkTestFailedText, kConfirmCaption);
        EndProgram();
    } catch (...) {
        ShowMessage(kLinkTestFailedText, kConfirmCaption);
        EndProgram();
    }
}

QString LogInToServer(Tdata& module, const QString& user, const QString& password)
{
    const QString reply = module.Call(QStringLiteral("login"), { user, password });
    if (reply == kTrue)
        module.LoadSmsSchedule();
    return reply;
}

QString Tdata::Call(const QString& method, const QStringList& args)
{
    return SocketConnection1.call(method, args);
}

void Tdata::LoadSmsSchedule()
{
    for (QString* field : { &BirthdaySendTime, &BirthdayText, &ReviewSendTime, &ReviewText, &AffairSendTime, &CallbackSendTime,
                            &CallbackDays1, &CallbackDays2, &CallbackDays3, &CallbackText1, &CallbackText2, &CallbackText3 })
        field->clear();

    ClientDataSet1.Open(QStringLiteral("select * from systemset where mkey='短信配置'"));
    const ClientDataSet& ds = ClientDataSet1;
    auto find = [&ds](const QString& name, QString* value) {
        const int row = ds.Locate(QStringLiteral("name"), name);
        if (row < 0)
            return false;
        *value = ds.Text(row, QStringLiteral("f_value"));
        return true;
    };
    auto isOn = [&find](const QString& name) {
        QString value;
        return find(name, &value) && value == kTrue;
    };
    // A loaded text (or the affair's time) is something to send: Timer2
    // watches the clock from then on.
    auto loadText = [&find, this](const QString& name, QString* field) {
        if (find(name, field))
            Timer2.start();
    };

    if (isOn(QStringLiteral("客户生日是否定时自动发送")) && find(QStringLiteral("客户生日定时发送时间"), &BirthdaySendTime))
        loadText(QStringLiteral("客户生日定时发送内容"), &BirthdayText);
    if (isOn(QStringLiteral("客户复查是否定时自动发送")) && find(QStringLiteral("客户复查定时发送时间"), &ReviewSendTime))
        loadText(QStringLiteral("客户复查定时发送内容"), &ReviewText);
    if (isOn(QStringLiteral("事务到期是否定时自动发送")))
        loadText(QStringLiteral("事务到期定时发送时间"), &AffairSendTime);
    if (isOn(QStringLiteral("客户回访是否定时自动发送")) && find(QStringLiteral("客户回访定时发送时间"), &CallbackSendTime)) {
        loadText(QStringLiteral("客户回访间隔天数1"), &CallbackDays1);
        loadText(QStringLiteral("客户回访间隔天数2"), &CallbackDays2);
        loadText(QStringLiteral("客户回访间隔天数3"), &CallbackDays3);
        loadText(QStringLiteral("客户回访定时发送内容1"), &CallbackText1);
        loadText(QStringLiteral("客户回访定时发送内容2"), &CallbackText2);
        loadText(QStringLiteral("客户回访定时发送内容3"), &CallbackText3);
    }

    ReceiveMinutes = 0;
    QString minutes;
    if (isOn(QStringLiteral("是否自动接收短信")) && find(QStringLiteral("自动接收短信的时间间隔"), &minutes)) {
        // An interval that is not a positive number of minutes would make
        // the timer fire without pause; automatic receive stays off then.
        bool ok = false;
        const int value = minutes.trimmed().toInt(&ok);
        if (ok && value > 0) {
            ReceiveMinutes = value;
            Timer3.setInterval(ReceiveMinutes * 60000);
            Timer3.start();
        }
    }
    ClientDataSet1.Close();
}

SmsAccount Tdata::ReadSmsAccount()
{
    ClientDataSet ds(&SocketConnection1, 4);
    ds.Open(QStringLiteral("select * from systemset where mkey='短信管理'"));
    auto value = [&ds](const QString& name) {
        const int row = ds.Locate(QStringLiteral("name"), name);
        return row < 0 ? QString() : ds.Text(row, QStringLiteral("f_value"));
    };
    SmsAccount account;
    account.user = value(QStringLiteral("用户名"));
    account.password = value(QStringLiteral("密码"));
    account.orgId = value(QStringLiteral("机构标识"));
    account.lastId = value(QStringLiteral("短信标识")).trimmed().toLongLong();
    return account;
}

void Tdata::Timer1Timer()
{
    try {
        Call(QStringLiteral("Isactive"));
    } catch (...) {
        // The keep-alive never troubles the user; the next real call
        // reports a lost link.
    }
}

void Tdata::Timer2Timer()
{
    const QDateTime now = WorkClockNow();
    Timer2Tick(now.time().toString(QStringLiteral("hh:mm:ss")), now.date());
}

void Tdata::Timer2Tick(const QString& now, const QDate& today)
{
    // The times met since the previous tick of the same day ("hh:mm:ss"
    // compares as text).
    // compares as text); the first tick of a day meets only its own second.
    const bool sameDay = m_lastTickDay == today && !m_lastTick.isEmpty();
    const QString after = m_lastTick;
    if (!sameDay || now > m_lastTick)
        m_lastTick = now;
    m_lastTickDay = today;
    auto met = [sameDay, &after, &now](const QString& time) {
        if (time.isEmpty())
            return false;
        return time == now || (sameDay && time > after && time <= now);
    };

    struct Slot {
        const QString* time;
        QString* pending;
        SmsRun run;
    };
    const Slot runs[] = {
        { &BirthdaySendTime, &BirthdayPending, SmsRun::Birthday },
        { &ReviewSendTime, &ReviewPending, SmsRun::Review },
        { &AffairSendTime, &AffairPending, SmsRun::Affair },
        { &CallbackSendTime, &CallbackPending, SmsRun::Callback },
    };
    if (!IsIdle(SmsBusy)) {
        // Busy with another run or a receive: remember what came due.
        for (const Slot& s : runs)
            if (met(*s.time))
                *s.pending = kTrue;
        return;
    }
    bool due = false;
    for (const Slot& s : runs)
        due = due || met(*s.time) || *s.pending == kTrue;
    if (!due)
        return;

    SmsBusy = kTrue;
    struct Idle {
        QString& busy;
        ~Idle() { busy = kFalse; }
    } idle { SmsBusy };
    for (const Slot& s : runs)
        if (met(*s.time) || *s.pending == kTrue)
            RunScheduledSms(s.run);
}

void Tdata::RunScheduledSms(SmsRun run)
{
    // The business date on the clock's day of this tick: a client left open
    // past midnight greets the new day's customers.
    const QDate business = QDate::fromString(BusinessDateOn(m_lastTickDay), QStringLiteral("yyyy-MM-dd"));
    const QDate day = business.isValid() ? business : m_lastTickDay;
    switch (run) {
    case SmsRun::Birthday: BirthdayPending = kFalse; break;
    case SmsRun::Review: ReviewPending = kFalse; break;
    case SmsRun::Affair: AffairPending = kFalse; break;
    case SmsRun::Callback: CallbackPending = kFalse; break;
    }
    const SmsAccount account = ReadSmsAccount();
    if (!account.usable())
        return;
    if ((run == SmsRun::Birthday && BirthdayText.isEmpty()) || (run == SmsRun::Review && ReviewText.isEmpty()))
        return;
    // Every open client watches the clock; the server hands the run of the
    // set and day to one of them.
    static const char* const kinds[] = { "生日", "复查", "事务", "回访" };
    const QString claim = QString::fromUtf8(kinds[int(run)]) + QLatin1Char('|') + day.toString(QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid() || Call(QStringLiteral("writeinfo"), { kTimedSmsClaim, QString(), claim }) != kTrue)
        return;
    SetScheduledSmsDay(day);
    struct DayEnd {
        ~DayEnd() { SetScheduledSmsDay(QDate()); }
    } dayEnd;
    if (SendScheduledSms)
        SendScheduledSms(run, account);
}

void Tdata::Timer3Timer()
{
    if (!IsIdle(SmsBusy))
        return;
    SmsBusy = kTrue;
    try {
        const SmsAccount account = ReadSmsAccount();
        if (account.usable() && ReceiveSmsAutomatically)
            ReceiveSmsAutomatically(account);
    } catch (...) {
        // A failed receive waits for the next turn.
    }
    SmsBusy = kFalse;
}

void Tdata::Timer4Timer()
{
    if (!Fmain || Fmain->NewsRight != kTrue)
        return;
    Timer4.stop();
    const QString reply = Call(QStringLiteral("ifgetnews"));
    if (reply != kFalse) {
        bool ok = false;
        const qint64 lastId = reply.trimmed().toLongLong(&ok);
        if (ok) {
            ClientDataSet4.Open(NewsPollSql(lastId, Fmain->OperatorName));
            int mine = 0;
            while (mine < ClientDataSet4.RecordCount()
                   && !AddressedTo(ClientDataSet4.Text(mine, QStringLiteral("jsr")), Fmain->OperatorName))
                ++mine;
            if (mine < ClientDataSet4.RecordCount()) {
                const qint64 newsId = ClientDataSet4.Value(mine, QStringLiteral("id")).toLongLong();
                ClientDataSet4.Close();
                QApplication::beep();
                if (ShowNews) {
                    ShowNews(newsId);
                } else {
                    // The message in the record window, to read.
                    WindowFields fields { { QStringLiteral("EntryKind"), QStringLiteral("消息录入") },
                                          { QStringLiteral("EntryAction"), QStringLiteral("查看") },
                                          { QStringLiteral("RecordId"), QString::number(newsId) } };
                    OpenWindow(QStringLiteral("TFwbaseinfo"), fields);
                }
            }
        }
    }
    ClientDataSet4.Close();
    Timer4.start();
}

bool AddressedTo(const QString& jsr, const QString& operatorName)
{
    if (jsr.trimmed().isEmpty())
        return true;
    for (const QString& name : jsr.split(QLatin1Char(',')))
        if (name.trimmed() == operatorName)
            return true;
    return false;
}

QString NewsPollSql(qint64 lastId, const QString& operatorName)
{
    return QStringLiteral("select id, jsr from news where id>") + QString::number(lastId) + QStringLiteral(" and fsr<>")
        + SqlQuote(operatorName) + QStringLiteral(" order by id");
}
