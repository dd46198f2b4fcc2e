// The server's settings window on a temporary data folder: its texts, the
// account-set buttons with their questions, and the create dialog.
#include "Uabout.h"
#include "Udialog.h"
#include "addressopener.h"
#include "Umain.h"
#include "session/serverlog.h"
#include "session/serverstate.h"
#include "startup/startup.h"
#include "datadir.h"
#include "schema.h"
#include "serverprocess.h"
#include "windowwalk.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDeadlineTimer>
#include <QDialog>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <deque>
#include <iostream>
#include <functional>
#include <memory>

namespace {

// Acts on the modal windows that come up, one step at a time: a step gets
// the top modal window and answers true when it has dealt with it.
class ModalScript {
public:
    using Step = std::function<bool(QWidget*)>;
    explicit ModalScript(std::deque<Step> steps)
        : m_steps(std::move(steps))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, &m_context, [this] {
            if (m_pending || m_steps.empty() || !QApplication::activeModalWidget())
                return;
            // A timer does not fire again while its own slot runs, and a
            // step may open a modal window of its own: steps run as posted
            // calls instead, leaving the queue while they run.
            m_pending = true;
            QMetaObject::invokeMethod(&m_context, [this] {
                m_pending = false;
                QWidget* top = QApplication::activeModalWidget();
                if (!top || m_steps.empty())
                    return;
                Step step = std::move(m_steps.front());
                m_steps.pop_front();
                if (!step(top))
                    m_steps.push_front(std::move(step));
            }, Qt::QueuedConnection);
        });
        m_timer.start();
    }
    bool done() const { return m_steps.empty(); }

private:
    std::deque<Step> m_steps;
    bool m_pending = false;
    QObject m_context;
    QTimer m_timer;
};

// A step that expects a message box with this caption and text and presses
// Yes (or the only button) or No; seen collects what was shown.
ModalScript::Step Box(QStringList* seen, bool yes = true)
{
    return [seen, yes](QWidget* top) {
        auto* box = qobject_cast<QMessageBox*>(top);
        if (!box)
            return false;
        seen->append(box->windowTitle() + QLatin1Char('|') + box->text());
        QAbstractButton* button = box->button(yes ? QMessageBox::Yes : QMessageBox::No);
        if (!button)
            button = box->button(QMessageBox::Ok);
        button->click();
        return true;
    };
}

// A step for a window that should not come up: records it (a message box
// by caption and text) and closes it.
ModalScript::Step Dismiss(QStringList* seen)
{
    return [seen](QWidget* top) {
        auto* box = qobject_cast<QMessageBox*>(top);
        seen->append(top->windowTitle() + QLatin1Char('|') + (box ? box->text() : QString::fromLatin1(top->metaObject()->className())));
        if (auto* dialog = qobject_cast<QDialog*>(top))
            dialog->reject();
        else
            top->close();
        return true;
    };
}

// Types text key by key, as a user would.
void TypeText(QWidget* target, const QString& text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(target, &press);
    }
}

class ServerWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        SetDataDir(m_dir.path());
        SetScriptDir(QStringLiteral(PQ_SOURCE_DIR "/data"));
        ServerState::Reset();
        m_startup = std::make_unique<ServerStartup>();
        m_report = m_startup->Run({});
        ASSERT_EQ(m_report.status, StartupReport::Started) << m_report.error.toStdString();
        m_window = std::make_unique<TFmain>(*m_startup, m_report);
    }
    void TearDown() override
    {
        m_window.reset();
        m_startup.reset();
        ServerState::Reset();
        SetScriptDir(QString());
        SetDataDir(QString());
    }

    QString Cell(int row, int column) const
    {
        const QTableWidgetItem* item = m_window->StringGrid1->item(row, column);
        return item ? item->text() : QString();
    }

    // Runs a button with the modal windows it opens answered by the script.
    void Run(QPushButton* button, std::deque<ModalScript::Step> steps)
    {
        ModalScript script(std::move(steps));
        button->click();
        EXPECT_TRUE(script.done());
    }

    void CreateThroughDialog(const QString& name, const QString& db)
    {
        QStringList seen;
        Run(m_window->SpeedButton1, { [&](QWidget* top) {
            auto* dialog = qobject_cast<TFdialog*>(top);
            if (!dialog)
                return false;
            dialog->edit1()->setText(name);
            dialog->edit2()->setText(db);
            dialog->OkClick();
            return true;
        },
            Box(&seen) });
        // Made, it says so and how to start working in it.
        EXPECT_EQ(seen, QStringList { QStringLiteral("提示|") + AccountSets::CreatedText(name.trimmed()) });
    }

    QTemporaryDir m_dir;
    std::unique_ptr<ServerStartup> m_startup;
    StartupReport m_report;
    std::unique_ptr<TFmain> m_window;
};

