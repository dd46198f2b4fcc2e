// The year end over the wire with documents dated after it, audited ahead:
// they stay with their journal, the year opens at the balances of its last
// day, and the books hold after the close and after the kept documents are
// reversed.
#include "shopwirefixture.h"

namespace {

class YearEndKeepsLaterDocuments : public ShopOverWire {
protected:
    // Debit-natured balances less credit-natured ones, of a column.
    static QString TrialBalance(const QString& column)
    {
        return Row(QStringLiteral("select round(total(case when class like '/资产类%' or class like '/费用成本类%' then %1 else -%1 end), 2) "
                                  "from subject")
                       .arg(column));
    }
};

} // namespace

TEST_F(YearEndKeepsLaterDocuments, TheYearClosesWithItsOwnDocumentsAndKeepsTheLaterOnes)
{
    // Within the year (to 2024-03-01, the business date): 2 frames to W on credit.
    const qint64 within = Saved(QStringLiteral("批发单"), { { "chstoreid", "1" }, { "customerid", "1" }, { "cjmoney", "80" }, { "sfmoney", "0" } },
        { G(1, 2, 40) });
    ASSERT_EQ(Post(QStringLiteral("批发单"), within), QStringLiteral("true"));
    // After it: 4 frames from SUP at 32 on credit, 3 frames to W for 120 with 20 paid.
    const qint64 bought = Saved(QStringLiteral("进货单"),
        { { "rq", "2024-03-05" }, { "jhstoreid", "1" }, { "customerid", "3" }, { "cjmoney", "128" }, { "sfmoney", "0" } }, { G(1, 4, 32) });
    ASSERT_EQ(Post(QStringLiteral("进货单"), bought), QStringLiteral("true"));
    const qint64 sold = Saved(QStringLiteral("批发单"),
        { { "rq", "2024-03-06" }, { "chstoreid", "1" }, { "customerid", "1" }, { "cjmoney", "120" }, { "sfmoney", "20" }, { "subjectid", "1" } },
        { G(1, 3, 40) });
    ASSERT_EQ(Post(QStringLiteral("批发单"), sold), QStringLiteral("true"));
    ASSERT_EQ(Faults(), QStringList());
    const QString trial = TrialBalance(QStringLiteral("ljmoney"));
    const QString stock = Row(QStringLiteral("select kcnumber, round(kcmoney, 2) from storegoods where goodsid=1"));
    const QString journal = Journal(sold);

    ASSERT_EQ(Call(QStringLiteral("njc"), {}), QStringLiteral("年结存完成，现在系统进入期初建帐阶段。"));

    // The sale within the year is still owed: it stays, as an open item of
    // W's balance, moving nothing any more.
    EXPECT_EQ(Row(QStringLiteral("select cjmoney - skje, increase, decrease from maincheck where id=?"), { within }), QStringLiteral("80/0/0"));
    EXPECT_EQ(Row(QStringLiteral("select id from maincheck order by id")), QStringLiteral("%1 %2 %3").arg(within).arg(bought).arg(sold));
    EXPECT_EQ(Journal(sold), journal) << "the later documents keep their journal";
    // The year opens at its last day: 8 frames worth 240, W owing 80, SUP owed nothing.
    EXPECT_EQ(Row(QStringLiteral("select qckcnumber, round(qckcmoney, 2), kcnumber, round(kcmoney, 2) from storegoods where goodsid=1")),
        QStringLiteral("8/240/") + stock);
    EXPECT_EQ(Row(QStringLiteral("select qcysmoney, ysmoney from customer where id=1")), QStringLiteral("80/180"));
    EXPECT_EQ(Row(QStringLiteral("select qcyfmoney, yfmoney from customer where id=3")), QStringLiteral("0/128"));
    // The year's result went into 期初资本; the later sale's stays the new year's.
    EXPECT_EQ(Row(QStringLiteral("select qcmoney, ljmoney from subject where name='销售收入'")), QStringLiteral("0/120"));
    EXPECT_EQ(TrialBalance(QStringLiteral("ljmoney")), trial);
    EXPECT_EQ(TrialBalance(QStringLiteral("qcmoney")), QStringLiteral("0"));
    EXPECT_EQ(Faults(), QStringList());

    // The kept documents reverse exactly to the openings.
    ASSERT_EQ(Post(QStringLiteral("批发单"), sold, QStringLiteral("反冲")), QStringLiteral("true"));
    ASSERT_EQ(Post(QStringLiteral("进货单"), bought, QStringLiteral("反冲")), QStringLiteral("true"));
    EXPECT_EQ(Row(QStringLiteral("select qckcnumber - kcnumber, round(qckcmoney - kcmoney, 2) from storegoods where goodsid=1")), QStringLiteral("0/0"));
    EXPECT_EQ(Row(QStringLiteral("select qcysmoney - ysmoney, qcyfmoney - yfmoney from customer where id in (1, 3) order by id")),
        QStringLiteral("0/0 0/0"));
    EXPECT_EQ(Row(QStringLiteral("select count(*) from subject where round(ljmoney - qcmoney, 2)<>0")), QStringLiteral("0"));
    EXPECT_EQ(Faults(), QStringList());
}

// Goods lent within the year and after it: the year opens with what was out
// at its last day, and the later loan's reversal leaves exactly that.
TEST_F(YearEndKeepsLaterDocuments, GoodsLentAfterTheYearEndAreTheNewYears)
{
    const qint64 within = Saved(QStringLiteral("借出单"), { { "chstoreid", "1" }, { "customerid", "1" } }, { G(1, 1, 0) });
    ASSERT_EQ(Post(QStringLiteral("借出单"), within), QStringLiteral("true"));
    const qint64 later = Saved(QStringLiteral("借出单"), { { "rq", "2024-03-05" }, { "chstoreid", "1" }, { "customerid", "1" } }, { G(1, 2, 0) });
    ASSERT_EQ(Post(QStringLiteral("借出单"), later), QStringLiteral("true"));
    ASSERT_EQ(Faults(), QStringList());

    ASSERT_EQ(Call(QStringLiteral("njc"), {}), QStringLiteral("年结存完成，现在系统进入期初建帐阶段。"));
    EXPECT_EQ(Row(QStringLiteral("select qcjcnumber, qcjcmoney, jcnumber, jcmoney from goodsinout where customerid=1 and goodsid=1")),
        QStringLiteral("1/30/3/90"));
    EXPECT_EQ(Row(QStringLiteral("select qckcnumber, qckcmoney, kcnumber, kcmoney from storegoods where goodsid=1")), QStringLiteral("9/270/7/210"));
    EXPECT_EQ(Faults(), QStringList());
    ASSERT_EQ(Post(QStringLiteral("借出单"), later, QStringLiteral("反冲")), QStringLiteral("true"));
    EXPECT_EQ(Row(QStringLiteral("select jcnumber - qcjcnumber, jcmoney - qcjcmoney from goodsinout where customerid=1 and goodsid=1")),
        QStringLiteral("0/0"));
    EXPECT_EQ(Faults(), QStringList());
}
