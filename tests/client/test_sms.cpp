// Sending and receiving SMS through the gateway under both rule sets, and
// the commands of the menu 短信管理, against a real server and a fake
// gateway.
#include "smsfixture.h"
#include "shell/smsgateway.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

using Fields = QList<QPair<QString, QString>>;

// Fixture with two helpers: one scripts a dialog by filling named fields, the other builds the
// list of message boxes a command is expected to show.
class Sms : public SmsFixture {
protected:
    // The returned step writes each name/text pair into a QPlainTextEdit of that name if the
    // dialog has one, otherwise into a QLineEdit, otherwise records a failure and goes on. It then
    // accepts the dialog. The list is captured by value, so the step still works after the
    // caller's list is gone.
    static DialogScript::Step Fill(const Fields& fields)
    {
        return [fields](TFdialog& d) {
            for (const auto& [name, text] : fields) {
                if (auto* memo = d.Find<QPlainTextEdit>(name))
                    memo->setPlainText(text);
                else if (auto* edit = d.Find<QLineEdit>(name))
                    edit->setText(text);
                else
                    ADD_FAILURE() << "no field " << name.toStdString();
            }
            // Accepting comes after every field is filled, so the command reads all the typed
            // values at once.
            d.AcceptDialog();
        };
    }
    // Exactly one box with this text under kInfoCaption; comparing Boxes() with it fails on an
    // extra box, a missing box or a different caption.
    QList<Shown> Only(const QString& text) { return { { text, kInfoCaption } }; }
};

// How the fake gateway is set up for one send case.
enum class Gate { Up, NoAddress, Down, Dropped, Slow, Refused, LoginRefused };

struct SendCase {
    const char* name;
    QString org;
    QString phone;
    QString text;
    Gate gate;
    // What SendSms returns: kSmsSent on success, otherwise the string "false".
    QString result;
    QStringList sends;  // "phone|text" as the gateway got them
    QStringList logins; // login names asked
};

} // namespace