TEST_F(ServerWindowTest, ShowsSettingsGroupsGridAndMenu)
{
    QStringList groups;
    for (const QGroupBox* g : m_window->findChildren<QGroupBox*>())
        groups << g->title();
    EXPECT_EQ(groups, (QStringList { QStringLiteral("数据库连接设置"), QStringLiteral("本机的IP地址"), QStringLiteral("帐套设置"),
                          QStringLiteral("运行日志") }));

    EXPECT_EQ(m_window->Edit1->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(m_window->Edit2->text(), QStringLiteral("SYSDBA"));
    EXPECT_EQ(m_window->Edit3->text(), QStringLiteral("ruvavudiv"));
    EXPECT_EQ(m_window->Edit3->echoMode(), QLineEdit::Password);
    EXPECT_EQ(m_window->SpeedButton3->text(), QStringLiteral("启用设置(&B)"));
    EXPECT_EQ(m_window->SpeedButton1->text(), QStringLiteral("创建帐套(&I)"));
    EXPECT_EQ(m_window->SpeedButton4->text(), QStringLiteral("删除帐套(&D)"));
    EXPECT_EQ(m_window->SpeedButton5->text(), QStringLiteral("启用帐套(&Q)"));

    const QList<QAction*> menus = m_window->menuBar()->actions();
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus.first()->text(), QStringLiteral("帮助(&H) "));
    EXPECT_EQ(m_window->N150->text(), QStringLiteral("帮助..."));
    EXPECT_EQ(m_window->N150->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(m_window->N151->text(), QStringLiteral("关于..."));
    EXPECT_EQ(m_window->N151->shortcut(), QKeySequence(Qt::Key_F2));
    EXPECT_EQ(m_window->N2->text(), QStringLiteral("退出系统"));

    QTableWidget* grid = m_window->StringGrid1;
    QStringList header;
    for (int c = 0; c < grid->columnCount(); ++c)
        header << grid->horizontalHeaderItem(c)->text();
    EXPECT_EQ(header, (QStringList { QStringLiteral("行号"), QStringLiteral("帐套名称"), QStringLiteral("数据库名称"), QStringLiteral("是否启用") }));
    EXPECT_EQ(grid->columnWidth(0), 37);
    EXPECT_EQ(grid->columnWidth(1), 170);
    EXPECT_EQ(grid->columnWidth(3), 57);
    EXPECT_EQ(grid->rowCount(), 16);
    EXPECT_EQ(Cell(0, 0) + Cell(0, 1) + Cell(0, 2) + Cell(0, 3), QStringLiteral("1默认帐套deroziv√"));
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Brivant眼镜行业版服务器"));

    const QString grabDir = qEnvironmentVariable("PQ_GRAB_DIR");
    if (!grabDir.isEmpty()) {
        m_window->show();
        QApplication::processEvents();
        m_window->grab().save(QDir(grabDir).filePath(QStringLiteral("server_window.png")));
    }
}

TEST_F(ServerWindowTest, CreateShowsNewInactiveSetAndRefusesDuplicates)
{
    CreateThroughDialog(QStringLiteral("分店"), QStringLiteral("fendian"));
    EXPECT_EQ(Cell(1, 0) + Cell(1, 1) + Cell(1, 2), QStringLiteral("2分店fendian"));
    EXPECT_EQ(Cell(1, 3), QString());
    EXPECT_EQ(ServerState::AccountSetList().size(), 2);

    QStringList seen;
    Run(m_window->SpeedButton1, {
        [&](QWidget* top) {
            auto* dialog = qobject_cast<TFdialog*>(top);
            if (!dialog)
                return false;
            dialog->edit1()->setText(QStringLiteral("另一个"));
            dialog->edit2()->setText(QStringLiteral("fendian"));
            dialog->OkClick();
            return true;
        },
        Box(&seen),
        // Refused, the dialog comes again with what was typed.
        [&](QWidget* top) {
            auto* dialog = qobject_cast<TFdialog*>(top);
            if (!dialog)
                return false;
            seen << dialog->edit1()->text() + QLatin1Char('/') + dialog->edit2()->text();
            dialog->reject();
            return true;
        },
    });
    EXPECT_EQ(seen, (QStringList { QStringLiteral("提示|已经存在相同的帐套。"), QStringLiteral("另一个/fendian") }));
    EXPECT_EQ(Cell(2, 0), QString());
}

// A name is taken without the spaces around it: one of spaces only is no
// name, and one that differs from a set's only by spaces is that set's.
TEST_F(ServerWindowTest, CreateTrimsTheNameAndRefusesBlankOrSpacedTwins)
{
    CreateThroughDialog(QStringLiteral(" 分店一 "), QStringLiteral("fendian1"));
    EXPECT_EQ(Cell(1, 1), QStringLiteral("分店一"));
    const struct {
        const char* name;
        const char* db;
        const char* message;
    } cases[] = {
        { "   ", "fendian2", "请输入帐套名称。" },
        { "分店一 ", "fendian2", "已经存在相同的帐套。" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList seen;
        Run(m_window->SpeedButton1, {
            [&](QWidget* top) {
                auto* dialog = qobject_cast<TFdialog*>(top);
                if (!dialog)
                    return false;
                dialog->edit1()->setText(QString::fromUtf8(c.name));
                dialog->edit2()->setText(QString::fromUtf8(c.db));
                dialog->OkClick();
                return true;
            },
            Box(&seen),
            [&](QWidget* top) {
                auto* dialog = qobject_cast<TFdialog*>(top);
                if (!dialog)
                    return false;
                seen << dialog->edit2()->text();
                dialog->reject();
                return true;
            },
        });
        EXPECT_EQ(seen, (QStringList { QStringLiteral("提示|") + QString::fromUtf8(c.message), QString::fromUtf8(c.db) }));
        EXPECT_EQ(Cell(2, 0), QString());
        EXPECT_EQ(ServerState::AccountSetList().size(), 2);
    }
}

// With clients connected the window asks before it stops the server, naming
// how many; every stop is logged with its reason.
TEST_F(ServerWindowTest, AStopWithClientsConnectedAsksAndEveryStopIsLogged)
{
    int clients = 2;
    m_window->SetClientCount([&clients] { return clients; });
    QFile::remove(ServerLog::Path());
    m_window->show();
    QApplication::processEvents();

    // 退出系统 with two clients: asked, No keeps the window and the server.
    QStringList seen;
    {
        ModalScript script({ Box(&seen, false) });
        m_window->N2Click();
        QApplication::processEvents();
        EXPECT_TRUE(script.done());
    }
    const QString warning = QStringLiteral("现在有2个客户端连接在应用服务器上，应用服务器停止后它们都将断开，未保存的工作会丢失。");
    EXPECT_EQ(seen, QStringList { QStringLiteral("确认|") + warning + QStringLiteral("\n是否真的停止应用服务器？") });
    EXPECT_TRUE(m_window->isVisible());
    QFile log(ServerLog::Path());
    EXPECT_FALSE(log.exists() && log.size() > 0);

    // 启用帐套 names them in its own question.
    CreateThroughDialog(QStringLiteral("分店"), QStringLiteral("fendian"));
    seen.clear();
    m_window->StringGrid1->selectRow(1);
    Run(m_window->SpeedButton5, { Box(&seen, false) });
    EXPECT_EQ(seen, QStringList { QStringLiteral("确认|") + warning + QStringLiteral("\n是否真的启用当前选中的帐套？。") });

    // Yes stops, and the log says why and whom it cut off; so does a stop without clients, unasked.
    seen.clear();
    {
        ModalScript script({ Box(&seen, true) });
        m_window->N2Click();
        QApplication::processEvents();
        EXPECT_TRUE(script.done());
    }
    EXPECT_FALSE(m_window->isVisible());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    log.close();
    EXPECT_TRUE(logged.contains(QStringLiteral("应用服务器停止（退出系统），断开2个客户端。"))) << logged.toStdString();

    TFmain quiet(*m_startup, m_report);
    quiet.show();
    QApplication::processEvents();
    quiet.close();
    EXPECT_FALSE(quiet.isVisible());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("应用服务器停止（退出系统），断开0个客户端。")));
    log.close();
    // The log's last lines are in the window.
    quiet.RefreshLog();
    EXPECT_TRUE(quiet.LogView->toPlainText().endsWith(QStringLiteral("应用服务器停止（退出系统），断开0个客户端。")));
}

