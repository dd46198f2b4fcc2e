#pragma once
// What the client's benchmarks share: the server program built beside them,
// started on a free loopback port with a data folder of its own.
#include "datadir.h"
#include "schema.h"
#include "shell/Udata.h"
#include "wire.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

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
