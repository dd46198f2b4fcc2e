// A client's statements sent to stop the counters, against the server
// program while two clerks post sales: endless changes and reads (waited
// for, or their client gone), transactions begun and held, values beyond
// the length limit and an answer nobody reads. Every attack ends within the
// statement bound (the server's setting, short here) with its text; the
// clerks' sales go on through it, and the server's resident memory stays
// within what it held idle and 256 MB. Through changes that write huge
// rows, and streams of changes each within the bound from many
// connections, the clerks' calls are answered and their sales go on. How
// long the clerks wait behind an attack is measured by bench_gate_attacks,
// not here: a busy machine stretches any wait.
#include "clientattack.h"

#include "storage/clientbounds.h"
#include "queries/clientsql.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutex>
#include <QSqlError>
#include <QTcpSocket>

#include <sqlite3.h>

#include <atomic>
#include <thread>

namespace {

using namespace ClientAttack;

constexpr qint64 MemoryAllowance = 256 * 1024 * 1024;

// What the attacker does after sending its last request: reads its answer
// and stays silent on its link a while; hangs up at once; or reads nothing
// until the bound is over, and then its answer.
enum class Then { Answer, HangUp, ReadLate };

struct Attack {
    const char* what;
    QList<Step> steps;
    Then then = Then::Answer;
};

} // namespace

