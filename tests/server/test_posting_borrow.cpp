// Borrowing of goods: borrow-in, giving borrowed goods back and
// borrow-to-purchase, each audited and reversed.
#include "loanfixture.h"

namespace {

// The three document type names used as both the posting type and the document kind; each test
// below picks one of them.
const QString BorrowIn = QStringLiteral("借进单");
const QString GiveBack = QStringLiteral("借进还出单");
const QString BorrowToPurchase = QStringLiteral("借进转进货单");

// Fixture for borrowing documents, all against the fixture's single supplier, m_supplier.
class BorrowingPosting : public LoanFixture {
protected:
    // Builds a document of the given type with one line per entry of numbers; header fields
    // override the defaults and je is the line amount.
    qint64 Doc(const QString& type, qint64 goods, const QList<double>& numbers, const Fields& header = {}, double je = 0)
    {
        // The third argument is true only for the give-back type, the one kind of the three that
        // ships goods out.
        return LoanDoc(type, m_supplier, type == GiveBack, goods, numbers, header, je);
    }
    // Expected refusal text for a quantity shortage, always naming the fixed supplier of this
    // fixture plus the goods and the closing reason.
    static QString Short(const QString& goodsName, const QString& tail) { return ShortReply(QStringLiteral("供货商乙"), goodsName, tail); }
};

} // namespace

