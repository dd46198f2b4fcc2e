// Stock losses, gifts given, gifts received and stocktaking overflows.
#include "stockmovefixture.h"

namespace {

const QString Loss = QStringLiteral("报损单");
const QString Gift = QStringLiteral("赠送单");
const QString ReceivedGift = QStringLiteral("获赠单");
const QString Overflow = QStringLiteral("报溢单");
const QString NegativeStock = QStringLiteral("此操作后【%1】将会出现负库存，请先审核别的单据。");

class StockAdjustPosting : public StockMoveFixture {
protected:
    void SetUp() override
    {
        StockMoveFixture::SetUp();
        // Every case in EachTypeBooksItsTotal expects the customer's points back at 250 once its
        // document is reversed, so this figure is the baseline; a gift with jfchange -100 shows
        // 150 while it stands.
        m_customer = AddCustomer(QStringLiteral("李四"), QStringLiteral("/零售客户"), { { "jf", 250 } });
    }
    // A document of one of the four types on store A (sending or receiving
    // as the type has it) for the customer.
    qint64 Doc(const QString& type, const QList<Fields>& lines, Fields extra = {})
    {
        Fields h { { "customerid", m_customer } };
        // Loss and Gift send goods out of store A and so carry chstoreid; ReceivedGift and
        // Overflow take goods in and carry jhstoreid; the Refusals cases show the audit asking for
        // the store a type needs when that field is 0.
        h.insert(type == Loss || type == Gift ? "chstoreid" : "jhstoreid", m_a);
        // The extra fields are inserted after the defaults, so a case can override customerid or
        // the store with 0, which is how Refusals builds documents lacking a customer or a store.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            h.insert(it.key(), it.value());
        return AddDoc(type, h, lines);
    }
    // Points are read back from the customer row as a double so they compare directly with
    // whole-number expectations such as 250 or 270.
    double Points() { return Field("customer", m_customer, "jf").toDouble(); }
    qint64 m_customer = 0;
};

} // namespace

TEST_F(StockAdjustPosting, EachTypeBooksItsTotal)
{
    // Per case: qty and money seed store A's row, withJhprice gives the goods a purchase price of
    // 4 or none, number is the line's quantity, row is the stock row after the audit, moved is the
    // first line's out and in figures, and journal is the entries booked. For example, a loss of 4
    // from 10 worth 50 goes at the unit cost of 5, moving 4/20, leaving 6/30 and booking 20.
    struct Case {
        const char* what;
        QString type;
        double qty, money; // the stock row of store A
        bool withJhprice;
        double number, jfchange;
        bool negativeStock;
        QString row, moved;
        QStringList journal;
        double points;
    } cases[] = {
        { "loss of the whole row", Loss, 3, 100.01, true, 3, 0, false, "0/0", "3/100.01 0/0",
            { "库存商品 - 100.01", "商品报损 100.01 -" }, 250 },
        { "loss of part", Loss, 10, 50, true, 4, 0, false, "6/30", "4/20 0/0", { "库存商品 - 20", "商品报损 20 -" }, 250 },
        { "loss from an empty row at the purchase price", Loss, 0, 0, true, 2, 0, true, "-2/-8", "2/8 0/0",
            { "库存商品 - 8", "商品报损 8 -" }, 250 },
        { "gift taking points", Gift, 10, 50, true, 2, -100, false, "8/40", "2/10 0/0", { "库存商品 - 10", "商品赠出 10 -" }, 150 },
        { "gift without a change of points", Gift, 10, 50, true, 2, 0, false, "8/40", "2/10 0/0",
            { "库存商品 - 10", "商品赠出 10 -" }, 250 },
        { "received gift of 2 into 10 worth 50", ReceivedGift, 10, 50, true, 2, 0, false, "12/60", "0/0 2/10",
            { "库存商品 10 -", "商品获赠收入 10 -" }, 250 },
        { "overflow into an empty row at the purchase price", Overflow, 0, 0, true, 3, 0, false, "3/12", "0/0 3/12",
            { "库存商品 12 -", "商品报溢收入 12 -" }, 250 },
        { "overflow valued at nothing books nothing", Overflow, 0, 0, false, 3, 0, false, "3/0", "0/0 3/0", {}, 250 },
    };
    // Each case makes its own goods and stock row, so no case sees another's stock; only the
    // negative-stock setting is shared, and it is set again every time.
    for (const Case& c : cases) {
        SetSetting(QStringLiteral("其它配置"), QStringLiteral("允许负库存"), c.negativeStock ? QStringLiteral("true") : QStringLiteral("false"));
        // Without a purchase price, an overflow into an empty row has nothing to value it by: 3
        // units go in at 0 and no journal entry is made, while with a price of 4 the same 3 units
        // book 12.
        const qint64 goods = AddGoods(QString::fromUtf8(c.what), QStringLiteral("/其它"), c.withJhprice ? QVariant(4) : QVariant());
        const qint64 stock = AddStock(m_a, goods, c.qty, c.money);
        const qint64 doc = Doc(c.type, { Line(goods, c.number) }, { { "jfchange", c.jfchange } });
        AuditAndReverse(c.type, doc, c.what, [&] {
            EXPECT_EQ(Row(stock), c.row) << c.what;
            EXPECT_EQ(Moved(FirstLine(doc)), c.moved) << c.what;
            EXPECT_EQ(Journal(doc), c.journal) << c.what;
            EXPECT_EQ(Points(), c.points) << c.what;
        });
        // Checked after the reversal: a gift that took 100 points while audited must have given
        // them back.
        EXPECT_EQ(Points(), 250) << c.what;
    }
}

