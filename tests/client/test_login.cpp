// The login, date and account-set modes of the input dialog and the main
// window's login commands, against a real server.
#include "besideserver.h"
#include "loginfixture.h"
#include "modalsteps.h"
#include "shell/metadata.h"
#include "shell/Udatapathset.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QThread>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <atomic>
#include <thread>

namespace {

class Login : public LoginFixture { };

// A shown dialog of a mode, built and not modal.
std::unique_ptr<TFdialog> Open(const QString& mode, const QStringList& inputs = {})
{
    auto d = std::make_unique<TFdialog>();
    d->DialogMode = mode;
    d->Inputs = inputs;
    d->show();
    QCoreApplication::processEvents();
    return d;
}

TEST_F(Login, PasswordsAcceptedRefusedAndTheThirdWrongOneEndsTheProgram)
{
    const QString wrong = QStringLiteral("密码不正确，请重新输入。");
    struct Case {
        const char* user;
        QStringList passwords; // typed one after the other
        bool accepted;
        int boxes;
        int ends;
    } cases[] = {
        { "张三", { "abc" }, true, 0, 0 },
        { "张三", { "ABC", "abc " , "abc" }, true, 2, 0 }, // case and blanks count
        { "李四", { "pw", "pw " }, true, 1, 0 },           // a stored trailing blank is needed
        { "超级用户", { "" }, true, 0, 0 },
        { "张三", { "x", "y", "z" }, false, 2, 1 },        // the third ends it, without a box
    };
    for (const Case& c : cases) {
        m_captured->shown.clear();
        m_captured->ends = 0;
        ResetProgramEnding();
        auto d = Open(QStringLiteral("用户登录"));
        EXPECT_EQ(d->windowTitle(), QStringLiteral("用户登录"));
        auto* box = d->Find<QComboBox>(QStringLiteral("ComboBox1"));
        ASSERT_TRUE(box);
        EXPECT_FALSE(box->isEditable()); // few users: a pure list
        EXPECT_EQ(box->itemText(0), QStringLiteral("超级用户"));
        box->setCurrentIndex(box->findText(QString::fromUtf8(c.user)));
        // 超级用户 without a password is asked to set one: put off here.
        DialogScript putOff;
        for (const QString& password : c.passwords) {
            d->Find<QLineEdit>(QStringLiteral("maskedit1"))->setText(password);
            d->AcceptDialog();
            if (d->isVisible()) // refused: the password is typed anew
                EXPECT_EQ(d->Find<QLineEdit>(QStringLiteral("maskedit1"))->text(), QString()) << password.toStdString();
        }
        const std::string what = (QString::fromUtf8(c.user) + c.passwords.join(QLatin1Char(','))).toStdString();
        EXPECT_EQ(putOff.modes, QString::fromUtf8(c.user) == QStringLiteral("超级用户") ? QStringList { QStringLiteral("设置密码") } : QStringList {}) << what;
        EXPECT_EQ(d->Results, c.accepted ? QStringList { QString::fromUtf8(c.user) } : QStringList {}) << what;
        EXPECT_EQ(m_captured->shown.size(), c.boxes) << what;
        for (const Shown& s : m_captured->shown)
            EXPECT_EQ(s, (Shown { wrong, QStringLiteral("提示") }));
        EXPECT_EQ(m_captured->ends, c.ends) << what;
        EXPECT_FALSE(d->isVisible()) << what;
    }
}

TEST_F(Login, AnUnknownUserStaysOpenAndAQuoteInTheNameBreaksNothing)
{
    auto d = Open(QStringLiteral("用户登录"));
    auto* box = d->Find<QComboBox>(QStringLiteral("combobox1"));
    box->setEditable(true);
    box->setEditText(QStringLiteral("O'Neil' or '1'='1"));
    d->AcceptDialog();
    EXPECT_TRUE(d->Results.isEmpty());
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(m_captured->shown, (QList<Shown> { { QStringLiteral("此用户不存在，请重新输入用户名。"), QStringLiteral("提示") } }));
}

TEST_F(Login, EnterInTheUserBoxSelectsTheFirstNameContainingTheText)
{
    auto d = Open(QStringLiteral("用户登录"));
    auto* box = d->Find<QComboBox>(QStringLiteral("combobox1"));
    box->setEditable(true);
    box->setEditText(QStringLiteral("四"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &enter);
    EXPECT_EQ(box->currentText(), QStringLiteral("李四"));
    EXPECT_TRUE(d->Results.isEmpty()); // only the password's Enter accepts
}

TEST_F(Login, TypedTextInALongUserListSearchesByContainingNotByBeginning)
{
    // 23 users and more: the box takes typing. "四号…" begin with the text,
    // "李四" (listed earlier) contains it and is the one Enter selects.
    for (int i = 0; i < 21; ++i)
        OnSet(QStringLiteral("insert into userinfo (id, number, name, f_password) values (%1, '9%1', '四号%1', '')").arg(500 + i));
    auto d = Open(QStringLiteral("用户登录"));
    OnSet(QStringLiteral("delete from userinfo where id>=500"));
    auto* box = d->Find<QComboBox>(QStringLiteral("combobox1"));
    ASSERT_TRUE(box->isEditable());
    const int count = box->count();
    box->lineEdit()->clear();
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("四"));
    QCoreApplication::sendEvent(box->lineEdit(), &typed);
    EXPECT_EQ(box->currentText(), QStringLiteral("四")); // nothing completed
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(box->currentText(), QStringLiteral("李四"));
    EXPECT_EQ(box->count(), count);
    EXPECT_TRUE(d->Results.isEmpty());
}

TEST_F(Login, EscClosesWithoutResults)
{
    auto d = Open(QStringLiteral("修改密码"));
    d->Find<QLineEdit>(QStringLiteral("edit1"))->setText(QStringLiteral("a"));
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(d->Find<QLineEdit>(QStringLiteral("edit1")), &esc);
    EXPECT_FALSE(d->isVisible());
    EXPECT_TRUE(d->Results.isEmpty());
    EXPECT_FALSE(d->Accepted);
}

// Every field a password is typed into is masked: the own and the first
// password ask for the new one twice instead of showing it.
TEST_F(Login, EveryPasswordFieldIsMasked)
{
    const struct {
        const char* mode;
        const char* field;
    } fields[] = { { "用户登录", "MaskEdit1" }, { "用户密码", "edit2" }, { "修改密码", "edit1" }, { "修改密码", "edit2" },
                   { "修改密码", "edit3" }, { "设置密码", "edit1" }, { "设置密码", "edit2" } };
    for (const auto& f : fields) {
        auto d = Open(QString::fromUtf8(f.mode), { QStringLiteral("张三"), QString() });
        auto* edit = d->Find<QLineEdit>(QString::fromUtf8(f.field));
        ASSERT_TRUE(edit) << f.mode << " " << f.field;
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password) << f.mode << " " << f.field;
    }
}

