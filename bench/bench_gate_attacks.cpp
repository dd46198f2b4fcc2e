// What clients' statements cost the counters: clerks save and audit 3-line
// retail sales through the real server (the default bounds: 5 s for a
// statement that writes) while other connections send, through exec,
// statements that write a lot or run long, each again as soon as it is
// answered, or flood the server otherwise. Per attack: the clerks' sales
// and their waits (a save call, an audit call, and the two together), and
// what the attackers were answered.
//
//   bench_gate_attacks [seconds per attack [folder [attack…]]]
//       (default 40 s, the system's temporary folder, every attack; an
//       attack is named by the start of its name)
//
// The attacks: none (the clerks alone); sixteen rows of a 60 MB zeroblob in
// one INSERT; every message's content made a 60 MB randomblob in one UPDATE
// (sixteen messages); an UPDATE that works 4 s before it writes 62 MB; an
// UPDATE whose endless subquery is cut to run 3.5 s on its own, from 6 and
// from 12 connections; tiny card spends each under a mark of its own from
// one connection, as many as it is let, then its hang-up; 20,000 such marks
// left by a killed server, given back by the next start; the goods label
// window's change every 200 ms while 8 clerks sell without pause; a read
// that sorts a billion rows of 1000 bytes.
#include "testlogin.h"
#include "gatebench.h"
#include "salebench.h"

#include "cardtext.h"
#include "cards/cardmarks.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QMutex>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>

using namespace gatebench;
using namespace salebench;

namespace {

struct Answers;

struct Attack {
    const char* what;
    int connections = 0;
    QString sql;
    // An attack of its own kind instead of the statement: runs on its own
    // thread until stop; before: what is done to the set before the server
    // starts, after: once it listens (answers what it took, in ms).
    std::function<void(quint16 port, std::atomic<bool>& stop, Answers* answers)> run;
    int clerks = 2;
    std::function<void()> before;
    // The marks a killed server left are given back as a start does.
    bool startGivesBack = false;
};

struct Waits {
    std::vector<double> save, audit, sale;
    int failed = 0;
    QStringList failures;
};

struct Answers {
    QMutex lock;
    int sent = 0;
    double longestMs = 0;
    QMap<QString, int> texts; // "ok" or the error text -> how often
    double startMs = -1;      // the start's own work before it listens
    double sweptMs = -1;      // when the start had given every mark back
    qint64 tempPeak = 0;      // temporary files held at once, bytes

