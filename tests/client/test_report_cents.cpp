// Report totals agree with the books to the cent: a total adds the amounts
// as the answer holds them, not the cells cut to cents for the eye, and is
// cut once, never a cent below by a binary residue (the stock list and its
// reprice, the sales margin, the stock movement table).
#include "computedfixture.h"

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// The panel that begins with the label (after its leading blanks).
QString Panel(QStatusBar* bar, const char* label)
{
    for (QLabel* l : bar->findChildren<QLabel*>(QStringLiteral("panel")))
        if (l->text().trimmed().startsWith(S(label)))
            return l->text().trimmed();
    return QString();
}

using ReportCents = ReportFixture;

} // namespace

// 50 + 429.33 + 103 is 582.32999… in binary: the stock total is 582.33;
// repriced at 1.15, three pieces are 3.45 (3.4499… in binary), not 3.44.
TEST_F(ReportCents, StockTotalAndItsRepriceCutOnce)
{
    Captured boxes;
    Exec(S("insert into goods (id, number, name, unit, class, jhprice, lsprice, price2, dbprice) "
           "values (3, 'G003', '护理液C', '瓶', '/护理产品', 30, 1.15, 1, 1)"));
    Exec(S("insert into storegoods (id, storeid, goodsid, kcnumber, kcmoney) values (4, 1, 3, 3, 103)"));
    Exec(S("update storegoods set kcmoney=50 where id=1"));
    Exec(S("update storegoods set kcmoney=429.33 where id=2"));
    Exec(S("update storegoods set kcmoney=0 where id=3"));
    TFquery w;
    w.ReportName = S("库存查询");
    w.show();
    w.SpeedButton1Click();
    EXPECT_EQ(Column(w, "库存金额"), (QStringList { S("50"), S("429.33"), S("103") }));
    EXPECT_EQ(Panel(w.StatusBar1, "合计金额："), S("合计金额：582.33"));

    w.PriceMode = S("零售价");
    w.SpeedButton1Click();
    EXPECT_EQ(Column(w, "库存金额"), (QStringList { S("1500"), S("2000"), S("3.45") })) << "10 × 150, 25 × 80 and 3 × 1.15";
    EXPECT_EQ(Panel(w.StatusBar1, "合计金额："), S("合计金额：3503.45"));
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
    w.close();
}

// Each goods item costs 100 / 3 a piece: the margins are 66.6667 and
// 60.6667, shown 66.66 and 60.66; their total is 127.33, not 127.32.
TEST_F(ReportCents, SalesMarginTotalAddsTheMarginsAsBooked)
{
    Captured boxes;
    Exec(S("update storegoods set kcnumber=3, kcmoney=100 where id in (1, 2)"));
    Sell(S("零售单"), { { 1, 1, 100 }, { 2, 1, 94 } });
    const double booked = One(S("select total(ml) from detailcheck")).toDouble();
    ASSERT_NEAR(booked, 127.3333, 1e-3);
    TFquery w;
    w.ReportName = S("商品销售查询");
    w.show();
    w.EditAfterLabel(S("终止日期"))->setText(QString());
    w.SpeedButton1Click();
    QStringList margins = Column(w, "销售毛利");
    margins.sort();
    EXPECT_EQ(margins, (QStringList { S("60.66"), S("66.66") }));
    EXPECT_EQ(Panel(w.StatusBar1, "合计毛利："), S("合计毛利：127.33"));
    EXPECT_EQ(Panel(w.StatusBar1, "合计金额："), S("合计金额：194"));
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
    w.close();
}

// Out of stock at 100 / 3 a piece: one piece of G001 and two of G002 leave
// 33.3333 and 66.6667, shown 33.33 and 66.66; the month's out amount is 100.
TEST_F(ComputedFixture, StockMovementTotalsAddTheAmountsAsBooked)
{
    Captured boxes;
    Exec(S("update storegoods set kcnumber=3, kcmoney=100, qckcnumber=3, qckcmoney=100 where id in (1, 2)"));
    Post(S("零售单"), { { "chstoreid", 1 }, { "subjectid", m_cash } }, { Line(1, 1, 50), Line(2, 2, 50) });
    TFquery w;
    w.ReportName = S("进销存变动表");
    w.show();
    Type(w, "起始日期", QStringLiteral("2024-01-01"));
    Type(w, "终止日期", QStringLiteral("2024-12-31"));
    Type(w, "分店仓库", S("总店"));
    w.SpeedButton1Click();
    ASSERT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
    QStringList out = Column(w, "本期合计出库金额");
    out.sort();
    EXPECT_EQ(out, (QStringList { S("33.33"), S("66.66") }));
    EXPECT_EQ(Panel(w.StatusBar2, "本期出库金额合计："), S("本期出库金额合计：100"));
    // What is left, 66.6667 and 33.3333 (shown 66.66 and 33.33), is 100 too.
    EXPECT_EQ(Panel(w.StatusBar2, "本期库存余额合计："), S("本期库存余额合计：100"));
    w.close();
}