TEST_F(Login, UserPasswordModeKeepsTheSuperUsersNameAndNeedsAName)
{
    auto d = Open(QStringLiteral("用户密码"), { QStringLiteral("超级用户"), QStringLiteral("x") });
    EXPECT_FALSE(d->Find<QLineEdit>(QStringLiteral("edit1"))->isEnabled());
    EXPECT_EQ(d->Find<QLineEdit>(QStringLiteral("edit2"))->echoMode(), QLineEdit::Password);
    d->AcceptDialog();
    EXPECT_EQ(d->Results, (QStringList { QStringLiteral("超级用户"), QStringLiteral("x") }));

    // The password is asked twice: two different ones keep the window open, the second to type again.
    auto twice = Open(QStringLiteral("用户密码"), { QStringLiteral("张三"), QString() });
    twice->Find<QLineEdit>(QStringLiteral("edit2"))->setText(QStringLiteral("pw1"));
    twice->Find<QLineEdit>(QStringLiteral("edit3"))->setText(QStringLiteral("pw2"));
    twice->AcceptDialog();
    EXPECT_TRUE(twice->Results.isEmpty());
    EXPECT_TRUE(twice->isVisible());
    EXPECT_EQ(twice->Find<QLineEdit>(QStringLiteral("edit3"))->text(), QString());
    EXPECT_EQ(twice->Find<QLineEdit>(QStringLiteral("edit3"))->echoMode(), QLineEdit::Password);
    EXPECT_EQ(m_captured->shown, (QList<Shown> { { QStringLiteral("两次输入的新密码不一致，请重新输入。"), QStringLiteral("提示") } }));
    m_captured->shown.clear();
    twice->Find<QLineEdit>(QStringLiteral("edit3"))->setText(QStringLiteral("pw1"));
    twice->AcceptDialog();
    EXPECT_EQ(twice->Results, (QStringList { QStringLiteral("张三"), QStringLiteral("pw1") }));

    auto e = Open(QStringLiteral("用户密码"), { QStringLiteral("张三"), QString() });
    EXPECT_TRUE(e->Find<QLineEdit>(QStringLiteral("edit1"))->isEnabled());
    e->Find<QLineEdit>(QStringLiteral("edit1"))->clear();
    e->AcceptDialog();
    EXPECT_TRUE(e->Results.isEmpty());
    EXPECT_EQ(m_captured->shown, (QList<Shown> { { QStringLiteral("请输入用户名称。"), QStringLiteral("提示") } }));
}