    void Note(const QString& text, double ms)
    {
        QMutexLocker hold(&lock);
        sent++;
        longestMs = std::max(longestMs, ms);
        texts[text]++;
    }
};

const QString kCard = QStringLiteral("K001");

// Tiny spends each under a mark of its own, as long as the server takes
// them (at most 40,000), then the hang-up.
void CardMarks(quint16 port, std::atomic<bool>& stop, Answers* answers)
{
    WireClient link;
    QString why;
    if (!ConnectLoggedIn(link, port, 5000, &why)
        || !link.call(QStringLiteral("setparam"), { QStringLiteral("超级用户|") + SaleDate }).startsWith(Db)) {
        answers->Note(QStringLiteral("no link: ") + why, 0);
        return;
    }
    for (qint64 mark = -1; mark >= -40000 && !stop; --mark) {
        QElapsedTimer one;
        one.start();
        const QString reply = link.call(QStringLiteral("cardinout"),
            { CardText::Join(QStringLiteral("消费"), kCard, QStringLiteral("0.01"), QStringLiteral("x"), mark) });
        answers->Note(reply == QLatin1String("true") ? QStringLiteral("ok") : reply, one.nsecsElapsed() / 1e6);
        if (reply != QLatin1String("true"))
            break;
    }
    link.close();
}

// The goods label window's change every 200 ms.
void LabelChanges(quint16 port, std::atomic<bool>& stop, Answers* answers)
{
    WireClient link;
    QString why;
    if (!ConnectLoggedIn(link, port, 5000, &why)) {
        answers->Note(QStringLiteral("no link: ") + why, 0);
        return;
    }
    for (int i = 0; !stop; ++i) {
        QElapsedTimer one;
        one.start();
        QString text = QStringLiteral("ok");
        try {
            link.exec(1, QStringLiteral("update goods set number='L-%1' where id=1").arg(i));
        } catch (const std::exception& e) {
            text = QString::fromUtf8(e.what());
        }
        answers->Note(text, one.nsecsElapsed() / 1e6);
        QThread::msleep(200);
    }
}

// A read that sorts a billion rows of 1000 bytes; the temporary files the
// server holds meanwhile.
void HugeSort(quint16 port, std::atomic<bool>&, Answers* answers)
{
    WireClient link;
    QString why;
    if (!ConnectLoggedIn(link, port, 5000, &why)) {
        answers->Note(QStringLiteral("no link: ") + why, 0);
        return;
    }
    std::atomic<bool> reading { true };
    std::thread watch([&] {
        while (reading) {
            const qint64 now = DeletedFilesBytes(Held::Size);
            QMutexLocker hold(&answers->lock);
            answers->tempPeak = std::max(answers->tempPeak, now);
            hold.unlock();
            QThread::msleep(20);
        }
    });
    QElapsedTimer one;
    one.start();
    QString text = QStringLiteral("ok");
    try {
        link.open(1, QStringLiteral("select x from (with recursive c(i) as (select 1 union all select i+1 from c where i<1000000000) "
                                    "select randomblob(1000) as x from c) order by x"));
    } catch (const std::exception& e) {
        text = QString::fromUtf8(e.what());
    }
    answers->Note(text, one.nsecsElapsed() / 1e6);
    reading = false;
    watch.join();
}

// 20,000 marks of 0.01 each that a killed server left open.
void LeaveMarks()
{
    QSqlDatabase d = OpenDatabaseFile(BusinessDbPath(Db), QStringLiteral("gatebench-marks"));
    QString error;
    Run(d,
        QStringLiteral("insert into cardinout (id, cardid, rq, runner, jsmoney, description, checkid) select 1000+x, "
                       "(select id from card where number='K001'), '") + SaleDate
            + QStringLiteral("', '超级用户', 0.01, 'x', -100000-x from (with recursive c(x) as (select 1 union all select x+1 from c "
                             "where x<20000) select x from c)"),
        &error);
    Run(d, QStringLiteral("update card set ljmoney=ljmoney-200 where number='K001'"), &error);
    d.close();
    d = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("gatebench-marks"));
}

// The shop of the sales, with sixteen short messages for the UPDATE of
// every message's content.
bool PrepareRound(QString* error)
{
    if (!PrepareShop(error))
        return false;
    bool ok = true;
    {
        QSqlDatabase d = OpenDatabaseFile(BusinessDbPath(Db), QStringLiteral("gatebench"), error);
        ok = d.isOpen()
            // A draft of sixteen short lines: what a client's statement may
            // write, for the attacks that make them huge.
            && Run(d,
                   QStringLiteral("insert into maincheck (id, djtype, rq, ifcheck, ifrollback) values (9000000, '零售单', '2024-03-01', "
                                  "'false', 'false')"),
                   error)
            && Run(d,
                   QStringLiteral("insert into detailcheck (checkid, spxq) select 9000000, 'x' from (with recursive c(x) as (select 1 union all "
                                  "select x+1 from c where x<16) select x from c)"),
                   error)
            && Run(d, QStringLiteral("insert into card (number, ljmoney) values ('K001', 1000000)"), error);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("gatebench"));
    return ok;
}

