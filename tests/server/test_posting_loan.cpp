// Lending of goods: lend-out, return of lent goods and lend-to-sale, each
// audited and reversed.
#include "loanfixture.h"

namespace {

// The three lending kinds, by the document type the server knows; every helper below takes one of
// them.
const QString LendOut = QStringLiteral("借出单");
const QString LendReturn = QStringLiteral("借出还回单");
const QString LendToSale = QStringLiteral("借转销售单");

// Adds to LoanFixture only two shorthands, both tied to the fixture's customer by default.
class LendingPosting : public LoanFixture {
protected:
    // Builds a document of the given type for m_customer on one goods item, one line per entry of
    // numbers; the flag LoanDoc gets is true only for a lend-out, and header and je carry what a
    // case changes.
    qint64 Doc(const QString& type, qint64 goods, const QList<double>& numbers, const Fields& header = {}, double je = 0)
    {
        return LoanDoc(type, m_customer, type == LendOut, goods, numbers, header, je);
    }
    // The reply for a return or sale that asks for more than is on loan, built by ShortReply from
    // customer, goods name and the tail naming the quantity that is short.
    static QString Short(const QString& goodsName, const QString& tail, const QString& customer = QStringLiteral("客户甲"))
    {
        return ShortReply(customer, goodsName, tail);
    }
};

} // namespace

