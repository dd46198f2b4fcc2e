// The lens matrix picker against a real server: stock per cell from the
// stores, replenishment from the goods limits, what a purchase of three
// cells hands back, a class-only choice that must not hand one quantity to
// every product of the class, the range entry through the input dialog,
// the attribute pickers, and a picture of the matrix.
#include "clientfixture.h"
#include "dialogscript.h"
#include "pickers/Ujpchoose.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

namespace {

// Used for every Chinese name, caption and expected message the tests compare.
QString S(const char* text)
{
    return QString::fromUtf8(text);
}

// Before each test, connects to the server and rewrites the lens goods, the stores and the stock
// rows to one fixed set, so every test starts from the same stock.
class LensMatrix : public ServerFixture {
protected:
    void SetUp() override
    {
        // Each step is asserted, so a failed connection stops the test before AddLenses writes
        // through it.
        ASSERT_NO_FATAL_FAILURE(ServerFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(Connect());
        AddLenses();
    }

    // Exec forwards to OnSet unchanged. It is only a second name for the same call.
    void Exec(const QString& sql) { OnSet(sql); }

    // Product 超薄 (1.56, class /镜片/甲) and product 防蓝光 (1.60, also
    // /镜片/甲) at the same powers of "-/-"; product 变色 alone in /镜片/乙;
    // two stores with stock.
    void AddLenses()
    {
        // Stock rows are deleted before the goods and stores they point to. The id thresholds keep
        // rows at or below 1000, 100 and 50.
        OnSet(S("delete from storegoods where id>1000"));
        Exec(S("delete from goods where id>100"));
        Exec(S("delete from store where id>50"));
        // Store 51 is 总店 and 52 is 分店, the names the tests type into the store filter.
        Exec(S("insert into store (id, number, name) values (51, 'S1', '总店'), (52, 'S2', '分店')"));
        // One goods row spliced into the insert as text. The down and up fields are SQL literals,
        // either a number or "NULL".
        struct G {
            int id;
            const char* number;
            const char* pm;
            const char* zsl;
            const char* cls;
            const char* jplx;
            const char* qgd;
            const char* sgd;
            const char* down;
            const char* up;
        };
        // Only 102 (lower 5, upper 10) and 103 (lower 4, upper 12) carry limits. Goods 104 shares
        // 102's powers but is "+/+", so it sits in another quadrant.
        const G goods[] = {
            { 101, "A01", "超薄", "1.56", "/镜片/甲", "-/-", "0.00", "0.00", "NULL", "NULL" },
            { 102, "A02", "超薄", "1.56", "/镜片/甲", "-/-", "1.25", "0.50", "5", "10" },
            { 103, "A03", "超薄", "1.56", "/镜片/甲", "-/-", "2.00", "0.25", "4", "12" },
            { 104, "A04", "超薄", "1.56", "/镜片/甲", "+/+", "1.25", "0.50", "NULL", "NULL" },
            { 111, "B01", "防蓝光", "1.60", "/镜片/甲", "-/-", "0.00", "0.00", "NULL", "NULL" },
            { 112, "B02", "防蓝光", "1.60", "/镜片/甲", "-/-", "1.25", "0.50", "NULL", "NULL" },
            { 113, "B03", "防蓝光", "1.60", "/镜片/甲", "-/-", "2.00", "0.25", "NULL", "NULL" },
            { 121, "C01", "变色", "1.56", "/镜片/乙", "-/-", "0.00", "0.00", "NULL", "NULL" },
            { 122, "C02", "变色", "1.56", "/镜片/乙", "-/-", "1.25", "0.50", "NULL", "NULL" },
            { 123, "C03", "变色", "1.56", "/镜片/乙", "-/-", "2.00", "0.25", "NULL", "NULL" },
        };
        // The first arg fills %1, the eight-argument arg fills %2 to %9 in order, and the last
        // fills %10 and %11 unquoted, so "NULL" stores a null limit. The name %3%4 joins product
        // and sphere, giving 超薄1.25 for 102.
        for (const G& g : goods)
            Exec(S("insert into goods (id, number, name, class, pm, zsl, jplx, qgd, sgd, downlimit, uplimit) values "
                   "(%1, '%2', '%3%4', '%5', '%3', '%6', '%7', '%8', '%9', %10, %11)")
                     .arg(g.id)
                     .arg(S(g.number), S(g.pm), S(g.qgd), S(g.cls), S(g.zsl), S(g.jplx), S(g.qgd), S(g.sgd))
                     .arg(S(g.down), S(g.up)));
        // 超薄: 0.00/0.00 has 2+1, 1.25/0.50 has 3 (below its lower limit
        // 5), 2.00/0.25 has 4 (its lower limit 4: not below). Opening stock
        // of 0.00/0.00 is 6.
        OnSet(S("insert into storegoods (id, storeid, goodsid, kcnumber, qckcnumber) values "
               "(1001, 51, 101, 2, 6), (1002, 52, 101, 1, 0), (1003, 51, 102, 3, 0), (1004, 51, 103, 4, 0),"
               "(1005, 51, 104, 9, 0), (1006, 51, 111, 7, 0)"));
    }

    // One processEvents pass lets the work queued by show run before the test reads widgets or
    // cells.
    void Show(TFjpchoose& w)
    {
        w.show();
        QCoreApplication::processEvents();
    }
    // An empty argument clears that filter, so leaving out the class drops any class set earlier.
    void Choose(TFjpchoose& w, const char* pm, const char* zsl, const char* cls = "")
    {
        w.EditPm->setText(S(pm));
        w.EditZsl->setText(S(zsl));
        w.EditClass->setText(S(cls));
    }
    // The cell of a "-/-" power.
    static Jp::Cell At(double sphere, double cylinder) { return Jp::CellOfPower(Jp::kMinusMinus, -sphere, -cylinder); }
    // At passes the powers negated, so Text(w, 1.25, 0.50) reads the cell of -1.25/-0.50.
    static QString Text(const TFjpchoose& w, double sphere, double cylinder)
    {
        const Jp::Cell c = At(sphere, cylinder);
        return w.CellText(c.row, c.col);
    }
    // An empty QString clears the cell. The OK tests use this to withdraw a quantity.
    static void Put(TFjpchoose& w, double sphere, double cylinder, const QString& text)
    {
        const Jp::Cell c = At(sphere, cylinder);
        w.SetCellText(c.row, c.col, text);
    }

};

TEST_F(LensMatrix, StockShownPerCellOfTheStoreAndNeverOverAnEntry)
{
    TFjpchoose w;
    w.JpMode = Jp::kPurchase;
    Show(w);
    Choose(w, "超薄", "1.56");
    // The quantity is typed before stock is shown, to prove that showing stock leaves a typed cell
    // alone.
    Put(w, 2.00, 0.25, QStringLiteral("5"));
    // With no store filled, stock sums both stores: 0.00/0.00 has 2 in store 51 and 1 in store 52,
    // which gives 3.
    w.SpeedButton17Click(); // all stores
    EXPECT_EQ(Text(w, 0, 0), S("：3"));
    EXPECT_EQ(Text(w, 1.25, 0.50), S("：3"));
    EXPECT_EQ(Text(w, 2.00, 0.25), QStringLiteral("5"));
    // The "+/+" lens of the product is not in this quadrant.
    EXPECT_EQ(w.QuantityTotal->text(), QStringLiteral("5")); // the stock is no quantity

    // Restricting to 分店 keeps only store 52's rows, so 0.00/0.00 drops to 1.
    w.EditFdck->setText(S("分店"));
    w.SpeedButton17Click();
    EXPECT_EQ(Text(w, 0, 0), S("：1"));
    EXPECT_EQ(Text(w, 1.25, 0.50), S("：3")); // 分店 has no row for it: the old text stays

    // Switching quadrant relabels the grid at once, before any stock pass.
    w.RadioButton1->setChecked(true); // "+/+"
    EXPECT_EQ(w.CellText(1, 0), QStringLiteral("+0.00"));
    w.EditFdck->clear();
    w.SpeedButton7Click();
    w.SpeedButton17Click();
    // Goods 104 is the only "+/+" goods, so its stock 9 is what appears at (6,3).
    EXPECT_EQ(w.CellText(6, 3), S("：9"));
    // m_captured->shown gathers every message the window raised. Empty means none popped up.
    EXPECT_TRUE(m_captured->shown.isEmpty());

    // No stock rows for the product.
    Choose(w, "没有", "");
    w.SpeedButton17Click();
    EXPECT_EQ(m_captured->shown.value(0).text, S("请先选择品名，折射率，膜层情况等。"));
}

TEST_F(LensMatrix, OpeningStockShowsTheOpeningQuantityOfItsStore)
{
    // In opening mode the matrix takes its title from this parent.
    QWidget opener;
    opener.setWindowTitle(S("期初库存商品录入"));
    TFjpchoose w(&opener);
    w.JpMode = Jp::kOpening;
    w.StoreName = S("总店");
    Show(w);
    EXPECT_EQ(w.windowTitle(), S("期初库存商品录入"));
    Choose(w, "超薄", "1.56");
    w.SpeedButton17Click();
    // Opening mode reads qckcnumber of store 51 alone: 6 for 0.00/0.00, while the live stock 2+1
    // is ignored.
    EXPECT_EQ(Text(w, 0, 0), S("：6"));
    // An opening quantity of 0 leaves the cell empty instead of showing "：0".
    EXPECT_EQ(Text(w, 1.25, 0.50), QString()); // an opening stock of 0
    // Replenishment is switched off in opening mode.
    EXPECT_FALSE(w.SpeedButton21->isEnabled());
}

TEST_F(LensMatrix, ReplenishmentProposesUpToTheUpperLimit)
{
    TFjpchoose w;
    w.JpMode = Jp::kPurchase;
    Show(w);
    EXPECT_TRUE(w.SpeedButton21->isEnabled());
    Choose(w, "超薄", "1.56");
    // A proposal goes only where stock is below the lower limit. Goods 102 has 3 under 5, so 10−3
    // = 7; goods 103 has 4, which is not under 4; goods 101 has null limits.
    w.SpeedButton21Click();
    EXPECT_EQ(Text(w, 1.25, 0.50), QStringLiteral("7")); // 10 - 3
    EXPECT_EQ(Text(w, 2.00, 0.25), QString());          // stock 4 equals its lower limit 4
    EXPECT_EQ(Text(w, 0, 0), QString());                // no lower limit
    EXPECT_EQ(w.QuantityTotal->text(), QStringLiteral("7"));

    // Only empty cells take a proposal.
    w.SpeedButton7Click();
    // The cell already holds text, so the second pass keeps 1*20 and raises no message.
    Put(w, 1.25, 0.50, QStringLiteral("1*20"));
    w.SpeedButton21Click();
    EXPECT_EQ(Text(w, 1.25, 0.50), QStringLiteral("1*20"));
    EXPECT_TRUE(m_captured->shown.isEmpty());
}

TEST_F(LensMatrix, ReplenishmentNeverProposesBelowZero)
{
    // 3.00/0.00: lower limit 5, no upper limit, stock 2; 3.25/0.00: upper
    // limit 3 below its lower limit 6, stock 1; 3.50/0.00: no upper limit,
    // lower limit 0, stock -2.
    Exec(S("insert into goods (id, number, name, class, pm, zsl, jplx, qgd, sgd, downlimit, uplimit) values "
           "(105, 'A05', '超薄3', '/镜片/甲', '超薄', '1.56', '-/-', '3.00', '0.00', 5, NULL),"
           "(106, 'A06', '超薄3.25', '/镜片/甲', '超薄', '1.56', '-/-', '3.25', '0.00', 6, 3),"
           "(107, 'A07', '超薄3.5', '/镜片/甲', '超薄', '1.56', '-/-', '3.50', '0.00', 0, 0)"));
    // Goods 106's stock is only in store 52. With no store filled it still counts.
    OnSet(S("insert into storegoods (id, storeid, goodsid, kcnumber, qckcnumber) values "
           "(1007, 51, 105, 2, 0), (1008, 52, 106, 1, 0), (1009, 51, 107, -2, 0)"));
    TFjpchoose w;
    w.JpMode = Jp::kWholesale;
    Show(w);
    Choose(w, "超薄", "1.56");
    // The target is the larger of the two limits. For 105 that is 5, so 5−2 = 3. For 106 it is 6,
    // so 6−1 = 5. For 107 both limits are 0, so 0−(−2) = 2. Adding 102's 7 gives the total 17.
    w.SpeedButton21Click();
    EXPECT_EQ(Text(w, 3.00, 0), QStringLiteral("3"));  // up to the lower limit
    EXPECT_EQ(Text(w, 3.25, 0), QStringLiteral("5"));  // up to the lower limit, not the smaller upper one
    EXPECT_EQ(Text(w, 3.50, 0), QStringLiteral("2"));  // back to zero
    EXPECT_EQ(Text(w, 1.25, 0.50), QStringLiteral("7")); // 10 - 3, as before
    EXPECT_EQ(w.QuantityTotal->text(), QStringLiteral("17"));
}

// In every mode of the matrix a quantity typed at a power without goods is
// named, and OK hands back nothing until the clerk clears it.
TEST_F(LensMatrix, OkNamesTypedPowersWithoutGoodsInEveryMode)
{
    // Stock count accepts only a bare count, while the other modes take quantity*price, so each
    // mode gets its own pair of texts.
    const struct {
        QString mode;
        const char* matched;
        const char* unmatched;
    } cases[] = { { Jp::kPurchase, "1*10", "5*10" }, { Jp::kWholesale, "1*10", "5*10" }, { Jp::kOpening, "1*10", "5*10" },
                  { Jp::kStockCount, "1", "5" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode.toStdString());
        // The messages are cleared on each pass, so size() counts only this mode's refusal.
        m_captured->shown.clear();
        // Only opening mode reads this parent's title. The other modes simply get it too.
        QWidget opener;
        opener.setWindowTitle(S("期初库存商品录入"));
        TFjpchoose w(&opener);
        w.JpMode = c.mode;
        w.StoreName = S("总店");
        Show(w);
        Choose(w, "超薄", "1.56");
        Put(w, 1.25, 0.50, S(c.matched));
        // In the base set no goods sits at 3.00/0.00 or 4.00/1.00.
        Put(w, 3.00, 0, S(c.unmatched));
        Put(w, 4.00, 1.00, S(c.unmatched));
        w.SpeedButton4Click();
        ASSERT_EQ(m_captured->shown.size(), 1);
        const QString text = m_captured->shown.value(0).text;
        // Each unmatched power is named as -sphere/-cylinder with its typed text in full-width
        // brackets. The matched power is not named.
        EXPECT_TRUE(text.contains(S("-3.00/-0.00（") + S(c.unmatched) + S("）"))) << text.toStdString();
        EXPECT_TRUE(text.contains(S("-4.00/-1.00"))) << text.toStdString();
        EXPECT_FALSE(text.contains(S("-1.25/-0.50"))) << text.toStdString();
        EXPECT_FALSE(w.Accepted);
        EXPECT_TRUE(w.Picks.isEmpty());
        // After the refusal, the current cell moves to the first unmatched power, ready for the
        // clerk to clear it.
        EXPECT_EQ(w.CurrentCell(), At(3.00, 0));
        Put(w, 3.00, 0, QString());
        Put(w, 4.00, 1.00, QString());
        // With the unmatched cells cleared, the same grid passes and hands back goods 102 alone.
        w.SpeedButton4Click();
        ASSERT_TRUE(w.Accepted);
        ASSERT_EQ(w.Picks.size(), 1);
        EXPECT_EQ(w.Picks.first().goods.value(QStringLiteral("id")), QStringLiteral("102"));
    }
}

TEST_F(LensMatrix, PurchaseOfThreeCellsHandsBackEachGoodsWithItsCell)
{
    TFjpchoose w;
    w.JpMode = Jp::kPurchase;
    // Header values are key=value strings, and ksqm is copied into the header edit.
    w.HeaderValues = { S("rq=2012-08-28"), S("djbh=JH0001"), S("ksqm=明亮供货商"), S("cjje=0") };
    Show(w);
    EXPECT_TRUE(w.HeaderPanel->isVisible());
    EXPECT_EQ(w.EditKsqm->text(), S("明亮供货商"));
    EXPECT_EQ(w.AccountLabel->text(), S("付款帐户"));
    EXPECT_EQ(w.PaidLabel->text(), S("实付金额"));

    Choose(w, "超薄", "1.56");
    Put(w, 1.25, 0.50, QStringLiteral("2*85"));
    Put(w, 0, 0, QStringLiteral("1"));
    Put(w, 2.00, 0.25, QStringLiteral("3*40"));
    // 29.00 fits in the grid, but no goods has that power.
    Put(w, 29.00, 0, QStringLiteral("4")); // a power without goods
    // The amount sums quantity times price over the priced cells: 2×85 + 3×40 = 290. The bare "1"
    // and "4" add nothing.
    w.Edit14Enter();
    EXPECT_EQ(w.Edit14->text(), QStringLiteral("290"));
    // The power without goods is named and the window stays.
    w.SpeedButton4Click();
    ASSERT_EQ(m_captured->shown.size(), 1);
    EXPECT_TRUE(m_captured->shown.value(0).text.contains(S("-29.00/-0.00（4）"))) << m_captured->shown.value(0).text.toStdString();
    EXPECT_FALSE(w.Accepted);
    EXPECT_EQ(w.CurrentCell(), At(29.00, 0));
    Put(w, 29.00, 0, QString());
    m_captured->shown.clear();
    w.SpeedButton4Click();
    // On failure, the first message is printed to show why OK refused.
    ASSERT_TRUE(m_captured->shown.isEmpty()) << m_captured->shown.value(0).text.toStdString();
    ASSERT_TRUE(w.Accepted);
    // Each entry is sphereIndex*cylinderIndex=text in steps of 0.25. So 1.25/0.50 is 5*2 and
    // 2.00/0.25 is 8*1, listed in grid order.
    EXPECT_EQ(w.CellValues, (QStringList { "0*0=1", "5*2=2*85", "8*1=3*40" }));
    ASSERT_EQ(w.ResultSet->RecordCount(), 3);
    ASSERT_EQ(w.Picks.size(), 3);
    const struct {
        const char* id;
        const char* quantity;
        const char* price;
        int sphere, cylinder;
    } expected[] = { { "101", "1", "", 0, 0 }, { "102", "2", "85", 5, 2 }, { "103", "3", "40", 8, 1 } };
    // The Picks follow CellValues one for one. A cell typed without a price hands back an empty
    // price.
    for (int i = 0; i < 3; ++i) {
        const Jp::Pick& p = w.Picks.at(i);
        EXPECT_EQ(p.goods.value(QStringLiteral("id")), QString::fromLatin1(expected[i].id));
        EXPECT_EQ(p.goods.value(QStringLiteral("pm")), S("超薄"));
        EXPECT_EQ(p.quantity, QString::fromLatin1(expected[i].quantity));
        EXPECT_EQ(p.price, QString::fromLatin1(expected[i].price));
        EXPECT_EQ(p.sphereIndex, expected[i].sphere);
        EXPECT_EQ(p.cylinderIndex, expected[i].cylinder);
    }
}

TEST_F(LensMatrix, AFailedOkHandsBackOnlyWhatTheNextOkFinds)
{
    TFjpchoose w;
    w.JpMode = Jp::kPurchase;
    Show(w);
    // OK on an empty grid asks for a quantity first.
    w.SpeedButton4Click();
    EXPECT_EQ(m_captured->shown.value(0).text, S("请录入镜片的数量。"));
    // No 超薄 goods has index 1.60, so the cell matches nothing.
    Choose(w, "超薄", "1.60"); // no such product
    Put(w, 1.25, 0.50, QStringLiteral("2"));
    w.SpeedButton4Click();
    // Messages accumulate across passes, so indexes 1 and 2 are the second and third refusals.
    EXPECT_EQ(m_captured->shown.value(1).text, S("请先选择品名，折射率，膜层情况等。"));
    EXPECT_FALSE(w.Accepted);
    // "x" is not a number. The refusal also moves the current cell to the offending cell.
    Put(w, 1.25, 0.50, QStringLiteral("x"));
    w.SpeedButton4Click();
    EXPECT_EQ(m_captured->shown.value(2).text, S("请输入数字。"));
    EXPECT_EQ(w.CurrentCell(), At(1.25, 0.50));
    w.EditZsl->setText(QStringLiteral("1.56"));
    Put(w, 1.25, 0.50, QStringLiteral("3"));
    w.SpeedButton4Click();
    ASSERT_TRUE(w.Accepted);
    // Only the last pass's cell comes back. Nothing from the refused passes lingers.
    EXPECT_EQ(w.CellValues, QStringList { "5*2=3" });
    ASSERT_EQ(w.Picks.size(), 1);
    EXPECT_EQ(w.Picks.first().goods.value(QStringLiteral("id")), QStringLiteral("102"));
}

TEST_F(LensMatrix, AnOpenCellEditEndsBeforeTheButtonActs)
{
    TFjpchoose w;
    w.JpMode = Jp::kPurchase;
    Show(w);
    // The window opens in single style with the cursor at (1,1).
    EXPECT_FALSE(w.BatchStyle());
    EXPECT_EQ(w.CurrentCell(), (Jp::Cell { 1, 1 }));
    // Enter in single style moves down.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(w.StringGrid1, &enter);
    EXPECT_EQ(w.CurrentCell(), (Jp::Cell { 2, 1 }));

    Choose(w, "超薄", "1.56");
    const Jp::Cell cell = At(1.25, 0.50);
    w.SetCurrentCell(cell.row, cell.col);
    // Opening the editor and running events lets the delegate create the QLineEdit under the
    // viewport, where the test finds it.
    w.StringGrid1->edit(w.StringGrid1->currentIndex());
    QCoreApplication::processEvents();
    auto* editor = w.StringGrid1->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // The text stays in the open editor and is never committed by the test. Only OK's own handling
    // can put it into the cell.
    editor->setText(QStringLiteral("6*30"));
    w.SpeedButton4Click(); // the typed text is the cell's before OK reads it
    ASSERT_TRUE(w.Accepted) << m_captured->shown.value(0).text.toStdString();
    EXPECT_EQ(w.CellValues, QStringList { "5*2=6*30" });
}

// With only the class filled, the class /镜片/甲 holds two products at each
// power. Handing the cell's quantity to each of them would buy it twice: OK
// refuses until the choice leaves one product per cell.
TEST_F(LensMatrix, ClassOnlyChoiceGivesEachCellToOneProduct)
{
    TFjpchoose w;
    w.JpMode = Jp::kPurchase;
    Show(w);
    Choose(w, "", "", "/镜片/甲");
    Put(w, 1.25, 0.50, QStringLiteral("2"));
    Put(w, 0, 0, QStringLiteral("1"));
    // Both 1.25/0.50 and 0.00/0.00 hold two goods in /镜片/甲.
    w.SpeedButton4Click();
    EXPECT_FALSE(w.Accepted);
    EXPECT_TRUE(w.Picks.isEmpty());
    EXPECT_EQ(m_captured->shown.value(0).text, S("所选条件下同一度数有多个商品，请再选择品名，折射率，膜层情况等。"));
    // The cursor goes to 0.00/0.00, the first conflict in grid order, although it was typed
    // second.
    EXPECT_EQ(w.CurrentCell(), At(0, 0));

    // The class plus the name narrows it to one product per cell.
    w.EditPm->setText(S("防蓝光"));
    // With 防蓝光 only goods 111 and 112 match, returned in grid order with their typed quantities.
    w.SpeedButton4Click();
    ASSERT_TRUE(w.Accepted);
    ASSERT_EQ(w.Picks.size(), 2);
    EXPECT_EQ(w.Picks.at(0).goods.value(QStringLiteral("id")), QStringLiteral("111"));
    EXPECT_EQ(w.Picks.at(1).goods.value(QStringLiteral("id")), QStringLiteral("112"));
    EXPECT_EQ(w.Picks.at(1).quantity, QStringLiteral("2"));

    // A class of one product: each cell goes to that product alone.
    TFjpchoose one;
    one.JpMode = Jp::kWholesale;
    Show(one);
    Choose(one, "", "", "/镜片/乙");
    Put(one, 1.25, 0.50, QStringLiteral("2*60"));
    Put(one, 2.00, 0.25, QStringLiteral("1"));
    one.SpeedButton4Click();
    ASSERT_TRUE(one.Accepted);
    ASSERT_EQ(one.Picks.size(), 2);
    EXPECT_EQ(one.Picks.at(0).goods.value(QStringLiteral("id")), QStringLiteral("122"));
    // The text after the star becomes the pick's price.
    EXPECT_EQ(one.Picks.at(0).price, QStringLiteral("60"));
    EXPECT_EQ(one.Picks.at(1).goods.value(QStringLiteral("id")), QStringLiteral("123"));
}

TEST_F(LensMatrix, RangeEntryThroughTheQuantityPriceDialog)
{
    DialogScript script;
    // The dialogs are answered in the order they appear. The first refuses "abc", then accepts 2
    // and 90. The second changes only the price to 95. The third is cancelled.
    script
        .Then([](TFdialog& d) {
            EXPECT_EQ(d.windowTitle(), S("镜片数量价格"));
            d.Find<QLineEdit>(QStringLiteral("edit1"))->setText(QStringLiteral("2"));
            d.Find<QLineEdit>(QStringLiteral("edit2"))->setText(QStringLiteral("abc"));
            d.AcceptDialog(); // refused, stays open
            EXPECT_TRUE(d.isVisible());
            d.Find<QLineEdit>(QStringLiteral("edit2"))->setText(QStringLiteral("90"));
            d.AcceptDialog();
        })
        .Then([](TFdialog& d) {
            d.Find<QLineEdit>(QStringLiteral("edit2"))->setText(QStringLiteral("95"));
            d.AcceptDialog();
        })
        .Then(DialogScript::Cancel());
    TFjpchoose w;
    Show(w);
    w.SpeedButton12Click();
    EXPECT_TRUE(w.BatchStyle());
    // As the loops below read it, the block covers rows 10 to 12 and columns 3 to 5, nine cells.
    const Jp::Block block { 10, 3, 12, 5 };
    w.SelectBlock(block);
    w.SpeedButton6Click();
    // The refused "abc" raised the not-a-number message while the first dialog stayed open.
    EXPECT_EQ(m_captured->shown.value(0).text, S("请输入数字。"));
    for (int r = 10; r <= 12; ++r)
        for (int c = 3; c <= 5; ++c)
            EXPECT_EQ(w.CellText(r, c), QStringLiteral("2*90")) << r << ',' << c;
    EXPECT_EQ(w.CellText(13, 3), QString());
    // Nine cells of 2 give 18, and 18×90 = 1620.
    EXPECT_EQ(w.QuantityTotal->text(), QStringLiteral("18"));
    EXPECT_EQ(w.AmountTotal->text(), QStringLiteral("1620"));

    // Price only: quantities stay.
    w.SetCellText(11, 4, QString());
    w.SelectBlock(block);
    w.SpeedButton6Click();
    EXPECT_EQ(w.CellText(10, 3), QStringLiteral("2*95"));
    EXPECT_EQ(w.CellText(11, 4), QString());
    // Cancelled: nothing changes.
    w.SpeedButton6Click();
    // The third dialog was cancelled, so 2*95 stays.
    EXPECT_EQ(w.CellText(10, 3), QStringLiteral("2*95"));
    // modes records the mode each dialog was opened with.
    EXPECT_EQ(script.modes, (QStringList { S("镜片数量价格录入"), S("镜片数量价格录入"), S("镜片数量价格录入") }));
}

TEST_F(LensMatrix, AttributePickersAndTheStockCountCaption)
{
    QStringList asked;
    auto previous = TFjpchoose::SetRecordPicker(
        [&asked](const QString& mode, const QString& caption, const QString& extra, QHash<QString, QString>* row) {
            asked << mode + QLatin1Char('|') + caption + QLatin1Char('|') + extra;
            row->insert(QStringLiteral("pm"), S("超薄"));
            row->insert(QStringLiteral("zsl"), QStringLiteral("1.56"));
            return true;
        });
    auto previousTree = TFjpchoose::SetTreePicker([](const QString& kind, QString* path) {
        *path = kind == S("商品类别") ? S("/镜片/甲") : QString();
        return true;
    });
    TFjpchoose w;
    w.JpMode = Jp::kStockCount;
    w.StoreName = S("总店");
    Show(w);
    EXPECT_TRUE(w.windowTitle().startsWith(S("镜片盘点   →   【总店】")));
    EXPECT_FALSE(w.HeaderPanel->isVisible());
    EXPECT_FALSE(w.FooterPanel->isVisible());
    EXPECT_EQ(w.AccountLabel->text(), S("收款帐户"));
    EXPECT_FALSE(w.SpeedButton21->isEnabled());
    // The typed "cb" becomes the spelling filter in the name picker's condition below.
    w.EditPm->setText(QStringLiteral("cb"));
    w.SpeedButton1Click();
    EXPECT_EQ(w.EditPm->text(), S("超薄"));
    w.SpeedButton18Click();
    EXPECT_EQ(w.EditClass->text(), S("/镜片/甲"));
    w.SpeedButton3Click();
    EXPECT_EQ(w.EditZsl->text(), QStringLiteral("1.56"));
    // Only the name and index pickers go through the record picker. The class comes from the tree
    // picker.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0], S("品名选择|品名选择|(class like '/镜片%' or class like '/隐形眼镜%') and pm<>'' and "
                          "goods.spelling like '%cb%'"));
    // The index condition carries the chosen name and class.
    EXPECT_EQ(asked[1], S("折射率选择|折射率选择|class like '/镜片%' and zsl<>'' and pm like '%超薄%' and class like "
                          "'%/镜片/甲%'"));
    TFjpchoose::SetRecordPicker(previous);
    TFjpchoose::SetTreePicker(previousTree);

