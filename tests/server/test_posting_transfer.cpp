// Same-price and price-change transfers between stores.
#include "stockmovefixture.h"

namespace {

const QString SamePrice = QStringLiteral("同价调拨单");
const QString PriceChange = QStringLiteral("变价调拨单");
const QString NegativeStock = QStringLiteral("此操作后【%1】将会出现负库存，请先审核别的单据。");
const QString NegativeCostBefore = QStringLiteral("【%1】的成本单价为负数，请先用商品调价单调整此商品的成本单价后再进行此项操作。");
const QString SameStore = QStringLiteral("收货仓库不能与发货仓库相同。");

class TransferPosting : public StockMoveFixture {
protected:
    qint64 Transfer(const QString& type, qint64 from, qint64 into, const QList<Fields>& lines)
    {
        return AddDoc(type, { { "chstoreid", from }, { "jhstoreid", into } }, lines);
    }
    void Flags(bool negativeStock, bool forbidCost)
    {
        SetSetting(QStringLiteral("其它配置"), QStringLiteral("允许负库存"), negativeStock ? QStringLiteral("true") : QStringLiteral("false"));
        SetSetting(QStringLiteral("其它配置"), QStringLiteral("不允许成本单价为负数"), forbidCost ? QStringLiteral("true") : QStringLiteral("false"));
    }
    // A stock-loss document taking goods out of a store, audited.
    void LoseFrom(qint64 store, qint64 goods, double number)
    {
        ASSERT_EQ(Post(QStringLiteral("报损单"), AddDoc(QStringLiteral("报损单"), { { "chstoreid", store } }, { Line(goods, number) })),
            QStringLiteral("true"));
    }
};

} // namespace

// Each case uses its own goods and rows, so the cases do not disturb one another. Flags is set
// first because the empty-row case needs negative stock allowed. In "part at moving average", 4
// units worth 10 cost 2.5 each, so moving 1 leaves the sender 3/7.5 and brings the receiver from
// 1/1 to 2/3.5.
TEST_F(TransferPosting, SamePriceCarriesTheCostAcross)
{
    struct Case {
        const char* what;
        double sendQty, sendMoney, recvQty, recvMoney;
        double number;
        bool negativeStock, forbidCost;
        QString sender, receiver, moved;
    } cases[] = {
        { "three of three worth 100.01", 3, 100.01, 0, 0, 3, false, false, "0/0", "3/100.01", "3/100.01 3/100.01" },
        { "part at moving average", 4, 10, 1, 1, 1, false, false, "3/7.5", "2/3.5", "1/2.5 1/2.5" },
        { "a third of 100.01", 3, 100.01, 0, 0, 1, false, false, "2/66.6733333333", "1/33.3366666667",
            "1/33.3366666667 1/33.3366666667" },
        { "empty row at the purchase price", 0, 0, 0, 0, 2, true, false, "-2/-8", "2/8", "2/8 2/8" },
    };
    for (const Case& c : cases) {
        Flags(c.negativeStock, c.forbidCost);
        const qint64 goods = AddGoods(QString::fromUtf8(c.what), QStringLiteral("/其它"), 4);
        const qint64 sender = AddStock(m_a, goods, c.sendQty, c.sendMoney);
        const qint64 receiver = AddStock(m_b, goods, c.recvQty, c.recvMoney);
        // The lambda holds the expectations checked by AuditAndReverse. Moved yields two
        // quantity/value pairs for the line, and here the outgoing and incoming pairs match.
        const qint64 doc = Transfer(SamePrice, m_a, m_b, { Line(goods, c.number) });
        AuditAndReverse(SamePrice, doc, c.what, [&] {
            EXPECT_EQ(Row(sender), c.sender) << c.what;
            EXPECT_EQ(Row(receiver), c.receiver) << c.what;
            EXPECT_EQ(Moved(FirstLine(doc)), c.moved) << c.what;
            EXPECT_TRUE(Journal(doc).isEmpty()) << c.what;
        });
    }
}

