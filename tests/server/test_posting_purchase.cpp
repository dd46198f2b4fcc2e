// Purchases and purchase returns, with the stock primitives they are built on.
#include "postingfixture.h"

namespace {

// Drives the purchase and purchase-return postings through the shared fixture, then checks stock
// rows, goods prices, supplier balances, document headers and journal rows after each audit or
// reversal. SetUp gives each test one store, one goods row with 8 as its third AddGoods argument,
// and one supplier. Buy and GiveBack build a header on that store and supplier, let extra fields
// override any default, and hand it with the lines to AddDoc. Line fills a detail row, defaulting
// to the fixture goods. Post replies with the text "true" on success or with the refusal text, and
// most tests end by checking that the books agree.
const QString Purchase = QStringLiteral("进货单");
const QString PurchaseReturn = QStringLiteral("进货退货单");

class PurchasePosting : public PostingFixture {
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        m_store = AddStore();
        m_goods = AddGoods(QStringLiteral("镜架A"), QStringLiteral("/镜架"), 8);
        m_supplier = AddCustomer(QStringLiteral("供货商甲"), QStringLiteral("/供货商"));
    }
    // Builds the header for a purchase on the fixture store and supplier, paid from m_cash; cj
    // goes to cjmoney and sf to sfmoney. Each key in extra is inserted over the default. The
    // refusal cases rely on this to blank a store, supplier or account with 0, or to point the
    // supplier at the missing id 999.
    qint64 Buy(double cj, double sf, const QList<Fields>& lines, Fields extra = {})
    {
        Fields h { { "jhstoreid", m_store }, { "customerid", m_supplier }, { "cjmoney", cj }, { "sfmoney", sf }, { "subjectid", m_cash } };
        for (auto it = extra.begin(); it != extra.end(); ++it)
            h.insert(it.key(), it.value());
        return AddDoc(Purchase, h, lines);
    }
    // Works like Buy but for a return: the store goes in chstoreid, not jhstoreid. The return
    // tests pass lines with negative number and je.
    qint64 GiveBack(double cj, double sf, const QList<Fields>& lines, Fields extra = {})
    {
        Fields h { { "chstoreid", m_store }, { "customerid", m_supplier }, { "cjmoney", cj }, { "sfmoney", sf }, { "subjectid", m_cash } };
        for (auto it = extra.begin(); it != extra.end(); ++it)
            h.insert(it.key(), it.value());
        return AddDoc(PurchaseReturn, h, lines);
    }
    // A goods of 0 selects the fixture goods, so any other goods id must be nonzero. A price or
    // lsj of 0 is still written; the first test shows that an lsj of 0 leaves the goods' lsprice
    // as it was.
    Fields Line(double number, double je, double price = 0, double lsj = 0, qint64 goods = 0)
    {
        return { { "goodsid", goods ? goods : m_goods }, { "number", number }, { "je", je }, { "price", price }, { "lsj", lsj } };
    }
    qint64 m_store = 0, m_goods = 0, m_supplier = 0;
};

} // namespace