// Every document is built before the loop and only its audit is tried. Where a type lacks both
// lines and a customer, the reply asks for the lines, so that check comes first; the gift lacking
// a customer carries a zero-quantity line, so it gets past the lines check.
TEST_F(StockAdjustPosting, Refusals)
{
    ForbidNegativeCost();
    // Store A holds none of this goods, so losing 1 of it would take the stock below zero.
    AddStock(m_a, m_g1); // empty, jhprice 4
    // 2 units worth -10 give a unit cost of -5, which both the loss and the overflow refuse.
    AddStock(m_a, m_g2, 2, -10); // negative unit cost
    const qint64 missing = AddGoods(QStringLiteral("新品"));
    struct Case {
        const char* what;
        QString type;
        qint64 doc;
        QString reply;
    } cases[] = {
        { "loss without a store", Loss, Doc(Loss, { Line(m_g1, 1) }, { { "chstoreid", 0 } }), QStringLiteral("请录入发货仓库。") },
        { "gift without a store", Gift, Doc(Gift, { Line(m_g1, 1) }, { { "chstoreid", 0 } }), QStringLiteral("请录入发货仓库。") },
        { "received gift without a store", ReceivedGift, Doc(ReceivedGift, { Line(m_g1, 1) }, { { "jhstoreid", 0 } }),
            QStringLiteral("请录入收货仓库。") },
        { "overflow without a store", Overflow, Doc(Overflow, { Line(m_g1, 1) }, { { "jhstoreid", 0 } }), QStringLiteral("请录入分店仓库。") },
        { "loss without lines", Loss, Doc(Loss, {}), QStringLiteral("请录入报损的商品。") },
        { "received gift without lines or customer", ReceivedGift, Doc(ReceivedGift, {}, { { "customerid", 0 } }),
            QStringLiteral("请录入获赠的商品。") },
        { "overflow without lines", Overflow, Doc(Overflow, {}), QStringLiteral("请录入报溢的商品。") },
        { "gift without a customer", Gift, Doc(Gift, { Line(m_g1, 0) }, { { "customerid", 0 } }), QStringLiteral("请输入往来客商。") },
        { "received gift without a customer", ReceivedGift, Doc(ReceivedGift, { Line(m_g1, 1) }, { { "customerid", 0 } }),
            QStringLiteral("请录入往来客商。") },
        { "loss beyond the stock", Loss, Doc(Loss, { Line(m_g1, 1) }), NegativeStock.arg(QStringLiteral("镜架A")) },
        { "loss of goods with a negative cost", Loss, Doc(Loss, { Line(m_g2, 1) }),
            QStringLiteral("【镜片B】的成本单价为负数，请先用商品调价单调整此商品的成本单价后再进行此项操作。") },
        { "overflow of goods with a negative cost", Overflow, Doc(Overflow, { Line(m_g2, 1) }),
            QStringLiteral("【镜片B】的成本单价为负数，请先用商品调价单调整此商品的成本单价后再进行此项操作。") },
        { "overflow of goods the store does not keep", Overflow, Doc(Overflow, { Line(missing, 1) }), MissingStockReply },
        { "gift of goods that do not exist", Gift, Doc(Gift, { Line(m_g1, 0), Line(9999, 1) }),
          MissingStockReply + QStringLiteral("\n商品信息中没有的商品：第2行（商品标识9999）") },
    };
    for (const Case& c : cases)
        ExpectRefused(c.type, c.doc, AuditAction, c.reply, c.what);
}