// The port is shown and changed here; the fields nothing reads are shown
// greyed with a word on why; the addresses are the machine's own.
TEST_F(ServerWindowTest, ThePortIsShownAndChangedAndTheAddressesAreTheMachines)
{
    EXPECT_EQ(m_window->EditPort->text(), QString::number(m_report.port ? m_report.port : 211));
    for (QLineEdit* unused : { m_window->Edit1, m_window->Edit2, m_window->Edit3 })
        EXPECT_FALSE(unused->isEnabled());
    for (const QString& address : m_window->Label5->text().split(QLatin1Char('\n')))
        EXPECT_FALSE(QHostAddress(address).isNull()) << address.toStdString();

    QStringList seen;
    m_window->EditPort->setText(QStringLiteral("0"));
    Run(m_window->SpeedButton3, { Box(&seen) });
    EXPECT_EQ(seen, QStringList { QStringLiteral("提示|端口应为 1 到 65535 之间的整数。") });
    EXPECT_EQ(m_startup->Data().ReadConnectionSettings().port, 211);

    seen.clear();
    m_window->EditPort->setText(QStringLiteral("2110"));
    Run(m_window->SpeedButton3, { Box(&seen, true), Box(&seen) });
    EXPECT_EQ(m_startup->Data().ReadConnectionSettings().port, 2110);
    EXPECT_EQ(m_startup->Data().ReadConnectionSettings().serverAddress, QStringLiteral("127.0.0.1"));
}