// The rows are set up before ForbidNegativeCost, so only the audit runs under that setting. Each
// document is built inside the case table and refused at audit.
TEST_F(TransferPosting, SamePriceRefusals)
{
    const qint64 healthy = AddGoods(QStringLiteral("好货"), QStringLiteral("/其它"), 4);
    AddStock(m_a, healthy, 5, 50);
    AddStock(m_b, healthy);
    AddStock(m_a, m_g1); // empty, jhprice 4
    AddStock(m_b, m_g1);
    // A row of 2 units worth -10 has a negative unit cost, which the setting makes the audit
    // refuse.
    AddStock(m_a, m_g2, 2, -10); // negative unit cost
    AddStock(m_b, m_g2);
    // This goods gets a row only in m_a, so any transfer into m_b or out of m_b finds no row for
    // it.
    const qint64 unknown = AddGoods(QStringLiteral("新品"));
    AddStock(m_a, unknown, 5, 5);
    ForbidNegativeCost();
    struct Case {
        const char* what;
        qint64 doc;
        QString reply;
    } cases[] = {
        { "no store at all", Transfer(SamePrice, 0, 0, { Line(healthy, 1) }), QStringLiteral("请录入收货仓库。") },
        { "no sending store", Transfer(SamePrice, 0, m_b, { Line(healthy, 1) }), QStringLiteral("请录入发货仓库。") },
        { "into the store it comes from", Transfer(SamePrice, m_a, m_a, { Line(healthy, 1) }), SameStore },
        { "no lines", Transfer(SamePrice, m_a, m_b, {}), QStringLiteral("请录入同价调拨的商品。") },
        { "two lines with problems, listed in line order", Transfer(SamePrice, m_a, m_b, { Line(m_g2, 1), Line(healthy, 1), Line(m_g1, 1) }),
            QStringLiteral("|") + NegativeCostBefore.arg(QStringLiteral("镜片B")) + QStringLiteral("|") + NegativeStock.arg(QStringLiteral("镜架A")) },
        { "a later missing receiving row wins over the list", Transfer(SamePrice, m_a, m_b, { Line(m_g1, 1), Line(unknown, 1) }), MissingStockReply },
        { "no sending row", Transfer(SamePrice, m_b, m_a, { Line(unknown, 1) }), MissingStockReply },
    };
    for (const Case& c : cases)
        ExpectRefused(SamePrice, c.doc, AuditAction, c.reply, c.what);
}

// The receiving row starts at 2/-10, a negative unit cost, yet the audit passes. Moving 1 unit at
// 10/5 = 2 gives the sender 4/8 and the receiver 3/-8.
TEST_F(TransferPosting, SamePriceAuditNeverChecksTheReceivingRow)
{
    ForbidNegativeCost();
    const qint64 sender = AddStock(m_a, m_g1, 5, 10);
    const qint64 receiver = AddStock(m_b, m_g1, 2, -10);
    const qint64 doc = Transfer(SamePrice, m_a, m_b, { Line(m_g1, 1) });
    ASSERT_EQ(Post(SamePrice, doc), QStringLiteral("true"));
    EXPECT_EQ(Row(sender), QStringLiteral("4/8"));
    EXPECT_EQ(Row(receiver), QStringLiteral("3/-8"));
    ExpectStockBooksAgree("after the audit");
    // Its reversal checks the receiving row in full: the value would fall below 0.
    ExpectRefused(SamePrice, doc, ReverseAction, NegativeStock.arg(QStringLiteral("镜架A")), "receiving row of negative value");
    // Once negative stock is allowed, the same reversal is refused at the next check, on negative
    // cost.
    AllowNegativeStock();
    ExpectRefused(SamePrice, doc, ReverseAction,
        QStringLiteral("此操作后【镜架A】的成本单价将会变成负数，请先用商品调价单调整此商品的成本单价后再进行此项操作。"),
        "receiving row of negative cost");
}

