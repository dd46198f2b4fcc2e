// Pictures of the detail window (a stock ledger with its strip and totals,
// the stocktaking differences) and of the chart window as bars and as pies,
// written to the test's folder and, when PQ_SHOTS names a folder, there too.
#include "detailfixture.h"

#include "reports/framework/Uchart.h"

#include <QComboBox>
#include <QStatusBar>
#include <QTest>

namespace {

class DetailShots : public DetailFixture {
protected:
    // Shows the widget, waits until it is exposed and then 100 ms more so pending paint events
    // run, grabs it, and saves it into the test's folder. An ASSERT failing inside this void
    // helper only leaves the helper, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void Shoot(QWidget& w, const QString& name)
    {
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QTest::qWait(100);
        const QImage image = w.grab().toImage();
        EXPECT_TRUE(Drawn(image));
        SaveShot(image, name, m_dir.path());
    }
};

} // namespace

TEST_F(DetailShots, AStockLedgerWithItsStripAndTotals)
{
    // The ledger definition has six conditions, the table readtemp, a key column 0 with no
    // caption, nine captioned result columns and an order clause, so rows come back by date and
    // then id.
    Define(QStringLiteral("库存明细查询"),
           { { "查询条件", 1, "", "商品全名", 100, "", "edit", "镜架A" },
             { "查询条件", 2, "", "分店仓库", 80, "", "edit", "" },
             { "查询条件", 3, "", "起始日期", 80, "", "edit", "2024-01-01" },
             { "查询条件", 4, "", "终止日期", 80, "", "edit", "" },
             { "查询条件", 5, "", "此前库存余量", 60, "", "edit", "10" },
             { "查询条件", 6, "", "此前库存余额", 80, "", "edit", "600.4567" },
             { "查询表名", 0, "", "", 0, "readtemp" },
             { "查询结果", 0, "id" },
             { "查询结果", 1, "rq", "日期", 72 },
             { "查询结果", 2, "djtype", "单据名称", 60 },
             { "查询结果", 3, "number", "单据编号", 80 },
             { "查询结果", 4, "rknumber", "入库数量", 60 },
             { "查询结果", 5, "rkmoney", "入库金额", 70 },
             { "查询结果", 6, "cknumber", "出库数量", 60 },
             { "查询结果", 7, "ckmoney", "出库金额", 70 },
             { "查询结果", 8, "kcnumber", "库存余量", 60 },
             { "查询结果", 9, "kcmoney", "库存余额", 70 },
             { "排序", 0, "", "", 0, "", "", "", "order by rq,id" } });
    QSqlQuery q(::data->Dbsetdata);
    ASSERT_TRUE(q.exec(QStringLiteral("create table readtemp (id INTEGER, rq TEXT, djtype TEXT, number TEXT, rknumber REAL, rkmoney REAL, "
                                      "cknumber REAL, ckmoney REAL, kcnumber REAL, kcmoney REAL)")));
    // Four movements with worked totals: in 5+3=8 pieces for 300+180=480, out 2+1=3 pieces for
    // 120+60.005. The 60.005 is expected to show as 60.00 and the out total as 180. The
    // four-decimal balances are expected cut to two places, as in 900.4567 giving 900.45 rather
    // than 900.46.
    ASSERT_TRUE(q.exec(QStringLiteral("insert into readtemp values "
                                      "(1, '2024-02-01', '进货单', 'J0001', 5, 300, NULL, NULL, 15, 900.4567), "
                                      "(2, '2024-02-03', '零售单', 'L0001', NULL, NULL, 2, 120, 13, 780.4567), "
                                      "(3, '2024-02-09', '批发单', 'P0001', NULL, NULL, 1, 60.005, 12, 720.4517), "
                                      "(4, '2024-02-20', '调拨单', 'D0001', 3, 180, NULL, NULL, 15, 900.4517)")));
    TFqdetail w;
    w.DetailName = QStringLiteral("库存明细查询");
    ASSERT_NO_FATAL_FAILURE(Shoot(w, QStringLiteral("qdetail-库存明细.png")));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("库存明细"));
    // The condition 600.4567 is expected in the strip as 600.45, and the empty store condition is
    // expected as 全部.
    EXPECT_TRUE(w.ConditionTexts().contains(QStringLiteral("此前库存余额=600.45")));
    EXPECT_TRUE(w.ConditionTexts().contains(QStringLiteral("分店仓库=全部")));
    EXPECT_EQ(w.StatusTexts(), (QStringList { "     入库数量合计：8", "     出库数量合计：3", "     入库金额合计：480", "     出库金额合计：180" }));
    EXPECT_EQ(ColumnCells(w, QStringLiteral("库存余额")), (QStringList { "900.45", "780.45", "720.45", "900.45" }));
    // The NULL out amounts of the in-movements are expected to appear as 0.
    EXPECT_EQ(ColumnCells(w, QStringLiteral("出库金额")), (QStringList { "0", "120", "60.00", "0" }));
    w.close();
    // Drops readtemp so the table made for this test does not stay in the settings database.
    q.exec(QStringLiteral("drop table readtemp"));
}

