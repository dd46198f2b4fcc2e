// The client's link to a real server: connecting, the link test, the
// keep-alive, a server that goes away, the SMS schedule and its runs.
#include "clientfixture.h"
#include "setnotopen.h"
#include "shell/Udialog.h"
#include "shell/Umain.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMessageBox>

namespace {

class Connection : public ServerFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ServerFixture::SetUp());
        m_restore = std::make_unique<RowRestorer>(s_server->port, s_server->BusinessDb());
    }
    void TearDown() override
    {
        m_restore.reset(); // the settings a test changed, as they were
        ServerFixture::TearDown();
    }

    // Changes a business setting through the server's settings call, as
    // the configuration window does.
    void SetBusiness(const QString& group, const QString& name, const QString& value)
    {
        m_restore->RememberSetting(group, name);
        ASSERT_EQ(m_module->Call(QStringLiteral("writeinfo"),
                                 { QStringLiteral("系统配置信息录入"), QString(), group + QLatin1Char('|') + name + QLatin1Char('|') + value }),
                  QStringLiteral("true"))
            << name.toStdString();
    }

    static void Spin(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    std::unique_ptr<RowRestorer> m_restore;
};

TEST_F(Connection, ConnectingRunsTheLinkTestAndStartsTheKeepAlive)
{
    Connect();
    EXPECT_TRUE(m_captured->shown.isEmpty());
    EXPECT_FALSE(ProgramEnding());
    EXPECT_TRUE(m_module->Timer1.isActive());
    EXPECT_EQ(m_module->Timer1.interval(), 120000);
    // The shipped settings schedule nothing.
    EXPECT_FALSE(m_module->Timer2.isActive());
    EXPECT_FALSE(m_module->Timer3.isActive());
    EXPECT_EQ(m_module->BirthdaySendTime, QString());

    // The keep-alive is a method the server knows; ticks leave the link up.
    EXPECT_EQ(m_module->Call(QStringLiteral("Isactive")), QString());
    m_module->Timer1.setInterval(20);
    Spin(150);
    EXPECT_TRUE(m_module->SocketConnection1.isConnected());
    EXPECT_TRUE(m_captured->shown.isEmpty());
    m_module->ClientDataSet3.Open(QStringLiteral("select count(*) as n from systemset where mkey='短信管理'"));
    EXPECT_EQ(m_module->ClientDataSet3.Value(0, QStringLiteral("n")).toInt(), 4);
}

TEST_F(Connection, AWrongAddressIsAConnectErrorAndAConnectionMadeLater)
{
    const ClosedPort closed;
    try {
        m_module->ConnectServer(QStringLiteral("127.0.0.1"), closed.port);
        FAIL() << "connected to a closed port";
    } catch (const ConnectError& e) {
        EXPECT_TRUE(e.refused()) << e.text().toStdString();
    }
    EXPECT_FALSE(m_module->SocketConnection1.isConnected());
    EXPECT_FALSE(m_module->Timer1.isActive());
    Connect();
    EXPECT_TRUE(m_module->Timer1.isActive());
}

TEST_F(Connection, TheScheduleIsLoadedFromTheBusinessSettings)
{
    Connect();
    const QString group = QStringLiteral("短信配置");
    SetBusiness(group, QStringLiteral("客户生日是否定时自动发送"), QStringLiteral("true"));
    SetBusiness(group, QStringLiteral("客户生日定时发送内容"), QStringLiteral("<xm>，生日快乐"));
    SetBusiness(group, QStringLiteral("客户回访是否定时自动发送"), QStringLiteral("true"));
    SetBusiness(group, QStringLiteral("客户回访间隔天数2"), QStringLiteral("7"));
    SetBusiness(group, QStringLiteral("是否自动接收短信"), QStringLiteral("true"));

    Connect(); // a new login reloads it
    EXPECT_EQ(m_module->BirthdaySendTime, QStringLiteral("10:00:00"));
    EXPECT_EQ(m_module->BirthdayText, QStringLiteral("<xm>，生日快乐"));
    EXPECT_EQ(m_module->ReviewSendTime, QString()); // review is off
    EXPECT_EQ(m_module->AffairSendTime, QString());
    EXPECT_EQ(m_module->CallbackSendTime, QStringLiteral("11:00:00"));
    EXPECT_EQ(m_module->CallbackDays2, QStringLiteral("7"));
    EXPECT_TRUE(m_module->CallbackText1.startsWith(QStringLiteral("<xm>"))); // the shipped text
    EXPECT_TRUE(m_module->Timer2.isActive());
    EXPECT_EQ(m_module->Timer2.interval(), 1000);
    EXPECT_EQ(m_module->ReceiveMinutes, 5);
    EXPECT_TRUE(m_module->Timer3.isActive());
    EXPECT_EQ(m_module->Timer3.interval(), 300000);

    // An interval of no minutes would fire without pause: receive stays off.
    Tdata other;
    data = &other;
    SetBusiness(group, QStringLiteral("自动接收短信的时间间隔"), QStringLiteral("0"));
    ConnectLoggedIn(other, s_server->port);
    EXPECT_EQ(other.ReceiveMinutes, 0);
    EXPECT_FALSE(other.Timer3.isActive());
    data = m_module.get();
}