// Each case audits one document on a fresh goods item, checks stock, loan,
// line and journal, then reverses it and finds everything as before.
TEST_F(BorrowingPosting, AuditAndReversalOfEachKind)
{
    // One audit-and-reverse scenario. kc/kcmoney seed the stock row, jhprice is the goods'
    // purchase price (empty means none), borrowed seeds the opening loan, and stock, loan and line
    // are expected "number/money" strings after the audit.
    struct Case {
        const char* what;
        QString type;
        double kc, kcmoney;
        QVariant jhprice;
        std::optional<QPair<double, double>> borrowed; // opening loan from the supplier
        double number, je, cj, sf; // unpaid documents carry no account
        QString stock, loan, line, lineColumns;
        QStringList journal;
        double payable; // change of the supplier's yfmoney
    } cases[] = {
        { "borrowing 5 into 10 worth 30", BorrowIn, 10, 30, {}, {}, 5, 0, 0, 0,
            "15/45", "0/0 5/15", "5/15/5/15", "rknumber, rkmoney, zjnumber, zjmoney", { "借进商品 15 -", "库存商品 15 -" }, 0 },
        { "borrowing into an empty row at the purchase price", BorrowIn, 0, 0, 8, {}, 2, 0, 0, 0,
            "2/16", "0/0 2/16", "2/16", "rknumber, rkmoney", { "借进商品 16 -", "库存商品 16 -" }, 0 },
        { "borrowing into an empty row without a price", BorrowIn, 0, 0, {}, {}, 2, 0, 0, 0,
            "2/0", "0/0 2/0", "2/0", "rknumber, rkmoney", {}, 0 },
        { "giving back at the borrowed cost", GiveBack, 10, 30, {}, QPair<double, double>(5, 20), 2, 0, 0, 0,
            "8/22", "0/0 3/12", "2/8/2/8", "cknumber, ckmoney, jsnumber, jsmoney", { "借进商品 - 8", "库存商品 - 8" }, 0 },
        { "giving back more than the store holds", GiveBack, 1, 3, {}, QPair<double, double>(5, 20), 3, 0, 0, 0,
            "-2/-9", "0/0 2/8", "3/12", "cknumber, ckmoney", { "借进商品 - 12", "库存商品 - 12" }, 0 },
        { "giving back empties the row with its residue", GiveBack, 2, 7, {}, QPair<double, double>(2, 6), 2, 0, 0, 0,
            "0/0", "0/0 0/-1", "2/7", "cknumber, ckmoney", { "借进商品 - 7", "库存商品 - 7" }, 0 },
        { "buying all that was borrowed, paid in full", BorrowToPurchase, 0, 0, {}, QPair<double, double>(3, 10), 3, 12, 12, 12,
            "0/0", "0/0 0/0", "3/10", "jsnumber, jsmoney", { "现金 - 12", "借进商品 - 10", "借转进货结算与成本差 - 2" }, 0 },
        { "buying at the borrowed cost on credit", BorrowToPurchase, 0, 0, {}, QPair<double, double>(4, 16), 2, 8, 8, 0,
            "0/0", "0/0 2/8", "2/8", "jsnumber, jsmoney", { "应付款 8 -", "借进商品 - 8" }, 8 },
        { "buying below the borrowed cost, paid more than the deal", BorrowToPurchase, 0, 0, {}, QPair<double, double>(2, 8), 2, 5, 4, 6,
            "0/0", "0/0 0/0", "2/8", "jsnumber, jsmoney",
            { "应付款 -2 -", "现金 - 6", "进货打折收入 1 -", "借进商品 - 8", "借转进货结算与成本差 3 -" }, -2 },
    };
    // Counter for unique goods names, so every case gets its own goods and stock row and cases
    // cannot disturb one another.
    int n = 0;
    for (const Case& c : cases) {
        const qint64 goods = AddGoods(QStringLiteral("商品%1").arg(++n), QStringLiteral("/镜架"), c.jhprice);
        m_stock[goods] = AddStock(m_store, goods, c.kc, c.kcmoney);
        if (c.borrowed)
            OpeningLoan(m_supplier, goods, 0, 0, c.borrowed->first, c.borrowed->second);
        // The payment account is set only when something is paid. For example, the credit purchase
        // case (sf 0) carries subject 0 and must still post.
        const qint64 doc = Doc(c.type, goods, { c.number }, { { "cjmoney", c.cj }, { "sfmoney", c.sf }, { "subjectid", c.sf != 0 ? m_cash : 0 } }, c.je);
        // Taken after the document is saved but before the audit, so the reversal is checked
        // against the pre-audit state rather than the initial fixture.
        const QStringList before = LoanSnapshot();
        // Payable is compared as a change. In the third purchase case the deal is 4 and 6 is paid,
        // so yfmoney moves by 4-6 = -2.
        const double yf = Field("customer", m_supplier, "yfmoney").toDouble();

        // ASSERT stops the whole test on a failed audit, because reversing an unposted document
        // would only add noise.
        ASSERT_EQ(Post(c.type, doc), QStringLiteral("true")) << c.what;
        EXPECT_EQ(Stock(goods), c.stock) << c.what;
        // The borrow-in case "borrowing 5 into 10 worth 30" values at the row's unit cost 30/10 =
        // 3, so 5 units give 15. The residue case leaves loan money 6-7 = -1, because the full
        // stock money 7 leaves with the last 2 units.
        EXPECT_EQ(Loan(m_supplier, goods), c.loan) << c.what;
        EXPECT_EQ(LineValues(doc, c.lineColumns), c.line) << c.what;
        EXPECT_EQ(Journal(doc), c.journal) << c.what;
        EXPECT_EQ(Field("customer", m_supplier, "yfmoney").toDouble() - yf, c.payable) << c.what;
        ExpectLoanBooksAgree();

        // Reversal runs on the same document id; afterwards stock, loan and journal must all match
        // the snapshot from before the audit.
        ASSERT_EQ(Post(c.type, doc, ReverseAction), QStringLiteral("true")) << c.what;
        EXPECT_EQ(LoanSnapshot(), before) << c.what;
        EXPECT_EQ(Journal(doc), QStringList()) << c.what;
        ExpectLoanBooksAgree();
    }
}

