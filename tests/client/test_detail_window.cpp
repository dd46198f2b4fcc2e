// The detail window through a real server: the strip, the grid, the
// actions on the current row, closing with moved columns, the print and
// the spreadsheet export of a detail.
#include "detailcheck.h"
#include "detailfixture.h"
#include "dialogscript.h"
#include "savedialog.h"
#include "sheetcells.h"

#include "printing/Uprintset.h"
#include "printing/printlayout.h"
#include "printing/xlsxbook.h"
#include "reports/framework/Uchart.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlRecord>
#include <QStatusBar>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// Joins each document to its lines of goods 1. It is passed as the parent where clause of the
// sales detail.
const QString kSalesWhere = QStringLiteral("where maincheck.id=detailcheck.checkid and detailcheck.goodsid=1");

// Every text of a workbook's shared strings.
QStringList SharedStrings(const QString& path)
{
    // Collects the text of every <t> element in the workbook's xl/sharedStrings.xml, in document
    // order.
    QStringList texts;
    QXmlStreamReader xml(ZipEntry(path, "xl/sharedStrings.xml"));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("t"))
            texts << xml.readElementText();
    }
    return texts;
}

class DetailWindow : public DetailFixture {
protected:
    // The sales lines of documents, by document (key: maincheck.id).
    void DefineSales()
    {
        // Column 0, maincheck.id, has no caption and is the row key that opening a document relies
        // on. The tests expect the truth-ljsl column to be a running total of 销售数量.
        Define(QStringLiteral("商品销售明细查询"),
                 { { "查询条件", 1, "", "起始日期", 80, "", "edit", "2024-01-01" },
                   { "查询条件", 2, "", "终止日期", 80, "", "edit", "" },
                   { "查询条件", 3, "", "商品全名", 100, "", "edit", "镜架A" },
                   { "查询表名", 0, "", "", 0, "maincheck" },
                   { "查询表名", 1, "", "", 0, "detailcheck" },
                   { "查询结果", 0, "maincheck.id" },
                   { "查询结果", 1, "maincheck.rq", "日期", 80 },
                   { "查询结果", 2, "maincheck.djtype", "单据名称", 60 },
                   { "查询结果", 3, "maincheck.number", "单据编号", 80 },
                   { "查询结果", 4, "detailcheck.number as sl", "销售数量" },
                   { "查询结果", 5, "detailcheck.je", "销售金额" },
                   { "查询结果", 6, "truth-ljsl", "累计销售量" },
                   { "排序", 0, "", "", 0, "", "", "", "order by maincheck.id" } });
    }
    // Writes one checked document of store 1, with a single line for goods 1 at price je/number,
    // and returns its id.
    qint64 Doc(const QString& type, const QString& runner, double number, double je)
    {
        // The elements of a braced list are evaluated in order, so the number uses the count
        // already raised for the date. The first call gives 2024-02-01 and N1.
        const qint64 id = Insert("maincheck", { { "djtype", type }, { "rq", QStringLiteral("2024-02-0%1").arg(++m_docs) },
                                                { "number", QStringLiteral("N%1").arg(m_docs) }, { "ifcheck", QStringLiteral("true") },
                                                { "runner", runner }, { "chstoreid", 1 } });
        Insert("detailcheck", { { "checkid", id }, { "goodsid", 1 }, { "number", number }, { "je", je }, { "price", je / number } });
        return id;
    }
    int m_docs = 0;
};

} // namespace

TEST_F(DetailWindow, ShowsStripColumnsRowNumbersAndRunningValues)
{
    DefineSales();
    Doc(QStringLiteral("零售单"), QStringLiteral("超级用户"), 2, 300);
    Doc(QStringLiteral("批发单"), QStringLiteral("超级用户"), 1, 120.5);
    // Opens the sales detail and builds its strip and grid.
    auto w = Open(QStringLiteral("商品销售明细查询"), kSalesWhere);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("商品销售明细"));
    // The empty end date is expected to read 今天.
    EXPECT_EQ(w->ConditionTexts(), (QStringList { "起始日期=2024-01-01", "终止日期=今天", "商品全名=镜架A" }));
    EXPECT_EQ(w->LastConditionValue, QStringLiteral("镜架A"));
    EXPECT_FALSE(w->ScrollBox1->isEnabled());
    const StringMatrix& m = w->StringGrid1->GridModel()->Matrix();
    // Cells are addressed column first and row second. Row 0 holds the captions and column 1 holds
    // the row numbers, so Cell(1, 2) is the number of the second data row.
    EXPECT_EQ(m.Cell(1, 0), QStringLiteral("行号"));
    EXPECT_EQ(m.Cell(1, 2), QStringLiteral("2"));
    EXPECT_EQ(ColumnCells(*w, QStringLiteral("销售数量")), (QStringList { "2", "1" }));
    EXPECT_EQ(ColumnCells(*w, QStringLiteral("销售金额")), (QStringList { "300", "120.5" }));
    // The running total is 2, then 2+1=3.
    EXPECT_EQ(ColumnCells(*w, QStringLiteral("累计销售量")), (QStringList { "2", "3" }));
    QStringList buttons;
    for (QPushButton* b : w->Panel2->findChildren<QPushButton*>())
        buttons << b->text();
    EXPECT_EQ(buttons, (QStringList { "查看凭证(&S)", "显示设置(&X)", "打印(&P)", "退出(&C)" }));
    // The first button sits at x 5 inside Panel2.
    EXPECT_EQ(w->Button(QStringLiteral("查看凭证(&S)"))->x(), 5);
    // No error reached the message funnel.
    EXPECT_TRUE(m_captured->shown.isEmpty());
}

