#pragma once
// What the report benchmarks share: the main window the report window reads
// its operator, business date and database kind from, standing behind the
// benchmarks for their whole run, and the chain set kept beside them.
#include "clientbench.h"
#include "datadir.h"
#include "schema.h"
#include "shell/Umain.h"
#include "shopset_chain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <functional>
#include <memory>

// Runs the benchmarks with the super user's main window dated businessDate;
// prepare runs once it stands.
inline int RunReportBenchmarks(int argc, char** argv, const std::function<bool(const QString& file, QString* error)>& fill,
                               const QString& businessDate, const std::function<void()>& prepare = {})
{
    std::unique_ptr<TFmain> main;
    return RunClientBenchmarks(
        argc, argv, fill,
        [&] {
            main = std::make_unique<TFmain>();
            main->OperatorName = QString::fromUtf8("超级用户");
            main->BusinessDate = businessDate;
            main->DatabaseKind = QStringLiteral("interbase");
            Fmain = main.get();
            if (prepare)
                prepare();
        },
        [&main] {
            Fmain = nullptr;
            main.reset();
        });
}

// Fills the server's set with fill and says how long it took.
inline std::function<bool(const QString&, QString*)> Timed(const std::function<bool(const QString&, QString*)>& fill)
{
    return [fill](const QString& file, QString* error) {
        QElapsedTimer made;
        made.start();
        if (!fill(file, error))
            return false;
        std::fprintf(stderr, "shop set made in %.1f s\n", made.elapsed() / 1000.0);
        return true;
    };
}

// The server's account set becomes a copy of the chain kept beside the
// benchmarks (made there first when it is missing or stale).
inline bool CopyChainSet(const QString& file, QString* error, bool* made = nullptr)
{
    const QString keep = QStringLiteral(PQ_BINARY_DIR "/benchdata");
    QDir().mkpath(keep);
    const QString chain = keep + QStringLiteral("/chain.db");
    const QString templatePath = QFileInfo(file).dir().filePath(QStringLiteral("deroziv_backup.db"));
    bool fresh = false;
    if (!ShopSet::EnsureChain(chain, templatePath, ShopSet::ChainSize(), error, &fresh))
        return false;
    if (made)
        *made = fresh;
    // A new file in place of the set the server made: a connection still
    // open on the old one keeps reading that one.
    for (const char* suffix : { "", "-wal", "-shm" })
        QFile::remove(file + QLatin1String(suffix));
    if (!QFile::copy(chain, file)) {
        *error = QStringLiteral("cannot copy ") + chain;
        return false;
    }
    QFile(file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}