TEST_F(BorrowingPosting, BorrowInJoinsTheRowOfALoanTheOtherWay)
{
    // Stock of 10 worth 30, a unit cost of 3.
    const qint64 goods = Goods(QStringLiteral("镜架A"), 10, 30);
    // Opening loan 2/6 placed in the first pair of the row, the side opposite to what a borrow-in
    // fills.
    const qint64 row = OpeningLoan(m_supplier, goods, 2, 6);
    ASSERT_EQ(Post(BorrowIn, Doc(BorrowIn, goods, { 1 })), QStringLiteral("true"));
    // Exactly one loan row exists for the goods, and it is the opening one, so borrow-in adds to
    // an existing row instead of inserting a new one.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from goodsinout where goodsid=?"), { goods }).toLongLong(), 1);
    EXPECT_EQ(Value(QStringLiteral("select id from goodsinout where goodsid=?"), { goods }).toLongLong(), row);
    // The borrow-in of 1 lands in the second pair at unit cost 3, next to the untouched 2/6.
    EXPECT_EQ(Loan(m_supplier, goods), QStringLiteral("2/6 1/3"));

    // A new row carries numbers on both sides.
    const qint64 other = Goods(QStringLiteral("镜片B"), 4, 8);
    ASSERT_EQ(Post(BorrowIn, Doc(BorrowIn, other, { 1 })), QStringLiteral("true"));
    // Unit cost 8/4 = 2, so one unit is 1/2, and the fresh row shows 0/0 on the other side.
    EXPECT_EQ(Loan(m_supplier, other), QStringLiteral("0/0 1/2"));
}

TEST_F(BorrowingPosting, GivingBackIgnoresEveryStockCheck)
{
    // Turns on the refusal of negative unit costs so that give-back can be shown to bypass it.
    SetSetting(QStringLiteral("其它配置"), QStringLiteral("不允许成本单价为负数"), QStringLiteral("true"));
    // Negative stock is not allowed (the default) and the row's unit cost is
    // already negative.
    const qint64 goods = Goods(QStringLiteral("镜架A"), 1, -2);
    OpeningLoan(m_supplier, goods, 0, 0, 3, 9);
    const qint64 doc = Doc(GiveBack, goods, { 3 });
    ASSERT_EQ(Post(GiveBack, doc), QStringLiteral("true"));
    // Giving back 3 at the borrowed cost 9/3 = 3 takes 9, so 1/-2 becomes -2/-11 with no refusal.
    EXPECT_EQ(Stock(goods), QStringLiteral("-2/-11"));
    ASSERT_EQ(Post(GiveBack, doc, ReverseAction), QStringLiteral("true"));
    EXPECT_EQ(Stock(goods), QStringLiteral("1/-2"));
    // The loan row returns to its opening 3/9.
    EXPECT_EQ(Loan(m_supplier, goods), QStringLiteral("0/0 3/9"));
}

