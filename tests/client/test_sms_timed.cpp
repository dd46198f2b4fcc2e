// The timed SMS runs as a shop has them: every counter open at the time
// watches the clock, yet each customer is greeted once and charged once; a
// client left open past midnight works on the new day; a customer born on
// 02-29 is greeted on 02-28 of a common year.
#include "smsfixture.h"

#include "shell/clockday.h"
#include "shell/reminders.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

class SmsTimed : public SmsFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SmsFixture::SetUp());
        m_gateway = std::make_unique<FakeGateway>();
        m_gateway->Use();
        Account(QStringLiteral("8866"), QStringLiteral("shop"), QStringLiteral("pw"));
        Exec(QStringLiteral("delete from customer"));
        const QStringList rows { "1, '001', '张一', '13800000001', '1980-08-28'", "2, '002', '李二', '13800000002', '08-28'",
                                 "3, '003', '王三', '13800000003', '1992-02-29'", "4, '004', '赵四', '13800000004', '1990-03-01'",
                                 "5, '005', '钱五', '13800000005', '1991-03-02'", "6, '006', '孙六', '13800000006', '1988-02-28'" };
        for (const QString& r : rows)
            Exec(QStringLiteral("insert into customer (id, number, name, bp, birthday) values (") + r + QLatin1Char(')'));
        Schedule(*m_module);
    }
    void TearDown() override
    {
        SetBusinessDateChosenOn(QDate());
        SetWorkClock(nullptr);
        m_gateway.reset();
        SmsFixture::TearDown();
    }
    static void Schedule(Tdata& d)
    {
        d.BirthdaySendTime = QStringLiteral("10:00:00");
        d.BirthdayText = QStringLiteral("<xm>，生日快乐");
    }
    // The phones greeted, in the order the gateway got them.
    QStringList Greeted() const
    {
        QStringList phones;
        for (const GatewayRequest& r : m_gateway->Requests(QStringLiteral("send")))
            phones << r.value("phone");
        return phones;
    }
    void Restart()
    {
        Exec(QStringLiteral("delete from noteinout"));
        Exec(QStringLiteral("delete from systemset where mkey='定时短信'"));
    }
    std::unique_ptr<FakeGateway> m_gateway;
};

} // namespace

// Two counters open at 10:00: the first to claim the day's run sends it,
// the second sends nothing, whatever the gateway answered the first.
TEST_F(SmsTimed, TwoCountersOpenAtTheTimeGreetEachCustomerOnce)
{
    Tdata other;
    data = &other;
    ConnectLoggedIn(other, s_server->port);
    data = m_module.get();
    Schedule(other);
    const QDate day(2012, 8, 28);
    const QString a = QStringLiteral("13800000001"), b = QStringLiteral("13800000002");

    struct Case {
        const char* gateway;
        std::function<void(FakeGateway&)> script;
        QStringList logged;
    };
    const QList<Case> cases {
        { "success", [](FakeGateway&) {}, { a, b } },
        { "refusal", [&](FakeGateway& g) { g.refusedPhones = { a }; }, { b } },
        { "garbage", [&](FakeGateway& g) { g.garbledPhones = { a }; }, { b } },
        // Last: the gateway answers no one else until its slow answer is out.
        { "timeout",
          [&](FakeGateway& g) {
              g.slowPhones = { b };
              g.slowMs = 2500;
          },
          { a } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gateway);
        Restart();
        m_gateway->Set([&](FakeGateway& g) {
            g.refusedPhones.clear();
            g.slowPhones.clear();
            g.garbledPhones.clear();
            c.script(g);
        });
        const qsizetype before = Greeted().size();
        m_module->Timer2Tick(QStringLiteral("10:00:00"), day);
        data = &other;
        other.Timer2Tick(QStringLiteral("10:00:00"), day);
        data = m_module.get();
        EXPECT_EQ(Greeted().mid(before), (QStringList { a, b })) << "one request per customer, from one counter";
        QStringList logged;
        for (const QString& line : Log())
            logged << line.section(QLatin1Char('|'), 0, 0);
        EXPECT_EQ(logged, c.logged);
    }
    // The log names the client that sent.
    EXPECT_EQ(One(QStringLiteral("select group_concat(distinct runner) from noteinout")), QStringLiteral("超级用户@127.0.0.1"));

    // A clock that shows 10:00:00 twice (set back) sends nothing more.
    Restart();
    m_gateway->Set([](FakeGateway& g) { g.slowPhones.clear(); g.garbledPhones.clear(); g.refusedPhones.clear(); });
    const qsizetype before = Greeted().size();
    m_module->Timer2Tick(QStringLiteral("10:00:00"), day);
    m_module->Timer2Tick(QStringLiteral("09:59:58"), day);
    m_module->Timer2Tick(QStringLiteral("10:00:00"), day);
    EXPECT_EQ(Greeted().mid(before), (QStringList { a, b }));
    EXPECT_EQ(Log().size(), 2);
    EXPECT_EQ(One(QStringLiteral("select f_value from systemset where mkey='定时短信' and name='生日'")),
              QStringLiteral("2012-08-28|超级用户@127.0.0.1"));
}