// Keys typed at once go where a password is expected: the login's password
// once a user is shown as chosen (and again after another is picked from
// the list), an existing user's new password in 用户密码, so his name is
// never typed over. A new user's window starts on the name.
TEST_F(Login, PasswordFieldsTakeTheKeysTypedAtOnce)
{
    {
        auto d = Open(QStringLiteral("用户登录"));
        d->activateWindow();
        QCoreApplication::processEvents();
        auto* box = d->Find<QComboBox>(QStringLiteral("combobox1"));
        auto* password = d->Find<QLineEdit>(QStringLiteral("MaskEdit1"));
        ASSERT_GE(box->currentIndex(), 0);
        EXPECT_EQ(d->focusWidget(), password);
        box->setFocus();
        box->setCurrentIndex(box->findText(QStringLiteral("张三")));
        emit box->activated(box->currentIndex());
        EXPECT_EQ(d->focusWidget(), password);
        // What is typed is the password, and the chosen user stays chosen.
        QTest::keyClicks(d->focusWidget(), QStringLiteral("abc"));
        EXPECT_EQ(password->text(), QStringLiteral("abc"));
        EXPECT_EQ(box->currentText(), QStringLiteral("张三"));
    }
    {
        auto d = Open(QStringLiteral("用户密码"), { QStringLiteral("张三"), QStringLiteral("old") });
        EXPECT_EQ(d->focusWidget(), d->Find<QLineEdit>(QStringLiteral("edit2")));
        // What is typed replaces the old password, never the name.
        QTest::keyClicks(d->focusWidget(), QStringLiteral("clerk1"));
        EXPECT_EQ(d->Find<QLineEdit>(QStringLiteral("edit1"))->text(), QStringLiteral("张三"));
        EXPECT_EQ(d->Find<QLineEdit>(QStringLiteral("edit2"))->text(), QStringLiteral("clerk1"));
    }
    {
        auto d = Open(QStringLiteral("用户密码"), { QString(), QString() });
        EXPECT_EQ(d->focusWidget(), d->Find<QLineEdit>(QStringLiteral("edit1")));
    }
}

TEST_F(Login, AnUnknownModeBuildsNothing)
{
    auto d = Open(QStringLiteral("没有这种模式"));
    EXPECT_EQ(d->windowTitle(), QStringLiteral("对话框"));
    EXPECT_TRUE(d->Created().isEmpty());
    d->AcceptDialog();
    EXPECT_TRUE(d->Results.isEmpty());
    EXPECT_FALSE(d->Accepted);
}

