// The lens matrix without its window: cells and powers in the four
// quadrants, labels, range entry, totals, stock and replenishment texts,
// what OK makes of the entries, and the pairing of cells with goods.
#include "pickers/jpmatrix.h"

#include <gtest/gtest.h>

namespace {

// Converts through UTF-8 because the expected texts hold Chinese characters and the full-width
// colon of stock texts, which QString::fromLatin1 would not decode correctly.
QString S(const char* text)
{
    return QString::fromUtf8(text);
}

// Row and column come from the magnitude on a 0.25 grid plus one. Sphere 1.25 is 5 steps, so row
// 6; cylinder 0.50 is 2 steps, so column 3; 30.00 and 6.00 reach the last cell, 121 and 25. The
// same cell answers in every quadrant, and 0.00/0.00 lands on 1,1 even in "-/+".
TEST(JpMatrix, CellOfPowerAndBackInEachQuadrant)
{
    const struct {
        const char* quadrant;
        double sphere, cylinder;
        int row, col;
    } cases[] = {
        { "-/-", -1.25, -0.50, 6, 3 },  { "+/+", 1.25, 0.50, 6, 3 },  { "+/-", 30.0, -6.0, 121, 25 },
        { "-/+", -0.25, 6.0, 2, 25 },   { "-/+", 0.0, 0.0, 1, 1 },    { "+/+", 10.5, 2.75, 43, 12 },
    };
    for (const auto& c : cases) {
        const QString q = QString::fromLatin1(c.quadrant);
        // The Cell braces sit in parentheses so the macro does not split its arguments at their
        // comma.
        EXPECT_EQ(Jp::CellOfPower(q, c.sphere, c.cylinder), (Jp::Cell { c.row, c.col })) << c.quadrant << ' ' << c.sphere;
        // PowerOfCell is checked as the inverse of CellOfPower: magnitudes must match exactly, and
        // the sign must follow the quadrant only where the component is nonzero, since a zero
        // carries no sign to compare.
        const Jp::Power back = Jp::PowerOfCell(q, c.row, c.col);
        EXPECT_DOUBLE_EQ(std::abs(back.sphere), std::abs(c.sphere));
        EXPECT_DOUBLE_EQ(std::abs(back.cylinder), std::abs(c.cylinder));
        if (c.sphere != 0) {
            EXPECT_EQ(back.sphere < 0, c.sphere < 0) << c.quadrant;
        }
        if (c.cylinder != 0) {
            EXPECT_EQ(back.cylinder < 0, c.cylinder < 0) << c.quadrant;
        }
    }
}

// A power has no cell when its sign disagrees with the quadrant, when it is not a multiple of
// 0.25, or when it passes sphere 30.00 or cylinder 6.00; valid() is how callers tell.
TEST(JpMatrix, PowersWithoutACell)
{
    const struct {
        const char* quadrant;
        double sphere, cylinder;
    } cases[] = {
        { "-/-", 1.25, -0.50 },  // sphere sign is not the quadrant's
        { "+/-", 1.25, 0.50 },   // cylinder sign is not the quadrant's
        { "-/-", -1.10, 0.0 },   // off the 0.25 grid
        { "-/-", -30.25, 0.0 },  // beyond the last sphere row
        { "+/+", 0.0, 6.25 },    // beyond the last cylinder column
    };
    for (const auto& c : cases)
        EXPECT_FALSE(Jp::CellOfPower(QString::fromLatin1(c.quadrant), c.sphere, c.cylinder).valid())
            << c.quadrant << ' ' << c.sphere << ' ' << c.cylinder;
}

// CellOfGoods reads the unsigned qgd and sgd texts of a goods record, so it takes no quadrant; a
// leading minus or text that is not a number yields an invalid cell.
TEST(JpMatrix, GoodsMagnitudesFindTheirCell)
{
    EXPECT_EQ(Jp::CellOfGoods(QStringLiteral("1.25"), QStringLiteral("0.50")), (Jp::Cell { 6, 3 }));
    EXPECT_EQ(Jp::CellOfGoods(QStringLiteral("0.00"), QStringLiteral("0.00")), (Jp::Cell { 1, 1 }));
    EXPECT_EQ(Jp::CellOfGoods(QStringLiteral("30.00"), QStringLiteral("6.00")), (Jp::Cell { 121, 25 }));
    // No cell of its own: not a number, signed, off the grid, beyond it (a
    // lens of 8.00 is never shown in the cell of 6.00).
    for (const char* qgd : { "", "abc", "-1.25", "1.10", "30.25" })
        EXPECT_FALSE(Jp::CellOfGoods(QString::fromLatin1(qgd), QStringLiteral("0.00")).valid()) << qgd;
    for (const char* sgd : { "6.25", "8.00" })
        EXPECT_FALSE(Jp::CellOfGoods(QStringLiteral("1.00"), QString::fromLatin1(sgd)).valid()) << sgd;
    // CellKey drops one from each index, so cell 6,3 is keyed 5*2; this key is the left side of
    // the CellValues lines checked in later tests.
    EXPECT_EQ(Jp::CellKey(6, 3), QStringLiteral("5*2"));
}

// A fresh matrix is labelled for minus/minus: row r shows -(r-1)*0.25, so row 7 is -1.50 and row
// 41 is -10.00; column 25 shows -6.00; column 26 and row 122 hold the totals label. Relabelling
// for plus/minus turns the row signs to + and keeps the column signs negative, while the entry at
// 5,5 is untouched.
TEST(JpMatrix, LabelsFollowTheQuadrantAndKeepTheCells)
{
    Jp::Matrix m;
    EXPECT_EQ(m.at(0, 0), S("球/柱"));
    EXPECT_EQ(m.at(0, 26), S("合计："));
    EXPECT_EQ(m.at(122, 0), S("合计："));
    EXPECT_EQ(m.at(1, 0), QStringLiteral("-0.00"));
    EXPECT_EQ(m.at(7, 0), QStringLiteral("-1.50"));
    EXPECT_EQ(m.at(41, 0), QStringLiteral("-10.00"));
    EXPECT_EQ(m.at(121, 0), QStringLiteral("-30.00"));
    EXPECT_EQ(m.at(0, 25), QStringLiteral("-6.00"));
    m.set(5, 5, QStringLiteral("2*85"));
    m.Label(Jp::kPlusMinus);
    EXPECT_EQ(m.at(1, 0), QStringLiteral("+0.00"));
    EXPECT_EQ(m.at(121, 0), QStringLiteral("+30.00"));
    EXPECT_EQ(m.at(0, 2), QStringLiteral("-0.25"));
    EXPECT_EQ(m.at(5, 5), QStringLiteral("2*85"));
}

// The block {10,3,11,4} covers rows 10 to 11 and columns 3 to 4. A price alone replaces or adds
// the price of each existing quantity, leaves the empty cell and the stock text as they were; a
// quantity, with or without price, overwrites every cell, stock text included; both empty clears
// the block. Cell 12,3 shows nothing outside changes.
TEST(JpMatrix, RangeEntryOverABlock)
{
    const struct {
        const char* name;
        const char* quantity;
        const char* price;
        const char* after[4]; // the four cells 2, 3*50, empty, ：5 after the entry
    } cases[] = {
        { "price only keeps quantities", "", "90", { "2*90", "3*90", "", "：5" } },
        { "both", "4", "12.5", { "4*12.5", "4*12.5", "4*12.5", "4*12.5" } },
        { "quantity only", "1", "", { "1", "1", "1", "1" } },
        { "both empty clears", "", "", { "", "", "", "" } },
    };
    for (const auto& c : cases) {
        Jp::Matrix m;
        m.set(10, 3, QStringLiteral("2"));
        m.set(10, 4, QStringLiteral("3*50"));
        m.set(11, 3, QString());
        m.set(11, 4, S("：5"));
        m.set(12, 3, QStringLiteral("7")); // outside the block
        Jp::RangeEntry(m, { 10, 3, 11, 4 }, S(c.quantity), S(c.price));
        EXPECT_EQ(m.at(10, 3), S(c.after[0])) << c.name;
        EXPECT_EQ(m.at(10, 4), S(c.after[1])) << c.name;
        EXPECT_EQ(m.at(11, 3), S(c.after[2])) << c.name;
        EXPECT_EQ(m.at(11, 4), S(c.after[3])) << c.name;
        EXPECT_EQ(m.at(12, 3), QStringLiteral("7")) << c.name;
    }
}

// Stock texts and non-numbers count for nothing, but a valid quantity with a non-numeric price
// still counts. Quantity is 2 + 3 + 1.5 = 6.5; amount is only 3*50 = 150, since 2 has no price and
// 1.5*y no numeric one.
TEST(JpMatrix, TotalsSkipStockTextsAndNonNumbers)
{
    Jp::Matrix m;
    m.set(1, 1, QStringLiteral("2"));
    m.set(1, 2, QStringLiteral("3*50"));
    m.set(2, 1, S("：5"));
    m.set(2, 2, QStringLiteral("x"));
    m.set(3, 25, QStringLiteral("1.5*y"));
    const Jp::Totals t = Jp::RunningTotals(m);
    EXPECT_DOUBLE_EQ(t.quantity, 6.5);
    EXPECT_DOUBLE_EQ(t.amount, 150);

    // Row sums go to column 26 and column sums to row 122: row 1 is 2 + 3 = 5, row 2 is 0 because
    // its stock text and x count for nothing, column 1 is 2, and 122,26 holds the grand 6.5.
    Jp::FillTotals(m);
    EXPECT_EQ(m.at(1, 26), QStringLiteral("5"));
    EXPECT_EQ(m.at(2, 26), QStringLiteral("0"));
    EXPECT_EQ(m.at(3, 26), QStringLiteral("1.5"));
    EXPECT_EQ(m.at(122, 1), QStringLiteral("2"));
    EXPECT_EQ(m.at(122, 25), QStringLiteral("1.5"));
    EXPECT_EQ(m.at(122, 26), QStringLiteral("6.5"));
    // The totals are no entries for the running totals.
    EXPECT_DOUBLE_EQ(Jp::RunningTotals(m).quantity, 6.5);

    // Clearing empties entries and total cells but keeps the power labels, as the -0.50 in row 3
    // shows.
    Jp::ClearCells(m);
    EXPECT_FALSE(m.HasEntry());
    EXPECT_EQ(m.at(122, 26), QString());
    EXPECT_EQ(m.at(3, 0), QStringLiteral("-0.50"));
}

// The deal amount sums quantity times price, and a cell without price adds nothing: 2*10 + 3*1.5 =
// 24.5. A cell whose price is not a number makes it fail and is reported in bad.
TEST(JpMatrix, DealAmountStopsAtANonNumber)
{
    Jp::Matrix m;
    m.set(1, 1, QStringLiteral("2*10"));
    m.set(4, 4, QStringLiteral("3*1.5"));
    m.set(5, 5, QStringLiteral("7"));
    Jp::DealAmount d = Jp::ComputeDealAmount(m);
    EXPECT_TRUE(d.ok);
    EXPECT_DOUBLE_EQ(d.amount, 24.5);
    m.set(9, 2, QStringLiteral("2*abc"));
    d = Jp::ComputeDealAmount(m);
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(d.bad, (Jp::Cell { 9, 2 }));
}

// ApplyStock takes qgd, sgd and quantity texts per record and places each by its cell. Entries
// stay; an earlier stock text is replaced; a stock of 0 writes nothing, so 1,1 ends empty; any
// other stock gets the full-width colon prefix, as ：3.5 at 0.25/0.00.
TEST(JpMatrix, StockTextsNeverOverwriteEntries)
{
    Jp::Matrix m;
    m.set(6, 3, QStringLiteral("2"));    // an entry at 1.25 / 0.50
    m.set(1, 1, S("：9"));              // an earlier stock text at 0.00 / 0.00
    Jp::ApplyStock(m, { { "1.25", "0.50", "4" }, { "0.00", "0.00", "0" }, { "0.25", "0.00", "3.5" },
                        { "1.10", "0.00", "8" } });
    EXPECT_EQ(m.at(6, 3), QStringLiteral("2"));
    EXPECT_EQ(m.at(1, 1), QString()); // a stock of 0 shows nothing
    EXPECT_EQ(m.at(2, 1), S("：3.5"));
    // 1.10 has no cell: nothing lands in the 0.00 row.
    for (int c = 1; c <= 25; ++c)
        EXPECT_FALSE(Jp::IsEntry(m.at(1, c)) || Jp::IsStockText(m.at(1, c))) << c;
}

// A lens beyond the matrix (cylinder 8.00) is never folded into the last
// cell: neither its stock nor its proposal lands on the lens of 6.00.
TEST(JpMatrix, PowersBeyondTheMatrixAreNotFolded)
{
    Jp::Matrix m;
    // Stock at 1.00/6.00 goes to row 5, column 25; cylinder 8.00 and sphere 31.00 have no cell, so
    // neither is clamped onto column 25 or row 121.
    Jp::ApplyStock(m, { { "1.00", "6.00", "5" }, { "1.00", "8.00", "3" }, { "31.00", "0.00", "2" } });
    EXPECT_EQ(m.at(5, 25), S("：5"));
    EXPECT_EQ(m.at(121, 1), QString());
    Jp::Matrix r;
    Jp::ApplyReplenishment(r, { { "1.00", "8.00", "10" } });
    // Every data cell is scanned, so a proposal for 8.00 placed in any cell would fail the test.
    for (int row = 1; row <= Jp::kLastSphereRow; ++row)
        for (int c = 1; c <= Jp::kLastCylinderCol; ++c)
            EXPECT_TRUE(r.at(row, c).isEmpty()) << row << '*' << c;
}

// Lots of one power are told apart by the lot typed in the matrix: the
// product condition narrows to it, and two records of one power that
// differ by their lot ask for it by name.
TEST(JpMatrix, LotsOfOnePowerAreChosenByTheLot)
{
    // The condition begins with " and " so it can follow another clause; quotes in values are
    // doubled, so lot L'2 becomes 'L''2'.
    Jp::Attributes a;
    a.pm = S("月抛");
    a.cls = S("/隐形眼镜");
    EXPECT_EQ(Jp::ProductCondition(a), S(" and goods.pm='月抛' and goods.class='/隐形眼镜'"));
    a.lot = S("L'2");
    EXPECT_EQ(Jp::ProductCondition(a), S(" and goods.pm='月抛' and goods.class='/隐形眼镜' and goods.spph='L''2'"));
    auto lens = [](const char* id, const char* qgd, const char* lot) {
        return QHash<QString, QString> { { "id", id }, { "qgd", qgd }, { "sgd", "0.00" }, { "spph", S(lot) } };
    };
    // Records 1 and 2 share sphere 1.00 and cylinder 0.00 and differ only by lot; record 3 sits
    // alone at 1.25.
    const QList<QHash<QString, QString>> lots { lens("1", "1.00", "L1"), lens("2", "1.00", "L2"), lens("3", "1.25", "L1") };
    Jp::Cell bad;
    // The CellValues entry 4*0=2 is cell 5,1, sphere 1.00; two records fit it, so pairing returns
    // nothing and names that cell in bad.
    EXPECT_TRUE(Jp::PairGoods(lots, { QStringLiteral("4*0=2") }, &bad).isEmpty());
    EXPECT_EQ(bad, (Jp::Cell { 5, 1 }));
    // LotsAt lists the lots of the records at the cell, and LotNotChosenText joins them with a
    // full-width comma into the prompt asking for one.
    EXPECT_EQ(Jp::LotsAt(lots, bad), (QStringList { S("L1"), S("L2") }));
    EXPECT_EQ(Jp::LotNotChosenText(Jp::LotsAt(lots, bad)), S("所选条件下同一度数有多个批号（L1，L2），请在【批号】中录入要选的批号。"));
    // Two records that no lot tells apart: the product is not chosen.
    EXPECT_TRUE(Jp::LotsAt({ lens("1", "1.00", "L1"), lens("2", "1.00", "L1") }, bad).isEmpty());
    // A record without a lot also leaves the records not told apart, so no lot names are offered.
    EXPECT_TRUE(Jp::LotsAt({ lens("1", "1.00", ""), lens("2", "1.00", "L2") }, bad).isEmpty());
    // One lot chosen: one record per power, paired.
    const QList<Jp::Pick> picks = Jp::PairGoods({ lens("2", "1.00", "L2") }, { QStringLiteral("4*0=2") }, &bad);
    // With only the L2 record left, the power has one record, and bad is reset to invalid.
    ASSERT_EQ(picks.size(), 1);
    EXPECT_EQ(picks.first().goods.value("spph"), S("L2"));
    EXPECT_FALSE(bad.valid());
}

// Proposals go only into empty cells and are written as a bare quantity, unlike stock texts; a
// proposal of 0 writes nothing, so row 3 stays empty while 0.75 puts 5 in row 4.
TEST(JpMatrix, ProposalsFillOnlyEmptyCells)
{
    Jp::Matrix m;
    m.set(6, 3, QStringLiteral("2"));
    m.set(2, 1, S("：1"));
    Jp::ApplyReplenishment(m, { { "1.25", "0.50", "7" }, { "0.25", "0.00", "6" }, { "0.50", "0.00", "0" },
                                { "0.75", "0.00", "5" } });
    EXPECT_EQ(m.at(6, 3), QStringLiteral("2"));
    EXPECT_EQ(m.at(2, 1), S("：1"));
    EXPECT_EQ(m.at(3, 1), QString());
    EXPECT_EQ(m.at(4, 1), QStringLiteral("5"));
}

// Without a class, mcqk, hsl, hd and xjg, left empty, each become an empty-or-null clause, and the
// filled zsl becomes an equality. With a class those clauses are dropped and the class comes last,
// its quote doubled.
TEST(JpMatrix, ProductConditionWithAndWithoutClass)
{
    Jp::Attributes a;
    a.pm = S("超薄");
    a.zsl = QStringLiteral("1.56");
    const QString noClass = Jp::ProductCondition(a);
    EXPECT_EQ(noClass, S(" and goods.pm='超薄' and (goods.mcqk='' or goods.mcqk is null) and goods.zsl='1.56'"
                         " and (goods.hsl='' or goods.hsl is null) and (goods.hd='' or goods.hd is null)"
                         " and (goods.xjg='' or goods.xjg is null)"));
    a.cls = S("/镜片/O'K");
    EXPECT_EQ(Jp::ProductCondition(a), S(" and goods.pm='超薄' and goods.zsl='1.56' and goods.class='/镜片/O''K'"));
}

// The picker name sets the base clause and which filled fields narrow it. For 品名选择 only the name
// is used: cb is matched against goods.spelling, 超薄 against pm. 折射率选择 adds pm, zsl and class;
// 含水量选择 adds pm and class but not zsl; none adds mcqk.
TEST(JpMatrix, AttributePickersNarrowByTheFilledFields)
{
    Jp::Attributes a;
    a.pm = QStringLiteral("cb");
    EXPECT_EQ(Jp::AttributePickCondition(S("品名选择"), a),
              S("(class like '/镜片%' or class like '/隐形眼镜%') and pm<>'' and goods.spelling like '%cb%'"));
    a.pm = S("超薄");
    a.zsl = QStringLiteral("1.6");
    a.mcqk = S("加硬");
    a.cls = S("/镜片");
    EXPECT_EQ(Jp::AttributePickCondition(S("品名选择"), a),
              S("(class like '/镜片%' or class like '/隐形眼镜%') and pm<>'' and pm like '%超薄%'"));
    EXPECT_EQ(Jp::AttributePickCondition(S("折射率选择"), a),
              S("class like '/镜片%' and zsl<>'' and pm like '%超薄%' and zsl like '%1.6%' and class like '%/镜片%'"));
    EXPECT_EQ(Jp::AttributePickCondition(S("含水量选择"), a),
              S("class like '/隐形眼镜%' and hsl<>'' and pm like '%超薄%' and class like '%/镜片%'"));
}

// Each mode has its own entry rule, checked at cell 6,3, keyed 5*2. 进货 takes a quantity with at
// most one numeric price; 批发 refuses a missing price after *; 镜片期初 adds *0 to a bare quantity;
// 镜片盘点 takes only a plain quantity that is not negative, zero allowed. A refusal names the cell in
// bad and leaves no CellValues.
TEST(JpMatrix, OkEvaluationPerMode)
{
    const struct {
        const char* mode;
        const char* entry;
        const char* line;    // the CellValues line, or empty when refused
        const char* message; // the refusal
    } cases[] = {
        { "进货", "2*85", "5*2=2*85", "" },
        { "进货", "3", "5*2=3", "" },
        { "批发", "2*", "", "请输入数字。" },
        { "进货", "2*3*4", "", "请输入数字。" },
        { "镜片期初", "3", "5*2=3*0", "" },
        { "镜片期初", "3*12.5", "5*2=3*12.5", "" },
        { "镜片期初", "3*1*2", "", "请输入镜片的期初库存和期初成本单价，格式为：数量*成本单价。" },
        { "镜片期初", "a", "", "请输入数字。" },
        { "镜片盘点", "4", "5*2=4", "" },
        { "镜片盘点", "3*12", "", "请输入数字。" },
        { "镜片盘点", "-2", "", "实际数量不能小于零。" },
        { "镜片盘点", "0", "5*2=0", "" },
    };
    for (const auto& c : cases) {
        Jp::Matrix m;
        m.set(6, 3, S(c.entry)); // sphere 1.25, cylinder 0.50
        m.set(1, 1, S("：5"));  // a stock text is no entry
        const Jp::OkPlan plan = Jp::PlanOk(m, S(c.mode), Jp::kMinusMinus, {});
        EXPECT_EQ(plan.message, S(c.message)) << c.mode << ' ' << c.entry;
        if (plan.message.isEmpty()) {
            EXPECT_EQ(plan.cellValues, QStringList { S(c.line) }) << c.mode << ' ' << c.entry;
        } else {
            EXPECT_EQ(plan.bad, (Jp::Cell { 6, 3 }));
            EXPECT_TRUE(plan.cellValues.isEmpty());
        }
    }
    // A matrix holding only stock texts has no entry, so OK asks for quantities.
    Jp::Matrix stockOnly;
    stockOnly.set(1, 1, S("：5"));
    EXPECT_EQ(Jp::PlanOk(stockOnly, Jp::kPurchase, Jp::kMinusMinus, {}).message, S("请录入镜片的数量。"));
}

// The SQL restricts jplx to the quadrant, appends the product condition, and ORs one unsigned
// qgd/sgd pair per entered cell; cell 121,25 is 30.00/6.00 and keyed 120*24.
TEST(JpMatrix, OkSelectsThePowersOfTheEnteredCells)
{
    Jp::Matrix m;
    m.Label(Jp::kPlusMinus);
    m.set(6, 3, QStringLiteral("2"));
    m.set(121, 25, QStringLiteral("1"));
    Jp::Attributes a;
    a.pm = S("超薄");
    a.cls = S("/镜片");
    const Jp::OkPlan plan = Jp::PlanOk(m, Jp::kPurchase, Jp::kPlusMinus, a);
    EXPECT_EQ(plan.sql, S("select * from goods where jplx='+/-' and goods.pm='超薄' and goods.class='/镜片' and "
                          "((qgd='1.25' and sgd='0.50') or (qgd='30.00' and sgd='6.00')) order by number"));
    EXPECT_EQ(plan.cellValues, (QStringList { QStringLiteral("5*2=2"), QStringLiteral("120*24=1") }));
}

// Each CellValues line is matched to the one record whose qgd and sgd give its cell. Quantity and
// price are split at *, an entry without price leaves price empty, and the indices are the key's
// numbers.
TEST(JpMatrix, PairingGivesEachCellOneGoodsRecord)
{
    auto goods = [](const char* id, const char* qgd, const char* sgd) {
        return QHash<QString, QString> { { QStringLiteral("id"), QString::fromLatin1(id) },
                                         { QStringLiteral("qgd"), QString::fromLatin1(qgd) },
                                         { QStringLiteral("sgd"), QString::fromLatin1(sgd) } };
    };
    const QStringList lines { QStringLiteral("5*2=2*85"), QStringLiteral("0*0=1") };
    // bad starts at 9,9 so the test shows pairing makes it invalid when every line finds its
    // record.
    Jp::Cell bad { 9, 9 };
    const QList<Jp::Pick> picks = Jp::PairGoods({ goods("7", "1.25", "0.50"), goods("3", "0.00", "0.00") }, lines, &bad);
    EXPECT_FALSE(bad.valid());
    ASSERT_EQ(picks.size(), 2);
    EXPECT_EQ(picks[0].goods.value(QStringLiteral("id")), QStringLiteral("7"));
    EXPECT_EQ(picks[0].quantity, QStringLiteral("2"));
    EXPECT_EQ(picks[0].price, QStringLiteral("85"));
    EXPECT_EQ(picks[0].sphereIndex, 5);
    EXPECT_EQ(picks[0].cylinderIndex, 2);
    EXPECT_EQ(picks[1].price, QString());

    // Two records at one power: nothing is handed back.
    EXPECT_TRUE(Jp::PairGoods({ goods("7", "1.25", "0.50"), goods("8", "1.25", "0.50") }, lines, &bad).isEmpty());
    // With two records at 1.25/0.50, bad names cell 6,3 of that power.
    EXPECT_EQ(bad, (Jp::Cell { 6, 3 }));
}

// The print hint follows the caption, and the store appears in brackets after an arrow only when
// one is given. In kOpening a given title is used as it stands, with no hint.
TEST(JpMatrix, CaptionPerMode)
{
    const QString hint = S("       【提示：打印时可按住鼠标左键选择一个区域进行打印。】");
    EXPECT_EQ(Jp::CaptionOf(Jp::kPurchase, QString(), QString()), S("镜片/隐形眼镜批量选择") + hint);
    EXPECT_EQ(Jp::CaptionOf(Jp::kStockCount, S("总店"), QString()), S("镜片盘点   →   【总店】") + hint);
    EXPECT_EQ(Jp::CaptionOf(Jp::kStockCount, QString(), QString()), S("镜片盘点") + hint);
    EXPECT_EQ(Jp::CaptionOf(Jp::kOpening, S("总店"), S("期初库存商品录入")), S("期初库存商品录入"));
}

} // namespace
