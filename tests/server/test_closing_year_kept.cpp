// What the year end keeps stays usable and whole: the new year's first month
// starts the day after the closing day, so its kept documents can still be
// reversed and its drafts audited; card money spent on a draft, open orders
// and templates of the closed year survive it; a closing day before the open
// month is refused; points and the amount spent open at their value of the
// closing day. The books are read after every posting.
#include "shopwirefixture.h"

namespace {

const QString kYearClosed = QStringLiteral("年结存完成，现在系统进入期初建帐阶段。");

class YearEndKeeps : public ShopOverWire {
protected:
    qint64 CreditSale(const QString& rq, int customer, double amount)
    {
        return Saved(QStringLiteral("批发单"),
            { { "rq", rq }, { "chstoreid", "1" }, { "customerid", QString::number(customer) }, { "cjmoney", QString::number(amount) },
                { "sfmoney", "0" } },
            { G(1, 1, amount) });
    }
    // The open month's start.
    static QString MonthStart() { return Row(QStringLiteral("select group_concat(qsdate) from monthtable where yf='本月'")); }
};

} // namespace

// Documents dated 2024-03-05, the year closed at 2024-03-01 and a sale
// audited on 2024-03-08 first: the month is the one after the closing day,
// and the kept sale reverses, the kept draft audits.
TEST_F(YearEndKeeps, TheNewYearsFirstMonthStartsTheDayAfterTheClosingDay)
{
    const qint64 kept = CreditSale(QStringLiteral("2024-03-05"), 1, 40);
    ASSERT_EQ(Post(QStringLiteral("批发单"), kept), QStringLiteral("true"));
    const qint64 draft = CreditSale(QStringLiteral("2024-03-05"), 2, 30);
    ASSERT_EQ(Call(QStringLiteral("njc"), {}), kYearClosed);
    EXPECT_EQ(MonthStart(), QStringLiteral("2024-03-02"));
    EXPECT_EQ(Faults(), QStringList());

    m_client = LoggedIn(kTestUser, QStringLiteral("2024-03-08"));
    const qint64 first = CreditSale(QStringLiteral("2024-03-08"), 1, 35);
    ASSERT_EQ(Post(QStringLiteral("批发单"), first), QStringLiteral("true"));
    EXPECT_EQ(MonthStart(), QStringLiteral("2024-03-02")) << "the first audit opens no other month";
    EXPECT_EQ(Post(QStringLiteral("批发单"), kept, QStringLiteral("反冲")), QStringLiteral("true"));
    EXPECT_EQ(Faults(), QStringList());
    EXPECT_EQ(Post(QStringLiteral("批发单"), draft), QStringLiteral("true"));
    EXPECT_EQ(Balance(1), QStringLiteral("35/0"));
    EXPECT_EQ(Balance(2), QStringLiteral("30/0"));
    EXPECT_EQ(Faults(), QStringList());
}

// Of the closed year: a draft the customer paid 40 on from his card, an open
// order with a deposit and half delivered, a template. The year end keeps
// them with their figures; the card opens at what it held with the draft's
// spend on top, and deleting the draft gives the 40 back.
TEST_F(YearEndKeeps, CardMoneyOpenOrdersAndTemplatesSurviveTheYearEnd)
{
    Exec(Db, QStringLiteral("insert into card (id, number, customerid, ljmoney, qcmoney) values (1, 'K1', 5, 100, 100)"));
    ASSERT_EQ(Call(QStringLiteral("cardinout"), { QStringLiteral("checkid=-77|消费|K1|40|储值卡消费。") }), QStringLiteral("true"));
    const qint64 paid = Saved(QStringLiteral("零售单"),
        { { "chstoreid", "1" }, { "customerid", "5" }, { "cjmoney", "0" }, { "sfmoney", "0" }, { "cardmark", "-77" } }, { G(1, 1, 40) });
    ASSERT_EQ(Row(QStringLiteral("select ljmoney from card")), QStringLiteral("60"));

    const qint64 order = Saved(QStringLiteral("销售订单"), { { "chstoreid", "1" }, { "customerid", "1" }, { "cjmoney", "200" }, { "sfmoney", "50" } },
        { G(1, 4, 50) + Items { { "sfnumber", "2" } } });
    const qint64 delivery = Call(QStringLiteral("makexsd_checkinfo"), { QString::number(order) }).toLongLong();
    ASSERT_GT(delivery, 0);
    ASSERT_EQ(Post(QStringLiteral("批发单"), delivery), QStringLiteral("true"));
    ASSERT_EQ(Call(QStringLiteral("makemb_query"), { QString::number(delivery) }),
        QStringLiteral("当前单据的业务模板已经生成，您可以到业务模板里查看。"));
    const QString orderRows = Row(QStringLiteral("select m.djtype, m.cjmoney, m.sfmoney, d.number, d.sfnumberhj from maincheck m join detailcheck d "
                                                 "on d.checkid=m.id where m.id=? order by d.id"),
        { order });
    const QString templates = Row(QStringLiteral("select m.djtype, d.goodsid, d.number from maincheck m join detailcheck d on d.checkid=m.id "
                                                 "where m.djtype like '%模板' order by d.id"));
    ASSERT_EQ(orderRows, QStringLiteral("销售订单/200/50/4/2"));
    ASSERT_FALSE(templates.isEmpty());
    const qint64 gone = CreditSale(QStringLiteral("2024-03-01"), 2, 30); // a plain draft of the year

    ASSERT_EQ(Call(QStringLiteral("njc"), {}), kYearClosed);
    // The delivery is still owed: it stays as an open item of the balance.
    EXPECT_EQ(Row(QStringLiteral("select id from maincheck where id in (?, ?, ?, ?) order by id"), { paid, order, delivery, gone }),
        QStringLiteral("%1 %2 %3").arg(paid).arg(order).arg(delivery));
    EXPECT_EQ(Row(QStringLiteral("select count(*) from maincheck where id=? and skje<cjmoney"), { delivery }), QStringLiteral("1"));
    EXPECT_EQ(Row(QStringLiteral("select m.djtype, m.cjmoney, m.sfmoney, d.number, d.sfnumberhj from maincheck m join detailcheck d "
                                 "on d.checkid=m.id where m.id=? order by d.id"),
                  { order }),
        orderRows);
    EXPECT_EQ(Row(QStringLiteral("select m.djtype, d.goodsid, d.number from maincheck m join detailcheck d on d.checkid=m.id "
                                 "where m.djtype like '%模板' order by d.id")),
        templates);
    EXPECT_EQ(Row(QStringLiteral("select count(*) from detailcheck where checkid=?"), { paid }), QStringLiteral("1"));
    // The card: 100 at the opening, the draft's 40 on its journal.
    EXPECT_EQ(Row(QStringLiteral("select qcmoney, ljmoney, (select total(zjmoney)-total(jsmoney) from cardinout) from card")),
        QStringLiteral("100/60/-40"));
    EXPECT_EQ(Faults(), QStringList());

    EXPECT_TRUE(Call(QStringLiteral("writecheckinfo"),
                    { QStringLiteral("零售单录入"), QStringLiteral("删除"), QString::number(paid), QString(), QString(), QStringLiteral("false"),
                        QStringLiteral("false") })
                    .startsWith(QStringLiteral("true|")));
    EXPECT_EQ(Row(QStringLiteral("select qcmoney, ljmoney, (select total(zjmoney)-total(jsmoney) from cardinout) from card")),
        QStringLiteral("100/100/0"));
    EXPECT_EQ(Faults(), QStringList());
}

