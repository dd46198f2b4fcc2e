// One connection's flood against the server program while two clerks post
// sales: card moves each under a mark of its own, a client's change behind
// counters that post without pause, and a read whose sort spills beyond
// any disk. The connection may hold only as many open marks as its windows
// need; what it held, and what a killed server left, goes back while the
// clerks' calls are answered and the server listens; the client's change
// gets its turn and is answered; the sort ends at its bound of temporary
// space with its text, or before it takes the room its disk keeps for the
// counters where the disk has less. How long the clerks wait meanwhile is
// measured by bench_gate_attacks, not here: a busy machine stretches any
// wait.
#include "besideserver.h"
#include "bookinvariants.h"
#include "cardtext.h"
#include "clientattack.h"

#include "cards/cardmarks.h"
#include "storage/clientbounds.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace ClientAttack;

const QString kCard = QStringLiteral("K001");
constexpr double kCardMoney = 1000000;

// The card the attacker spends from, with a million on it.
QString CardSql()
{
    return QStringLiteral("insert into card (number, ljmoney) values ('%1', %2)").arg(kCard).arg(kCardMoney);
}

// An answer of a query on a link of the test's own.
QVariant Ask(quint16 port, const QString& sql)
{
    WireClient link;
    if (!ConnectLoggedIn(link, port, 5000))
        return QVariant();
    const Wire::RowSet rows = link.open(1, sql);
    return rows.rows.isEmpty() ? QVariant() : rows.rows.first().value(0);
}

// The faults of the books and of the card: its balance is what it had less
// what its journal took, plus what the journal put back.
QStringList Faults(const QString& path)
{
    QStringList faults;
    const QString name = QStringLiteral("flood_books");
    {
        QSqlDatabase d = OpenBesideServer(path, name);
        faults = books::AllFaults(d, 3);
        QSqlQuery q = RunTestSql(d,
            QStringLiteral("select c.ljmoney, (select total(zjmoney)-total(jsmoney) from cardinout where cardid=c.id) from card c where number=?"),
            { kCard });
        if (q.next() && !books::SameCents(q.value(0).toDouble(), kCardMoney + q.value(1).toDouble()))
            faults << QStringLiteral("card %1, journal %2").arg(q.value(0).toDouble()).arg(q.value(1).toDouble());
    }
    QSqlDatabase::removeDatabase(name);
    return faults;
}

// The sum of the temporary files the process holds open (deleted files, as
// SQLite's are once made).
qint64 DeletedFilesBytes(qint64 pid)
{
    qint64 bytes = 0;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QByteArray link = QFile::encodeName(fds.filePath(fd));
        char target[4096];
        const ssize_t n = ::readlink(link.constData(), target, sizeof target);
        struct stat file {};
        if (n > 0 && QByteArray(target, int(n)).endsWith(" (deleted)") && ::stat(link.constData(), &file) == 0)
            bytes += file.st_size;
    }
    return bytes;
}

} // namespace