TEST_F(ServerWindowTest, DialogAsksForEmptyEntriesAndStaysOpen)
{
    TFdialog dialog;
    dialog.DialogMode = QStringLiteral("创建帐套");
    QStringList seen;
    ModalScript script({
        Box(&seen),
        [&](QWidget* top) {
            if (top != &dialog)
                return false;
            dialog.edit1()->setText(QStringLiteral("甲"));
            dialog.OkClick();
            return true;
        },
        Box(&seen),
        [&](QWidget* top) {
            if (top != &dialog)
                return false;
            // Only letters, digits and "_" get into the database name.
            TypeText(dialog.edit2(), QStringLiteral("中a-b_1"));
            emit dialog.edit2()->returnPressed(); // Enter in the database name confirms
            return true;
        },
    });
    QTimer::singleShot(0, &dialog, &TFdialog::OkClick);
    dialog.exec();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(seen, (QStringList { QStringLiteral("提示|请输入帐套名称。"), QStringLiteral("提示|请输入数据库名称。") }));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("创建帐套"));
    EXPECT_EQ(dialog.Results, (QStringList { QStringLiteral("甲"), QStringLiteral("ab_1") }));
}

// The create button's dialog as the head office meets it: its two fields and
// its buttons on screen, typed into key by key, Enter in the database name
// confirming.
TEST_F(ServerWindowTest, CreateDialogShowsItsFieldsAndMakesTheSet)
{
    QStringList shown, made;
    Run(m_window->SpeedButton1, { [&](QWidget* top) {
        auto* dialog = qobject_cast<TFdialog*>(top);
        if (!dialog)
            return false;
        for (QWidget* w : dialog->findChildren<QWidget*>())
            if (w->isVisible() && (qobject_cast<QLineEdit*>(w) || qobject_cast<QPushButton*>(w) || qobject_cast<QGroupBox*>(w)))
                shown << (qobject_cast<QGroupBox*>(w) ? qobject_cast<QGroupBox*>(w)->title()
                          : qobject_cast<QPushButton*>(w) ? qobject_cast<QPushButton*>(w)->text()
                                                          : w->objectName());
        if (!dialog->edit1() || !dialog->edit1()->isVisible()) {
            dialog->reject();
            return true;
        }
        TypeText(dialog->edit1(), QStringLiteral("分店"));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(dialog->edit1(), &enter); // on to the database name
        TypeText(dialog->edit2(), QStringLiteral("fendian"));
        QCoreApplication::sendEvent(dialog->edit2(), &enter); // which confirms
        return true;
    },
                                  Box(&made) });
    EXPECT_EQ(made, QStringList { QStringLiteral("提示|") + AccountSets::CreatedText(QStringLiteral("分店")) });
    shown.sort();
    EXPECT_EQ(shown, (QStringList { QStringLiteral("edit1"), QStringLiteral("edit2"), QStringLiteral("取消(&C)"), QStringLiteral("确定(&O)"),
                                   QStringLiteral("请输入帐套名称和数据库名称") }));
    EXPECT_EQ(Cell(1, 1) + Cell(1, 2), QStringLiteral("分店fendian"));
}

