// The document lines without a window: recomputation of a line when the
// cursor leaves it, totals, the texts a save sends, the member discount.
#include "encodings.h"
#include "entry/doclines.h"
#include "entry/docsave.h"

#include <QSet>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace DocLines;

namespace {

// Builds one visible, editable line-field row of the retail entry's line set. The kind defaults to
// a hand-typed field and the default value to empty. The wname stays the retail entry even where a
// test's context carries another entry name, as the voucher test does.
WritesetRow Field(int ord, const char* caption, const char* efname, const char* kind = "手填", const char* def = "")
{
    WritesetRow r;
    r.wname = QStringLiteral("零售单录入");
    r.setname = QStringLiteral("细表字段");
    r.ord = ord;
    r.cfname = QString::fromUtf8(caption);
    r.efname = QString::fromUtf8(efname);
    r.wkind = QString::fromUtf8(kind);
    r.def = QString::fromUtf8(def);
    r.ifw = QStringLiteral("true");
    r.readonly = QStringLiteral("false");
    return r;
}

// A line grid of a sale: goods number, name, quantity, price, discount,
// amount, points, tax rate, tax, untaxed price, untaxed amount.
struct SaleLines {
    // Sets up a line grid in the add action, in which cells can be edited; the view action makes
    // them uneditable, as EmptyLinesTwoDecimalsAndUnlinking checks.
    explicit SaleLines(const char* entry = "零售单录入")
    {
        ctx.entryName = QString::fromUtf8(entry);
        ctx.action = QStringLiteral("添加");
        ctx.detailRows = { Field(1, "商品编号", "number,goodsid,id", "选择"), Field(2, "商品全名", "name,goodsid,id", "选择"),
            Field(3, "数量", "number"), Field(4, "价格", "price"), Field(5, "折扣", "zk"), Field(6, "金额", "je"), Field(7, "积分", "jf"),
            Field(8, "税率", "taxrate"), Field(9, "税额", "tax"), Field(10, "不含税单价", "untaxprice"), Field(11, "不含税金额", "untaxje") };
        // Each field's role column is its ord plus one, so quantity (ord 3) lands in grid column 4
        // and the goods name (ord 2) in column 3. That leaves column 0 for the goods id that Goods
        // writes and column 1 for the line number.
        for (const WritesetRow& r : ctx.detailRows)
            AssignRole(ctx.roles, r.cfname, r.ord + 1);
        // Numbers each line in column 1 from row 1 on; row 0 gets no number, and every test
        // addresses its lines from row 1.
        for (int row = 1; row < grid.RowCount(); ++row)
            grid.SetCell(1, row, QString::number(row));
    }
    // Line 1 holds goods 7.
    void Goods(int row = 1, const char* flag = "是", const char* rate = "")
    {
        // The goods id 7 goes in column 0. ComposeLines leaves out a row that has no id there, as
        // RefusalsAndEmptyRows shows.
        grid.SetCell(0, row, QStringLiteral("7"));
        // Discount flags and point rates are keyed by the row number as text, not as an int.
        ctx.rowDiscountFlags.insert(QString::number(row), QString::fromUtf8(flag));
        // An empty rate adds nothing, so a line set up without a rate has no points rate.
        if (*rate)
            ctx.rowPointRates.insert(QString::number(row), QString::fromUtf8(rate));
    }
    void Set(int col, const QString& text, int row = 1) { grid.SetCell(col, row, text); }
    QString At(int col, int row = 1) const { return grid.Cell(col, row); }
    // The fifth argument is the column whose editability the outcome reports. Leave always asks
    // about column 2, the goods number.
    LineOutcome Leave(int col, int row = 1) { return RecalcDetailRow(grid, ctx, row, col, 2); }

    // 13 columns (0 to 12, the last being the untaxed amount) by 37 rows. PlainGrid takes columns
    // first, which the 14-by-4 grid in RefusalsAndEmptyRows shows with its column 13.
    PlainGrid grid { 13, 37 };
    LineContext ctx;
    // Grid columns of the fields, each the field's ord plus one. For example, quantity ord 3 is
    // column 4 and untaxed amount ord 11 is column 12.
    const int qty = 4, price = 5, zk = 6, je = 7, jf = 8, rate = 9, tax = 10, uprice = 11, uje = 12;
};

} // namespace

