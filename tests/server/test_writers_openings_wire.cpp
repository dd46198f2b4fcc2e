// Openings corrected after business: a counterpart's opening goes by the
// root of its class, whatever its sub-class is called; a corrected opening
// stock may not take the row below zero (negative stock off) nor leave value
// on a row of no goods, and the refusal names the goods, the store and the
// figure. The books hold after every step.
#include "shopwirefixture.h"

namespace {

class OpeningsOverWire : public ShopOverWire {
protected:
    // An opening corrected as after a year end: the set is back in the
    // opening stage with the new year's documents standing.
    QString Opening(const QString& wname, qint64 key, const QString& pstring)
    {
        Exec(Db, QStringLiteral("update systemset set f_value='true' where mkey='期初建帐'"));
        const QString reply = Call(QStringLiteral("writebegininfo"), { wname, QStringLiteral("修改"), QString::number(key), QString(), pstring });
        Exec(Db, QStringLiteral("update systemset set f_value='false' where mkey='期初建帐'"));
        return reply;
    }
    void Sell(double number)
    {
        const QString deal = QString::number(number * 50);
        const qint64 sale = Saved(QStringLiteral("零售单"),
            { { "chstoreid", "1" }, { "cjmoney", deal }, { "sfmoney", deal }, { "subjectid", "1" } }, { G(1, number, 50) });
        ASSERT_EQ(Post(QStringLiteral("零售单"), sale), QStringLiteral("true"));
    }
};

} // namespace

TEST_F(OpeningsOverWire, ACounterpartsOpeningGoesByTheRootOfItsClass)
{
    Exec(Db, QStringLiteral("insert into customer (id, number, name, class) values (11, 'S11', '大供货商', '/供货商/大客户'), "
                            "(12, 'R12', '员工客户', '/零售客户/供货商员工')"));
    EXPECT_EQ(Opening(QStringLiteral("期初应收应付款录入"), 11, QStringLiteral("0|60")), QStringLiteral("true"));
    EXPECT_EQ(Opening(QStringLiteral("期初应收应付款录入"), 12, QStringLiteral("60|0")), QStringLiteral("true"));
    EXPECT_EQ(Row(QStringLiteral("select qcysmoney, qcyfmoney, ysmoney, yfmoney from customer where id in (11, 12) order by id")),
        QStringLiteral("0/60/0/60 60/0/60/0"));
    EXPECT_EQ(Row(QStringLiteral("select qcmoney from subject where name in ('应收款', '应付款') order by name")), QStringLiteral("60 60"));
    EXPECT_EQ(Faults(), QStringList());
}

TEST_F(OpeningsOverWire, AnOpeningCorrectedAfterSalesKeepsTheStockWhole)
{
    const QString where = QStringLiteral("【镜架A】在【") + Row(QStringLiteral("select name from store where id=1")) + QStringLiteral("】");
    Sell(8); // 10 @ 30 opening: 2 left worth 60
    const QStringList before = Books();
    EXPECT_EQ(Opening(QStringLiteral("期初库存商品录入"), 1, QStringLiteral("5|30|false")),
        where + QStringLiteral("的期初库存这样修改后，库存数量将为【-3】，不允许负库存，不能修改。"));
    EXPECT_EQ(Books(), before);

    Sell(2); // none left
    EXPECT_EQ(Opening(QStringLiteral("期初库存商品录入"), 1, QStringLiteral("10|40|false")),
        where + QStringLiteral("的期初库存这样修改后，库存数量为【0】而库存金额为【100】，不能修改。"));
    EXPECT_EQ(Row(QStringLiteral("select qckcnumber, qckcmoney, kcnumber, kcmoney from storegoods where id=1")), QStringLiteral("10/300/0/0"));

    // A correction that leaves goods on the shelf is taken.
    EXPECT_EQ(Opening(QStringLiteral("期初库存商品录入"), 1, QStringLiteral("12|30|false")), QStringLiteral("true"));
    EXPECT_EQ(Row(QStringLiteral("select kcnumber, kcmoney from storegoods where id=1")), QStringLiteral("2/60"));
    EXPECT_EQ(Faults(), QStringList());
}