TEST_F(TransferPosting, SamePriceReversalRefusedWhenTheReceiverSoldOn)
{
    const qint64 sender = AddStock(m_a, m_g1, 3, 30);
    const qint64 receiver = AddStock(m_b, m_g1);
    const qint64 doc = Transfer(SamePrice, m_a, m_b, { Line(m_g1, 3) });
    ASSERT_EQ(Post(SamePrice, doc), QStringLiteral("true"));
    // The loss leaves the receiver 1/10, so taking back 3 units would drive it below zero.
    LoseFrom(m_b, m_g1, 2);
    ExpectRefused(SamePrice, doc, ReverseAction, NegativeStock.arg(QStringLiteral("镜架A")), "receiver no longer holds the goods");
    // A refused reversal leaves both rows exactly as the audit left them.
    EXPECT_EQ(Row(sender), QStringLiteral("0/0"));
    EXPECT_EQ(Row(receiver), QStringLiteral("1/10"));
    ExpectStockBooksAgree("after the refused reversal");

    // With negative stock allowed the reversal goes through; the books still agree.
    AllowNegativeStock();
    ASSERT_EQ(Post(SamePrice, doc, ReverseAction), QStringLiteral("true"));
    EXPECT_EQ(Row(sender), QStringLiteral("3/30"));
    // Taking back 3 units worth 30 from 1/10 leaves -2/-20, and the sender is restored to 3/30.
    EXPECT_EQ(Row(receiver), QStringLiteral("-2/-20"));
    ExpectStockBooksAgree("after the reversal");
}

// The sender gives up its moving-average cost and the receiver takes the line's amount. ml is the
// amount minus the cost. Above cost, the cost is 3*(50/10)=15 against 30, so ml is 15 and the
// journal gets two lines of 15 on one side.
TEST_F(TransferPosting, PriceChangeBooksTheDifference)
{
    struct Case {
        const char* what;
        double sendQty, sendMoney;
        double number, je, price;
        QString sender, receiver, moved, ml;
        QStringList journal;
    } cases[] = {
        { "above cost", 10, 50, 3, 30, 10, "7/35", "3/30", "3/15 3/30", "15", { "库存商品 15 -", "变价调拨差价 15 -" } },
        { "below cost", 10, 50, 3, 9, 3, "7/35", "3/9", "3/15 3/9", "-6", { "库存商品 - 6", "变价调拨差价 - 6" } },
        { "at cost", 10, 50, 3, 15, 5, "7/35", "3/15", "3/15 3/15", "0", {} },
        { "empties the row with its residue", 3, 100.01, 3, 90, 30, "0/0", "3/90", "3/100.01 3/90", "-10.01",
            { "库存商品 - 10.01", "变价调拨差价 - 10.01" } },
    };
    for (const Case& c : cases) {
        const qint64 goods = AddGoods(QString::fromUtf8(c.what), QStringLiteral("/其它"), 4);
        const qint64 sender = AddStock(m_a, goods, c.sendQty, c.sendMoney);
        const qint64 receiver = AddStock(m_b, goods);
        // The last argument of Line is the transfer price, which is later read back from the
        // goods' dbprice.
        const qint64 doc = Transfer(PriceChange, m_a, m_b, { Line(goods, c.number, c.je, QString(), c.price) });
        AuditAndReverse(PriceChange, doc, c.what, [&] {
            EXPECT_EQ(Row(sender), c.sender) << c.what;
            EXPECT_EQ(Row(receiver), c.receiver) << c.what;
            EXPECT_EQ(Moved(FirstLine(doc)), c.moved) << c.what;
            EXPECT_EQ(Num(Field("detailcheck", FirstLine(doc), "ml")), c.ml) << c.what;
            EXPECT_EQ(Journal(doc), c.journal) << c.what;
        });
        // The transfer price stays with the goods after the reversal.
        EXPECT_EQ(Field("goods", goods, "dbprice").toDouble(), c.price) << c.what;
    }
}

