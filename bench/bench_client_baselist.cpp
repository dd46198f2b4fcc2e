// The goods list over 20,000 lens goods of 25 columns, against the server
// program on loopback: the query run through "查询(&Q)" (statement, server,
// wire, decoding, grid fill and a paint), and the grid fill alone from the
// rows already on the client.
#include "baseinfo/Ubaseinfo.h"
#include "datadir.h"
#include "pickers/Udialog.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "wire.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

constexpr int kGoods = 20000;

quint16 FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool WaitForServer(quint16 port)
{
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        WireClient probe;
        if (probe.connectTo(QStringLiteral("127.0.0.1"), port, 1000)) {
            try {
                probe.call(QStringLiteral("Isactive"));
                return true;
            } catch (const std::exception&) {
            }
        }
        QThread::msleep(100);
    }
    return false;
}

void Open(TFbaseinfo& w)
{
    w.ListKind = QStringLiteral("镜片录入");
    w.resize(780, 560);
    w.show();
    QCoreApplication::processEvents();
}

void BM_GoodsQueryFillsTheGrid(benchmark::State& state)
{
    SetDialogRunner([](TFdialog& d) {
        d.Accepted = true;
        d.Results = { QString() };
    });
    TFbaseinfo w;
    Open(w);
    for (auto _ : state) {
        w.SpeedButton8Click();
        w.StringGrid1->viewport()->grab();
    }
    SetDialogRunner({});
    state.counters["rows"] = w.Grid().RowCount() - 1;
    state.counters["columns"] = double(w.Qgetset.size());
    if (w.Grid().Cell(0, kGoods).isEmpty())
        state.SkipWithError("the grid does not hold every record");
}
BENCHMARK(BM_GoodsQueryFillsTheGrid)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_GridFillOnly(benchmark::State& state)
{
    TFbaseinfo w;
    Open(w);
    const Wire::RowSet rows = ::data->SocketConnection1.open(1, w.Qbaseinfo + QStringLiteral(" where class like '/镜片%' order by number,name"));
    for (auto _ : state)
        w.FillListGrid(rows);
    state.counters["rows"] = double(rows.rows.size());
}
BENCHMARK(BM_GridFillOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString serverData = dir.filePath(QStringLiteral("server"));
    const QString clientData = dir.filePath(QStringLiteral("client"));
    for (const QString& folder : { serverData, clientData }) {
        QDir().mkpath(folder);
        for (const char* sub : { "schema", "seed" })
            QFile::link(QStringLiteral(PQ_SOURCE_DIR "/data/") + QLatin1String(sub), folder + QLatin1Char('/') + QLatin1String(sub));
    }
    const quint16 port = FreePort();
    QProcess server;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    server.setProcessEnvironment(env);
    server.start(QStringLiteral(PQ_BINARY_DIR "/bin/server"), { QStringLiteral("--data-dir"), serverData, QStringLiteral("--port"), QString::number(port) });
    if (!WaitForServer(port)) {
        std::fprintf(stderr, "the server did not start\n");
        return 1;
    }
    SetDataDir(clientData);
    SetMessagePresenter([](const QString& text, const QString&) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
    int status = 0;
    {
        Tdata module;
        data = &module;
        QString error;
        if (!module.OpenLocalDatabases(&error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        module.ConnectServer(QStringLiteral("127.0.0.1"), port);
        module.Call(QStringLiteral("setparam"), { QStringLiteral("超级用户|2024-03-01") });
        // 20,000 lens goods with every listed column filled.
        module.SocketConnection1.exec(
            1, QStringLiteral("insert into goods (id, number, class, pm, zsl, mcqk, xjg, jplx, qgd, sgd, name, unit, ghs, jhprice, lsprice, "
                              "price2, dbprice, jylsprice, jfl, tcl, tcje, ifdz, uplimit, downlimit, description) "
                              "select i, 'G'||substr('00000'||i, -6), '/镜片/优视', '优视', '1.56', '加硬膜', '0', '-/-', "
                              "printf('%.2f', (i % 120) * 0.25), printf('%.2f', (i % 24) * 0.25), "
                              "'优视：1.56：加硬膜：-'||printf('%.2f', (i % 120) * 0.25), '片', '明月光学', 12.345 + i % 50, 98.765, "
                              "80.5, 60.25, 120, 1, 0.05, 2.5, '是', 100, 5, '样品镜片，单光，非球面，防蓝光。' "
                              "from (with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) select i from n)")
                   .arg(kGoods));
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        module.SocketConnection1.close();
        data = nullptr;
    }
    server.terminate();
    server.waitForFinished(10000);
    return status;
}