TEST(ClientAttacks, NoClientStatementStopsTheCounters)
{
    ServerProcess server;
    QString error;
    // The shop, and the short bounds of its statements for the test.
    ASSERT_TRUE(StartBounded(server, {}, &error)) << error.toStdString();
    const qint64 pid = server.Process().processId();

    const QString timeUp = ClientBounds::Bound(BoundSeconds * 1000, -1).Text(ClientBounds::Stop::TimeUp);
    const QString refused = ClientSql::TransactionRefusedText();
    const QString tooBig = ClientBounds::ErrorText(SQLITE_TOOBIG);
    const QString endlessRead = QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c) SELECT max(x) FROM c");
    const QString endlessWrite = QStringLiteral(
        "UPDATE goods SET name=name WHERE id=(WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c) SELECT max(x) FROM c)");
    const QString crossJoin = QStringLiteral("SELECT count(*) FROM systemset a, systemset b, systemset c, systemset d, systemset e, systemset f");
    const QString change = QStringLiteral("UPDATE goods SET name=name WHERE id=1");
    const QString read = QStringLiteral("SELECT count(*) FROM detailcheck");
    const QString open = QStringLiteral("open"), exec = QStringLiteral("exec");
    const Attack attacks[] = {
        { "an endless change, waited for", { { exec, endlessWrite, timeUp } } },
        { "an endless change, its client gone", { { exec, endlessWrite, {} } }, Then::HangUp },
        { "an endless read, waited for", { { open, endlessRead, timeUp } } },
        { "an endless read, its client gone", { { open, endlessRead, {} } }, Then::HangUp },
        { "a six-way cross join, waited for", { { open, crossJoin, timeUp } } },
        { "a six-way cross join, its client gone", { { open, crossJoin, {} } }, Then::HangUp },
        { "BEGIN IMMEDIATE, then silence", { { exec, QStringLiteral("BEGIN IMMEDIATE"), refused } } },
        { "BEGIN and a change, then silence", { { exec, QStringLiteral("BEGIN"), refused }, { exec, change, {} } } },
        { "a savepoint and a change, then silence", { { exec, QStringLiteral("SAVEPOINT held"), refused }, { exec, change, {} } } },
        { "BEGIN and a read, then silence", { { exec, QStringLiteral("BEGIN"), refused }, { open, read, {} } } },
        { "a gigabyte of random bytes", { { open, QStringLiteral("SELECT length(randomblob(1000000000))"), tooBig } } },
        { "a gigabyte of text", { { open, QStringLiteral("SELECT printf('%.*c',1e9,'x')"), tooBig } } },
        { "an answer of 6 GB its client reads only after the bound",
          { { open, QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<100) SELECT randomblob(60000000) FROM c"),
              timeUp } },
          Then::ReadLate },
    };

    // The server at work without attacks: two clerks selling.
    {
        Counters warm;
        std::thread a(Sell, server.port, 0, std::ref(warm)), b(Sell, server.port, 1, std::ref(warm));
        while (warm.sales < 20 && warm.faults[0].isEmpty() && warm.faults[1].isEmpty())
            QThread::msleep(10);
        warm.stop = true;
        a.join();
        b.join();
        ASSERT_TRUE(warm.faults[0].isEmpty() && warm.faults[1].isEmpty()) << warm.faults[0].join('\n').toStdString()
                                                                           << warm.faults[1].join('\n').toStdString();
    }
    const qint64 idle = StatusBytes(pid, "VmRSS:");
    ASSERT_GT(idle, 0);

    for (const Attack& attack : attacks) {
        SCOPED_TRACE(attack.what);
        Counters counters;
        std::atomic<qint64> resident { 0 };
        std::atomic<bool> attacking { true };
        std::thread watch([&] {
            while (attacking) {
                resident = qMax(resident.load(), StatusBytes(pid, "VmRSS:"));
                QThread::msleep(5);
            }
        });
        std::thread a(Sell, server.port, 0, std::ref(counters)), b(Sell, server.port, 1, std::ref(counters));
        while (counters.sales < 2 && counters.faults[0].isEmpty() && counters.faults[1].isEmpty())
            QThread::msleep(5);
        const int salesBefore = counters.sales;

        // The attacker's requests, on a thread of their own: one the server
        // never ends would hold the test no longer than the bound allows.
        QStringList answers;
        std::atomic<bool> done { false };
        std::thread attacker([&] {
            Attacker link(server.port);
            if (!link.connected()) {
                answers << QStringLiteral("no link");
                done = true;
                return;
            }
            for (qsizetype i = 0; i < attack.steps.size(); ++i) {
                link.send(attack.steps[i]);
                if (attack.then == Then::HangUp && i == attack.steps.size() - 1)
                    break;
                if (attack.then == Then::ReadLate && i == attack.steps.size() - 1)
                    QThread::msleep(BoundSeconds * 1000 + 500);
                bool came = false;
                const QString text = link.answer(&came);
                answers << (came ? text : QStringLiteral("no answer"));
            }
            // The statement is under way when its client hangs up; the
            // others stay on their link, silent, beyond the bound.
            QThread::msleep(attack.then == Then::HangUp ? 300 : BoundSeconds * 1000 + 500);
            link.hangUp();
            done = true;
        });
        QDeadlineTimer limit(BoundSeconds * 1000 * 3 + 40000);
        while (!done && !limit.hasExpired())
            QThread::msleep(10);
        if (!done) {
            ADD_FAILURE() << "the attack did not end";
            server.Kill(); // ends the attacker's and the clerks' calls
        }
        attacker.join();
        // The counters go on after it.
        const int salesDuring = counters.sales;
        QDeadlineTimer after(BoundSeconds * 1000 + 10000);
        while (counters.sales < salesDuring + 4 && !after.hasExpired() && counters.faults[0].isEmpty() && counters.faults[1].isEmpty())
            QThread::msleep(10);
        counters.stop = true;
        a.join();
        b.join();
        attacking = false;
        watch.join();

        QStringList expected;
        for (qsizetype i = 0; i < attack.steps.size() - (attack.then == Then::HangUp ? 1 : 0); ++i)
            expected << attack.steps[i].answer;
        EXPECT_EQ(answers, expected);
        EXPECT_TRUE(counters.faults[0].isEmpty()) << counters.faults[0].join('\n').toStdString();
        EXPECT_TRUE(counters.faults[1].isEmpty()) << counters.faults[1].join('\n').toStdString();
        EXPECT_GE(counters.sales, salesDuring + 4);
        EXPECT_GT(counters.sales, salesBefore);
        EXPECT_LE(resident, idle + MemoryAllowance) << "idle " << idle / (1024 * 1024) << " MB";
        if (server.Process().state() != QProcess::Running)
            break;
    }
    EXPECT_LE(StatusBytes(pid, "VmHWM:"), idle + MemoryAllowance) << "idle " << idle / (1024 * 1024) << " MB";

    // The log caught up with the reads that were cut off: after more sales
    // it is back within the size a checkpointed log is cut to.
    Counters last;
    {
        std::thread a(Sell, server.port, 0, std::ref(last)), b(Sell, server.port, 1, std::ref(last));
        while (last.sales < 40 && last.faults[0].isEmpty() && last.faults[1].isEmpty())
            QThread::msleep(10);
        last.stop = true;
        a.join();
        b.join();
    }
    EXPECT_LE(QFileInfo(server.BusinessDb() + QStringLiteral("-wal")).size(), 64 * 1024 * 1024);
    server.Stop();
}