TEST_F(TransferPosting, PriceChangeRefusals)
{
    // The three goods get empty rows in both stores. Every line therefore runs short of stock, and
    // each goods' message is listed.
    const qint64 g3 = AddGoods(QStringLiteral("镜架C"));
    for (qint64 g : { m_g1, m_g2, g3 }) {
        AddStock(m_a, g);
        AddStock(m_b, g);
    }
    const qint64 unknown = AddGoods(QStringLiteral("新品"));
    AddStock(m_a, unknown, 5, 5);
    const qint64 healthy = AddGoods(QStringLiteral("好货"));
    AddStock(m_a, healthy, 5, 50);
    AddStock(m_b, healthy);
    struct Case {
        const char* what;
        qint64 doc;
        QString reply;
    } cases[] = {
        { "no store at all", Transfer(PriceChange, 0, 0, { Line(healthy, 1, 10) }), QStringLiteral("请录入发货仓库。") },
        { "no receiving store", Transfer(PriceChange, m_a, 0, { Line(healthy, 1, 10) }), QStringLiteral("请录入收货仓库。") },
        { "into the store it comes from", Transfer(PriceChange, m_a, m_a, { Line(healthy, 1, 10, QString(), 10) }), SameStore },
        { "no lines", Transfer(PriceChange, m_a, m_b, {}), QStringLiteral("请录入变价调拨的商品。") },
        { "three lines short of stock", Transfer(PriceChange, m_a, m_b, { Line(m_g1, 1, 5), Line(m_g2, 1, 5), Line(g3, 1, 5) }),
            QStringLiteral("|") + NegativeStock.arg(QStringLiteral("镜架A")) + QStringLiteral("|") + NegativeStock.arg(QStringLiteral("镜片B"))
                + QStringLiteral("|") + NegativeStock.arg(QStringLiteral("镜架C")) },
        { "a later missing receiving row drops the list", Transfer(PriceChange, m_a, m_b, { Line(m_g1, 1, 5), Line(unknown, 1, 5) }),
            MissingStockReply },
        { "the receiving row refuses at once", Transfer(PriceChange, m_a, m_b, { Line(healthy, 1, -5) }),
            NegativeStock.arg(QStringLiteral("好货")) },
    };
    for (const Case& c : cases)
        ExpectRefused(PriceChange, c.doc, AuditAction, c.reply, c.what);
    // dbprice stays null because every audit of healthy above was refused.
    EXPECT_TRUE(Field("goods", healthy, "dbprice").isNull()) << "a refused transfer sets no transfer price";
}

TEST_F(TransferPosting, PriceChangeReversalRefusedWhenTheReceiverWasEmptied)
{
    AddStock(m_a, m_g1, 10, 50);
    AddStock(m_b, m_g1);
    // The audit sets the receiver to 3/30. The loss then takes all 3 units, so reversal would need
    // stock that is no longer there.
    const qint64 doc = Transfer(PriceChange, m_a, m_b, { Line(m_g1, 3, 30, QString(), 10) });
    ASSERT_EQ(Post(PriceChange, doc), QStringLiteral("true"));
    LoseFrom(m_b, m_g1, 3);
    ExpectRefused(PriceChange, doc, ReverseAction, NegativeStock.arg(QStringLiteral("镜架A")), "receiver emptied");
    ExpectStockBooksAgree("after the refused reversal");
}

TEST_F(TransferPosting, LongDocumentsPostAsShortOnes)
{
    // 38 lines find their rows the way a whole store is searched; the
    // result is the same as line by line.
    QList<Fields> lines;
    QList<qint64> senders, receivers;
    for (int i = 0; i < 38; ++i) {
        const qint64 goods = AddGoods(QStringLiteral("货%1").arg(i));
        senders << AddStock(m_a, goods, 3, 100.01);
        receivers << AddStock(m_b, goods);
        lines << Line(goods, i % 2 ? 3 : 1);
    }
    const qint64 doc = Transfer(SamePrice, m_a, m_b, lines);
    AuditAndReverse(SamePrice, doc, "38 lines", [&] {
        EXPECT_EQ(Row(senders[1]), QStringLiteral("0/0"));
        EXPECT_EQ(Row(receivers[1]), QStringLiteral("3/100.01"));
        EXPECT_EQ(Row(receivers[0]), QStringLiteral("1/33.3366666667"));
    });
}