// A fresh account set in dir and a server on it; the program ends when
// either cannot be made.
void StartOn(const QTemporaryDir& dir, SocketServer& server, const std::function<void()>& before = {})
{
    SetDataDir(dir.path());
    QString error;
    if (!PrepareRound(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        std::exit(1);
    }
    if (before)
        before();
    if (!server.start(0, &error, QHostAddress::LocalHost)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        std::exit(1);
    }
}

// The number of subquery rows that keeps the UPDATE busy for ms on an
// idle server.
qint64 Calibrate(double ms, const QString& folder)
{
    QTemporaryDir dir(RoundFolder(folder, "bench_gate_attacks"));
    SocketServer server;
    StartOn(dir, server);
    WireClient link;
    LogInOrEnd(link, server.port());
    qint64 steps = 200000;
    double took = 0;
    for (int round = 0; round < 6; ++round) {
        QElapsedTimer clock;
        clock.start();
        try {
            link.exec(1, EndlessUpdate(steps));
        } catch (const std::exception& e) {
            // A busy machine can stretch a round past the statement bound:
            // the next round tries half as many rows.
            if (round == 5) {
                std::fprintf(stderr, "calibration: %s\n", e.what());
                std::exit(1);
            }
            steps /= 2;
            continue;
        }
        took = clock.nsecsElapsed() / 1e6;
        if (took > 0.9 * ms && took < 1.1 * ms)
            break;
        steps = qint64(double(steps) * ms / std::max(took, 1.0));
    }
    std::printf("the endless UPDATE cut at %lld rows runs %.0f ms alone\n", static_cast<long long>(steps), took);
    link.close();
    server.stop();
    return steps;
}

void RunRound(const Attack& attack, double seconds, const QString& folder, Waits* waits, Answers* answers)
{
    QTemporaryDir dir(RoundFolder(folder, "bench_gate_attacks"));
    SocketServer server;
    StartOn(dir, server, attack.before);
    QString error;
    std::atomic<bool> stop { false };
    QMutex lock;
    QList<QThread*> threads;
    if (attack.run) {
        threads << QThread::create([&] { attack.run(server.port(), stop, answers); });
        threads.last()->start();
    }
    std::unique_ptr<CardMarksAfterStart> sweep;
    for (int c = 0; c < attack.connections && !attack.run; ++c) {
        threads << QThread::create([&] {
            WireClient link;
            QString why;
            if (!ConnectLoggedIn(link, server.port(), 5000, &why)) {
                QMutexLocker hold(&answers->lock);
                answers->texts[QStringLiteral("no link: ") + why]++;
                return;
            }
            while (!stop) {
                QElapsedTimer one;
                one.start();
                QString text = QStringLiteral("ok");
                try {
                    link.exec(1, attack.sql);
                } catch (const ServerError& e) {
                    text = e.text();
                } catch (const std::exception& e) {
                    text = QString::fromUtf8(e.what());
                    stop = true;
                }
                QMutexLocker hold(&answers->lock);
                answers->sent++;
                answers->longestMs = std::max(answers->longestMs, one.nsecsElapsed() / 1e6);
                answers->texts[text]++;
            }
        });
        threads.last()->start();
    }
    // The attack under way before the clerks begin.
    QThread::msleep(attack.connections ? 300 : 0);
    QList<QThread*> clerks;
    // The start's give-back: what it does before it listens, then the rest
    // while the clerks sell.
    QElapsedTimer sweepClock;
    std::thread sweepWatch;
    if (attack.startGivesBack) {
        sweepClock.start();
        sweep = std::make_unique<CardMarksAfterStart>(QStringList { BusinessDbPath(Db) });
        answers->startMs = sweepClock.nsecsElapsed() / 1e6;
        sweepWatch = std::thread([&] {
            while (sweep->Busy() && !stop)
                QThread::msleep(10);
            if (!sweep->Busy())
                answers->sweptMs = sweepClock.nsecsElapsed() / 1e6;
        });
    }
    for (int c = 0; c < attack.clerks; ++c) {
        clerks << QThread::create([&] {
            Counter counter;
            QString why;
            if (!counter.Open(server.port(), &why)) {
                QMutexLocker hold(&lock);
                waits->failures << QStringLiteral("cannot log in: ") + why;
                ++waits->failed;
                return;
            }
            QElapsedTimer clock;
            clock.start();
            Waits mine;
            while (clock.nsecsElapsed() / 1e9 < seconds) {
                QElapsedTimer one;
                one.start();
                double audit = 0;
                const QString reply = counter.Sell(nullptr, &audit);
                const double sale = one.nsecsElapsed() / 1e6;
                mine.sale.push_back(sale);
                mine.save.push_back(sale - audit);
                mine.audit.push_back(audit);
                if (reply != QLatin1String("true")) {
                    ++mine.failed;
                    mine.failures << reply;
                }
            }
            QMutexLocker hold(&lock);
            waits->save.insert(waits->save.end(), mine.save.begin(), mine.save.end());
            waits->audit.insert(waits->audit.end(), mine.audit.begin(), mine.audit.end());
            waits->sale.insert(waits->sale.end(), mine.sale.begin(), mine.sale.end());
            waits->failed += mine.failed;
            waits->failures += mine.failures.mid(0, 3);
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
    if (sweepWatch.joinable())
        sweepWatch.join();
    sweep.reset();
    server.stop();
    for (std::vector<double>* v : { &waits->save, &waits->audit, &waits->sale })
        std::sort(v->begin(), v->end());
}

double Max(const std::vector<double>& sorted) { return sorted.empty() ? 0.0 : sorted.back(); }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? std::max(1.0, atof(argv[1])) : 40.0;
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    SetScriptDir(DataDir());
    std::printf("2 clerks selling (save + audit) for %.0f s under each attack, in %s\n", seconds,
        folder.isEmpty() ? qPrintable(QDir::tempPath()) : qPrintable(folder));
    const QString sixteen = QStringLiteral("(WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<16) SELECT x FROM c)");
    const qint64 rows = Calibrate(3500, folder);
    const QString endless = EndlessUpdate(rows);
    // 4 s of work before it writes 62 MB, to commit it and copy it into the
    // file close to the bound.
    const QString lateWrite = QStringLiteral("UPDATE detailcheck SET spxq=zeroblob(3900000) WHERE checkid=9000000 AND (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL "
                                             "SELECT x+1 FROM c WHERE x<%1) SELECT max(x) FROM c) > 0")
                                  .arg(rows * 8 / 7);
    Attack marks { "card marks from one connection, hang-up", 0, QString(), CardMarks };
    Attack left { "20,000 marks a killed server left", 0, QString() };
    left.before = LeaveMarks;
    left.startGivesBack = true;
    Attack label { "label change while 8 clerks sell", 0, QString(), LabelChanges, 8 };
    Attack sort { "sort of 1e9 rows x 1000 B", 0, QString(), HugeSort };
    const Attack attacks[] = {
        { "none", 0, QString() },
        { "16 x 60 MB zeroblob INSERT", 1, QStringLiteral("INSERT INTO detailcheck (checkid, spxq) SELECT 9000000, zeroblob(60000000) FROM ") + sixteen },
        { "60 MB randomblob UPDATE (16 rows)", 1, QStringLiteral("UPDATE detailcheck SET spxq=randomblob(60000000) WHERE checkid=9000000") },
        { "4 s of work, then 62 MB written", 1, lateWrite },
        { "3.5 s UPDATE from 6 connections", 6, endless },
        { "3.5 s UPDATE from 12 connections", 12, endless },
        marks,
        left,
        label,
        sort,
    };
    QStringList chosen;
    for (int i = 3; i < argc; ++i)
        chosen << QString::fromLocal8Bit(argv[i]);
    std::printf("%-34s %6s | %17s | %17s | %17s | %6s\n", "", "", "save call", "audit call", "sale", "");
    std::printf("%-34s %6s | %8s %8s | %8s %8s | %8s %8s | %6s\n", "attack", "sales", "p50 ms", "max ms", "p50 ms", "max ms", "p50 ms", "max ms",
        "failed");
    for (const Attack& attack : attacks) {
        if (!chosen.isEmpty()
            && std::none_of(chosen.begin(), chosen.end(), [&](const QString& c) { return QString::fromUtf8(attack.what).startsWith(c); }))
            continue;
        Waits w;
        Answers a;
        RunRound(attack, seconds, folder, &w, &a);
        std::printf("%-34s %6zu | %8.0f %8.0f | %8.0f %8.0f | %8.0f %8.0f | %6d\n", attack.what, w.sale.size(), Percentile(w.save, 0.5),
            Max(w.save), Percentile(w.audit, 0.5), Max(w.audit), Percentile(w.sale, 0.5), Max(w.sale), w.failed);
        for (const QString& f : w.failures)
            std::printf("    failed: %s\n", qPrintable(f));
        if (attack.startGivesBack)
            std::printf("    the start gave back for %.0f ms before it listened; every mark was back after %.0f ms\n", a.startMs, a.sweptMs);
        if (attack.run)
            std::printf("    temporary files held at most: %.0f MB\n", a.tempPeak / 1048576.0);
        if (attack.connections || attack.run) {
            std::printf("    %d statements, the longest answered after %.0f ms:\n", a.sent, a.longestMs);
            for (auto it = a.texts.cbegin(); it != a.texts.cend(); ++it)
                std::printf("      %5d x %s\n", it.value(), qPrintable(it.key()));
        }
        std::fflush(stdout);
    }
    return 0;
}
