// Posting speed: audited 3-line retail sales (save + audit) from one client
// through the real server over loopback, against the same rows written by
// this program straight into a copy of the same database (WAL,
// synchronous=FULL, one transaction per sale, on SQLite's own files).
// Prints both rates and the ratio.
//
//   bench_posting [sales [folder]]     (default 2000, the system's temporary folder)
//
// The folder holds the databases: on a disk each commit waits for its
// fsync, on a memory file system (/dev/shm) the figures are those of the
// processor alone. The lead's runs, on two pinned cores and on all of them:
//   bench_posting 2000
//   bench_posting 2000 /dev/shm
//   taskset -c 0,1 bench_posting 2000
//   taskset -c 0,1 bench_posting 2000 /dev/shm
#include "salebench.h"

using namespace salebench;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(10, atoi(argv[1])) : 2000;
    QTemporaryDir dir(argc > 2 ? QString::fromLocal8Bit(argv[2]) + QStringLiteral("/bench_posting-XXXXXX") : QString());
    SetScriptDir(DataDir());
    SetDataDir(dir.path());
    QString error;
    if (!PrepareShop(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QString rawPath = dir.filePath(QStringLiteral("raw.db"));
    QFile::copy(BusinessDbPath(Db), rawPath);

    SocketServer server;
    if (!server.start(0, &error, QHostAddress::LocalHost)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QList<qint64> ids;
    std::vector<double> ms;
    double serverSeconds = 0;
    const double cpuBefore = CpuSeconds();
    {
        Counter counter;
        if (!counter.Open(server.port(), &error)) {
            std::fprintf(stderr, "cannot log in: %s\n", qPrintable(error));
            return 1;
        }
        QElapsedTimer clock, one;
        clock.start();
        for (int i = 0; i < count; ++i) {
            qint64 id = 0;
            one.start();
            const QString reply = counter.Sell(&id);
            ms.push_back(one.nsecsElapsed() / 1e6);
            if (reply != QLatin1String("true")) {
                std::fprintf(stderr, "sale %d: %s\n", i, qPrintable(reply));
                return 1;
            }
            ids << id;
        }
        serverSeconds = clock.nsecsElapsed() / 1e9;
    }
    const double serverCpu = CpuSeconds() - cpuBefore;
    server.stop();

    const QList<SaleRows> sales = ReadSales(ids, &error);
    const double rawCpuBefore = CpuSeconds();
    const double rawSeconds = sales.isEmpty() ? -1 : WriteRaw(rawPath, sales, &error);
    const double rawCpu = CpuSeconds() - rawCpuBefore;
    if (rawSeconds < 0) {
        std::fprintf(stderr, "raw: %s\n", qPrintable(error));
        return 1;
    }
    std::sort(ms.begin(), ms.end());
    const double serverRate = count / serverSeconds;
    const double rawRate = count / rawSeconds;
    std::printf("audited 3-line retail sales (save + audit), %d each, in %s\n", count, qPrintable(dir.path()));
    std::printf("server over loopback: %8.1f sales/s  (p50 %.2f ms, p99 %.2f ms, max %.2f ms; processor %.3f ms a sale, client included)\n",
        serverRate, Percentile(ms, 0.5), Percentile(ms, 0.99), ms.back(), 1000 * serverCpu / count);
    std::printf("raw SQLite, same rows: %7.1f sales/s  (processor %.3f ms a sale)\n", rawRate, 1000 * rawCpu / count);
    std::printf("ratio server/raw: %.1f %%\n", 100.0 * serverRate / rawRate);
    return 0;
}