// A detail longer than the first part the server sends is drawn at that
// part, before the rest arrives; at the end the grid holds every row, the
// running sum run on across the parts.
TEST_F(DetailWindow, ALongDetailIsDrawnAtItsFirstPartThenWhole)
{
    DefineSales();
    // Generates 450 retail documents with ids 1001 to 1450, each getting one line of 2 pieces
    // worth 30.
    Exec(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<450) "
                        "insert into maincheck (id, djtype, rq, number, ifcheck, runner, chstoreid) "
                        "select 1000+i, '零售单', '2024-03-01', 'L'||i, 'true', '超级用户', 1 from n"));
    Exec(QStringLiteral("insert into detailcheck (checkid, goodsid, number, je, price) "
                        "select id, 1, 2, 30, 15 from maincheck where id>1000"));
    auto w = Open(QStringLiteral("商品销售明细查询"), kSalesWhere);
    QList<qint64> drawn;
    // Records the row count at each redraw. RedrawMs is set to 0 before the query is run again.
    w->RowsDrawn = [&](qint64 rows) { drawn.append(rows); };
    w->RedrawMs = 0;
    w->RunDetailQuery();
    ASSERT_GE(drawn.size(), 2);
    // The first draw came before all 450 rows had arrived.
    EXPECT_LT(drawn.first(), 450);
    EXPECT_EQ(drawn.last(), 450);
    const QStringList sums = ColumnCells(*w, QStringLiteral("累计销售量"));
    ASSERT_EQ(sums.size(), 450);
    // The running total is not reset between parts: row 200 holds 200×2=400, and the last row
    // holds 450×2=900.
    EXPECT_EQ(sums.at(199), QStringLiteral("400"));
    EXPECT_EQ(sums.last(), QStringLiteral("900"));
    // Row 450 of the row-number column, counted below the caption row, reads 450.
    EXPECT_EQ(w->StringGrid1->GridModel()->Matrix().Cell(1, 450), QStringLiteral("450"));
    EXPECT_EQ(w->DetailData.Count(), 450);
    EXPECT_EQ(w->DetailData.Value(449, QStringLiteral("je")), QStringLiteral("30"));
    EXPECT_TRUE(m_captured->shown.isEmpty());
}

TEST_F(DetailWindow, ADetailWithoutSelectableColumnsRunsNothing)
{
    // The only result column is a truth- column, which is not selectable, so the query is never
    // run.
    Define(QStringLiteral("进货明细查询"), { { "查询表名", 0, "", "", 0, "maincheck" }, { "查询结果", 1, "truth-a", "平均进价" } });
    auto w = Open(QStringLiteral("进货明细查询"), QStringLiteral("where 1=1"));
    EXPECT_EQ(Texts(), QStringList { "请选择查询结果。" });
    EXPECT_EQ(w->DetailData.Count(), 0);
    EXPECT_EQ(w->ScrollBox1->height(), 0); // no conditions: the strip collapses
}

TEST_F(DetailWindow, OpenDetailDocumentRefusesByRightScopeAndRunner)
{
    DefineSales();
    // Each case gives the user, their rights, their sell scope, the document type, who entered the
    // document, and the message expected when opening is refused.
    const struct {
        const char* user;
        QStringList rights;
        const char* sell;
        const char* type;
        const char* runner;
        const char* refusal; // "" when the document opens
    } cases[] = {
        { "超级用户", {}, "", "批发单", "别人", "" },
        { "甲", {}, "", "零售单", "甲", "对不起，您没有此项操作的权限。" },
        { "乙", { "销售单录入权限" }, "零售", "批发单", "乙", "对不起，您没有批发的权限。" },
        { "丙", { "销售单录入权限" }, "批发", "零售单", "丙", "对不起，您没有零售的权限。" },
        { "丁", { "销售单录入权限", "只能查看自己录入的单据" }, "", "零售单", "别人", "对不起，您只能查看自己录入的单据。" },
        { "戊", { "销售单录入权限", "只能查看自己录入的单据" }, "", "批发单", "戊", "" },
        { "己", { "进货单录入权限" }, "", "进货单", "己", "" },
    };
    for (const auto& c : cases) {
        // Empties both tables, so grid row 1 is always this case's single document.
        Exec(QStringLiteral("delete from maincheck"));
        Exec(QStringLiteral("delete from detailcheck"));
        const QString user = QString::fromUtf8(c.user);
        // Only the users other than 超级用户 are set up through UseUser with their rights and sell
        // scope.
        if (user != QStringLiteral("超级用户"))
            UseUser(user, c.rights, QString::fromUtf8(c.sell));
        const qint64 id = Doc(QString::fromUtf8(c.type), QString::fromUtf8(c.runner), 1, 10);
        // Records each request to open a TFwcheck window, together with its fields.
        ScopedOpener document(QStringLiteral("TFwcheck"));
        // Clears earlier messages, so Texts() holds only what this case produced.
        m_captured->shown.clear();
        auto w = Open(QStringLiteral("商品销售明细查询"), kSalesWhere);
        w->StringGrid1->SetRow(1);
        w->StringGrid1DblClick();
        if (QString::fromUtf8(c.refusal).isEmpty()) {
            ASSERT_EQ(document.opened.size(), 1) << c.user;
            // The entry window is named after the document type plus 录入, gets the row's key as
            // DocId, and opens for viewing.
            EXPECT_EQ(document.opened[0].value(QStringLiteral("DocEntryName")), QString::fromUtf8(c.type) + QStringLiteral("录入"));
            EXPECT_EQ(document.opened[0].value(QStringLiteral("DocId")), QString::number(id));
            EXPECT_EQ(document.opened[0].value(QStringLiteral("DocAction")), QStringLiteral("查看"));
        } else {
            EXPECT_TRUE(document.opened.isEmpty()) << c.user;
            EXPECT_EQ(Texts(), QStringList { QString::fromUtf8(c.refusal) }) << c.user;
        }
        // A row without a key does nothing.
        w->StringGrid1->SetRow(5);
        // Row 5 lies past the one data row, so it has no key and the count can stay at most 1.
        w->OpenDetailDocument();
        EXPECT_LE(document.opened.size(), 1);
    }
}

