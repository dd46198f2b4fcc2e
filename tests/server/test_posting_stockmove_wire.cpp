// Transfers, gifts, cost adjustment, inspection and dismantling through a
// real server: each document is saved with writecheckinfo as the client
// saves it, then audited and reversed with shcheck.
#include "serverfixture.h"

namespace {

// Every Exec, One and Direct call in this file uses this database, and setparam's reply has to
// name it.
const QString Db = QStringLiteral("deroziv");

// Seeds the database before the server starts. Each test connects a client, calls setparam, saves
// with writecheckinfo and audits or reverses with shcheck. Books takes a snapshot of all that
// posting moves, so the test can compare before and after, and ExpectInvariants checks that the
// subjects still agree with the journal and with the stock.
class StockMoveOverWire : public ServerFixture {
protected:
    // Two stores; goods 1-6 with stock in store 1 or 2 as the cases need;
    // a retail customer with 250 points; a retail order and the employees
    // who process and inspect it; the opening stage
    // over and a month open from 2024-01-01.
    void beforeStart() override
    {
        // Every insert below needs the database, so setup stops here if it cannot be prepared.
        ASSERT_TRUE(EnsureServerSetDb());
        Exec(Db, QStringLiteral("insert or replace into store (id, name) values (1, '总店'), (2, '分店')"));
        for (int g = 1; g <= 6; ++g)
            Exec(Db, QStringLiteral("insert into goods (id, name, class, jhprice) values (?, ?, '/其它', 4)"), { g, QStringLiteral("商品%1").arg(g) });
        // Each row is id, store, goods, quantity and value, written both as the opening and the
        // current figures, so kcmoney - qckcmoney starts at 0 in every row, matching a stock
        // subject that has moved nothing.
        const QList<QVariantList> stock {
            { 1, 1, 1, 3, 100.01 }, { 2, 2, 1, 0, 0 }, // same-price transfer
            { 3, 1, 2, 10, 50 }, { 4, 2, 2, 0, 0 }, // price-change transfer
            { 5, 1, 3, 10, 50 }, // gift
            { 6, 1, 4, 10, 100 }, // cost adjustment
            { 7, 1, 5, 10, 200 }, { 8, 2, 6, 5, 150 }, // dismantling
        };
        for (const QVariantList& r : stock)
            Exec(Db, QStringLiteral("insert into storegoods (id, storeid, goodsid, qckcnumber, qckcmoney, kcnumber, kcmoney) values (?,?,?,?,?,?,?)"),
                { r[0], r[1], r[2], r[3], r[4], r[3], r[4] });
        Exec(Db, QStringLiteral("insert into customer (id, name, class, jf) values (1, '李四', '/零售客户', 250)"));
        // The order is seeded with employee 3 as processor and 4 as inspector. The inspection case
        // sends jgsid 0 and jyyid 7, and afterwards the order reads 3/7: the processor is kept and
        // only the inspector changes.
        Exec(Db, QStringLiteral("insert into employee (id, name) values (3, '加工师'), (4, '检验员'), (7, '新检验员')"));
        Exec(Db, QStringLiteral("insert into maincheck (id, djtype, rq, ifcheck, ifrollback, jgsid, jyyid) "
                                "values (1, '零售单', '2024-03-01', 'false', 'false', 3, 4)"));
        // Sets the stored counters of these tables to 10, above every id seeded here (the highest
        // is 8).
        Exec(Db, QStringLiteral("update systemset set f_value='10' where mkey='标识' and name in ('store','goods','storegoods','customer','maincheck')"));
        PastOpeningStage(Db);
    }

