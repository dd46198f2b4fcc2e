// The server program killed (SIGKILL) while head office moves a branch of
// 3,000 documents from the store it was taken in under to another: right
// after the answer, and at moments along the move. The move is one
// transaction: after each restart the set opens and is sound, and the
// branch is wholly under one store or wholly under the other (its
// documents, their origins, their stock and head office's rows of it),
// never between.
#include "besideserver.h"
#include "killedcall.h"
#include "bookinvariants.h"
#include "salesclerk.h"
#include "serverprocess.h"
#include "testlogin.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QSqlError>
#include <QThread>
#include <atomic>

namespace {

constexpr int kDocuments = 3000;

// Head office holding a branch taken in under store 3: its purchases of one
// unit each into store 3, their origins, the stock they bought, and head
// office's rows of the branch; store 4 is empty.
QStringList BranchUnderStore3()
{
    const QString n = QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) ").arg(kDocuments);
    QStringList sql = SalesShopSql();
    sql << QStringLiteral("insert or replace into store (id, number, name) values (3, '03', '西门分店'), (4, '04', '北门分店')")
        << QStringLiteral("insert into storegoods (id, storeid, goodsid, qckcnumber, qckcmoney, kcnumber, kcmoney) values "
                          "(4, 3, 1, 0, 0, 0, 0), (5, 3, 2, 0, 0, 0, 0), (6, 3, 3, 0, 0, 0, 0), (7, 4, 1, 0, 0, 0, 0), (8, 4, 2, 0, 0, 0, 0), "
                          "(9, 4, 3, 0, 0, 0, 0)")
        << n + QStringLiteral("insert into maincheck (id, number, djtype, rq, ifcheck, ifrollback, jhstoreid, customerid, sfmoney) "
                              "select i, 'JH' || i, '进货单', '2024-03-01', 'true', 'false', 3, 0, 10 from n")
        << n + QStringLiteral("insert into detailcheck (id, checkid, goodsid, number, price, je, rknumber, rkmoney) "
                              "select i, i, 1 + i % 3, 1, 10, 10, 1, 10 from n")
        << n + QStringLiteral("insert into checkorigin (storeid, sourceid, checkid) select 3, i, i from n")
        << QStringLiteral("update storegoods set kcnumber=(select count(*) from detailcheck d where d.goodsid=storegoods.goodsid), "
                          "kcmoney=10 * (select count(*) from detailcheck d where d.goodsid=storegoods.goodsid) where storeid=3")
        << QStringLiteral("update systemset set f_value='%1' where mkey='标识' and name in ('maincheck', 'detailcheck')").arg(kDocuments)
        << QStringLiteral("update systemset set f_value='9' where mkey='标识' and name='storegoods'")
        << QStringLiteral("insert into systemset (id, mkey, name, f_value) select max(id) + 1, '导入分店的数据', '分店3的标识码', 'k1' from systemset")
        << QStringLiteral("insert into systemset (id, mkey, name, f_value) select max(id) + 1, '导入分店的数据', '分店3的标识段', '500' from systemset")
        << QStringLiteral("insert into systemset (id, mkey, name, f_value) select max(id) + 1, '导入分店的数据', '分店3已收到的单据', '%1' from systemset")
               .arg(kDocuments);
    return sql;
}

// Where the branch is: "3" or "4" when wholly under that store, else what
// is split.
QString WhereTheBranchIs(QSqlDatabase& d)
{
    QStringList faults = books::IntegrityFaults(d);
    if (!faults.isEmpty())
        return faults.join('\n');
    for (const int store : { 3, 4 }) {
        const QStringList counts = books::Rows(
            d, QStringLiteral("select (select count(*) from checkorigin where storeid=%1) || '/' || (select count(*) from maincheck where jhstoreid=%1) "
                              "|| '/' || (select cast(total(kcnumber) as integer) from storegoods where storeid=%1) || '/' || "
                              "(select cast(total(kcmoney) as integer) from storegoods where storeid=%1) || '/' || "
                              "(select count(*) from systemset where mkey='导入分店的数据' and name like '分店%1%')")
                   .arg(store));
        const int other = store == 3 ? 4 : 3;
        const QStringList empty = books::Rows(
            d, QStringLiteral("select (select count(*) from checkorigin where storeid=%1) + (select count(*) from maincheck where jhstoreid=%1) "
                              "+ (select total(kcnumber) from storegoods where storeid=%1) + "
                              "(select count(*) from systemset where mkey='导入分店的数据' and name like '分店%1%')")
                   .arg(other));
        if (counts.value(0) == QStringLiteral("%1/%1/%1/%2/3").arg(kDocuments).arg(10 * kDocuments) && empty.value(0).toDouble() == 0)
            return QString::number(store);
    }
    return books::Rows(d, QStringLiteral("select group_concat(storeid || ':' || n) from (select storeid, count(*) as n from checkorigin group by storeid)"))
        .join(' ');
}

class StoreMoveKilledTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(m_server.Start(&error)) << error.toStdString();
        ASSERT_TRUE(OnFileBesideServer(
            m_server.BusinessDb(),
            [](QSqlDatabase& d, QString* why) { return RunSqlTexts(d, BranchUnderStore3(), why); },
            &error))
            << error.toStdString();
        ASSERT_EQ(Now(), QStringLiteral("3"));
    }

    QString Now()
    {
        QString error;
        const QString where = ReadBesideServer(m_server.BusinessDb(), WhereTheBranchIs, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return where;
    }

    // The move from the store the branch is under to the other runs on a
    // thread of its own; kill() decides when the server is killed, told
    // whether the move has answered. The answer, or "<none>".
    QString MoveKilled(const QString& from, const std::function<void(const std::atomic<bool>&)>& kill)
    {
        const QString to = from == QLatin1String("3") ? QStringLiteral("4") : QStringLiteral("3");
        return CallKilled(m_server, QStringLiteral("fdgck"), { from, to, QString() }, kill);
    }

    // After a restart: wholly under one store; under the other when the
    // move answered.
    QString CheckAfterRestart(const std::string& when, const QString& from, const QString& answer)
    {
        QString error;
        EXPECT_TRUE(m_server.Start(&error)) << when << ": " << error.toStdString();
        const QString where = Now();
        EXPECT_TRUE(where == QLatin1String("3") || where == QLatin1String("4")) << when << ": split, " << where.toStdString();
        if (answer.startsWith(QStringLiteral("true")))
            EXPECT_NE(where, from) << when << ": answered " << answer.toStdString() << " but not moved";
        return where;
    }

    ServerProcess m_server;
};

TEST_F(StoreMoveKilledTest, AKillDuringTheMoveLeavesTheBranchWhollyUnderOneStore)
{
    QString under = QStringLiteral("3");
    const QString whole = MoveKilled(under, [](const std::atomic<bool>& answered) {
        while (!answered)
            QThread::usleep(200);
    });
    ASSERT_TRUE(whole.startsWith(QStringLiteral("true"))) << whole.toStdString();
    under = CheckAfterRestart("killed right after the answer", under, whole);
    ASSERT_EQ(under, QStringLiteral("4"));
    for (const int ms : { 0, 2, 5, 10, 20, 40, 80, 160 }) {
        const QString at = MoveKilled(under, [ms](const std::atomic<bool>& answered) {
            QDeadlineTimer wait(ms);
            while (!answered && !wait.hasExpired())
                QThread::usleep(200);
        });
        under = CheckAfterRestart("killed " + std::to_string(ms) + " ms into the move", under, at);
        if (HasFailure())
            break;
    }
}

} // namespace