TEST_F(Sms, SendSmsUnderBothRuleSets)
{
    const QString a = QStringLiteral("13800000001");
    const QString s = kSignature;
    // CR LF line breaks, which the kSdkOrgId rules strip and the gateway rules keep.
    const QString twoLines = QStringLiteral("您的眼镜已到\r\n请来店取镜");
    // Example: "138000000012" has 12 characters. Under the gateway rules it is sent. Under
    // kSdkOrgId SendSms returns "false" and nothing reaches the gateway.
    const QList<SendCase> cases {
        { "login with the organisation id", QStringLiteral("8866"), a, QStringLiteral("取镜通知"), Gate::Up, kSmsSent,
          { a + QStringLiteral("|取镜通知") + s }, { QStringLiteral("8866:shop") } },
        { "login with the user alone", QString(), a, QStringLiteral("取镜通知"), Gate::Up, kSmsSent, { a + QStringLiteral("|取镜通知") + s },
          { QStringLiteral("shop") } },
        { "gateway rules keep line breaks", QStringLiteral("8866"), a, twoLines, Gate::Up, kSmsSent, { a + QLatin1Char('|') + twoLines + s },
          { QStringLiteral("8866:shop") } },
        { "gateway rules send any phone", QStringLiteral("8866"), QStringLiteral("138000000012"), QStringLiteral("你好"), Gate::Up, kSmsSent,
          { QStringLiteral("138000000012|你好") + s }, { QStringLiteral("8866:shop") } },
        { "30270 drops CR LF and logs in nowhere", kSdkOrgId, a, twoLines, Gate::Up, kSmsSent,
          { a + QStringLiteral("|您的眼镜已到请来店取镜") + s }, {} },
        { "30270 sends only 11-character phones", kSdkOrgId, QStringLiteral("138000000012"), QStringLiteral("你好"), Gate::Up,
          QStringLiteral("false"), {}, {} },
        { "no gateway address", QStringLiteral("8866"), a, QStringLiteral("你好"), Gate::NoAddress, QStringLiteral("false"), {}, {} },
        { "gateway down", QStringLiteral("8866"), a, QStringLiteral("你好"), Gate::Down, QStringLiteral("false"), {}, {} },
        { "connection dropped", kSdkOrgId, a, QStringLiteral("你好"), Gate::Dropped, QStringLiteral("false"),
          { a + QStringLiteral("|你好") + s }, {} },
        { "reply too slow", QStringLiteral("8866"), a, QStringLiteral("你好"), Gate::Slow, QStringLiteral("false"),
          { a + QStringLiteral("|你好") + s }, { QStringLiteral("8866:shop") } },
        { "phone refused", QStringLiteral("8866"), a, QStringLiteral("你好"), Gate::Refused, QStringLiteral("false"),
          { a + QStringLiteral("|你好") + s }, { QStringLiteral("8866:shop") } },
        { "a text of line breaks only", QStringLiteral("8866"), a, QStringLiteral("\r\n\r\n"), Gate::Up, QStringLiteral("false"), {}, {} },
        { "login refused", QStringLiteral("8866"), a, QStringLiteral("你好"), Gate::LoginRefused, QStringLiteral("false"), {},
          { QStringLiteral("8866:shop") } },
    };
    for (const SendCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case must start without a kept login. The next test shows that a login is reused,
        // so an earlier case's login would otherwise leave this case's login list empty.
        ForgetSmsGatewayLogin();
        FakeGateway gateway;
        // Kept alive for the whole case so its port stays closed while Gate::Down points the
        // settings at it.
        const ClosedPort closed; // the gateway that is down
        gateway.Use(1);
        // Set for every case, but it only slows replies to phones in slowPhones. That is the Slow
        // case, where the send goes out yet SendSms returns "false".
        gateway.slowMs = 3000;
        switch (c.gate) {
        case Gate::NoAddress: WriteSmsGatewaySettings({}); break;
        case Gate::Down: WriteSmsGatewaySettings({ QStringLiteral("http://127.0.0.1:") + QString::number(closed.port), 2, 2 }); break;
        case Gate::Dropped: gateway.droppedPhones << c.phone; break;
        case Gate::Slow: gateway.slowPhones << c.phone; break;
        case Gate::Refused: gateway.refusedPhones << c.phone; break;
        case Gate::LoginRefused: gateway.refuseLogin = true; break;
        case Gate::Up: break;
        }
        // The arguments are phone, text, organisation, user and password.
        EXPECT_EQ(SendSms(c.phone, c.text, c.org, QStringLiteral("shop"), QStringLiteral("pw")), c.result);
        // Sends() holds every attempt, refused ones included, with kSignature appended to the
        // text.
        EXPECT_EQ(gateway.Sends(), c.sends);
        QStringList logins;
        // The login name is "org:user" when an organisation is given, the bare user when it is
        // empty, and under kSdkOrgId no login is asked at all.
        for (const GatewayRequest& r : gateway.Requests(QStringLiteral("login")))
            logins << r.value("login");
        EXPECT_EQ(logins, c.logins);
        for (const GatewayRequest& r : gateway.Requests(QStringLiteral("send"))) {
            // Under kSdkOrgId each send carries the user and password. Otherwise it carries a
            // session of "s-" plus the login name, e.g. "s-8866:shop", or "s-shop" when there is
            // no organisation.
            if (c.org == kSdkOrgId) { // user and password on every call
                EXPECT_EQ(r.value("user"), QStringLiteral("shop"));
                EXPECT_EQ(r.value("password"), QStringLiteral("pw"));
            } else {
                EXPECT_EQ(r.value("session"), QStringLiteral("s-") + c.logins.value(0));
            }
        }
        // No case shows a box: SendSms reports only through its return value.
        EXPECT_TRUE(Boxes().isEmpty());
    }
}