TEST(DocNumbers, TextsAndCuts)
{
    // One case per row: the typed text, and what TwoDecimalText must return for it.
    const struct {
        const char* in;
        const char* out;
    } two[] = { { "3", "3.00" }, { "2.5", "2.50" }, { "1.238", "1.23" }, { "10.50", "10.50" }, { "", "" }, { "1.2.3", "1.2.3" } };
    // "1.238" shows that extra decimals are cut, not rounded. "1.2.3" shows that text which is not
    // a number comes back unchanged, as empty text does.
    for (const auto& c : two)
        EXPECT_EQ(TwoDecimalText(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    // NumText must hide the binary noise of 0.1 + 0.2 (0.30000000000000004) and print a whole
    // value with no decimal point.
    EXPECT_EQ(NumText(0.1 + 0.2), QStringLiteral("0.3"));
    EXPECT_EQ(NumText(250), QStringLiteral("250"));
    EXPECT_EQ(CutTo(0.8129, 3), 0.812);
    // CutTo truncates toward zero: -2.9 to no decimals is -2, not -3.
    EXPECT_EQ(CutTo(-2.9, 0), -2);
    // Whatever tiny float error the division and product carry, cutting to four decimals must
    // still give exactly 17, not 16.9999.
    EXPECT_EQ(CutTo(17.0 / 117.0 * 117.0, 4), 17);
    double v = 0;
    // ReadNumber accepts a sign and an exponent. The list below shows it returns false for a comma
    // decimal, "inf", trailing letters and empty text.
    EXPECT_TRUE(ReadNumber(QStringLiteral("-1.5e2"), &v));
    EXPECT_EQ(v, -150);
    for (const char* bad : { "", "abc", "1,5", "inf", "1.5x" })
        EXPECT_FALSE(ReadNumber(QString::fromUtf8(bad), &v)) << bad;
    // The number after the prefix is the count plus one, padded to six digits. 999999 + 1 needs
    // seven digits and keeps all seven.
    EXPECT_EQ(AutoNumberText(QStringLiteral("LS"), 41), QStringLiteral("LS000042"));
    EXPECT_EQ(AutoNumberText(QStringLiteral("LS"), 999999), QStringLiteral("LS1000000"));
}

// Each case fills quantity, price and amount on a fresh sale line, leaves one cell, and checks the
// discount and amount left behind.
TEST(DocLineRecalc, TableOfCases)
{
    // flag is the goods' takes-discount flag; q, p and a are the quantity, price and amount texts.
    // leaveAmount chooses whether the amount cell or the price cell is left last.
    struct Case {
        const char* name;
        const char* flag;
        const char* q;
        const char* p;
        const char* a;
        bool leaveAmount;
        const char* wantZk;
        const char* wantJe;
    };
    // Worked: 2 × 50 = 100, with the discount defaulting to 1. A typed 90 over 100 gives 0.9. On a
    // goods flagged 否 the typed 90 is replaced by 100 with discount 1. 81.29 / 100 = 0.8129
    // becomes 0.812. A quantity in letters leaves an empty amount. With no price, the typed 90
    // stays and the discount empties.
    const Case cases[] = {
        { "price left: amount from quantity and price", "是", "2", "50", "", false, "1", "100" },
        { "typed amount gives a cut discount", "是", "2", "50", "90", true, "0.9", "90" },
        { "typed amount on a goods without discount", "否", "2", "50", "90", true, "1", "100" },
        { "discount cut, not rounded", "是", "1", "100", "81.29", true, "0.812", "81.29" },
        { "quantity in letters is cleared", "是", "abc", "50", "", false, "1", "" },
        { "typed amount without price clears the discount", "是", "2", "", "90", true, "", "90" },
    };
    for (const Case& c : cases) {
        SaleLines s;
        s.Goods(1, c.flag);
        s.Set(s.qty, QString::fromUtf8(c.q));
        s.Set(s.price, QString::fromUtf8(c.p));
        s.Set(s.je, QString::fromUtf8(c.a));
        // Leaving the price first overwrites the amount cell with quantity × price, which is why
        // the amount is typed again right after.
        if (c.leaveAmount)
            s.Leave(s.price); // the line was left once before the amount was typed
        // An empty amount text writes back what the cell now holds rather than blanking it.
        s.Set(s.je, QString::fromUtf8(c.a).isEmpty() ? s.At(s.je) : QString::fromUtf8(c.a));
        // Cases with a typed amount leave the amount cell, so the discount is derived from it; the
        // others leave the price cell, so the amount is derived.
        s.Leave(c.leaveAmount ? s.je : s.price);
        EXPECT_EQ(s.At(s.zk), QString::fromUtf8(c.wantZk)) << c.name;
        EXPECT_EQ(s.At(s.je), QString::fromUtf8(c.wantJe)) << c.name;
    }
}

// A line's amount is money the books and the customer's balance take:
// whole cents, the half cent rounded away from zero, whether or not the set
// shows two decimals; the binary noise of the product never decides.
TEST(DocLineRecalc, AmountsAreWholeCents)
{
    // q, p and z are the quantity, price and discount texts. plain and twoDecimals are the amounts
    // expected with the two-decimal display off and on.
    const struct {
        const char* q;
        const char* p;
        const char* z;
        const char* flag;
        const char* plain;
        const char* twoDecimals;
    } cases[] = {
        { "1", "149.9", "0.85", "是", "127.42", "127.42" }, // 127.415
        { "1", "19.9", "0.95", "是", "18.91", "18.91" },    // 18.905
        { "3", "33.333", "1", "是", "100", "99.99" },       // 99.999; 3.00 x 33.33 as shown
        { "2", "0.0025", "1", "否", "0.01", "" },            // the price shows as 0.00
        { "1", "10.004", "1", "是", "10", "10.00" },
        { "-1", "127.415", "1", "是", "-127.42", "-127.41" }, // shown 127.41 when cut
    };
    // Each case runs in both display modes. Worked: -1 × 127.415 gives -127.42 when off, rounded
    // away from zero, but -127.41 when on, because the price is first cut to 127.41. 2 × 0.0025 =
    // 0.005 gives 0.01 when off and an empty amount when on.
    for (const auto& c : cases)
        for (const bool two : { false, true }) {
            // The trace names quantity, price, discount and mode, so a failure tells which case
            // broke.
            SCOPED_TRACE(std::string(c.q) + " x " + c.p + " x " + c.z + (two ? " two decimals" : ""));
            SaleLines s;
            s.ctx.twoDecimals = two;
            s.Goods(1, c.flag);
            s.Set(s.qty, QString::fromUtf8(c.q));
            s.Set(s.price, QString::fromUtf8(c.p));
            s.Set(s.zk, QString::fromUtf8(c.z));
            // Only the price cell is left; the amount comes from quantity × price × discount.
            const LineOutcome out = s.Leave(s.price);
            const QString want = QString::fromUtf8(two ? c.twoDecimals : c.plain);
            EXPECT_EQ(s.At(s.je), want);
            EXPECT_EQ(out.amountTotal, want);
        }
}

// A typed amount only stands until another cell of the line is left; the next leave recomputes it
// from the discount it produced.
TEST(DocLineRecalc, TypedAmountDoesNotSurviveTheNextRecalculation)
{
    SaleLines s;
    s.Goods();
    s.Set(s.qty, QStringLiteral("3"));
    s.Set(s.price, QStringLiteral("31"));
    s.Leave(s.price);
    EXPECT_EQ(s.At(s.je), QStringLiteral("93"));
    s.Set(s.je, QStringLiteral("90"));
    LineOutcome out = s.Leave(s.je);
    // 90 / 93 = 0.96774…, cut to three decimals, not rounded to 0.968.
    EXPECT_EQ(s.At(s.zk), QStringLiteral("0.967"));
    EXPECT_EQ(s.At(s.je), QStringLiteral("90"));
    EXPECT_EQ(out.amountTotal, QStringLiteral("90"));
    // Leaving the quantity recomputes the amount from the stored 0.967 instead of keeping the
    // typed 90.
    out = s.Leave(s.qty);
    // 3 × 31 × 0.967 = 89.931: the amount is money, whole cents.
    EXPECT_EQ(s.At(s.je), QStringLiteral("89.93"));
    EXPECT_EQ(out.amountTotal, QStringLiteral("89.93"));
    EXPECT_EQ(out.qtyTotal, QStringLiteral("3"));
    // A sale asks for the pole display, and the display shows the same total as the amount.
    EXPECT_TRUE(out.sendDisplay);
    EXPECT_EQ(out.displayTotal, QStringLiteral("89.93"));
}

// The tax is taken out of a tax-included amount: tax = amount × rate / (100 + rate).
TEST(DocLineRecalc, TaxIncludedAmounts)
{
    SaleLines s;
    s.Goods();
    s.Set(s.qty, QStringLiteral("1"));
    s.Set(s.price, QStringLiteral("117"));
    s.Set(s.rate, QStringLiteral("17"));
    s.Leave(s.price);
    // 1 × 117 = 117; 117 × 17 / 117 = 17 tax, which leaves 100 untaxed in both amount and unit
    // price.
    EXPECT_EQ(s.At(s.je), QStringLiteral("117"));
    EXPECT_EQ(s.At(s.tax), QStringLiteral("17"));
    EXPECT_EQ(s.At(s.uje), QStringLiteral("100"));
    EXPECT_EQ(s.At(s.uprice), QStringLiteral("100"));

    // Three units: the untaxed price is the untaxed amount per unit, cut.
    s.Set(s.qty, QStringLiteral("3"));
    s.Set(s.price, QStringLiteral("10"));
    s.Leave(s.qty);
    EXPECT_EQ(s.At(s.tax), QStringLiteral("4.3589")); // 17/117*30 = 4.358974..., cut, not rounded
    // 25.641 is 30 × 100 / 117 = 25.64102… cut to four decimals. It is not 30 minus the shown
    // 4.3589, which would give 25.6411.
    EXPECT_EQ(s.At(s.uje), QStringLiteral("25.641"));
    // 25.64102… / 3 = 8.54700…, shown cut as 8.547.
    EXPECT_EQ(s.At(s.uprice), QStringLiteral("8.547"));

    // A tax below the fourth decimal is cut to "0", not left empty.
    s.Set(s.qty, QStringLiteral("1"));
    s.Set(s.price, QStringLiteral("0.01"));
    s.Set(s.rate, QStringLiteral("0.1"));
    s.Leave(s.qty);
    EXPECT_EQ(s.At(s.tax), QStringLiteral("0"));
    // 0.01 × 0.1 / 100.1 ≈ 0.00000999, which cuts to 0. The untaxed 0.00999… cuts to 0.0099, where
    // rounding would have given 0.01.
    EXPECT_EQ(s.At(s.uje), QStringLiteral("0.0099"));
}

TEST(DocLineRecalc, PointsDiscountDefaultsAndMemberDiscount)
{
    {
        SaleLines s;
        s.Goods(1, "是", "5"); // 5 points per 100
        s.Set(s.qty, QStringLiteral("2"));
        s.Set(s.price, QStringLiteral("50"));
        // Points are amount × rate / 100: 2 × 50 = 100 at 5 per 100 gives 5. The discount defaults
        // to 1.
        s.Leave(s.price);
        EXPECT_EQ(s.At(s.zk), QStringLiteral("1"));
        EXPECT_EQ(s.At(s.jf), QStringLiteral("5"));
        // Leaving the points cell keeps a typed value.
        s.Set(s.jf, QStringLiteral("7"));
        s.Leave(s.jf);
        EXPECT_EQ(s.At(s.jf), QStringLiteral("7"));
    }
    {
        SaleLines s;
        // A member discount fills the discount cell of a goods flagged 是: 1 × 100 × 0.85 = 85.
        s.ctx.memberDiscount = 0.85;
        s.ctx.noPointsWithoutCard = true; // no card, no introducer: no points
        s.Goods(1, "是", "5");
        s.Set(s.qty, QStringLiteral("1"));
        s.Set(s.price, QStringLiteral("100"));
        s.Leave(s.price);
        EXPECT_EQ(s.At(s.zk), QStringLiteral("0.85"));
        EXPECT_EQ(s.At(s.je), QStringLiteral("85"));
        // noPointsWithoutCard with an empty header card number leaves 0 points even though the
        // goods has a rate.
        EXPECT_EQ(s.At(s.jf), QStringLiteral("0"));
        s.ctx.headerHykh = QStringLiteral("VIP1");
        // With a card, the points still drop to 0 because the discount of 0.85 is below the 0.9
        // limit.
        s.ctx.zeroPointsBelowDiscount = 0.9;
        s.Leave(s.qty);
        EXPECT_EQ(s.At(s.jf), QStringLiteral("0")); // discount below the points limit
        s.ctx.zeroPointsBelowDiscount = 0;
        // A limit of 0 lets the points through: 85 × 5 / 100 = 4.25.
        s.Leave(s.qty);
        EXPECT_EQ(s.At(s.jf), QStringLiteral("4.25"));
    }
    {
        // A goods that takes no discount in a retail sale: "1" over a typed discount.
        SaleLines s;
        s.ctx.memberDiscount = 0.85;
        s.Goods(1, "否");
        s.Set(s.qty, QStringLiteral("1"));
        s.Set(s.price, QStringLiteral("100"));
        s.Set(s.zk, QStringLiteral("0.5"));
        s.Leave(s.price);
        EXPECT_EQ(s.At(s.zk), QStringLiteral("1"));
        EXPECT_EQ(s.At(s.je), QStringLiteral("100"));
    }
}

TEST(DocLineRecalc, EmptyLinesTwoDecimalsAndUnlinking)
{
    SaleLines s;
    s.ctx.noPointsWithoutCard = true;
    LineOutcome out = s.Leave(s.qty, 3);
    EXPECT_EQ(s.At(s.je, 3), QString());
    EXPECT_EQ(s.At(s.jf, 3), QStringLiteral("0"));
    EXPECT_EQ(out.amountTotal, QString());
    EXPECT_EQ(out.displayTotal, QStringLiteral("0"));

    s.ctx.twoDecimals = true;
    s.Goods();
    s.Set(s.qty, QStringLiteral("3"));
    s.Set(s.price, QStringLiteral("0.4126"));
    // With two decimals, leaving the price rewrites quantity and price to two decimals and
    // multiplies the shown figures. 3 × 0.4126 = 1.2378 would instead have given 1.24.
    out = s.Leave(s.price);
    EXPECT_EQ(s.At(s.qty), QStringLiteral("3.00"));
    EXPECT_EQ(s.At(s.price), QStringLiteral("0.41"));
    EXPECT_EQ(s.At(s.je), QStringLiteral("1.23")); // 3.00 × 0.41 as shown
    EXPECT_EQ(out.amountTotal, QStringLiteral("1.23"));
    // The pole display gets the sum without the two-decimal rule.
    s.Goods(2);
    s.Set(s.qty, QStringLiteral("1"), 2);
    s.Set(s.price, QStringLiteral("9.27"), 2);
    out = s.Leave(s.price, 2);
    // 1.23 + 9.27 = 10.50 keeps two decimals for the amount total, while the display total drops
    // the trailing zero.
    EXPECT_EQ(out.amountTotal, QStringLiteral("10.50"));
    EXPECT_EQ(out.displayTotal, QStringLiteral("10.5"));

    // Emptying the goods name unlinks the line.
    s.Set(3, QString());
    // Column 3 is the goods name (ord 2 + 1). Leaving it empty clears the goods id in column 0.
    s.Leave(3);
    EXPECT_EQ(s.At(0), QString());

    // Read-only columns and viewed documents are not edited.
    s.ctx.detailRows[5].readonly = QStringLiteral("true"); // 金额
    // Asking about the read-only amount column (7) reports it uneditable, while the price column
    // stays editable.
    EXPECT_FALSE(RecalcDetailRow(s.grid, s.ctx, 1, s.qty, s.je).editable);
    EXPECT_TRUE(RecalcDetailRow(s.grid, s.ctx, 1, s.qty, s.price).editable);
    // In the view action even the price column is reported uneditable.
    s.ctx.action = QStringLiteral("查看");
    EXPECT_FALSE(RecalcDetailRow(s.grid, s.ctx, 1, s.qty, s.price).editable);
}

// Voucher roles put the subject name in column 2, the debit in 3 and the credit in 4.
TEST(DocLineRecalc, VoucherDebitAndCreditTotals)
{
    LineContext ctx;
    ctx.entryName = QStringLiteral("会计凭证录入");
    ctx.detailRows = { Field(1, "科目全名", "name,subjectid,id", "选择"), Field(2, "借方", "debit"), Field(3, "贷方", "lender") };
    for (const WritesetRow& r : ctx.detailRows)
        AssignRole(ctx.roles, r.cfname, r.ord + 1);
    PlainGrid grid(5, 5);
    // Row 1 holds subject 3 with a debit of 100.50; row 2 holds subject 4 with letters in its
    // credit.
    grid.SetCell(0, 1, QStringLiteral("3"));
    grid.SetCell(3, 1, QStringLiteral("100.50"));
    grid.SetCell(0, 2, QStringLiteral("4"));
    grid.SetCell(4, 2, QStringLiteral("x"));
    // Recalculating row 2 from its credit column clears the letters. The debit total 100.5 comes
    // from row 1, so totals cover every row, not only the recalculated one. The credit total is
    // empty, and a voucher sends nothing to the pole display.
    LineOutcome out = RecalcDetailRow(grid, ctx, 2, 4, 2);
    EXPECT_EQ(grid.Cell(4, 2), QString());
    EXPECT_TRUE(out.debitCreditShown);
    EXPECT_EQ(out.debitTotal, QStringLiteral("100.5"));
    EXPECT_EQ(out.creditTotal, QString());
    EXPECT_FALSE(out.sendDisplay);
}

// Each row is a key/value pair. The first two switch automatic discount on and pick the basis; the
// rest map a threshold to a factor.
TEST(DocMemberDiscount, ByLevelAndByPoints)
{
    using Rows = QList<QPair<QString, QString>>;
    const Rows byLevel { { QStringLiteral("自动打折"), QStringLiteral("true") }, { QStringLiteral("打折依据"), QStringLiteral("按会员级别打折") },
        { QStringLiteral("100"), QStringLiteral("0.95") }, { QStringLiteral("500"), QStringLiteral("0.9") },
        { QStringLiteral("1000"), QStringLiteral("0.85") } };
    double d = 0;
    QString level;
    // By level, 三级会员 and 五级会员 both get 0.85, while 普通 gets 1.
    ASSERT_TRUE(ComputeMemberDiscount(0, QStringLiteral("三级会员"), byLevel, &d, &level));
    EXPECT_EQ(d, 0.85);
    EXPECT_EQ(level, QStringLiteral("三级会员"));
    ASSERT_TRUE(ComputeMemberDiscount(0, QStringLiteral("五级会员"), byLevel, &d, &level));
    EXPECT_EQ(d, 0.85);
    ASSERT_TRUE(ComputeMemberDiscount(0, QStringLiteral("普通"), byLevel, &d, &level));
    EXPECT_EQ(d, 1);

    Rows byPoints = byLevel;
    byPoints[1].second = QStringLiteral("按消费积分打折");
    // By points, 499 falls between the 100 and 500 steps and gets 0.95. 50 is below every step and
    // gets 1.
    ASSERT_TRUE(ComputeMemberDiscount(499, QString(), byPoints, &d, &level));
    EXPECT_EQ(d, 0.95);
    ASSERT_TRUE(ComputeMemberDiscount(50, QString(), byPoints, &d, &level));
    EXPECT_EQ(d, 1);

    Rows off = byLevel;
    off[0].second = QStringLiteral("false");
    // With automatic discount off, the call still returns true but leaves d as it was, 0 here.
    d = 0;
    ASSERT_TRUE(ComputeMemberDiscount(0, QStringLiteral("三级会员"), off, &d, &level));
    EXPECT_EQ(d, 0);
    // With 600 points and a non-number factor on the 500 step, the call returns false.
    byPoints[3].second = QStringLiteral("九折");
    EXPECT_FALSE(ComputeMemberDiscount(600, QString(), byPoints, &d, &level));
}

namespace {

// Builds the line table's catalogue: fifteen detailcheck fields, each written as name:type and
// split at the colon. A composed line carries one item per field, in this order.
QList<DatabasesetRow> LineFields()
{
    QList<DatabasesetRow> f;
    for (const char* field : { "id:整型", "checkid:整型", "goodsid:整型", "number:实型", "price:实型", "zk:实型", "je:实型", "jf:实型", "sfnumber:实型",
             "sfnumberhj:实型", "sptype:字符型", "tax:实型", "untaxje:实型", "untaxprice:实型", "taxrate:实型" }) {
        const QStringList p = QString::fromUtf8(field).split(QLatin1Char(':'));
        DatabasesetRow r;
        r.etname = QStringLiteral("detailcheck");
        r.efname = p.at(0);
        r.ftype = p.at(1);
        f.append(r);
    }
    return f;
}

} // namespace

// A sales return stores quantity and amount negative: 2 × 15 = 30 goes out as -30 with quantity
// -2. The untaxed price stays 15, and with no rate the tax is 0.
TEST(DocSaveLines, ReturnLinesGoNegativeAndComeBackPositive)
{
    SaleLines s("销售退货单录入");
    s.Goods();
    s.Set(s.qty, QStringLiteral("2"));
    s.Set(s.price, QStringLiteral("15"));
    s.Leave(s.price);
    DocSave::LinesInput in;
    in.entryName = s.ctx.entryName;
    in.detailRows = s.ctx.detailRows;
    in.roles = s.ctx.roles;
    in.lineFields = LineFields();
    const DocSave::LinesResult out = DocSave::ComposeLines(s.grid, in);
    ASSERT_TRUE(out.ok);
    ASSERT_EQ(out.rows.size(), 1);
    // Parse gives name/value pairs in the row's order; Value looks one up by field name.
    const RecordText::Items line = RecordText::Parse(out.rows.at(0));
    EXPECT_EQ(RecordText::Value(line, QStringLiteral("id")), QStringLiteral("1"));
    EXPECT_EQ(RecordText::Value(line, QStringLiteral("checkid")), QStringLiteral("1"));
    EXPECT_EQ(RecordText::Value(line, QStringLiteral("goodsid")), QStringLiteral("7"));
    EXPECT_EQ(RecordText::Value(line, QStringLiteral("number")), QStringLiteral("-2"));
    EXPECT_EQ(RecordText::Value(line, QStringLiteral("je")), QStringLiteral("-30"));
    EXPECT_EQ(RecordText::Value(line, QStringLiteral("tax")), QStringLiteral("0"));
    EXPECT_EQ(RecordText::Value(line, QStringLiteral("untaxje")), QStringLiteral("-30"));
    EXPECT_EQ(RecordText::Value(line, QStringLiteral("untaxprice")), QStringLiteral("15"));
    EXPECT_EQ(RecordText::Value(line, QStringLiteral("zk")), QStringLiteral("1"));
    EXPECT_EQ(RecordText::Value(line, QStringLiteral("sfnumber")), QStringLiteral("0"));
    // Every field of the line table, in the table's order.
    QStringList names;
    for (const auto& item : line)
        names << item.first;
    EXPECT_EQ(names.first(), QStringLiteral("id"));
    EXPECT_EQ(names.size(), LineFields().size());

    // Loaded again, the stored values show as typed.
    for (const char* f : { "number", "je" })
        EXPECT_EQ(DocSave::ShownStoredValue(in.entryName, QString::fromUtf8(f), RecordText::Value(line, QString::fromUtf8(f))),
            QString::fromUtf8(f) == QStringLiteral("number") ? QStringLiteral("2") : QStringLiteral("30"));
    // For the retail entry a stored -2 shows as it is; the sign flips back only for the return
    // entry.
    EXPECT_EQ(DocSave::ShownStoredValue(QStringLiteral("零售单录入"), QStringLiteral("number"), QStringLiteral("-2")), QStringLiteral("-2"));
}

// checkLowestDiscount turns on the lowest-discount refusal seen for -0.1 below.
TEST(DocSaveLines, RefusalsAndEmptyRows)
{
    SaleLines s;
    DocSave::LinesInput in;
    in.entryName = s.ctx.entryName;
    in.detailRows = s.ctx.detailRows;
    in.roles = s.ctx.roles;
    in.lineFields = LineFields();
    in.checkLowestDiscount = true;
    // No keyed rows: nothing is sent.
    s.Set(s.qty, QStringLiteral("5"), 2);
    // Row 2 has a quantity but no goods id in column 0, so no row is composed.
    EXPECT_TRUE(DocSave::ComposeLines(s.grid, in).rows.isEmpty());

    s.Goods(2);
    s.Set(s.zk, QStringLiteral("0.9"), 2);
    EXPECT_TRUE(DocSave::ComposeLines(s.grid, in).ok);
    s.Set(s.zk, QStringLiteral("-0.1"), 2);
    // -0.1 is refused with the lowest-discount text, which names 0, and points at row 2.
    DocSave::LinesResult out = DocSave::ComposeLines(s.grid, in);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.refusal.text, QStringLiteral("对不起，您所能打的最低折扣是：0。"));
    EXPECT_EQ(out.refusal.row, 2);
    // A discount is a factor in (0, 1]: 85 meant as 八五折, 1.5 and 0 are
    // refused naming the line and the field, whoever saves.
    for (const bool lowest : { true, false }) {
        // The range refusal comes with and without the lowest-discount check, and names the
        // discount column as well as the row.
        in.checkLowestDiscount = lowest;
        for (const QString& zk : { QStringLiteral("85"), QStringLiteral("1.5"), QStringLiteral("0") }) {
            s.Set(s.zk, zk, 2);
            out = DocSave::ComposeLines(s.grid, in);
            EXPECT_FALSE(out.ok) << zk.toStdString();
            EXPECT_EQ(out.refusal.text, QStringLiteral("第2行的折扣【") + zk + QStringLiteral("】不正确，折扣必须大于0且不大于1（八五折录入0.85）。"));
            EXPECT_EQ(out.refusal.row, 2);
            EXPECT_EQ(out.refusal.col, s.ctx.roles.DiscountCol);
        }
        s.Set(s.zk, QStringLiteral("0.85"), 2);
        // 0.85 passes in both modes.
        EXPECT_TRUE(DocSave::ComposeLines(s.grid, in).ok);
    }
    in.checkLowestDiscount = true;
    // A goods line priced below zero, as the lens matrix's 2*-5 gives one.
    s.Set(s.zk, QStringLiteral("1"), 2);
    s.Set(s.price, QStringLiteral("-5"), 2);
    // A price of -5 is refused with the negative-price text on row 2, even though the discount is
    // 1.
    out = DocSave::ComposeLines(s.grid, in);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.refusal.text, QStringLiteral("价格不允许为负数。"));
    EXPECT_EQ(out.refusal.row, 2);
    s.Set(s.price, QStringLiteral("5"), 2);

    // Orders: delivered plus this delivery above the ordered quantity.
    s.Set(s.zk, QStringLiteral("1"), 2);
    // The order entry gets a delivered-quantity field with ord 12, so its column is 13.
    in.entryName = QStringLiteral("销售订单录入");
    in.detailRows.append(Field(12, "发货数量", "sfnumber"));
    s.Set(13, QStringLiteral("5"), 2);
    s.Set(s.qty, QStringLiteral("10"), 2);
    // Goods 7 has 6 already delivered against its order line.
    in.orderLineBalances.insert(QStringLiteral("7"), QStringLiteral("6"));
    // The wide grid copies columns 0 to 12 of row 2 into a 14-column grid, so column 13 can hold
    // this delivery.
    PlainGrid wide(14, 4);
    for (int c = 0; c < 13; ++c)
        wide.SetCell(c, 2, s.At(c, 2));
    wide.SetCell(13, 2, QStringLiteral("5"));
    // 6 + 5 = 11 exceeds the ordered 10 and is refused; 6 + 4 = 10 passes.
    out = DocSave::ComposeLines(wide, in);
    EXPECT_EQ(out.refusal.text, QStringLiteral("合计发货数量不能大于订货数量。"));
    wide.SetCell(13, 2, QStringLiteral("4"));
    EXPECT_TRUE(DocSave::ComposeLines(wide, in).ok);

    // A number field holding letters fails the save.
    wide.SetCell(s.price, 2, QStringLiteral("abc"));
    // Letters in the price make the save fail with conversionError set.
    out = DocSave::ComposeLines(wide, in);
    EXPECT_FALSE(out.ok);
    EXPECT_TRUE(out.conversionError);
}