TEST_F(PurchasePosting, PurchaseAddsStockAtLineValueAndTakesPricesOver)
{
    // The row starts at 5 units worth 40. Buying 10 worth 100 makes it 5+10=15 units and
    // 40+100=140, so stock takes the line value as given.
    const qint64 stock = AddStock(m_store, m_goods, 5, 40);
    Exec(QStringLiteral("update goods set lsprice=30 where id=?"), { m_goods });
    const qint64 doc = Buy(100, 100, { Line(10, 100, 10.5, 0) });
    ASSERT_EQ(Post(Purchase, doc), QStringLiteral("true"));
    EXPECT_EQ(Kc(stock), 15);
    EXPECT_EQ(KcMoney(stock), 140);
    EXPECT_EQ(Field("goods", m_goods, "jhprice").toDouble(), 10.5);
    EXPECT_EQ(Field("goods", m_goods, "lsprice").toDouble(), 30); // lsj 0 keeps the retail price
    // The detail row records the quantity and value moved in. SQLite prints the reals with one
    // decimal, hence 10.0/100.0.
    EXPECT_EQ(Value(QStringLiteral("select rknumber || '/' || rkmoney from detailcheck where checkid=?"), { doc }).toString(),
        QStringLiteral("10.0/100.0"));
    EXPECT_EQ(Field("maincheck", doc, "ifcheck").toString(), QStringLiteral("true"));
    EXPECT_EQ(Field("maincheck", doc, "skje").toDouble(), 100);

    // A nonzero lsj on the line replaces the retail price: 45 here, against the 30 set above.
    const qint64 second = Buy(12, 12, { Line(1, 12, 12, 45) });
    ASSERT_EQ(Post(Purchase, second), QStringLiteral("true"));
    EXPECT_EQ(Field("goods", m_goods, "lsprice").toDouble(), 45);

    // Reversal leaves the prices as the audit set them.
    ASSERT_EQ(Post(Purchase, second, ReverseAction), QStringLiteral("true"));
    // jhprice stays at 12 and lsprice at 45 from the reversed document, while stock goes from 16
    // back to 15.
    EXPECT_EQ(Field("goods", m_goods, "jhprice").toDouble(), 12);
    EXPECT_EQ(Field("goods", m_goods, "lsprice").toDouble(), 45);
    EXPECT_EQ(Kc(stock), 15);
    ExpectBooksAgree();
}

TEST_F(PurchasePosting, PaymentDiscountAndPayableEntries)
{
    // One empty stock row serves all three cases, and each case buys 10 worth 100, so the line
    // value is 100 every time.
    AddStock(m_store, m_goods);
    struct Case {
        const char* what;
        double cj, sf;
        double ysChange; // supplier yfmoney change
        const char* incdec; // increase/decrease of the header
        // These are the expected journal rows, in the order Journal returns them.
        QStringList journal;
    } cases[] = {
        { "part paid with discount", 90, 30, 60, "60/0",
            { "应付款 60 -", "现金 - 30", "进货打折收入 10 -", "库存商品 100 -" } },
        { "paid more than the deal", 90, 120, -30, "0/30",
            { "应付款 - 30", "现金 - 120", "进货打折收入 10 -", "库存商品 100 -" } },
        { "deal above the lines", 110, 0, 110, "110/0",
            { "应付款 110 -", "进货打折收入 -10 -", "库存商品 100 -" } },
    };
    for (const Case& c : cases) {
        // Balances are compared as changes from before, since the cases share the supplier.
        const double before = Field("customer", m_supplier, "yfmoney").toDouble();
        // The lines are worth 100. The first case owes 90-30=60 and books 100-90=10 as discount
        // income. The second pays 120 on a deal of 90, so payable moves by -30 and shows as
        // decrease. The third deals 110, above the lines, so the discount is -10 and payable rises
        // by 110.
        const qint64 doc = Buy(c.cj, c.sf, { Line(10, 100, 10) });
        ASSERT_EQ(Post(Purchase, doc), QStringLiteral("true")) << c.what;
        EXPECT_EQ(Field("customer", m_supplier, "yfmoney").toDouble() - before, c.ysChange) << c.what;
        // SQLite prints the real columns as 60.0 and 0.0, so the short form "60/0" in the case
        // becomes "60.0/0.0" before comparing.
        EXPECT_EQ(Value(QStringLiteral("select increase || '/' || decrease from maincheck where id=?"), { doc }).toString(),
            QString::fromUtf8(c.incdec).replace(QStringLiteral("/"), QStringLiteral(".0/")) + QStringLiteral(".0"))
            << c.what;
        EXPECT_EQ(Journal(doc), c.journal) << c.what;
    }
    ExpectBooksAgree();
}