TEST_F(DetailWindow, StoreLimitsRowAfterRowAndTheTotalOverStores)
{
    DefineLimits();
    auto w = Open(QStringLiteral("单仓库上下限设置"), QStringLiteral("where storeid=store.id and goodsid=1"), {}, QStringLiteral("1"));
    // Two store rows: the second has no upper limit set, which shows as 0.
    EXPECT_EQ(ColumnCells(*w, QStringLiteral("库存上限")), (QStringList { "20", "0" }));
    {
        // The scripted dialogs answer in turn: row 1 gets 30.5/4, row 2 gets 12/1.5, and the third
        // dialog is cancelled.
        DialogScript script;
        script.Then([](TFdialog& d) {
                  d.Find<QLineEdit>(QStringLiteral("edit1"))->setText(QStringLiteral("30.5"));
                  d.Find<QLineEdit>(QStringLiteral("edit2"))->setText(QStringLiteral("4"));
                  d.AcceptDialog();
              })
            .Then([](TFdialog& d) {
                d.Find<QLineEdit>(QStringLiteral("edit1"))->setText(QStringLiteral("12"));
                d.Find<QLineEdit>(QStringLiteral("edit2"))->setText(QStringLiteral("1.5"));
                d.AcceptDialog();
            })
            .Then(DialogScript::Cancel());
        w->StringGrid1->SetRow(1);
        QTest::keyClick(w->StringGrid1, Qt::Key_Return); // Enter acts as a double click
        // Accepting the dialog for row 1 moved the current row on to row 2.
        EXPECT_EQ(w->StringGrid1->Row(), 2);
        w->SetDetailStoreLimits();
        EXPECT_EQ(w->StringGrid1->Row(), 2); // the last row stays
        w->SetDetailStoreLimits();        // cancelled: nothing
        EXPECT_EQ(script.modes, (QStringList { "设置库存上下限", "设置库存上下限", "设置库存上下限" }));
    }
    // Limits are stored as reals, so 4 reads back as 4.0.
    EXPECT_EQ(One(QStringLiteral("select uplimit||'/'||downlimit from storegoods where id=1")).toString(), QStringLiteral("30.5/4.0"));
    EXPECT_EQ(One(QStringLiteral("select uplimit||'/'||downlimit from storegoods where id=2")).toString(), QStringLiteral("12.0/1.5"));
    // The grid cell was rewritten with the value just saved.
    EXPECT_EQ(Cell(*w, QStringLiteral("库存上限"), 2), QStringLiteral("12"));

    // No writes nothing; Yes sums only the filled cells.
    Exec(QStringLiteral("update goods set uplimit=NULL, downlimit=NULL where id=1"));
    // Blanks the lower limit of row 2 in the grid only. The goods total then sums the lower limit
    // of row 1 alone.
    w->StringGrid1->GridModel()->Matrix().SetCell(Detail::ColumnOf(w->StringGrid1->GridModel()->Matrix(), QStringLiteral("库存下限")), 2, QString());
    // The first confirmation is answered No and the second Yes.
    answers = { false, true };
    w->SetDetailGoodsLimits();
    EXPECT_TRUE(One(QStringLiteral("select uplimit from goods where id=1")).isNull());
    w->SetDetailGoodsLimits();
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(questions[0], QStringLiteral("请确认是否把各分仓库商品的上下限合计值作为商品全部仓库的上下限值？"));
    // Worked sums: upper 30.5+12=42.5; lower 4, since the blank cell was skipped.
    EXPECT_EQ(One(QStringLiteral("select uplimit||'/'||downlimit from goods where id=1")).toString(), QStringLiteral("42.5/4.0"));
    EXPECT_EQ(Texts(), QStringList { "设置完毕。" });
}

