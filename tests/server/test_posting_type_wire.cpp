// shcheck over the wire with a document type that is not the stored one, or
// that no block posts: refused, and nothing of the books moves.
#include "salesclerk.h"
#include "serverfixture.h"

#include <QSqlRecord>

namespace {

const QString Db = QStringLiteral("deroziv");
const QString FailedReply = QStringLiteral("操作失败。");

class PostingTypeOverWire : public ServerFixture {
protected:
    // The shop of the sales tests and a supplier; a saved purchase, a saved
    // retail sale, an audited purchase and a saved purchase order.
    void beforeStart() override
    {
        for (const QString& sql : SalesShopSql())
            Exec(Db, sql);
        // Supplier id 1 is the customerid of both purchases and the order.
        Exec(Db, QStringLiteral("insert into customer (id, name, class) values (1, '供货商甲', '/供货商')"));
        const QVariant cash = One(Db, QStringLiteral("select id from subject where name='现金'"));
        // Documents 1 and 3 are identical purchases. The test audits 3 first, so 1 stays saved and
        // 3 stands as audited.
        AddDoc(1, QStringLiteral("进货单"), QStringLiteral("jhstoreid, customerid"), QStringLiteral("1, 1"), cash);
        // The "?" in the values makes AddDoc bind the cash subject id as subjectid.
        AddDoc(2, QStringLiteral("零售单"), QStringLiteral("chstoreid, subjectid, sfmoney"), QStringLiteral("1, ?, 6"), cash);
        AddDoc(3, QStringLiteral("进货单"), QStringLiteral("jhstoreid, customerid"), QStringLiteral("1, 1"), cash);
        AddDoc(4, QStringLiteral("进货订单"), QStringLiteral("customerid"), QStringLiteral("1"), cash);
        // The stored value for maincheck and detailcheck is set to 4, matching the four drafts,
        // and customer's to 1, matching the one supplier.
        Exec(Db, QStringLiteral("update systemset set f_value='4' where mkey='标识' and name in ('maincheck','detailcheck')"));
        Exec(Db, QStringLiteral("update systemset set f_value='1' where mkey='标识' and name='customer'"));
    }

    // A draft of one line: 2 units for 6.
    static void AddDoc(int id, const QString& type, const QString& columns, const QString& values, const QVariant& cash)
    {
        // id and type fill the first two placeholders. Cash is bound only when the caller's values
        // hold a third one.
        QVariantList binds { id, type };
        if (values.contains('?'))
            binds << cash;
        Exec(Db, QStringLiteral("insert into maincheck (id, djtype, rq, ifcheck, ifrollback, cjmoney, %1) "
                                "values (?, ?, '2024-03-01', 'false', 'false', 6, %2)").arg(columns, values),
            binds);
        // Every draft gets one detail line with the same id as its header: goods 1, 2 units at 3,
        // amount 6.
        Exec(Db, QStringLiteral("insert into detailcheck (id, checkid, goodsid, number, price, je, zk) values (?, ?, 1, 2, 3, 6, 1)"),
            { id, id });
    }

    // Everything posting moves.
    static QStringList Books()
    {
        QStringList out;
        Direct(Db, [&](QSqlDatabase& d) {
            for (const char* sql : { "select id, kcnumber, kcmoney from storegoods order by id",
                     "select id, ysmoney, yfmoney from customer order by id",
                     "select id, ljmoney, bymoney from subject order by id",
                     "select * from subchange order by id",
                     "select id, djtype, ifcheck, ifrollback, runner, increase, decrease from maincheck order by id",
                     "select id, cknumber, ckmoney, ml from detailcheck order by id" }) {
                QSqlQuery q(d);
                EXPECT_TRUE(q.exec(QString::fromLatin1(sql))) << sql;
                while (q.next()) {
                    QStringList cells;
                    // All selected columns are joined with "|". Each row then compares as a single
                    // string, and "select *" on subchange still covers every column.
                    for (int i = 0; i < q.record().count(); ++i)
                        cells << q.value(i).toString();
                    out << cells.join('|');
                }
            }
        });
        return out;
    }
};

} // namespace

TEST_F(PostingTypeOverWire, AnotherTypeIsRefusedAndNothingMoves)
{
    auto client = Connect();
    ASSERT_EQ(client->call(QStringLiteral("setparam"), { QStringLiteral("超级用户|2024-03-01") }), QStringLiteral("deroziv|默认帐套"));
    // The fourth argument "yes" answers any question in advance. A refusal therefore cannot be a
    // question waiting for confirmation.
    const auto shcheck = [&](const QString& type, int id, const QString& action) {
        return client->call(QStringLiteral("shcheck"), { type, QString::number(id), action, QStringLiteral("yes") });
    };
    // This puts document 3 in the audited state that the reversal cases need.
    ASSERT_EQ(shcheck(QStringLiteral("进货单"), 3, QStringLiteral("审核")), QStringLiteral("true"));

    struct Case {
        const char* what;
        QString type;
        int id;
        QString action;
        QString reply;
    } cases[] = {
        { "a saved purchase audited as a retail sale", QStringLiteral("零售单"), 1, QStringLiteral("审核"), FailedReply },
        { "a saved purchase audited as a wholesale sale", QStringLiteral("批发单"), 1, QStringLiteral("审核"), FailedReply },
        { "a saved purchase audited as a purchase return", QStringLiteral("进货退货单"), 1, QStringLiteral("审核"), FailedReply },
        { "a saved retail sale audited as a purchase", QStringLiteral("进货单"), 2, QStringLiteral("审核"), FailedReply },
        { "a saved retail sale audited as a wholesale sale", QStringLiteral("批发单"), 2, QStringLiteral("审核"), FailedReply },
        { "an audited purchase reversed as a retail sale", QStringLiteral("零售单"), 3, QStringLiteral("反冲"), FailedReply },
        { "an audited purchase reversed as a transfer", QStringLiteral("同价调拨单"), 3, QStringLiteral("反冲"), FailedReply },
        { "a purchase order, which no block posts", QStringLiteral("进货订单"), 4, QStringLiteral("审核"), QStringLiteral("false") },
        { "a type no block posts, on a purchase", QStringLiteral("不存在的单"), 1, QStringLiteral("审核"), QStringLiteral("false") },
        { "an action that does not exist", QStringLiteral("进货单"), 1, QStringLiteral("删除"), QStringLiteral("false") },
    };
    // The books are read once, and every case must leave them exactly as they were.
    const QStringList before = Books();
    for (const Case& c : cases) {
        EXPECT_EQ(shcheck(c.type, c.id, c.action), c.reply) << c.what;
        EXPECT_EQ(Books(), before) << c.what;
    }

    // Under their own types the same documents post.
    EXPECT_EQ(shcheck(QStringLiteral("进货单"), 1, QStringLiteral("审核")), QStringLiteral("true"));
    EXPECT_EQ(shcheck(QStringLiteral("零售单"), 2, QStringLiteral("审核")), QStringLiteral("true"));
    EXPECT_EQ(shcheck(QStringLiteral("进货单"), 3, QStringLiteral("反冲")), QStringLiteral("true"));
    // After these postings, the stock row of goods 1 must hold the value shown.
    EXPECT_EQ(One(Db, QStringLiteral("select kcnumber from storegoods where id=1")).toDouble(), 100000);
}
