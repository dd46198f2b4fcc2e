// A restore of an account set saved before deliveries named their orders by
// id: its deliveries learn their links, so that a reversal after the restore
// gives the order back what it counted. The books are checked after it.
#include "ledgerinvariants.h"
#include "maintenancefixture.h"

namespace {

class RestoreOrderLinksTest : public MaintenanceFixture {
protected:
    // Seeds one store, one goods item bought at 30, its store row and supplier 3. It then sets the
    // id counters of those four tables to 10, above every id seeded here.
    void beforeStart() override
    {
        MaintenanceFixture::beforeStart();
        Exec(kDb, QStringLiteral("insert or replace into store (id, name) values (1, '总店')"));
        Exec(kDb, QStringLiteral("insert into goods (id, name, class, jhprice) values (1, '镜架A', '/镜架', 30)"));
        Exec(kDb, QStringLiteral("insert into storegoods (id, storeid, goodsid) values (1, 1, 1)"));
        Exec(kDb, QStringLiteral("insert into customer (id, number, name, class) values (3, 'SUP', '供货商甲', '/供货商')"));
        Exec(kDb, QStringLiteral("update systemset set f_value='10' where mkey='标识' and name in ('store','goods','storegoods','customer')"));
        PastOpeningStage(kDb);
    }

    static QString Header(const QString& type, const QString& more)
    {
        // Puts the header fields in key=^=value form, joined by |^|. The document is dated
        // 2024-03-01, unchecked and unreversed, for supplier 3 into store 1. more is appended as
        // it stands, so it must begin with its own |^| separator.
        return QStringLiteral("djtype=^=%1|^|rq=^=2024-03-01|^|ifcheck=^=false|^|ifrollback=^=false|^|customerid=^=3|^|jhstoreid=^=1").arg(type) + more;
    }
    static QString Line(double number)
    {
        // Builds one line of goods 1 at price 30 with no discount, where je is number times 30.
        // For example, Line(16) gives je=480 and Line(8) gives je=240, so two lines of 8 add up to
        // the purchase's cjmoney of 480.
        return QStringLiteral("goodsid=^=1|^|number=^=%1|^|price=^=30|^|zk=^=1|^|je=^=%2").arg(number).arg(number * 30);
    }
    qint64 Add(WireClient& client, const QString& type, const QString& more, const QStringList& lines)
    {
        // Adds a document through writecheckinfo and joins the lines with &^&. The reply is the
        // new id as text. A reply that is not a positive number fails the test, and then Add
        // returns 0.
        const QString id = client.call(QStringLiteral("writecheckinfo"), { type + QStringLiteral("录入"), QStringLiteral("添加"), QString(),
                                                                            Header(type, more), lines.join(QStringLiteral("&^&")),
                                                                            QStringLiteral("true"), QStringLiteral("false") });
        EXPECT_GT(id.toLongLong(), 0) << id.toStdString();
        return id.toLongLong();
    }
    static QString Delivered(qint64 order)
    {
        // Joins the sfnumberhj of the order's lines with spaces, printing each with %g so that
        // 16.0 reads 16. The order has one line, so this is its delivered count.
        return One(kDb, QStringLiteral("select group_concat(printf('%g', sfnumberhj), ' ') from detailcheck where checkid=?"), { order }).toString();
    }
    static QStringList Faults()
    {
        QStringList faults;
        // Runs the movement rules on a connection of the test's own; an empty list means the books
        // hold.
        Direct(kDb, [&](QSqlDatabase& d) { faults = books::MovementFaults(d); });
        return faults;
    }
};

} // namespace

TEST_F(RestoreOrderLinksTest, ARestoredOlderSetLearnsItsDeliveriesOrders)
{
    auto client = LoggedIn();
    const qint64 order = Add(*client, QStringLiteral("进货订单"), QString(), { Line(16) });
    // The purchase names its order by the order's number through ddbh, not by its id, so the
    // number is read back first.
    const QString number = One(kDb, QStringLiteral("select number from maincheck where id=?"), { order }).toString();
    const qint64 purchase = Add(*client, QStringLiteral("进货单"),
        QStringLiteral("|^|cjmoney=^=480|^|sfmoney=^=0|^|ddbh=^=") + number, { Line(8), Line(8) });
    // Auditing counts both lines of 8 against the order's single line of 16.
    ASSERT_EQ(client->call(QStringLiteral("shcheck"), { QStringLiteral("进货单"), QString::number(purchase), QStringLiteral("审核"), QStringLiteral("yes") }),
        QStringLiteral("true"));
    ASSERT_EQ(Delivered(order), QStringLiteral("16"));
    ASSERT_EQ(Faults(), QStringList());

    // The set as the version before saved it: no links.
    const QString older = QDir(Backup()).filePath(QStringLiteral("older.db"));
    ASSERT_TRUE(SnapshotDatabase(BusinessDbPath(kDb), older));
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("olderlinks"));
        d.setDatabaseName(older);
        ASSERT_TRUE(d.open());
        QSqlQuery q(d);
        // The index must be dropped first, because SQLite will not drop a column that an index
        // still uses. The statements remove ddid from the header and ddhid from the lines.
        for (const char* sql : { "drop index maincheck_ddid", "alter table maincheck drop column ddid", "alter table detailcheck drop column ddhid" })
            ASSERT_TRUE(q.exec(QString::fromUtf8(sql))) << sql;
    }
    // The connection and its query are gone once the block ends, so the name can be removed
    // without Qt reporting a connection still in use.
    QSqlDatabase::removeDatabase(QStringLiteral("olderlinks"));

    ASSERT_EQ(client->call(QStringLiteral("restore"), { older }), QStringLiteral("true"));
    // After the restore, ddid must hold the order's id again. ifnull makes a link that was never
    // rebuilt read 0, which fails the check.
    EXPECT_EQ(One(kDb, QStringLiteral("select ifnull(ddid,0) from maincheck where id=?"), { purchase }).toLongLong(), order);
    EXPECT_EQ(Delivered(order), QStringLiteral("16"));
    ASSERT_EQ(client->call(QStringLiteral("shcheck"), { QStringLiteral("进货单"), QString::number(purchase), QStringLiteral("反冲"), QStringLiteral("yes") }),
        QStringLiteral("true"));
    // The reversal gives back all 16, so the order's line reads 0.
    EXPECT_EQ(Delivered(order), QStringLiteral("0"));
    EXPECT_EQ(Faults(), QStringList());
}