TEST_F(DetailWindow, DrillFurtherCopiesConditionsAndStopsAtAnEmptyCell)
{
    // The parent detail's conditions and columns share captions with the child's conditions.
    // Drilling writes the matching values into the child's readset content.
    Define(QStringLiteral("客户回款详情"),
           { { "查询条件", 1, "", "客户全名", 100, "", "edit", "眼镜批发行" },
             { "查询条件", 2, "", "起始日期", 80, "", "edit", "2024-01-01" },
             { "查询表名", 0, "", "", 0, "employee" },
             { "查询结果", 0, "employee.id" },
             { "查询结果", 1, "employee.name", "职员全名", 80 },
             { "查询结果", 2, "employee.number", "职员编号", 80 } });
    Define(QStringLiteral("客户回款明细查询"),
           { { "查询条件", 1, "", "客户全名", 100, "", "edit", "" },
             { "查询条件", 2, "", "职员全名", 80, "", "edit", "" },
             { "查询条件", 3, "", "职员编号", 80, "", "edit", "" },
             { "查询条件", 4, "", "起始日期", 80, "", "edit", "" } });
    // Employee 5 has an empty number, and that empty cell stops the copy.
    Exec(QStringLiteral("insert into employee (id, number, name) values (4, 'E4', '小王'), (5, '', '小李')"));
    auto w = Open(QStringLiteral("客户回款详情"), QStringLiteral("where employee.id>0"));
    ScopedOpener nested(QStringLiteral("TFqdetail"));
    w->StringGrid1->SetRow(1);
    w->StringGrid1DblClick();
    ASSERT_EQ(nested.opened.size(), 1);
    EXPECT_EQ(nested.opened[0].value(QStringLiteral("DetailName")), QStringLiteral("客户回款明细查询"));
    // The child's where clause is the parent's, extended by the key of the chosen row.
    EXPECT_EQ(nested.opened[0].value(QStringLiteral("ParentWhere")), QStringLiteral("where employee.id>0 and employee.id=4"));
    auto content = [this](const char* caption) {
        return Local(QStringLiteral("select content from readset where rname='客户回款明细查询' and cfname=?"), { QString::fromUtf8(caption) }).toString();
    };
    EXPECT_EQ(content("客户全名"), QStringLiteral("眼镜批发行"));
    EXPECT_EQ(content("职员全名"), QStringLiteral("小王"));
    EXPECT_EQ(content("职员编号"), QStringLiteral("E4"));

    // The second employee has no number: what came before it stays written.
    w->StringGrid1->SetRow(2);
    w->DrillDetailFurther();
    // No second window opened. The name 小李 had already been written when the empty number stopped
    // the copy, so E4 stays from the first drill.
    EXPECT_EQ(nested.opened.size(), 1);
    EXPECT_EQ(content("职员全名"), QStringLiteral("小李"));
    EXPECT_EQ(content("职员编号"), QStringLiteral("E4"));
}

TEST_F(DetailWindow, SortTwiceKeepsOneOrderRow)
{
    Define(QStringLiteral("职员回款详情"),
           { { "查询表名", 0, "", "", 0, "maincheck" },
             { "查询结果", 0, "maincheck.id" },
             { "查询结果", 1, "maincheck.number", "单据编号" },
             { "查询结果", 2, "maincheck.sfmoney", "回款金额" } });
    for (double money : { 20.0, 50.0, 30.0 })
        Insert("maincheck", { { "djtype", QStringLiteral("收款单") }, { "sfmoney", money }, { "number", QStringLiteral("S%1").arg(money) } });
    auto w = Open(QStringLiteral("职员回款详情"), QStringLiteral("where 1=1"));
    DialogScript script;
    // Builds a dialog step that checks the radio button named radio and accepts the dialog.
    auto choose = [](const char* radio) {
        return [radio](TFdialog& d) {
            d.Find<QRadioButton>(QString::fromLatin1(radio))->setChecked(true);
            d.AcceptDialog();
        };
    };
    // Answers r2 twice, then r1, then cancels.
    script.Then(choose("r2")).Then(choose("r2")).Then(choose("r1")).Then(DialogScript::Cancel());
    w->SortDetail();
    w->SortDetail();
    // Sorting twice replaced the stored 排序 row instead of adding a second one.
    EXPECT_EQ(Local(QStringLiteral("select count(*) from readset where rname='职员回款详情' and setname='排序'")).toInt(), 1);
    EXPECT_EQ(Local(QStringLiteral("select qstring from readset where rname='职员回款详情' and setname='排序'")).toString(),
              QStringLiteral("order by sfmoney desc"));
    EXPECT_EQ(ColumnCells(*w, QStringLiteral("回款金额")), (QStringList { "50", "30", "20" }));
    w->SortDetail();
    EXPECT_EQ(ColumnCells(*w, QStringLiteral("回款金额")), (QStringList { "20", "30", "50" }));
    w->SortDetail(); // cancelled
    EXPECT_EQ(Local(QStringLiteral("select qstring from readset where rname='职员回款详情' and setname='排序'")).toString(),
              QStringLiteral("order by sfmoney"));
}

