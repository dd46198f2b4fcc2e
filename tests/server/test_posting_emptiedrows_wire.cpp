// A stock row of no goods holds no value: with negative stock allowed, a
// receipt that brings a row back to 0 pieces gives what the row still held
// to the cost of sales (销售成本), in the audit's journal; the reversal keeps
// it there under its red-letter copy. The books hold after every step.
#include "shopwirefixture.h"

namespace {

class EmptiedRowsOverWire : public ShopOverWire {
protected:
    void beforeStart() override
    {
        ShopOverWire::beforeStart();
        Exec(Db, QStringLiteral("update systemset set f_value='true' where mkey='其它配置' and name='允许负库存'"));
    }
    static QString Stock() { return Row(QStringLiteral("select kcnumber, kcmoney from storegoods where id=1")); }
    static QString Subject(const QString& name) { return Row(QStringLiteral("select ljmoney from subject where name=?"), { name }); }
    qint64 Sold(double number)
    {
        const QString deal = QString::number(number * 50);
        const qint64 sale = Saved(QStringLiteral("零售单"),
            { { "chstoreid", "1" }, { "cjmoney", deal }, { "sfmoney", deal }, { "subjectid", "1" } }, { G(1, number, 50) });
        EXPECT_EQ(Post(QStringLiteral("零售单"), sale), QStringLiteral("true"));
        return sale;
    }
    qint64 Bought(double number, double price)
    {
        const QString deal = QString::number(number * price);
        const qint64 purchase = Saved(QStringLiteral("进货单"),
            { { "jhstoreid", "1" }, { "customerid", "3" }, { "cjmoney", deal }, { "sfmoney", "0" } }, { G(1, number, price) });
        EXPECT_EQ(Post(QStringLiteral("进货单"), purchase), QStringLiteral("true"));
        return purchase;
    }
};

} // namespace

TEST_F(EmptiedRowsOverWire, AReceiptThatEmptiesARowGivesItsValueToTheCostOfSales)
{
    Sold(14); // 10 @ 30 less 14: −4 pieces worth −120
    ASSERT_EQ(Stock(), QStringLiteral("-4/-120"));
    const QString costBefore = Subject(QStringLiteral("销售成本"));

    Bought(4, 40); // 160 into −120: the 40 left is cost, not stock
    EXPECT_EQ(Stock(), QStringLiteral("0/0"));
    EXPECT_EQ(Subject(QStringLiteral("销售成本")).toDouble(), costBefore.toDouble() + 40);
    EXPECT_EQ(Faults(), QStringList());

    Sold(1);        // at the last purchase price: −1 worth −40
    ASSERT_EQ(Stock(), QStringLiteral("-1/-40"));
    const qint64 last = Bought(1, 10); // 10 into −40: −30 back from cost
    EXPECT_EQ(Stock(), QStringLiteral("0/0"));
    EXPECT_EQ(Subject(QStringLiteral("销售成本")).toDouble(), costBefore.toDouble() + 40 + 40 - 30);
    EXPECT_EQ(Faults(), QStringList());

    // Reversed, the purchase takes its piece out at its own value; what the
    // audit gave to the cost of sales stays booked.
    EXPECT_EQ(Post(QStringLiteral("进货单"), last, QStringLiteral("反冲")), QStringLiteral("true"));
    EXPECT_EQ(Stock(), QStringLiteral("-1/-10"));
    EXPECT_EQ(Faults(), QStringList());

    // A sale reversed back to 0 pieces empties the row the same way.
    const qint64 sale = Sold(1); // −2 worth −20
    ASSERT_EQ(Stock(), QStringLiteral("-2/-20"));
    Bought(2, 15);               // 0 pieces: 10 to cost
    EXPECT_EQ(Stock(), QStringLiteral("0/0"));
    EXPECT_EQ(Post(QStringLiteral("零售单"), sale, QStringLiteral("反冲")), QStringLiteral("true"));
    EXPECT_EQ(Stock(), QStringLiteral("1/10"));
    EXPECT_EQ(Faults(), QStringList());
}
