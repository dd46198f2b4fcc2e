// Waits under contention: 1, 8 and 50 clients at once, each saving and
// auditing 3-line retail sales of the same three goods through the real
// server over loopback. Prints per sale (save + audit) p50, p99 and max,
// the same for the audit call alone, the sales per second and the calls
// that failed.
//
//   bench_contention [seconds per round [clients...]]     (default 10; 1 8 50)
#include "salebench.h"

#include <QMutex>
#include <QThread>

#include <atomic>

using namespace salebench;

namespace {

struct Round {
    std::vector<double> ms;
    std::vector<double> auditMs;
    int failed = 0;
    QStringList failures;
    double seconds = 0;
};

Round RunRound(int clients, double seconds)
{
    Round round;
    QTemporaryDir dir;
    SetDataDir(dir.path());
    QString error;
    SocketServer server;
    if (!PrepareShop(&error) || !server.start(0, &error, QHostAddress::LocalHost)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        std::exit(1);
    }
    QMutex lock;
    std::atomic<int> ready { 0 };
    std::atomic<bool> go { false };
    QElapsedTimer clock;
    QList<QThread*> threads;
    for (int c = 0; c < clients; ++c) {
        threads << QThread::create([&] {
            Counter counter;
            QString why;
            if (!counter.Open(server.port(), &why)) {
                std::fprintf(stderr, "cannot log in: %s\n", qPrintable(why));
                std::exit(1);
            }
            ++ready;
            while (!go)
                QThread::usleep(200);
            std::vector<double> mine, audits;
            QStringList bad;
            QElapsedTimer one;
            while (clock.nsecsElapsed() / 1e9 < seconds) {
                one.start();
                double audit = 0;
                const QString reply = counter.Sell(nullptr, &audit);
                mine.push_back(one.nsecsElapsed() / 1e6);
                audits.push_back(audit);
                if (reply != QLatin1String("true"))
                    bad << reply;
            }
            QMutexLocker hold(&lock);
            round.ms.insert(round.ms.end(), mine.begin(), mine.end());
            round.auditMs.insert(round.auditMs.end(), audits.begin(), audits.end());
            round.failed += bad.size();
            round.failures += bad.mid(0, 3);
        });
        threads.last()->start();
    }
    while (ready < clients)
        QThread::msleep(5);
    clock.start();
    go = true;
    for (QThread* t : threads) {
        t->wait();
        delete t;
    }
    round.seconds = clock.nsecsElapsed() / 1e9;
    server.stop();
    std::sort(round.ms.begin(), round.ms.end());
    std::sort(round.auditMs.begin(), round.auditMs.end());
    return round;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? std::max(1.0, atof(argv[1])) : 10.0;
    SetScriptDir(DataDir());
    std::printf("3-line retail sales (save + audit) of the same goods, %.0f s per round\n", seconds);
    std::printf("%8s %8s %9s | %27s | %27s | %6s\n", "", "", "", "sale (save + audit)", "audit call", "");
    std::printf("%8s %8s %9s | %8s %8s %9s | %8s %8s %9s | %6s\n", "clients", "sales", "sales/s", "p50 ms", "p99 ms", "max ms",
        "p50 ms", "p99 ms", "max ms", "failed");
    QList<int> rounds { 1, 8, 50 };
    if (argc > 2) {
        rounds.clear();
        for (int i = 2; i < argc; ++i)
            rounds << std::max(1, atoi(argv[i]));
    }
    for (int clients : rounds) {
        const Round r = RunRound(clients, seconds);
        std::printf("%8d %8zu %9.1f | %8.1f %8.1f %9.1f | %8.1f %8.1f %9.1f | %6d\n", clients, r.ms.size(), r.ms.size() / r.seconds,
            Percentile(r.ms, 0.5), Percentile(r.ms, 0.99), r.ms.empty() ? 0.0 : r.ms.back(), Percentile(r.auditMs, 0.5),
            Percentile(r.auditMs, 0.99), r.auditMs.empty() ? 0.0 : r.auditMs.back(), r.failed);
        for (const QString& f : r.failures)
            std::printf("         failed: %s\n", qPrintable(f));
        std::fflush(stdout);
    }
    return 0;
}