TEST_F(Login, DateRangeRemembersItsDatesOnRequest)
{
    m_main->BusinessDate = QStringLiteral("2012-08-28");
    // The template holds the rows unticked; without them the first save makes them.
    OnSet(QStringLiteral("delete from systemset where mkey='日期录入'"));
    const QString counterBefore = One(QStringLiteral("select f_value from systemset where mkey='标识' and name='systemset'"));
    ASSERT_FALSE(counterBefore.isEmpty());
    {
        auto d = Open(QStringLiteral("日期录入"));
        EXPECT_EQ(d->windowTitle(), QStringLiteral("对话框"));
        EXPECT_EQ(d->Text(QStringLiteral("edit1")), QStringLiteral("2012-08-28")); // nothing remembered yet
        EXPECT_EQ(d->Text(QStringLiteral("edit2")), QStringLiteral("2012-08-28"));
        // Each picker writes its own field.
        d->Find<TDropDate>(QStringLiteral("DateTimePicker2"))->setDate(QDate(2012, 8, 1));
        EXPECT_EQ(d->Text(QStringLiteral("edit1")), QStringLiteral("2012-08-01"));
        EXPECT_EQ(d->Text(QStringLiteral("edit2")), QStringLiteral("2012-08-28"));
        d->Find<QCheckBox>(QStringLiteral("checkbox1"))->setChecked(true);
        d->AcceptDialog();
        EXPECT_EQ(d->Results, (QStringList { QStringLiteral("2012-08-01"), QStringLiteral("2012-08-28") }));
    }
    const qint64 n = counterBefore.toLongLong() + 1;
    EXPECT_EQ(One(QStringLiteral("select f_value from systemset where mkey='标识' and name='systemset'")), QString::number(n + 2));
    EXPECT_EQ(One(QStringLiteral("select id from systemset where mkey='日期录入' and name='是否自动保存'")), QString::number(n));
    EXPECT_EQ(One(QStringLiteral("select f_value from systemset where id=%1").arg(n + 1)), QStringLiteral("2012-08-01"));
    EXPECT_EQ(One(QStringLiteral("select name from systemset where id=%1").arg(n + 2)), QStringLiteral("终止日期"));
    {
        // Remembered now; two inputs of which the first is empty.
        auto d = Open(QStringLiteral("日期录入"), { QString(), QStringLiteral("2012-09-30") });
        EXPECT_EQ(d->Text(QStringLiteral("edit1")), QStringLiteral("2012-08-01"));
        EXPECT_EQ(d->Text(QStringLiteral("edit2")), QStringLiteral("2012-09-30"));
        EXPECT_TRUE(d->Find<QCheckBox>(QStringLiteral("checkbox1"))->isChecked());
        d->Find<QCheckBox>(QStringLiteral("checkbox1"))->setChecked(false);
        d->CancelDialog(); // a cancel saves as well
        EXPECT_TRUE(d->Results.isEmpty());
    }
    EXPECT_EQ(One(QStringLiteral("select f_value from systemset where mkey='日期录入' and name='是否自动保存'")), QStringLiteral("false"));
    EXPECT_EQ(One(QStringLiteral("select f_value from systemset where mkey='日期录入' and name='起始日期'")), QStringLiteral("2012-08-01"));
    // Clean up for the other tests of the suite.
    OnSet(QStringLiteral("delete from systemset where mkey='日期录入'"));
}

TEST_F(Login, DateRangeSavedWhileAnotherClientWritesKeepsIdsOfItsOwn)
{
    m_main->BusinessDate = QStringLiteral("2012-08-28");
    OnSet(QStringLiteral("delete from systemset where mkey='日期录入' or name='另一客户端'"));
    // Another writer is in the middle of saving a setting: it holds the
    // write lock while the dialog closes, then takes the next systemset id.
    // (A client's statements commit one by one, so the writer holds the set's
    // file itself, as the server does while it saves another client's row.)
    std::atomic<int> step { 0 };
    std::thread other([&] {
        const QString name = QStringLiteral("other-writer");
        {
            QString error;
            QSqlDatabase db = OpenBesideServer(s_server->BusinessDb(), name, &error);
            QSqlQuery q(db);
            if (!db.isOpen() || !q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
                step = -1;
            } else {
                step = 1;
                QThread::msleep(500); // the dialog reads meanwhile and waits for the lock
                q.exec(QStringLiteral("update systemset set f_value=f_value+1 where mkey='标识' and name='systemset'"));
                q.exec(QStringLiteral("insert into systemset (id, mkey, name, f_value) select f_value, '其它配置', '另一客户端', 'x' "
                                      "from systemset where mkey='标识' and name='systemset'"));
                q.exec(QStringLiteral("COMMIT"));
            }
        }
        QSqlDatabase::removeDatabase(name);
    });
    QElapsedTimer waited;
    waited.start();
    while (step == 0 && waited.elapsed() < 10000)
        QThread::msleep(5);
    ASSERT_EQ(step.load(), 1);
    {
        auto d = Open(QStringLiteral("日期录入"), { QStringLiteral("2012-08-01"), QString() });
        QTest::mouseClick(d->Find<QCheckBox>(QStringLiteral("checkbox1")), Qt::LeftButton);
        ASSERT_TRUE(d->Find<QCheckBox>(QStringLiteral("checkbox1"))->isChecked());
        QTest::keyClick(d->Find<QLineEdit>(QStringLiteral("edit2")), Qt::Key_Return); // OK
        EXPECT_EQ(d->Results, (QStringList { QStringLiteral("2012-08-01"), QStringLiteral("2012-08-28") }));
    }
    other.join();
    EXPECT_EQ(One(QStringLiteral("select group_concat(name || '=' || f_value, ',') from (select name, f_value from systemset "
                                 "where mkey='日期录入' or name='另一客户端' order by id)")),
              QStringLiteral("另一客户端=x,是否自动保存=true,起始日期=2012-08-01,终止日期=2012-08-28"))
        << "both clients' rows, each with an id of its own";
    EXPECT_EQ(One(QStringLiteral("select (select max(id) from systemset) <= cast(f_value as integer) from systemset where mkey='标识' and name='systemset'")),
              QStringLiteral("1"))
        << "the counter stays at or above every id";
    OnSet(QStringLiteral("delete from systemset where mkey='日期录入' or name='另一客户端'"));
}

