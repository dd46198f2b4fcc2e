// The shop's randomized years over many seeds: runs the suite's years
// (RandomYear.SeededYearsKeepEveryFigure in test_server) with
// PQ_RANDOM_YEAR_SEEDS seeds from PQ_RANDOM_YEAR_FIRST, and reports the
// seeds and the time taken. A failing seed is printed with its steps by the
// test itself.
//
//   bench_random_year [seeds [first]]     (default 100 seeds from 1000)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdio>

#ifndef PQ_BINARY_DIR
#define PQ_BINARY_DIR "."
#endif

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int seeds = args.size() > 1 ? args.at(1).toInt() : 100;
    const int first = args.size() > 2 ? args.at(2).toInt() : 1000;
    QProcess test;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PQ_RANDOM_YEAR_SEEDS"), QString::number(seeds));
    env.insert(QStringLiteral("PQ_RANDOM_YEAR_FIRST"), QString::number(first));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    test.setProcessEnvironment(env);
    test.setProcessChannelMode(QProcess::ForwardedChannels);
    QElapsedTimer timer;
    timer.start();
    test.start(QStringLiteral(PQ_BINARY_DIR "/bin/test_server"), { QStringLiteral("--gtest_filter=RandomYear.*") });
    if (!test.waitForStarted()) {
        std::fprintf(stderr, "test_server did not start\n");
        return 2;
    }
    test.waitForFinished(-1);
    const double seconds = timer.elapsed() / 1000.0;
    const bool passed = test.exitStatus() == QProcess::NormalExit && test.exitCode() == 0;
    std::printf("random years: %d seeds from %d, %.1f s (%.2f s a year): %s\n", seeds, first, seconds, seconds / (seeds > 0 ? seeds : 1),
                passed ? "all passed" : "FAILED");
    return passed ? 0 : 1;
}
