// The scheduled SMS runs of the data module (birthday, review, affair,
// call-back) and their timing against the automatic receive and long calls,
// against a real server and a fake gateway.
#include "smsfixture.h"
#include "textfuncs.h"

namespace {

// Fixture with a fake gateway, an account under organisation 8866, and customers and affairs laid
// out so that each scheduled run has cases it must pick and cases it must skip.
class SmsSchedule : public SmsFixture {
protected:
    void SetUp() override
    {
        // The base setup must finish before the gateway and rows are added; a fatal failure there
        // stops this setup.
        ASSERT_NO_FATAL_FAILURE(SmsFixture::SetUp());
        // Held as a member so it lives for the whole test; TearDown resets it before the base
        // teardown.
        m_gateway = std::make_unique<FakeGateway>();
        m_gateway->Use();
        Account(QStringLiteral("8866"), QStringLiteral("shop"), QStringLiteral("pw"));
        // The business date is 2012-08-28.
        const QString lunar = LunarDateText(QDate(2012, 8, 28));
        Exec(QStringLiteral("delete from customer"));
        Exec(QStringLiteral("delete from customersw"));
        // Columns: id, number, name, bp, birthday, nlsr, iffc, fcrq, pjrq.
        const QStringList rows {
            "1, '001', '张一', '13800000001', '1980-08-28', '', '', '', ''",
            "2, '002', '李二', '13800000002', '', '1975-" + lunar + "', '', '', ''",
            "3, '003', '王三', '13800000001', '08-28', '', '', '', ''", // A again
            "4, '004', '赵四', '138-0000-0004', '1990-08-28', '', '', '', ''", // not a number
            "5, '005', '钱五', '', '1991-08-28', '', '', '', ''",
            "6, '006', '孙六', '13800000006', '', '', '是', '2012-08-28', ''",
            "7, '007', '周七', '13800000007', '', '', '否', '2012-08-28', '2012-08-21'",
            "8, '008', '吴八', '13800000008', '', '', '', '', ''",
            "9, '009', '郑九', '13800000009', '', '', '', '', '2012-08-14'",
        };
        for (const QString& r : rows)
            Exec(QStringLiteral("insert into customer (id, number, name, bp, birthday, nlsr, iffc, fcrq, pjrq) values (") + r + QLatin1Char(')'));
        // Customer 8 has two open affairs today and one done; customer 9's open affair is dated
        // yesterday.
        Exec(QStringLiteral("insert into customersw (id, customerid, rq, txnr, ifwc) values (1, 8, '2012-08-28', '您的隐形眼镜已到货', '否')"));
        Exec(QStringLiteral("insert into customersw (id, customerid, rq, txnr, ifwc) values (2, 8, '2012-08-28', '请带上取镜单', '否')"));
        Exec(QStringLiteral("insert into customersw (id, customerid, rq, txnr, ifwc) values (3, 8, '2012-08-28', '已办完', '是')"));
        Exec(QStringLiteral("insert into customersw (id, customerid, rq, txnr, ifwc) values (4, 9, '2012-08-27', '昨天的', '否')"));
        // No run is scheduled until a case sets one.
        Clear();
    }
    void TearDown() override
    {
        m_gateway.reset();
        SmsFixture::TearDown();
    }
    // Empties every schedule time, text, day count and pending flag on the data module.
    void Clear()
    {
        Tdata& d = *m_module;
        for (QString* f : { &d.BirthdaySendTime, &d.BirthdayText, &d.ReviewSendTime, &d.ReviewText, &d.AffairSendTime, &d.CallbackSendTime,
                            &d.CallbackDays1, &d.CallbackDays2, &d.CallbackDays3, &d.CallbackText1, &d.CallbackText2, &d.CallbackText3,
                            &d.BirthdayPending, &d.ReviewPending, &d.AffairPending, &d.CallbackPending })
            f->clear();
    }
    // An expected log row: phone, 自动发送, the text with kSignature, then the customer id.
    QString Sent(const QString& phone, const QString& text, int customer)
    {
        return phone + QStringLiteral("|自动发送|") + text + kSignature + QLatin1Char('|') + QString::number(customer);
    }
    std::unique_ptr<FakeGateway> m_gateway;
};

struct RunCase {
    const char* name;
    std::function<void(Tdata&)> schedule;
    QStringList log;
};

} // namespace