TEST(DocSaveTexts, DescriptionAndDates)
{
    DocSave::DescriptionParts p;
    p.C = QStringLiteral("张三");
    p.G = QStringLiteral("镜架A");
    p.A = QStringLiteral("李四");
    p.N = QStringLiteral("2");
    p.S1 = QStringLiteral("总店");
    p.S2 = QStringLiteral("分店");
    // The wholesale text adds a total-quantity part that the retail text lacks. The same-price
    // transfer uses a from/to form, and a voucher gets an empty description.
    EXPECT_EQ(DocSave::BuildDocumentDescription(QStringLiteral("零售单录入"), p), QStringLiteral("销售【镜架A】等给【张三】：李四"));
    EXPECT_EQ(DocSave::BuildDocumentDescription(QStringLiteral("批发单录入"), p), QStringLiteral("销售【镜架A】等给【张三】：合计数量：2：李四"));
    EXPECT_EQ(DocSave::BuildDocumentDescription(QStringLiteral("同价调拨单录入"), p),
        QStringLiteral("同价调拨【镜架A】等商品从【总店】到【分店】：李四"));
    EXPECT_EQ(DocSave::BuildDocumentDescription(QStringLiteral("会计凭证录入"), p), QString());

    // khsr accepts a month-day, a full date or empty text; d-m-yy and slashed forms are refused.
    for (const char* ok : { "01-01", "1980-05-17", "" })
        EXPECT_EQ(DocSave::DateFieldRefusal(QStringLiteral("khsr"), QString::fromUtf8(ok)), QString()) << ok;
    for (const char* bad : { "1-1-80", "01/01" })
        EXPECT_FALSE(DocSave::DateFieldRefusal(QStringLiteral("khsr"), QString::fromUtf8(bad)).isEmpty()) << bad;
    EXPECT_EQ(DocSave::DateFieldRefusal(QStringLiteral("rq"), QStringLiteral("2024-03-01")), QString());
    // rq wants a full dash-separated date; a slashed one gets the date-format refusal.
    EXPECT_EQ(DocSave::DateFieldRefusal(QStringLiteral("rq"), QStringLiteral("2024/03/01")),
        QStringLiteral("日期的格式应为'xxxx-xx-xx',例如：'2000-01-01'。"));
    // NameCondition joins name='…' terms with " or ", starts with a space, and doubles a single
    // quote inside a name.
    EXPECT_EQ(DocSave::NameCondition({ QStringLiteral("总店"), QStringLiteral("O'Neil") }), QStringLiteral(" name='总店' or name='O''Neil'"));
}