// Each case audits one document on a fresh goods item, checks stock, loan,
// line and journal, then reverses it and finds everything as before.
TEST_F(LendingPosting, AuditAndReversalOfEachKind)
{
    // One audit per case: the stock row and opening loan set up first, the document, then the
    // stock, loan, line and journal expected after the audit.
    struct Case {
        const char* what;
        QString type;
        // Stock before, as quantity and value; 10 worth 30 is a unit cost of 3, so lending 4 takes
        // 12 and leaves "6/18".
        double kc, kcmoney;           // the stock row before
        // When set, an opening loan of (quantity, value) for the counterpart on this goods item;
        // empty means no loan row before the audit.
        std::optional<QPair<double, double>> lent; // opening loan of the customer
        // number is the line quantity, je the line amount, cj the deal and sf the amount paid; the
        // discount case has a line of 20, a deal of 18 and 5 paid, so the receivable gets 13 and
        // the discount loss 2.
        double number, je, cj, sf; // unpaid documents carry no account
        // A lend-to-sale to the supplier, whose balance is read from yfmoney and moves the other
        // way.
        bool supplier;
        // Expected values joined by "/": stock as quantity/value, loan as two pairs, line as the
        // lineColumns values in order; a return of 2 from a loan of 3 worth 10 goes at 10/3 each,
        // 6.6666666667.
        QString stock, loan, line, lineColumns;
        // Journal entries as "subject debit credit", with "-" for the empty side; a return of a
        // loan worth 0 books nothing.
        QStringList journal;
    } cases[] = {
        { "first lend-out makes the loan row", LendOut, 10, 30, {}, 4, 0, 0, 0, false,
            "6/18", "4/12 0/0", "4/12/4/12", "cknumber, ckmoney, zjnumber, zjmoney", { "借出商品 12 -", "库存商品 - 12" } },
        { "lending the last units takes the residue", LendOut, 2, 10.01, {}, 2, 0, 0, 0, false,
            "0/0", "2/10.01 0/0", "2/10.01", "cknumber, ckmoney", { "借出商品 10.01 -", "库存商品 - 10.01" } },
        { "a second lend-out adds to the row", LendOut, 10, 30, QPair<double, double>(1, 3), 2, 0, 0, 0, false,
            "8/24", "3/9 0/0", "2/6", "zjnumber, zjmoney", { "借出商品 6 -", "库存商品 - 6" } },
        { "return at the average lent cost", LendReturn, 5, 20, QPair<double, double>(3, 10), 2, 0, 0, 0, false,
            "7/26.6666666667", "1/3.33333333333 0/0", "2/6.66666666667/2/6.66666666667", "rknumber, rkmoney, jsnumber, jsmoney",
            { "借出商品 - 6.66666666667", "库存商品 6.66666666667 -" } },
        { "return of a loan that is 0 worth", LendReturn, 5, 20, QPair<double, double>(2, 0), 2, 0, 0, 0, false,
            "7/20", "0/0 0/0", "2/0", "rknumber, rkmoney", {} },
        { "lend-to-sale paid in full", LendToSale, 0, 0, QPair<double, double>(3, 10), 3, 30, 30, 30, false,
            "0/0", "0/0 0/0", "3/10/20", "jsnumber, jsmoney, ml", { "现金 30 -", "借出商品 - 10", "销售收入 30 -", "销售成本 10 -" } },
        { "lend-to-sale on credit with a discount", LendToSale, 0, 0, QPair<double, double>(4, 16), 2, 20, 18, 5, false,
            "0/0", "2/8 0/0", "2/8/12", "jsnumber, jsmoney, ml",
            { "应收款 13 -", "现金 5 -", "销售打折亏损 2 -", "借出商品 - 8", "销售收入 20 -", "销售成本 8 -" } },
        { "lend-to-sale to a supplier", LendToSale, 0, 0, QPair<double, double>(1, 4), 1, 10, 10, 0, true,
            "0/0", "0/0 0/0", "1/4", "jsnumber, jsmoney", { "应收款 10 -", "借出商品 - 4", "销售收入 10 -", "销售成本 4 -" } },
        { "lend-to-sale given away still costs", LendToSale, 0, 0, QPair<double, double>(1, 4), 1, 0, 0, 0, false,
            "0/0", "0/0 0/0", "1/4/-4", "jsnumber, jsmoney, ml", { "借出商品 - 4", "销售成本 4 -" } },
    };
    // Numbers the goods names, so each case starts on a new item with no earlier movements.
    int n = 0;
    for (const Case& c : cases) {
        const qint64 counterpart = c.supplier ? m_supplier : m_customer;
        const qint64 goods = Goods(QStringLiteral("商品%1").arg(++n), c.kc, c.kcmoney);
        if (c.lent)
            OpeningLoan(counterpart, goods, c.lent->first, c.lent->second);
        // The account is set only when something is paid; 0 leaves the document with no account.
        const qint64 doc = Doc(c.type, goods, { c.number },
            { { "customerid", counterpart }, { "cjmoney", c.cj }, { "sfmoney", c.sf }, { "subjectid", c.sf != 0 ? m_cash : 0 } }, c.je);
        // Taken after the document is stored and before the audit, so the reversal must bring the
        // books back to exactly this.
        const QStringList before = LoanSnapshot();
        // The counterpart's balance before the audit, so the change it makes can be checked alone.
        const double ys = Field("customer", counterpart, c.supplier ? "yfmoney" : "ysmoney").toDouble();

        // A sale below cost asks first, as every selling kind does; "yes" goes on.
        ASSERT_EQ(Post(c.type, doc, AuditAction, QStringLiteral("yes")), QStringLiteral("true")) << c.what;
        EXPECT_EQ(Stock(goods), c.stock) << c.what;
        EXPECT_EQ(Loan(counterpart, goods), c.loan) << c.what;
        EXPECT_EQ(LineValues(doc, c.lineColumns), c.line) << c.what;
        EXPECT_EQ(Journal(doc), c.journal) << c.what;
        EXPECT_EQ(Field("maincheck", doc, "ifcheck").toString(), QStringLiteral("true")) << c.what;
        // What the counterpart still owes of a lend-to-sale lands on its balance.
        const double owed = c.cj - c.sf;
        // owed is the deal less the amount paid; for the supplier with a deal of 10 and nothing
        // paid, yfmoney falls by 10 instead of ysmoney rising.
        EXPECT_EQ(Field("customer", counterpart, c.supplier ? "yfmoney" : "ysmoney").toDouble() - ys, c.supplier ? -owed : owed) << c.what;
        // Checked after the audit and again after the reversal.
        ExpectLoanBooksAgree();

        // The reversal takes the default action of the fixture's Post, with no "yes"; it must
        // leave no journal for the document.
        ASSERT_EQ(Post(c.type, doc, ReverseAction), QStringLiteral("true")) << c.what;
        EXPECT_EQ(LoanSnapshot(), before) << c.what;
        EXPECT_EQ(Journal(doc), QStringList()) << c.what;
        ExpectLoanBooksAgree();
    }
}

TEST_F(LendingPosting, FirstLendOutRowTakesItsIdFromTheCounter)
{
    const qint64 goods = Goods(QStringLiteral("镜架A"), 10, 30);
    // The new loan row must take the next value of the goodsinout counter in systemset.
    const qint64 expected = Value(QStringLiteral("select f_value from systemset where mkey='标识' and name='goodsinout'")).toLongLong() + 1;
    // Lines of 1 and 2 at a unit cost of 3, so the loan row reads 3 worth 9.
    ASSERT_EQ(Post(LendOut, Doc(LendOut, goods, { 1, 2 })), QStringLiteral("true"));
    // Two lines of one goods item share the row the first line made.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from goodsinout where goodsid=?"), { goods }).toLongLong(), 1);
    EXPECT_EQ(Value(QStringLiteral("select id from goodsinout where goodsid=?"), { goods }).toLongLong(), expected);
    EXPECT_EQ(Loan(m_customer, goods), QStringLiteral("3/9 0/0"));
    // No loan row in the table may hold a null quantity or value column.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from goodsinout where jjnumber is null or jjmoney is null "
                                   "or qcjcnumber is null or qcjjmoney is null")).toLongLong(), 0);
}