// A desktop without a notification area (as this offscreen one): the window
// shows at start, since no icon could bring it up.
TEST_F(ServerWindowTest, WithoutATrayTheWindowShowsAtStart)
{
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    m_window->ShowAtStart();
    QApplication::processEvents();
    EXPECT_TRUE(m_window->isVisible());
}

TEST_F(ServerWindowTest, DeleteAsksTwiceAndRefusesActiveSet)
{
    CreateThroughDialog(QStringLiteral("分店"), QStringLiteral("fendian"));
    QStringList seen;

    m_window->StringGrid1->selectRow(0);
    Run(m_window->SpeedButton4, { Box(&seen) });
    EXPECT_EQ(seen, QStringList { QStringLiteral("确认|当前启用的帐套不能被删除。") });

    seen.clear();
    m_window->StringGrid1->selectRow(1);
    Run(m_window->SpeedButton4, { Box(&seen, true), Box(&seen, false) });
    EXPECT_EQ(seen, (QStringList { QStringLiteral("确认|删除帐套后，帐套里的数据也将被删除，是否真的删除当前选中的帐套？"),
                        QStringLiteral("确认|请再次确认，是否真的删除当前选中的帐套？") }));
    EXPECT_EQ(Cell(1, 1), QStringLiteral("分店"));
    EXPECT_TRUE(QFile::exists(BusinessDbPath(QStringLiteral("fendian"))));

    seen.clear();
    m_window->StringGrid1->selectRow(1);
    Run(m_window->SpeedButton4, { Box(&seen, true), Box(&seen, true) });
    EXPECT_EQ(Cell(1, 0), QString());
    EXPECT_FALSE(QFile::exists(BusinessDbPath(QStringLiteral("fendian"))));

    // An empty row selects nothing: no question. A window that comes up
    // all the same is recorded and closed, so the test fails instead of
    // waiting for ever.
    seen.clear();
    m_window->StringGrid1->selectRow(5);
    {
        ModalScript unexpected({ Dismiss(&seen) });
        m_window->SpeedButton4->click();
    }
    EXPECT_TRUE(seen.isEmpty()) << seen.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ServerWindowTest, ActivateAsksThenMovesTheMark)
{
    CreateThroughDialog(QStringLiteral("分店"), QStringLiteral("fendian"));
    QStringList seen;
    m_window->StringGrid1->selectRow(1);
    Run(m_window->SpeedButton5, { Box(&seen, true), Box(&seen) });
    EXPECT_EQ(seen, (QStringList { QStringLiteral("确认|是否真的启用当前选中的帐套？。"),
                        QStringLiteral("确认|当前选中的帐套已被启用，系统将自动关闭，请重新运行系统即可。") }));
    EXPECT_EQ(Cell(0, 3), QString());
    EXPECT_EQ(Cell(1, 3), QStringLiteral("√"));
}