// ---- the shipped layouts of the document kinds

#include "clientfixture.h"
#include "pickers/choosesql.h"
#include "schema.h"

#include <QSqlError>

namespace {

// ClientFixture supplies the module's layout database and a scratch directory that these tests
// use.
class DocumentLayouts : public ClientFixture { };

} // namespace

TEST_F(DocumentLayouts, EveryKindHasItsFieldsNumberedAndInItsTables)
{
    QSqlDatabase db = m_module->Dbsetdata;
    QSqlQuery kinds(db);
    ASSERT_TRUE(kinds.exec(QStringLiteral("select wname, etname from writeset where setname='主表名' and etname='maincheck' order by wname")));
    QStringList names;
    while (kinds.next())
        names << kinds.value(0).toString();
    // Exactly 43 document kinds keep their header in maincheck.
    ASSERT_EQ(names.size(), 43);
    // Column names are lower-cased on both sides before comparing.
    QSet<QString> headerColumns, lineColumns;
    for (const DatabasesetRow& r : FormMetadata::Catalogue(db, QStringLiteral("maincheck")))
        headerColumns.insert(r.efname.toLower());
    for (const DatabasesetRow& r : FormMetadata::Catalogue(db, QStringLiteral("detailcheck")))
        lineColumns.insert(r.efname.toLower());
    for (const QString& kind : names) {
        for (const QString& set : { QStringLiteral("主表字段"), QStringLiteral("细表字段") }) {
            const QList<WritesetRow> rows = FormMetadata::Writeset(db, kind, set);
            if (set == QStringLiteral("主表字段")) {
                EXPECT_FALSE(rows.isEmpty()) << kind.toStdString();
            }
            // Visible fields must be numbered 1, 2, 3… without gaps; hidden fields take no number.
            int expected = 1;
            for (const WritesetRow& r : rows) {
                if (r.ifw == QStringLiteral("true")) {
                    EXPECT_EQ(r.ord, expected++) << kind.toStdString() << " " << r.cfname.toStdString();
                }
                const QStringList parts = r.efname.split(QLatin1Char(','));
                // A three-part name such as "number,goodsid,id" is stored under its middle part,
                // goodsid; other names are stored as written.
                const QString stored = parts.size() == 3 ? parts.at(1) : r.efname;
                const QSet<QString>& columns = set == QStringLiteral("主表字段") ? headerColumns : lineColumns;
                EXPECT_TRUE(columns.contains(stored.toLower())) << kind.toStdString() << " " << r.efname.toStdString();
                // A three-part field shows a column of another table, so it must name that table
                // in etname.
                if (parts.size() == 3) {
                    EXPECT_FALSE(r.etname.isEmpty()) << kind.toStdString() << " " << r.efname.toStdString();
                }
            }
        }
    }
    // The dismantling lines end with the cost price and amount.
    const QList<WritesetRow> parts = FormMetadata::Writeset(db, QStringLiteral("拆装/生产单录入"), QStringLiteral("细表字段"));
    // At least two line fields are needed before indexing from the end.
    ASSERT_GE(parts.size(), 2);
    EXPECT_EQ(parts.at(parts.size() - 2).efname, QStringLiteral("price"));
    EXPECT_EQ(parts.last().efname, QStringLiteral("je"));
    // The retail window carries the customer and the prescription.
    QStringList retail;
    for (const WritesetRow& r : FormMetadata::Writeset(db, QStringLiteral("零售单录入"), QStringLiteral("主表字段")))
        retail << r.efname.toLower();
    // The retail header must carry the customer's number and name, the card number and the other
    // listed fields, compared lower-cased.
    for (const char* f : { "number,customerid,id", "name,customerid,id", "hykh", "khsj", "abc74", "abc75", "abc76", "abc77", "abc78", "abc79", "rpjgd", "lpjgd" })
        EXPECT_TRUE(retail.contains(QString::fromUtf8(f))) << f;
}

