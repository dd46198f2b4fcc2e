// The settings a sale reads are kept between calls; a setting changed in any
// of the ways a shop changes one counts from the next sale: a statement the
// client sends, the rows the settings window saves, a connection of the
// server's own. Taking ids (the counters share the settings' table) keeps
// them. The books hold after every sale.
#include "bookinvariants.h"
#include "documentwirefixture.h"

#include "wire.h"

namespace {

const QString Db = QStringLiteral("deroziv");

using docwire::G;

class SettingsKeptOverWire : public DocumentWireFixture {
protected:
    // Past the opening stage; store 1 has a row of the care product, and a
    // supplier (3) is there to buy it from.
    void beforeStart() override
    {
        ASSERT_NO_FATAL_FAILURE(SeedCareProduct(Db, 0, 0));
        Exec(Db, QStringLiteral("update systemset set f_value='1' where mkey='标识' and name in ('goods','storegoods')"));
        Exec(Db, QStringLiteral("update systemset set f_value='false' where mkey='其它配置' and name='允许负库存'"));
    }

    // A retail sale of 3 (one more than the store holds), saved as the
    // sales window saves it and audited; answers the audit's reply.
    static QString SellThree(WireClient& client)
    {
        const qint64 id = Store(QStringLiteral("零售单"),
            { { "chstoreid", "1" }, { "cjmoney", "30" }, { "sfmoney", "30" }, { "subjectid", "1" } }, { G("1", 3, 30) });
        return client.call(QStringLiteral("shcheck"), { QStringLiteral("零售单"), QString::number(id), QStringLiteral("审核"), QStringLiteral("yes") });
    }
    static QStringList Faults()
    {
        QStringList faults;
        Direct(Db, [&](QSqlDatabase& d) {
            faults = books::SubjectFaults(d) + books::BalanceFaults(d);
            faults += books::StockSubjectFaults(d);
        });
        return faults;
    }
    static double Stock() { return One(Db, QStringLiteral("select kcnumber from storegoods where id=1")).toDouble(); }
    static qint64 SettingId()
    {
        return One(Db, QStringLiteral("select id from systemset where mkey='其它配置' and name='允许负库存'")).toLongLong();
    }
};

} // namespace

TEST_F(SettingsKeptOverWire, ASettingChangedCountsFromTheNextSale)
{
    auto client = LoggedIn();
    // Store 1 buys 2 care products for 8, in cash.
    const QString bought = Save(*client, QStringLiteral("进货单"),
        { { "jhstoreid", "1" }, { "customerid", "3" }, { "cjmoney", "8" }, { "sfmoney", "8" }, { "subjectid", "1" } }, { G("1", 2, 8) });
    ASSERT_EQ(client->call(QStringLiteral("shcheck"), { QStringLiteral("进货单"), bought, QStringLiteral("审核"), QStringLiteral("yes") }),
        QStringLiteral("true"));
    ASSERT_EQ(Faults(), QStringList());
    const QString refused = QStringLiteral("|此操作后【护理液】将会出现负库存，请先审核别的单据。");
    const qint64 settingId = SettingId();
    ASSERT_GT(settingId, 0);

    const struct {
        const char* how;
        std::function<void(const QString& value)> set;
    } ways[] = {
        { "the settings call",
            [&](const QString& value) {
                EXPECT_EQ(client->call(QStringLiteral("writeinfo"),
                              { QStringLiteral("系统配置信息录入"), QString(), QStringLiteral("其它配置|允许负库存|") + value }),
                    QStringLiteral("true"));
            } },
        { "a connection of the server's own",
            [&](const QString& value) { Exec(Db, QStringLiteral("update systemset set f_value=? where id=?"), { value, settingId }); } },
    };
    double stock = 2;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        // Kept off: a sale short of stock is refused, twice, and the ids
        // the sales before took leave it so. Each way finds the store
        // further below 0.
        ASSERT_EQ(SellThree(*client), refused);
        ASSERT_EQ(SellThree(*client), refused);
        EXPECT_EQ(Faults(), QStringList());

        way.set(QStringLiteral("true"));
        EXPECT_EQ(SellThree(*client), QStringLiteral("true"));
        EXPECT_EQ(SellThree(*client), QStringLiteral("true"));
        stock -= 6;
        EXPECT_EQ(Stock(), stock);
        EXPECT_EQ(Faults(), QStringList());

        way.set(QStringLiteral("false"));
        EXPECT_EQ(SellThree(*client), refused);
        EXPECT_EQ(Stock(), stock);
        EXPECT_EQ(Faults(), QStringList());
    }
}
