// The start-up: the server address dialog, what it keeps, and the main
// window's first show, against a real server.
#include "clientfixture.h"
#include "dialogscript.h"
#include "shell/Udatapathset.h"
#include "shell/Umain.h"
#include "shell/metadata.h"
#include "shell/openers.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

namespace {

// Runs the start-up against the shared server, owning the main window under test and the global
// pointer to it.
class Startup : public ServerFixture {
protected:
    void TearDown() override
    {
        // The window is destroyed and the global cleared before the server fixture tears down.
        m_main.reset();
        Fmain = nullptr;
        ServerFixture::TearDown();
    }

    static QString Address() { return QStringLiteral("127.0.0.1:%1").arg(s_server->port); }

    // Runs work on the address dialog once it is open (modal, inside FormShow).
    static void OnDialog(std::function<void(TFdatapathset*)> work) { WhenModal<TFdatapathset>(std::move(work), 5000); }

    // Each call replaces any earlier window, and Fmain follows the new one.
    TFmain& Main()
    {
        m_main = std::make_unique<TFmain>();
        Fmain = m_main.get();
        return *m_main;
    }

    std::unique_ptr<TFmain> m_main;
};

TEST_F(Startup, AnEmptySettingsFileGetsTheDefaultAddress)
{
    // On an empty settings file the defaults are both returned and written back, as the Setting
    // checks below show.
    const ServerAddress address = ReadServerAddress();
    EXPECT_EQ(address.ip, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(address.host, QStringLiteral("localhost"));
    EXPECT_EQ(address.kind, QStringLiteral("IP"));
    EXPECT_EQ(Setting(QStringLiteral("ipaddress")), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(Setting(QStringLiteral("host")), QStringLiteral("localhost"));
    EXPECT_EQ(Setting(QStringLiteral("ljfs")), QStringLiteral("IP"));
}

TEST_F(Startup, AddressTexts)
{
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        quint16 port;
    } cases[] = {
        { "192.168.1.5:2110", true, "192.168.1.5", 2110 },
        { "192.168.1.5", true, "192.168.1.5", 211 },
        { "server.shop.cn", true, "server.shop.cn", 211 },
        { "server.shop.cn:", false, "", 0 },
        { "server.shop.cn:abc", false, "", 0 },
        { "server.shop.cn:70000", false, "", 0 },
    };
    for (const Case& c : cases) {
        QString host;
        quint16 port = 0;
        EXPECT_EQ(ParseServerAddress(QString::fromUtf8(c.text), &host, &port), c.ok) << c.text;
        // Host and port are checked only when parsing succeeded.
        if (c.ok) {
            EXPECT_EQ(host, QString::fromUtf8(c.host)) << c.text;
            EXPECT_EQ(port, c.port) << c.text;
        }
    }
}

TEST_F(Startup, TheFirstShowConnectsAndKeepsTheAddressThatConnected)
{
    TFmain& main = Main();
    // Registered before FormShow, because the dialog opens modally inside it and can only be
    // answered from a waiting handler.
    OnDialog([](TFdatapathset* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("服务器地址设置"));
        EXPECT_TRUE(dialog->RadioButton1->isChecked());
        EXPECT_EQ(dialog->Edit1->text(), QStringLiteral("127.0.0.1")); // the default
        // The IP side is chosen, so the host edit is disabled.
        EXPECT_FALSE(dialog->Edit2->isEnabled());
        dialog->Edit1->setText(Address());
        dialog->BitBtn1->click();
    });
    DialogScript script;
    // The set's 超级用户 has no password yet: he is asked for one and may put it off.
    script.Then(DialogScript::Login(QStringLiteral("超级用户"), QString())).Then([](TFdialog& d) { d.reject(); }).Then(DialogScript::Ok());
    // The shipped settings show the simple flow page at the first activation.
    int flowPages = 0;
    // The flow page opener is swapped for a counter during FormShow and then restored, so later
    // tests get the real one.
    const WindowOpener flowPage = FindWindowOpener(QStringLiteral("TFeasyflow"));
    RegisterWindowOpener(QStringLiteral("TFeasyflow"), [&](WindowFields&) { ++flowPages; });
    main.FormShow();
    RegisterWindowOpener(QStringLiteral("TFeasyflow"), flowPage);
    EXPECT_EQ(script.modes, (QStringList { QStringLiteral("用户登录"), QStringLiteral("设置密码"), QStringLiteral("当前日期") }));
    EXPECT_EQ(flowPages, 1);

    EXPECT_TRUE(m_captured->shown.isEmpty());
    EXPECT_EQ(m_captured->ends, 0);
    EXPECT_TRUE(m_module->SocketConnection1.isConnected());
    EXPECT_EQ(main.DatabaseKind, QStringLiteral("interbase"));
    // The address is kept as typed, port included.
    EXPECT_EQ(Setting(QStringLiteral("ipaddress")), Address()); // with the port
    EXPECT_EQ(Setting(QStringLiteral("host")), QStringLiteral("localhost"));
    EXPECT_EQ(Setting(QStringLiteral("ljfs")), QStringLiteral("IP"));
    EXPECT_FALSE(Setting(QStringLiteral("binpath")).isEmpty());
    EXPECT_EQ(LocalSettings::Value(m_module->Dbsetdata, kLoginSettingsGroup, kHideLastAddressOption), QStringLiteral("false"));
    // The exchange folders are created beside the data folder.
    EXPECT_TRUE(QDir(m_dataPath + QStringLiteral("/../outtemp")).exists());
    EXPECT_TRUE(QDir(m_dataPath + QStringLiteral("/../intemp")).exists());
    EXPECT_EQ(main.windowTitle(), QStringLiteral("《Brivant》眼镜行业V6.2-20120828"));
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(main.StatusTexts(),
              (QStringList { QStringLiteral("       当前日期：") + today, QStringLiteral("       操作员：超级用户"),
                             QStringLiteral("       当前帐套：默认帐套") }));
    EXPECT_EQ(main.AccountSetDb, QStringLiteral("deroziv"));
}

TEST_F(Startup, CancellingTheAddressDialogEndsTheProgram)
{
    TFmain& main = Main();
    // Cancelling ends the program once, without a connection, and leaves binpath unwritten.
    OnDialog([](TFdatapathset* dialog) { dialog->BitBtn2->click(); });
    main.FormShow();
    EXPECT_EQ(m_captured->ends, 1);
    EXPECT_FALSE(m_module->SocketConnection1.isConnected());
    EXPECT_EQ(Setting(QStringLiteral("binpath")), QString());
}

TEST_F(Startup, AFirstShowThatFailsEndsTheProgramAtTheFirstActivation)
{
    // A file where the exchange folder belongs: the start-up fails before
    // the address step, and nobody is logged in.
    QFile blocker(m_dataPath + QStringLiteral("/../outtemp"));
    // A plain file at the folder's path makes creating the folder fail.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TFmain& main = Main();
    // show rather than FormShow: the failure must come from the first activation, so events are
    // pumped for up to 5 s until an end is asked for.
    main.show();
    QDeadlineTimer deadline(5000);
    while (m_captured->ends == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(m_captured->ends, 1);
    ASSERT_EQ(m_captured->shown.size(), 1);
    EXPECT_TRUE(m_captured->shown.at(0).text.startsWith(QStringLiteral("发生不能建立文件夹")));
    EXPECT_TRUE(main.OperatorName.isEmpty());
    EXPECT_FALSE(m_module->Timer4.isActive()); // no news poll without an operator
}

// An address where no server answers says so (the server may not run, or
// the address is wrong); a text that is no address says that it is wrong.
TEST_F(Startup, AFailedAddressKeepsTheDialogOpenWithTheMessageOfItsSide)
{
    // A port with no listener, used both as an IP address and as a host name.
    const ClosedPort closedPort;
    const QString closed = QStringLiteral("127.0.0.1:%1").arg(closedPort.port);
    const QString silent = QStringLiteral("localhost:%1").arg(closedPort.port);
    struct Case {
        bool ipSide;
        QString text;
        QString message;
    } cases[] = {
        { true, closed, QStringLiteral("服务器【") + closed + QStringLiteral("】没有应答：服务器程序可能没有运行，或者服务器的IP地址不正确。请检查后重新连接。") },
        { true, QStringLiteral("127.0.0.1:"), QStringLiteral("服务器的IP地址设置不正确，请重新设置。") },
        { true, QStringLiteral(":211"), QStringLiteral("服务器的IP地址设置不正确，请重新设置。") },
        { false, silent, QStringLiteral("服务器【") + silent + QStringLiteral("】没有应答：服务器程序可能没有运行，或者服务器的域名不正确。请检查后重新连接。") },
        { false, QStringLiteral("localhost:x"), QStringLiteral("服务器的域名设置不正确，请重新设置。") },
    };
    for (const Case& c : cases) {
        m_captured->shown.clear();
        TFdatapathset dialog;
        // Set before show, it picks which radio button and edit are active.
        dialog.ConnectKind = c.ipSide ? QStringLiteral("IP") : QStringLiteral("域名");
        dialog.show();
        QLineEdit* edit = c.ipSide ? dialog.Edit1 : dialog.Edit2;
        edit->clear();
        // Typed as keys rather than set, so the dialog sees a real edit.
        QTest::keyClicks(edit, c.text);
        QTest::keyClick(edit, Qt::Key_Return); // Enter presses 确定(&O)
        EXPECT_FALSE(dialog.AddressAccepted) << c.text.toStdString();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(m_captured->shown, (QList<Shown> { { c.message, QStringLiteral("提示") } })) << c.text.toStdString();
        // A failed address leaves the text in the edit.
        EXPECT_EQ(edit->text(), c.text); // nothing typed is lost
    }
    EXPECT_EQ(m_captured->ends, 0);
}

TEST_F(Startup, TheHostSideConnectsAndTheHiddenAddressStaysHidden)
{
    {
        TFdatapathset dialog;
        dialog.ServerIp = QStringLiteral("10.0.0.9");
        dialog.ServerHost = QStringLiteral("old.host");
        // With the host side chosen, the dialog shows both stored values.
        dialog.ConnectKind = QStringLiteral("域名");
        dialog.show();
        EXPECT_TRUE(dialog.RadioButton2->isChecked());
        EXPECT_EQ(dialog.Edit1->text(), QStringLiteral("10.0.0.9"));
        EXPECT_EQ(dialog.Edit2->text(), QStringLiteral("old.host"));
        dialog.Edit2->setText(QStringLiteral("localhost:%1").arg(s_server->port));
        // CheckBox1 is the option that hides the last address.
        dialog.CheckBox1->setChecked(true);
        dialog.BitBtn1Click();
        EXPECT_TRUE(m_captured->shown.isEmpty());
        EXPECT_TRUE(dialog.AddressAccepted);
        EXPECT_EQ(dialog.ConnectKind, QStringLiteral("域名"));
        EXPECT_EQ(dialog.ServerHost, QStringLiteral("localhost:%1").arg(s_server->port));
        // Accepting on the host side keeps the IP value untouched.
        EXPECT_EQ(dialog.ServerIp, QStringLiteral("10.0.0.9"));
    }
    // The next start shows the option ticked and both edits empty.
    TFdatapathset next;
    next.ServerIp = QStringLiteral("10.0.0.9");
    next.ServerHost = QStringLiteral("localhost");
    next.ConnectKind = QStringLiteral("域名");
    next.show();
    // A fresh dialog shows the option still ticked and both edits emptied, though ServerIp and
    // ServerHost are set.
    EXPECT_TRUE(next.CheckBox1->isChecked());
    EXPECT_EQ(next.Edit1->text(), QString());
    EXPECT_EQ(next.Edit2->text(), QString());
}

TEST_F(Startup, StatusBarHasThreeEqualPanels)
{
    TFmain& main = Main();
    main.BusinessDate = QStringLiteral("2012-08-28");
    main.OperatorName = QStringLiteral("超级用户");
    main.AccountSetName = QStringLiteral("默认帐套");
    main.RebuildStatusBar();
    // Rebuilt twice: the second rebuild must not add panels, since exactly three labels are
    // expected.
    main.RebuildStatusBar();
    data = nullptr; // no data module: the first show asks for no address
    EXPECT_EQ(main.StatusTexts(),
              (QStringList { QStringLiteral("       当前日期：2012-08-28"), QStringLiteral("       操作员：超级用户"),
                             QStringLiteral("       当前帐套：默认帐套") }));
    main.resize(900, 600);
    main.show();
    QCoreApplication::processEvents();
    const QList<QLabel*> panels = main.statusBar()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(panels.size(), 3);
    // The first and last panels differ by at most 4 pixels.
    EXPECT_NEAR(panels.at(0)->width(), panels.at(2)->width(), 4);
}

} // namespace