TEST_F(StockAdjustPosting, GiftPassesOverGoodsTheStoreDoesNotKeepAndSoDoesItsReversal)
{
    const qint64 kept = AddStock(m_a, m_g1, 10, 50);
    // m_g2 has no row in store A yet, so the gift's second line has nothing to take from; jfchange
    // of 20 raises the customer's points from 250 to 270.
    const qint64 doc = Doc(Gift, { Line(m_g1, 1), Line(m_g2, 5) }, { { "jfchange", 20 } });
    // A draft may carry figures in the columns the audit fills.
    Exec(QStringLiteral("update detailcheck set cknumber=5, ckmoney=7 where checkid=? and goodsid=?"), { doc, m_g2 });
    // The audit takes 1 of 10 worth 50 at 5, leaving 9/45, and books only that 5. It zeroes the
    // skipped line's moved figures, overwriting the 5/7 written into the draft.
    ASSERT_EQ(Post(Gift, doc), QStringLiteral("true"));
    EXPECT_EQ(Row(kept), QStringLiteral("9/45"));
    const qint64 skipped = Value(QStringLiteral("select id from detailcheck where checkid=? and goodsid=?"), { doc, m_g2 }).toLongLong();
    EXPECT_EQ(Moved(skipped), QStringLiteral("0/0 0/0"));
    EXPECT_EQ(Journal(doc), QStringList({ QStringLiteral("库存商品 - 5"), QStringLiteral("商品赠出 5 -") }));
    EXPECT_EQ(Points(), 270);
    ExpectStockBooksAgree("after the gift");

    // The store starts keeping the goods; the reversal gives back only what left.
    const qint64 later = AddStock(m_a, m_g2);
    // The row created after the audit must stay 0/0, because nothing left it for the skipped line;
    // only the 1 unit worth 5 returns to the kept row.
    ASSERT_EQ(Post(Gift, doc, ReverseAction), QStringLiteral("true"));
    EXPECT_EQ(Row(kept), QStringLiteral("10/50"));
    EXPECT_EQ(Row(later), QStringLiteral("0/0"));
    EXPECT_EQ(Points(), 250);
    ExpectStockBooksAgree("after its reversal");

    // A gift without lines is audited and moves nothing.
    AuditAndReverse(Gift, Doc(Gift, {}), "gift without lines");
}

TEST_F(StockAdjustPosting, IncomingReversalsTakeBackWhatTheStoreStillHolds)
{
    const qint64 row = AddStock(m_a, m_g1, 10, 50);
    const qint64 doc = Doc(ReceivedGift, { Line(m_g1, 2) });
    // The received gift brings 2 units at 5 into 10 worth 50, giving 12/60; the loss of 11 then
    // leaves 1/5, fewer than the 2 the reversal would take back.
    ASSERT_EQ(Post(ReceivedGift, doc), QStringLiteral("true"));
    ASSERT_EQ(Post(Loss, Doc(Loss, { Line(m_g1, 11) })), QStringLiteral("true"));
    EXPECT_EQ(Row(row), QStringLiteral("1/5"));
    ExpectRefused(ReceivedGift, doc, ReverseAction, NegativeStock.arg(QStringLiteral("镜架A")), "received gift no longer in store");

    // An overflow whose row holds exactly its quantity takes the row's whole
    // value back, a later re-valuation included.
    const qint64 other = AddStock(m_a, m_g2);
    // With a purchase price of 4, the overflow of 2 brings 8 into the empty row; the cost
    // adjustment then revalues those 2 units at 10.
    Exec(QStringLiteral("update goods set jhprice=4 where id=?"), { m_g2 });
    const qint64 overflow = Doc(Overflow, { Line(m_g2, 2) });
    ASSERT_EQ(Post(Overflow, overflow), QStringLiteral("true"));
    ASSERT_EQ(Post(QStringLiteral("商品调价单"), AddDoc(QStringLiteral("商品调价单"), { { "jhstoreid", m_a } }, { Line(m_g2, 2, 10) })),
        QStringLiteral("true"));
    EXPECT_EQ(Row(other), QStringLiteral("2/10"));
    ASSERT_EQ(Post(Overflow, overflow, ReverseAction), QStringLiteral("true"));
    EXPECT_EQ(Row(other), QStringLiteral("0/0"));
    // The reversal takes back the row's whole 10 against overflow income of 8, leaving that
    // subject at -2, while the 2 the adjustment added stays in its own income subject; the stock
    // subject still matches the rows.
    EXPECT_EQ(Ljmoney(QStringLiteral("商品报溢收入")), -2);
    EXPECT_EQ(Ljmoney(QStringLiteral("成本调价收入")), 2);
    EXPECT_EQ(Ljmoney(QStringLiteral("库存商品")), Number(QStringLiteral("select sum(kcmoney - qckcmoney) from storegoods")));
}

TEST_F(StockAdjustPosting, LossReversalNeverRefusesOnStock)
{
    ForbidNegativeCost();
    const qint64 row = AddStock(m_a, m_g1, 10, 50);
    const qint64 doc = Doc(Loss, { Line(m_g1, 10) });
    ASSERT_EQ(Post(Loss, doc), QStringLiteral("true"));
    // Negative stock and a negative unit cost meanwhile (as another document could leave them).
    Exec(QStringLiteral("update storegoods set kcnumber=-20, kcmoney=10, qckcnumber=-30, qckcmoney=10 where id=?"), { row });
    // Adding back 10 units worth 50 gives -20+10 = -10 units and 10+50 = 60, with no refusal for
    // negative stock or a negative unit cost.
    ASSERT_EQ(Post(Loss, doc, ReverseAction), QStringLiteral("true"));
    EXPECT_EQ(Row(row), QStringLiteral("-10/60"));
}