// Left open from 03-01 into 03-02 on the day's date: the run at 10:00 on
// 03-02 greets 03-02's customers; a business date chosen for another day
// stays as chosen.
TEST_F(SmsTimed, AClientLeftOpenPastMidnightWorksOnTheNewDay)
{
    m_main->BusinessDate = QStringLiteral("2013-03-01");
    SetBusinessDateChosenOn(QDate(2013, 3, 1));
    m_module->Timer2Tick(QStringLiteral("23:59:59"), QDate(2013, 3, 1));
    m_module->Timer2Tick(QStringLiteral("10:00:00"), QDate(2013, 3, 2));
    EXPECT_EQ(Greeted(), QStringList { QStringLiteral("13800000005") });

    Restart();
    SetBusinessDateChosenOn(QDate(2013, 2, 20)); // 03-01 chosen on purpose
    m_module->Timer2Tick(QStringLiteral("10:00:00"), QDate(2013, 3, 3));
    EXPECT_EQ(Greeted().mid(1), QStringList { QStringLiteral("13800000004") });
}

TEST_F(SmsTimed, ALeapDayBirthdayIsGreetedOnTheTwentyEighthOfACommonYear)
{
    const struct {
        const char* business;
        QStringList phones;
    } cases[] = {
        { "2013-02-28", { QStringLiteral("13800000003"), QStringLiteral("13800000006") } },
        { "2012-02-28", { QStringLiteral("13800000006") } },
        { "2012-02-29", { QStringLiteral("13800000003") } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.business);
        Restart();
        m_main->BusinessDate = QString::fromLatin1(c.business);
        const qsizetype before = Greeted().size();
        m_module->Timer2Tick(QStringLiteral("10:00:00"), QDate::fromString(m_main->BusinessDate, Qt::ISODate));
        QStringList phones = Greeted().mid(before);
        phones.sort();
        EXPECT_EQ(phones, c.phones);
        const bool reminded = BirthdayReminder(m_main->BusinessDate, 0, {}).memo.contains(QStringLiteral("02-29"));
        EXPECT_EQ(reminded, c.phones.contains(QStringLiteral("13800000003")));
    }
}

// The sign-in terminal's own clock and business date file nothing: a swipe
// takes its date and time from one reading of the server's clock, so a
// terminal left open past midnight (or a day off) files the server's day.
TEST_F(SmsTimed, TheSignInTerminalLeftOpenPastMidnightFilesTheServersDay)
{
    Exec(QStringLiteral("insert or ignore into employee (id, number, name, qdkh) values (601, 'E61', '早班员', '6001')"));
    Exec(QStringLiteral("delete from timebook where employeeid=601"));
    m_main->BusinessDate = QStringLiteral("2013-03-01");
    SetBusinessDateChosenOn(QDate(2013, 3, 1));
    QDateTime clock(QDate(2013, 3, 1), QTime(22, 0));
    SetWorkClock([&clock] { return clock; });
    const DialogRunner previous = SetDialogRunner([&](TFdialog& d) {
        d.show();
        QCoreApplication::processEvents();
        d.Find<QComboBox>(S("combobox1"))->setCurrentIndex(d.Find<QComboBox>(S("combobox1"))->findText(S("晚班下班")));
        d.Find<QLineEdit>(S("MaskEdit1"))->setText(S("6001"));
        d.OkButton->click();
        clock = QDateTime(QDate(2013, 3, 2), QTime(8, 0));
        d.Find<QComboBox>(S("combobox1"))->setCurrentIndex(d.Find<QComboBox>(S("combobox1"))->findText(S("早班上班")));
        d.OkButton->click();
        d.CancelButton->click();
    });
    AskDialog(S("职员签到"));
    SetDialogRunner(previous);
    SetWorkClock(nullptr);
    // The server runs on this machine: its day is today's (either side of a
    // midnight passing during the test).
    const QString filed = One(QStringLiteral("select group_concat(rq||' '||bsmc, ',') from (select rq, bsmc from timebook where employeeid=601 order by id)"));
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_TRUE(filed == today + S(" 晚班下班,") + today + S(" 早班上班") || filed.startsWith(yesterday)) << filed.toStdString();
}