TEST_F(Sms, TheGatewayLoginIsKeptAndAFailedOneForgotten)
{
    FakeGateway gateway;
    gateway.Use();
    const QString a = QStringLiteral("13800000001");
    // The login is kept, so the two sends after it ask for no further login: one login request in
    // all.
    EXPECT_EQ(ConnectSmsGateway(QStringLiteral("8866"), QStringLiteral("shop"), QStringLiteral("pw")), QStringLiteral("true"));
    EXPECT_EQ(SendSms(a, QStringLiteral("一"), QStringLiteral("8866"), QStringLiteral("shop"), QStringLiteral("pw")), kSmsSent);
    EXPECT_EQ(SendSms(a, QStringLiteral("二"), QStringLiteral("8866"), QStringLiteral("shop"), QStringLiteral("pw")), kSmsSent);
    EXPECT_EQ(gateway.Requests(QStringLiteral("login")).size(), 1);

    gateway.refuseLogin = true;
    // A refused connect clears the kept login instead of leaving the old session in place.
    EXPECT_EQ(ConnectSmsGateway(QStringLiteral("8866"), QStringLiteral("shop"), QStringLiteral("bad")), QStringLiteral("false"));
    EXPECT_FALSE(SmsGatewayLoggedIn());
    EXPECT_EQ(SendSms(a, QStringLiteral("三"), QStringLiteral("8866"), QStringLiteral("shop"), QStringLiteral("pw")), QStringLiteral("false"));
    // Three logins: the first connect, the refused connect, and the send's own retry. The retry is
    // refused, so the send count stays at the two earlier sends.
    EXPECT_EQ(gateway.Requests(QStringLiteral("login")).size(), 3); // the send tried to log in again
    EXPECT_EQ(gateway.Requests(QStringLiteral("send")).size(), 2);

    // Under 30270 a login is asked with user and password and kept nowhere.
    gateway.refuseLogin = false;
    // Under kSdkOrgId the login request carries the user field, and SmsGatewayLoggedIn stays false
    // afterwards.
    EXPECT_EQ(ConnectSmsGateway(kSdkOrgId, QStringLiteral("shop"), QStringLiteral("pw")), QStringLiteral("true"));
    EXPECT_EQ(gateway.Requests(QStringLiteral("login")).last().value("user"), QStringLiteral("shop"));
    EXPECT_FALSE(SmsGatewayLoggedIn());

    // Codes 0, -7 and -19 have their own texts. -20 and the positive 3 both fall through to the
    // same text for an unknown code.
    EXPECT_EQ(SmsErrorText(0), QStringLiteral("正常!"));
    EXPECT_EQ(SmsErrorText(-7), QStringLiteral("费用不足"));
    EXPECT_EQ(SmsErrorText(-19), QStringLiteral("未定义错误"));
    EXPECT_EQ(SmsErrorText(-20), QStringLiteral("未知错误"));
    EXPECT_EQ(SmsErrorText(3), QStringLiteral("未知错误"));
}

