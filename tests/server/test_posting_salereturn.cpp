// Sales returns, and a run of documents reversed in reverse order.
#include "postingfixture.h"

namespace {

const QString Return = QStringLiteral("销售退货单");
const QString Retail = QStringLiteral("零售单");

class ReturnPosting : public PostingFixture {
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        m_store = AddStore();
        m_goods = AddGoods(QStringLiteral("太阳镜"), QStringLiteral("/太阳镜"), 25);
        m_stock = AddStock(m_store, m_goods, 4, 80);
        m_buyer = AddCustomer(QStringLiteral("王五"), QStringLiteral("/零售客户"));
    }
    qint64 TakeBack(double cj, double sf, const QList<Fields>& lines, const Fields& extra = {})
    {
        Fields h { { "jhstoreid", m_store }, { "customerid", m_buyer }, { "cjmoney", cj }, { "sfmoney", sf }, { "subjectid", m_cash } };
        for (auto it = extra.begin(); it != extra.end(); ++it)
            h.insert(it.key(), it.value());
        return AddDoc(Return, h, lines);
    }
    qint64 Sell(double number, double je)
    {
        return AddDoc(Retail, { { "chstoreid", m_store }, { "customerid", m_buyer }, { "cjmoney", je }, { "sfmoney", je }, { "subjectid", m_cash } },
            { Line(number, je) });
    }
    Fields Line(double number, double je, qint64 goods = 0)
    {
        return { { "goodsid", goods ? goods : m_goods }, { "number", number }, { "je", je }, { "zk", 1 } };
    }
    qint64 m_store = 0, m_goods = 0, m_stock = 0, m_buyer = 0;
};

} // namespace

TEST_F(ReturnPosting, ReturnComesBackAtTheCurrentUnitCost)
{
    const qint64 doc = TakeBack(60, 60, { Line(-2, -60) });
    ASSERT_EQ(Post(Return, doc), QStringLiteral("true"));
    EXPECT_EQ(Kc(m_stock), 6);
    EXPECT_EQ(KcMoney(m_stock), 120);
    EXPECT_EQ(Value(QStringLiteral("select rknumber || '/' || rkmoney || '/' || ml from detailcheck where checkid=?"), { doc }).toString(),
        QStringLiteral("2.0/40.0/-20.0"));
    EXPECT_EQ(Journal(doc), (QStringList { "现金 - 60", "库存商品 40 -", "销售收入 - 60", "销售成本 - 40" }));
    EXPECT_EQ(Field("customer", m_buyer, "xfmoney").toDouble(), -60);
    ExpectBooksAgree();
    ASSERT_EQ(Post(Return, doc, ReverseAction), QStringLiteral("true"));
    EXPECT_EQ(Kc(m_stock), 4);
    EXPECT_EQ(KcMoney(m_stock), 80);
    EXPECT_EQ(Field("customer", m_buyer, "xfmoney").toDouble(), 0);
    ExpectBooksAgree();
}

TEST_F(ReturnPosting, RefundLaterLowersTheReceivable)
{
    const qint64 doc = TakeBack(90, 0, { Line(-2, -100) }, { { "jfchange", -9 } });
    ASSERT_EQ(Post(Return, doc), QStringLiteral("true"));
    EXPECT_EQ(Field("customer", m_buyer, "ysmoney").toDouble(), -90);
    EXPECT_EQ(Field("maincheck", doc, "decrease").toDouble(), 90);
    EXPECT_EQ(Field("customer", m_buyer, "jf").toDouble(), -9);
    EXPECT_EQ(Journal(doc),
        (QStringList { "应收款 - 90", "销售退货打折收入 10 -", "库存商品 40 -", "销售收入 - 100", "销售成本 - 40" }));
    ExpectBooksAgree();
    ASSERT_EQ(Post(Return, doc, ReverseAction), QStringLiteral("true"));
    EXPECT_EQ(Field("customer", m_buyer, "ysmoney").toDouble(), 0);
    EXPECT_EQ(Field("customer", m_buyer, "jf").toDouble(), 0);
    ExpectBooksAgree();
}