TEST_F(PurchasePosting, OtherCounterpartKeepsItsBalancesButSubjectsMove)
{
    AddStock(m_store, m_goods);
    // This counterpart is filed under a group other than the supplier one.
    const qint64 other = AddCustomer(QStringLiteral("某单位"), QStringLiteral("/其它"));
    // The header's customerid is replaced with that counterpart; 100 is dealt and 40 paid.
    const qint64 doc = Buy(100, 40, { Line(10, 100, 10) }, { { "customerid", other } });
    ASSERT_EQ(Post(Purchase, doc), QStringLiteral("true"));
    EXPECT_EQ(Field("customer", other, "yfmoney").toDouble(), 0);
    EXPECT_EQ(Field("customer", other, "ysmoney").toDouble(), 0);
    EXPECT_EQ(Field("maincheck", doc, "increase").toDouble(), 0);
    EXPECT_EQ(Field("maincheck", doc, "decrease").toDouble(), 0);
    // Its yfmoney, its ysmoney, and the header's increase and decrease all stay 0. Yet the payable
    // subject still moves by 100-40=60.
    EXPECT_EQ(Ljmoney(QStringLiteral("应付款")), 60);
}

TEST_F(PurchasePosting, PurchaseOrderCountsOnItsFirstLineOfTheGoods)
{
    AddStock(m_store, m_goods);
    // The order is numbered DD001 and has two lines of the same goods, 10 and 5; the purchase
    // finds it through ddbh.
    const qint64 order = AddDoc(QStringLiteral("进货订单"), { { "number", QStringLiteral("DD001") } },
        { Line(10, 0), Line(5, 0) });
    const qint64 doc = Buy(30, 30, { Line(3, 30, 10) }, { { "ddbh", QStringLiteral("DD001") } });
    ASSERT_EQ(Post(Purchase, doc), QStringLiteral("true"));
    // Only the first order line of the goods counts the 3 bought. The second line also matches but
    // stays at 0.
    EXPECT_EQ(Value(QStringLiteral("select group_concat(sfnumberhj, ',') from (select sfnumberhj from detailcheck where checkid=? order by id)"),
                  { order }).toString(),
        QStringLiteral("3.0,0.0"));
    ASSERT_EQ(Post(Purchase, doc, ReverseAction), QStringLiteral("true"));
    // Reversal takes the 3 back off, leaving the order's total at 0.
    EXPECT_EQ(Number(QStringLiteral("select sum(sfnumberhj) from detailcheck where checkid=?"), { order }), 0);

    // An order number that names no order counts nothing and refuses nothing.
    EXPECT_EQ(Post(Purchase, Buy(10, 10, { Line(1, 10, 10) }, { { "ddbh", QStringLiteral("没有") } })), QStringLiteral("true"));
}

TEST_F(PurchasePosting, Refusals)
{
    // This is an empty stock row for the fixture goods, so returning even one unit would go
    // negative.
    AddStock(m_store, m_goods);
    // These goods have no stock row at all; they serve the missing-stock-row case.
    const qint64 noStockGoods = AddGoods(QStringLiteral("新品"));
    // Each case pairs a description, a document type, a document built here with one header field
    // blanked or pointed at the missing id 999, and the exact reply its audit must give.
    const QList<RefusedCase> cases {
        { "no receiving store", Purchase, Buy(10, 10, { Line(1, 10) }, { { "jhstoreid", 0 } }), QStringLiteral("请录入收货仓库。") },
        { "no supplier", Purchase, Buy(10, 10, { Line(1, 10) }, { { "customerid", 0 } }), QStringLiteral("请录入往来客商。") },
        { "no lines", Purchase, Buy(10, 10, {}), QStringLiteral("请录入进货的商品。") },
        { "no stock row", Purchase, Buy(10, 10, { Line(1, 10, 10, 0, noStockGoods) }),
            QStringLiteral("有些商品尚未在商品信息中录入，请先在商品信息里录入再审核。") },
        { "supplier row gone", Purchase, Buy(10, 0, { Line(1, 10) }, { { "customerid", 999 } }),
            QStringLiteral("此往来客商尚未录入，请先录入再审核。") },
        { "paid without an account", Purchase, Buy(10, 10, { Line(1, 10) }, { { "subjectid", 0 } }), QStringLiteral("请录入付款帐户。") },
        { "return without a store", PurchaseReturn, GiveBack(10, 10, { Line(-1, -10) }, { { "chstoreid", 0 } }), QStringLiteral("请录入发货仓库。") },
        { "return without a supplier", PurchaseReturn, GiveBack(10, 10, { Line(-1, -10) }, { { "customerid", 0 } }), QStringLiteral("请录入往来客商。") },
        { "return without lines", PurchaseReturn, GiveBack(10, 10, {}), QStringLiteral("请录入退货的商品。") },
        { "return of more than in stock", PurchaseReturn, GiveBack(10, 10, { Line(-1, -10) }),
            QStringLiteral("此操作后【镜架A】将会出现负库存，请先审核别的单据。") },
    };
    ExpectAuditsRefused(cases);
    // Refusing the no-stock-row purchase leaves no stock row behind for those goods.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from storegoods where goodsid=?"), { noStockGoods }).toLongLong(), 0);

    // With goods to give back, the return meets its counterpart and account checks.
    Exec(QStringLiteral("update storegoods set kcnumber=5, kcmoney=40 where goodsid=?"), { m_goods });
    ExpectAuditsRefused({
        { "return, supplier row gone", PurchaseReturn, GiveBack(10, 0, { Line(-1, -10) }, { { "customerid", 999 } }),
            QStringLiteral("此往来客商尚未录入，请先录入再审核。") },
        { "return refunded without an account", PurchaseReturn, GiveBack(10, 10, { Line(-1, -10) }, { { "subjectid", 0 } }),
            QStringLiteral("请录入收款帐户。") },
    });

    // Paid in full, a supplier that is not there is refused all the same.
    ExpectAuditsRefused({ { "paid in full, supplier row gone", Purchase, Buy(10, 10, { Line(1, 10) }, { { "customerid", 999 } }),
        QStringLiteral("此往来客商尚未录入，请先录入再审核。") } });
}