TEST_F(Sms, SendCommandSendsEveryPartToEveryPhoneAndCountsFailures)
{
    FakeGateway gateway;
    gateway.Use();
    // Stores the organisation, user and password that the SMS commands read.
    Account(QStringLiteral("8866"), QStringLiteral("shop"), QStringLiteral("pw"));
    const QString a = QStringLiteral("13800000001"), b = QStringLiteral("13900000002");
    const QString part1 = QString(62, QChar(0x597D)); // 62 × 好
    const QString part2 = QStringLiteral("请到店取镜");
    // The text is 30 characters, the <xm> tag, 32 characters, then part2. The expected sends are
    // part1 whole and then part2, so the tag adds nothing here and the split falls after part1's
    // 62 characters.
    const QString text = part1.left(30) + QStringLiteral("<xm>") + part1.mid(30) + part2;

    struct Run {
        const char* name;
        QSet<QString> refused;
        QStringList log;
        QString box;
        // The stored text after a run: the typed text without its tag once anything was sent, the
        // old text when nothing was.
        QString kept; // 一般短信 afterwards
    };
    const QString sent = QStringLiteral("|手动发送|");
    // With b refused, each of the two parts goes to a and fails at b. That gives 2 successes and 2
    // failures, the two counts the box reports.
    const QList<Run> runs {
        { "all sent",
          {},
          { a + sent + part1 + kSignature, b + sent + part1 + kSignature, a + sent + part2 + kSignature, b + sent + part2 + kSignature },
          QStringLiteral("短信发送成功。"),
          part1 + part2 },
        { "one phone refused",
          { b },
          { a + sent + part1 + kSignature, a + sent + part2 + kSignature },
          QStringLiteral("发送成功的条数：2   \r发送失败的条数：2   "),
          part1 + part2 },
        { "none sent", { a, b }, {}, QStringLiteral("短信发送失败。"), QStringLiteral("上次的内容") },
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        // The log table is emptied so Log() shows only this run's rows.
        Exec(QStringLiteral("delete from noteinout"));
        // Seeds the stored text that the dialog must offer in memo2.
        SetSms(QStringLiteral("一般短信"), QStringLiteral("上次的内容"));
        gateway.refusedPhones = run.refused;
        Boxes().clear();
        // The gateway lives across runs, so only the sends after this count are compared.
        const int before = gateway.Requests(QStringLiteral("send")).size();
        DialogScript script;
        script.Then([&](TFdialog& d) {
            EXPECT_EQ(d.Text(QStringLiteral("memo2")), QStringLiteral("上次的内容")); // the stored text offered
            Fill({ { QStringLiteral("edit1"), a + QLatin1Char(',') + b }, { QStringLiteral("memo2"), text } })(d);
        });
        // The send command opens exactly one dialog of mode 发送短信.
        m_main->RunControl(QStringLiteral("N211"));
        EXPECT_EQ(script.modes, QStringList { QStringLiteral("发送短信") });
        // Ordered by part first: part1 to every phone, then part2 to every phone. Refused phones
        // still appear.
        EXPECT_EQ(gateway.Sends().mid(before),
                  (QStringList { a + QLatin1Char('|') + part1 + kSignature, b + QLatin1Char('|') + part1 + kSignature,
                                 a + QLatin1Char('|') + part2 + kSignature, b + QLatin1Char('|') + part2 + kSignature }));
        // Only successful sends are logged, with 手动发送 as the kind.
        EXPECT_EQ(Log(), run.log);
        EXPECT_EQ(Boxes(), Only(run.box));
        EXPECT_EQ(Stored(QStringLiteral("一般短信")), run.kept);
    }
}

// With no account stored, each command stops at its own box, and no request of any kind reaches
// the gateway.
TEST_F(Sms, CommandsNeedAnAccount)
{
    FakeGateway gateway;
    gateway.Use();
    for (const char* control : { "N210", "N211", "N223" }) {
        Boxes().clear();
        m_main->RunControl(QString::fromLatin1(control));
        EXPECT_EQ(Boxes(), Only(QStringLiteral("请先注册用户。"))) << control;
    }
    Boxes().clear();
    m_main->RunControl(QStringLiteral("N209"));
    EXPECT_EQ(Boxes(), Only(QStringLiteral("请您先注册。")));
    EXPECT_TRUE(gateway.Requests().isEmpty());
}

