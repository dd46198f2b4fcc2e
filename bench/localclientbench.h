#pragma once
// The main() of the client's benchmarks that need no server: an offscreen
// application, a temporary data folder with the local tables made from the
// shipped seeds, then the benchmarks once prepare has run.
#include "datadir.h"
#include "registry/registry.h"
#include "schema.h"
#include "shell/Udata.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

inline int RunLocalClientBenchmarks(int argc, char** argv, const std::function<void(const QString& folder)>& prepare)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterAllWindowOpeners();
    QTemporaryDir dir;
    SetScriptDir(DataDir());
    SetDataDir(dir.path());
    Tdata module;
    data = &module;
    QString error;
    if (!module.OpenLocalDatabases(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    prepare(dir.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    data = nullptr;
    return 0;
}