TEST_F(DetailWindow, AutomaticGainAndLossMakesTwoDrafts)
{
    DefineStocktake();
    auto w = Open(QStringLiteral("盘盈盘亏"),
                  QStringLiteral("where storegoods.goodsid=goods.id and storegoods.pdnumber<>storegoods.reallynumber"));
    // One store counted 3 over and one 3 under, both at an average of 60: ±3×60 = ±180.
    EXPECT_EQ(ColumnCells(*w, QStringLiteral("盈亏数量")), (QStringList { "3", "-3" }));
    EXPECT_EQ(ColumnCells(*w, QStringLiteral("盘点均价")), (QStringList { "60", "60" }));
    EXPECT_EQ(ColumnCells(*w, QStringLiteral("盈亏金额")), (QStringList { "180", "-180" }));
    // Status texts 1, 4 and 5 hold the gain quantity, the loss quantity and the loss amount. The
    // loss figures appear without a sign.
    EXPECT_EQ(w->StatusTexts().value(1), QStringLiteral("盘盈数量：3"));
    EXPECT_EQ(w->StatusTexts().value(4), QStringLiteral("盘亏数量：3"));
    EXPECT_EQ(w->StatusTexts().value(5), QStringLiteral("盘亏金额：180"));

    // The first press is declined at its question, so no document is written. The second press
    // goes through.
    answers = { false };
    w->RunAutoStockTakeAdjust();
    EXPECT_EQ(One(QStringLiteral("select count(*) from maincheck")).toInt(), 0);
    w->RunAutoStockTakeAdjust();
    EXPECT_EQ(Texts(), QStringList { "自动盘盈盘亏已完成，所生成的盘盈，盘亏单已放入业务草稿。" });
    // A loss sheet and a gain sheet were made, both left unchecked as drafts.
    EXPECT_EQ(One(QStringLiteral("select group_concat(djtype||':'||ifcheck, ',') from (select djtype, ifcheck from maincheck order by djtype)")).toString(),
              QStringLiteral("报损单:false,报溢单:false"));
    // The list refreshed: the drafts took its rows.
    QStringList left = ColumnCells(*w, QStringLiteral("盈亏数量"));
    // Blank cells are dropped, so only rows still listed are compared.
    left.removeAll(QString());
    EXPECT_EQ(left, QStringList());
    // Pressed again: nothing is left to turn, and it says so.
    w->RunAutoStockTakeAdjust();
    // Messages accumulate: the new one is second, and the two drafts are all that exist.
    EXPECT_EQ(Texts().value(1), QStringLiteral("没有实际数量与盘点表数量不同的商品，没有生成盘盈盘亏单。"));
    EXPECT_EQ(Texts().size(), 2);
    EXPECT_EQ(One(QStringLiteral("select count(*) from maincheck")).toInt(), 2);
}

// A frame of 分店 sold after its sheet (book 5 on the sheet, 4 now) is
// left out of the drafts: the list marks it before and after the press,
// and it is the one row left once the drafts took the other.
TEST_F(DetailWindow, GoodsMovedAfterTheSheetAreMarkedAndLeftOut)
{
    Exec(QStringLiteral("update storegoods set kcnumber=4, kcmoney=240 where id=2"));
    DefineStocktake();
    auto w = Open(QStringLiteral("盘盈盘亏"),
                  QStringLiteral("where storegoods.goodsid=goods.id and storegoods.pdnumber<>storegoods.reallynumber"));
    // The moved row carries the mark after its goods name.
    const QString mark = kMovedSinceSheetMark;
    EXPECT_EQ(ColumnCells(*w, QStringLiteral("商品全名")), (QStringList { QStringLiteral("镜架A"), QStringLiteral("镜架A") + mark }));
    w->RunAutoStockTakeAdjust();
    ASSERT_FALSE(Texts().isEmpty());
    EXPECT_TRUE(Texts().last().contains(QStringLiteral("未生成盘盈盘亏单"))) << Texts().last().toStdString();
    // Only the gain of the unmoved row became a document.
    EXPECT_EQ(One(QStringLiteral("select group_concat(djtype, ',') from maincheck")).toString(), QStringLiteral("报溢单"));
    QStringList left = ColumnCells(*w, QStringLiteral("商品全名"));
    left.removeAll(QString());
    EXPECT_EQ(left, QStringList { QStringLiteral("镜架A") + mark });
}