TEST_F(Connection, ScheduledRunsWaitWhileBusyAndRunOnceWithAnAccount)
{
    Connect();
    QList<SmsRun> runs;
    m_module->SendScheduledSms = [&runs](SmsRun run, const SmsAccount& account) {
        EXPECT_EQ(account.orgId, QStringLiteral("30270"));
        runs.append(run);
    };
    m_module->BirthdaySendTime = QStringLiteral("08:00:00");
    m_module->BirthdayText = QStringLiteral("生日快乐");
    m_module->AffairSendTime = QStringLiteral("08:00:00");
    m_module->ReviewSendTime = QStringLiteral("09:00:00");

    // No account: a due run clears its flag and sends nothing.
    m_module->Timer2Tick(QStringLiteral("08:00:00"));
    EXPECT_TRUE(runs.isEmpty());
    EXPECT_EQ(m_module->SmsBusy, QStringLiteral("false"));

    SetBusiness(QStringLiteral("短信管理"), QStringLiteral("用户名"), QStringLiteral("shop"));
    SetBusiness(QStringLiteral("短信管理"), QStringLiteral("密码"), QStringLiteral("secret"));

    // Busy with a receive: the time is remembered, nothing runs.
    m_module->SmsBusy = QStringLiteral("true");
    m_module->Timer2Tick(QStringLiteral("08:00:00"));
    EXPECT_TRUE(runs.isEmpty());
    EXPECT_EQ(m_module->BirthdayPending, QStringLiteral("true"));
    EXPECT_EQ(m_module->AffairPending, QStringLiteral("true"));
    EXPECT_EQ(m_module->ReviewPending, QString());

    // The first idle second serves both, once, in their order.
    m_module->SmsBusy = QStringLiteral("false");
    m_module->Timer2Tick(QStringLiteral("08:00:03"));
    EXPECT_EQ(runs, (QList<SmsRun> { SmsRun::Birthday, SmsRun::Affair }));
    EXPECT_EQ(m_module->BirthdayPending, QStringLiteral("false"));
    EXPECT_EQ(m_module->SmsBusy, QStringLiteral("false"));
    m_module->Timer2Tick(QStringLiteral("08:00:04"));
    EXPECT_EQ(runs.size(), 2);

    // Review without a text sends nothing.
    m_module->Timer2Tick(QStringLiteral("09:00:00"));
    EXPECT_EQ(runs.size(), 2);

    // A receive while idle takes its turn; while busy it skips.
    int receives = 0;
    m_module->ReceiveSmsAutomatically = [&receives, this](const SmsAccount& account) {
        EXPECT_EQ(m_module->SmsBusy, QStringLiteral("true"));
        EXPECT_EQ(account.user, QStringLiteral("shop"));
        ++receives;
    };
    m_module->Timer3Timer();
    EXPECT_EQ(receives, 1);
    EXPECT_EQ(m_module->SmsBusy, QStringLiteral("false"));
    m_module->SmsBusy = QStringLiteral("true");
    m_module->Timer3Timer();
    EXPECT_EQ(receives, 1);
}