TEST_F(BorrowingPosting, Refusals)
{
    const qint64 goods = Goods(QStringLiteral("镜架A"), 3, 9);
    const qint64 never = Goods(QStringLiteral("镜片B"), 3, 9);
    const qint64 empty = Goods(QStringLiteral("护理液C"), 3, 9);
    const qint64 negative = Goods(QStringLiteral("太阳镜D"), 2, -4);
    // A row already at -3 so that even a borrow-in check reports negative stock.
    const qint64 shortRow = Goods(QStringLiteral("镜盒E"), -3, -3);
    const qint64 noStock = AddGoods(QStringLiteral("新品"));
    OpeningLoan(m_supplier, goods, 0, 0, 2, 6);
    // A loan row with zero quantity but residual money, so giving back 0 still counts as more than
    // was borrowed.
    OpeningLoan(m_supplier, empty, 0, 0, 0, 0.5);
    // Counterpart 999 has no customer record but does have a loan, so the later credit-purchase
    // case fails on the missing counterpart and not on quantity.
    OpeningLoan(999, goods, 0, 0, 2, 6);
    SetSetting(QStringLiteral("其它配置"), QStringLiteral("不允许成本单价为负数"), QStringLiteral("true"));
    const QList<RefusedCase> cases {
        { "borrow-in without a store", BorrowIn, Doc(BorrowIn, goods, { 1 }, { { "jhstoreid", 0 } }), QStringLiteral("请录入收货仓库。") },
        { "borrow-in without a counterpart", BorrowIn, Doc(BorrowIn, goods, { 1 }, { { "customerid", 0 } }), QStringLiteral("请录入往来客商。") },
        { "borrow-in without lines", BorrowIn, Doc(BorrowIn, goods, {}), QStringLiteral("请录入借进商品。") },
        { "borrow-in without a stock row", BorrowIn, Doc(BorrowIn, noStock, { 1 }),
            QStringLiteral("有些商品尚未在商品信息中录入，请先在商品信息里录入再审核。") },
        { "borrow-in at a negative unit cost", BorrowIn, Doc(BorrowIn, negative, { 1 }),
            QStringLiteral("【太阳镜D】的成本单价为负数，请先用商品调价单调整此商品的成本单价后再进行此项操作。") },
        { "borrow-in that leaves the row short", BorrowIn, Doc(BorrowIn, shortRow, { 1 }),
            QStringLiteral("此操作后【镜盒E】将会出现负库存，请先审核别的单据。") },
        { "give-back without a store", GiveBack, Doc(GiveBack, goods, { 1 }, { { "chstoreid", 0 } }), QStringLiteral("请录入发货仓库。") },
        { "give-back without a counterpart", GiveBack, Doc(GiveBack, goods, { 1 }, { { "customerid", 0 } }), QStringLiteral("请录入往来客商。") },
        { "give-back without lines", GiveBack, Doc(GiveBack, goods, {}), QStringLiteral("请录入借进还出的商品。") },
        { "give-back without a stock row", GiveBack, Doc(GiveBack, noStock, { 1 }),
            QStringLiteral("有些商品尚未在商品信息中录入，请先在商品信息里录入再审核。") },
        { "giving back 3 when 2 are borrowed", GiveBack, Doc(GiveBack, goods, { 3 }), Short(QStringLiteral("镜架A"), QStringLiteral("还出数量大于借进数量。")) },
        { "giving back what was never borrowed", GiveBack, Doc(GiveBack, never, { 1 }), Short(QStringLiteral("镜片B"), QStringLiteral("还出数量大于借进数量。")) },
        { "giving back when nothing is borrowed", GiveBack, Doc(GiveBack, empty, { 0 }), Short(QStringLiteral("护理液C"), QStringLiteral("还出数量大于借进数量。")) },
        { "purchase without a counterpart", BorrowToPurchase, Doc(BorrowToPurchase, goods, { 1 }, { { "customerid", 0 } }), QStringLiteral("请录入往来客商。") },
        { "purchase without lines", BorrowToPurchase, Doc(BorrowToPurchase, goods, {}), QStringLiteral("请录入借进转进货的商品。") },
        { "purchase of more than is borrowed", BorrowToPurchase, Doc(BorrowToPurchase, goods, { 1, 2 }),
            Short(QStringLiteral("镜架A"), QStringLiteral("结算数量大于借进数量。")) },
        { "purchase paid without an account", BorrowToPurchase,
            Doc(BorrowToPurchase, goods, { 1 }, { { "cjmoney", 3 }, { "sfmoney", 3 }, { "subjectid", 0 } }, 3), QStringLiteral("请录入付款帐户。") },
        { "purchase on credit from a counterpart that is gone", BorrowToPurchase,
            Doc(BorrowToPurchase, goods, { 1 }, { { "customerid", 999 }, { "cjmoney", 3 } }, 3), QStringLiteral("此往来客商尚未录入，请先录入再审核。") },
    };
    // Each case is audited and expected to be refused; the lambda supplies the loan state compared
    // around every attempt.
    ExpectAuditsRefused(cases, [this] { return LoanSnapshot(); });
    // Refused give-backs must not leave empty loan rows behind for goods never borrowed or lacking
    // stock.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from goodsinout where goodsid in (?, ?)"), { never, noStock }).toLongLong(), 0);
}