TEST(ClientAttacks, OneConnectionsCardMarksKeepNoCounterPastTheWriteBound)
{
    ServerProcess server;
    QString error;
    ASSERT_TRUE(StartBounded(server, { CardSql() }, &error)) << error.toStdString();

    // Tiny spends, each under a mark of its own, as long as they are taken.
    Counters counters;
    TwoClerks clerks(server.port, counters);
    clerks.WaitForSales(2);
    {
        WireClient attacker;
        ASSERT_TRUE(ConnectLoggedIn(attacker, server.port, 5000));
        ASSERT_TRUE(attacker.call(QStringLiteral("setparam"), { QStringLiteral("超级用户|2024-03-01") }).startsWith(QStringLiteral("deroziv")));
        int taken = 0;
        QString refusal;
        for (qint64 mark = -1; mark >= -20000 && refusal.isEmpty(); --mark) {
            const QString reply = attacker.call(QStringLiteral("cardinout"),
                { CardText::Join(QStringLiteral("消费"), kCard, QStringLiteral("0.01"), QStringLiteral("x"), mark) });
            if (reply == QLatin1String("true"))
                ++taken;
            else
                refusal = reply;
        }
        EXPECT_EQ(taken, kMaxSessionCardMarks);
        EXPECT_EQ(refusal, TooManyCardMarksText());
        // A move under a mark it holds is still taken.
        EXPECT_EQ(attacker.call(QStringLiteral("cardinout"),
                      { CardText::Join(QStringLiteral("消费"), kCard, QStringLiteral("0.01"), QStringLiteral("x"), -1) }),
            QStringLiteral("true"));
        attacker.close();
    }
    // Its session's give-back, while the clerks sell.
    QDeadlineTimer limit(60000);
    while (Ask(server.port, QStringLiteral("select count(distinct checkid) from cardinout where markback=1")).toInt() < kMaxSessionCardMarks
        && !limit.hasExpired())
        QThread::msleep(20);
    EXPECT_EQ(Ask(server.port, QStringLiteral("select count(distinct checkid) from cardinout where markback=1")).toInt(), kMaxSessionCardMarks);
    clerks.WaitForSales(4);
    clerks.Stop();
    EXPECT_TRUE(clerks.Faultless()) << counters.faults[0].join('\n').toStdString() << counters.faults[1].join('\n').toStdString();
    EXPECT_DOUBLE_EQ(Ask(server.port, QStringLiteral("select ljmoney from card where number='K001'")).toDouble(), kCardMoney);

    // A killed server's marks, more than any session may hold: the next
    // start listens (the start hands what it has not given back in its
    // first moments to a thread of its own: CardMarksAfterStart's test) and
    // gives them back while the clerks sell.
    server.Kill();
    constexpr int kLeft = 10000;
    ASSERT_TRUE(RunSqlOn(server.BusinessDb(),
        { QStringLiteral("insert into cardinout (id, cardid, rq, runner, jsmoney, description, checkid) "
                         "select (select max(id) from cardinout)+x, (select id from card where number='K001'), '2024-03-01', '超级用户', 0.01, 'x', "
                         "-100000-x from (with recursive c(x) as (select 1 union all select x+1 from c where x<%1) select x from c)")
              .arg(kLeft),
            QStringLiteral("update card set ljmoney=ljmoney-%1 where number='K001'").arg(kLeft * 0.01) },
        &error))
        << error.toStdString();
    ASSERT_TRUE(server.Start(&error)) << error.toStdString();
    Counters after;
    TwoClerks selling(server.port, after);
    limit = QDeadlineTimer(180000);
    while (Ask(server.port, QStringLiteral("select count(distinct checkid) from cardinout where markback=1")).toInt() < kMaxSessionCardMarks + kLeft
        && !limit.hasExpired())
        QThread::msleep(50);
    selling.WaitForSales(4);
    selling.Stop();
    EXPECT_TRUE(selling.Faultless()) << after.faults[0].join('\n').toStdString() << after.faults[1].join('\n').toStdString();
    EXPECT_GT(after.sales, 0);
    EXPECT_DOUBLE_EQ(Ask(server.port, QStringLiteral("select ljmoney from card where number='K001'")).toDouble(), kCardMoney);
    server.Stop();
    EXPECT_EQ(Faults(server.BusinessDb()), QStringList());
}

TEST(ClientAttacks, AClientsChangeGetsItsTurnWithinTheWriteBoundWhileCountersPostWithoutPause)
{
    ServerProcess server;
    QString error;
    ASSERT_TRUE(StartBounded(server, {}, &error)) << error.toStdString();
    const QString change = QStringLiteral("update goods set number='L-1' where id=1");

    // Eight counters saving and auditing without pause.
    Counters counters[4];
    std::vector<std::unique_ptr<TwoClerks>> clerks;
    for (Counters& c : counters)
        clerks.push_back(std::make_unique<TwoClerks>(server.port, c));
    for (auto& c : clerks)
        c->WaitForSales(2);
    // The goods label window's change, five times, on a thread of its own:
    // one that never gets its turn is answered when the clerks stop.
    std::atomic<bool> changed { false };
    QStringList answers;
    std::thread window([&] {
        WireClient client;
        if (!ConnectLoggedIn(client, server.port, 5000)) {
            answers << QStringLiteral("no link");
        } else {
            for (int i = 0; i < 5; ++i) {
                try {
                    answers << QString::number(client.exec(1, change));
                } catch (const std::exception& e) {
                    answers << QString::fromUtf8(e.what());
                }
                QThread::msleep(200);
            }
        }
        changed = true;
    });
    QDeadlineTimer limit(60000);
    while (!changed && !limit.hasExpired())
        QThread::msleep(10);
    int sales = 0;
    for (int c = 0; c < 4; ++c) {
        clerks[size_t(c)]->Stop();
        EXPECT_TRUE(clerks[size_t(c)]->Faultless()) << counters[c].faults[0].join('\n').toStdString() << counters[c].faults[1].join('\n').toStdString();
        sales += counters[c].sales;
    }
    window.join();
    // Each change got its turn while the counters posted, and they posted
    // around it.
    EXPECT_EQ(answers, QStringList(5, QStringLiteral("1")));
    EXPECT_EQ(Ask(server.port, QStringLiteral("select number from goods where id=1")).toString(), QStringLiteral("L-1"));
    EXPECT_GT(sales, 0);
    server.Stop();
    EXPECT_EQ(Faults(server.BusinessDb()), QStringList());
}