    // Everything posting moves.
    static QString Books()
    {
        // Rows are sorted by kind and id, and the numbers are written to 12 significant digits, so
        // two snapshots compare line for line. The journal appears only as a count of its rows, so
        // a reversal that leaves entries behind makes the snapshot differ.
        QStringList out;
        Direct(Db, [&](QSqlDatabase& d) {
            QSqlQuery q(d);
            q.exec(QStringLiteral("select 'stock', id, kcnumber, kcmoney from storegoods union all "
                                  "select 'subject', id, ljmoney, bymoney from subject union all "
                                  "select 'points', id, jf, 0 from customer union all "
                                  "select 'journal', count(*), 0, 0 from subchange order by 1, 2"));
            while (q.next())
                out << QStringLiteral("%1 %2 %3 %4").arg(q.value(0).toString(), q.value(1).toString(),
                    QString::number(q.value(2).toDouble(), 'g', 12), QString::number(q.value(3).toDouble(), 'g', 12));
        });
        return out.join('\n');
    }
    // The subjects hold their openings plus their journal, debits equal
    // credits and the stock subject follows the stock value.
    static void ExpectInvariants(const char* when)
    {
        // Counts subjects whose opening plus the journal's debits less its credits differs from
        // the running balance by more than 1e-9; it must be none.
        EXPECT_EQ(One(Db, QStringLiteral("select count(*) from subject where abs(qcmoney + (select coalesce(sum(zjmoney),0) - coalesce(sum(jsmoney),0) "
                                         "from subchange where subjectid=subject.id) - ljmoney) > 1e-9"))
                      .toLongLong(),
            0)
            << when;
        // Asset and cost subjects count positive and all others negative, so a sum of zero means
        // debits equal credits.
        EXPECT_NEAR(One(Db, QStringLiteral("select sum(case when class like '/资产类%' or class like '/费用成本类%' then ljmoney else -ljmoney end) "
                                           "from subject"))
                        .toDouble(),
            0, 1e-9)
            << when;
        // The stock subject has to equal the change in stock value since the opening, summed over
        // every row.
        EXPECT_NEAR(One(Db, QStringLiteral("select ljmoney from subject where name='库存商品'")).toDouble(),
            One(Db, QStringLiteral("select sum(kcmoney - qckcmoney) from storegoods")).toDouble(), 1e-9)
            << when;
    }
};

} // namespace

TEST_F(StockMoveOverWire, EachFamilyAuditsAndReverses)
{
    auto client = Connect();
    ASSERT_EQ(client->call(QStringLiteral("setparam"), { QStringLiteral("超级用户|2024-03-01") }), QStringLiteral("deroziv|默认帐套"));
    // Worked figures: the price-change transfer sends 3 units costing 15 (from 10 worth 50) for 9,
    // so the stock and price-difference subjects both read -6. The cost adjustment lifts 4 units
    // from 40 to 48, taking the row from 100 to 108. The dismantling uses 5 units worth 100 (unit
    // cost 20) to make 1 unit at the product row's unit cost of 30, which gives -70.
    struct Case {
        const char* what;
        QString type;
        QString header; // besides djtype, rq and the flags
        QString lines;
        QString figure; // a query read after the audit
        QString expected;
    } cases[] = {
        { "three of three worth 100.01 to the other store", QStringLiteral("同价调拨单"), QStringLiteral("chstoreid=^=1|^|jhstoreid=^=2"),
            QStringLiteral("goodsid=^=1|^|number=^=3"),
            QStringLiteral("select group_concat(kcnumber || '/' || kcmoney, ' ') from (select * from storegoods where goodsid=1 order by id)"),
            QStringLiteral("0.0/0.0 3.0/100.01") },
        { "price-change transfer below cost", QStringLiteral("变价调拨单"), QStringLiteral("chstoreid=^=1|^|jhstoreid=^=2"),
            QStringLiteral("goodsid=^=2|^|number=^=3|^|price=^=3|^|je=^=9"),
            QStringLiteral("select group_concat(ljmoney, ' ') from (select ljmoney from subject where name in ('库存商品','变价调拨差价') order by id)"),
            QStringLiteral("-6.0 -6.0") },
        { "gift taking 100 points", QStringLiteral("赠送单"), QStringLiteral("chstoreid=^=1|^|customerid=^=1|^|jfchange=^=-100"),
            QStringLiteral("goodsid=^=3|^|number=^=2"), QStringLiteral("select jf || ' ' || (select kcmoney from storegoods where id=5) from customer where id=1"),
            QStringLiteral("150.0 40.0") },
        { "cost adjustment of 4 units to 48", QStringLiteral("商品调价单"), QStringLiteral("jhstoreid=^=1"),
            QStringLiteral("goodsid=^=4|^|number=^=4|^|je=^=48"), QStringLiteral("select kcnumber || '/' || kcmoney from storegoods where id=6"),
            QStringLiteral("10.0/108.0") },
        { "inspection naming the inspector", QStringLiteral("加工检测单"), QStringLiteral("pjdid=^=1|^|jgsid=^=0|^|jyyid=^=7"), QString(),
            QStringLiteral("select jgsid || '/' || jyyid from maincheck where id=1"), QStringLiteral("3/7") },
        { "dismantling into a product row of 5 worth 150", QStringLiteral("拆装/生产单"), QStringLiteral("chstoreid=^=1|^|jhstoreid=^=2"),
            QStringLiteral("goodsid=^=5|^|number=^=5|^|sptype=^=原材料&^&goodsid=^=6|^|number=^=1|^|sptype=^=成品"),
            QStringLiteral("select ljmoney || '' from subject where name='商品拆装/生产差价'"), QStringLiteral("-70.0") },
    };
    for (const Case& c : cases) {
        // In wire format, header fields are name=^=value pairs joined by |^|, and lines are joined
        // by &^&.
        const QString header = QStringLiteral("djtype=^=") + c.type + QStringLiteral("|^|rq=^=2024-03-01|^|ifcheck=^=false|^|ifrollback=^=false|^|")
            + c.header;
        const QString id = client->call(QStringLiteral("writecheckinfo"),
            { c.type + QStringLiteral("录入"), QStringLiteral("添加"), QString(), header, c.lines, QStringLiteral("true"), QStringLiteral("false") });
        // The id has to be above 1, because order 1 already exists; a refusal comes back as text,
        // which converts to 0.
        ASSERT_GT(id.toLongLong(), 1) << c.what << ": " << id.toStdString();
        const QString before = Books();

        EXPECT_EQ(client->call(QStringLiteral("shcheck"), { c.type, id, QStringLiteral("审核"), QString() }), QStringLiteral("true")) << c.what;
        EXPECT_EQ(One(Db, c.figure).toString(), c.expected) << c.what;
        ExpectInvariants(c.what);
        // A second audit of the same document is refused with the already-audited reply.
        EXPECT_EQ(client->call(QStringLiteral("shcheck"), { c.type, id, QStringLiteral("审核"), QString() }),
            QStringLiteral("此单据已经审核，请审核别的单据。"))
            << c.what;

        EXPECT_EQ(client->call(QStringLiteral("shcheck"), { c.type, id, QStringLiteral("反冲"), QString() }), QStringLiteral("true")) << c.what;
        // After the reversal everything Books covers matches the snapshot taken before the audit.
        EXPECT_EQ(Books(), before) << c.what;
        ExpectInvariants(c.what);
        // The reversal leaves exactly one document of this type whose description names the date
        // and the type.
        EXPECT_EQ(One(Db, QStringLiteral("select count(*) from maincheck where djtype=? and description=?"),
                      { c.type, QStringLiteral("红字反冲【2024-03-01】的【%1】").arg(c.type) })
                      .toLongLong(),
            1)
            << c.what;
    }
    // The inspection's reversal left the order as its audit wrote it.
    EXPECT_EQ(One(Db, QStringLiteral("select jgsid || '/' || jyyid from maincheck where id=1")).toString(), QStringLiteral("3/7"));
}

