#pragma once
#include "clientdataset.h"
#include "wire.h"

#include <QDate>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

// The SMS account of the business settings group "短信管理", read at each use.
struct SmsAccount {
    QString user;
    QString password;
    QString orgId;
    qint64 lastId = 0; // "短信标识": the id of the last received message
    bool usable() const { return !user.isEmpty() && !password.isEmpty(); }
};

// The scheduled SMS runs, in the order they are served.
enum class SmsRun { Birthday, Review, Affair, Callback };

// The client's data module: the link to the server with its client data
// sets, the two connections to the local database, and four timers: the
// keep-alive (Timer1), the scheduled SMS runs (Timer2), the automatic SMS
// receive (Timer3) and the news poll (Timer4). Everything runs on the main
// thread; a server call blocks without running the event loop, so no timer
// fires inside a call.
class Tdata : public QObject {
public:
    explicit Tdata(QObject* parent = nullptr);
    ~Tdata() override;

    // ---- local database (local.db, made when missing)
    // Dbywdata is the connection "truth", Dbsetdata the connection "health";
    // both reach the same file.
    bool OpenLocalDatabases(QString* error = nullptr);
    QSqlDatabase Dbywdata;
    QSqlDatabase Dbsetdata;

    // ---- server link
    WireClient SocketConnection1;
    // Drops the link and connects to host:port; throws ConnectError when the
    // server cannot be reached. A made connection runs
    // SocketConnection1AfterConnect.
    void ConnectServer(const QString& host, quint16 port);
    // Keep-alive on and the link test (the set's users, which the login
    // lists). A failed link test shows kLinkTestFailedText and ends the
    // program. The SMS schedule is loaded at the login (serverlogin.h).
    void SocketConnection1AfterConnect();

    // Automation methods by name (the reply of returnstring). Errors
    // travel as LinkError or ServerError to the error handler.
    QString Call(const QString& method, const QStringList& args = {});

    ClientDataSet ClientDataSet1 { &SocketConnection1, 4 };
    ClientDataSet ClientDataSet2 { &SocketConnection1, 4 };
    ClientDataSet ClientDataSet3 { &SocketConnection1, 5 };
    ClientDataSet ClientDataSet4 { &SocketConnection1, 6 };

    // ---- timers
    QTimer Timer1; // keep-alive, 120 s, from the first connection on
    QTimer Timer2; // scheduled SMS, every second once a schedule value is loaded
    QTimer Timer3; // automatic SMS receive, every ReceiveMinutes minutes
    QTimer Timer4; // news poll, 3 s, started by the main window's first activation

    void Timer1Timer();
    void Timer2Timer();
    // Timer2 at the given time of day "hh:mm:ss". A run is due when its
    // time is after the previous tick of the same day and not after now, so
    // a time passed while the client was blocked in a long call is still
    // served; the first tick of a day only meets its own second.
    void Timer2Tick(const QString& now, const QDate& today = QDate::currentDate());
    void Timer3Timer();
    void Timer4Timer();

    // ---- SMS schedule (business settings group "短信配置")
    // Clears the schedule and loads it; starts Timer2 and Timer3 as the
    // settings ask.
    void LoadSmsSchedule();
    QString BirthdaySendTime, BirthdayText;
    QString ReviewSendTime, ReviewText;
    QString AffairSendTime;
    QString CallbackSendTime;
    QString CallbackDays1, CallbackDays2, CallbackDays3;
    QString CallbackText1, CallbackText2, CallbackText3;
    int ReceiveMinutes = 0;
    QString SmsBusy; // "true" while a scheduled run or an automatic receive works
    QString BirthdayPending, ReviewPending, AffairPending, CallbackPending;

    SmsAccount ReadSmsAccount();

    // ---- the SMS work (Usms.h by default; tests may replace it)
    //
    // A scheduled run that came due, with a usable account (and, for
    // birthday and review, a text): selects its customers and sends.
    std::function<void(SmsRun run, const SmsAccount& account)> SendScheduledSms;
    // An automatic receive with a usable account.
    std::function<void(const SmsAccount& account)> ReceiveSmsAutomatically;
    // ---- hook for the record window. When not set nothing is shown.
    // The news poll found the message newsId for the operator (after the
    // beep). When not set, the record window "TFwbaseinfo" shows it
    // ("消息录入", "查看").
    std::function<void(qint64 newsId)> ShowNews;

private:
    void RunScheduledSms(SmsRun run);
    QString m_lastTick; // "hh:mm:ss" of the previous Timer2 tick
    QDate m_lastTickDay;
};

// The select of the news poll: messages newer than lastId that another user
// sent, oldest first; the poll shows the first one addressed to the operator
// (AddressedTo).
QString NewsPollSql(qint64 lastId, const QString& operatorName);
// A message is the operator's when its receivers (jsr) are empty or one of
// their comma-separated names is his.
bool AddressedTo(const QString& jsr, const QString& operatorName);

// The data module of the running client (set by whoever creates it).
// Inside a widget QWidget's own member of that name hides it: write ::data.
extern Tdata* data;
