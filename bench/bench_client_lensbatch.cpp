// The record editor's lens batch through a real server: 25 spheres × 9
// cylinders (225 goods records with their duplicate checks and the stock
// rows of three stores), from the batch button to the last save.
#include "testlogin.h"
#include "baseinfo/Uwbaseinfo.h"
#include "shell/Udialog.h"
#include "shell/Udata.h"
#include "shell/serverlogin.h"
#include "shell/Uerror.h"
#include "datadir.h"
#include "wire.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

// Listening on port 0 lets the system pick a free port. The probe server closes when it goes out
// of scope, so the server process can then bind that port.
quint16 FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// g_module points at main's Tdata, so the benchmark can count records over the same server socket.
Tdata* g_module = nullptr;

void BM_LensBatch225(benchmark::State& state)
{
    // The batch dialog is answered without being shown. The check below expects these six answers
    // to produce 225 records.
    SetDialogRunner([](TFdialog& d) {
        d.Results = QStringList { QStringLiteral("0"), QStringLiteral("24"), QStringLiteral("0"), QStringLiteral("8"), QStringLiteral("0.25"),
                                  QStringLiteral("0.25") };
        d.Accepted = true;
    });
    int round = 0;
    // Opening the window and filling its fields are paused; only BatchEntry is timed.
    for (auto _ : state) {
        state.PauseTiming();
        TFwbaseinfo w;
        w.EntryKind = QStringLiteral("镜片录入");
        w.EntryAction = QStringLiteral("添加");
        // Fwbaseinfo points at this stack window only while it lives. It is cleared before the
        // window is destroyed at the end of the iteration.
        Fwbaseinfo = &w;
        w.show();
        // round makes each base name unique, so the count sees only this iteration's records: the
        // first one is "基准片1".
        w.SetFieldText(QStringLiteral("pm"), QStringLiteral("基准片%1").arg(++round));
        w.SetFieldText(QStringLiteral("zsl"), QStringLiteral("1.60"));
        w.SetFieldText(QStringLiteral("jplx"), QStringLiteral("-/-"));
        w.SetFieldText(QStringLiteral("class"), QStringLiteral("/镜片/基准"));
        state.ResumeTiming();
        w.BatchEntry();
        state.PauseTiming();
        const Wire::RowSet n = g_module->SocketConnection1.open(
            1, QStringLiteral("select count(*) as n from goods where pm='基准片%1'").arg(round));
        // An empty result or any count other than 225 marks the run as failed.
        if (n.rows.isEmpty() || n.rows.first().value(0).toInt() != 225)
            state.SkipWithError("not 225 records");
        Fwbaseinfo = nullptr;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LensBatch225)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform must be set before QApplication is created, so windows can show
    // without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // The server's data folder links the schema and seed folders from the source tree instead of
    // copying them.
    const QString folder = dir.filePath(QStringLiteral("data"));
    QDir().mkpath(folder);
    for (const char* sub : { "schema", "seed" })
        QFile::link(QStringLiteral(PQ_SOURCE_DIR "/data/") + QLatin1String(sub), folder + QLatin1Char('/') + QLatin1String(sub));
    const quint16 port = FreePort();
    QProcess server;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The server's XDG_CONFIG_HOME points into the temporary folder, which keeps its settings
    // apart from the user's.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    server.setProcessEnvironment(env);
    server.start(QStringLiteral(PQ_BINARY_DIR "/bin/server"), { QStringLiteral("--data-dir"), folder, QStringLiteral("--port"), QString::number(port) });
    // The server is polled for up to 60 s. Each try connects with a 1 s timeout and calls
    // Isactive. Any exception counts as not yet up, and the next try comes after 100 ms.
    QDeadlineTimer deadline(60000);
    bool up = false;
    while (!up && !deadline.hasExpired()) {
        WireClient probe;
        if (probe.connectTo(QStringLiteral("127.0.0.1"), port, 1000)) {
            try {
                probe.call(QStringLiteral("Isactive"));
                up = true;
            } catch (const std::exception&) {
            }
        }
        if (!up)
            QThread::msleep(100);
    }
    if (!up) {
        std::fprintf(stderr, "the server did not start\n");
        return 1;
    }
    // The client's own files in a folder of its own.
    const QString clientData = dir.filePath(QStringLiteral("client"));
    QDir().mkpath(clientData);
    for (const char* sub : { "schema", "seed" })
        QFile::link(QStringLiteral(PQ_SOURCE_DIR "/data/") + QLatin1String(sub), clientData + QLatin1Char('/') + QLatin1String(sub));
    // The client's data directory must be set before OpenLocalDatabases reads from it.
    SetDataDir(clientData);
    // Messages go to stderr, so no box ever blocks a run.
    SetMessagePresenter([](const QString& text, const QString&) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
    Tdata module;
    data = &module;
    g_module = &module;
    QString error;
    if (!module.OpenLocalDatabases(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    module.ConnectServer(QStringLiteral("127.0.0.1"), port);
    LogInToServer(module, kTestUser, QString());
    // The operator and the business date are sent as one "|"-joined parameter.
    module.Call(QStringLiteral("setparam"), { QStringLiteral("超级用户|2024-03-01") });
    // Three stores are written through writeBaseinfo, one call each. The batch's stock rows are
    // made for these stores.
    for (const char* store : { "总店", "一分店", "二分店" })
        module.Call(QStringLiteral("writeBaseinfo"), { QStringLiteral("分店仓库录入"), QStringLiteral("添加"), QStringLiteral("0"),
                                                       QStringLiteral("name=^=") + QString::fromUtf8(store) + QStringLiteral("|^|class=^=1"),
                                                       QStringLiteral("false") });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // After the runs, the client socket closes first, then the server is terminated, with up to 10
    // s allowed for it to exit.
    module.SocketConnection1.close();
    server.terminate();
    server.waitForFinished(10000);
    return 0;
}