TEST_F(ServerWindowTest, SaveSettingsAsksAndSavesOnYesOnly)
{
    m_window->Edit1->setText(QStringLiteral("10.1.1.1"));
    QStringList seen;
    Run(m_window->SpeedButton3, { Box(&seen, false) });
    EXPECT_EQ(m_startup->Data().ReadConnectionSettings().serverAddress, QStringLiteral("127.0.0.1"));

    Run(m_window->SpeedButton3, { Box(&seen, true), Box(&seen) });
    EXPECT_EQ(seen, (QStringList { QStringLiteral("确认|是否真的启用当前的数据库连接设置？。"),
                        QStringLiteral("确认|是否真的启用当前的数据库连接设置？。"),
                        QStringLiteral("确认|数据库连接设置已启用，系统将自动关闭，请重新运行系统即可。") }));
    EXPECT_EQ(m_startup->Data().ReadConnectionSettings().serverAddress, QStringLiteral("10.1.1.1"));
}

} // namespace

// --- the program -----------------------------------------------------

namespace {

bool Listening(quint16 port)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    return s.waitForConnected(200);
}

TEST(ServerProgramTest, SecondStartSaysWhyAndFailsAndTermEndsCleanly)
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    ServerProcess first(ServerProcess::Options { false, 0, data });
    QString error;
    ASSERT_TRUE(first.Start(&error)) << error.toStdString();
    const quint16 port = first.port;
    EXPECT_TRUE(QFile::exists(data + QStringLiteral("/deroziv.db")));

    // The second one finds the data folder taken before it listens: the
    // port it is given does not matter.
    QProcess second;
    second.setProcessEnvironment(first.Environment());
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(QStringLiteral(PQ_BINARY_DIR "/bin/server"),
                 { QStringLiteral("--data-dir"), data, QStringLiteral("--port"), QString::number(CandidatePort()) });
    ASSERT_TRUE(second.waitForFinished(20000));
    // It says why it will not start, and fails.
    EXPECT_NE(second.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(second.readAll()).contains(QStringLiteral("已有一个应用服务器在使用数据文件夹")));
    EXPECT_TRUE(Listening(port));

    first.Process().terminate();
    ASSERT_TRUE(first.Process().waitForFinished(20000));
    EXPECT_EQ(first.Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.Process().exitCode(), 0);
    EXPECT_FALSE(QFile::exists(data + QStringLiteral("/server.lock")));
    EXPECT_FALSE(Listening(port));
}

// A new installation has no folders for backups and packages yet: the
// server makes them beside its data folder, so the first 数据备份 works.
TEST(ServerProgramTest, ANewInstallationsFirstBackupFindsItsFolders)
{
    ServerProcess server;
    QString error;
    ASSERT_TRUE(server.Start(&error)) << error.toStdString();
    const QDir installation(server.DataFolder() + QStringLiteral("/.."));
    for (const char* folder : { "backup", "intemp", "outtemp" })
        EXPECT_TRUE(installation.exists(QLatin1String(folder))) << folder;
    WireClient client;
    ASSERT_TRUE(ConnectLoggedIn(client, server.port));
    EXPECT_TRUE(client.call(QStringLiteral("setparam"), { QStringLiteral("超级用户|2024-03-01") }).startsWith(QStringLiteral("deroziv")));
    EXPECT_EQ(client.call(QStringLiteral("backup")), QStringLiteral("true"));
}

