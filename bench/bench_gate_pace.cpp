// The counters' pace while other connections stream changes through exec,
// each again as soon as it is answered: two clerks save and audit 3-line
// retail sales without pause through the real server (the default bounds:
// 5 s for a statement that writes) for a while per round. Per round: the
// sales done, the median and the longest clerk's call (a save or an audit),
// the median and longest sale, and the changes: how many ran, the longest
// answer, and the longest wait for the gate (the answer less what the change
// takes alone).
//
//   bench_gate_pace [seconds per round [folder]]
//       (default 30 s, the system's temporary folder)
//
// The rounds: the clerks alone; then 2, 6 and 12 connections streaming an
// UPDATE whose endless subquery is cut to run 3.5 s alone, and the same
// with 4.8 s.
#include "testlogin.h"
#include "gatebench.h"
#include "salebench.h"

#include <QDir>
#include <QMap>
#include <QMutex>
#include <QThread>

#include <atomic>
#include <memory>

using namespace gatebench;
using namespace salebench;

namespace {

void StartOn(const QTemporaryDir& dir, SocketServer& server)
{
    SetDataDir(dir.path());
    QString error;
    if (!PrepareShop(&error) || !server.start(0, &error, QHostAddress::LocalHost)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        std::exit(1);
    }
}

// The subquery rows that keep the UPDATE busy for ms on an idle server, and
// what it then takes (*took).
qint64 Calibrate(double ms, const QString& folder, double* took)
{
    QTemporaryDir dir(RoundFolder(folder, "bench_gate_pace"));
    SocketServer server;
    StartOn(dir, server);
    WireClient link;
    LogInOrEnd(link, server.port());
    qint64 steps = 20000;
    for (int round = 0; round < 12; ++round) {
        QElapsedTimer clock;
        clock.start();
        try {
            link.exec(1, EndlessUpdate(steps));
        } catch (const ServerError&) {
            steps /= 2; // past the write bound on a busy machine
            continue;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "calibration: %s\n", e.what());
            std::exit(1);
        }
        *took = clock.nsecsElapsed() / 1e6;
        if (*took > 0.95 * ms && *took < 1.05 * ms)
            break;
        steps = qint64(double(steps) * ms / std::max(*took, 1.0));
    }
    link.close();
    server.stop();
    return steps;
}

struct Round {
    std::vector<double> calls, sales;
    int failed = 0;
    QStringList failures;
    int changes = 0;
    double longestChangeMs = 0;
    QMap<QString, int> texts;
};

void RunRound(int streams, const QString& sql, double seconds, const QString& folder, Round* r)
{
    QTemporaryDir dir(RoundFolder(folder, "bench_gate_pace"));
    SocketServer server;
    StartOn(dir, server);
    std::atomic<bool> stop { false };
    QMutex lock;
    QList<QThread*> threads;
    for (int c = 0; c < streams; ++c) {
        threads << QThread::create([&] {
            WireClient link;
            QString why;
            if (!ConnectLoggedIn(link, server.port(), 5000, &why)) {
                QMutexLocker hold(&lock);
                r->texts[QStringLiteral("no link: ") + why]++;
                return;
            }
            while (!stop) {
                QElapsedTimer one;
                one.start();
                QString text = QStringLiteral("ok");
                try {
                    link.exec(1, sql);
                } catch (const ServerError& e) {
                    text = e.text();
                } catch (const std::exception& e) {
                    text = QString::fromUtf8(e.what());
                    stop = true;
                }
                QMutexLocker hold(&lock);
                r->changes++;
                r->longestChangeMs = std::max(r->longestChangeMs, one.nsecsElapsed() / 1e6);
                r->texts[text]++;
            }
        });
        threads.last()->start();
    }
    QThread::msleep(streams ? 300 : 0); // the streams under way first
    QList<QThread*> clerks;
    for (int c = 0; c < 2; ++c) {
        clerks << QThread::create([&] {
            Counter counter;
            QString why;
            if (!counter.Open(server.port(), &why)) {
                QMutexLocker hold(&lock);
                r->failures << QStringLiteral("cannot log in: ") + why;
                ++r->failed;
                return;
            }
            QElapsedTimer clock;
            clock.start();
            std::vector<double> calls, sales;
            int failed = 0;
            QStringList failures;
            while (clock.nsecsElapsed() / 1e9 < seconds) {
                QElapsedTimer one;
                one.start();
                double audit = 0;
                const QString reply = counter.Sell(nullptr, &audit);
                const double sale = one.nsecsElapsed() / 1e6;
                sales.push_back(sale);
                calls.push_back(sale - audit);
                calls.push_back(audit);
                if (reply != QLatin1String("true")) {
                    ++failed;
                    failures << reply;
                }
            }
            QMutexLocker hold(&lock);
            r->calls.insert(r->calls.end(), calls.begin(), calls.end());
            r->sales.insert(r->sales.end(), sales.begin(), sales.end());
            r->failed += failed;
            r->failures += failures.mid(0, 3);
        });
        clerks.last()->start();
    }
    for (QThread* t : clerks) {
        t->wait();
        delete t;
    }
    stop = true;
    for (QThread* t : threads) {
        t->wait();
        delete t;
    }
    server.stop();
    std::sort(r->calls.begin(), r->calls.end());
    std::sort(r->sales.begin(), r->sales.end());
}

double Max(const std::vector<double>& sorted) { return sorted.empty() ? 0.0 : sorted.back(); }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? std::max(1.0, atof(argv[1])) : 30.0;
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    SetScriptDir(DataDir());
    std::printf("2 clerks selling (save + audit) without pause for %.0f s a round, in %s\n", seconds,
        folder.isEmpty() ? qPrintable(QDir::tempPath()) : qPrintable(folder));
    std::printf("%-26s %6s | %17s | %17s | %7s %10s %10s | %6s\n", "", "", "clerk's call", "sale", "", "change", "change", "");
    std::printf("%-26s %6s | %8s %8s | %8s %8s | %7s %10s %10s | %6s\n", "round", "sales", "p50 ms", "max ms", "p50 ms", "max ms",
        "changes", "answer ms", "wait ms", "failed");
    auto show = [](const QString& what, const Round& r, double alone) {
        std::printf("%-26s %6zu | %8.1f %8.0f | %8.1f %8.0f | %7d %10.0f %10.0f | %6d\n", qPrintable(what), r.sales.size(),
            Percentile(r.calls, 0.5), Max(r.calls), Percentile(r.sales, 0.5), Max(r.sales), r.changes, r.longestChangeMs,
            r.changes ? std::max(0.0, r.longestChangeMs - alone) : 0.0, r.failed);
        for (const QString& f : r.failures)
            std::printf("    failed: %s\n", qPrintable(f));
        for (auto it = r.texts.cbegin(); it != r.texts.cend(); ++it)
            if (it.key() != QLatin1String("ok"))
                std::printf("    %5d changes answered: %s\n", it.value(), qPrintable(it.key()));
        std::fflush(stdout);
    };
    {
        Round quiet;
        RunRound(0, QString(), seconds, folder, &quiet);
        show(QStringLiteral("clerks alone"), quiet, 0);
    }
    for (const double ms : { 3500.0, 4800.0 }) {
        double alone = 0;
        const QString sql = EndlessUpdate(Calibrate(ms, folder, &alone));
        for (const int streams : { 2, 6, 12 }) {
            Round r;
            RunRound(streams, sql, seconds, folder, &r);
            show(QStringLiteral("%1 streams of %2 s changes").arg(streams).arg(alone / 1000, 0, 'f', 2), r, alone);
        }
    }
    return 0;
}
