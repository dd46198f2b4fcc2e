// The chain's randomized weeks over many seeds: runs the suite's week
// (ChainWeek.SeededWeeksKeepTheChainWhole in test_server) with
// PQ_CHAIN_WEEK_SEEDS seeds from PQ_CHAIN_WEEK_FIRST, and reports the seeds,
// the steps and the time taken. A failing seed is printed with its steps by
// the test itself.
//
//   bench_chain_week [seeds [first [steps]]]     (default 300 seeds of 100 steps from 1000)
#include "seededsuite.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int seeds = args.size() > 1 ? args.at(1).toInt() : 300;
    const int first = args.size() > 2 ? args.at(2).toInt() : 1000;
    const int kStepsPerWeek = args.size() > 3 ? args.at(3).toInt() : 100;
    const SeededRun run = RunSeededTests(QStringLiteral("ChainWeek.*"),
                                         { { QStringLiteral("PQ_CHAIN_WEEK_SEEDS"), QString::number(seeds) },
                                           { QStringLiteral("PQ_CHAIN_WEEK_FIRST"), QString::number(first) },
                                           { QStringLiteral("PQ_CHAIN_WEEK_STEPS"), QString::number(kStepsPerWeek) } });
    if (!run.started)
        return 2;
    std::printf("chain weeks: %d seeds from %d, %d steps each (%d steps), %.1f s (%.2f s a week): %s\n", seeds, first, kStepsPerWeek,
                seeds * kStepsPerWeek, run.seconds, run.seconds / (seeds > 0 ? seeds : 1), run.passed ? "all passed" : "FAILED");
    return run.passed ? 0 : 1;
}