    // A counted quantity only.
    w.EditClass->clear();
    // With the class cleared, 3*12 is refused because stock count takes only a bare count.
    Put(w, 1.25, 0.50, QStringLiteral("3*12"));
    w.SpeedButton4Click();
    EXPECT_EQ(m_captured->shown.value(0).text, S("请输入数字。"));
    Put(w, 1.25, 0.50, QStringLiteral("3"));
    w.SpeedButton4Click();
    ASSERT_TRUE(w.Accepted);
    EXPECT_EQ(w.CellValues, QStringList { "5*2=3" });
}

TEST_F(LensMatrix, PictureOfTheMatrixWithStock)
{
    TFjpchoose w;
    w.JpMode = Jp::kWholesale;
    w.HeaderValues = { S("rq=2012-08-28"), S("djbh=PF0007"), S("ksqm=远景眼镜店"), S("lxdh=0571-8888"),
                       S("jsr=王明"), S("fdck=总店"), S("sfzh=现金") };
    Show(w);
    // A fixed size keeps the saved picture of the matrix the same from run to run.
    w.resize(1200, 760);
    Choose(w, "超薄", "1.56");
    w.SpeedButton17Click();
    Put(w, 0.25, 0.25, QStringLiteral("2*85"));
    Put(w, 0.50, 0.75, QStringLiteral("4"));
    Put(w, 1.00, 0.00, QStringLiteral("1*120"));
    w.SetCurrentCell(3, 4);
    // Selecting the cell through its handler before the grab draws the selection into the picture.
    w.StringGrid1SelectCell();
    QCoreApplication::processEvents();
    const QImage image = w.grab().toImage();
    ASSERT_FALSE(image.isNull());
    // The picture is written into the test's own directory, m_dir.
    SaveShot(image, QStringLiteral("lens-matrix.png"), m_dir.path());
    EXPECT_EQ(w.QuantityTotal->text(), QStringLiteral("7"));
    // The quantities give 2+4+1 = 7, and the amount is 2×85 + 1×120 = 290; the bare "4" adds no
    // amount.
    EXPECT_EQ(w.AmountTotal->text(), QStringLiteral("290"));
}

} // namespace
