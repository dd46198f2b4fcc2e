// The client's memory over many document windows: a new retail sale's
// window opened, drawn and closed 3,000 times against the built server on
// loopback, as a counter left running for weeks would. The memory held after
// the first 500 windows (caches filled, the allocator settled) is the floor;
// what the next 2,500 add is reported per window, and should be nothing.
// Run, from the build folder:
//   bench/bench_client_docwindows
#include "clientbench.h"
#include "entry/Uwcheck.h"
#include "shell/Umain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmapCache>

namespace {

constexpr int kWarmUp = 500;
constexpr int kWindows = 3000;

void OpenAndClose(const QString& entry)
{
    auto* w = new TFwcheck;
    w->DocEntryName = entry;
    w->DocAction = QStringLiteral("添加");
    w->show();
    QCoreApplication::processEvents();
    w->grab(); // drawn as the clerk sees it
    w->close();
    delete w;
    QCoreApplication::processEvents();
}

void BM_DocumentWindows(benchmark::State& state, const QString& entry)
{
    for (auto _ : state) {
        for (int i = 0; i < kWarmUp; ++i)
            OpenAndClose(entry);
        const qint64 floorKb = RssKb();
        for (int i = kWarmUp; i < kWindows; ++i)
            OpenAndClose(entry);
        const qint64 endKb = RssKb();
        state.counters["windows"] = kWindows;
        state.counters["rss_after_warmup_mb"] = floorKb / 1024.0;
        state.counters["rss_end_mb"] = endKb / 1024.0;
        state.counters["growth_kb_per_window"] = double(endKb - floorKb) / (kWindows - kWarmUp);
        state.counters["pixmap_cache_limit_kb"] = QPixmapCache::cacheLimit();
    }
}

} // namespace

BENCHMARK_CAPTURE(BM_DocumentWindows, Retail, QStringLiteral("零售单录入"))->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    std::unique_ptr<TFmain> main;
    return RunClientBenchmarks(
        argc, argv, [](const QString&, QString*) { return true; },
        [&main] {
            main = std::make_unique<TFmain>();
            main->OperatorName = QStringLiteral("超级用户");
            main->BusinessDate = QStringLiteral("2024-12-31");
            Fmain = main.get();
        },
        [&main] {
            Fmain = nullptr;
            main.reset();
        });
}