TEST_F(Connection, AServerStoppedUnderTheClientGivesTheLinkLostText)
{
    ServerProcess own;
    QString error;
    ASSERT_TRUE(own.Start(&error)) << error.toStdString();
    ConnectLoggedIn(*m_module, own.port);
    own.Stop();

    m_module->Timer1Timer(); // the keep-alive says nothing
    EXPECT_TRUE(m_captured->shown.isEmpty());

    Guarded([this] { m_module->ClientDataSet1.Open(QStringLiteral("select * from systemset where id=0")); });
    ASSERT_EQ(m_captured->shown.size(), 1);
    EXPECT_EQ(m_captured->shown.at(0), (Shown { QStringLiteral("服务器已关闭或已经和服务器断开，请重新连接。"), QStringLiteral("提示") }));
    EXPECT_EQ(m_captured->ends, 1);
}

// The server stops while the sign-in window's clock asks for the time every
// second and the news poll asks every three: the clerk gets one box, not
// one over the other, and none after it while the program closes.
TEST_F(Connection, AStoppedServerIsReportedInOneBoxThoughTwoTimersMeetIt)
{
    ServerProcess own;
    QString error;
    ASSERT_TRUE(own.Start(&error)) << error.toStdString();
    ConnectLoggedIn(*m_module, own.port);
    TFmain main;
    Fmain = &main;
    main.OperatorName = QStringLiteral("超级用户");
    main.NewsRight = QStringLiteral("true");

    // Real boxes, each left open as a clerk would leave it a few seconds,
    // long enough for the other timer to meet the dropped link too.
    const MessagePresenter kept = SetMessagePresenter({});
    QStringList boxes;
    QElapsedTimer clock, quiet;
    clock.start();
    const auto tooLong = [&clock] { return clock.elapsed() > 30000; };
    QTimer watch;
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* top = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(top)) {
            if (!box->property("shownAt").isValid()) {
                box->setProperty("shownAt", clock.elapsed());
                boxes << box->text();
            }
            if (clock.elapsed() - box->property("shownAt").toLongLong() > 3500 || tooLong()) {
                box->button(QMessageBox::Ok)->click();
                quiet.start();
            }
        } else if (auto* signIn = dynamic_cast<TFdialog*>(top)) {
            if (own.Process().state() == QProcess::Running)
                own.Stop(); // the sign-in window is up, its clock running
            else if ((quiet.isValid() && quiet.elapsed() > 2500) || tooLong())
                signIn->reject(); // two quiet seconds after the last box
        }
    });
    // The program ends after the box, not under it while the clerk reads.
    int ends = 0;
    bool endedUnderABox = false;
    const ProgramEnder keptEnder = SetProgramEnder([&] {
        ++ends;
        endedUnderABox = endedUnderABox || qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    });
    watch.start();
    m_module->Timer4.start();
    AskDialog(QStringLiteral("职员签到"));
    watch.stop();
    m_module->Timer4.stop();
    SetMessagePresenter(kept);
    SetProgramEnder(keptEnder);
    EXPECT_EQ(boxes, QStringList { QStringLiteral("服务器已关闭或已经和服务器断开，请重新连接。") });
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(endedUnderABox);
}

// ---- replies a real server does not give

TEST_F(ClientFixture, AFailedLinkTestEndsTheProgram)
{
    ScriptedServer server([](const QCborMap& request) {
        if (request.value(QStringLiteral("method")).toString() == QLatin1String("loginusers"))
            return Wire::ErrorReply(QStringLiteral("no such table: userinfo"));
        return ScriptedServer::Ok();
    });
    m_module->ConnectServer(QStringLiteral("127.0.0.1"), server.port);
    ASSERT_EQ(m_captured->shown.size(), 1);
    EXPECT_EQ(m_captured->shown.at(0), (Shown { QStringLiteral("系统出错，将自动关闭，请重新进入系统。"), QStringLiteral("确认") }));
    EXPECT_EQ(m_captured->ends, 1);
    EXPECT_TRUE(ProgramEnding());
    // Only the link test ran: the schedule was not read.
    EXPECT_EQ(server.Requests().size(), 1);
}

TEST_F(ClientFixture, ASetTheServerCannotOpenIsToldInItsWords)
{
    const QString words = SetNotOpenText(QStringLiteral("总店"));
    ScriptedServer server([&](const QCborMap& request) {
        if (request.value(QStringLiteral("method")).toString() == QLatin1String("loginusers"))
            return Wire::ErrorReply(words);
        return ScriptedServer::Ok();
    });
    m_module->ConnectServer(QStringLiteral("127.0.0.1"), server.port);
    EXPECT_EQ(m_captured->shown, (QList<Shown> { { words, QStringLiteral("确认") } }));
    EXPECT_EQ(m_captured->ends, 1);
}