TEST_F(Login, AccountSetListPreselectsOrTakesTheFirst)
{
    auto d = Open(QStringLiteral("选择帐套"), { QStringLiteral("别的帐套"), QStringLiteral("true") });
    auto* box = d->Find<QComboBox>(QStringLiteral("combobox1"));
    EXPECT_FALSE(box->isEditable());
    EXPECT_EQ(box->currentText(), QStringLiteral("默认帐套"));
    EXPECT_TRUE(d->Find<QCheckBox>(QStringLiteral("checkbox1"))->isChecked());
    d->AcceptDialog();
    EXPECT_EQ(d->Results, (QStringList { QStringLiteral("默认帐套"), QStringLiteral("true") }));
}

TEST_F(Login, StartUpWithTheSetFirstAsksSetThenUserThenDate)
{
    LocalSettings::Set(m_module->Dbsetdata, kLoginSettingsGroup, QStringLiteral("登录时先选择帐套"), QStringLiteral("true"));
    DialogScript script;
    script.Then(DialogScript::Ok()).Then(DialogScript::Login(QStringLiteral("张三"), QStringLiteral("abc"))).Then(DialogScript::Ok());
    m_main->Login();
    EXPECT_EQ(script.modes, (QStringList { QStringLiteral("选择帐套"), QStringLiteral("用户登录"), QStringLiteral("当前日期") }));
    EXPECT_EQ(m_main->AccountSetName, QStringLiteral("默认帐套"));
    EXPECT_EQ(m_main->AccountSetDb, QStringLiteral("deroziv"));
    EXPECT_EQ(m_main->StatusTexts().value(1), QStringLiteral("       操作员：张三"));
    EXPECT_EQ(LocalSettings::Value(m_module->Dbsetdata, kLoginSettingsGroup, QStringLiteral("上次登录时所选帐套")), QStringLiteral("默认帐套"));
    EXPECT_EQ(m_captured->ends, 0);
}

TEST_F(Login, ReLoginChangesTheStatusBarAndTheServersUser)
{
    As(QStringLiteral("超级用户"));
    m_main->AccountSetName = QStringLiteral("默认帐套");
    DialogScript script;
    script.Then(DialogScript::Login(QStringLiteral("张三"), QStringLiteral("abc")));
    m_main->N153Click();
    EXPECT_EQ(m_main->OperatorName, QStringLiteral("张三"));
    EXPECT_EQ(m_main->StatusTexts(),
              (QStringList { QStringLiteral("       当前日期：2012-08-28"), QStringLiteral("       操作员：张三"),
                             QStringLiteral("       当前帐套：默认帐套") }));
    EXPECT_EQ(m_main->NewsRight, QStringLiteral("false"));
    // The server writes the session's user into what it records (the SMS
    // log, his right's).
    OnSet(QStringLiteral("insert into userright (userid, rightid, ifhave) select 2, id, 'true' from rightinfo where name='短信管理权限'"));
    EXPECT_EQ(m_module->Call(QStringLiteral("writeinfo"), { QStringLiteral("短信收发记录录入"), QString(), QStringLiteral("139|发送|测试") }),
              QStringLiteral("true"));
    EXPECT_EQ(One(QStringLiteral("select runner from noteinout where content='测试'")), QStringLiteral("张三"));
    EXPECT_EQ(m_captured->ends, 0);

    DialogScript cancel; // no step: the login is cancelled
    m_main->N153Click();
    EXPECT_EQ(m_captured->ends, 1);
}