TEST_F(DetailShots, TheStocktakingDifferences)
{
    DefineStocktake();
    TFqdetail w;
    w.DetailName = QStringLiteral("盘盈盘亏");
    // Limits the detail to the stock rows whose counted quantity differs from the real one.
    w.ParentWhere = QStringLiteral("where storegoods.goodsid=goods.id and storegoods.pdnumber<>storegoods.reallynumber");
    ASSERT_NO_FATAL_FAILURE(Shoot(w, QStringLiteral("qdetail-盘盈盘亏.png")));
    // The first status text is the caption " 合计" ahead of the totals.
    EXPECT_EQ(w.StatusTexts().value(0), QStringLiteral(" 合计"));
    EXPECT_NE(w.Button(QStringLiteral("自动盘盈盘亏(&V)")), nullptr);
    w.close();
}

TEST_F(DetailShots, TheChartAsBarsAndAsPies)
{
    // One text label column and two float value columns, with four months of figures, feed the
    // chart.
    Wire::RowSet data;
    data.columns = { { QStringLiteral("yf"), Wire::ColumnType::Text },
                     { QStringLiteral("byxsnumber"), Wire::ColumnType::Float },
                     { QStringLiteral("byxsmoney"), Wire::ColumnType::Float } };
    data.rows = { { QStringLiteral("2024-01"), 12.0, 1800.0 }, { QStringLiteral("2024-02"), 8.0, 1200.5 },
                  { QStringLiteral("2024-03"), 20.0, 3000.0 }, { QStringLiteral("2024-04"), 15.0, 2250.0 } };
    // The window only keeps the address of rows, and rows keeps the address of data. Both are
    // declared before w, so they are destroyed after it.
    RowSetRows rows(&data);
    TFchart w;
    w.ChartDataSet = &rows;
    w.ChartLabelField = QStringLiteral("yf");
    // The series count matches the two value fields. The titles give the chart title first and
    // then one name per series.
    w.ChartSeriesCount = 2;
    w.ChartTitles = { QStringLiteral("镜架A每月销售情况比较"), QStringLiteral("销售量"), QStringLiteral("销售额") };
    w.ChartValueFields = { QStringLiteral("byxsnumber"), QStringLiteral("byxsmoney") };
    ASSERT_NO_FATAL_FAILURE(Shoot(w, QStringLiteral("chart-柱状图.png")));
    // The window is already shown, so switching the combo box to 饼图 only needs a short wait for
    // the redraw before grabbing again.
    w.ComboBox1->setCurrentText(QStringLiteral("饼图"));
    QTest::qWait(100);
    const QImage pie = w.grab().toImage();
    EXPECT_TRUE(Drawn(pie));
    SaveShot(pie, QStringLiteral("chart-饼图.png"), m_dir.path());
    w.close();
}