// Without a gateway address every SMS command says what is missing and
// where it is set, before anything is typed or sent.
TEST_F(Sms, WithoutAGatewayEveryCommandNamesTheMissingAddress)
{
    // An empty host with the other two settings kept.
    WriteSmsGatewaySettings({ QString(), 2, 2 });
    Account(QStringLiteral("8866"), QStringLiteral("shop"), QStringLiteral("pw"));
    // N208, the register command, is checked too: the address test comes before any dialog.
    for (const char* control : { "N208", "N209", "N210", "N211", "N223" }) {
        Boxes().clear();
        DialogScript script;
        m_main->RunControl(QString::fromLatin1(control));
        EXPECT_EQ(Boxes(), Only(SmsGatewayMissingText())) << control;
        // No dialog mode was recorded, so nothing was opened for typing.
        EXPECT_TRUE(script.modes.isEmpty()) << control;
    }
    EXPECT_TRUE(SmsGatewayMissingText().contains(QStringLiteral("SmsGatewayHost")));
}

TEST_F(Sms, ReceiveCommandLogsWhatCameAndMovesTheLastId)
{
    FakeGateway gateway;
    gateway.Use();
    Account(QStringLiteral("8866"), QStringLiteral("shop"), QStringLiteral("pw"));

    // With nothing incoming: one box, no log rows, and the stored last id written as "0".
    m_main->RunControl(QStringLiteral("N223"));
    EXPECT_EQ(Boxes(), Only(QStringLiteral("对不起，现在没有短信可接收。")));
    EXPECT_TRUE(Log().isEmpty());
    EXPECT_EQ(Stored(QStringLiteral("短信标识")), QStringLiteral("0"));

    // Two messages with ids 7 and 9; the second text holds an ASCII '|'.
    gateway.incoming = { { 7, QStringLiteral("13800000001"), QStringLiteral("2024-03-02 09:15:30"), QStringLiteral("我下午来取眼镜") },
                         { 9, QStringLiteral("13900000002"), QStringLiteral("2024-03-02 10:01:02"), QStringLiteral("好的|谢谢") } };
    Boxes().clear();
    m_main->RunControl(QStringLiteral("N223"));
    EXPECT_EQ(Boxes(), Only(QStringLiteral("短信接收成功,共收到2条短信。")));
    // Log(true) adds date and time columns split from the gateway's timestamp, and the '|' inside
    // the text comes back as the full-width ｜.
    EXPECT_EQ(Log(true), (QStringList { QStringLiteral("13800000001|手动接收|我下午来取眼镜|2024-03-02|09:15:30"),
                                        QStringLiteral("13900000002|手动接收|好的｜谢谢|2024-03-02|10:01:02") }));
    // The stored id moves to the last id received, 9.
    EXPECT_EQ(Stored(QStringLiteral("短信标识")), QStringLiteral("9"));
    QStringList after;
    for (const GatewayRequest& r : gateway.Requests(QStringLiteral("receive")))
        after << r.value("after");
    // One message a batch: asked again after each until none is left.
    EXPECT_EQ(after, (QStringList { QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("7"), QStringLiteral("9") }));
}

