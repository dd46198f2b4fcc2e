// The record writers through a real server: calls over TCP on the client's
// own session, and two clients saving at once.
#include "serverfixture.h"
#include "threadrun.h"

namespace {

const QString kDb = QStringLiteral("deroziv");

class WritersOverWireTest : public ServerFixture {
protected:
    void beforeStart() override
    {
        QString error;
        ASSERT_TRUE(EnsureServerSetDb(&error)) << error.toStdString();
        // EnsureServerSetDb must succeed before the goods row goes in, and its error text is shown
        // if it fails.
        Exec(kDb, QStringLiteral("insert into goods (id, name) values (1, '镜架')")); // the goods the sale's line names
    }
};

TEST_F(WritersOverWireTest, RetailSaleAndCardOverTheWire)
{
    auto client = LoggedIn();
    // The header and line fields are name=^=value pairs joined by |^|, and an empty key means a
    // new sale. With customerid and subjectid both 0, the assertions below expect the saved sale
    // to point at a customer named by khname and at the 现金 subject.
    const QString id = client->call(QStringLiteral("writecheckinfo"),
                                    { QStringLiteral("零售单录入"), QStringLiteral("添加"), QString(),
                                      QStringLiteral("customerid=^=0|^|khname=^=张三|^|ifcheck=^=false|^|sfmoney=^=100|^|subjectid=^=0"),
                                      QStringLiteral("goodsid=^=1|^|number=^=1|^|je=^=100"), QStringLiteral("true"), QStringLiteral("true") });
    // writecheckinfo answers the new id on success and the text false when it refuses.
    ASSERT_NE(id, QStringLiteral("false"));
    EXPECT_EQ(One(kDb, QStringLiteral("select count(*) from detailcheck where checkid=?"), { id }).toLongLong(), 1);
    EXPECT_EQ(One(kDb, QStringLiteral("select c.name from maincheck m join customer c on c.id=m.customerid where m.id=?"), { id }).toString(),
              QStringLiteral("张三"));
    EXPECT_EQ(One(kDb, QStringLiteral("select s.name from maincheck m join subject s on s.id=m.subjectid where m.id=?"), { id }).toString(),
              QStringLiteral("现金"));
    // A delete names the sale by the id just returned and sends empty header and lines.
    EXPECT_EQ(client->call(QStringLiteral("writecheckinfo"), { QStringLiteral("零售单录入"), QStringLiteral("删除"), id, QString(), QString(),
                                                               QStringLiteral("false"), QStringLiteral("false") }),
              QStringLiteral("true"));

    // The card starts with a balance of 10 in ljmoney.
    Exec(kDb, QStringLiteral("insert into card (id, number, ljmoney) values (990001, 'K1', 10)"));
    // Spending 25 from a balance of 10 is refused with a message and leaves 10, while spending
    // exactly 10 is accepted and leaves 0.
    EXPECT_EQ(client->call(QStringLiteral("cardinout"), { QStringLiteral("消费|K1|25|") }), QStringLiteral("此储值卡的余额不足，不能进行此次消费。"));
    EXPECT_EQ(One(kDb, QStringLiteral("select ljmoney from card where id=990001")).toDouble(), 10);
    EXPECT_EQ(client->call(QStringLiteral("cardinout"), { QStringLiteral("消费|K1|10|") }), QStringLiteral("true"));
    EXPECT_EQ(One(kDb, QStringLiteral("select ljmoney from card where id=990001")).toDouble(), 0);
    // Passing the same user name as both arguments to copyqx answers false.
    EXPECT_EQ(client->call(QStringLiteral("copyqx"), { QStringLiteral("超级用户"), QStringLiteral("超级用户") }), QStringLiteral("false"));
}

TEST_F(WritersOverWireTest, LostCountersDoNotGiveIdsThatAreTaken)
{
    // The counter of systemset itself and that of customers deleted.
    Exec(kDb, QStringLiteral("insert into customer (id, number, name) values (7, 'PF000007', '老客户')"));
    // With both counter rows gone, the ids still skip those already taken: customer 7 exists, so
    // the two adds below answer 8 and then 9.
    Exec(kDb, QStringLiteral("delete from systemset where mkey='标识' and name in ('systemset', 'customer')"));
    // The recreated counter rows take the next systemset ids, top + 1 for systemset and top + 2
    // for customer.
    const qint64 top = One(kDb, QStringLiteral("select max(id) from systemset")).toLongLong();
    auto client = LoggedIn();
    for (const char* expected : { "8", "9" })
        EXPECT_EQ(client->call(QStringLiteral("writeBaseinfo"), { QStringLiteral("批发客户录入"), QStringLiteral("添加"), QString(),
                                                                  QStringLiteral("name=^=新客户"), QStringLiteral("true") }),
                  QLatin1String(expected));
    // For top = 50 the expected text is 51:systemset=52,52:customer=9, since the systemset counter
    // ends at the id of the last systemset row it gave.
    EXPECT_EQ(One(kDb, QStringLiteral("select group_concat(id || ':' || name || '=' || f_value) from (select * from systemset where mkey='标识' "
                                      "and name in ('systemset', 'customer') order by id)"))
                  .toString(),
              QStringLiteral("%1:systemset=%2,%2:customer=9").arg(top + 1).arg(top + 2));
}

TEST_F(WritersOverWireTest, TwoClientsSavingAtOnceGetDistinctIds)
{
    // 15 saves per client, so 30 in all.
    constexpr int kSaves = 15;
    QStringList answers[2];
    // Each thread logs in its own client and appends only to answers[t], so the two lists are
    // never written by the same thread.
    RunOnThreads(2, [this, &answers](int t) {
        auto client = LoggedIn();
        for (int i = 0; i < kSaves; ++i)
            answers[t] << client->call(QStringLiteral("writeBaseinfo"), { QStringLiteral("批发客户录入"), QStringLiteral("添加"), QString(),
                                                                       QStringLiteral("name=^=客户%1-%2").arg(t).arg(i), QStringLiteral("true") });
    });
    // All 30 answers must be ids and none may repeat.
    ExpectDistinctIds({ answers[0], answers[1] }, 2 * kSaves);
    // The automatic customer numbers must also come out as 30 distinct values.
    EXPECT_EQ(One(kDb, QStringLiteral("select count(distinct number) from customer")).toLongLong(), 2 * kSaves);
}

} // namespace