// The server works for whoever the login window logged in, and for no one
// before: a fresh link is refused everything but the login, and once 张三
// logged in setparam cannot make the session the super user.
TEST_F(Login, TheLoginWindowLogsTheServersSessionIn)
{
    m_module->ConnectServer(QStringLiteral("127.0.0.1"), s_server->port); // a fresh link, nobody logged in
    const auto refusal = [this](const QString& user) {
        try {
            m_module->Call(QStringLiteral("setparam"), { user + QStringLiteral("|2012-08-28") });
            return QString();
        } catch (const ServerError& e) {
            return e.text();
        }
    };
    EXPECT_EQ(refusal(QStringLiteral("超级用户")), QStringLiteral("请先登录。"));
    DialogScript script;
    script.Then(DialogScript::Login(QStringLiteral("张三"), QStringLiteral("abc")));
    EXPECT_EQ(AskDialog(QStringLiteral("用户登录")).results, QStringList { QStringLiteral("张三") });
    EXPECT_FALSE(refusal(QStringLiteral("超级用户")).isEmpty());
    EXPECT_EQ(refusal(QStringLiteral("张三")), QString());
}

TEST_F(Login, AnAccountSetTheServerDoesNotKnowEndsTheProgram)
{
    As(QStringLiteral("超级用户"));
    DialogScript script;
    script.Then([](TFdialog& d) {
        auto* box = d.Find<QComboBox>(QStringLiteral("combobox1"));
        box->setEditable(true);
        box->setEditText(QStringLiteral("没有的帐套"));
        d.AcceptDialog();
    });
    m_main->N212Click();
    EXPECT_EQ(m_captured->shown,
              (QList<Shown> { { QStringLiteral("帐套名称输入不正确，系统将自动关闭，请重新进入系统。"), QStringLiteral("确认") } }));
    EXPECT_EQ(m_captured->ends, 1);
    EXPECT_EQ(script.modes, (QStringList { QStringLiteral("选择帐套") }));
}

TEST_F(Login, ChangingSetFromTheMenuAsksSetAndUserOnly)
{
    As(QStringLiteral("超级用户"));
    DialogScript script;
    script.Then(DialogScript::Ok()).Then(DialogScript::Login(QStringLiteral("李四"), QStringLiteral("pw ")));
    m_main->N212Click();
    EXPECT_EQ(script.modes, (QStringList { QStringLiteral("选择帐套"), QStringLiteral("用户登录") }));
    EXPECT_EQ(m_main->OperatorName, QStringLiteral("李四"));
    EXPECT_EQ(m_main->BusinessDate, QStringLiteral("2012-08-28"));
    EXPECT_EQ(LocalSettings::Value(m_module->Dbsetdata, kLoginSettingsGroup, QStringLiteral("登录时先选择帐套")), QStringLiteral("false"));

    DialogScript cancelled; // cancelling the set changes nothing
    m_main->N212Click();
    EXPECT_EQ(m_main->OperatorName, QStringLiteral("李四"));
    EXPECT_EQ(m_captured->ends, 0);
}