// A transfer into the store it comes from: the writer does not store it,
// and a draft made so behind its back is refused at the audit; the books
// stay as they were.
TEST_F(StockMoveOverWire, TransferIntoItsOwnStoreIsRefused)
{
    auto client = Connect();
    client->call(QStringLiteral("setparam"), { QStringLiteral("超级用户|2024-03-01") });
    const QString before = Books();
    auto save = [&](const QString& stores) {
        return client->call(QStringLiteral("writecheckinfo"),
            { QStringLiteral("同价调拨单录入"), QStringLiteral("添加"), QString(),
                QStringLiteral("djtype=^=同价调拨单|^|rq=^=2024-03-01|^|ifcheck=^=false|^|ifrollback=^=false|^|") + stores,
                QStringLiteral("goodsid=^=1|^|number=^=3&^&goodsid=^=3|^|number=^=4"), QStringLiteral("true"), QStringLiteral("false") });
    };
    // The writer refuses a transfer whose receiving store is the sending store, and stores
    // nothing.
    EXPECT_EQ(save(QStringLiteral("chstoreid=^=1|^|jhstoreid=^=1")), QStringLiteral("收货仓库不能与发货仓库相同。"));
    const QString id = save(QStringLiteral("chstoreid=^=1|^|jhstoreid=^=2"));
    ASSERT_NE(id, QStringLiteral("false"));
    // The draft is made into a transfer into its own store directly in the database, so only the
    // audit's own check stands in the way.
    Exec(Db, QStringLiteral("update maincheck set jhstoreid=1 where id=?"), { id.toLongLong() });
    EXPECT_EQ(client->call(QStringLiteral("shcheck"), { QStringLiteral("同价调拨单"), id, QStringLiteral("审核"), QString() }),
        QStringLiteral("收货仓库不能与发货仓库相同。"));
    EXPECT_EQ(Books(), before);
    // After the refused audit the draft stays unaudited, and the books are left as they were.
    EXPECT_EQ(One(Db, QStringLiteral("select ifcheck from maincheck where id=?"), { id.toLongLong() }).toString(), QStringLiteral("false"));
}
