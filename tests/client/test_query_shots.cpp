// Pictures of the report window as a clerk sees it: sales by goods with
// its totals, the lens stock matrix and the stocktaking list; written where
// PQ_SHOTS says for a look by eye.
#include "reportfixture.h"

#include <QRadioButton>

namespace {

// Turns a UTF-8 literal into a QString, so the Chinese report, label and field names below compare
// equal to what the window holds.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

class QueryShots : public ReportFixture {
protected:
    // Sizes every picture to the same 1000×700 frame and lets pending events run so layout and
    // grid settle before the grab. It stops the test if the grab gave no image, expects Drawn to
    // find painting in it, and saves it under the given file name.
    void Shot(TFquery& w, const char* name)
    {
        w.resize(1000, 700);
        QCoreApplication::processEvents();
        const QImage image = w.grab().toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(Drawn(image));
        SaveShot(image, QString::fromUtf8(name));
    }
};

TEST_F(QueryShots, SalesLensStockAndStocktake)
{
    Captured boxes;
    Sell(S("零售单"), { { 1, 2, 150 }, { 2, 3, 80 } });
    TFquery sales;
    sales.ReportName = S("商品销售查询");
    sales.show();
    // The start date is typed into the edit that follows the 起始日期 label before SpeedButton1Click
    // runs the query.
    sales.EditAfterLabel(S("起始日期"))->setText(QStringLiteral("2024-01-01"));
    sales.SpeedButton1Click();
    // Panel 1 of the status bar carries the money total; the check compares it with its leading
    // space and full-width colon.
    EXPECT_EQ(Panels(sales.StatusBar1).value(1), S(" 合计金额：540"));
    Shot(sales, "query-sales-by-goods.png");
    sales.close();

    const QString lens = S("镜片库存查询");
    // Gives goods 2 the brand that the 品名 condition filters on, plus the two values the matrix
    // groups by.
    Exec(QStringLiteral("update goods set pm='依视路', qgd='1.25', sgd='0.5' where id=2"));
    // Drops any stored definition of the lens report, so the rows written below are its whole
    // definition.
    Local(QStringLiteral("delete from readset where rname='镜片库存查询'"));
    // One 查询表名 row for each table; each row's etname names the table.
    for (const char* t : { "storegoods", "goods" })
        Row(lens, "查询表名", 0, "", "", { { "etname", S(t) } });
    // The ord -1 condition row holds the fixed where clause: stock joined to goods, limited to
    // classes starting with /镜片.
    Row(lens, "查询条件", -1, "", "", { { "qstring", S("where storegoods.goodsid=goods.id and goods.class like '/镜片%'") } });
    Row(lens, "查询条件", 1, "品名", "goods.pm", { { "wobject", "edit" }, { "width", 100 } });
    // Both radio buttons filter on goods.jplx; each button's content is the value it stands for.
    Row(lens, "查询条件", 2, "+/+", "goods.jplx", { { "wobject", "radiobutton" }, { "content", "+/+" }, { "width", 50 } });
    Row(lens, "查询条件", 3, "-/-", "goods.jplx", { { "wobject", "radiobutton" }, { "content", "-/-" }, { "width", 50 } });
    Row(lens, "查询结果", -2, "", "goods.qgd");
    Row(lens, "查询结果", -1, "", "goods.sgd");
    Row(lens, "查询结果", 0, "", "sum(storegoods.kcnumber) as kcnumber");
    Row(lens, "分组", 0, "", "", { { "qstring", S("group by goods.qgd,goods.sgd") } });
    TFquery matrix;
    matrix.ReportName = lens;
    matrix.show();
    matrix.EditAfterLabel(S("品名"))->setText(S("依视路"));
    matrix.SpeedButton1Click();
    // The summed stock of goods 2 is expected in cell (3, 6), and the status bar's first panel
    // repeats the same 22 as the stock total.
    EXPECT_EQ(matrix.Grid().Cell(3, 6), QStringLiteral("22"));
    EXPECT_EQ(Panels(matrix.StatusBar1).value(0), S("     合计库存数量：22"));
    // Scrolls row 4, column 2 into view so the picture shows the filled part of the matrix.
    matrix.StringGrid1->scrollTo(matrix.StringGrid1->model()->index(4, 2));
    Shot(matrix, "query-lens-stock-matrix.png");
    matrix.close();

    const QString take = S("库存盘点");
    Local(QStringLiteral("delete from readset where rname='库存盘点'"));
    for (const char* t : { "storegoods", "goods", "store" })
        Row(take, "查询表名", 0, "", "", { { "etname", S(t) } });
    Row(take, "查询条件", -1, "", "", { { "qstring", S("where storegoods.goodsid=goods.id and storegoods.storeid=store.id") } });
    Row(take, "查询条件", 1, "分店仓库", "store.name", { { "wobject", "edit" }, { "def", S("上一次的值") }, { "content", S("总店") }, { "width", 80 } });
    // The two checkboxes both filter on storegoods.ifcheck; one stands for the √ value and the
    // other for a blank.
    Row(take, "查询条件", 2, "已盘点", "storegoods.ifcheck", { { "wobject", "checkbox" }, { "content", S("√") }, { "def", S("上一次的值") }, { "etname", "true" }, { "width", 70 } });
    Row(take, "查询条件", 3, "未盘点", "storegoods.ifcheck", { { "wobject", "checkbox" }, { "content", " " }, { "def", S("上一次的值") }, { "etname", "true" }, { "width", 70 } });
    Row(take, "查询结果", 0, "", "storegoods.id");
    Row(take, "查询结果", 1, "商品编号", "goods.number");
    Row(take, "查询结果", 2, "商品全名", "goods.name", { { "width", 120 } });
    Row(take, "查询结果", 3, "库存数量", "storegoods.kcnumber");
    Row(take, "查询结果", 4, "盘点数量", "storegoods.pdnumber");
    Row(take, "查询结果", 5, "实际数量", "storegoods.reallynumber");
    Row(take, "查询结果", 6, "已盘点", "storegoods.ifcheck");
    Row(take, "排序", 0, "", "", { { "qstring", S("order by goods.number") } });
    TFquery stocktake;
    stocktake.ReportName = take;
    stocktake.show();
    stocktake.SpeedButton1Click();
    EXPECT_EQ(stocktake.StocktakeStore, S("总店"));
    // With the list ordered by goods.number, row 2 of the 商品全名 column is expected to be 镜片B.
    EXPECT_EQ(At(stocktake, "商品全名", 2), S("镜片B"));
    Shot(stocktake, "query-stocktake.png");
    stocktake.close();
    // No message box may appear anywhere in the test; if one did, its text is printed.
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
}

} // namespace
