// The SMS of an account set are that set's own: after 更换帐套 the manual
// send logs in with the new set's account and signs with its signature, and
// the schedule is the new set's; received messages are logged whatever
// form their time came in, and the last id never passes a message that was
// not logged.
#include "smsfixture.h"

#include "shell/Udatapathset.h"
#include "shell/metadata.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlQuery>

namespace {

// Helpers write the SMS settings of whichever account set is current and switch sets through the
// main window. Together they let one test give two sets different accounts, signatures and
// schedules, then check which of them is used.
class SmsSets : public SmsFixture {
protected:
    // Writes one system setting through the module's writeinfo call as a single group|name|value
    // text. The call must answer the text true. An ASSERT inside this void helper returns only
    // from the helper, so the caller carries on after a failure.
    void Setting(const QString& group, const QString& name, const QString& value)
    {
        ASSERT_EQ(m_module->Call(QStringLiteral("writeinfo"), { QStringLiteral("系统配置信息录入"), QString(), group + QLatin1Char('|') + name + QLatin1Char('|') + value }),
                  QStringLiteral("true"));
    }
    // The set's SMS account, signature and birthday schedule.
    void Shop(const QString& org, const QString& user, const QString& signature, const QString& birthdayText)
    {
        Account(org, user, QStringLiteral("pw"));
        Setting(QStringLiteral("短信配置"), QStringLiteral("短信签名"), signature);
        // These three settings are the set's birthday schedule: switched on, the time and the
        // text. After a set change the test reads the text back from the module's BirthdayText.
        Setting(QStringLiteral("短信配置"), QStringLiteral("客户生日是否定时自动发送"), QStringLiteral("true"));
        Setting(QStringLiteral("短信配置"), QStringLiteral("客户生日定时发送时间"), QStringLiteral("10:00:00"));
        Setting(QStringLiteral("短信配置"), QStringLiteral("客户生日定时发送内容"), birthdayText);
    }
    // 更换帐套 to setName, logged in as 超级用户 (no password set asked).
    void ChangeTo(const QString& setName)
    {
        // Stores the wanted set as the last-chosen one before the change starts. The change is
        // expected to land on this set, which the ASSERT on AccountSetName below checks.
        LocalSettings::Set(m_module->Dbsetdata, kLoginSettingsGroup, QStringLiteral("上次登录时所选帐套"), setName);
        DialogScript script;
        // The script answers the dialogs in the order they open: confirm the change, log in with
        // an empty password, then reject the next dialog.
        script.Then(DialogScript::Ok()).Then(DialogScript::Login(QStringLiteral("超级用户"), QString())).Then([](TFdialog& d) { d.reject(); });
        // The script must exist before this call, because the change's dialogs are modal and are
        // answered while N212Click runs.
        m_main->N212Click();
        ASSERT_EQ(m_main->AccountSetName, setName);
    }
    void SendByHand(const QString& phone, const QString& text)
    {
        DialogScript script;
        // Capturing phone and text by reference holds because the dialog runs inside RunControl,
        // before SendByHand returns.
        script.Then([&](TFdialog& d) {
            d.Find<QLineEdit>(QStringLiteral("edit1"))->setText(phone);
            d.Find<QPlainTextEdit>(QStringLiteral("memo2"))->setPlainText(text);
            d.AcceptDialog();
        });
        m_main->RunControl(QStringLiteral("N211"));
    }
};

} // namespace