// 修改密码 asks for the old password and the new one twice, all masked; the
// server compares the old one and keeps only the digest of the new one.
TEST_F(Login, OwnPasswordNeedsTheOldOneAndTheNewOneTwice)
{
    As(QStringLiteral("张三"));
    struct Case {
        const char* typed[3]; // old, new, new again
        QString shown;
        bool changed;
        const char* left[3]; // the fields of the window left open
    } cases[] = {
        { { "abc", "n3w", "n3W" }, QStringLiteral("两次输入的新密码不一致，请重新输入。"), false, { "abc", "n3w", "" } },
        // A wrong old password keeps the window and the new one typed; the old one is typed again.
        { { "ABC", "n3w", "n3w" }, QStringLiteral("对不起，您的旧密码输入不正确。"), false, { "", "n3w", "n3w" } },
        { { "abc", "it's ' ok", "it's ' ok" }, QStringLiteral("密码修改成功。"), true, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed[1]);
        m_captured->shown.clear();
        ModalSteps steps;
        steps.On<TFdialog>([&c](TFdialog* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("修改密码"));
            QLineEdit* fields[] = { d->Find<QLineEdit>(QStringLiteral("edit1")), d->Find<QLineEdit>(QStringLiteral("edit2")),
                                    d->Find<QLineEdit>(QStringLiteral("edit3")) };
            for (int i = 0; i < 3; ++i) {
                if (!fields[i]) {
                    ADD_FAILURE() << "no field " << i;
                    d->reject();
                    return;
                }
                QTest::keyClicks(fields[i], QString::fromUtf8(c.typed[i]));
                QTest::keyClick(fields[i], Qt::Key_Return); // on to the next, and the last accepts
                if (i < 2)
                    EXPECT_EQ(d->focusWidget(), fields[i + 1]);
            }
            EXPECT_EQ(d->isVisible(), !c.changed); // refused: the window stays
            if (d->isVisible()) {
                for (int i = 0; i < 3; ++i)
                    EXPECT_EQ(fields[i]->text(), QString::fromUtf8(c.left[i])) << i;
                EXPECT_EQ(d->focusWidget(), fields[c.left[0][0] ? 2 : 0]);
                d->reject();
            }
        });
        m_main->N216Click();
        EXPECT_TRUE(steps.done());
        EXPECT_EQ(m_captured->shown.value(0).text, c.shown);
        EXPECT_EQ(LogsIn(s_server->port, QStringLiteral("张三"), QString::fromUtf8(c.typed[1])), c.changed);
        EXPECT_EQ(LogsIn(s_server->port, QStringLiteral("张三"), QStringLiteral("abc")), !c.changed);
    }
    const QString kept = One(QStringLiteral("select count(*) from userinfo where id=2 and f_password is null"));
    EXPECT_EQ(kept, QStringLiteral("1")) << "no statement reads a password";
    OnSet(QStringLiteral("update userinfo set f_password='%1' where id=2").arg(TestDigest(QStringLiteral("abc"))));
}

// A set whose super user has no password asks him for one at his login,
// twice alike; cancelled, it asks again at the next login.
TEST_F(Login, TheSuperUsersFirstLoginAsksForAPassword)
{
    m_module->ConnectServer(QStringLiteral("127.0.0.1"), s_server->port);
    DialogScript cancelled;
    cancelled.Then(DialogScript::Login(QStringLiteral("超级用户"), QString())).Then([](TFdialog& d) { d.reject(); });
    EXPECT_EQ(AskDialog(QStringLiteral("用户登录")).results, QStringList { QStringLiteral("超级用户") });
    EXPECT_EQ(cancelled.modes, (QStringList { QStringLiteral("用户登录"), QStringLiteral("设置密码") }));
    EXPECT_TRUE(LogsIn(s_server->port, QStringLiteral("超级用户"), QString()));

    DialogScript script;
    script.Then(DialogScript::Login(QStringLiteral("超级用户"), QString())).Then([](TFdialog& d) {
        d.Find<QLineEdit>(QStringLiteral("edit1"))->setText(QStringLiteral("b0ss"));
        d.Find<QLineEdit>(QStringLiteral("edit2"))->setText(QStringLiteral("boss"));
        d.AcceptDialog(); // not alike: stays
        EXPECT_TRUE(d.isVisible());
        d.Find<QLineEdit>(QStringLiteral("edit2"))->setText(QStringLiteral("b0ss"));
        d.AcceptDialog();
    });
    m_captured->shown.clear();
    EXPECT_EQ(AskDialog(QStringLiteral("用户登录")).results, QStringList { QStringLiteral("超级用户") });
    EXPECT_EQ(script.modes, (QStringList { QStringLiteral("用户登录"), QStringLiteral("设置密码") }));
    EXPECT_EQ(m_captured->shown, (QList<Shown> { { QStringLiteral("两次输入的新密码不一致，请重新输入。"), QStringLiteral("提示") },
                                                 { QStringLiteral("密码设置成功。"), QStringLiteral("提示") } }));
    EXPECT_FALSE(LogsIn(s_server->port, QStringLiteral("超级用户"), QString()));
    EXPECT_TRUE(LogsIn(s_server->port, QStringLiteral("超级用户"), QStringLiteral("b0ss")));

    // With a password he is asked nothing more.
    DialogScript once;
    once.Then(DialogScript::Login(QStringLiteral("超级用户"), QStringLiteral("b0ss")));
    EXPECT_EQ(AskDialog(QStringLiteral("用户登录")).results, QStringList { QStringLiteral("超级用户") });
    EXPECT_EQ(once.modes, QStringList { QStringLiteral("用户登录") });
    OnSet(QStringLiteral("update userinfo set f_password='' where id=1"));
}