TEST_F(PurchasePosting, ReturnAtMovingAverageWithResidue)
{
    // 4 units worth 100 average 25 each. Returning 2 takes out 2×25=50, leaving 2 units worth 50,
    // and the detail row records 2 out at 50.
    const qint64 stock = AddStock(m_store, m_goods, 4, 100);
    const qint64 first = GiveBack(50, 50, { Line(-2, -50) });
    ASSERT_EQ(Post(PurchaseReturn, first), QStringLiteral("true"));
    EXPECT_EQ(Kc(stock), 2);
    EXPECT_EQ(KcMoney(stock), 50);
    EXPECT_EQ(Value(QStringLiteral("select cknumber || '/' || ckmoney from detailcheck where checkid=?"), { first }).toString(),
        QStringLiteral("2.0/50.0"));

    const qint64 other = AddGoods(QStringLiteral("镜片B"));
    // The row holds 3 units worth 100.01, so returning all 3 empties it.
    const qint64 row = AddStock(m_store, other, 3, 100.01);
    const qint64 last = GiveBack(100, 100, { Line(-3, -100, 0, 0, other) });
    ASSERT_EQ(Post(PurchaseReturn, last), QStringLiteral("true"));
    EXPECT_EQ(Kc(row), 0);
    EXPECT_EQ(KcMoney(row), 0);
    // Emptying the row takes its whole value of 100.01 as the cost, so the row ends at exactly 0
    // quantity and 0 value.
    EXPECT_EQ(Number(QStringLiteral("select ckmoney from detailcheck where checkid=?"), { last }), 100.01);
    // The return value 100 against the cost 100.01 books the difference.
    EXPECT_EQ(Journal(last).last(), QStringLiteral("进货退货差价 - 0.01"));
    ExpectBooksAgree();
}

TEST_F(PurchasePosting, ReturnFromEmptyRowCostsThePurchasePrice)
{
    const qint64 stock = AddStock(m_store, m_goods); // jhprice 8
    // Returning 2 from an empty row is refused first. With negative stock allowed, it costs 2×8=16
    // at the goods' jhprice and leaves -2 units worth -16.
    const qint64 doc = GiveBack(20, 20, { Line(-2, -20) });
    EXPECT_EQ(Post(PurchaseReturn, doc), QStringLiteral("此操作后【镜架A】将会出现负库存，请先审核别的单据。"));
    SetSetting(QStringLiteral("其它配置"), QStringLiteral("允许负库存"), QStringLiteral("true"));
    ASSERT_EQ(Post(PurchaseReturn, doc), QStringLiteral("true"));
    EXPECT_EQ(Kc(stock), -2);
    EXPECT_EQ(KcMoney(stock), -16);
    EXPECT_EQ(Number(QStringLiteral("select ckmoney from detailcheck where checkid=?"), { doc }), 16);
}