TEST_F(BorrowingPosting, PurchaseReversalCopyAndItsCounterpart)
{
    const qint64 goods = Goods(QStringLiteral("镜架A"), 0, 0);
    OpeningLoan(m_supplier, goods, 0, 0, 2, 8);
    // Deal 10 with 4 paid leaves 6 owed, which shows up as increase 6 and skje 4 after the audit.
    const qint64 doc = Doc(BorrowToPurchase, goods, { 2 }, { { "cjmoney", 10 }, { "sfmoney", 4 } }, 10);
    ASSERT_EQ(Post(BorrowToPurchase, doc), QStringLiteral("true"));
    EXPECT_EQ(Field("maincheck", doc, "increase").toDouble(), 6);
    EXPECT_EQ(Field("maincheck", doc, "skje").toDouble(), 4);

    // With the counterpart gone the reversal cannot move its balance back.
    const QVariant saved = Field("customer", m_supplier, "name");
    // Moving the customer's id away makes the counterpart look deleted without losing the row, so
    // it can be moved back.
    Exec(QStringLiteral("update customer set id=9999 where id=?"), { m_supplier });
    EXPECT_EQ(Post(BorrowToPurchase, doc, ReverseAction), QStringLiteral("此往来客商尚未录入，请先录入再反冲。"));
    // The refused reversal must leave the document unreversed.
    EXPECT_EQ(Field("maincheck", doc, "ifrollback").toString(), QStringLiteral("false"));
    Exec(QStringLiteral("update customer set id=? where id=9999"), { m_supplier });

    ASSERT_EQ(Post(BorrowToPurchase, doc, ReverseAction), QStringLiteral("true"));
    // The reversal writes a red copy as the newest maincheck row, which carries the same increase
    // of 6.
    const qint64 copy = Value(QStringLiteral("select max(id) from maincheck")).toLongLong();
    EXPECT_EQ(Field("maincheck", copy, "description").toString(), QStringLiteral("红字反冲【2024-03-01】的【借转进货单】"));
    EXPECT_EQ(Field("maincheck", copy, "djtype").toString(), BorrowToPurchase);
    EXPECT_EQ(Field("maincheck", copy, "increase").toDouble(), 6);
    // Reversal takes the 6 back off the payable.
    EXPECT_EQ(Field("customer", m_supplier, "yfmoney").toDouble(), 0);
    EXPECT_EQ(Loan(m_supplier, goods), QStringLiteral("0/0 2/8"));
    ExpectLoanBooksAgree();
}

TEST_F(BorrowingPosting, ReversalsWhoseLoanRowIsGoneStillRestoreStockAndSubjects)
{
    const qint64 goods = Goods(QStringLiteral("镜架A"), 10, 30);
    const QStringList start = Snapshot();
    // Borrow 4 at unit cost 3 (stock 10/30), which is 12.
    const qint64 in = Doc(BorrowIn, goods, { 4 });
    ASSERT_EQ(Post(BorrowIn, in), QStringLiteral("true"));
    const qint64 out = Doc(GiveBack, goods, { 1 });
    ASSERT_EQ(Post(GiveBack, out), QStringLiteral("true"));
    const qint64 bought = Doc(BorrowToPurchase, goods, { 1 }, { { "cjmoney", 5 } }, 5);
    ASSERT_EQ(Post(BorrowToPurchase, bought), QStringLiteral("true"));
    // Borrowed-goods subject: 12 in, 3 given back and 3 bought at cost leaves 6.
    EXPECT_EQ(Ljmoney(QStringLiteral("借进商品")), 6);

    // Reversed newest first, each after its loan rows are gone, and the books must return to
    // start.
    ExpectReversedWithoutLoanRows(m_supplier, goods, { { BorrowToPurchase, bought }, { GiveBack, out }, { BorrowIn, in } }, start);
}

TEST_F(BorrowingPosting, BorrowInReversalRefusedWhenTheGoodsAreGone)
{
    // Goods priced 3 with an empty stock row, so the borrow-in values 2 units at 3.
    const qint64 goods = Goods(QStringLiteral("镜架A"), 0, 0, 3);
    const qint64 doc = Doc(BorrowIn, goods, { 2 });
    ASSERT_EQ(Post(BorrowIn, doc), QStringLiteral("true"));
    // Two of the borrowed units were sold meanwhile.
    Exec(QStringLiteral("update storegoods set kcnumber=1, kcmoney=3 where id=?"), { StockOf(goods) });
    const QStringList before = LoanSnapshot();
    // Reversing would take out 2 units from a row that holds 1, so the reversal is refused with
    // the negative-stock message.
    EXPECT_EQ(Post(BorrowIn, doc, ReverseAction), QStringLiteral("此操作后【镜架A】将会出现负库存，请先审核别的单据。"));
    // The refused reversal changes no loan data.
    EXPECT_EQ(LoanSnapshot(), before);
}
