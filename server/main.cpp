// The application server: reads its settings and account sets, listens for
// clients, and keeps its settings window behind a tray icon. Without a
// notification area the window shows at start; without a display the server
// runs the same way with no window.
#include "Umain.h"
#include "wire/Userver.h"
#include "datadir.h"
#include "schema.h"
#include "messagebox.h"
#include "qtchinese.h"
#include "startup/startup.h"
#include "session/serverlog.h"
#include "storage/sessionlimits.h"
#include "maintenance/serverfolders.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QSettings>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = { -1, -1 };

void OnStopSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

bool g_withWindow = false;

void Report(const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    std::fflush(stderr);
}

// The program's last word on an error nothing else handled: the window
// shows "发生…错误"; the program goes on.
class ServerApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            const QString text = QStringLiteral("发生") + QString::fromUtf8(e.what()) + QStringLiteral("错误");
            if (g_withWindow && QThread::currentThread() == thread())
                ShowMessage(nullptr, text, QStringLiteral("提示"));
            else
                Report(text);
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    // Each client session holds a few files (socket, database, its journal
    // files, a wake-up descriptor): take every file the system allows.
    RaiseOpenFileLimit();
    ServerApplication app(argc, argv);
    InstallQtChinese(app);
    QApplication::setOrganizationName(QStringLiteral("Zeqa"));
    QApplication::setApplicationName(QStringLiteral("server"));
    QApplication::setApplicationDisplayName(kServerTitle);
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QApplication::setQuitOnLastWindowClosed(false);

    // For scripts and tests: another data folder, port and listening address
    // than the local setting's.
    QCommandLineParser options;
    options.addHelpOption();
    const QCommandLineOption dataOption(QStringLiteral("data-dir"), QStringLiteral("data folder"), QStringLiteral("path"));
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("port to listen on"), QStringLiteral("port"));
    const QCommandLineOption listenOption(QStringLiteral("listen"), QStringLiteral("address to listen on (default: every interface)"),
                                          QStringLiteral("address"));
    options.addOption(dataOption);
    options.addOption(portOption);
    options.addOption(listenOption);
    options.process(app);
    if (options.isSet(dataOption)) {
        // The schema and seed scripts are those of the installation unless
        // the other folder brings its own.
        const QString shipped = DataDir();
        SetDataDir(options.value(dataOption));
        if (!QDir(DataDir()).exists(QStringLiteral("schema")))
            SetScriptDir(shipped);
    }
    const int portOverride = options.isSet(portOption) ? options.value(portOption).toInt() : 0;

    // SIGTERM and SIGINT end the event loop, so everything closes in order.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) == 0) {
        auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
            char c;
            [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], &c, 1);
            ServerLog::Write(QStringLiteral("应用服务器收到停止信号，停止。"));
            // exit, not quit: quit would first ask the window, which asks the user
            // when clients are connected; a stop signal is not asked.
            QCoreApplication::exit(0);
        });
        struct sigaction sa = {};
        sa.sa_handler = OnStopSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &sa, nullptr);
        sigaction(SIGINT, &sa, nullptr);
    }

    g_withWindow = QGuiApplication::platformName() != QLatin1String("offscreen")
        && QGuiApplication::platformName() != QLatin1String("minimal");

    ServerStartup startup;
    SocketServer listener;
    const ServerStartup::ListenFn listen = [&listener](quint16 port, const QHostAddress& address, QString* error) {
        return listener.start(port, error, address);
    };

    const StartupReport report = startup.Run(listen, portOverride, options.value(listenOption));
    // A second server on the same data folder says why it does not start.
    if (report.status == StartupReport::Failed || report.status == StartupReport::AlreadyRunning) {
        Report(report.error);
        ServerLog::Write(report.error);
        if (g_withWindow)
            ShowMessage(nullptr, report.error, QStringLiteral("提示"));
        return 1;
    }

    // The folders backups and exchange packages pass through, beside the
    // data folder: a new installation's first 数据备份 or package finds them.
    for (const QString& folder : ServerFolders())
        QDir().mkpath(folder);

    // What the start-up found goes to the log and, with a window, to the
    // screen.
    QStringList told = report.notices;
    if (!report.databaseReady)
        told << kInstallDatabaseFirst;
    for (const QString& text : told) {
        Report(text);
        ServerLog::Write(text);
    }
    std::unique_ptr<TFmain> window;
    if (g_withWindow) {
        window = std::make_unique<TFmain>(startup, report);
        window->SetClientCount([&listener] { return listener.sessionCount(); });
        window->ShowAtStart();
        if (!told.isEmpty())
            QTimer::singleShot(0, window.get(), [w = window.get(), told] { ShowMessage(w, told.join(QLatin1Char('\n')), QStringLiteral("确认")); });
    }

    const int code = app.exec();
    window.reset();
    listener.stop();
    return code;
}