// Every column the audit of a kind reads from what the user enters is a
// visible field of the shipped layout: a kind without it can never be posted.
TEST_F(DocumentLayouts, EveryKindShowsTheColumnsItsPostingReads)
{
    // kind is the entry name without its 录入 suffix, which shown() appends. header and lines list
    // stored field names separated by spaces.
    struct Needs {
        const char* kind;
        const char* header;
        const char* lines;
    };
    const Needs table[] = {
        { "进货单", "jhstoreid customerid cjmoney sfmoney subjectid ddbh", "goodsid number price je lsj" },
        { "进货退货单", "chstoreid customerid cjmoney sfmoney subjectid", "goodsid number price je" },
        { "零售单", "chstoreid customerid jsrid hykh cjmoney sfmoney subjectid", "goodsid number price zk je jf" },
        { "批发单", "chstoreid customerid cjmoney sfmoney subjectid ddbh", "goodsid number price zk je" },
        { "销售退货单", "jhstoreid customerid cjmoney sfmoney subjectid jfchange", "goodsid number je" },
        { "同价调拨单", "chstoreid jhstoreid", "goodsid number" },
        { "变价调拨单", "chstoreid jhstoreid", "goodsid number price je" },
        { "报损单", "chstoreid", "goodsid number" },
        { "赠送单", "chstoreid customerid jfchange", "goodsid number" },
        { "获赠单", "jhstoreid customerid", "goodsid number" },
        { "报溢单", "jhstoreid", "goodsid number" },
        { "商品调价单", "jhstoreid", "goodsid number je" },
        { "加工检测单", "pjdid jgsid jyyid", "" },
        { "拆装/生产单", "chstoreid jhstoreid", "goodsid number" },
        { "现金费用单", "", "subjectid je" },
        { "一般费用单", "customerid subjectid sfmoney", "subjectid je" },
        { "其它收入单", "customerid subjectid sfmoney", "subjectid je" },
        { "提现/存现/转帐单", "subjectid", "subjectid je" },
        { "收款单", "customerid ysdjid", "subjectid je" },
        { "付款单", "customerid ysdjid", "subjectid je" },
        { "固定资产购置单", "customerid subjectid sfmoney", "subjectid je" },
        { "固定资产变卖单", "customerid subjectid sfmoney", "subjectid je" },
        { "固定资产折旧单", "", "subjectid je" },
        { "待摊费用发生单", "subjectid", "subjectid je" },
        { "待摊费用摊销单", "subjectid", "subjectid je" },
        { "应收款减少单", "customerid", "subjectid je" },
        { "应收款增加单", "customerid", "subjectid je" },
        { "应付款增加单", "customerid", "subjectid je" },
        { "应付款减少单", "customerid", "subjectid je" },
        { "资金减少单", "subjectid", "subjectid je" },
        { "资金增加单", "subjectid", "subjectid je" },
        { "收入转期初单", "", "subjectid je" },
        { "费用转期初单", "", "subjectid je" },
        { "会计凭证", "", "subjectid debit lender" },
        { "借出单", "chstoreid customerid", "goodsid number" },
        { "借出还回单", "jhstoreid customerid", "goodsid number" },
        { "借转销售单", "customerid cjmoney sfmoney subjectid", "goodsid number je" },
        { "借进单", "jhstoreid customerid", "goodsid number" },
        { "借进还出单", "chstoreid customerid", "goodsid number" },
        { "借进转进货单", "customerid cjmoney sfmoney subjectid", "goodsid number je" },
    };
    QSqlDatabase db = m_module->Dbsetdata;
    // Collects only visible fields, lower-cased, with three-part names reduced to their middle
    // part.
    auto shown = [&db](const QString& kind, const QString& set) {
        QSet<QString> fields;
        for (const WritesetRow& r : FormMetadata::Writeset(db, kind + QStringLiteral("录入"), set)) {
            if (r.ifw != QStringLiteral("true"))
                continue;
            const QStringList parts = r.efname.split(QLatin1Char(','));
            fields.insert((parts.size() == 3 ? parts.at(1) : r.efname).toLower());
        }
        return fields;
    };
    for (const Needs& n : table) {
        const QString kind = QString::fromUtf8(n.kind);
        const QSet<QString> header = shown(kind, QStringLiteral("主表字段"));
        const QSet<QString> lines = shown(kind, QStringLiteral("细表字段"));
        // SkipEmptyParts lets an empty list, such as a voucher's header, demand nothing.
        for (const QString& f : QString::fromUtf8(n.header).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            EXPECT_TRUE(header.contains(f)) << n.kind << " header " << f.toStdString();
        for (const QString& f : QString::fromUtf8(n.lines).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            EXPECT_TRUE(lines.contains(f)) << n.kind << " lines " << f.toStdString();
    }
    // A fund adjustment books expense or income subjects, not accounts.
    for (const auto& [kind, root] : { std::pair { "资金减少单", "/费用成本类" }, std::pair { "资金增加单", "/收入成果类" } }) {
        // The first line field's chooser parameter must contain the subject root given for that
        // kind.
        const QList<WritesetRow> rows = FormMetadata::Writeset(db, QString::fromUtf8(kind) + QStringLiteral("录入"), QStringLiteral("细表字段"));
        ASSERT_FALSE(rows.isEmpty()) << kind;
        EXPECT_TRUE(rows.first().xzparam.contains(QString::fromUtf8(root))) << kind;
    }
}

// Every shipped picker column selects a real column of its table, and the
// goods picker shows what a clerk picks by.
TEST_F(DocumentLayouts, EveryPickerColumnIsAColumnOfItsTableAndGoodsShowUnitAndPrice)
{
    // Builds a template business database and opens it under its own connection name, so picker
    // statements run against real tables.
    QString error;
    const QString file = m_dir.filePath(QStringLiteral("template.db"));
    ASSERT_TRUE(MakeTemplate(file, &error)) << error.toStdString();
    QSqlDatabase business = OpenDatabaseFile(file, QStringLiteral("picker-columns"), &error);
    ASSERT_TRUE(business.isOpen()) << error.toStdString();
    QSqlDatabase db = m_module->Dbsetdata;
    QSqlQuery pickers(db);
    ASSERT_TRUE(pickers.exec(QStringLiteral("select distinct rname from readset where setname='查询结果' order by rname")));
    // checked counts executed statements, so skipping too many pickers fails the final count of
    // more than 100.
    int checked = 0;
    while (pickers.next()) {
        const QString picker = pickers.value(0).toString();
        if (picker.endsWith(QStringLiteral("按类查询")))
            continue; // a report's by-class columns, run over the report's statement by the by-class definitions check
        const QString table = FormMetadata::ReadsetTable(db, picker);
        EXPECT_FALSE(table.isEmpty()) << picker.toStdString();
        if (table == QLatin1String("readtemp"))
            continue; // rows the client stages in local.db at run time
        QSqlQuery conditions(db);
        conditions.prepare(QStringLiteral("select count(*) from readset where rname=? and setname='查询条件'"));
        conditions.addBindValue(picker);
        if (conditions.exec() && conditions.next() && conditions.value(0).toInt() > 0)
            continue; // a report: its columns join several tables, and its whole statement is run by the report definitions check
        for (const ReadsetRow& r : FormMetadata::Readset(db, picker, QStringLiteral("查询结果"))) {
            QSqlQuery q(business);
            // limit 0 makes the database resolve each column against the table without reading
            // rows; a misnamed column shows up as the error text.
            EXPECT_TRUE(q.exec(QStringLiteral("select ") + SelectExpression(r.efname) + QStringLiteral(" from ") + table + QStringLiteral(" limit 0")))
                << picker.toStdString() << " " << r.efname.toStdString() << ": " << q.lastError().text().toStdString();
            ++checked;
        }
    }
    EXPECT_GT(checked, 100);

    struct Shows {
        const char* picker;
        const char* caption;
        const char* column;
    };
    const Shows goods[] = {
        { "商品选择", "商品编号", "number" }, { "商品选择", "商品全名", "name" }, { "商品选择", "单位", "unit" },
        { "商品选择", "零售价", "lsprice" }, { "商品选择", "球镜度", "qgd" }, { "商品选择", "柱镜度", "sgd" },
    };
    for (const Shows& s : goods) {
        bool found = false;
        // A goods picker column counts only with the exact caption, stored column and a positive
        // width.
        for (const ReadsetRow& r : FormMetadata::Readset(db, QString::fromUtf8(s.picker), QStringLiteral("查询结果")))
            found = found || (r.cfname == QString::fromUtf8(s.caption) && r.efname == QString::fromUtf8(s.column) && r.width > 0);
        EXPECT_TRUE(found) << s.picker << " " << s.caption;
    }
    // The handle is dropped before removeDatabase, because Qt expects no QSqlDatabase to still
    // refer to a connection it removes.
    business = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("picker-columns"));
}

// ---- the shipped forms of the record editor

#include "baseinfo/baseinfologic.h"
#include "pickers/treetext.h"

TEST_F(DocumentLayouts, EveryBaseFormNamesRealColumnsChoosersAndCaptions)
{
    QSqlDatabase db = m_module->Dbsetdata;
    QSqlQuery kinds(db);
    // The self-join keeps only kinds that have header fields, and the list leaves out the
    // opening-balance lists and the user list.
    ASSERT_TRUE(kinds.exec(QStringLiteral("select distinct t.wname, t.etname from writeset t join writeset f on f.wname=t.wname "
                                          "and f.setname='主表字段' where t.setname='主表名' and t.etname<>'maincheck' "
                                          // the opening-balances lists and the user list, which no record editor shows
                                          "and t.wname not in ('期初库存商品录入', '期初应收应付款录入', '期初客户消费金额录入', "
                                          "'现金银行期初录入', '固定资产期初录入', '待摊费用期初录入', '用户信息录入') order by t.wname")));
    QMap<QString, QString> tables;
    while (kinds.next())
        tables.insert(kinds.value(0).toString(), kinds.value(1).toString());
    // Exactly 35 record-editor kinds remain.
    ASSERT_EQ(tables.size(), 35);
    auto columns = [&db](const QString& table) {
        QSet<QString> out;
        for (const DatabasesetRow& r : FormMetadata::Catalogue(db, table))
            out.insert(r.efname.toLower());
        return out;
    };
    const QStringList listKinds = QStringLiteral("零售客户 批发客户 供货商 员工 客户病历 客户备注 事务 事务模板 短信 储值卡 分店仓库 科目 银行帐户 费用类型 其它收入 "
                                                 "固定资产 待摊费用 工资 商品 镜片 老花镜 镜架 太阳镜 设备 隐形眼镜 其它商品 护理产品 服务项目")
                                      .split(QLatin1Char(' '));
    for (auto it = tables.cbegin(); it != tables.cend(); ++it) {
        const QString& kind = it.key();
        SCOPED_TRACE(kind.toStdString());
        const QSet<QString> own = columns(it.value());
        const QList<WritesetRow> rows = FormMetadata::Writeset(db, kind, QStringLiteral("主表字段"));
        QHash<QString, int> ordOf; // caption -> ord
        int begs = 0;
        for (const WritesetRow& r : rows) {
            const QStringList names = r.efname.split(QLatin1Char(','));
            // A computed column of a list (成本单价) is no field of the form.
            const bool computed = r.efname.isEmpty() && r.ifw == QStringLiteral("false");
            // StoredField gives the column a field is stored in; it must belong to the form's own
            // table.
            EXPECT_TRUE(computed || own.contains(BaseInfo::StoredField(r).toLower())) << r.efname.toStdString();
            if (names.size() == 3) {
                const QSet<QString> linked = columns(r.etname);
                // A three-part field's first and third parts must both be columns of the linked
                // table.
                EXPECT_TRUE(linked.contains(names.at(0)) && linked.contains(names.at(2))) << r.efname.toStdString();
            }
            if (r.wkind == QStringLiteral("选择")) {
                // A chooser whose name contains 类别 needs a tree blob name. The date chooser needs
                // nothing, and every other chooser needs a readset table.
                if (r.xzname.contains(QStringLiteral("类别"))) {
                    EXPECT_FALSE(TreeBlobName(r.xzname).isEmpty()) << r.xzname.toStdString();
                } else if (r.xzname != QStringLiteral("日期选择")) {
                    EXPECT_FALSE(FormMetadata::ReadsetTable(db, r.xzname).isEmpty()) << r.xzname.toStdString();
                }
            }
            // A caption seen twice keeps the later ord, since insert replaces the earlier one.
            ordOf.insert(r.cfname, r.ord);
            // A true comparison adds 1, so begs counts the fields marked beg; exactly one must be.
            begs += r.beg == QStringLiteral("true");
        }
        EXPECT_EQ(begs, 1);
        // The list window's hidden key column comes first.
        if (listKinds.contains(BaseInfo::KindName(kind))) {
            ASSERT_FALSE(rows.isEmpty());
            EXPECT_EQ(rows.first().ord, 0);
            EXPECT_EQ(rows.first().efname, QStringLiteral("id"));
            EXPECT_TRUE(rows.first().cfname.isEmpty());
            EXPECT_EQ(rows.first().ifw, QStringLiteral("true"));
        }
        // Captions each kind must offer: goods kinds, lens kinds and the customer, supplier and
        // staff forms have their own lists.
        QStringList required;
        if (BaseInfo::IsGoodsKind(kind)) {
            required << QStringLiteral("商品编号 品名 计量单位 每消费100所对应的积分 提成比率(0.00) 提成金额 是否参与打折 类别").split(QLatin1Char(' '));
            // Service items use their own full-name caption and need no supplier.
            required << (kind == QStringLiteral("服务项目录入") ? QStringLiteral("服务项目全名") : QStringLiteral("商品全名"));
            if (kind != QStringLiteral("服务项目录入"))
                required << QStringLiteral("供货商");
        }
        if (BaseInfo::IsLensKind(kind))
            required << QStringLiteral("镜片类型") << QStringLiteral("球镜度") << QStringLiteral("柱镜度");
        if (kind == QStringLiteral("镜片录入") || kind == QStringLiteral("老花镜录入"))
            required << QStringLiteral("折射率") << QStringLiteral("膜层情况");
        if (kind == QStringLiteral("零售客户录入") || kind == QStringLiteral("批发客户录入") || kind == QStringLiteral("供货商录入"))
            required << QStringLiteral("全名 手机 联系人 联系电话 通信地址 邮编 类别").split(QLatin1Char(' '));
        if (kind == QStringLiteral("员工录入"))
            required << QStringLiteral("全名 手机 联系电话 通信地址 类别").split(QLatin1Char(' '));
        if (kind == QStringLiteral("零售客户录入"))
            required << QStringLiteral("球镜(右) 柱镜(右) 球镜(左) 柱镜(左)").split(QLatin1Char(' '));
        for (const QString& caption : required)
            EXPECT_TRUE(ordOf.contains(caption)) << caption.toStdString();
        // Choice fields must offer exactly these options, separated by full-width commas.
        for (const WritesetRow& r : rows) {
            if (r.cfname == QStringLiteral("是否参与打折"))
                EXPECT_EQ(r.slist, QStringLiteral("是，否"));
            if (r.cfname == QStringLiteral("镜片类型"))
                EXPECT_EQ(r.slist, QStringLiteral("+/+，-/-，+/-，-/+"));
        }
        // The full name stands after the attributes it is composed from.
        if (BaseInfo::ComposesFullName(kind))
            for (const char* part : { "品名", "型号", "规格", "颜色", "折射率", "膜层情况", "球镜度", "柱镜度" })
                if (ordOf.contains(QString::fromUtf8(part)))
                    EXPECT_LT(ordOf.value(QString::fromUtf8(part)), ordOf.value(QStringLiteral("商品全名"))) << part;
    }
    // A prescription field has the caption of the retail document's field of that column.
    QHash<QString, QString> documentCaption;
    // Maps each retail header column, lower-cased, to its caption.
    for (const WritesetRow& r : FormMetadata::Writeset(db, QStringLiteral("零售单录入"), QStringLiteral("主表字段")))
        documentCaption.insert(r.efname.toLower(), r.cfname);
    // shared counts prescription fields found in both places; at least 30 must match.
    int shared = 0;
    for (const char* kind : { "零售客户录入", "客户病历录入" })
        for (const WritesetRow& r : FormMetadata::Writeset(db, QString::fromUtf8(kind), QStringLiteral("主表字段"))) {
            const QString f = r.efname.toLower();
            // Only prescription-like columns are compared: abc*, radd, ztj, *pjgd, yt and fcrq.
            if (!(f.startsWith(QStringLiteral("abc")) || f == QStringLiteral("radd") || f == QStringLiteral("ztj") || f.endsWith(QStringLiteral("pjgd"))
                    || f == QStringLiteral("yt") || f == QStringLiteral("fcrq")))
                continue;
            if (documentCaption.contains(f)) {
                ++shared;
                EXPECT_EQ(r.cfname, documentCaption.value(f)) << kind << " " << r.efname.toStdString();
            }
        }
    EXPECT_GE(shared, 30);
}

// A discount typed before the price stays when the price is typed, in the
// wholesale window as in the retail one, and the amount is the discounted
// figure.
TEST(DocLineRecalc, ADiscountTypedBeforeThePriceStays)
{
    // Both the retail and the wholesale entries keep a discount typed before the price.
    for (const char* entry : { "零售单录入", "批发单录入" }) {
        SaleLines s(entry);
        s.Goods(1);
        s.Set(s.qty, QStringLiteral("1"));
        s.Leave(s.qty);
        s.Set(s.zk, QStringLiteral("0.85"));
        s.Leave(s.zk);
        s.Set(s.price, QStringLiteral("149.9"));
        s.Leave(s.price);
        EXPECT_EQ(s.At(s.zk), QStringLiteral("0.85")) << entry;
        // 1 × 149.9 × 0.85 = 127.415, which rounds half away from zero to 127.42.
        EXPECT_EQ(s.At(s.je), QStringLiteral("127.42")) << entry;
    }
}