TEST_F(PurchasePosting, ReturnEntriesBalance)
{
    AddStock(m_store, m_goods, 10, 100);
    const double payable = 200;
    // The supplier starts owing 200, so the return's fall shows as 180.
    Exec(QStringLiteral("update customer set yfmoney=? where id=?"), { payable, m_supplier });
    // Return value 30 (cost 20), deal 25, 5 refunded now: payable falls by 20.
    const qint64 doc = GiveBack(25, 5, { Line(-2, -30) });
    ASSERT_EQ(Post(PurchaseReturn, doc), QStringLiteral("true"));
    // Payable falls by the deal less the refund, 25-5=20, and the header records this as decrease.
    EXPECT_EQ(Field("customer", m_supplier, "yfmoney").toDouble(), 180);
    EXPECT_EQ(Field("maincheck", doc, "decrease").toDouble(), 20);
    // The cost is 2 units at the average of 10, which is 20. The loss of 5 is line value 30 less
    // deal 25, and the difference of 10 is line value 30 less cost 20.
    EXPECT_EQ(Journal(doc), (QStringList { "应付款 - 20", "现金 5 -", "进货退货打折亏损 5 -", "库存商品 - 20", "进货退货差价 10 -" }));
}

TEST_F(PurchasePosting, ReversalOfReturnPutsBackTheRecordedCost)
{
    // The row holds 4 units worth 100; the return takes 2 at 25 each, leaving 2 worth 50.
    const qint64 stock = AddStock(m_store, m_goods, 4, 100);
    const qint64 ret = GiveBack(50, 50, { Line(-2, -50) });
    ASSERT_EQ(Post(PurchaseReturn, ret), QStringLiteral("true"));
    // The average changes before the reversal.
    ASSERT_EQ(Post(Purchase, Buy(90, 90, { Line(2, 90, 45) })), QStringLiteral("true"));
    // Reversing the return puts back the 50 it recorded, not 2×35, giving 4+2=6 units and
    // 140+50=190. Its journal rows are removed.
    ASSERT_EQ(Post(PurchaseReturn, ret, ReverseAction), QStringLiteral("true"));
    EXPECT_EQ(Kc(stock), 6);
    EXPECT_EQ(KcMoney(stock), 190);
    EXPECT_EQ(Value(QStringLiteral("select count(*) from subchange where checkid=?"), { ret }).toLongLong(), 0);
    ExpectBooksAgree();
}