// Automatic receive runs through Timer3Timer, here under the kSdkOrgId rules.
TEST_F(Sms, AutomaticReceiveLogsAndCountsTheRowsOrSaysNothing)
{
    FakeGateway gateway;
    gateway.Use();
    Account(kSdkOrgId, QStringLiteral("shop"), QStringLiteral("pw"));
    SetSms(QStringLiteral("短信标识"), QStringLiteral("5"));
    // A batch size of 5 lets both messages come in one request.
    gateway.batchSize = 5;
    gateway.incoming = { { 1, QStringLiteral("13800000001"), QStringLiteral("2024-03-02 09:15:30"), QStringLiteral("收到") },
                         { 2, QStringLiteral("13900000002"), QStringLiteral("2024-03-02 09:20:00"), QStringLiteral("谢谢") } };
    m_module->Timer3Timer();
    EXPECT_EQ(Log(true), (QStringList { QStringLiteral("13800000001|自动接收|收到|2024-03-02|09:15:30"),
                                        QStringLiteral("13900000002|自动接收|谢谢|2024-03-02|09:20:00") }));
    EXPECT_EQ(Stored(QStringLiteral("短信标识")), QStringLiteral("0")); // these rules keep no id
    EXPECT_EQ(Boxes(), Only(QStringLiteral("系统自动接收到2条短信，请查看短信收发记录。")));
    // The busy flag is released after the run.
    EXPECT_EQ(m_module->SmsBusy, QStringLiteral("false"));
    // Under kSdkOrgId the receive request carries the user.
    EXPECT_EQ(gateway.Requests(QStringLiteral("receive")).first().value("user"), QStringLiteral("shop"));

    // A gateway that fails writes nothing and shows nothing.
    Exec(QStringLiteral("delete from noteinout"));
    SetSms(QStringLiteral("短信标识"), QStringLiteral("5"));
    Boxes().clear();
    gateway.incoming = { { 3, QStringLiteral("13800000001"), QStringLiteral("2024-03-02 11:00:00"), QStringLiteral("在吗") } };
    // Every request fails: the stored id stays 5, and no row, no box and no busy flag are left
    // behind.
    gateway.dropAll = true;
    m_module->Timer3Timer();
    EXPECT_TRUE(Log().isEmpty());
    EXPECT_EQ(Stored(QStringLiteral("短信标识")), QStringLiteral("5"));
    EXPECT_TRUE(Boxes().isEmpty());
    EXPECT_EQ(m_module->SmsBusy, QStringLiteral("false"));
}

TEST_F(Sms, RegisterWritesTheAccountOnlyWhenTheGatewayTakesIt)
{
    FakeGateway gateway;
    gateway.Use();
    // Organisation, user and password in the register dialog's fields edit1, edit2 and MaskEdit1.
    const Fields typed { { QStringLiteral("edit1"), QStringLiteral("8866") },
                         { QStringLiteral("edit2"), QStringLiteral("shop") },
                         { QStringLiteral("MaskEdit1"), QStringLiteral("pw") } };
    // A refused login shows the failure box and stores none of the three values.
    gateway.refuseLogin = true;
    {
        DialogScript script;
        script.Then(Fill(typed));
        m_main->RunControl(QStringLiteral("N208"));
    }
    EXPECT_EQ(Boxes(), Only(QStringLiteral("注册失败，请检查用户名和密码，并确保计算机已连上互联网。")));
    EXPECT_EQ(Stored(QStringLiteral("用户名")), QString());
    EXPECT_EQ(Stored(QStringLiteral("密码")), QString());
    EXPECT_EQ(Stored(QStringLiteral("机构标识")), QString());

    gateway.refuseLogin = false;
    Boxes().clear();
    {
        DialogScript script;
        script.Then(Fill(typed));
        m_main->RunControl(QStringLiteral("N208"));
    }
    EXPECT_EQ(Boxes(), Only(QStringLiteral("恭喜！注册成功！")));
    EXPECT_EQ(Stored(QStringLiteral("用户名")), QStringLiteral("shop"));
    EXPECT_EQ(Stored(QStringLiteral("密码")), QStringLiteral("pw"));
    EXPECT_EQ(Stored(QStringLiteral("机构标识")), QStringLiteral("8866"));
    // The accepted login uses the name "8866:shop".
    EXPECT_EQ(gateway.Requests(QStringLiteral("login")).last().value("login"), QStringLiteral("8866:shop"));
}