TEST_F(SmsSets, AnAccountSetChangeBringsTheNewSetsAccountSignatureAndSchedule)
{
    // The server is started once so that it creates its data folder and business database. It is
    // then stopped, so the files can be copied and edited.
    ServerProcess own;
    QString error;
    ASSERT_TRUE(own.Start(&error)) << error.toStdString();
    own.Stop();
    const QString folder = own.DataFolder();
    // The copy, named xidian.db, gives the second set a database with the same contents as the
    // default one.
    ASSERT_TRUE(QFile::copy(own.BusinessDb(), folder + QStringLiteral("/xidian.db")));
    {
        // A named connection leaves the default connection alone. The query and database handles
        // are emptied before removeDatabase, so no handle still uses the connection when it is
        // removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sms-sets"));
        db.setDatabaseName(folder + QStringLiteral("/serverset.db"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // The row ties the set name 西店 to the value xidian, matching the copied file's name.
        EXPECT_TRUE(q.exec(QStringLiteral("insert into systemset (id, mkey, name, f_value, f_param) values (900, '帐套设置', '西店', 'xidian', '')")));
        q = QSqlQuery();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("sms-sets"));
    }
    // Restarted so the server sees the new set row.
    ASSERT_TRUE(own.Start(&error)) << error.toStdString();
    ASSERT_NO_FATAL_FAILURE(ConnectLoggedIn(*m_module, own.port));
    As(QStringLiteral("超级用户"));
    FakeGateway gateway;
    gateway.Use();

    ChangeTo(QStringLiteral("西店"));
    // Each set gets its own org and user. The session texts expected below carry them, e.g.
    // s-5501:east for the default set.
    Shop(QStringLiteral("5502"), QStringLiteral("west"), QStringLiteral("【西店】"), QStringLiteral("西店祝<xm>生日快乐"));
    ChangeTo(QStringLiteral("默认帐套"));
    Shop(QStringLiteral("5501"), QStringLiteral("east"), QStringLiteral("【A店】"), QStringLiteral("A店祝<xm>生日快乐"));
    // Back on the default set, its settings and schedule are loaded by hand, so the first send
    // uses its account.
    LoadSetSmsSettings(*m_main);
    m_module->LoadSmsSchedule();

    SendByHand(QStringLiteral("13800000001"), QStringLiteral("A店通知"));
    ASSERT_EQ(gateway.Requests(QStringLiteral("send")).size(), 1);
    EXPECT_EQ(gateway.Requests(QStringLiteral("send")).last().value("session"), QStringLiteral("s-5501:east"));
    // The signature follows the text: A店通知 plus 【A店】.
    EXPECT_EQ(gateway.Requests(QStringLiteral("send")).last().value("text"), QStringLiteral("A店通知【A店】"));

    // From here on nothing is loaded by hand. The change alone must bring the new set's login,
    // signature and schedule, as the checks below show.
    ChangeTo(QStringLiteral("西店"));
    SendByHand(QStringLiteral("13800000002"), QStringLiteral("西店通知"));
    ASSERT_EQ(gateway.Requests(QStringLiteral("send")).size(), 2);
    EXPECT_EQ(gateway.Requests(QStringLiteral("send")).last().value("session"), QStringLiteral("s-5502:west")) << "西店 billed, not A";
    EXPECT_EQ(gateway.Requests(QStringLiteral("send")).last().value("text"), QStringLiteral("西店通知【西店】"));
    EXPECT_EQ(m_module->BirthdayText, QStringLiteral("西店祝<xm>生日快乐"));
    EXPECT_EQ(m_main->SmsSignature, QStringLiteral("【西店】"));
    ForgetSmsGatewayLogin();
}

TEST_F(SmsSets, ReceivedMessagesAreLoggedWhateverTheFormOfTheirTime)
{
    FakeGateway gateway;
    gateway.Use();
    Account(QStringLiteral("8866"), QStringLiteral("shop"), QStringLiteral("pw"));
    // With a batch of 5, all four messages come in one batch.
    gateway.batchSize = 5;
    // Four forms of time: a full date and time, a slashed date without seconds, none at all, and a
    // text that is no time.
    gateway.incoming = { { 1, QStringLiteral("13800000001"), QStringLiteral("2013-03-02 09:15:30"), QStringLiteral("一") },
                         { 2, QStringLiteral("13800000002"), QStringLiteral("2013/3/2 9:16"), QStringLiteral("二") },
                         { 3, QStringLiteral("13800000003"), QString(), QStringLiteral("三") },
                         { 4, QStringLiteral("13800000004"), QStringLiteral("上午九点"), QStringLiteral("四") } };
    m_main->RunControl(QStringLiteral("N223"));
    EXPECT_EQ(Boxes(), (QList<Shown> { { QStringLiteral("短信接收成功,共收到4条短信。"), kInfoCaption } }));
    const QStringList log = Log(true);
    ASSERT_EQ(log.size(), 4);
    EXPECT_EQ(log[0], QStringLiteral("13800000001|手动接收|一|2013-03-02|09:15:30"));
    // The slashed form is logged as a dashed date with seconds 00, e.g. 2013/3/2 9:16 becomes
    // 2013-03-02 and 09:16:00.
    EXPECT_EQ(log[1], QStringLiteral("13800000002|手动接收|二|2013-03-02|09:16:00"));
    EXPECT_TRUE(log[2].startsWith(QStringLiteral("13800000003|手动接收|三|2012-08-28|"))) << "the session's date";
    // A text that does not read as a time keeps the session's date and is logged unchanged as the
    // time.
    EXPECT_EQ(log[3], QStringLiteral("13800000004|手动接收|四|2012-08-28|上午九点"));
    // The stored last id is that of the last message logged.
    EXPECT_EQ(Stored(QStringLiteral("短信标识")), QStringLiteral("4"));

    // A message the server did not take stops the batch: the last id stays
    // on the one before it, and the count says what was logged.
    Exec(QStringLiteral("delete from noteinout"));
    ReceivedBatch batch;
    batch.lastId = QStringLiteral("7");
    // Message 6 carries 02-30, a date that does not exist. It stops the batch, so the count is 1
    // and the last id is 5, not the batch's lastId of 7.
    batch.messages = { { QStringLiteral("13800000005"), QStringLiteral("2013-03-03"), QStringLiteral("10:00:00"), QStringLiteral("五"), QStringLiteral("5") },
                       { QStringLiteral("13800000006"), QStringLiteral("2013-02-30"), QStringLiteral("10:00:00"), QStringLiteral("六"), QStringLiteral("6") },
                       { QStringLiteral("13800000007"), QStringLiteral("2013-03-03"), QStringLiteral("10:00:00"), QStringLiteral("七"), QStringLiteral("7") } };
    EXPECT_EQ(LogReceivedSms(batch, QStringLiteral("自动接收")), 1);
    EXPECT_EQ(Log(), QStringList { QStringLiteral("13800000005|自动接收|五") });
    EXPECT_EQ(Stored(QStringLiteral("短信标识")), QStringLiteral("5"));
}