TEST_F(PurchasePosting, ReversalLeavesARedLetterCopy)
{
    AddStock(m_store, m_goods);
    // The deal is 30 over lines of 10 and 20, with 10 paid; the fixed date and number must carry
    // over to the copy.
    const qint64 doc = Buy(30, 10, { Line(1, 10, 10), Line(2, 20, 10) }, { { "rq", QStringLiteral("2024-02-05") }, { "number", QStringLiteral("JH9") } });
    ASSERT_EQ(Post(Purchase, doc), QStringLiteral("true"));
    m_session.SessionUser = QStringLiteral("超级用户");
    ASSERT_EQ(Post(Purchase, doc, ReverseAction), QStringLiteral("true"));
    // The copy is the newest header row, so it has the highest id.
    const qint64 copy = Value(QStringLiteral("select max(id) from maincheck")).toLongLong();
    ASSERT_NE(copy, doc);
    QSqlQuery q = Run(QStringLiteral("select djtype, rq, number, ifcheck, ifrollback, cjmoney, sfmoney, increase, description "
                                     "from maincheck where id=?"),
        { copy });
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), Purchase);
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("2024-02-05"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("JH9"));
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("true"));
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("true"));
    EXPECT_EQ(q.value(5).toDouble(), 30);
    EXPECT_EQ(q.value(6).toDouble(), 10);
    // increase is 30-10=20, carried from the posted document.
    EXPECT_EQ(q.value(7).toDouble(), 20);
    EXPECT_EQ(q.value(8).toString(), QStringLiteral("红字反冲【2024-02-05】的【进货单】"));
    // The copy's lines keep the original values and order.
    EXPECT_EQ(Value(QStringLiteral("select group_concat(je, ',') from (select je from detailcheck where checkid=? order by id)"), { copy }).toString(),
        QStringLiteral("10.0,20.0"));
    EXPECT_EQ(Field("maincheck", doc, "ifrollback").toString(), QStringLiteral("true"));
    // No journal rows remain: the original's rows are gone and the copy adds none.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from subchange")).toLongLong(), 0);

    // A reversal dated before the open month is refused.
    Exec(QStringLiteral("update monthtable set qsdate='2024-03-01'"));
    // The document posts inside the open month. Its date is then moved one day before the month's
    // start, so only the reversal meets the date check.
    const qint64 old = Buy(10, 10, { Line(1, 10) }, { { "rq", QStringLiteral("2024-03-01") } });
    ASSERT_EQ(Post(Purchase, old), QStringLiteral("true"));
    Exec(QStringLiteral("update maincheck set rq='2024-02-29' where id=?"), { old });
    EXPECT_EQ(Post(Purchase, old, ReverseAction), QStringLiteral("本单据的日期小于本月的起始日期，不能进行红字反冲。"));
}

TEST_F(PurchasePosting, ManyLinesAndFewLinesPostTheSame)
{
    // 37 lines read one stock row each; 38 search the store's stock. Both
    // land on the same rows with the same values.
    QList<qint64> goods, rows;
    // Creates 38 goods, each with one stock row of 1 unit worth 1.
    for (int i = 0; i < 38; ++i) {
        goods << AddGoods(QStringLiteral("商品%1").arg(i));
        rows << AddStock(m_store, goods.last(), 1, 1);
    }
    QList<Fields> lines37, lines38;
    for (int i = 0; i < 38; ++i) {
        // Every line moves 2 units worth 3.
        const Fields line = Line(2, 3, 1.5, 0, goods[i]);
        if (i < 37)
            lines37 << line;
        lines38 << line;
    }
    // cj 111 is 37×3 and cj 114 is 38×3, matching the line totals.
    ASSERT_EQ(Post(Purchase, Buy(111, 111, lines37)), QStringLiteral("true"));
    ASSERT_EQ(Post(Purchase, Buy(114, 114, lines38)), QStringLiteral("true"));
    for (int i = 0; i < 38; ++i) {
        // The first 37 goods got both purchases: 1+2+2=5 units worth 1+3+3=7. The last got only
        // the second purchase: 3 units worth 4.
        EXPECT_EQ(Kc(rows[i]), i < 37 ? 5 : 3);
        EXPECT_EQ(KcMoney(rows[i]), i < 37 ? 7 : 4);
    }
    ExpectBooksAgree();
}

TEST_F(PurchasePosting, StockInLeavingNegativeValueIsRefused)
{
    // Purchase reversal moves stock back with the full check: a row left at
    // quantity 0 and value -0.01 counts as negative stock.
    const qint64 stock = AddStock(m_store, m_goods);
    // The empty row takes in 2 units worth 10.
    const qint64 doc = Buy(10, 10, { Line(2, 10) });
    ASSERT_EQ(Post(Purchase, doc), QStringLiteral("true"));
    // Lowers the value to 9.99, so taking back 10 would leave 0 units worth -0.01.
    Exec(QStringLiteral("update storegoods set kcmoney=9.99 where id=?"), { stock });
    EXPECT_EQ(Post(Purchase, doc, ReverseAction), QStringLiteral("此操作后【镜架A】将会出现负库存，请先审核别的单据。"));
    // The refusal leaves the 2 units in place.
    EXPECT_EQ(Kc(stock), 2);
}
