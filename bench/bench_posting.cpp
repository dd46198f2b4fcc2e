// Posting speed: audited 3-line retail sales (save + audit) from one client
// through the real server over loopback, against the same rows written by
// this program straight into a copy of the same database (WAL,
// synchronous=FULL, one transaction per sale, on SQLite's own files).
// Prints both rates and the ratio.
//
//   bench_posting [sales [folder [twostep]]]     (default 2000, the system's temporary folder)
//
// A sale goes as the counter sends it: saved and audited by one call; with
// twostep, saved by one call and audited by a second, as a draft is.
// After the timed rounds the program runs itself again to count what a sale
// costs, untimed, so that the counting costs the timed rounds nothing: the
// statements SQLite runs, the transactions begun and committed, the file
// syncs and the calls to the server, against those of the raw writer.
// With PQ_BENCH_STATEMENTS naming a file, the counting run lists there the
// statements of one sale through the server, in the order they ran.
//
// The sales go in ten rounds, each through the server and then raw; the
// ratio is given over all and for the rounds (median, lowest, highest).
//
// The folder holds the databases: on a disk each commit waits for its
// fsync, on a memory file system (/dev/shm) the figures are those of the
// processor alone. The lead's runs, on two pinned cores and on all of them:
//   bench_posting 2000
//   bench_posting 2000 /dev/shm
//   taskset -c 0,1 bench_posting 2000
//   taskset -c 0,1 bench_posting 2000 /dev/shm
#include "salebench.h"
#include "sqlitecounts.h"

#include <QProcess>

using namespace salebench;

int main(int argc, char** argv)
{
    // The run that counts (this program run again by itself) sells only
    // for the counts.
    const bool counting = !qEnvironmentVariableIsEmpty("PQ_BENCH_COUNTING");
    if (counting)
        SqliteCounts::Install();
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
    // The sales go in rounds, each timed through the server and then
    // written raw, so that both sides of a round's ratio meet the machine in
    // the same state: on a shared machine whose speed wanders, the ratio of
    // each round holds where the rates of separate runs do not.
    const int kRounds = counting ? 0 : 10;
    std::vector<double> ms, ratios;
    double serverSeconds = 0, serverCpu = 0, rawSeconds = 0, rawCpu = 0;
    auto counter = std::make_unique<Counter>();
    if (!counter->Open(server.port(), &error)) {
        std::fprintf(stderr, "cannot log in: %s\n", qPrintable(error));
        return 1;
    }
    counter->twoSteps = argc > 3 && QByteArrayView(argv[3]) == "twostep";
    for (int round = 0; round < kRounds; ++round) {
        const int sales = count / kRounds + (round < count % kRounds ? 1 : 0);
        QList<qint64> ids;
        QElapsedTimer clock, one;
        const double cpuBefore = CpuSeconds();
        clock.start();
        for (int i = 0; i < sales; ++i) {
            qint64 id = 0;
            one.start();
            const QString reply = counter->Sell(&id);
            ms.push_back(one.nsecsElapsed() / 1e6);
            if (reply != QLatin1String("true")) {
                std::fprintf(stderr, "sale %d: %s\n", i, qPrintable(reply));
                return 1;
            }
            ids << id;
        }
        const double seconds = clock.nsecsElapsed() / 1e9;
        serverCpu += CpuSeconds() - cpuBefore;
        serverSeconds += seconds;

        const QList<SaleRows> rows = ReadSales(ids, &error);
        const double rawCpuBefore = CpuSeconds();
        const double raw = rows.isEmpty() ? -1 : WriteRaw(rawPath, rows, &error);
        rawCpu += CpuSeconds() - rawCpuBefore;
        if (raw < 0) {
            std::fprintf(stderr, "raw: %s\n", qPrintable(error));
            return 1;
        }
        rawSeconds += raw;
        ratios.push_back(100.0 * raw / seconds);
    }
    if (counting) {
        // What a sale costs, and what the raw writer's costs.
        constexpr int kCounted = 100;
        QList<qint64> counted;
        SqliteCounts::Counting(true);
        const SqliteCounts::Figures before = SqliteCounts::Now();
        for (int i = 0; i < kCounted; ++i) {
            qint64 id = 0;
            if (counter->Sell(&id) != QLatin1String("true"))
                return 1;
            counted << id;
        }
        const SqliteCounts::Figures sale = SqliteCounts::Since(before);
        if (const QString listing = qEnvironmentVariable("PQ_BENCH_STATEMENTS"); !listing.isEmpty()) {
            if (std::FILE* file = std::fopen(QFile::encodeName(listing).constData(), "w")) {
                SqliteCounts::ListInto(file);
                qint64 id = 0;
                const bool sold = counter->Sell(&id) == QLatin1String("true");
                SqliteCounts::ListInto(nullptr);
                std::fclose(file);
                if (!sold)
                    return 1;
            }
        }
        SqliteCounts::Counting(false);
        const QList<SaleRows> countedRows = ReadSales(counted, &error);
        SqliteCounts::Counting(true);
        const SqliteCounts::Figures rawBefore = SqliteCounts::Now();
        if (countedRows.isEmpty() || WriteRaw(rawPath, countedRows, &error) < 0)
            return 1;
        const SqliteCounts::Figures raw = SqliteCounts::Since(rawBefore);
        SqliteCounts::Counting(false);
        const int trips = counter->RoundTrips();
        auto per = [](long long n) { return double(n) / kCounted; };
        std::printf("a sale through the server (%s): %.1f statements, %.1f transactions begun, %.1f committed, %.1f syncs, %d round trip%s\n",
            trips == 1 ? "saved and audited in one call" : "saved, then audited", per(sale.statements), per(sale.begins), per(sale.commits),
            per(sale.syncs), trips, trips == 1 ? "" : "s");
        std::printf("a sale written raw: %.1f statements, %.1f transactions begun, %.1f committed, %.1f syncs\n", per(raw.statements),
            per(raw.begins), per(raw.commits), per(raw.syncs));
        counter.reset();
        server.stop();
        return 0;
    }
    counter.reset();
    server.stop();

    std::sort(ms.begin(), ms.end());
    std::sort(ratios.begin(), ratios.end());
    const double serverRate = count / serverSeconds;
    const double rawRate = count / rawSeconds;
    std::printf("audited 3-line retail sales (save + audit), %d each, in %d rounds, in %s\n", count, kRounds, qPrintable(dir.path()));
    std::printf("server over loopback: %8.1f sales/s  (p50 %.2f ms, p99 %.2f ms, max %.2f ms; processor %.3f ms a sale, client included)\n",
        serverRate, Percentile(ms, 0.5), Percentile(ms, 0.99), ms.back(), 1000 * serverCpu / count);
    std::printf("raw SQLite, same rows: %7.1f sales/s  (processor %.3f ms a sale)\n", rawRate, 1000 * rawCpu / count);
    std::printf("ratio server/raw: %.1f %% over all; by round: median %.1f %%, lowest %.1f %%, highest %.1f %%\n",
        100.0 * serverRate / rawRate, Percentile(ratios, 0.5), ratios.front(), ratios.back());
    std::fflush(stdout);
    // The counts, from a run of its own.
    QProcess again;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PQ_BENCH_COUNTING"), QStringLiteral("1"));
    again.setProcessEnvironment(env);
    again.setProcessChannelMode(QProcess::ForwardedChannels);
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    again.start(QCoreApplication::applicationFilePath(), args);
    again.waitForFinished(-1);
    return again.exitCode();
}