TEST_F(ClientFixture, TheKeepAliveTimerCallsIsactive)
{
    ScriptedServer server([](const QCborMap& request) {
        return request.value(QStringLiteral("op")).toString() == QLatin1String("open") ? ScriptedServer::Rows() : ScriptedServer::Ok();
    });
    m_module->ConnectServer(QStringLiteral("127.0.0.1"), server.port);
    m_module->Timer1.setInterval(20);
    QElapsedTimer clock;
    clock.start();
    auto isactive = [&server] {
        int n = 0;
        for (const QCborMap& r : server.Requests())
            n += r.value(QStringLiteral("method")).toString() == QLatin1String("Isactive");
        return n;
    };
    while (isactive() < 2 && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_GE(isactive(), 2);
    EXPECT_TRUE(m_captured->shown.isEmpty());
}

TEST_F(ClientFixture, TheNewsPollOpensTheNewestMessageForTheOperator)
{
    QString newsReply = QStringLiteral("5");
    ScriptedServer server([&newsReply](const QCborMap& request) {
        QCborMap reply = ScriptedServer::Ok();
        if (request.value(QStringLiteral("op")).toString() == QLatin1String("open")) {
            reply.insert(QStringLiteral("columns"), Wire::ColumnsToCbor({ Wire::Column { QStringLiteral("id"), Wire::ColumnType::Integer },
                                                                          Wire::Column { QStringLiteral("jsr"), Wire::ColumnType::Text } }));
            // 9 is for a longer name that only contains his.
            reply.insert(QStringLiteral("rows"), QCborArray { QCborArray { 9, QStringLiteral("O'Neil2") }, QCborArray { 12, QStringLiteral("张三,O'Neil") } });
        } else if (request.value(QStringLiteral("method")).toString() == QLatin1String("ifgetnews")) {
            reply.insert(QStringLiteral("result"), newsReply);
        }
        return reply;
    });
    m_module->ConnectServer(QStringLiteral("127.0.0.1"), server.port);
    TFmain main;
    Fmain = &main;
    main.OperatorName = QStringLiteral("O'Neil");
    QList<qint64> shown;
    m_module->ShowNews = [&shown](qint64 id) { shown.append(id); };
    auto requestsNow = [&server] { return server.Requests().size(); };

    main.NewsRight = QStringLiteral("false");
    qsizetype before = requestsNow();
    m_module->Timer4Timer();
    EXPECT_EQ(requestsNow(), before); // no right, no question
    EXPECT_TRUE(shown.isEmpty());

    main.NewsRight = QStringLiteral("true");
    m_module->Timer4Timer();
    EXPECT_EQ(shown, (QList<qint64> { 12 }));
    EXPECT_TRUE(m_module->Timer4.isActive());
    const QString sql = server.Requests().last().value(QStringLiteral("sql")).toString();
    EXPECT_EQ(sql, QStringLiteral("select id, jsr from news where id>5 and fsr<>'O''Neil' order by id"));

    newsReply = QStringLiteral("false");
    before = requestsNow();
    m_module->Timer4Timer();
    EXPECT_EQ(requestsNow(), before + 1); // only the question
    EXPECT_EQ(shown.size(), 1);
    EXPECT_TRUE(m_module->Timer4.isActive());

    // Without a hook the record window shows the message to read.
    newsReply = QStringLiteral("5");
    m_module->ShowNews = nullptr;
    const WindowOpener kept = FindWindowOpener(QStringLiteral("TFwbaseinfo"));
    QList<WindowFields> opened;
    RegisterWindowOpener(QStringLiteral("TFwbaseinfo"), [&opened](WindowFields& fields) { opened.append(fields); });
    m_module->Timer4Timer();
    RegisterWindowOpener(QStringLiteral("TFwbaseinfo"), kept);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0), (WindowFields { { QStringLiteral("EntryKind"), QStringLiteral("消息录入") },
                                            { QStringLiteral("EntryAction"), QStringLiteral("查看") },
                                            { QStringLiteral("RecordId"), QStringLiteral("12") } }));
    EXPECT_TRUE(m_module->Timer4.isActive());
    Fmain = nullptr;
}

} // namespace
