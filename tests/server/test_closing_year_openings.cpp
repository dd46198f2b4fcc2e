// The year end opens spending, points and loans by the figures posting moved
// them by: every later document's own move is taken off the live figure, so
// that the opening plus the later documents is the live figure, and
// reversing the later documents leaves exactly the opening.
#include "shopwirefixture.h"

namespace {

class YearEndOpenings : public ShopOverWire {
protected:
    // A card spend the window recorded for a document.
    static void CardPays(qint64 card, qint64 doc, double amount)
    {
        Exec(Db, QStringLiteral("insert into cardinout (id, cardid, rq, runner, zjmoney, jsmoney, description, checkid) "
                                "values ((select ifnull(max(id),0)+1 from cardinout), %1, '2024-03-05', '超级用户', 0, %2, '储值卡消费。', %3)")
                     .arg(card)
                     .arg(amount)
                     .arg(doc));
        Exec(Db, QStringLiteral("update card set ljmoney=ljmoney-%1 where id=%2").arg(amount).arg(card));
    }
};

} // namespace

TEST_F(YearEndOpenings, OpeningsPlusTheLaterDocumentsAreTheLiveFigures)
{
    Exec(Db, QStringLiteral("insert into card (id, number, qcmoney, ljmoney) values (1, 'K1', 500, 500)"));
    // Sales earn a tenth of their deal in points.
    Exec(Db, QStringLiteral("update systemset set f_value='true', f_param='0.1' where mkey='打折配置' and name='销售时按成交金额积分'"));
    const QString after = QStringLiteral("2024-03-05");
    // Within the year: a cash sale of 200 to the retail customer, 4 frames
    // lent to W, 5 lenses borrowed from SUP at 30.
    ASSERT_EQ(Post(QStringLiteral("零售单"), Saved(QStringLiteral("零售单"),
                  { { "chstoreid", "1" }, { "customerid", "5" }, { "cjmoney", "200" }, { "sfmoney", "200" }, { "subjectid", "1" } },
                  { G(1, 1, 200) })),
        QStringLiteral("true"));
    ASSERT_EQ(Post(QStringLiteral("借出单"), Saved(QStringLiteral("借出单"), { { "chstoreid", "1" }, { "customerid", "1" } }, { G(1, 4, 0) })),
        QStringLiteral("true"));
    ASSERT_EQ(Post(QStringLiteral("借进单"), Saved(QStringLiteral("借进单"), { { "jhstoreid", "1" }, { "customerid", "3" } }, { G(2, 5, 30) })),
        QStringLiteral("true"));
    ASSERT_EQ(Faults(), QStringList());
    const QString lentAtDay = Row(QStringLiteral("select jcnumber, jcmoney from goodsinout where customerid=1 and goodsid=1"));
    const QString borrowedAtDay = Row(QStringLiteral("select jjnumber, jjmoney from goodsinout where customerid=3 and goodsid=2"));

    // After the closing day, every kind that moves spending or a loan.
    QList<QPair<QString, qint64>> later;
    auto audit = [&](const QString& type, const Items& header, const QList<Items>& lines) {
        Items h = header;
        h.append({ QStringLiteral("rq"), after });
        const qint64 doc = Saved(type, h, lines);
        later.append({ type, doc });
        return doc;
    };
    // 220 of frames: 100 from the card, 120 in cash.
    const qint64 cardSale = audit(QStringLiteral("零售单"),
        { { "chstoreid", "1" }, { "customerid", "5" }, { "cjmoney", "120" }, { "sfmoney", "120" }, { "subjectid", "1" } }, { G(1, 1, 220) });
    CardPays(1, cardSale, 100);
    audit(QStringLiteral("批发单"), { { "chstoreid", "1" }, { "customerid", "1" }, { "cjmoney", "80" }, { "sfmoney", "80" }, { "subjectid", "1" } },
        { G(1, 1, 80) });
    audit(QStringLiteral("收款单"), { { "customerid", "1" } }, { M(1, 30) });
    audit(QStringLiteral("销售退货单"), { { "jhstoreid", "1" }, { "customerid", "5" }, { "cjmoney", "100" }, { "sfmoney", "100" }, { "subjectid", "1" } },
        { G(1, -1, 100) });
    audit(QStringLiteral("借转销售单"), { { "customerid", "1" }, { "cjmoney", "50" }, { "sfmoney", "50" }, { "subjectid", "1" } }, { G(1, 1, 50) });
    audit(QStringLiteral("借出还回单"), { { "jhstoreid", "1" }, { "customerid", "1" } }, { G(1, 1, 0) });
    audit(QStringLiteral("借出单"), { { "chstoreid", "1" }, { "customerid", "1" } }, { G(1, 3, 0) });
    audit(QStringLiteral("借进转进货单"), { { "customerid", "3" }, { "cjmoney", "90" }, { "sfmoney", "0" } }, { G(2, 3, 30) });
    audit(QStringLiteral("借进还出单"), { { "chstoreid", "1" }, { "customerid", "3" } }, { G(2, 1, 0) });
    audit(QStringLiteral("借进单"), { { "jhstoreid", "1" }, { "customerid", "3" } }, { G(2, 1, 30) });
    for (const auto& [type, doc] : later)
        ASSERT_EQ(Post(type, doc), QStringLiteral("true")) << type.toStdString();
    ASSERT_EQ(Faults(), QStringList());
    const QString spentLive = Row(QStringLiteral("select xfmoney, jf from customer where id=5"));

    ASSERT_EQ(Call(QStringLiteral("njc"), {}), QStringLiteral("年结存完成，现在系统进入期初建帐阶段。"));
    EXPECT_EQ(Faults(), QStringList());
    // The retail customer opens at the 200 and 20 points of the day; the
    // card-paid sale counted 220 and the return took 100 back, the new year's.
    EXPECT_EQ(Row(QStringLiteral("select qcxfmoney, qcjf from customer where id=5")), QStringLiteral("200/20"));
    EXPECT_EQ(Row(QStringLiteral("select xfmoney, jf from customer where id=5")), spentLive);
    EXPECT_EQ(Row(QStringLiteral("select xfmoney - qcxfmoney from customer where id=5")), QStringLiteral("120"));
    // What was out on loan at the day: 4 frames at 30, 5 lenses at 20.
    EXPECT_EQ(Row(QStringLiteral("select qcjcnumber, qcjcmoney from goodsinout where customerid=1 and goodsid=1")), lentAtDay);
    EXPECT_EQ(Row(QStringLiteral("select qcjjnumber, qcjjmoney from goodsinout where customerid=3 and goodsid=2")), borrowedAtDay);
    EXPECT_EQ(lentAtDay, QStringLiteral("4/120"));
    EXPECT_EQ(borrowedAtDay, QStringLiteral("5/100"));

    // Each later document reversed, the last first: the live figures come
    // back to the openings, with the books holding after each.
    for (auto it = later.crbegin(); it != later.crend(); ++it) {
        ASSERT_EQ(Post(it->first, it->second, QStringLiteral("反冲")).left(4), QStringLiteral("true")) << it->first.toStdString();
        EXPECT_EQ(Faults(), QStringList()) << it->first.toStdString();
    }
    EXPECT_EQ(Row(QStringLiteral("select xfmoney - qcxfmoney, jf - qcjf from customer where id in (1, 5) order by id")), QStringLiteral("0/0 0/0"));
    EXPECT_EQ(Row(QStringLiteral("select jcnumber - qcjcnumber, jcmoney - qcjcmoney, jjnumber - qcjjnumber, jjmoney - qcjjmoney from goodsinout "
                                 "where (customerid=1 and goodsid=1) or (customerid=3 and goodsid=2) order by customerid")),
        QStringLiteral("0/0/0/0 0/0/0/0"));
}
