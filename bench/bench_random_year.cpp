// The shop's randomized years over many seeds: runs the suite's years
// (RandomYear.SeededYearsKeepEveryFigure in test_server) with
// PQ_RANDOM_YEAR_SEEDS seeds from PQ_RANDOM_YEAR_FIRST, and reports the
// seeds and the time taken. A failing seed is printed with its steps by the
// test itself.
//
//   bench_random_year [seeds [first]]     (default 100 seeds from 1000)
#include "seededsuite.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int seeds = args.size() > 1 ? args.at(1).toInt() : 100;
    const int first = args.size() > 2 ? args.at(2).toInt() : 1000;
    const SeededRun run = RunSeededTests(QStringLiteral("RandomYear.*"),
                                         { { QStringLiteral("PQ_RANDOM_YEAR_SEEDS"), QString::number(seeds) },
                                           { QStringLiteral("PQ_RANDOM_YEAR_FIRST"), QString::number(first) } });
    if (!run.started)
        return 2;
    std::printf("random years: %d seeds from %d, %.1f s (%.2f s a year): %s\n", seeds, first, run.seconds, run.seconds / (seeds > 0 ? seeds : 1),
                run.passed ? "all passed" : "FAILED");
    return run.passed ? 0 : 1;
}