TEST_F(SmsSchedule, EachRunSendsToItsCustomers)
{
    const QList<RunCase> cases {
        { "birthday by solar and lunar date, one message per phone",
          [](Tdata& d) {
              d.BirthdaySendTime = QStringLiteral("10:00:00");
              d.BirthdayText = QStringLiteral("<xm>，生日快乐");
          },
          { Sent("13800000001", "张一，生日快乐", 1), Sent("13800000002", "李二，生日快乐", 2) } },
        { "review on its date",
          [](Tdata& d) {
              d.ReviewSendTime = QStringLiteral("10:00:00");
              d.ReviewText = QStringLiteral("<xm>您好，请来店复查");
          },
          { Sent("13800000006", "孙六您好，请来店复查", 6) } },
        { "a customer with two open affairs gets two",
          [](Tdata& d) { d.AffairSendTime = QStringLiteral("10:00:00"); },
          { Sent("13800000008", "您的隐形眼镜已到货", 8), Sent("13800000008", "请带上取镜单", 8) } },
        { "call-back passes by days; a pass without a text sends nothing",
          [](Tdata& d) {
              d.CallbackSendTime = QStringLiteral("10:00:00");
              d.CallbackDays1 = QStringLiteral("7");
              d.CallbackText1 = QStringLiteral("<xm>，新眼镜戴得好吗");
              d.CallbackDays2 = QStringLiteral("14");
              d.CallbackText2 = QStringLiteral("<xm>，欢迎来店清洗调校");
              d.CallbackDays3 = QStringLiteral("1");
          },
          { Sent("13800000007", "周七，新眼镜戴得好吗", 7), Sent("13800000009", "郑九，欢迎来店清洗调校", 9) } },
        { "a long text goes in parts, each logged",
          [](Tdata& d) {
              d.ReviewSendTime = QStringLiteral("10:00:00");
              d.ReviewText = QString(62, QChar(0x597D)) + QStringLiteral("<xm>");
          },
          { Sent("13800000006", QString(62, QChar(0x597D)), 6), Sent("13800000006", "孙六", 6) } },
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        Exec(QStringLiteral("delete from noteinout"));
        Exec(QStringLiteral("delete from systemset where mkey='定时短信'")); // each case a day of its own
        Clear();
        c.schedule(*m_module);
        // One tick at exactly the scheduled second.
        m_module->Timer2Tick(QStringLiteral("10:00:00"));
        EXPECT_EQ(Log(), c.log);
        EXPECT_EQ(m_module->SmsBusy, QStringLiteral("false"));
    }
    // Scheduled runs show no boxes.
    EXPECT_TRUE(Boxes().isEmpty());
}

TEST_F(SmsSchedule, ATimeMetDuringAReceiveIsSentOnceAfterwards)
{
    m_module->BirthdaySendTime = QStringLiteral("10:00:00");
    m_module->BirthdayText = QStringLiteral("<xm>，生日快乐");
    m_gateway->incoming = { { 1, QStringLiteral("13800000001"), QStringLiteral("2012-08-28 09:59:59"), QStringLiteral("在吗") } };
    // The second before the scheduled time, so the module has been running at it.
    m_module->Timer2Tick(QStringLiteral("09:59:59"));
    // The receive's box stays open across 10:00:00; the timer ticks under it.
    const MessagePresenter previous = SetMessagePresenter([this](const QString& text, const QString& caption) {
        Boxes().append({ text, caption });
        m_module->Timer2Tick(QStringLiteral("10:00:00"));
        m_module->Timer2Tick(QStringLiteral("10:00:01"));
    });
    m_module->Timer3Timer();
    SetMessagePresenter(previous);
    EXPECT_EQ(Boxes().size(), 1);
    // The time met under the receive is marked pending, not sent.
    EXPECT_EQ(m_module->BirthdayPending, QStringLiteral("true"));
    EXPECT_EQ(Log().size(), 1); // only the received message so far

    m_module->Timer2Tick(QStringLiteral("10:00:02"));
    m_module->Timer2Tick(QStringLiteral("10:00:03"));
    // The pending run is sent at the next tick and not repeated at the one after.
    EXPECT_EQ(Log().mid(1), (QStringList { Sent("13800000001", "张一，生日快乐", 1), Sent("13800000002", "李二，生日快乐", 2) }));
    EXPECT_EQ(m_module->BirthdayPending, QStringLiteral("false"));
}

TEST_F(SmsSchedule, ATimePassedDuringABlockingCallIsStillServed)
{
    m_module->BirthdaySendTime = QStringLiteral("10:00:00");
    m_module->BirthdayText = QStringLiteral("<xm>，生日快乐");
    const QDate today(2012, 8, 28);

    // Not running at that second: not caught up.
    Tdata fresh;
    fresh.BirthdaySendTime = m_module->BirthdaySendTime;
    fresh.BirthdayText = m_module->BirthdayText;
    // Any scheduled send on this fresh module is a failure.
    fresh.SendScheduledSms = [](SmsRun, const SmsAccount&) { ADD_FAILURE() << "a time before the start was caught up"; };
    fresh.Timer2Tick(QStringLiteral("10:00:05"), today);
    // A new day meets only its own second.
    fresh.Timer2Tick(QStringLiteral("09:59:58"), today.addDays(-1));
    // The previous day's tick does not count as being up before today's 10:00:00, so 10:00:05 is
    // still not caught up.
    fresh.Timer2Tick(QStringLiteral("10:00:05"), today);

    // Blocked from 09:59:58 to 10:00:05 (a report, a send): served once.
    m_module->Timer2Tick(QStringLiteral("09:59:58"), today);
    EXPECT_TRUE(Log().isEmpty());
    // Ticking 09:59:58 and then 10:00:05 on the same day crosses 10:00:00, so the birthday run is
    // served with its two messages.
    m_module->Timer2Tick(QStringLiteral("10:00:05"), today);
    EXPECT_EQ(Log().size(), 2);
    // A later tick does not send again.
    m_module->Timer2Tick(QStringLiteral("10:00:06"), today);
    EXPECT_EQ(Log().size(), 2);
}