TEST_F(LendingPosting, ReturnOfTheWholeLoanKeepsItsResidueAndSaleClearsIt)
{
    const qint64 returned = Goods(QStringLiteral("镜架A"), 0, 0);
    // 7 units worth 0.03 on loan; each unit goes back at 0.03/7.
    OpeningLoan(m_customer, returned, 7, 0.03);
    ASSERT_EQ(Post(LendReturn, Doc(LendReturn, returned, { 7 })), QStringLiteral("true"));
    // The same product in doubles as the return; it differs from 0.03, so the row keeps a residue
    // in value while its quantity reaches 0.
    const double amount = 7 * (0.03 / 7);
    EXPECT_EQ(Number(QStringLiteral("select jcnumber from goodsinout where goodsid=?"), { returned }), 0);
    EXPECT_EQ(Number(QStringLiteral("select jcmoney from goodsinout where goodsid=?"), { returned }), 0.03 - amount);
    EXPECT_NE(0.03 - amount, 0.0);

    const qint64 sold = Goods(QStringLiteral("镜架B"), 0, 0);
    OpeningLoan(m_customer, sold, 7, 0.03);
    // Lines of 3 and 4 sell the whole 7, given away for nothing, so the audit below cost needs the
    // "yes".
    const qint64 sale = Doc(LendToSale, sold, { 3, 4 }, { { "cjmoney", 0 }, { "sfmoney", 0 } });
    ASSERT_EQ(Post(LendToSale, sale, AuditAction, QStringLiteral("yes")), QStringLiteral("true")); // given away below cost
    EXPECT_EQ(Loan(m_customer, sold), QStringLiteral("0/0 0/0"));
    // The sale takes the whole 0.03, residue included, and leaves the loan row at 0.
    EXPECT_EQ(Number(QStringLiteral("select sum(jsmoney) from detailcheck where checkid=?"), { sale }), 0.03);
    ExpectLoanBooksAgree();
}

TEST_F(LendingPosting, ReturnIsNotRefusedForTheStockItLeaves)
{
    // Negative unit costs are refused from here on; the return below must pass all the same.
    SetSetting(QStringLiteral("其它配置"), QStringLiteral("不允许成本单价为负数"), QStringLiteral("true"));
    // 5 units short and 2 coming back at 3 each: -3 units worth 6 after.
    const qint64 goods = Goods(QStringLiteral("镜架A"), -5, 0);
    OpeningLoan(m_customer, goods, 2, 6);
    const qint64 doc = Doc(LendReturn, goods, { 2 });
    ASSERT_EQ(Post(LendReturn, doc), QStringLiteral("true"));
    EXPECT_EQ(Stock(goods), QStringLiteral("-3/6"));

    // Taking it back out again is a stock move like any other.
    EXPECT_EQ(Post(LendReturn, doc, ReverseAction), QStringLiteral("此操作后【镜架A】将会出现负库存，请先审核别的单据。"));
    // Only once negative stock is allowed does the reversal go through, back to -5/0 with the loan
    // of 2 worth 6 restored.
    SetSetting(QStringLiteral("其它配置"), QStringLiteral("允许负库存"), QStringLiteral("true"));
    ASSERT_EQ(Post(LendReturn, doc, ReverseAction), QStringLiteral("true"));
    EXPECT_EQ(Stock(goods), QStringLiteral("-5/0"));
    EXPECT_EQ(Loan(m_customer, goods), QStringLiteral("2/6 0/0"));
}

