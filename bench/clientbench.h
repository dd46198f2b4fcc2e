#pragma once
// What the client's benchmarks share: the server program built beside them,
// started on a free loopback port with a data folder of its own.
#include "testlogin.h"
#include "browser/stringgrid.h"
#include "datadir.h"
#include "registry/registry.h"
#include "schema.h"
#include "shell/Udata.h"
#include "shell/serverlogin.h"
#include "wire.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QString>
#include <QTcpServer>
#include <QThread>

// The server program beside the benchmarks, on a free port with a data
// folder of its own; it makes its account set from the shipped scripts.
inline bool StartServer(QProcess& process, const QString& dataDir, quint16* port, QString* error)
{
    for (const char* folder : { "schema", "seed" })
        QFile::link(QStringLiteral(PQ_SOURCE_DIR "/data/") + QLatin1String(folder), dataDir + QLatin1Char('/') + QLatin1String(folder));
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        *port = probe.serverPort();
    }
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(PQ_BINARY_DIR "/bin/server"), { QStringLiteral("--data-dir"), dataDir, QStringLiteral("--port"), QString::number(*port) });
    if (!process.waitForStarted(10000)) {
        *error = process.errorString();
        return false;
    }
    for (int i = 0; i < 600; ++i) {
        WireClient probe;
        if (probe.connectTo(QStringLiteral("127.0.0.1"), *port, 1000)) {
            try {
                probe.call(QStringLiteral("Isactive"));
                return true;
            } catch (const std::exception&) {
            }
        }
        // Waiting on the process notices at once when it ended (its port
        // taken meanwhile, for one).
        if (process.waitForFinished(100)) {
            *error = QStringLiteral("the server ended");
            return false;
        }
    }
    *error = QStringLiteral("the server did not answer");
    return false;
}

// A figure of /proc/self/status in kB (VmRSS, VmHWM).
inline qint64 StatusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

inline qint64 RssKb() { return StatusKb("VmRSS:"); }

// The peak (VmHWM) starts again from the memory held now.
inline void ResetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// The memory of a grid's cell texts: one QString and its UTF-16
// characters per cell of the data rows.
inline double TextMb(const StringMatrix& m)
{
    qint64 bytes = 0;
    for (int c = 0; c < m.ColCount(); ++c)
        for (int r = 1; r < m.RowCount(); ++r)
            bytes += qint64(sizeof(QString)) + 2 * m.Cell(c, r).size();
    return bytes / 1048576.0;
}

// The figures of a long list's runs against the floor of the same run: the
// floor of each run measured untimed just before it; at the end the first
// rows, the last row and the floor in ms (and the first two over the
// floor), the memory held with the list shown and the peak of the runs,
// each also over the memory of the list's cell texts (TextMb).
class ListFigures {
public:
    // Made before the list window: the memory it holds counts from here.
    explicit ListFigures(benchmark::State& state) : m_state(state), m_beforeKb(RssKb()) { }
    // Before a timed run: its floor; the peak starts again.
    void Floor(const std::function<double()>& floorMs)
    {
        m_state.PauseTiming();
        m_floorMs += floorMs();
        ResetPeak();
        m_state.ResumeTiming();
    }
    // After a run: its first rows and its last row, in ms from its start.
    void Ran(double firstMs, double lastMs)
    {
        m_firstMs += firstMs;
        m_lastMs += lastMs;
        m_peakKb = qMax(m_peakKb, StatusKb("VmHWM:") - m_beforeKb);
    }
    void Report(const StringMatrix& grid, double rows)
    {
        const double n = double(m_state.iterations());
        const double text = TextMb(grid);
        const double held = (RssKb() - m_beforeKb) / 1024.0;
        auto& c = m_state.counters;
        c["rows"] = rows;
        c["first_ms"] = m_firstMs / n;
        c["last_ms"] = m_lastMs / n;
        c["floor_ms"] = m_floorMs / n;
        c["first_per_floor"] = m_firstMs / m_floorMs;
        c["last_per_floor"] = m_lastMs / m_floorMs;
        c["rss_growth_mb"] = held;
        c["peak_mb"] = m_peakKb / 1024.0;
        c["text_mb"] = text;
        c["held_per_text"] = held / text;
        c["peak_per_text"] = m_peakKb / 1024.0 / text;
    }

private:
    benchmark::State& m_state;
    qint64 m_beforeKb;
    qint64 m_peakKb = 0;
    double m_firstMs = 0, m_lastMs = 0, m_floorMs = 0;
};

// The server's answer to a list's statement as a batched open (what a list
// window's Open asks), read off the link frame by frame; the rows are
// decoded and dropped. The floor a list window's fill is measured against.
inline double BatchedFloorMs(const QString& sql)
{
    QElapsedTimer clock;
    clock.start();
    ::data->SocketConnection1.openInFrames(1, sql, [](const Wire::RowSet&) { });
    return clock.nsecsElapsed() / 1e6;
}

// main() of a client benchmark: the server started, its account set filled
// by fill (the file of the default set), a data module with its local
// database connected as 超级用户 on 2024-12-31, prepare (when given) on the
// client's side, then every benchmark, then finish (when given) while the
// application still stands.
inline int RunClientBenchmarks(int argc, char** argv, const std::function<bool(const QString& file, QString* error)>& fill,
                               const std::function<void()>& prepare = {}, const std::function<void()>& finish = {})
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterAllWindowOpeners();
    QTemporaryDir dir;
    const QString serverData = dir.filePath(QStringLiteral("server"));
    const QString clientData = dir.filePath(QStringLiteral("client"));
    QDir().mkpath(serverData);
    QDir().mkpath(clientData);
    SetScriptDir(QStringLiteral(PQ_SOURCE_DIR "/data"));
    SetDataDir(clientData);
    QString error;
    QProcess server;
    quint16 port = 0;
    if (!StartServer(server, serverData, &port, &error) || !fill(serverData + QStringLiteral("/deroziv.db"), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    {
        Tdata module;
        data = &module;
        if (!module.OpenLocalDatabases(&error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        module.ConnectServer(QStringLiteral("127.0.0.1"), port);
        LogInToServer(module, kTestUser, QString());
        module.Call(QStringLiteral("setparam"), { QStringLiteral("超级用户|2024-12-31") });
        if (prepare)
            prepare();
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        if (finish)
            finish();
        data = nullptr;
    }
    server.terminate();
    server.waitForFinished(10000);
    return 0;
}