TEST_F(DetailWindow, ClosingWritesMovedColumnsAndUntouchedWritesNothing)
{
    DefineSales();
    // Lists the result columns of the definition as caption:ord:width, in insertion order.
    auto snapshot = [this] {
        QStringList rows;
        QSqlQuery q(::data->Dbsetdata);
        q.exec(QStringLiteral("select cfname, ord, width from readset where rname='商品销售明细查询' and setname='查询结果' order by rowid"));
        while (q.next())
            rows << QStringLiteral("%1:%2:%3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        return rows;
    };
    const QStringList before = snapshot();
    {
        auto w = Open(QStringLiteral("商品销售明细查询"), kSalesWhere);
        w->close();
    }
    // Opening and closing without changes rewrote nothing.
    EXPECT_EQ(snapshot(), before);
    {
        auto w = Open(QStringLiteral("商品销售明细查询"), kSalesWhere);
        QHeaderView* header = w->StringGrid1->horizontalHeader();
        // Moving 日期 to the end gives it ord 6, and every column after it moves down one place.
        // 销售数量 and the following columns had no width set and show 60.
        header->moveSection(2, header->count() - 1); // the third column to the end
        w->close();
    }
    EXPECT_EQ(snapshot(), (QStringList { ":0:60", "日期:6:80", "单据名称:1:60", "单据编号:2:80", "销售数量:3:60", "销售金额:4:60", "累计销售量:5:60" }));
    auto w = Open(QStringLiteral("商品销售明细查询"), kSalesWhere);
    // On reopening, 单据名称 takes 日期's former place in column 2.
    EXPECT_EQ(w->StringGrid1->GridModel()->Matrix().Cell(2, 0), QStringLiteral("单据名称"));
}

TEST_F(DetailWindow, PrintKeepsTheLayoutInStepAndStagesTheRows)
{
    DefineStocktake();
    QList<QStringList> staged;
    QStringList layout;
    // The hook runs while the print window would be opening, which is while the staging table and
    // the print layout exist. It records both.
    ScopedOpener print(QStringLiteral("TFprintset"), [&](WindowFields& fields) {
        EXPECT_EQ(fields.value(QStringLiteral("PrintName")), QStringLiteral("盘盈打印"));
        QSqlQuery q(::data->Dbsetdata);
        q.exec(QStringLiteral("select * from ") + fields.value(QStringLiteral("PrintTable")));
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i).toString();
            staged << row;
        }
        q.exec(QStringLiteral("select setname, cfname, efname, content, ifp from printset where pname='盘盈打印' order by setname, ord, rowid"));
        while (q.next())
            layout << QStringLiteral("%1|%2|%3|%4|%5").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                                         q.value(3).toString(), q.value(4).toString());
    });
    const QString where = QStringLiteral("where storegoods.goodsid=goods.id and storegoods.pdnumber<>storegoods.reallynumber");
    auto w = Open(QStringLiteral("盘盈盘亏"), where);
    w->PrintDetail();
    ASSERT_EQ(print.opened.size(), 1);
    ASSERT_EQ(staged.size(), 2);
    // One staged row: row number, goods name, then the quantities and amounts in column order.
    EXPECT_EQ(staged[0], (QStringList { "1", "镜架A", "10", "13", "3", "600", "60", "180", "450" }));
    EXPECT_TRUE(layout.contains(QStringLiteral("上部|分店仓库||总店|true")));
    EXPECT_TRUE(layout.contains(QStringLiteral("下部|盘盈数量||3|true")));
    EXPECT_TRUE(layout.contains(QStringLiteral("下部|盘亏金额||180|true")));
    // The grid columns are bound in order to fields AB1, AB2 and so on; the ninth column gets AB9.
    EXPECT_TRUE(layout.contains(QStringLiteral("表格|行号|AB1||true")));
    EXPECT_TRUE(layout.contains(QStringLiteral("表格|商品全名|AB2||true")));
    EXPECT_TRUE(layout.contains(QStringLiteral("表格|零售盈亏金额|AB9||true")));
    EXPECT_TRUE(layout.contains(QStringLiteral("表尾|操作员||超级用户|true")));
    // The staging table is gone once printing returns.
    EXPECT_FALSE(PrintLayout::TableExists(::data->Dbsetdata, PrintLayout::kPrintTemp));

    // A column hidden through the settings prints no more.
    ScopedOpener settings(QStringLiteral("TFset"), [](WindowFields& fields) {
        QSqlQuery q(::data->Dbsetdata);
        q.exec(QStringLiteral("update readset set ifr='false' where rname='盘盈盘亏' and cfname='盘点金额'"));
        fields.set(QStringLiteral("SettingsSaved"), QStringLiteral("true"));
    });
    w->ShowDetailColumnSettings();
    staged.clear();
    layout.clear();
    w->PrintDetail();
    ASSERT_EQ(staged.size(), 2);
    EXPECT_EQ(staged[0].size(), 8);
    // The hidden column is laid out without a field and not printed. The column after it moves
    // from AB7 to AB6, and the staged row drops from 9 to 8 values.
    EXPECT_TRUE(layout.contains(QStringLiteral("表格|盘点金额|||false")));
    EXPECT_TRUE(layout.contains(QStringLiteral("表格|盘点均价|AB6||true")));

    // A detail without rows opens no print window.
    auto empty = Open(QStringLiteral("盘盈盘亏"), where + QStringLiteral(" and 1=0"));
    empty->PrintDetail();
    // The empty detail added no third print window.
    EXPECT_EQ(print.opened.size(), 2);
}