TEST_F(ReturnPosting, ReturnCheckLooksAtTheNetQuantitySold)
{
    SetSetting(QStringLiteral("其它配置"), QStringLiteral("不符合条件的商品不允许退货"), QStringLiteral("true"));
    const QString refusal = QStringLiteral("商品全名：【太阳镜】。\r\r此商品不符合销售退货的条件，不允许退货。");
    EXPECT_EQ(Post(Return, TakeBack(10, 10, { Line(-1, -10) })), refusal); // never bought

    ASSERT_EQ(Post(Retail, Sell(2, 60)), QStringLiteral("true"));
    // Bought 2: a return of 3 passes, only the sign of the net quantity counts.
    const qint64 three = TakeBack(90, 90, { Line(-3, -90) });
    ASSERT_EQ(Post(Return, three), QStringLiteral("true"));
    EXPECT_EQ(Post(Return, TakeBack(10, 10, { Line(-1, -10) })), refusal);

    // With the check off any goods with a stock row may come back.
    SetSetting(QStringLiteral("其它配置"), QStringLiteral("不符合条件的商品不允许退货"), QStringLiteral("false"));
    EXPECT_EQ(Post(Return, TakeBack(10, 10, { Line(-1, -10) })), QStringLiteral("true"));
}

TEST_F(ReturnPosting, EmptyRowValuesAtThePurchasePrice)
{
    Exec(QStringLiteral("update storegoods set kcnumber=0, kcmoney=0, qckcnumber=0, qckcmoney=0 where id=?"), { m_stock });
    const qint64 doc = TakeBack(70, 70, { Line(-2, -70) });
    ASSERT_EQ(Post(Return, doc), QStringLiteral("true"));
    EXPECT_EQ(KcMoney(m_stock), 50);
    ExpectBooksAgree();
}

TEST_F(ReturnPosting, QuantityZeroClearsValueOnAuditAndOnReversal)
{
    // A row at -5 worth -100.01 (negative stock allowed earlier): 5 pieces
    // come back at the unit cost; the rounding residue they would leave in
    // the row goes with the row's value to the cost of sales.
    Exec(QStringLiteral("update storegoods set kcnumber=-5, kcmoney=-100.01, qckcnumber=-5, qckcmoney=-100.01 where id=?"), { m_stock });
    const qint64 doc = TakeBack(120, 120, { Line(-5, -120) });
    ASSERT_EQ(Post(Return, doc), QStringLiteral("true"));
    EXPECT_EQ(Kc(m_stock), 0);
    EXPECT_EQ(KcMoney(m_stock), 0);

    // A reversal that empties the row takes the residue with it into the cost.
    Exec(QStringLiteral("update storegoods set kcnumber=1, kcmoney=10, qckcnumber=1, qckcmoney=10 where id=?"), { m_stock });
    const qint64 second = TakeBack(20, 20, { Line(-1, -20) }); // value 10
    ASSERT_EQ(Post(Return, second), QStringLiteral("true"));
    EXPECT_EQ(KcMoney(m_stock), 20);
    const double costBefore = Ljmoney(QStringLiteral("销售成本"));
    Exec(QStringLiteral("update storegoods set kcnumber=1, kcmoney=9.99 where id=?"), { m_stock });
    ASSERT_EQ(Post(Return, second, ReverseAction), QStringLiteral("true"));
    EXPECT_EQ(Kc(m_stock), 0);
    EXPECT_EQ(KcMoney(m_stock), 0);
    EXPECT_NEAR(Ljmoney(QStringLiteral("销售成本")) - costBefore, 9.99, 1e-12);
}

TEST_F(ReturnPosting, FreeReplacementMovesCostOnly)
{
    const qint64 doc = TakeBack(0, 0, { Line(-1, 0) });
    ASSERT_EQ(Post(Return, doc), QStringLiteral("true"));
    EXPECT_EQ(Journal(doc), (QStringList { "库存商品 20 -", "销售成本 - 20" }));
    ASSERT_EQ(Post(Return, doc, ReverseAction), QStringLiteral("true"));
    EXPECT_EQ(Ljmoney(QStringLiteral("库存商品")), 0);
    EXPECT_EQ(Ljmoney(QStringLiteral("销售成本")), 0);
    ExpectBooksAgree();
}