// After 更换帐套 the caption names the unit of the set now in use, read
// again from that set; a set that names no unit shows the plain caption.
TEST_F(Login, ChangingTheSetShowsItsUnitInTheCaption)
{
    // A server of its own with two sets, each with its unit's name.
    ServerProcess own;
    QString error;
    ASSERT_TRUE(own.Start(&error)) << error.toStdString();
    own.Stop();
    const QString folder = own.DataFolder();
    ASSERT_TRUE(QFile::copy(own.BusinessDb(), folder + QStringLiteral("/fendian.db")));
    ASSERT_TRUE(QFile::copy(own.BusinessDb(), folder + QStringLiteral("/zhiying.db")));
    const struct {
        const char* file;
        const char* sql;
    } changes[] = {
        { "serverset.db", "insert into systemset (id, mkey, name, f_value, f_param) values (900, '帐套设置', '分店', 'fendian', ''), "
                          "(901, '帐套设置', '直营店', 'zhiying', '')" },
        { "deroziv.db", "update systemset set f_value='总店眼镜' where mkey='本单位信息' and name='单位全名'" },
        { "fendian.db", "update systemset set f_value='分店眼镜' where mkey='本单位信息' and name='单位全名'" },
        { "zhiying.db", "update systemset set f_value='' where mkey='本单位信息' and name='单位全名'" },
    };
    for (const auto& c : changes) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("caption-sets"));
        db.setDatabaseName(folder + QLatin1Char('/') + QLatin1String(c.file));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QString::fromUtf8(c.sql))) << c.file;
        q = QSqlQuery();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("caption-sets"));
    }
    ASSERT_TRUE(own.Start(&error)) << error.toStdString();
    ASSERT_NO_FATAL_FAILURE(ConnectLoggedIn(*m_module, own.port));
    As(QStringLiteral("超级用户"));
    m_main->setWindowTitle(QStringLiteral("【总店眼镜】") + kMainCaption); // as the start-up left it

    const struct {
        int downs; // from the first set in the list
        const char* caption;
    } choices[] = { { 1, "【分店眼镜】" }, { 2, "" }, { 0, "【总店眼镜】" } };
    for (const auto& choice : choices) {
        ModalSteps steps;
        steps.On<TFdialog>([&](TFdialog* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("选择帐套"));
            auto* box = d->Find<QComboBox>(QStringLiteral("combobox1"));
            QTest::keyClick(box, Qt::Key_Home);
            for (int i = 0; i < choice.downs; ++i)
                QTest::keyClick(box, Qt::Key_Down);
            QTest::keyClick(box, Qt::Key_Return);
        });
        steps.On<TFdialog>([](TFdialog* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("用户登录"));
            QTest::keyClick(d->Find<QLineEdit>(QStringLiteral("MaskEdit1")), Qt::Key_Return); // 超级用户, no password
        });
        steps.On<TFdialog>([](TFdialog* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("设置密码")); // each set's 超级用户 has none yet
            d->reject();
        });
        m_main->N212Click();
        EXPECT_TRUE(steps.done());
        EXPECT_EQ(m_main->windowTitle(), QString::fromUtf8(choice.caption) + kMainCaption) << choice.downs;
    }
    EXPECT_EQ(m_captured->ends, 0);
}

} // namespace
