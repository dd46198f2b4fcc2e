// Posting under contention: 1, 8 and 50 clients at once, each saving and
// auditing 3-line retail sales of the same three goods through the real
// server over loopback. Per round: the sales per second, as a share of the
// one-client round and of SQLite writing the same rows alone (one
// transaction per sale, in a copy of the same database, in the same run);
// the processor time per sale (server and clients, one process); p50, p99
// and max of a sale (save + audit) and of the audit call alone; the calls
// that failed.
//
//   bench_contention [seconds per round [folder] [clients...]]
//       (default 10 s, the system's temporary folder, 1 8 50)
//
// The lead's runs, on a disk and on memory (processor alone), on two pinned
// cores and on all of them:
//   bench_contention 10
//   bench_contention 10 /dev/shm
//   taskset -c 0,1 bench_contention 10
//   taskset -c 0,1 bench_contention 10 /dev/shm
#include "salebench.h"

#include <QMutex>
#include <QThread>

#include <atomic>

using namespace salebench;

namespace {

struct Round {
    std::vector<double> ms;
    std::vector<double> auditMs;
    QList<qint64> ids;
    int failed = 0;
    QStringList failures;
    double seconds = 0;
    double cpuSeconds = 0;
    double rawSeconds = -1;
};

Round RunRound(int clients, double seconds, const QString& folder)
{
    Round round;
    QTemporaryDir dir(folder.isEmpty() ? QString() : folder + QStringLiteral("/bench_contention-XXXXXX"));
    SetDataDir(dir.path());
    QString error;
    SocketServer server;
    if (!PrepareShop(&error) || !server.start(0, &error, QHostAddress::LocalHost)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        std::exit(1);
    }
    const QString rawPath = dir.filePath(QStringLiteral("raw.db"));
    QFile::copy(BusinessDbPath(Db), rawPath);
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
            QList<qint64> ids;
            QStringList bad;
            QElapsedTimer one;
            while (clock.nsecsElapsed() / 1e9 < seconds) {
                one.start();
                double audit = 0;
                qint64 id = 0;
                const QString reply = counter.Sell(&id, &audit);
                mine.push_back(one.nsecsElapsed() / 1e6);
                audits.push_back(audit);
                if (reply != QLatin1String("true"))
                    bad << reply;
                else
                    ids << id;
            }
            QMutexLocker hold(&lock);
            round.ms.insert(round.ms.end(), mine.begin(), mine.end());
            round.auditMs.insert(round.auditMs.end(), audits.begin(), audits.end());
            round.ids += ids;
            round.failed += bad.size();
            round.failures += bad.mid(0, 3);
        });
        threads.last()->start();
    }
    while (ready < clients)
        QThread::msleep(5);
    const double cpuBefore = CpuSeconds();
    clock.start();
    go = true;
    for (QThread* t : threads) {
        t->wait();
        delete t;
    }
    round.seconds = clock.nsecsElapsed() / 1e9;
    round.cpuSeconds = CpuSeconds() - cpuBefore;
    server.stop();
    std::sort(round.ms.begin(), round.ms.end());
    std::sort(round.auditMs.begin(), round.auditMs.end());
    // The floor: the same rows, in the order of their ids, written by SQLite
    // alone into the copy made before the round.
    std::sort(round.ids.begin(), round.ids.end());
    const QList<SaleRows> sales = ReadSales(round.ids, &error);
    if (!sales.isEmpty())
        round.rawSeconds = WriteRaw(rawPath, sales, &error);
    if (round.rawSeconds < 0)
        std::fprintf(stderr, "raw: %s\n", qPrintable(error));
    return round;
}

bool IsNumber(const char* text)
{
    bool ok = false;
    QString::fromLocal8Bit(text).toDouble(&ok);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? std::max(1.0, atof(argv[1])) : 10.0;
    int next = 2;
    const QString folder = argc > next && !IsNumber(argv[next]) ? QString::fromLocal8Bit(argv[next++]) : QString();
    QList<int> rounds { 1, 8, 50 };
    if (argc > next) {
        rounds.clear();
        for (int i = next; i < argc; ++i)
            rounds << std::max(1, atoi(argv[i]));
    }
    SetScriptDir(DataDir());
    std::printf("3-line retail sales (save + audit) of the same goods, %.0f s per round, in %s\n", seconds,
        folder.isEmpty() ? qPrintable(QDir::tempPath()) : qPrintable(folder));
    std::printf("%7s %7s %8s %7s %7s %8s | %25s | %25s | %6s\n", "", "", "", "of 1", "of raw", "ms cpu", "sale (save + audit)",
        "audit call", "");
    std::printf("%7s %7s %8s %7s %7s %8s | %7s %7s %9s | %7s %7s %9s | %6s\n", "clients", "sales", "sales/s", "client", "SQLite",
        "a sale", "p50 ms", "p99 ms", "max ms", "p50 ms", "p99 ms", "max ms", "failed");
    double oneClient = 0;
    for (int clients : rounds) {
        const Round r = RunRound(clients, seconds, folder);
        const double rate = r.ms.size() / r.seconds;
        const double rawRate = r.rawSeconds > 0 ? r.ids.size() / r.rawSeconds : 0;
        if (clients == 1)
            oneClient = rate;
        std::printf("%7d %7zu %8.1f %6.0f%% %6.1f%% %8.3f | %7.1f %7.1f %9.1f | %7.1f %7.1f %9.1f | %6d\n", clients, r.ms.size(), rate,
            oneClient > 0 ? 100.0 * rate / oneClient : 0.0, rawRate > 0 ? 100.0 * rate / rawRate : 0.0,
            r.ms.empty() ? 0.0 : 1000 * r.cpuSeconds / r.ms.size(), Percentile(r.ms, 0.5), Percentile(r.ms, 0.99),
            r.ms.empty() ? 0.0 : r.ms.back(), Percentile(r.auditMs, 0.5), Percentile(r.auditMs, 0.99),
            r.auditMs.empty() ? 0.0 : r.auditMs.back(), r.failed);
        for (const QString& f : r.failures)
            std::printf("         failed: %s\n", qPrintable(f));
        std::fflush(stdout);
    }
    return 0;
}