TEST_F(ReturnPosting, Refusals)
{
    Exec(QStringLiteral("update storegoods set kcmoney=-80 where id=?"), { m_stock });
    SetSetting(QStringLiteral("其它配置"), QStringLiteral("不允许成本单价为负数"), QStringLiteral("true"));
    const qint64 unstocked = AddGoods(QStringLiteral("新品"));
    struct Case {
        const char* what;
        qint64 doc;
        QString reply;
    } cases[] = {
        { "no store", TakeBack(10, 10, { Line(-1, -10) }, { { "jhstoreid", 0 } }), QStringLiteral("请录入收货仓库。") },
        { "no customer", TakeBack(10, 10, { Line(-1, -10) }, { { "customerid", 0 } }), QStringLiteral("请录入往来客商。") },
        { "no lines", TakeBack(10, 10, {}), QStringLiteral("请录入销售退货的商品。") },
        { "no stock row", TakeBack(10, 10, { Line(-1, -10, unstocked) }),
            QStringLiteral("有些商品尚未在商品信息中录入，请先在商品信息里录入再审核。") },
        { "negative unit cost", TakeBack(10, 10, { Line(-1, -10) }),
            QStringLiteral("【太阳镜】的成本单价为负数，请先用商品调价单调整此商品的成本单价后再进行此项操作。") },
    };
    const QStringList before = Snapshot();
    for (const Case& c : cases) {
        EXPECT_EQ(Post(Return, c.doc), c.reply) << c.what;
        EXPECT_EQ(Snapshot(), before) << c.what;
    }
    Exec(QStringLiteral("update storegoods set kcmoney=80 where id=?"), { m_stock });
    EXPECT_EQ(Post(Return, TakeBack(10, 0, { Line(-1, -10) }, { { "customerid", 999 } })),
        QStringLiteral("此往来客商尚未录入，请先录入再审核。"));
    EXPECT_EQ(Post(Return, TakeBack(10, 10, { Line(-1, -10) }, { { "subjectid", 0 } })), QStringLiteral("请录入付款帐户。"));
}

// Purchase, sale and sales return, then every reversal in reverse order: the
// books agree after each step and end exactly where they started.
TEST_F(ReturnPosting, ReversingEverythingInReverseOrderRestoresTheStart)
{
    SetSetting(QStringLiteral("打折配置"), QStringLiteral("介绍人的积分比率"), QStringLiteral("0.2"));
    SetSetting(QStringLiteral("打折配置"), QStringLiteral("50"), QStringLiteral("0.9"));
    const qint64 supplier = AddCustomer(QStringLiteral("供货商甲"), QStringLiteral("/供货商"));
    const qint64 introducer = AddCustomer(QStringLiteral("赵六"), QStringLiteral("/零售客户"));
    const qint64 lens = AddGoods(QStringLiteral("镜片"), QStringLiteral("/镜片"), 30);
    AddStock(m_store, lens, 1, 31);
    const QStringList start = Snapshot();

    const qint64 purchase = AddDoc(QStringLiteral("进货单"),
        { { "jhstoreid", m_store }, { "customerid", supplier }, { "cjmoney", 300 }, { "sfmoney", 100 }, { "subjectid", m_cash } },
        { { { "goodsid", m_goods }, { "number", 5 }, { "je", 110 }, { "price", 22 } },
            { { "goodsid", lens }, { "number", 6 }, { "je", 200 }, { "price", 33.34 } } });
    const qint64 sale = AddDoc(Retail,
        { { "chstoreid", m_store }, { "customerid", m_buyer }, { "jsrid", introducer }, { "cjmoney", 400 }, { "sfmoney", 150 },
            { "subjectid", m_cash } },
        { { { "goodsid", m_goods }, { "number", 9 }, { "je", 300 }, { "zk", 1 }, { "jf", 300 } },
            { { "goodsid", lens }, { "number", 7 }, { "je", 100.5 }, { "zk", 1 }, { "jf", 100 } } });
    const qint64 ret = TakeBack(50, 20, { Line(-2, -55), Line(-1, -20, lens) }, { { "jfchange", -5 } });

    const QList<QPair<QString, qint64>> docs { { QStringLiteral("进货单"), purchase }, { Retail, sale }, { Return, ret } };
    QList<QStringList> states;
    for (const auto& d : docs) {
        states << Snapshot();
        ASSERT_EQ(Post(d.first, d.second, AuditAction, QStringLiteral("yes")), QStringLiteral("true")) << d.first.toStdString();
        ExpectBooksAgree();
    }
    EXPECT_EQ(Kc(m_stock), 2); // 4 + 5 - 9 + 2
    EXPECT_EQ(Field("customer", m_buyer, "hyjb").toString(), QStringLiteral("一级会员"));
    for (int i = docs.size() - 1; i >= 0; --i) {
        ASSERT_EQ(Post(docs[i].first, docs[i].second, ReverseAction), QStringLiteral("true")) << docs[i].first.toStdString();
        EXPECT_EQ(Snapshot(), states[i]) << docs[i].first.toStdString();
        ExpectBooksAgree();
    }
    EXPECT_EQ(Snapshot(), start);
    EXPECT_EQ(Value(QStringLiteral("select count(*) from maincheck where description like '红字反冲%'")).toLongLong(), 3);
}