TEST_F(LendingPosting, Refusals)
{
    // Stock 3 worth 9 with 2 on loan; "never" has no loan row, "empty" a loan of 0 units worth
    // 0.5, "negative" a unit cost of -2.
    const qint64 goods = Goods(QStringLiteral("镜架A"), 3, 9);
    const qint64 never = Goods(QStringLiteral("镜片B"), 3, 9);
    const qint64 empty = Goods(QStringLiteral("护理液C"), 3, 9);
    const qint64 negative = Goods(QStringLiteral("太阳镜D"), 2, -4);
    // Goods with no stock row at all.
    const qint64 noStock = AddGoods(QStringLiteral("新品"));
    OpeningLoan(m_customer, goods, 2, 6);
    OpeningLoan(m_customer, empty, 0, 0.5);
    // A loan for a counterpart id that the sale case below names as gone.
    OpeningLoan(999, goods, 2, 6);
    SetSetting(QStringLiteral("其它配置"), QStringLiteral("不允许成本单价为负数"), QStringLiteral("true"));
    // Each case: what it tests, the type, a stored document and the reply its audit must give.
    const QList<RefusedCase> cases {
        { "lend-out without a store", LendOut, Doc(LendOut, goods, { 1 }, { { "chstoreid", 0 } }), QStringLiteral("请录入发货仓库。") },
        { "lend-out without a counterpart", LendOut, Doc(LendOut, goods, { 1 }, { { "customerid", 0 } }), QStringLiteral("请录入往来客商。") },
        { "lend-out without lines", LendOut, Doc(LendOut, goods, {}), QStringLiteral("请录入借出的商品。") },
        { "lend-out of goods without stock row", LendOut, Doc(LendOut, noStock, { 1 }),
            QStringLiteral("有些商品尚未在商品信息中录入，请先在商品信息里录入再审核。") },
        { "lend-out into negative stock", LendOut, Doc(LendOut, goods, { 4 }), QStringLiteral("此操作后【镜架A】将会出现负库存，请先审核别的单据。") },
        { "lend-out at a negative unit cost", LendOut, Doc(LendOut, negative, { 1 }),
            QStringLiteral("【太阳镜D】的成本单价为负数，请先用商品调价单调整此商品的成本单价后再进行此项操作。") },
        { "return without a store", LendReturn, Doc(LendReturn, goods, { 1 }, { { "jhstoreid", 0 } }), QStringLiteral("请录入收货仓库。") },
        { "return without a counterpart", LendReturn, Doc(LendReturn, goods, { 1 }, { { "customerid", 0 } }), QStringLiteral("请录入往来客商。") },
        { "return without lines", LendReturn, Doc(LendReturn, goods, {}), QStringLiteral("请录入借出还回的商品。") },
        { "return of 3 when 2 are lent", LendReturn, Doc(LendReturn, goods, { 3 }), Short(QStringLiteral("镜架A"), QStringLiteral("还回数量大于借出数量。")) },
        { "second line asks for more than is left", LendReturn, Doc(LendReturn, goods, { 1, 1.5 }),
            Short(QStringLiteral("镜架A"), QStringLiteral("还回数量大于借出数量。")) },
        { "return of goods never lent", LendReturn, Doc(LendReturn, never, { 1 }), Short(QStringLiteral("镜片B"), QStringLiteral("还回数量大于借出数量。")) },
        { "return when nothing is on loan", LendReturn, Doc(LendReturn, empty, { 0 }), Short(QStringLiteral("护理液C"), QStringLiteral("还回数量大于借出数量。")) },
        { "return into a row of negative unit cost", LendReturn, Doc(LendReturn, negative, { 1 }),
            QStringLiteral("【太阳镜D】的成本单价为负数，请先用商品调价单调整此商品的成本单价后再进行此项操作。") },
        { "sale without a counterpart", LendToSale, Doc(LendToSale, goods, { 1 }, { { "customerid", 0 } }), QStringLiteral("请录入往来客商。") },
        { "sale without lines", LendToSale, Doc(LendToSale, goods, {}), QStringLiteral("请录入借转销售的商品。") },
        { "sale of more than is lent", LendToSale, Doc(LendToSale, goods, { 3 }), Short(QStringLiteral("镜架A"), QStringLiteral("结算数量大于借出数量。")) },
        { "sale paid without an account", LendToSale, Doc(LendToSale, goods, { 1 }, { { "cjmoney", 10 }, { "sfmoney", 10 }, { "subjectid", 0 } }, 10),
            QStringLiteral("请录入收款帐户。") },
        { "sale on credit to a counterpart that is gone", LendToSale, Doc(LendToSale, goods, { 1 }, { { "customerid", 999 }, { "cjmoney", 10 } }, 10),
            QStringLiteral("此往来客商尚未录入，请先录入再审核。") },
    };
    // Each refused audit is compared through LoanSnapshot, the view of stock and loans a refusal
    // must not move.
    ExpectAuditsRefused(cases, [this] { return LoanSnapshot(); });
    // A refused lend-out must not create a stock row or a loan row on its way.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from storegoods where goodsid=?"), { noStock }).toLongLong(), 0);
    EXPECT_EQ(Value(QStringLiteral("select count(*) from goodsinout where goodsid=?"), { never }).toLongLong(), 0);
}

