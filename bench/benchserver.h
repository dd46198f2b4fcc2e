#pragma once
// main() of a benchmark that talks to a server in its own process: a fresh
// data folder, the benchmark's own preparation of it, a server on a free
// loopback port, then every registered benchmark.
#include "wire/Userver.h"
#include "datadir.h"
#include "schema.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>

// The head office's export window's choices as its call carries them: the
// boxes named in on ticked, every other one clear, then the four dates.
inline QString HeadOfficeExportChoices(const QStringList& on, const QString& dates)
{
    QStringList items;
    for (const char* key : { "CheckBox1", "RadioButton1", "RadioButton2", "CheckBox2", "RadioButton3", "RadioButton4", "CheckBox3",
                             "RadioButton5", "RadioButton6", "CheckBox4", "RadioButton7", "RadioButton8", "CheckBox5", "RadioButton9",
                             "RadioButton10", "RadioButton11", "CheckBox6", "RadioButton12", "RadioButton13", "RadioButton14" }) {
        const QString name = QLatin1String(key);
        items << name + (on.contains(name) ? QStringLiteral("=true") : QStringLiteral("=false"));
    }
    items << dates;
    return items.join(QLatin1Char('|'));
}

// The default account set of the data folder, a copy of the template.
inline bool CopyTemplateToDefaultSet(QString* error)
{
    if (!EnsureTemplate(error))
        return false;
    if (!QFile::copy(TemplatePath(), BusinessDbPath(QStringLiteral("deroziv")))) {
        *error = QStringLiteral("cannot copy the template");
        return false;
    }
    return true;
}

// The data folder "data" under root, with the exchange folders beside it
// where the maintenance methods look for them, and the default account set
// copied from the template.
inline bool PrepareMaintenanceRoot(const QString& root, QString* error)
{
    SetScriptDir(DataDir());
    SetDataDir(QDir(root).filePath(QStringLiteral("data")));
    QDir().mkpath(DataDir());
    for (const char* folder : { "outtemp", "intemp" })
        QDir().mkpath(QDir(root).filePath(QLatin1String(folder)));
    return CopyTemplateToDefaultSet(error);
}

template <typename Prepare>
int RunBenchmarksAgainstServer(int argc, char** argv, Prepare prepare, quint16* port)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    SetScriptDir(DataDir());
    SetDataDir(dir.path());
    QString error;
    SocketServer server;
    if (!prepare(&error) || !server.start(0, &error, QHostAddress::LocalHost)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    *port = server.port();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    server.stop();
    return 0;
}