// January closed by the month close: a year end at a day before the open
// month is refused in the window's words, and the closed month stays.
TEST_F(YearEndKeeps, AClosingDayBeforeTheOpenMonthIsRefused)
{
    const qint64 sale = CreditSale(QStringLiteral("2024-03-05"), 1, 40);
    ASSERT_EQ(Post(QStringLiteral("批发单"), sale), QStringLiteral("true"));
    m_client = LoggedIn(kTestUser, QStringLiteral("2024-03-10"));
    ASSERT_EQ(Call(QStringLiteral("yjc"), { QStringLiteral("三月") }), QStringLiteral("月结存已完成,从现在开始进入下一个月。"));
    const QStringList books = Books();
    const QString months = Row(QStringLiteral("select id, yf, qsdate, ifnull(zzdate,'') from monthtable order by id"));
    const QString closed = Row(QStringLiteral("select count(*), round(total(bymoney), 2) from submonth"));

    m_client = LoggedIn(kTestUser, QStringLiteral("2024-03-01"));
    EXPECT_EQ(Call(QStringLiteral("njc"), {}), QStringLiteral("当前日期小于本月起始日期，不能进行年结存。"));
    EXPECT_EQ(Row(QStringLiteral("select id, yf, qsdate, ifnull(zzdate,'') from monthtable order by id")), months);
    EXPECT_EQ(Row(QStringLiteral("select count(*), round(total(bymoney), 2) from submonth")), closed);
    EXPECT_EQ(Books(), books);

    // On the open month's first day it closes.
    m_client = LoggedIn(kTestUser, QStringLiteral("2024-03-11"));
    EXPECT_EQ(Call(QStringLiteral("njc"), {}), kYearClosed);
    EXPECT_EQ(Faults(), QStringList());
}

// A member with 20 points and 40 spent on the closing day, then a sale of
// 30 with 22 points after it: the year opens at 20 and 40, and the later
// sale's reversal leaves exactly the opening.
TEST_F(YearEndKeeps, PointsAndSpendingOpenAtTheirValueOfTheClosingDay)
{
    auto retail = [&](const QString& rq, double amount, double points) {
        const qint64 id = Saved(QStringLiteral("零售单"),
            { { "rq", rq }, { "chstoreid", "1" }, { "customerid", "5" }, { "cjmoney", QString::number(amount) },
                { "sfmoney", QString::number(amount) }, { "subjectid", "1" } },
            { G(1, 1, amount) + Items { { "jf", QString::number(points) } } });
        EXPECT_EQ(Post(QStringLiteral("零售单"), id), QStringLiteral("true"));
        return id;
    };
    retail(QStringLiteral("2024-03-01"), 40, 20);
    const qint64 later = retail(QStringLiteral("2024-03-05"), 30, 22);
    ASSERT_EQ(Row(QStringLiteral("select jf, xfmoney from customer where id=5")), QStringLiteral("42/70"));

    ASSERT_EQ(Call(QStringLiteral("njc"), {}), kYearClosed);
    EXPECT_EQ(Row(QStringLiteral("select qcjf, jf, qcxfmoney, xfmoney from customer where id=5")), QStringLiteral("20/42/40/70"));
    EXPECT_EQ(Post(QStringLiteral("零售单"), later, QStringLiteral("反冲")), QStringLiteral("true"));
    EXPECT_EQ(Row(QStringLiteral("select qcjf, jf, qcxfmoney, xfmoney from customer where id=5")), QStringLiteral("20/20/40/40"));
    EXPECT_EQ(Faults(), QStringList());
}