TEST_F(DetailWindow, TheSpreadsheetExportHoldsTheStagedRows)
{
    DefineStocktake();
    QStringList written;
    // Records the path of each workbook that would be opened instead of opening it. The previous
    // opener is restored before any assertion that could end the test.
    const WorkbookOpener previous = SetWorkbookOpener([&](const QString& path) {
        written << path;
        return true;
    });
    // Drives a real print window: it is shown, the save dialog is answered with a path in the
    // test's folder, the export button is pressed, and the window is closed.
    ScopedOpener print(QStringLiteral("TFprintset"), [this](WindowFields& fields) {
        TFprintset window;
        window.PrintName = fields.value(QStringLiteral("PrintName"));
        window.PrintTable = fields.value(QStringLiteral("PrintTable"));
        window.FormShow();
        WhenSaveDialog(QDir(m_dir.path()).filePath(QStringLiteral("盘盈盘亏.xlsx")));
        window.SpeedButton5Click();
        window.FormClose();
    });
    auto w = Open(QStringLiteral("盘盈盘亏"), QStringLiteral("where storegoods.goodsid=goods.id and storegoods.pdnumber<>storegoods.reallynumber"));
    w->PrintDetail();
    SetWorkbookOpener(previous);
    ASSERT_EQ(written.size(), 1);
    EXPECT_TRUE(written[0].endsWith(QStringLiteral(".xlsx")));
    const QStringList texts = SharedStrings(written[0]);
    for (const char* t : { "商品全名", "镜架A", "盘盈数量：", "总店" })
        EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;
    // The quantities and amounts of the lines are figures: number cells.
    QStringList numbers;
    // Number cells are expected for the line quantities and amounts, not text cells.
    for (const SheetCell& cell : ReadSheet(written[0]))
        if (cell.number)
            numbers << cell.value;
    for (const char* n : { "13", "-3", "-180" })
        EXPECT_TRUE(numbers.contains(QString::fromUtf8(n))) << n;
    QFile::remove(written[0]);
}

TEST_F(DetailWindow, TheGoodsDistributionChartsWithoutTheTotalRow)
{
    // The table holds two store rows and a total row, 全部仓库合计.
    Define(QStringLiteral("商品分布查询"),
           { { "查询条件", 1, "", "商品全名", 100, "", "edit", "镜架A" },
             { "查询表名", 0, "", "", 0, "readtemp" },
             { "查询结果", 0, "goodsid" },
             { "查询结果", 1, "storename", "仓库名称", 100 },
             { "查询结果", 2, "kcnumber", "库存数量" },
             { "查询结果", 3, "price", "成本均价" },
             { "查询结果", 4, "kcmoney", "库存金额" } });
    QSqlQuery q(::data->Dbsetdata);
    ASSERT_TRUE(q.exec(QStringLiteral("create table readtemp (goodsid INTEGER, storename TEXT, kcnumber REAL, price REAL, kcmoney REAL)")));
    ASSERT_TRUE(q.exec(QStringLiteral("insert into readtemp values (1, '总店', 10, 60, 600), (1, '分店', 5, 60, 300), (1, '全部仓库合计', 15, 60, 900)")));
    // The third argument names a price column. With it, 库存金额 is expected as quantity times 120:
    // 10×120=1200, 5×120=600, 15×120=1800.
    auto w = Open(QStringLiteral("商品分布查询"), QString(), QStringLiteral("批发价"));
    EXPECT_EQ(ColumnCells(*w, QStringLiteral("批发价")), (QStringList { "120", "120", "120" }));
    EXPECT_EQ(ColumnCells(*w, QStringLiteral("库存金额")), (QStringList { "1200", "600", "1800" }));
    EXPECT_TRUE(w->DetailData.Local());
    // The command is kept so the test can show that charting does not change the detail's data.
    const QString sql = w->DetailData.CommandText();

    QStringList charted, titles;
    // Records the label of each row handed to the chart, and the titles, then closes the chart.
    WhenModal<TFchart>([&](TFchart* chart) {
        for (int r = 0; r < chart->ChartDataSet->Count(); ++r)
            charted << chart->ChartDataSet->Value(r, QStringLiteral("storename"));
        titles = chart->ChartTitles;
        chart->close();
    });
    w->ShowDetailChart();
    EXPECT_EQ(charted, (QStringList { "总店", "分店" }));
    // The total row is left out of the chart. The title is the goods name followed by 库存分布图.
    EXPECT_EQ(titles, (QStringList { "镜架A库存分布图", "本月发生额" }));
    EXPECT_EQ(w->DetailData.CommandText(), sql);
    // The detail still holds all three rows, the total row included.
    EXPECT_EQ(w->DetailData.Count(), 3);
    q.exec(QStringLiteral("drop table readtemp"));
}