TEST_F(LendingPosting, ReversalsWhoseLoanRowIsGoneStillRestoreStockAndSubjects)
{
    const qint64 goods = Goods(QStringLiteral("镜架A"), 10, 30);
    const QStringList start = Snapshot();
    const qint64 lent = Doc(LendOut, goods, { 4 });
    // Lent 4 worth 12, 1 returned worth 3 and 1 sold at a cost of 3, leaving the lent-goods
    // subject at 6.
    ASSERT_EQ(Post(LendOut, lent), QStringLiteral("true"));
    const qint64 back = Doc(LendReturn, goods, { 1 });
    ASSERT_EQ(Post(LendReturn, back), QStringLiteral("true"));
    const qint64 sold = Doc(LendToSale, goods, { 1 }, { { "cjmoney", 5 } }, 5);
    ASSERT_EQ(Post(LendToSale, sold), QStringLiteral("true"));
    EXPECT_EQ(Ljmoney(QStringLiteral("借出商品")), 6);

    // Reversed newest first, sale, return, then lend-out, and the books must come back to start.
    ExpectReversedWithoutLoanRows(m_customer, goods, { { LendToSale, sold }, { LendReturn, back }, { LendOut, lent } }, start);
}

TEST_F(LendingPosting, ReversalCopyAndWhatItLeaves)
{
    const qint64 goods = Goods(QStringLiteral("镜架A"), 10, 30);
    OpeningLoan(m_customer, goods, 2, 8);
    // A loan of 2 worth 8 sold for 20, paid in full: margin 12.
    const qint64 sale = Doc(LendToSale, goods, { 2 }, { { "cjmoney", 20 }, { "sfmoney", 20 } }, 20);
    ASSERT_EQ(Post(LendToSale, sale), QStringLiteral("true"));
    ASSERT_EQ(Post(LendToSale, sale, ReverseAction), QStringLiteral("true"));
    // The reversed document keeps its settled amount and line values; only its reversal flag
    // changes.
    EXPECT_EQ(Field("maincheck", sale, "ifrollback").toString(), QStringLiteral("true"));
    EXPECT_EQ(Field("maincheck", sale, "skje").toDouble(), 20);
    EXPECT_EQ(LineValues(sale, QStringLiteral("jsnumber, jsmoney, ml")), QStringLiteral("2/8/12"));
    // The red-letter copy is the newest document, of the same type and with the same line values.
    const qint64 copy = Value(QStringLiteral("select max(id) from maincheck")).toLongLong();
    EXPECT_EQ(Field("maincheck", copy, "description").toString(), QStringLiteral("红字反冲【2024-03-01】的【借转销售单】"));
    EXPECT_EQ(Field("maincheck", copy, "djtype").toString(), LendToSale);
    EXPECT_EQ(LineValues(copy, QStringLiteral("number, jsmoney, ml")), QStringLiteral("2/8/12"));

    // A reversal dated before the open month is refused before anything moves.
    const qint64 lent = Doc(LendOut, goods, { 1 });
    ASSERT_EQ(Post(LendOut, lent), QStringLiteral("true"));
    // Moving the month start past the document's date makes its reversal refused before any stock
    // or loan moves.
    Exec(QStringLiteral("update monthtable set qsdate='2024-04-01'"));
    const QStringList before = LoanSnapshot();
    EXPECT_EQ(Post(LendOut, lent, ReverseAction), QStringLiteral("本单据的日期小于本月的起始日期，不能进行红字反冲。"));
    EXPECT_EQ(LoanSnapshot(), before);
}

TEST_F(LendingPosting, LongDocumentsPostLikeShortOnes)
{
    // 38 lines of one goods item find the stock row the long way.
    const qint64 goods = Goods(QStringLiteral("镜架A"), 76, 152);
    // Stock 76 worth 152 is a unit cost of 2, so 38 lines of 1 take 38 worth 76.
    const qint64 doc = Doc(LendOut, goods, QList<double>(38, 1.0));
    ASSERT_EQ(Post(LendOut, doc), QStringLiteral("true"));
    EXPECT_EQ(Stock(goods), QStringLiteral("38/76"));
    EXPECT_EQ(Loan(m_customer, goods), QStringLiteral("38/76 0/0"));
    const qint64 back = Doc(LendReturn, goods, QList<double>(38, 1.0));
    // The return of the 38 brings the stock back to where it started.
    ASSERT_EQ(Post(LendReturn, back), QStringLiteral("true"));
    EXPECT_EQ(Stock(goods), QStringLiteral("76/152"));
    ExpectLoanBooksAgree();
}
