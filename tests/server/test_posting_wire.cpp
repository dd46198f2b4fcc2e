// Posting through a real server: shcheck over the wire, questions answered by
// repeating the call with "yes".
#include "serverfixture.h"
#include "threadrun.h"

#include <QSemaphore>

namespace {

const QString Db = QStringLiteral("deroziv");

class PostingOverWire : public ServerFixture {
protected:
    // A store holding 10 units of one goods worth 50, a supplier, a retail
    // customer with a receivable limit, and the cash subject.
    void beforeStart() override
    {
        Exec(Db, QStringLiteral("insert or replace into store (id, name) values (1, '门店')"));
        Exec(Db, QStringLiteral("insert into goods (id, name, class, jhprice) values (1, '护理液', '/护理产品', 4)"));
        Exec(Db, QStringLiteral("insert into storegoods (id, storeid, goodsid, kcnumber, kcmoney) values (1, 1, 1, 10, 50)"));
        Exec(Db, QStringLiteral("insert into customer (id, name, class, ysmoney, ysuplimit) values (1, '张三', '/零售客户', 80, 100)"));
        // The stored values for these four tables are set to 1, matching the single rows inserted
        // into each.
        Exec(Db, QStringLiteral("update systemset set f_value='1' where mkey='标识' and name in ('store','goods','storegoods','customer')"));
        m_cash = One(Db, QStringLiteral("select id from subject where name='现金'")).toLongLong();
    }
    // A retail sale of goods 1 from store 1 to customer 1, paid from the cash subject. The
    // maincheck and detailcheck values are raised to the new id.
    qint64 AddSale(qint64 id, double cj, double sf, double number, double je)
    {
        Exec(Db, QStringLiteral("insert into maincheck (id, djtype, rq, ifcheck, ifrollback, chstoreid, customerid, cjmoney, sfmoney, subjectid) "
                                "values (?, '零售单', '2024-03-01', 'false', 'false', 1, 1, ?, ?, ?)"),
            { id, cj, sf, m_cash });
        Exec(Db, QStringLiteral("insert into detailcheck (id, checkid, goodsid, number, je, zk) values (?, ?, 1, ?, ?, 1)"),
            { id, id, number, je });
        Exec(Db, QStringLiteral("update systemset set f_value=? where mkey='标识' and name in ('maincheck','detailcheck')"), { id });
        return id;
    }
    qint64 m_cash = 0;
};

} // namespace

TEST_F(PostingOverWire, SaleAnswersItsQuestionsAndPosts)
{
    auto client = Connect();
    ASSERT_EQ(client->call(QStringLiteral("setparam"), { QStringLiteral("超级用户|2024-03-01") }), QStringLiteral("deroziv|默认帐套"));
    // The sale is 30 with nothing paid, so the receivable goes from 80 to 110, past the limit of
    // 100.
    const qint64 sale = AddSale(1, 30, 0, 2, 30);
    const QStringList call { QStringLiteral("零售单"), QString::number(sale), QStringLiteral("审核"), QString() };
    // An empty fourth argument answers no question, so the first audit stops at the opening
    // question and posts nothing.
    EXPECT_EQ(client->call(QStringLiteral("shcheck"), call),
        QStringLiteral("本单据审核后，就意味着您已经进入了正轨，当前日期：【2024-03-01】将作为开帐日期，以后单据的日期必须大于开帐日期，是否真的审核？"));
    QStringList confirmed = call;
    confirmed[3] = QStringLiteral("yes");
    // "yes" passes the opening question and the receivable limit question.
    EXPECT_EQ(client->call(QStringLiteral("shcheck"), confirmed), QStringLiteral("true"));
    // The audit took 2 units from 10. The month row opens on the date given to setparam.
    EXPECT_EQ(One(Db, QStringLiteral("select kcnumber from storegoods where id=1")).toDouble(), 8);
    EXPECT_EQ(One(Db, QStringLiteral("select ysmoney from customer where id=1")).toDouble(), 110);
    EXPECT_EQ(One(Db, QStringLiteral("select count(*) from monthtable where yf='本月' and qsdate='2024-03-01'")).toLongLong(), 1);

    // Past the stage the limit question comes on its own.
    const qint64 next = AddSale(2, 10, 0, 1, 10);
    EXPECT_EQ(client->call(QStringLiteral("shcheck"), { QStringLiteral("零售单"), QString::number(next), QStringLiteral("审核"), QString() }),
        QStringLiteral("张三的应收款已经超过其应收上限，是否继续发货？"));
    EXPECT_EQ(One(Db, QStringLiteral("select ifcheck from maincheck where id=?"), { next }).toString(), QStringLiteral("false"));

    EXPECT_EQ(client->call(QStringLiteral("shcheck"), { QStringLiteral("零售单"), QString::number(sale), QStringLiteral("反冲"), QString() }),
        QStringLiteral("true"));
    // Reversing the first sale returns its 2 units to the store.
    EXPECT_EQ(One(Db, QStringLiteral("select kcnumber from storegoods where id=1")).toDouble(), 10);
    // A non-numeric id gets the general failure reply.
    EXPECT_EQ(client->call(QStringLiteral("shcheck"), { QStringLiteral("零售单"), QStringLiteral("abc"), QStringLiteral("审核"), QString() }),
        QStringLiteral("操作失败。"));
}

TEST_F(PostingOverWire, TwoClientsAuditingOneDocumentPostItOnce)
{
    // With this setting false, the opening question is not asked. The sale is fully paid (10 of
    // 10), so the limit is not exceeded and an empty fourth argument can post.
    Exec(Db, QStringLiteral("update systemset set f_value='false' where mkey='期初建帐'"));
    const qint64 sale = AddSale(1, 10, 10, 1, 10);
    const QStringList call { QStringLiteral("零售单"), QString::number(sale), QStringLiteral("审核"), QString() };
    QString replies[2];
    QSemaphore ready, go;
    // Each client thread logs in and then waits. The second function waits until both are ready
    // and releases them together, so the two audits race.
    RunOnThreads(
        2,
        [&](int i) {
            auto client = Connect();
            client->call(QStringLiteral("setparam"), { QStringLiteral("超级用户|2024-03-01") });
            ready.release();
            go.acquire();
            replies[i] = client->call(QStringLiteral("shcheck"), call);
        },
        [&] {
            ready.acquire(2);
            go.release(2);
        });
    QStringList sorted { replies[0], replies[1] };
    sorted.sort();
    // One posts; the other finds it audited (before or inside its transaction).
    EXPECT_EQ(sorted.count(QStringLiteral("true")), 1) << sorted.join(" / ").toStdString();
    // Stock fell by exactly one unit and only one set of subchange rows exists, so the sale was
    // posted once.
    EXPECT_EQ(One(Db, QStringLiteral("select kcnumber from storegoods where id=1")).toDouble(), 9);
    EXPECT_EQ(One(Db, QStringLiteral("select count(*) from subchange")).toLongLong(), 4);
}
