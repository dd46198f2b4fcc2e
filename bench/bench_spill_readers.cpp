// Temporary space of many readers at once: 1, 4, 8 and 16 connections each
// send, at the same moment, a read that sorts a billion rows of 1000 bytes
// (it spills until a bound ends it), while two clerks save and audit retail
// sales without pause. Per round: the temporary files the server held at
// most at once (its deleted files), what the readers were answered, and
// the clerks' sales and longest call.
//
//   bench_spill_readers [folder]
//       (default: the system's temporary folder; it needs some GB free)
#include "testlogin.h"
#include "gatebench.h"
#include "salebench.h"

#include "storage/clientbounds.h"

#include <QDir>
#include <QMap>
#include <QMutex>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

using namespace gatebench;
using namespace salebench;

namespace {

// A recursive CTE yields a billion rows of 1,000 random bytes. Sorting them by x cannot fit in
// memory, so the sort spills to temporary files until a bound stops it.
const QString kSort = QStringLiteral("select x from (with recursive c(i) as (select 1 union all select i+1 from c where i<1000000000) "
                                     "select randomblob(1000) as x from c) order by x");

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    SetScriptDir(DataDir());
    // Shifting the byte bounds right by 20 gives whole MB.
    std::printf("readers that each sort 1e9 rows x 1000 B at once, 2 clerks selling; bound %lld MB a statement, %lld MB together\n",
        static_cast<long long>(ClientBounds::kMaxSpilledBytes >> 20), static_cast<long long>(ClientBounds::kMaxSpilledAllBytes >> 20));
    std::printf("%7s | %12s | %6s %12s | %s\n", "readers", "temp max MB", "sales", "call max ms", "answers");
    for (const int readers : { 1, 4, 8, 16 }) {
        // A fresh folder, shop and server for each reader count, so no round inherits another's
        // files.
        QTemporaryDir dir(folder.isEmpty() ? QString() : folder + QStringLiteral("/bench_spill_readers-XXXXXX"));
        SetDataDir(dir.path());
        SocketServer server;
        QString error;
        if (!PrepareShop(&error) || !server.start(0, &error, QHostAddress::LocalHost)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        std::atomic<bool> reading { true };
        std::atomic<qint64> peak { 0 };
        // The watcher samples every 20 ms and keeps the largest value. A peak that lasts less than
        // one interval can go unseen.
        std::thread watch([&] {
            while (reading) {
                const qint64 now = DeletedFilesBytes(Held::Allocated);
                // Only this thread writes peak, so the separate load and store cannot lose a
                // larger value.
                if (now > peak)
                    peak = now;
                QThread::msleep(20);
            }
        });
        QMutex lock;
        QMap<QString, int> answers;
        std::atomic<bool> stop { false };
        std::vector<double> calls;
        int sales = 0;
        std::vector<std::thread> clerks;
        // Two clerks, each with its own connection. A clerk that cannot log in ends at once and
        // adds no sales.
        for (int c = 0; c < 2; ++c)
            clerks.emplace_back([&] {
                Counter counter;
                QString why;
                if (!counter.Open(server.port(), &why))
                    return;
                while (!stop) {
                    QElapsedTimer one;
                    one.start();
                    double audit = 0;
                    // The audit time comes back through the second argument. The save part (sale −
                    // audit) and the audit are pushed as two calls, so the largest entry after
                    // sorting is the longest single call.
                    const QString reply = counter.Sell(nullptr, &audit);
                    const double sale = one.nsecsElapsed() / 1e6;
                    // One mutex guards calls and sales for the clerks, and answers for the
                    // readers.
                    QMutexLocker hold(&lock);
                    calls.push_back(sale - audit);
                    calls.push_back(audit);
                    if (reply == QLatin1String("true"))
                        ++sales;
                }
            });
        std::vector<std::thread> sorts;
        for (int r = 0; r < readers; ++r)
            sorts.emplace_back([&] {
                WireClient link;
                QString why;
                QString text = QStringLiteral("ok");
                if (!ConnectLoggedIn(link, server.port(), 5000, &why))
                    text = QStringLiteral("no link: ") + why;
                else {
                    try {
                        link.open(1, kSort);
                    } catch (const std::exception& e) {
                        text = QString::fromUtf8(e.what());
                    }
                }
                QMutexLocker hold(&lock);
                answers[text]++;
            });
        // Join order: readers first, then the clerks are stopped, then the watcher. The clerks
        // sell for the whole time the sorts run, and the watcher covers both.
        for (std::thread& t : sorts)
            t.join();
        stop = true;
        for (std::thread& t : clerks)
            t.join();
        reading = false;
        watch.join();
        server.stop();
        std::sort(calls.begin(), calls.end());
        QStringList said;
        for (auto it = answers.cbegin(); it != answers.cend(); ++it)
            said << QStringLiteral("%1 x %2").arg(it.value()).arg(it.key());
        // Dividing by 1,048,576 turns peak bytes into MB. An empty calls list prints 0.
        std::printf("%7d | %12.0f | %6d %12.0f | %s\n", readers, peak / 1048576.0, sales, calls.empty() ? 0.0 : calls.back(),
            qPrintable(said.join(QStringLiteral("; "))));
        std::fflush(stdout);
    }
    return 0;
}
