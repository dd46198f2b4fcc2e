#pragma once
// Runs seeded tests of the suite's test_server over many seeds: the
// benchmark hands the test its seeds through the environment, the test
// prints a failing seed with its steps, and the benchmark reports the time.
#include <QElapsedTimer>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <cstdio>

#ifndef PQ_BINARY_DIR
#define PQ_BINARY_DIR "."
#endif

struct SeededRun {
    bool started = false;
    bool passed = false;
    double seconds = 0;
};

// Runs test_server's tests matching filter with the given environment.
inline SeededRun RunSeededTests(const QString& filter, const QList<QPair<QString, QString>>& settings)
{
    QProcess test;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : settings)
        env.insert(name, value);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    test.setProcessEnvironment(env);
    test.setProcessChannelMode(QProcess::ForwardedChannels);
    QElapsedTimer timer;
    timer.start();
    test.start(QStringLiteral(PQ_BINARY_DIR "/bin/test_server"), { QStringLiteral("--gtest_filter=") + filter });
    SeededRun run;
    if (!test.waitForStarted()) {
        std::fprintf(stderr, "test_server did not start\n");
        return run;
    }
    run.started = true;
    test.waitForFinished(-1);
    run.seconds = timer.elapsed() / 1000.0;
    run.passed = test.exitStatus() == QProcess::NormalExit && test.exitCode() == 0;
    return run;
}
