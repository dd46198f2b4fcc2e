// Eight clients selling and reversing sales of the same goods at once through
// a real server; afterwards the books hold together.
#include "bookinvariants.h"
#include "salesclerk.h"
#include "serverfixture.h"
#include "threadrun.h"

#include <QMutex>

namespace {

// The database the server keeps its books in, opened directly once every client has finished.
const QString Db = QStringLiteral("deroziv");

using ConcurrentSales = SalesShopServer;

} // namespace

TEST_F(ConcurrentSales, EightClientsPostAndReverseTheSameGoods)
{
    constexpr int Clients = 8;
    constexpr int SalesEach = 36;
    // Guards the three values below, which all eight threads add their results to.
    QMutex lock;
    QStringList failures;
    int audited = 0, reversed = 0;
    RunOnThreads(Clients, [&](int c) {
        SalesClerk clerk;
        // A client that cannot log in makes no sales, so besides its failure line the audited and
        // reversed totals come out short.
        if (!clerk.Open(m_server.port())) {
            QMutexLocker hold(&lock);
            failures << QStringLiteral("client %1 cannot log in").arg(c);
            return;
        }
        QStringList mine, bad;
        int myReversals = 0;
        for (int i = 0; i < SalesEach; ++i) {
            // The argument cycles through 1 to 4, so the eight clients keep meeting on the same
            // four values at once; e.g. client 2 on its sale 3 passes 1 + 5 % 4 = 2.
            const QString id = clerk.Save(1 + (c + i) % 4);
            if (id.toLongLong() <= 0) {
                bad << QStringLiteral("save: ") + id;
                continue;
            }
            const QString reply = clerk.Audit(id);
            if (reply != QLatin1String("true"))
                bad << QStringLiteral("audit %1: %2").arg(id, reply);
            else
                mine << id;
            // Every third sale reverses the oldest standing one.
            if (i % 3 == 2 && !mine.isEmpty()) {
                // The oldest of this client's audited sales still standing is reversed. With no
                // failures that happens at i = 2, 5, … 35, which is 12 reversals per client.
                const QString back = mine.takeFirst();
                const QString r = clerk.Reverse(back);
                if (r != QLatin1String("true"))
                    bad << QStringLiteral("reversal %1: %2").arg(back, r);
                else
                    ++myReversals;
            }
        }
        QMutexLocker hold(&lock);
        failures += bad;
        // A failed reversal also sits in bad, so any failure of any kind lowers this count.
        audited += SalesEach - bad.size();
        reversed += myReversals;
    });
    EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
    EXPECT_EQ(audited, Clients * SalesEach);
    EXPECT_EQ(reversed, Clients * (SalesEach / 3));

    Direct(Db, [&](QSqlDatabase& d) {
        const QStringList faults = books::AllFaults(d, 3);
        EXPECT_TRUE(faults.isEmpty()) << faults.mid(0, 20).join('\n').toStdString();
        // Each reversal must add one document described as 红字反冲… and take both it and the sale it
        // reverses out of the audited, unreversed count. With 8 × 36 = 288 sales and 96 reversals
        // that gives 384 rows, of which 192 are standing.
        QSqlQuery q = RunTestSql(d,
            QStringLiteral("select count(*), total(ifcheck='true' and ifrollback='false'), total(description like '红字反冲%') from maincheck"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), Clients * SalesEach + reversed);
        EXPECT_EQ(q.value(1).toInt(), Clients * SalesEach - reversed);
        EXPECT_EQ(q.value(2).toInt(), reversed);
    });
}