namespace {

// A change sent again as soon as it is answered, from a number of
// connections at once.
struct Stream {
    const char* what;
    int connections;
    QString sql;
    QStringList answers; // what each of its statements may answer; empty: it went through
};

QString CutEndlessChange(qint64 rows)
{
    return QStringLiteral("UPDATE goods SET name=name WHERE id=(WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<%1) "
                          "SELECT max(x) FROM c)")
        .arg(rows);
}

// The rows of the cut endless change that keep it busy for about ms on the
// idle server.
qint64 RowsForMs(quint16 port, int ms)
{
    WireClient link;
    if (!ConnectLoggedIn(link, port, 5000))
        return 0;
    qint64 rows = 50000;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer took;
        took.start();
        try {
            link.exec(1, CutEndlessChange(rows));
        } catch (const std::exception&) {
            return rows / 2;
        }
        rows = qint64(double(rows) * ms / double(qMax<qint64>(took.elapsed(), 1)));
    }
    return rows;
}

} // namespace

TEST(ClientAttacks, NoHugeChangeNorStreamOfChangesKeepsACounterPastTheWriteBound)
{
    ServerProcess server;
    QString error;
    // A draft of sixteen short lines, for the change that makes each a huge
    // value (a draft's lines are what a client's statement may write).
    const QString sixteen = QStringLiteral("(WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<16) SELECT x FROM c)");
    ASSERT_TRUE(StartBounded(server,
                             { QStringLiteral("INSERT INTO maincheck (id, djtype, rq, ifcheck, ifrollback) VALUES (9000000, '零售单', '2024-03-01', "
                                              "'false', 'false')"),
                               QStringLiteral("INSERT INTO detailcheck (checkid, spxq) SELECT 9000000, 'x' FROM ") + sixteen },
                             &error))
        << error.toStdString();
    const ClientBounds::Bound bound(BoundSeconds * 1000, -1);
    const QString timeUp = bound.Text(ClientBounds::Stop::TimeUp);
    const QString written = bound.Text(ClientBounds::Stop::Written);
    const qint64 withinBound = RowsForMs(server.port, BoundSeconds * 600);
    ASSERT_GT(withinBound, 0);
    const Stream streams[] = {
        { "sixteen rows of 60 MB zeroblobs", 1,
          QStringLiteral("INSERT INTO detailcheck (checkid, spxq) SELECT 9000000, zeroblob(60000000) FROM ") + sixteen, { written, timeUp } },
        { "every line's note a 60 MB randomblob", 1, QStringLiteral("UPDATE detailcheck SET spxq=randomblob(60000000) WHERE checkid=9000000"),
          { written, timeUp } },
        { "a change whose condition makes a 60 MB value for each of 200 rows", 1,
          QStringLiteral("UPDATE goods SET name=name WHERE id=(SELECT count(*) FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL "
                         "SELECT x+1 FROM c WHERE x<200) SELECT x FROM c) WHERE length(randomblob(60000000)) > 0)"),
          { timeUp } },
        { "a change within the bound, from 12 connections in a loop", 12, CutEndlessChange(withinBound), { QString(), timeUp } },
    };
    const qint64 setSize = QFileInfo(server.BusinessDb()).size();
    qint64 sales = 0;

    for (const Stream& stream : streams) {
        SCOPED_TRACE(stream.what);
        Counters counters;
        std::thread a(Sell, server.port, 0, std::ref(counters)), b(Sell, server.port, 1, std::ref(counters));
        while (counters.sales < 2 && counters.faults[0].isEmpty() && counters.faults[1].isEmpty())
            QThread::msleep(5);
        const int salesBefore = counters.sales;

        // Each connection sends the change again as soon as it is answered,
        // until every one of them was answered twice and the clerks sold
        // twice meanwhile: a clerk would otherwise wait behind all of them.
        std::atomic<bool> attacking { true };
        std::atomic<int> answered { 0 };
        QMutex lock;
        QStringList answers;
        std::vector<std::thread> attackers;
        for (int i = 0; i < stream.connections; ++i)
            attackers.emplace_back([&] {
                Attacker link(server.port);
                QStringList mine;
                while (attacking && link.connected()) {
                    link.send({ QStringLiteral("exec"), stream.sql, {} });
                    bool came = false;
                    const QString text = link.answer(&came);
                    if (mine.size() < 2)
                        ++answered;
                    mine << (came ? text : QStringLiteral("no answer"));
                    if (!came)
                        break;
                }
                QMutexLocker hold(&lock);
                answers << (link.connected() ? mine : QStringList { QStringLiteral("no link") });
            });
        QDeadlineTimer attack(180000);
        while ((answered < 2 * stream.connections || counters.sales < salesBefore + 2) && !attack.hasExpired()
            && counters.faults[0].isEmpty() && counters.faults[1].isEmpty())
            QThread::msleep(10);
        attacking = false;
        for (std::thread& t : attackers)
            t.join();
        const int salesDuring = counters.sales;
        QDeadlineTimer after(10000);
        while (counters.sales < salesDuring + 4 && !after.hasExpired() && counters.faults[0].isEmpty() && counters.faults[1].isEmpty())
            QThread::msleep(10);
        counters.stop = true;
        a.join();
        b.join();
        sales += counters.sales;

        EXPECT_GE(answers.size(), stream.connections);
        for (const QString& answer : answers)
            EXPECT_TRUE(stream.answers.contains(answer)) << answer.toStdString();
        EXPECT_TRUE(counters.faults[0].isEmpty()) << counters.faults[0].join('\n').toStdString();
        EXPECT_TRUE(counters.faults[1].isEmpty()) << counters.faults[1].join('\n').toStdString();
        // The clerks' saves and audits got their turns at the write gate
        // between the changes.
        EXPECT_GE(answered, 2 * stream.connections);
        EXPECT_GE(salesDuring, salesBefore + 2);
        if (server.Process().state() != QProcess::Running)
            break;
    }
    // Nothing of the huge values stayed in the set.
    WireClient link;
    ASSERT_TRUE(ConnectLoggedIn(link, server.port, 5000));
    const Wire::RowSet news = link.open(1, QStringLiteral("SELECT count(*), sum(length(spxq)) FROM detailcheck WHERE checkid=9000000"));
    ASSERT_EQ(news.rows.size(), 1);
    EXPECT_EQ(news.rows[0].value(0).toInt(), 16);
    EXPECT_EQ(news.rows[0].value(1).toInt(), 16);
    // The set grew by the clerks' sales (a sale of three lines with its
    // journal takes about 1 KB), not by one huge value.
    EXPECT_LT(QFileInfo(server.BusinessDb()).size(), setSize + 16 * 1024 * 1024 + sales * 2 * 1024) << sales << " sales";
    server.Stop();
}