TEST_F(Sms, PasswordAndBalanceUnderBothRuleSets)
{
    FakeGateway gateway;
    gateway.Use();
    struct Case {
        const char* name;
        QString org;
        // The code the fake gateway answers the password change with.
        int answer;
        QList<Shown> boxes;
        QString stored; // 密码 afterwards
    };
    const QString tooShort = QStringLiteral("密码长度不能小于6位，建议使用字母与数字的组合。");
    const QList<Case> cases {
        { "gateway: changed", QStringLiteral("8866"), 0, Only(QStringLiteral("密码修改成功！")), QStringLiteral("newpw1") },
        { "gateway: an error code", QStringLiteral("8866"), -7, { { QStringLiteral("费用不足"), QStringLiteral("Dirov") } }, QStringLiteral("old") },
        { "30270: changed", kSdkOrgId, 0, Only(QStringLiteral("密码修改成功！")), QStringLiteral("newpw1") },
        { "30270: wrong old password", kSdkOrgId, -1, Only(QStringLiteral("原密码不正确。")), QStringLiteral("old") },
        { "30270: too short", kSdkOrgId, -7, Only(tooShort), QStringLiteral("old") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case logs in afresh under its own organisation.
        ForgetSmsGatewayLogin();
        Account(c.org, QStringLiteral("shop"), QStringLiteral("old"));
        gateway.passwordResult = c.answer;
        Boxes().clear();
        DialogScript script;
        script.Then([](TFdialog& d) {
            // The dialog comes up with the stored user already filled in.
            EXPECT_EQ(d.Text(QStringLiteral("edit1")), QStringLiteral("shop"));
            d.Find<QLineEdit>(QStringLiteral("MaskEdit1"))->setText(QStringLiteral("old"));
            d.Find<QLineEdit>(QStringLiteral("MaskEdit2"))->setText(QStringLiteral("newpw1"));
            d.AcceptDialog();
        });
        m_main->RunControl(QStringLiteral("N209"));
        EXPECT_EQ(Boxes(), c.boxes);
        EXPECT_EQ(Stored(QStringLiteral("密码")), c.stored);
        // The new password is always sent. Under kSdkOrgId the old password goes along in the same
        // request.
        const GatewayRequest asked = gateway.Requests(QStringLiteral("password")).last();
        EXPECT_EQ(asked.value("newpassword"), QStringLiteral("newpw1"));
        if (c.org == kSdkOrgId)
            EXPECT_EQ(asked.value("password"), QStringLiteral("old"));
    }

    // A wrong old password at the login.
    ForgetSmsGatewayLogin();
    Account(QStringLiteral("8866"), QStringLiteral("shop"), QStringLiteral("old"));
    // A refused login fails both the password change and the balance, each with its own text.
    gateway.refuseLogin = true;
    Boxes().clear();
    {
        DialogScript script;
        script.Then(Fill({ { QStringLiteral("MaskEdit1"), QStringLiteral("bad") }, { QStringLiteral("MaskEdit2"), QStringLiteral("x") } }));
        m_main->RunControl(QStringLiteral("N209"));
    }
    EXPECT_EQ(Boxes(), Only(QStringLiteral("原用户名或原密码不正确。")));
    Boxes().clear();
    m_main->RunControl(QStringLiteral("N210"));
    EXPECT_EQ(Boxes(), Only(QStringLiteral("注册短信的用户名或密码不正确。")));
    gateway.refuseLogin = false;

    // The balance: the gateway's price, or the fixed 0.10 under 30270.
    Boxes().clear();
    m_main->RunControl(QStringLiteral("N210"));
    // Under the gateway rules the price per message comes from the gateway.
    EXPECT_EQ(Boxes(), Only(QStringLiteral("单价／条：0.08 元     \r帐户余额：123.46 元     ")));
    Account(kSdkOrgId, QStringLiteral("shop"), QStringLiteral("old"));
    Boxes().clear();
    m_main->RunControl(QStringLiteral("N210"));
    EXPECT_EQ(Boxes(), Only(QStringLiteral("单价／条：0.10 元     \r帐户余额：123.46 元     ")));
    // A balance request that fails shows the same text as a refused login.
    gateway.dropAll = true;
    Boxes().clear();
    m_main->RunControl(QStringLiteral("N210"));
    EXPECT_EQ(Boxes(), Only(QStringLiteral("注册短信的用户名或密码不正确。")));
}