TEST_F(DetailWindow, TheFixtureDefinitionsKeepTheRules)
{
    DefineSales();
    DefineLimits();
    DefineStocktake();
    QStringList broken;
    for (const char* name : { "商品销售明细查询", "单仓库上下限设置", "盘盈盘亏" })
        broken += DetailCheck::Check(Detail::ReadDefinition(::data->Dbsetdata, QString::fromUtf8(name)), m_business, ::data->Dbsetdata);
    EXPECT_TRUE(broken.isEmpty()) << broken.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DetailWindow, LargeFontAndEscape)
{
    DefineSales();
    // Switches the large font on, inserting the setting if it is missing. It is switched off again
    // right after opening, and the window keeps what it read at open: 12 pt text and rows 22 high.
    Exec(QStringLiteral("update systemset set f_value='true' where mkey='其它配置' and name='操作界面使用大字体'"));
    if (One(QStringLiteral("select count(*) from systemset where mkey='其它配置' and name='操作界面使用大字体'")).toInt() == 0)
        Exec(QStringLiteral("insert into systemset (mkey, name, f_value) values ('其它配置', '操作界面使用大字体', 'true')"));
    auto w = Open(QStringLiteral("商品销售明细查询"), kSalesWhere);
    Exec(QStringLiteral("update systemset set f_value='false' where mkey='其它配置' and name='操作界面使用大字体'"));
    EXPECT_EQ(w->StringGrid1->font().pointSize(), 12);
    EXPECT_EQ(w->StringGrid1->verticalHeader()->defaultSectionSize(), 22);
    EXPECT_EQ(w->ScrollBox1->font().pointSize(), 12);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    // Escape hides the window.
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(DetailWindow, AServerErrorReachesTheFunnelAndTheWindowStaysUsable)
{
    // The column that does not exist makes the server query fail.
    Define(QStringLiteral("进货明细查询"), { { "查询表名", 0, "", "", 0, "maincheck" },
                                              { "查询结果", 0, "maincheck.id" },
                                              { "查询结果", 1, "maincheck.nosuchcolumn", "日期" } });
    auto w = Open(QStringLiteral("进货明细查询"), QStringLiteral("where 1=1"));
    // One message reached the funnel. The window stays enabled with its captions, an empty data
    // row and its exit button.
    EXPECT_EQ(m_captured->shown.size(), 1);
    EXPECT_TRUE(w->isEnabled());
    EXPECT_EQ(w->StringGrid1->GridModel()->Matrix().Cell(2, 0), QStringLiteral("日期"));
    EXPECT_TRUE(w->StringGrid1->GridModel()->Matrix().Cell(0, 1).isEmpty());
    EXPECT_NE(w->Button(QStringLiteral("退出(&C)")), nullptr);
}

// A clerk without the cost right sees "..." in the cost cells, and their
// totals say "..." too, on screen and on paper: a 0 there would be a false
// figure.
TEST_F(DetailWindow, TotalsOfMaskedCostsAreMaskedOnScreenAndOnPaper)
{
    DefineStocktake();
    // 小李 has no rights at all, the cost right included.
    UseUser(QStringLiteral("小李"), {});
    QStringList lower;
    ScopedOpener print(QStringLiteral("TFprintset"), [&](WindowFields&) {
        QSqlQuery q(::data->Dbsetdata);
        // Reads the printed items of the lower part of the layout in their order.
        q.exec(QStringLiteral("select cfname, content from printset where pname='盘盈打印' and setname='下部' and ifp='true' order by ord"));
        while (q.next())
            lower << q.value(0).toString() + QLatin1Char('=') + q.value(1).toString();
    });
    auto w = Open(QStringLiteral("盘盈盘亏"), QStringLiteral("where storegoods.goodsid=goods.id and storegoods.pdnumber<>storegoods.reallynumber"));
    ASSERT_EQ(ColumnCells(*w, QStringLiteral("盈亏金额")), (QStringList { "...", "..." }));
    QStringList panels;
    // Only the status labels that have text are kept.
    for (QLabel* l : w->StatusBar1->findChildren<QLabel*>())
        if (!l->text().isEmpty())
            panels << l->text();
    for (const char* text : { "盘盈数量：3", "盘盈金额：...", "零售盘盈：...", "盘亏数量：3", "盘亏金额：...", "零售盘亏：..." })
        EXPECT_TRUE(panels.contains(QString::fromUtf8(text))) << text << " in " << panels.join(QLatin1Char('|')).toStdString();
    w->PrintDetail();
    ASSERT_EQ(print.opened.size(), 1);
    EXPECT_TRUE(lower.contains(QStringLiteral("盘盈金额=..."))) << lower.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(lower.contains(QStringLiteral("盘亏金额=..."))) << lower.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(lower.contains(QStringLiteral("盘亏金额=0")));
}

TEST_F(DetailWindow, TotalsPanelsTakeTheirWidthsFromTheWindowAndNeverWidenIt)
{
    DefineStocktake();
    TFqdetail w;
    w.DetailName = QStringLiteral("盘盈盘亏");
    w.ParentWhere = QStringLiteral("where storegoods.goodsid=goods.id and storegoods.pdnumber<>storegoods.reallynumber");
    // Takes the width before showing, and checks it again after the first show and after three
    // reruns.
    const int wanted = w.width();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_LE(wanted, 780);
    for (int run = 0; run <= 3; ++run) {
        if (run > 0)
            w.RunDetailQuery();
        QCoreApplication::processEvents();
        EXPECT_EQ(w.width(), wanted) << "run " << run;
        // " 合计" 40 wide, then six panels of (W − 45)/6 side by side.
        QList<QLabel*> panels;
        for (QLabel* l : w.StatusBar1->findChildren<QLabel*>())
            if (!l->text().isEmpty())
                panels << l;
        // The 合计 label plus three gain and three loss totals.
        ASSERT_EQ(panels.size(), 7);
        EXPECT_EQ(panels[0]->width(), 40);
        for (int i = 1; i < 7; ++i) {
            EXPECT_EQ(panels[i]->width(), (wanted - 45) / 6) << panels[i]->text().toStdString();
            // Each panel starts where the previous one ends, with no gap between them.
            EXPECT_EQ(panels[i]->mapTo(&w, QPoint()).x(), panels[i - 1]->mapTo(&w, QPoint()).x() + panels[i - 1]->width());
        }
    }
    w.close();
}
