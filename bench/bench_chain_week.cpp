// The chain's randomized weeks over many seeds: runs the suite's week
// (ChainWeek.SeededWeeksKeepTheChainWhole in test_server) with
// PQ_CHAIN_WEEK_SEEDS seeds from PQ_CHAIN_WEEK_FIRST, and reports the seeds,
// the steps and the time taken. A failing seed is printed with its steps by
// the test itself.
//
//   bench_chain_week [seeds [first [steps]]]     (default 300 seeds of 100 steps from 1000)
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
    const int seeds = args.size() > 1 ? args.at(1).toInt() : 300;
    const int first = args.size() > 2 ? args.at(2).toInt() : 1000;
    const int kStepsPerWeek = args.size() > 3 ? args.at(3).toInt() : 100;
    QProcess test;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PQ_CHAIN_WEEK_SEEDS"), QString::number(seeds));
    env.insert(QStringLiteral("PQ_CHAIN_WEEK_FIRST"), QString::number(first));
    env.insert(QStringLiteral("PQ_CHAIN_WEEK_STEPS"), QString::number(kStepsPerWeek));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    test.setProcessEnvironment(env);
    test.setProcessChannelMode(QProcess::ForwardedChannels);
    QElapsedTimer timer;
    timer.start();
    test.start(QStringLiteral(PQ_BINARY_DIR "/bin/test_server"), { QStringLiteral("--gtest_filter=ChainWeek.*") });
    if (!test.waitForStarted()) {
        std::fprintf(stderr, "test_server did not start\n");
        return 2;
    }
    test.waitForFinished(-1);
    const double seconds = timer.elapsed() / 1000.0;
    const bool passed = test.exitStatus() == QProcess::NormalExit && test.exitCode() == 0;
    std::printf("chain weeks: %d seeds from %d, %d steps each (%d steps), %.1f s (%.2f s a week): %s\n", seeds, first, kStepsPerWeek,
                seeds * kStepsPerWeek, seconds, seconds / (seeds > 0 ? seeds : 1), passed ? "all passed" : "FAILED");
    return passed ? 0 : 1;
}