// A server whose port another program took says so and ends at once; the
// tests' start sees that and tries another port instead of waiting for it.
TEST(ServerProgramTest, APortTakenAtStartEndsTheServerAndTheStartTriesAnother)
{
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::Any, 0));
    ServerProcess server(ServerProcess::Options { true, 0, {}, taken.serverPort() });
    QDeadlineTimer within(20000);
    QString error;
    ASSERT_TRUE(server.Start(&error)) << error.toStdString();
    EXPECT_FALSE(within.hasExpired());
    EXPECT_NE(server.port, taken.serverPort());
    EXPECT_TRUE(Listening(server.port));
}

} // namespace

namespace {

TEST_F(ServerWindowTest, ShowsTheAboutBoxTheClientShows)
{
    QList<QUrl> opened;
    const AddressOpener previous = SetAddressOpener([&](const QUrl& url) { opened.append(url); });
    QString seen;
    ModalScript script({ [&](QWidget* top) {
        auto* about = qobject_cast<TFabout*>(top);
        if (!about)
            return false;
        seen = about->windowTitle();
        QMouseEvent click(QEvent::MouseButtonRelease, QPointF(2, 2), about->AddressLines()[1]->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                          Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(about->AddressLines()[1], &click);
        about->Button1->click();
        return true;
    } });
    m_window->N151->trigger();
    SetAddressOpener(previous);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(seen, QStringLiteral("关于..."));
    EXPECT_EQ(opened, QList<QUrl> { TFabout::AddressUrl(1) });
}

} // namespace

namespace {

// The server window on a clerk's 1024×768 screen (the suites named
// Screen1024* run on that screen; see tests/CMakeLists.txt).
class Screen1024ServerWindow : public ServerWindowTest {
protected:
    void SetUp() override
    {
        const QScreen* s = QGuiApplication::primaryScreen();
        if (!s || s->geometry().size() != QSize(1024, 768))
            GTEST_SKIP() << "runs on the 1024x768 offscreen screen";
        m_set = true;
        ServerWindowTest::SetUp();
    }
    void TearDown() override
    {
        if (m_set)
            ServerWindowTest::TearDown();
    }
    bool m_set = false;
};

TEST_F(Screen1024ServerWindow, TheWindowAndTheDialogsOfItsButtonsHaveInputsAndFit)
{
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    WindowWalk::Walker walker;
    walker.Begin(QStringLiteral("服务器"));
    walker.Look(m_window.get());
    // Each button's dialog or question, answered Esc.
    for (QPushButton* b : { m_window->SpeedButton1, m_window->SpeedButton3, m_window->SpeedButton4, m_window->SpeedButton5 }) {
        m_window->StringGrid1->setCurrentCell(0, 1);
        walker.Begin(b->text());
        QTest::mouseClick(b, Qt::LeftButton);
        // Activating the set already active asks nothing.
        EXPECT_EQ(walker.Windows(), b == m_window->SpeedButton5 ? 0 : 1) << b->text().toStdString();
    }
    EXPECT_TRUE(walker.seen.join(QLatin1Char('\n')).contains(QStringLiteral("「创建帐套」")));
    walker.Begin(m_window->N151->text());
    m_window->N151->trigger();
    EXPECT_EQ(walker.Windows(), 1);
    for (const QString& w : walker.seen)
        std::cout << "  " << w.toStdString() << std::endl;
    EXPECT_TRUE(walker.findings.isEmpty()) << walker.findings.join(QLatin1Char('\n')).toStdString();
}

} // namespace