TEST(ClientAttacks, ASortBeyondTheBoundOfTemporarySpaceEndsWithItsTextAndAnHonestOneRuns)
{
    ServerProcess server;
    QString error;
    // A statement time near a shop's: long enough to spill gigabytes.
    ASSERT_TRUE(StartBounded(server, {}, &error, 45, BoundSeconds)) << error.toStdString();
    const qint64 pid = server.Process().processId();
    Counters counters;
    TwoClerks clerks(server.port, counters);
    std::atomic<bool> reading { true };
    std::atomic<qint64> held { 0 };
    // The room on the disk of the temporary files, as it was and at its least.
    const qint64 room = ClientBounds::TemporaryFolderFree();
    std::atomic<qint64> leastRoom { room };
    std::thread watch([&] {
        while (reading) {
            Longest(held, DeletedFilesBytes(pid));
            const qint64 now = ClientBounds::TemporaryFolderFree();
            if (now >= 0 && now < leastRoom)
                leastRoom = now;
            QThread::msleep(20);
        }
    });
    // A disk with room for the bound and some to spare for the other tests
    // ends the sort at its bound; a smaller one ends it before it takes
    // the room the counters keep.
    const qint64 mb = 1024 * 1024;
    const bool roomy = room > ClientBounds::kMaxSpilledBytes + ClientBounds::kKeptFreeBytes + 512 * mb;
    const QString diskLow = ClientBounds::Bound(0, -1).Text(ClientBounds::Stop::DiskLow);
    struct Case {
        const char* what;
        QString sql;
        QString answer; // the error; empty: it runs
    };
    const Case cases[] = {
        // As the largest report of a set of a million document lines
        // sorts them, each a few hundred bytes.
        { "a grouping of a million rows of 300 bytes",
          QStringLiteral("select count(*) from (select x from (with recursive c(i) as (select 1 union all select i+1 from c where i<1000000) "
                         "select randomblob(300) as x from c) group by x)"),
          QString() },
        { "a sort of a billion rows of 1000 bytes",
          QStringLiteral("select x from (with recursive c(i) as (select 1 union all select i+1 from c where i<1000000000) "
                         "select randomblob(1000) as x from c) order by x"),
          ClientBounds::Bound(0, -1).Text(ClientBounds::Stop::Spilled) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        held = 0;
        WireClient reader;
        ASSERT_TRUE(ConnectLoggedIn(reader, server.port, 5000));
        QString answer;
        try {
            const Wire::RowSet rows = reader.open(1, c.sql);
            EXPECT_EQ(rows.rows.value(0).value(0).toInt(), 1000000);
        } catch (const ServerError& e) {
            answer = e.text();
        }
        if (answer == diskLow && !roomy) {
            // It took no more than the room above what the disk keeps.
            EXPECT_LE(held, room - ClientBounds::kKeptFreeBytes + 64 * mb) << "room " << room;
            continue;
        }
        EXPECT_EQ(answer, c.answer) << "room " << room;
        // It spilled to disk, no more than the bound.
        EXPECT_GT(held, 250 * mb);
        EXPECT_LE(held, ClientBounds::kMaxSpilledBytes + 64 * mb);
    }
    reading = false;
    watch.join();
    // Other programs write on the disk too: the room kept is held to half.
    EXPECT_GT(leastRoom, qMin(room, ClientBounds::kKeptFreeBytes) / 2) << "room " << room;
    clerks.WaitForSales(4);
    clerks.Stop();
    // The clerks sold on.
    EXPECT_TRUE(clerks.Faultless()) << counters.faults[0].join('\n').toStdString() << counters.faults[1].join('\n').toStdString();
    server.Stop();
    EXPECT_EQ(Faults(server.BusinessDb()), QStringList());
}
