// The actions of the goods and stock reports against a real server: the
// shipped report definitions queried through the report window, the
// buttons of its action bar clicked, the dialogs and questions answered by
// script, and the business tables checked after each step.
#include "dialogscript.h"
#include "showswhole.h"
#include "reportfixture.h"

#include "pickers/Ujpchoose.h"
#include "pickers/pickerlinks.h"
#include "reports/actions/Uqdetail.h"
#include "reports/actions/goodsstockactions.h"
#include "reports/framework/reportactions.h"
#include "shell/localstage.h"
#include "shell/openers.h"

#include <QItemSelectionModel>
#include <QPushButton>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlRecord>
#include <QTest>
#include <QToolButton>

namespace {

// Turns a UTF-8 literal into a QString. Every Chinese caption and message below goes through it.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// SetUp swaps in recorders for the question presenter and for the TFqdetail and TFwcheck openers.
// TearDown puts the saved ones back and clears the lens runner. Tests then read questions, details
// and documents instead of real windows.
class GoodsStockActions : public ReportFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ReportFixture::SetUp());
        // Each question is recorded, and the answer is whatever answerYes holds at that moment, so
        // a test can flip it between clicks.
        m_question = SetQuestionPresenter([this](const QString& text, const QString&) {
            questions << text;
            return answerYes;
        });
        // The current opener is saved before it is replaced, because RegisterWindowOpener
        // overwrites it. TearDown re-registers the saved one.
        m_detail = FindWindowOpener(QStringLiteral("TFqdetail"));
        // The fields are appended before the hook runs. whileDetailOpen can therefore read
        // details.last() and see the state the report action holds while its detail is open, such
        // as staged rows.
        RegisterWindowOpener(QStringLiteral("TFqdetail"), [this](WindowFields& f) {
            details << f;
            if (whileDetailOpen)
                whileDetailOpen();
        });
        m_document = FindWindowOpener(QStringLiteral("TFwcheck"));
        // Document windows are only recorded, never shown. Tests read DocId, DocEntryName and
        // DocAction from the recorded fields.
        RegisterWindowOpener(QStringLiteral("TFwcheck"), [this](WindowFields& f) { documents << f; });
    }
    void TearDown() override
    {
        // The saved presenter and openers go back before the base TearDown runs, so the fixture's
        // own teardown works with the originals.
        SetQuestionPresenter(m_question);
        RegisterWindowOpener(QStringLiteral("TFqdetail"), m_detail);
        RegisterWindowOpener(QStringLiteral("TFwcheck"), m_document);
        // An empty runner removes any lens matrix a test installed, so it cannot leak into the
        // next test.
        SetLensMatrixRunner({});
        ReportFixture::TearDown();
    }

    // The window as a clerk sees it at 1024x768, written where PQ_SHOTS says.
    static void Shot(TFquery& w, const char* name)
    {
        // A fixed size keeps every shot at the same geometry. processEvents lets the layout settle
        // before grab.
        w.resize(1024, 768);
        QCoreApplication::processEvents();
        SaveShot(w.grab().toImage(), QString::fromUtf8(name));
    }
    // Clicks the action-bar button of that caption; false when there is none.
    static bool Click(TFquery& w, const char* caption)
    {
        // Searches Panel2's tool buttons by exact text, the & accelerator included. A disabled
        // button adds a failure and is clicked anyway; Qt ignores mouse input on a disabled
        // widget.
        for (QToolButton* b : w.Panel2->findChildren<QToolButton*>())
            if (b->text() == S(caption)) {
                EXPECT_TRUE(b->isEnabled()) << caption;
                QTest::mouseClick(b, Qt::LeftButton);
                return true;
            }
        // A caption with no button adds a non-fatal failure and returns false, so the test goes
        // on.
        ADD_FAILURE() << "no button " << caption;
        return false;
    }
    // The current row is set first, then column 2 of rows first..last is selected, replacing any
    // earlier selection. Grid rows count from 1 because row 0 holds the captions, while model rows
    // count from 0. So Select(w, 1, 3) selects model rows 0 to 2.
    static void Select(TFquery& w, int first, int last)
    {
        auto* model = w.StringGrid1->model();
        w.StringGrid1->SetRow(first);
        w.StringGrid1->selectionModel()->select(QItemSelection(model->index(first - 1, 2), model->index(last - 1, 2)),
                                                QItemSelectionModel::ClearAndSelect);
    }
    // A result filled by hand: the key, the row number, then the captions.
    static void FillGrid(TFquery& w, const QStringList& heads, const QList<QStringList>& rows)
    {
        // Writes straight into the grid's matrix between BeginReset and EndReset so the view takes
        // the change once. The row count is the data rows plus the caption row, so one data row
        // gives 2. The first two columns, the key and the row number, are fixed.
        StringMatrix& m = w.Grid();
        w.StringGrid1->GridModel()->BeginReset();
        m.SetColCount(heads.size());
        m.SetRowCount(rows.size() + 1);
        m.FixedCols = 2;
        for (int c = 0; c < heads.size(); ++c)
            m.SetCell(c, 0, heads.at(c));
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows.at(r).size(); ++c)
                m.SetCell(c, r + 1, rows.at(r).at(c));
        w.StringGrid1->GridModel()->EndReset();
        // Row 1 becomes current so actions that read the current row see the first data row.
        w.StringGrid1->SetRow(1);
    }
    // Builds a script step that fills edit1, edit2 and so on with the values in order, then
    // accepts. Edits beyond the given values keep their prefilled text.
    static DialogScript::Step Type(const QStringList& values)
    {
        return [values](TFdialog& d) {
            for (int i = 0; i < values.size(); ++i)
                d.Find<QLineEdit>(QStringLiteral("edit%1").arg(i + 1))->setText(values.at(i));
            d.AcceptDialog();
        };
    }
    QString Column(const QString& sql) { return One(sql).toString(); }
    // The stocktaking totals under the grid: 库存, 盘点 and 实际数量合计.
    static QString Totals(TFquery& w)
    {
        // Keeps only the status-bar panels holding 数量合计：, trimmed, and joins them with single
        // spaces in panel order. The stock, counted and actual totals are compared as one string.
        QStringList figures;
        for (const QString& panel : Panels(w.StatusBar1))
            if (panel.contains(S("数量合计：")))
                figures << panel.trimmed();
        return figures.join(QLatin1Char(' '));
    }
    // "库存盘点" of the store 总店, queried.
    void QueryStocktake(TFquery& w)
    {
        // The store is written both into the local readset row, before show, and into the
        // condition's edit, after show. The query then runs through SpeedButton1Click.
        Local(QStringLiteral("update readset set content='总店' where rname='库存盘点' and cfname='分店仓库'"));
        w.ReportName = S("库存盘点");
        w.show();
        w.EditAfterLabel(S("分店仓库"))->setText(S("总店"));
        w.SpeedButton1Click();
    }
    // storegoods of ids: "id:pdnumber/reallynumber/ifcheck" joined.
    QString Counts()
    {
        // The storegoods rows in id order. Numbers go through QString::number(double), so 10.0
        // prints as 10, and ifcheck is trimmed, so ' ' prints empty. Row 1 with pdnumber 10,
        // reallynumber 0 and ifcheck ' ' gives "1:10/0/".
        QStringList out;
        QSqlQuery q(m_business);
        q.exec(QStringLiteral("select id,pdnumber,reallynumber,ifcheck from storegoods order by id"));
        while (q.next())
            out << QStringLiteral("%1:%2/%3/%4").arg(q.value(0).toString(), QString::number(q.value(1).toDouble()),
                                                    QString::number(q.value(2).toDouble()), q.value(3).toString().trimmed());
        return out.join(QLatin1Char(' '));
    }

    // The row of a stock row (its key) in the result; 0 when not listed.
    static int RowOfKey(TFquery& w, int key)
    {
        // Scans data rows 1..RowCount-1 for the key in column 0. Returns 0 when none matches,
        // because row 0 is the caption row and never holds a key.
        for (int r = 1; r < w.Grid().RowCount(); ++r)
            if (w.Grid().Cell(0, r) == QString::number(key))
                return r;
        return 0;
    }
    // The count typed for the listed stock row of that key.
    static void CountRow(TFquery& w, int key, const char* counted)
    {
        const int row = RowOfKey(w, key);
        // A failed ASSERT returns only from this helper, which is why callers wrap CountRow in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_GT(row, 0) << "stock row " << key;
        // The script must exist before the action runs, since the count dialog opens inside
        // ReportActions::Run.
        DialogScript script;
        script.Then(Type({ counted }));
        w.StringGrid1->SetRow(row);
        ReportActions::Run(QStringLiteral("N1Click"), w);
    }
    // 盘盈盘亏 opens the detail of the differences, whose 自动盘盈盘亏 is
    // pressed that many times.
    void PressAutoGainAndLoss(TFquery& w, int times)
    {
        // The hook runs inside the TFqdetail opener while 盘盈盘亏 is opening its detail. It builds a
        // real detail from the recorded DetailName and ParentWhere and presses the button the
        // given number of times, so a repeated press can be checked. It is reset after the click
        // so later opens are only recorded.
        whileDetailOpen = [this, times] {
            TFqdetail detail;
            detail.DetailName = details.last().value(QStringLiteral("DetailName"));
            detail.ParentWhere = details.last().value(QStringLiteral("ParentWhere"));
            detail.DetailCanSeeCost = true;
            detail.show();
            QCoreApplication::processEvents();
            QPushButton* button = detail.Button(S("自动盘盈盘亏(&V)"));
            ASSERT_NE(button, nullptr);
            for (int i = 0; i < times; ++i)
                button->click();
            detail.close();
        };
        Click(w, "盘盈盘亏(&K)");
        whileDetailOpen = nullptr;
    }
    // The stocktaking drafts: "djtype store goods×number" in id order.
    QString StocktakeDrafts()
    {
        // Each drafted line as djtype:store:goods x number, with the store from jhstoreid or else
        // chstoreid. "报溢单:2:2x3.0" is an overflow of 3 of goods 2 in store 2.
        return Column(QStringLiteral("select group_concat(d, ' ') from (select djtype||':'||coalesce(jhstoreid, chstoreid)||':'||goodsid||'x'||"
                                     "detailcheck.number as d from maincheck, detailcheck where detailcheck.checkid=maincheck.id "
                                     "and djtype in ('报损单','报溢单') order by maincheck.id, detailcheck.id)"));
    }
    // Audits every stocktaking draft through the server.
    void AuditStocktakeDrafts()
    {
        // The pending drafts are read out in full and the query finished before any server call.
        // Each draft is then audited with an empty fourth argument, and the first one not answered
        // "true" stops the test.
        QSqlQuery q(m_business);
        q.exec(QStringLiteral("select djtype, id from maincheck where djtype in ('报损单','报溢单') and ifcheck='false' order by id"));
        QList<QStringList> drafts;
        while (q.next())
            drafts << QStringList { q.value(0).toString(), q.value(1).toString() };
        q.finish();
        for (const QStringList& d : drafts)
            ASSERT_EQ(m_module->Call(QStringLiteral("shcheck"), { d[0], d[1], S("审核"), QString() }), QStringLiteral("true")) << d[0].toStdString();
    }
    // The key is the storegoods id, not the goods id.
    double StockOf(int key) { return One(QStringLiteral("select kcnumber from storegoods where id=%1").arg(key)).toDouble(); }

    // Read by the question recorder at each question.
    bool answerYes = true;
    QStringList questions;
    QList<WindowFields> details;
    // Run by the TFqdetail recorder after each recorded open. It is null unless a test sets it.
    std::function<void()> whileDetailOpen;
    QList<WindowFields> documents;

private:
    // The originals saved in SetUp and restored in TearDown.
    QuestionPresenter m_question;
    WindowOpener m_detail, m_document;
};

} // namespace

TEST_F(GoodsStockActions, StocktakingOfOneStoreEndToEnd)
{
    Captured boxes;
    // Lens degrees for goods 2, which the lens matrix step later matches. The reset of storegoods
    // means no stocktaking table exists yet.
    Exec(QStringLiteral("update goods set qgd='1.25', sgd='0.5' where id=2"));
    Exec(QStringLiteral("update storegoods set pdnumber=0, reallynumber=0, ifcheck=' '"));
    TFquery w;
    QueryStocktake(w);
    // The query text and the first box are streamed so a failed query shows why.
    ASSERT_EQ(At(w, "商品编号", 1), QStringLiteral("G001")) << w.ClientDataSet1.CommandText.toStdString() << boxes.shown.value(0).text.toStdString();
    ASSERT_EQ(At(w, "商品编号", 2), QStringLiteral("G002"));
    // Column 0 of row 3 is empty, so only 总店's two rows are listed. The third storegoods row
    // belongs to another store.
    ASSERT_EQ(w.Grid().Cell(0, 3), QString()) << "store 总店 only";
    EXPECT_TRUE(ShowsWhole(w.StringGrid1, ColumnOf(w, S("商品编号")), QStringLiteral("6901234567890"))) << "a 13-digit barcode";

    // The stock total is 10 + 20 from 总店's two rows.
    EXPECT_EQ(Totals(w), S("库存数量合计：30 盘点数量合计：0 实际数量合计：0"));

    // Making the table copies each listed row's stock into pdnumber (10 and 20). The other store's
    // row 3 stays at 0.
    Click(w, "生成盘点表(&M)");
    EXPECT_EQ(questions.value(0), S("请确认是否生成当前所选分店的盘点数据？"));
    EXPECT_EQ(boxes.shown.value(0).text, S("所选分店的盘点表已生成。"));
    EXPECT_EQ(Counts(), S("1:10/0/ 2:20/0/ 3:0/0/"));
    EXPECT_EQ(At(w, "盘点数量", 2), QStringLiteral("20"));
    EXPECT_EQ(Totals(w), S("库存数量合计：30 盘点数量合计：30 实际数量合计：0")) << "the totals follow the table";

    {   // One count typed on the last row: stored, the row stays.
        DialogScript script;
        script.Then(Type({ "9" }));
        // The row count is cut to 3 so row 2 is the grid's last row. The test expects the cursor
        // to stay on 2 after the count rather than move past the end.
        w.StringGrid1->GridModel()->BeginReset();
        w.Grid().SetRowCount(3); // the last data row is the grid's last row
        w.StringGrid1->GridModel()->EndReset();
        w.StringGrid1->SetRow(2);
        ReportActions::Run(QStringLiteral("N1Click"), w);
        // A typed count also sets ifcheck to √ for that row.
        EXPECT_EQ(Counts(), S("1:10/0/ 2:20/9/√ 3:0/0/"));
        EXPECT_EQ(At(w, "实际数量", 2), QStringLiteral("9"));
        EXPECT_EQ(w.StringGrid1->Row(), 2);
        EXPECT_EQ(Totals(w), S("库存数量合计：30 盘点数量合计：30 实际数量合计：9"));
    }
    {   // A batch with one selected row writes every listed row.
        // With only row 1 selected, the batch writes 7 into both listed rows. The actual total
        // becomes 7 + 7 = 14.
        DialogScript script;
        script.Then(Type({ "7" }));
        Select(w, 1, 1);
        ReportActions::Run(QStringLiteral("N2Click"), w);
        EXPECT_EQ(Counts(), S("1:10/7/√ 2:20/7/√ 3:0/0/"));
        EXPECT_EQ(At(w, "已盘点", 1), S("√"));
        EXPECT_EQ(Totals(w), S("库存数量合计：30 盘点数量合计：30 实际数量合计：14"));
    }
    {   // Scanned numbers: any letter case, twice adds two, unknown counted nowhere.
        // Row 1's shown count is blanked first. Two scans of G001 then show 2 in the grid, while
        // the table adds 2 to its stored 7 and holds 9.
        w.Grid().SetCell(ColumnOf(w, S("实际数量")), 1, QString());
        DialogScript script;
        // Three steps are scripted. The fourth dialog finds no step left, which ends the scanning,
        // hence four recorded modes.
        script.Then(Type({ "g001" })).Then(Type({ "G001" })).Then(Type({ "X999" }));
        Click(w, "条码盘点(&T)");
        EXPECT_EQ(script.modes.size(), 4) << "until cancelled";
        EXPECT_EQ(Counts(), S("1:10/9/√ 2:20/7/√ 3:0/0/"));
        EXPECT_EQ(At(w, "实际数量", 1), QStringLiteral("2")) << "an empty cell counts from 0";
        // The total follows the grid: row 1 shows 2 and row 2 shows 7, giving 9.
        EXPECT_EQ(Totals(w), S("库存数量合计：30 盘点数量合计：30 实际数量合计：9"));
    }
    {   // A code no goods has, and goods the list leaves out, are counted
        // nowhere and said at once on the next scan's dialog, naming the code.
        Exec(QStringLiteral("insert into goods (id, number, name, unit, class) values (9, 'G009', '镜架Z', '副', '/镜架')"));
        // The title of each scan dialog tells the outcome of the previous scan. The step records
        // it before typing the next code.
        QStringList prompts;
        const auto prompt = [&prompts](const char* code) {
            return [&prompts, code](TFdialog& d) {
                prompts << d.GroupBox1->title();
                d.Find<QLineEdit>(QStringLiteral("edit1"))->setText(QString::fromUtf8(code));
                d.AcceptDialog();
            };
        };
        DialogScript script;
        // The last step records the title without accepting, so no fourth code is typed.
        script.Then(prompt("X999")).Then(prompt("G009")).Then(prompt("G002")).Then([&prompts](TFdialog& d) { prompts << d.GroupBox1->title(); });
        Click(w, "条码盘点(&T)");
        EXPECT_EQ(prompts, (QStringList { S("请输入商品编号"), S("没有编号为【X999】的商品，此次扫描没有计数。"),
                                           S("【G009】镜架Z不在本次盘点列出的商品中，此次扫描没有计数。"), S("请输入商品编号") }));
        // Only the G002 scan counted, taking its 7 to 8. X999 and G009 left the table as it was.
        EXPECT_EQ(Counts(), S("1:10/9/√ 2:20/8/√ 3:0/0/")) << "only G002 counted";
        Exec(QStringLiteral("delete from goods where id=9"));
    }
    {   // Lens cells: sphere 1.25 and cylinder 0.5 read the cell 5*2.
        // The runner stands in for the lens matrix. It returns the listed lens with the cell
        // reading 25 and a goods item (id 9) that has no storegoods row in 总店, with a count of 3.
        // The test expects 25 to be stored and the 3 to be named in a box.
        JpRequest asked;
        SetLensMatrixRunner([&](const JpRequest& r) {
            asked = r;
            JpOutcome o;
            o.accepted = true;
            Jp::Pick lens;
            lens.goods = { { "id", "2" }, { "name", S("镜片B") }, { "qgd", "1.25" }, { "sgd", "0.5" } };
            Jp::Pick other;
            other.goods = { { "id", "9" }, { "name", S("不在单中") }, { "qgd", "0" }, { "sgd", "0" } };
            o.picks = { lens, other };
            o.cellValues = { QStringLiteral("5*2=25"), QStringLiteral("0*0=3") };
            return o;
        });
        Click(w, "镜片盘点(&J)");
        EXPECT_EQ(asked.mode, S("镜片盘点"));
        EXPECT_EQ(asked.storeName, S("总店"));
        EXPECT_EQ(boxes.shown.last().text, S("以下镜片的实际数量未能记入：\r【不在单中】3（此镜片在【总店】没有库存记录，请先录入期初或进货）"))
            << "a count is never dropped without a word";
        EXPECT_EQ(Counts(), S("1:10/9/√ 2:20/25/√ 3:0/0/"));
        EXPECT_EQ(At(w, "实际数量", 2), QStringLiteral("25"));
        // The grid now holds 2 and 25, giving 27.
        EXPECT_EQ(Totals(w), S("库存数量合计：30 盘点数量合计：30 实际数量合计：27"));
        Shot(w, "goodsstock-stocktake-after-counting.png");
    }
    {   // The differences open in the detail window, which drafts a loss
        // for the frame (9 of 10) and an overflow for the lens (25 of 20).
        whileDetailOpen = [this] {
            // The detail is built without being shown. Its columns, query and automatic adjustment
            // run directly. The expected drafts are a loss of 1 for goods 1 (counted 9 of 10) and
            // an overflow of 5 for goods 2 (25 of 20).
            TFqdetail detail;
            detail.DetailName = details.last().value(QStringLiteral("DetailName"));
            detail.ParentWhere = details.last().value(QStringLiteral("ParentWhere"));
            detail.DetailCanSeeCost = true;
            ASSERT_TRUE(detail.BuildGridColumns());
            detail.RunDetailQuery();
            detail.RunAutoStockTakeAdjust();
        };
        Click(w, "盘盈盘亏(&K)");
        whileDetailOpen = nullptr;
        ASSERT_EQ(details.size(), 1);
        EXPECT_EQ(details.first().value(QStringLiteral("DetailName")), S("盘盈盘亏"));
        EXPECT_EQ(Column(QStringLiteral("select group_concat(djtype||':'||goodsid||':'||detailcheck.number, ' ') from maincheck, detailcheck "
                                        "where detailcheck.checkid=maincheck.id and djtype in ('报损单','报溢单')")),
                  S("报损单:1:1.0 报溢单:2:5.0"))
            << boxes.shown.last().text.toStdString();
        // The list shows the sheet as the drafts left it: the counts.
        EXPECT_EQ(At(w, "盘点数量", 1), QStringLiteral("9"));
        EXPECT_EQ(At(w, "盘点数量", 2), QStringLiteral("25"));
    }
    // Clearing resets pdnumber and reallynumber of the store's rows to 0 and empties the shown
    // counts. The stock total stays 30.
    Click(w, "清空盘点表(&E)");
    EXPECT_EQ(boxes.shown.last().text, S("所选分店的盘点数据已清空。"));
    EXPECT_EQ(Counts(), S("1:0/0/ 2:0/0/ 3:0/0/"));
    EXPECT_EQ(At(w, "实际数量", 1), QString());
    EXPECT_EQ(Totals(w), S("库存数量合计：30 盘点数量合计：0 实际数量合计：0"));
    w.close();
}

// Every count typed is taken or named: a lens the list does not show is
// counted in its row of the store's table (or named when the store keeps no
// row of it); a count below zero is refused in the 盘点数量 dialog and in
// the matrix, and nothing changes.
TEST_F(GoodsStockActions, StocktakeCountsAreTakenOrNamed)
{
    Captured boxes;
    Exec(QStringLiteral("update goods set qgd='1.25', sgd='0.5' where id=2"));
    Exec(QStringLiteral("update storegoods set pdnumber=0, reallynumber=0, ifcheck=' '"));
    TFquery w;
    QueryStocktake(w);
    Click(w, "生成盘点表(&M)");
    ASSERT_EQ(Counts(), S("1:10/0/ 2:20/0/ 3:0/0/"));
    // A lens on the shelf whose row the list does not show (no stock, say).
    Exec(QStringLiteral("insert into goods (id, number, name, unit, class, qgd, sgd) values (4, 'G004', '镜片D', '片', '/镜片', '2.00', '0.50')"));
    // This row is inserted after the query, so the listed grid does not show it.
    Exec(QStringLiteral("insert into storegoods (id, storeid, goodsid, kcnumber, kcmoney, pdnumber) values (4, 1, 4, 0, 0, 0)"));
    {
        const QString before = Counts();
        DialogScript script;
        bool stillOpen = false;
        // -2 is typed and accepted. The dialog is expected to stay visible, checked right after
        // AcceptDialog, with one refusal box and no change to the table.
        script.Then([&](TFdialog& d) {
            d.Find<QLineEdit>(QStringLiteral("edit1"))->setText(QStringLiteral("-2"));
            d.AcceptDialog();
            stillOpen = d.isVisible();
        });
        w.StringGrid1->SetRow(1);
        ReportActions::Run(QStringLiteral("N1Click"), w);
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(boxes.shown.last().text, S("实际数量不能小于零。"));
        EXPECT_EQ(Counts(), before);
    }
    // Three picks: the listed lens gets 18, the lens whose row is not listed gets 2 and is ticked
    // in storegoods, and the goods item without a row in the store is named with its 3. The
    // expected box lists the last two.
    SetLensMatrixRunner([&](const JpRequest&) {
        JpOutcome o;
        o.accepted = true;
        Jp::Pick shown, hidden, unknown;
        shown.goods = { { "id", "2" }, { "name", S("镜片B") }, { "qgd", "1.25" }, { "sgd", "0.5" } };
        hidden.goods = { { "id", "4" }, { "name", S("镜片D") }, { "qgd", "2.00" }, { "sgd", "0.50" } };
        unknown.goods = { { "id", "9" }, { "name", S("不在单中") }, { "qgd", "0" }, { "sgd", "0" } };
        o.picks = { shown, hidden, unknown };
        o.cellValues = { QStringLiteral("5*2=18"), QStringLiteral("8*2=2"), QStringLiteral("0*0=3") };
        return o;
    });
    Click(w, "镜片盘点(&J)");
    EXPECT_EQ(Column(QStringLiteral("select reallynumber||'/'||ifcheck from storegoods where id=4")), S("2.0/√"));
    EXPECT_EQ(Column(QStringLiteral("select reallynumber from storegoods where id=2")).toDouble(), 18);
    EXPECT_EQ(boxes.shown.last().text,
        S("以下镜片不在当前的盘点列表中，实际数量已记入盘点表（重新查询即可看到）：\r【镜片D】2\r\r以下镜片的实际数量未能记入：\r【不在单中】3（此镜片在【总店】没有库存记录，请先录入期初或进货）"));
    w.close();
}

// Counts go against the stocktaking table: before it is made, every way of
// counting a row with stock says what to do first, opens nothing and
// changes nothing (no count of 14 on a stock of 15 becomes a gain of 14).
// A row without stock has nothing to copy and is counted as it is.
TEST_F(GoodsStockActions, CountsWaitForTheStocktakingTable)
{
    Captured boxes;
    Exec(QStringLiteral("update storegoods set pdnumber=0, pdmoney=0, reallynumber=0, ifcheck=' '"));
    TFquery w;
    QueryStocktake(w);
    ASSERT_EQ(At(w, "商品全名", 1), S("镜架A"));
    ASSERT_EQ(At(w, "商品全名", 2), S("镜片B"));
    const QString refusal = S("【镜架A】尚未生成盘点表，不能录入实际数量。请先点击“生成盘点表”，再盘点。");
    // Both the table and row 1's shown count are taken before any attempt, so each way of counting
    // can be checked for leaving them as they were.
    const QString before = Counts(), shownCount = At(w, "实际数量", 1);
    bool matrixOpened = false;
    SetLensMatrixRunner([&](const JpRequest&) {
        matrixOpened = true;
        return JpOutcome {};
    });
    struct Case {
        const char* way;
        std::function<void()> count;
    };
    // Each case counts row 1 (镜架A, stock 10) in a different way, with no table made yet.
    const Case cases[] = {
        { "one row typed", [&] { ReportActions::Run(QStringLiteral("N1Click"), w); } },
        { "a batch of every row", [&] { Select(w, 1, 1); ReportActions::Run(QStringLiteral("N2Click"), w); } },
        { "scanned numbers", [&] { Click(w, "条码盘点(&T)"); } },
        { "the lens matrix", [&] { Click(w, "镜片盘点(&J)"); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        boxes.shown.clear();
        DialogScript script;
        // A count of 14 is scripted, but the test expects no dialog to open, so the step must stay
        // unused.
        script.Then(Type({ "14" }));
        w.StringGrid1->SetRow(1);
        c.count();
        // Exactly one box, the refusal naming the row's goods.
        EXPECT_EQ(boxes.shown.size(), 1);
        EXPECT_EQ(boxes.shown.value(0).text, refusal);
        EXPECT_TRUE(script.modes.isEmpty()) << "nothing to type before the table";
        EXPECT_EQ(Counts(), before);
        EXPECT_EQ(At(w, "实际数量", 1), shownCount);
    }
    // The lens runner must not be reached by any case, including the lens matrix one.
    EXPECT_FALSE(matrixOpened);

    // A row whose stock is 0 is counted without a table.
    Exec(QStringLiteral("update storegoods set kcnumber=0, kcmoney=0 where id=1"));
    {
        DialogScript script;
        script.Then(Type({ "2" }));
        w.StringGrid1->SetRow(1);
        ReportActions::Run(QStringLiteral("N1Click"), w);
        EXPECT_EQ(Counts(), S("1:0/2/√ 2:0/0/ 3:0/0/"));
    }
    // With the table made, the count of the other row is taken.
    Exec(QStringLiteral("update storegoods set kcnumber=10, kcmoney=200 where id=1"));
    // The table is made after row 1 was counted. The expected "1:10/2/√" shows the earlier count
    // is kept while pdnumber takes the stock of 10.
    Click(w, "生成盘点表(&M)");
    {
        DialogScript script;
        script.Then(Type({ "14" }));
        w.StringGrid1->SetRow(2);
        ReportActions::Run(QStringLiteral("N1Click"), w);
        EXPECT_EQ(Counts(), S("1:10/2/√ 2:20/14/√ 3:0/0/"));
    }
    w.close();
}

// 盘盈盘亏 shows the gains and losses of the stocktaking table as a whole,
// whichever row is current: after a count typed on the last listed row the
// cursor is on the empty row below it, and the detail opens all the same,
// on the query's counted rows and with the query's conditions rather than
// one row's. With nothing listed it says to query first.
TEST_F(GoodsStockActions, GainsAndLossesAreThoseOfTheWholeTableWhicheverRowIsCurrent)
{
    Captured boxes;
    Exec(QStringLiteral("update storegoods set pdnumber=0, pdmoney=0, reallynumber=0, ifcheck=' '"));
    auto condition = [this](const char* caption) {
        QSqlQuery q(m_module->Dbsetdata);
        q.prepare(QStringLiteral("select content from readset where rname=? and setname='查询条件' and cfname=?"));
        q.addBindValue(S("盘盈盘亏"));
        q.addBindValue(S(caption));
        return q.exec() && q.next() ? q.value(0).toString() : QStringLiteral("<none>");
    };
    TFquery w;
    w.ReportName = S("库存盘点");
    w.show();
    // Before any query nothing is listed, so no detail opens and the message asks to query first.
    Click(w, "盘盈盘亏(&K)");
    EXPECT_TRUE(details.isEmpty());
    EXPECT_EQ(boxes.shown.value(0).text, S("请先查询出需要盘点的商品。"));

    QueryStocktake(w);
    ASSERT_EQ(At(w, "商品全名", 2), S("镜片B"));
    ASSERT_EQ(w.Grid().Cell(0, 3), QString()) << "two rows listed";
    Click(w, "生成盘点表(&M)");
    {
        DialogScript script;
        script.Then(Type({ "18" }));
        // Counting row 2, the last listed row, leaves the cursor on the empty row 3, which case 0
        // relies on.
        w.StringGrid1->SetRow(2);
        ReportActions::Run(QStringLiteral("N1Click"), w);
        ASSERT_EQ(At(w, "实际数量", 2), QStringLiteral("18"));
    }
    const struct {
        const char* current;
        int row;
    } cases[] = { { "the empty row after the count", 0 }, { "the first listed row", 1 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        if (c.row > 0)
            w.StringGrid1->SetRow(c.row);
        // The cursor must be on row 3 exactly in the case without a SetRow.
        ASSERT_EQ(w.StringGrid1->Row() == 3, c.row == 0);
        details.clear();
        boxes.shown.clear();
        Click(w, "盘盈盘亏(&K)");
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
        ASSERT_EQ(details.size(), 1);
        EXPECT_EQ(details.first().value(QStringLiteral("DetailName")), S("盘盈盘亏"));
        // The where part must come from the query and not from one row. It keeps the store, has no
        // goods.id= filter for a single row, and ends with the filter for counted rows that differ
        // from the table.
        const QString where = details.first().value(QStringLiteral("ParentWhere"));
        EXPECT_TRUE(where.startsWith(QStringLiteral("where "))) << where.toStdString();
        EXPECT_TRUE(where.contains(S("总店"))) << where.toStdString();
        EXPECT_FALSE(where.contains(QStringLiteral("goods.id="))) << where.toStdString();
        EXPECT_TRUE(where.endsWith(S(" and ifcheck='√' and reallynumber<>pdnumber order by goods.name"))) << where.toStdString();
        // The store condition is copied into the detail's readset. The goods conditions stay
        // empty, again showing that no single row was used.
        EXPECT_EQ(condition("分店仓库"), S("总店"));
        EXPECT_EQ(condition("商品编号"), QString());
        EXPECT_EQ(condition("商品全名"), QString());
    }
    w.close();
}

// A stocktaking over two stores (the store condition "店" lists 总店 and
// 分店): the gain counted in 分店 goes
// into a 报溢单 of 分店, the loss in 总店 into a 报损单 of 总店, and audited,
// each store holds its count.
TEST_F(GoodsStockActions, AStocktakingOverTwoStoresBooksEachStoresDifferencesInThatStore)
{
    Captured boxes;
    Exec(QStringLiteral("update storegoods set pdnumber=0, pdmoney=0, reallynumber=0, ifcheck=' '"));
    // A store is named whole: each store's table is made and counted in
    // its own stocktaking.
    const auto count = [this](const char* store, const QList<std::pair<int, const char*>>& counts) {
        // Each store gets its own window and its own store condition. The table is made, the rows
        // are counted by key, and automatic gain and loss is pressed once.
        Local(QStringLiteral("update readset set content='%1' where rname='库存盘点' and cfname='分店仓库'").arg(S(store)));
        TFquery w;
        w.ReportName = S("库存盘点");
        w.show();
        w.EditAfterLabel(S("分店仓库"))->setText(S(store));
        w.SpeedButton1Click();
        Click(w, "生成盘点表(&M)");
        for (const auto& [key, counted] : counts)
            CountRow(w, key, counted);
        PressAutoGainAndLoss(w, 1);
        w.close();
    };
    // Row 3 is 分店's 镜片B with stock 5. A count of 8 should draft an overflow of 3 in store 2.
    count("分店", { { 3, "8" } }); // 分店 镜片B: 5, three found
    // 总店's 镜架A drops from 10 to 9 for a loss of 1. 镜片B at 20 matches its stock and drafts nothing.
    count("总店", { { 1, "9" }, { 2, "20" } }); // 总店 镜架A: 10, one missing; 镜片B as booked
    EXPECT_EQ(boxes.shown.last().text, S("自动盘盈盘亏已完成，所生成的盘盈，盘亏单已放入业务草稿。"));
    // The drafts come in id order, so 分店's overflow comes first.
    EXPECT_EQ(StocktakeDrafts(), S("报溢单:2:2x3.0 报损单:1:1x1.0"));
    ASSERT_NO_FATAL_FAILURE(AuditStocktakeDrafts());
    // After the audit each row's stock equals its count, and the journals show no faults.
    EXPECT_EQ(StockOf(1), 9);
    EXPECT_EQ(StockOf(2), 20);
    EXPECT_EQ(StockOf(3), 8);
    EXPECT_EQ(JournalFaults(), QStringList());
}

// A store in a condition is that store alone: 总店 never lists 总店二部's
// rows, its stocktaking table leaves 总店二部's counts as they are, and its
// stock and the transfer drafted from it are 总店's own.
TEST_F(GoodsStockActions, AStoreInAConditionIsThatStoreAlone)
{
    Captured boxes;
    // A store whose name begins with 总店. Its row 9 already carries a count of 1 with √.
    Exec(QStringLiteral("insert into store (id, number, name) values (3, '03', '总店二部')"));
    Exec(QStringLiteral("insert into storegoods (id, storeid, goodsid, kcnumber, kcmoney, pdnumber, reallynumber, ifcheck) "
                        "values (9, 3, 1, 2, 120, 1, 1, '√')"));
    Exec(QStringLiteral("update storegoods set pdnumber=0, pdmoney=0, reallynumber=0, ifcheck=' ' where id<>9"));
    {
        TFquery w;
        QueryStocktake(w);
        EXPECT_GT(RowOfKey(w, 1), 0);
        EXPECT_EQ(RowOfKey(w, 9), 0) << "总店二部's row";
        Click(w, "生成盘点表(&M)");
        // Making 总店's table must leave row 9's count as it was, while row 1's pdnumber takes its
        // stock of 10.
        EXPECT_EQ(Column(QStringLiteral("select pdnumber||'/'||reallynumber||'/'||ifcheck from storegoods where id=9")), S("1.0/1.0/√"));
        EXPECT_EQ(Column(QStringLiteral("select pdnumber from storegoods where id=1")).toDouble(), 10);
        w.close();
    }
    TFquery w;
    w.ReportName = S("库存查询");
    w.show();
    w.EditAfterLabel(S("分店仓库"))->setText(S("总店"));
    w.SpeedButton1Click();
    EXPECT_EQ(At(w, "商品全名", 1), S("镜架A"));
    // 库存查询 of 总店 must show 10, not the 12 that including row 9's 2 would give.
    EXPECT_EQ(At(w, "库存数量", 1), QStringLiteral("10")) << "总店 holds 10, 总店二部 2";
    w.close();
}

// 自动盘盈盘亏 pressed again, in the same detail and in the detail opened
// after the drafts were audited, writes no draft twice: the stock ends at
// the count.
TEST_F(GoodsStockActions, AutoGainAndLossPressedAgainTurnsNoRowTwice)
{
    Captured boxes;
    Exec(QStringLiteral("update storegoods set pdnumber=0, pdmoney=0, reallynumber=0, ifcheck=' '"));
    TFquery w;
    QueryStocktake(w);
    Click(w, "生成盘点表(&M)");
    // Row 2 gets 22 against a stock of 20, and row 1 gets 7 against 10.
    ASSERT_NO_FATAL_FAILURE(CountRow(w, 2, "22")); // 镜片B: 20, two found
    ASSERT_NO_FATAL_FAILURE(CountRow(w, 1, "7"));  // 镜架A: 10, three missing
    PressAutoGainAndLoss(w, 2);
    // Two presses still give one overflow of 2 and one loss of 3.
    EXPECT_EQ(StocktakeDrafts(), S("报溢单:1:2x2.0 报损单:1:1x3.0"));
    ASSERT_NO_FATAL_FAILURE(AuditStocktakeDrafts());
    // Pressed again after the audit, nothing new is drafted, and the stocks stay at the counts 22
    // and 7.
    PressAutoGainAndLoss(w, 1);
    EXPECT_EQ(StocktakeDrafts(), S("报溢单:1:2x2.0 报损单:1:1x3.0"));
    EXPECT_EQ(StockOf(2), 22);
    EXPECT_EQ(StockOf(1), 7);
    w.close();
}

// The store condition of 库存盘点 takes the store whose number is typed;
// a text that is no store's number opens the store list as before.
TEST_F(GoodsStockActions, AStoreNumberTypedIntoTheStocktakingsStoreConditionIsThatStore)
{
    QList<WindowFields> pickers;
    const WindowOpener kept = FindWindowOpener(QStringLiteral("TFchoose"));
    RegisterWindowOpener(QStringLiteral("TFchoose"), [&pickers](WindowFields& f) { pickers << f; });
    const struct {
        const char* typed;
        const char* holds;
        bool picker;
    } cases[] = { { "02", "分店", false }, { "01", "总店", false }, { "2", "2", true } };
    TFquery w;
    w.ReportName = S("库存盘点");
    w.show();
    QLineEdit* store = w.EditAfterLabel(S("分店仓库"));
    ASSERT_TRUE(store);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        pickers.clear();
        store->clear();
        // The edit is clicked, typed into and confirmed with Return, as a clerk does, so the
        // edit's own key handling runs.
        QTest::mouseClick(store, Qt::LeftButton);
        QTest::keyClicks(store, S(c.typed));
        QTest::keyClick(store, Qt::Key_Return);
        EXPECT_EQ(store->text(), S(c.holds));
        EXPECT_EQ(pickers.size(), c.picker ? 1 : 0);
        if (c.picker && !pickers.isEmpty()) {
            EXPECT_EQ(pickers.first().value(QStringLiteral("ChooseMode")), S("分店仓库选择"));
        }
    }
    RegisterWindowOpener(QStringLiteral("TFchoose"), kept);
    w.close();
}

// With no window shown and no query, 生成 and 清空 apply to all stores. The clerk scoped to 总店 is
// refused without a question. The super user is asked and gets pdnumber for all three rows.
TEST_F(GoodsStockActions, AllStoresFormsFollowTheStoreScope)
{
    Exec(QStringLiteral("update storegoods set pdnumber=0"));
    struct Case {
        const char* user;
        const char* store;
        bool allowed;
    } cases[] = { { "店员", "总店", false }, { "超级用户", "", true } };
    for (const Case& c : cases) {
        Captured boxes;
        questions.clear();
        // The super user is set through OperatorName directly, while the clerk goes through
        // UseUser with a store scope.
        if (QString::fromUtf8(c.user) == S("超级用户"))
            m_main->OperatorName = S(c.user);
        else
            UseUser(S(c.user), {}, S(c.store));
        TFquery w;
        w.ReportName = S("库存盘点");
        ReportActions::Run(QStringLiteral("CreateStocktakeTable"), w);
        if (!c.allowed) {
            EXPECT_EQ(boxes.shown.value(0).text, S("对不起，您的分店权限范围不允许生成所有分店的盘点数据。"));
            EXPECT_TRUE(questions.isEmpty());
            EXPECT_EQ(Counts(), S("1:0/0/ 2:0/0/ 3:0/0/"));
            ReportActions::Run(QStringLiteral("ClearStocktakeTable"), w);
            // The second refusal is read at index 1 because the first box is still in the list.
            EXPECT_EQ(boxes.shown.value(1).text, S("对不起，您的分店权限范围不允许清空所有分店的盘点数据。"));
        } else {
            EXPECT_EQ(questions.value(0), S("是否生成所有分店的盘点数据？"));
            EXPECT_EQ(boxes.shown.value(0).text, S("所有分店的盘点表已生成。"));
            EXPECT_EQ(Counts(), S("1:10/0/ 2:20/0/ 3:5/0/"));
        }
        // Counting needs listed rows.
        ReportActions::Run(QStringLiteral("BarcodeStocktake"), w);
        EXPECT_EQ(boxes.shown.last().text, S("请先查询出需要盘点的商品。"));
    }
}

TEST_F(GoodsStockActions, PricesSetScaledAndMemberDiscounts)
{
    Captured boxes;
    // Prices and rates are reset, and a third frame is added with purchase price 10 and retail 20.
    // The class /镜架 then lists goods 1 and 3 but not lens goods 2.
    Exec(QStringLiteral("update goods set price3=0, price4=0, jylsprice=0, lszk=1, lszk1=0.9"));
    Exec(QStringLiteral("insert into goods (id, number, name, unit, class, jhprice, lsprice) values (3, 'G003', '镜架C', '副', '/镜架', 10, 20)"));
    TFquery w;
    w.ReportName = S("商品价格查询");
    w.show();
    w.EditAfterLabel(S("商品类别"))->setText(S("/镜架"));
    w.SpeedButton1Click();
    ASSERT_EQ(At(w, "商品全名", 1), S("镜架A"));
    ASSERT_EQ(At(w, "商品全名", 2), S("镜架C"));
    ASSERT_EQ(w.Grid().Cell(0, 3), QString()) << "lenses are not in the class";
    const auto prices = [this](int id) {
        return Column(QStringLiteral("select lsprice||'/'||price2||'/'||price3||'/'||price4||'/'||dbprice||'/'||jhprice||'/'||jylsprice from goods where id=%1").arg(id));
    };

    {   // One goods item: the seven prices and the margin.
        DialogScript script;
        // The seven edits take the prices in the order prices() prints them: lsprice, price2,
        // price3, price4, dbprice, jhprice, jylsprice. The margin 124.5 is 200 − 75.5, retail
        // minus the latest purchase price.
        script.Then(Type({ "200", "180", "170", "160", "90", "75.5", "210" }));
        w.StringGrid1->SetRow(1);
        Click(w, "修改价格(&E)");
        EXPECT_EQ(prices(1), QStringLiteral("200.0/180.0/170.0/160.0/90.0/75.5/210.0"));
        EXPECT_EQ(At(w, "进销差价", 1), QStringLiteral("124.5"));
        EXPECT_EQ(w.StringGrid1->Row(), 2) << "moves down";
    }
    {   // 统一价格 over one selected row: every goods item of the last query.
        DialogScript script;
        // One selected row still applies to every goods item of the query: goods 1 and 3 take the
        // values, and lens goods 2 keeps its own.
        script.Then(Type({ "50", "40", "30", "20", "10", "5", "60" }));
        Select(w, 1, 1);
        Click(w, "统一价格(&A)");
        EXPECT_EQ(prices(1), prices(3));
        EXPECT_EQ(prices(3), QStringLiteral("50.0/40.0/30.0/20.0/10.0/5.0/60.0"));
        EXPECT_EQ(prices(2), QStringLiteral("80.0/60.0/0.0/0.0/30.0/20.0/0.0")) << "the lens is outside the query";
        EXPECT_EQ(At(w, "零售价", 2), QStringLiteral("50"));
    }
    {   // 统一打折 over two selected rows; factors 1 leave prices as they are.
        DialogScript script;
        // Only retail is scaled: 50 × 1.1 = 55, and the margin is 55 − 5 = 50. A second dialog is
        // answered with Ok. The later click has no steps left, and the prices must stay unchanged.
        script.Then(Type({ "1.1", "1", "1", "1", "1", "1" })).Then(DialogScript::Ok());
        Select(w, 1, 2);
        Click(w, "统一打折(&D)");
        EXPECT_EQ(One(QStringLiteral("select lsprice from goods where id=3")).toDouble(), 55.0);
        EXPECT_EQ(At(w, "零售价", 2), QStringLiteral("55"));
        EXPECT_EQ(At(w, "进销差价", 2), QStringLiteral("50"));
        Shot(w, "goodsstock-prices-after-scaling.png");
        const QString before = prices(1);
        Click(w, "统一打折(&D)");
        EXPECT_EQ(prices(1), before);
    }
    {   // Member discounts of one goods item, then of the whole query.
        DialogScript script;
        // Eight edits hold lszk, then lszk1 to lszk7. The first dialog sets goods 1. The second,
        // over the whole query, sets lszk7 to 0.5 for goods 1 and 3.
        script.Then(Type({ "0.95", "0.9", "0.85", "0.8", "0.75", "0.7", "0.65", "0.6" }))
            .Then(Type({ "1", "1", "1", "1", "1", "1", "1", "0.5" }));
        w.StringGrid1->SetRow(1);
        Click(w, "修改会员折扣(&Z)");
        EXPECT_EQ(Column(QStringLiteral("select lszk||'/'||lszk1||'/'||lszk7 from goods where id=1")), QStringLiteral("0.95/0.9/0.6"));
        EXPECT_EQ(At(w, "七级会员折扣", 1), QStringLiteral("0.6"));
        Select(w, 1, 1);
        Click(w, "统一会员折扣(&K)");
        EXPECT_EQ(Column(QStringLiteral("select group_concat(lszk7) from goods where id in (1,3)")), QStringLiteral("0.5,0.5"));
        EXPECT_EQ(At(w, "七级会员折扣", 2), QStringLiteral("0.5"));
    }
    {   // 统一价格 with only 零售价 changed: the other prices of every goods
        // item stay as they were.
        Exec(QStringLiteral("update goods set price2=44, jhprice=7 where id=3"));
        w.SpeedButton1Click();
        QStringList typed;
        // Row 1's shown prices are typed back with only 零售价 replaced. Goods 3 must keep its own 44
        // and 7 rather than take row 1's values.
        for (const char* caption : { "零售价", "批发价", "售价3", "售价4", "调拨价", "最近进价", "建议零售价" })
            typed << At(w, caption, 1);
        typed[0] = QStringLiteral("99");
        DialogScript script;
        script.Then(Type(typed));
        Select(w, 1, 1);
        Click(w, "统一价格(&A)");
        EXPECT_EQ(Column(QStringLiteral("select lsprice||'/'||price2||'/'||jhprice from goods where id=3")), QStringLiteral("99.0/44.0/7.0"));
        EXPECT_EQ(At(w, "批发价", 2), QStringLiteral("44"));
        EXPECT_EQ(At(w, "零售价", 2), QStringLiteral("99"));
    }
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
    w.close();
}

// A scaled price is money: rounded to the cent, the half cent away from
// zero, in the goods and in the grid alike, whatever binary noise the
// product carries.
TEST_F(GoodsStockActions, ScaledPricesAreWholeCents)
{
    Captured boxes;
    // Only the retail price is nonzero, so each case scales a single price.
    Exec(QStringLiteral("update goods set price2=0, price3=0, price4=0, dbprice=0, jhprice=0, jylsprice=0"));
    TFquery w;
    w.ReportName = S("商品价格查询");
    w.show();
    w.EditAfterLabel(S("商品类别"))->setText(S("/镜架"));
    const struct {
        const char* price;
        const char* factor;
        double stored;
        const char* shown;
    } cases[] = {
        { "19.9", "0.95", 18.91, "18.91" },    // 18.905, held as 18.904999…
        { "149.9", "0.85", 127.42, "127.42" }, // 127.415, held as 127.41499…
        { "50", "1.1", 55, "55" },             // 55.000000000000007
        { "33.333", "1", 33.33, "33.33" },     // below the cent
        { "0.01", "0.5", 0.01, "0.01" },       // half a cent
        { "0.03", "0.1", 0, "0" },
    };
    // The query reruns each time so row 1 shows the newly stored price. For example, 0.03 × 0.1 =
    // 0.003 is below half a cent and gives 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.price) + " x " + c.factor);
        Exec(QStringLiteral("update goods set lsprice=%1 where id=1").arg(QString::fromLatin1(c.price)));
        w.SpeedButton1Click();
        ASSERT_EQ(At(w, "商品全名", 1), S("镜架A"));
        DialogScript script;
        // Only the first factor scales. The other five factors of 1 leave their prices as they
        // were.
        script.Then(Type({ QString::fromLatin1(c.factor), "1", "1", "1", "1", "1" }));
        Select(w, 1, 1);
        Click(w, "统一打折(&D)");
        EXPECT_EQ(One(QStringLiteral("select lsprice from goods where id=1")).toDouble(), c.stored);
        EXPECT_EQ(At(w, "零售价", 1), QString::fromLatin1(c.shown));
    }
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
}

// A discount rate is a share of the price: 0 leaves it unset, anything
// else lies above 0 and at most 1. 修改会员折扣 and 统一会员折扣 refuse
// another rate in words, keep the dialog open and change nothing; a
// statement that stores one all the same is refused by the server.
TEST_F(GoodsStockActions, DiscountRatesAreSharesOfThePrice)
{
    Captured boxes;
    Exec(QStringLiteral("update goods set lszk=0.9, lszk1=0, lszk2=0, lszk3=0, lszk4=0, lszk5=0, lszk6=0, lszk7=0"));
    TFquery w;
    w.ReportName = S("商品价格查询");
    w.show();
    w.EditAfterLabel(S("商品类别"))->setText(S("/镜架"));
    w.SpeedButton1Click();
    ASSERT_EQ(At(w, "商品全名", 1), S("镜架A"));
    // The expected refusal text, built from the field's caption and the typed text.
    const auto refusal = [](const char* caption, const char* typed) {
        return S("%1【%2】不是有效的折扣：折扣率须大于0且不超过1（八五折录入0.85），0表示不设此折扣。").arg(S(caption), S(typed));
    };
    const struct {
        const char* action;
        int field; // 1: 默认折扣 … 8: 七级会员折扣
        const char* typed;
        const char* caption;
        bool taken;
    } cases[] = {
        { "修改会员折扣(&Z)", 1, "85", "默认折扣", false },
        { "修改会员折扣(&Z)", 3, "-0.1", "二级会员折扣", false },
        { "统一会员折扣(&K)", 8, "1.01", "七级会员折扣", false },
        { "统一会员折扣(&K)", 1, "100", "默认折扣", false },
        { "修改会员折扣(&Z)", 1, "0.85", "默认折扣", true },
        { "统一会员折扣(&K)", 2, "1", "一级会员折扣", true },
        { "修改会员折扣(&Z)", 1, "0", "默认折扣", true },
    };
    // Row 1 is made current and also selected, so both the single-goods and the whole-query action
    // work on goods 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.typed);
        const QString before = Column(QStringLiteral("select lszk||'/'||lszk1||'/'||lszk2||'/'||lszk7 from goods where id=1"));
        boxes.shown.clear();
        bool stillOpen = false;
        DialogScript script;
        script.Then([&](TFdialog& d) {
            d.Find<QLineEdit>(QStringLiteral("edit%1").arg(c.field))->setText(S(c.typed));
            d.AcceptDialog();
            stillOpen = d.isVisible();
        });
        w.StringGrid1->SetRow(1);
        Select(w, 1, 1);
        Click(w, c.action);
        if (c.taken) {
            EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
            // Field 1 is lszk and field n is lszk(n−1), so field 2 reads lszk1 and field 8 reads
            // lszk7. A taken 0 is stored as 0.
            EXPECT_EQ(One(QStringLiteral("select lszk%1 from goods where id=1").arg(c.field == 1 ? QString() : QString::number(c.field - 1))).toDouble(),
                QString::fromLatin1(c.typed).toDouble());
        } else {
            // A refused rate keeps the dialog open, shows exactly one box, and leaves the four
            // rates as they were.
            EXPECT_TRUE(stillOpen);
            ASSERT_EQ(boxes.shown.size(), 1);
            EXPECT_EQ(boxes.shown.at(0).text, refusal(c.caption, c.typed));
            EXPECT_EQ(Column(QStringLiteral("select lszk||'/'||lszk1||'/'||lszk2||'/'||lszk7 from goods where id=1")), before);
        }
    }
    // Past the dialog: the server refuses the statement itself.
    for (const char* sql : { "update goods set lszk=85 where id=1", "update goods set lszk7=-1", "update goods set lszk3='八五折'" }) {
        SCOPED_TRACE(sql);
        const QString before = Column(QStringLiteral("select group_concat(lszk||'/'||lszk3||'/'||lszk7) from goods"));
        w.ClientDataSet2.Close();
        w.ClientDataSet2.CommandText = S(sql);
        QString error;
        try {
            w.ClientDataSet2.Execute();
        } catch (const ServerError& e) {
            error = e.text();
        }
        EXPECT_TRUE(error.contains(S("商品的折扣率须大于0且不超过1（八五折录入0.85），0表示不设此折扣。"))) << error.toStdString();
        EXPECT_EQ(Column(QStringLiteral("select group_concat(lszk||'/'||lszk3||'/'||lszk7) from goods")), before);
    }
    w.close();
}

TEST_F(GoodsStockActions, StockPriceBasisAndProfitBasis)
{
    Captured boxes;
    // 镜片B gets retail 1.15 and 2 units across its rows, so its retail amount is 1.15 × 2 = 2.3.
    Exec(QStringLiteral("update goods set lsprice=1.15 where id=2"));
    Exec(QStringLiteral("update storegoods set kcnumber=2 where id=3"));
    Exec(QStringLiteral("update storegoods set kcnumber=0 where id=2"));
    TFquery w;
    w.ReportName = S("库存查询");
    w.CanSeeCost = true;
    w.show();
    w.SpeedButton1Click();
    ASSERT_EQ(At(w, "商品全名", 2), S("镜片B"));
    // r1, r2 and r3 pick 成本均价, 进货价 and 零售价, as the checks below show.
    const auto choose = [](const char* radio) {
        return [radio](TFdialog& d) {
            d.Find<QRadioButton>(QString::fromLatin1(radio))->setChecked(true);
            d.AcceptDialog();
        };
    };
    {
        DialogScript script;
        script.Then(choose("r3"));
        Click(w, "价格方式(&J)");
        EXPECT_EQ(w.PriceMode, S("零售价"));
        EXPECT_EQ(At(w, "零售价", 2), QStringLiteral("1.15"));
        EXPECT_EQ(At(w, "库存金额", 2), QStringLiteral("2.3")) << "cut without losing a cent to binary noise";
        // The basis stays in force when the query runs again.
        w.SpeedButton1Click();
        EXPECT_EQ(At(w, "零售价", 2), QStringLiteral("1.15"));
        EXPECT_EQ(At(w, "库存金额", 2), QStringLiteral("2.3"));
    }
    {   // 进货价 without the cost right masks price and amount.
        // Without the cost right, the 进货价 column is still present, but its cells and the amount
        // show "...".
        w.CanSeeCost = false;
        DialogScript script;
        script.Then(choose("r2"));
        Click(w, "价格方式(&J)");
        EXPECT_EQ(ColumnOf(w, S("进货价")) > 0, true);
        EXPECT_EQ(At(w, "进货价", 1), QStringLiteral("..."));
        EXPECT_EQ(At(w, "库存金额", 1), QStringLiteral("..."));
    }
    {   // Back to 成本均价: queried again.
        w.CanSeeCost = true;
        DialogScript script;
        script.Then(choose("r1"));
        Click(w, "价格方式(&J)");
        EXPECT_EQ(w.PriceMode, S("成本均价"));
        EXPECT_GT(ColumnOf(w, S("成本均价")), 0);
        // Back on the average cost, row 1's amount is its stored 600.
        EXPECT_EQ(At(w, "库存金额", 1), QStringLiteral("600"));
    }
    w.close();

    // The profit bases over a grid filled by hand.
    TFquery cost;
    cost.ReportName = S("销售成本查询");
    cost.CanSeeCost = true;
    // Sales 100, deal 90, received 80.5, cost 60. Columns 6 and 7 are 销售毛利 and 毛利率(%).
    FillGrid(cost, { "", S("行号"), S("销售金额"), S("成交金额"), S("实收金额"), S("销售成本"), S("销售毛利"), S("毛利率(%)") },
             { { "5", "1", "100", "90", "80.5", "60", "40", "40" } });
    const StringMatrix& m = cost.Grid();
    // The rate follows the basis of the profit.
    const struct {
        const char* radio;
        const char* profit;
        const char* rate;
    } bases[] = { { "r2", "30", "33.33" }, { "r3", "20.5", "25.46" }, { "r1", "40", "40" } };
    for (const auto& b : bases) {
        DialogScript script;
        script.Then(choose(b.radio));
        ReportActions::Run(QStringLiteral("ChangeProfitBasis"), cost);
        EXPECT_EQ(m.Cell(6, 1), QString::fromLatin1(b.profit)) << b.radio;
        EXPECT_EQ(m.Cell(7, 1), QString::fromLatin1(b.rate)) << b.radio;
    }
}

TEST_F(GoodsStockActions, StockLimitsSingleBatchAndPerStore)
{
    Captured boxes;
    // The limits report as the actions read it: goods id key, total limits.
    const QString r = S("全部仓库上下限设置");
    // The report is defined here in the local readset: table goods, an unnamed goods.id key
    // column, number, and the two limits, ordered by number.
    Local(QStringLiteral("delete from readset where rname='全部仓库上下限设置'"));
    Row(r, "查询表名", 0, "", "", { { "etname", QStringLiteral("goods") } });
    Row(r, "查询结果", 0, "", "goods.id");
    Row(r, "查询结果", 1, "商品编号", "goods.number");
    Row(r, "查询结果", 2, "库存上限", "goods.uplimit");
    Row(r, "查询结果", 3, "库存下限", "goods.downlimit");
    Row(r, "排序", 0, "", "", { { "qstring", QStringLiteral("order by goods.number") } });
    Exec(QStringLiteral("update goods set uplimit=null, downlimit=null"));
    Exec(QStringLiteral("insert into goods (id, number, name, unit, class) values (3, 'G003', '镜架C', '副', '/镜架')"));
    TFquery w;
    w.ReportName = r;
    w.show();
    w.SpeedButton1Click();
    ASSERT_EQ(At(w, "商品编号", 3), QStringLiteral("G003"));
    // Both limits of each goods in id order, with '-' for null.
    const auto limits = [this] {
        return Column(QStringLiteral("select group_concat(coalesce(uplimit,'-')||'/'||coalesce(downlimit,'-'),' ') from (select * from goods order by id)"));
    };
    {   // Empty cells prefill 0/0; the single edit moves down, not past the last row.
        DialogScript script;
        QStringList seen;
        // The first step records the inputs the dialog was prefilled with, 0 and 0 for empty
        // cells, before typing 30 and 5.
        script.Then([&](TFdialog& d) {
            seen << d.Inputs;
            Type({ "30", "5" })(d);
        });
        script.Then(Type({ "8", "2" }));
        // The last data row is the grid's last row here.
        w.StringGrid1->GridModel()->BeginReset();
        // With four rows, row 3 is the last data row. The second edit must leave the cursor there
        // rather than move past it.
        w.Grid().SetRowCount(4);
        w.StringGrid1->GridModel()->EndReset();
        w.StringGrid1->SetRow(2);
        // A double-click on model row 1, grid row 2, opens the single edit for goods 2. The cursor
        // then moves down to 3.
        emit w.StringGrid1->doubleClicked(w.StringGrid1->model()->index(1, 2));
        EXPECT_EQ(seen, QStringList({ "0", "0" }));
        EXPECT_EQ(w.StringGrid1->Row(), 3);
        ReportActions::Run(QStringLiteral("SetTotalStockLimits"), w);
        EXPECT_EQ(w.StringGrid1->Row(), 3);
        EXPECT_EQ(limits(), QStringLiteral("-/- 30.0/5.0 8.0/2.0"));
        EXPECT_EQ(At(w, "库存上限", 2), QStringLiteral("30"));
    }
    {   // Batches need several rows.
        // A one-row selection is refused by both batch actions, each with its own wording, read at
        // index 0 and 1.
        Select(w, 2, 2);
        Click(w, "批量仓库合计上下限(&A)");
        Click(w, "批量单个仓库上下限(&W)");
        EXPECT_EQ(boxes.shown.value(0).text, S("请先按住SHIFT键，用鼠标选择多行商品后再进行此项操作。"));
        EXPECT_EQ(boxes.shown.value(1).text, S("请先按住Shift键，然后用鼠标选择多行商品后再进行此项操作。"));
        DialogScript script;
        script.Then(Type({ "12", "3" }));
        Select(w, 1, 3);
        Click(w, "批量仓库合计上下限(&A)");
        EXPECT_EQ(limits(), QStringLiteral("12.0/3.0 12.0/3.0 12.0/3.0"));
        EXPECT_EQ(At(w, "库存下限", 3), QStringLiteral("3"));
    }
    {   // Per store: an unknown store is refused and nothing is sent.
        boxes.shown.clear();
        // The per-store limits are zeroed. The first attempt names a store that does not exist and
        // must send nothing. The second names 分店.
        Exec(QStringLiteral("update storegoods set uplimit=0, downlimit=0"));
        DialogScript script;
        script.Then(Type({ S("无此店"), "9", "1" })).Then(Type({ S("分店"), "9", "1" }));
        Select(w, 1, 2);
        Click(w, "批量单个仓库上下限(&W)");
        EXPECT_EQ(boxes.shown.value(0).text, S("请选择分店仓库。"));
        EXPECT_EQ(Column(QStringLiteral("select sum(uplimit) from storegoods")).toDouble(), 0);
        Click(w, "批量单个仓库上下限(&W)");
        EXPECT_EQ(boxes.shown.value(1).text, S("单个仓库上下限批量设置完毕。"));
        // Of goods 1 and 2, only goods 2 has a row in 分店, storegoods 3, so it alone gets the upper
        // limit 9.
        EXPECT_EQ(Column(QStringLiteral("select group_concat(id||':'||uplimit) from storegoods where uplimit<>0")), QStringLiteral("3:9.0"));
    }
    {   // The per-store detail: its key and where part, rerun in general modes only.
        w.StringGrid1->SetRow(2);
        // The hook changes goods 2's limit while the detail is open. The 77 shown afterwards
        // proves the report reran, and row 2 stays current.
        whileDetailOpen = [this] { Exec(QStringLiteral("update goods set uplimit=77 where id=2")); };
        Click(w, "每个仓库上下限(&M)");
        ASSERT_EQ(details.size(), 1);
        EXPECT_EQ(details.first().value(QStringLiteral("DetailName")), S("单仓库上下限设置"));
        EXPECT_EQ(details.first().value(QStringLiteral("DetailKey")), QStringLiteral("2"));
        EXPECT_EQ(details.first().value(QStringLiteral("ParentWhere")), QStringLiteral("where storeid=store.id and goodsid=2"));
        EXPECT_EQ(At(w, "库存上限", 2), QStringLiteral("77")) << "rerun after the detail";
        EXPECT_EQ(w.StringGrid1->Row(), 2);
    }
    w.close();
}

// The orders drafted from the order statistics are priced at the agreed
// price the grid shows, not at the goods' wholesale price: once converted
// and audited the supplier is owed what was agreed.
TEST_F(GoodsStockActions, OrdersDraftedFromTheStatisticsKeepTheAgreedPrice)
{
    Captured boxes;
    // A wholesale price of 20 that the drafts must not use in place of the agreed 9.
    Exec(QStringLiteral("update goods set price2=20 where id=1"));
    Exec(QStringLiteral("insert into customer (id, number, name, class, yfmoney, ysmoney) values "
                        "(5, 'S005', '甲供货商', '/供货商', 0, 0), (6, 'C006', '乙批发', '/批发客户', 0, 0)"));
    const struct {
        const char* report;
        const char* type;
        qint64 customer;
        const char* action;
    } sides[] = { { "进货订单统计", "进货订单", 5, "生成进货订单(&M)" }, { "销售订单统计", "销售订单", 6, "生成销售订单(&M)" } };
    QList<qint64> drafts;
    for (const auto& side : sides) {
        SCOPED_TRACE(side.report);
        // An audited order of 20 at 9 for each side's customer. The systemset counters are then
        // set to the tables' maximum ids.
        const qint64 order = Insert("maincheck", { { "djtype", S(side.type) }, { "rq", QStringLiteral("2024-03-01") },
                                                   { "ifcheck", QStringLiteral("true") }, { "ifrollback", QStringLiteral("false") },
                                                   { "customerid", side.customer }, { "jhstoreid", 1 }, { "chstoreid", 1 },
                                                   { "number", QStringLiteral("D%1").arg(side.customer) } });
        Insert("detailcheck", { { "checkid", order }, { "goodsid", 1 }, { "number", 20 }, { "price", 9 }, { "je", 180 }, { "zk", 1 } });
        for (const char* table : { "maincheck", "detailcheck" })
            Exec(QStringLiteral("update systemset set f_value=(select max(id) from %1) where mkey='标识' and name='%1'").arg(QLatin1String(table)));
        TFquery w;
        w.ReportName = S(side.report);
        w.show();
        w.SpeedButton1Click();
        ASSERT_EQ(At(w, "价格", 1), QStringLiteral("9"));
        documents.clear();
        Click(w, side.action);
        ASSERT_EQ(documents.size(), 1);
        // The draft's id comes from the recorded document open. Its one line must carry goods 1,
        // 20 units, at 9.
        const QString draft = documents.first().value(QStringLiteral("DocId"));
        EXPECT_EQ(Column(QStringLiteral("select group_concat(goodsid||':'||sfnumber||'@'||price) from detailcheck where checkid=") + draft),
                  QStringLiteral("1:20.0@9.0"));
        drafts << draft.toLongLong();
        w.close();
    }
    // The purchase order completed, converted and audited.
    Exec(QStringLiteral("update maincheck set jhstoreid=1 where id=%1").arg(drafts.first()));
    // The purchase order is converted into a purchase, whose amount is set to its lines' sum with
    // nothing paid.
    const QString bought = m_module->Call(QStringLiteral("makejhd_checkinfo"), { QString::number(drafts.first()) });
    ASSERT_NE(bought, QStringLiteral("false"));
    Exec(QStringLiteral("update maincheck set cjmoney=(select sum(je) from detailcheck where checkid=%1), sfmoney=0 where id=%1").arg(bought));
    EXPECT_EQ(Column(QStringLiteral("select cjmoney from maincheck where id=") + bought).toDouble(), 180);
    const auto stock = [this] { return Column(QStringLiteral("select total(kcmoney) from storegoods")).toDouble(); };
    const auto stockSubject = [this] { return Column(QStringLiteral("select total(ljmoney) from subject where name='库存商品'")).toDouble(); };
    const auto payableSubject = [this] { return Column(QStringLiteral("select total(ljmoney) from subject where name='应付款'")).toDouble(); };
    const double stockBefore = stock(), stockSubjectBefore = stockSubject(), payableBefore = payableSubject();
    // Audited, the supplier's payable, the stock money, the stock subject and the payable subject
    // each rise by 20 × 9 = 180.
    ASSERT_EQ(m_module->Call(QStringLiteral("shcheck"), { S("进货单"), bought, S("审核"), QString() }), QStringLiteral("true"));
    EXPECT_EQ(Column(QStringLiteral("select yfmoney from customer where id=5")).toDouble(), 180);
    EXPECT_EQ(JournalFaults(), QStringList());
    EXPECT_DOUBLE_EQ(stock() - stockBefore, 180);
    EXPECT_DOUBLE_EQ(stockSubject() - stockSubjectBefore, 180);
    EXPECT_DOUBLE_EQ(payableSubject() - payableBefore, 180);
}

// The lower alarm never proposes a quantity below nothing, and the purchase
// drafted from it buys nothing for a row whose upper limit stands below the
// lower one.
TEST_F(GoodsStockActions, ALowerLimitStaysAtOrBelowTheUpperAndNoAlarmProposesLessThanNothing)
{
    Captured boxes;
    // Limits stored that way before: upper 0, lower 40, 10 in stock.
    boxes.shown.clear();
    // Row 1 has upper 0 below lower 40 with 10 in stock, so the quantity needed is 0 rather than
    // negative. Row 2 needs 30 − 20 = 10.
    Exec(QStringLiteral("update storegoods set uplimit=0, downlimit=40 where id=1"));
    Exec(QStringLiteral("update storegoods set uplimit=30, downlimit=25 where id=2"));
    TFquery w;
    w.ReportName = S("库存下限报警");
    w.show();
    w.EditAfterLabel(S("分店仓库"))->setText(S("总店"));
    w.SpeedButton1Click();
    ASSERT_EQ(At(w, "商品全名", 1), S("镜架A"));
    EXPECT_EQ(At(w, "需补数量", 1), QStringLiteral("0"));
    EXPECT_EQ(At(w, "商品全名", 2), S("镜片B"));
    EXPECT_EQ(At(w, "需补数量", 2), QStringLiteral("10"));
    Click(w, "生成进货单(&M)");
    // The drafted purchase has no line of zero or fewer units.
    EXPECT_EQ(Column(QStringLiteral("select count(*) from detailcheck, maincheck "
                                    "where detailcheck.checkid=maincheck.id and djtype='进货单' and detailcheck.number<=0")).toInt(), 0);
    EXPECT_EQ(JournalFaults(), QStringList());
    w.close();
}

// Every price basis of 库存查询 prices a row from the goods' stored price,
// the amount rounded to the cent once, and shows the same after 查询.
TEST_F(GoodsStockActions, StockPriceBasesPriceFromTheStoredPriceRoundedOnce)
{
    Captured boxes;
    // The amount is priced from the stored prices and rounded once. 6.666 × 3 = 19.998 gives 20,
    // where 6.67 × 3 would give 20.01. 12.345 × 3 = 37.035 gives 37.04, where 12.35 × 3 would give
    // 37.05.
    Exec(QStringLiteral("update goods set jhprice=6.666, lsprice=12.345 where id=1"));
    Exec(QStringLiteral("update storegoods set kcnumber=3 where id=1"));
    TFquery w;
    w.ReportName = S("库存查询");
    w.CanSeeCost = true;
    w.show();
    w.SpeedButton1Click();
    ASSERT_EQ(At(w, "商品全名", 1), S("镜架A"));
    const struct {
        const char* radio;
        const char* caption;
        const char* amount;
    } bases[] = { { "r2", "进货价", "20" }, { "r3", "零售价", "37.04" } };
    for (const auto& b : bases) {
        SCOPED_TRACE(b.caption);
        DialogScript script;
        script.Then([&](TFdialog& d) {
            d.Find<QRadioButton>(QString::fromLatin1(b.radio))->setChecked(true);
            d.AcceptDialog();
        });
        Click(w, "价格方式(&J)");
        EXPECT_EQ(At(w, "库存金额", 1), QString::fromLatin1(b.amount));
        w.SpeedButton1Click();
        EXPECT_EQ(At(w, "库存金额", 1), QString::fromLatin1(b.amount)) << "the same after 查询";
    }
    w.close();
}

namespace {

// The staged readtemp while a detail is open, rows as "a|b|c".
QStringList StagedRows()
{
    QStringList rows;
    QSqlQuery q(LocalStageDb());
    if (q.exec(QStringLiteral("select * from temp.readtemp")))
        while (q.next()) {
            QStringList cells;
            for (int c = 0; c < q.record().count(); ++c)
                cells << (q.value(c).isNull() ? QString() : q.value(c).toString());
            rows << cells.join(QLatin1Char('|'));
        }
    return rows;
}

} // namespace

TEST_F(GoodsStockActions, GoodsDistributionStagesEveryStoreAndTheTotal)
{
    Captured boxes;
    // A third store holds 镜片B with 0 units and 10 in money. Goods 3 has no storegoods row.
    Exec(QStringLiteral("insert into store (id, number, name) values (3, '03', '三店')"));
    Exec(QStringLiteral("update storegoods set kcnumber=3, kcmoney=10 where id=3"));
    Exec(QStringLiteral("insert into storegoods (id, storeid, goodsid, kcnumber, kcmoney) values (4, 3, 2, 0, 10)"));
    Exec(QStringLiteral("insert into goods (id, number, name, unit, class) values (3, 'G003', '无库存', '副', '/镜架')"));
    QStringList staged;
    whileDetailOpen = [&] { staged = StagedRows(); };
    TFquery w;
    w.ReportName = S("库存查询");
    w.show();
    w.SpeedButton1Click();
    ASSERT_EQ(At(w, "商品全名", 2), S("镜片B"));
    w.StringGrid1->SetRow(2);
    Click(w, "商品分布(&F)");
    ASSERT_EQ(details.size(), 1);
    EXPECT_EQ(details.first().value(QStringLiteral("DetailName")), S("商品分布查询"));
    EXPECT_EQ(details.first().value(QStringLiteral("DetailPriceMode")), S("成本均价"));
    EXPECT_EQ(details.first().value(QStringLiteral("ParentWhere")), QString());
    // 3 at 10 is 3.33 (cut); a store with nothing in stock has no average;
    // the total averages the sums: 420 / 23 = 18.26.
    EXPECT_EQ(staged, QStringList({ S("2|总店|20|20|400"), S("2|分店|3|3.33|10"), S("2|三店|0||10"), S("2|全部仓库合计：|23|18.26|420") }));
    // The goods name and the price basis are copied into the detail's conditions.
    EXPECT_EQ(LocalOne(QStringLiteral("select content from readset where rname='商品分布查询' and cfname='商品全名'")), S("镜片B"));
    EXPECT_EQ(LocalOne(QStringLiteral("select content from readset where rname='商品分布查询' and cfname='价格方式'")), S("成本均价"));
    EXPECT_TRUE(StagedRows().isEmpty()) << "dropped when the detail closed";

    // A goods item without stock rows: the total alone, id 0.
    staged.clear();
    w.EditAfterLabel(S("商品全名"))->setText(S("无库存"));
    // The key cell is set to 3 so the action works on goods 3, which has no stock rows.
    w.Grid().SetCell(0, 1, QStringLiteral("3"));
    w.StringGrid1->SetRow(1);
    ReportActions::Run(QStringLiteral("ShowGoodsDistribution"), w);
    EXPECT_EQ(staged, QStringList({ S("0|全部仓库合计：|0||0") }));
    w.close();
}

TEST_F(GoodsStockActions, EquityRunsThroughTheMonthsInCalendarOrder)
{
    Captured boxes;
    Exec(QStringLiteral("update subject set qcmoney=0, bymoney=0, ljmoney=0"));
    // Capital opens at 100. Cash gets 30 this month and 500 in total.
    Exec(QStringLiteral("update subject set qcmoney=100 where name='期初资本'"));
    Exec(QStringLiteral("update subject set bymoney=30, ljmoney=500 where class like '%/资产类%' and name='现金'"));
    // Names that sort the other way round from the calendar.
    Exec(QStringLiteral("insert into monthtable (id, yf, qsdate) values (11, '一月', '2024-01-01'), (12, '十二月', '2023-12-01')"));
    const qint64 capital = One(QStringLiteral("select id from subject where name='期初资本'")).toLongLong();
    Exec(QStringLiteral("insert into submonth (monthid, subjectid, bymoney) values (12, %1, 20), (11, %1, -5)").arg(capital));
    QStringList staged;
    whileDetailOpen = [&] { staged = StagedRows(); };
    TFquery w;
    w.ReportName = S("资产负债表(平衡表)查询");
    ReportActions::Run(QStringLiteral("CompareEquityMonthly"), w);
    ASSERT_EQ(details.size(), 1);
    EXPECT_EQ(details.first().value(QStringLiteral("DetailName")), S("资产负债表(平衡表)每月比较查询"));
    // Capital runs 100, then +20 = 120, then −5 = 115. The last row carries 30 and 500.
    EXPECT_EQ(staged, QStringList({ S("|期初||100"), S("|十二月|20|120"), S("|一月|-5|115"), S("|本月|30|500") }));
    EXPECT_EQ(LocalOne(QStringLiteral("select content from readset where rname='资产负债表(平衡表)每月比较查询' and cfname='科目类别'")),
              S("/所有者权益类"));
    // Other reports do nothing.
    w.ReportName = S("经营情况查询");
    // A different report name opens no detail, so the count stays at 1.
    ReportActions::Run(QStringLiteral("CompareEquityMonthly"), w);
    EXPECT_EQ(details.size(), 1);
}

TEST_F(GoodsStockActions, PurchaseChannelsHandDownTheJoinsAndRenameTheClassConditions)
{
    TFquery w;
    w.ReportName = S("进货查询");
    w.QueryMode = S("常用一般查询");
    // One hand-filled row for goods 2. Its class cell, 单光, is used in the by-class part.
    FillGrid(w, { "", S("行号"), S("商品全名"), S("商品类别") }, { { "2", "1", S("镜片B"), S("单光") } });
    w.LastWhere = QStringLiteral("select goods.id from maincheck left join customer on customer.id=maincheck.customerid right join detailcheck on "
                                 "detailcheck.checkid=maincheck.id,goods where detailcheck.goodsid=goods.id");
    ReportActions::Run(QStringLiteral("ShowPurchaseChannels"), w);
    ASSERT_EQ(details.size(), 1);
    // The select prefix is dropped, the right join becomes a left join, and goods.id=2 from the
    // row's key is appended.
    EXPECT_EQ(details.first().value(QStringLiteral("ParentWhere")),
              QStringLiteral("left join customer on customer.id=maincheck.customerid left join detailcheck on "
                             "detailcheck.checkid=maincheck.id,goods where detailcheck.goodsid=goods.id and goods.id=2"));
    EXPECT_EQ(LocalOne(QStringLiteral("select content from readset where rname='进货渠道查询' and cfname='商品全名'")), S("镜片B"));

    // By class: the class path from the tree, the caption back to 商品类别.
    w.QueryMode = S("常用按类查询");
    w.LastWhere = QStringLiteral("select goods.id from goods,maincheck,detailcheck where detailcheck.goodsid=goods.id");
    ReportActions::Run(QStringLiteral("ShowPurchaseChannels"), w);
    ASSERT_EQ(details.size(), 2);
    EXPECT_TRUE(details.last().value(QStringLiteral("ParentWhere")).contains(QStringLiteral("goods.class")))
        << details.last().value(QStringLiteral("ParentWhere")).toStdString();
    // By class, the detail filters on goods.class, and the condition gets the row's class with a
    // leading '/'.
    EXPECT_EQ(LocalOne(QStringLiteral("select content from readset where rname='进货渠道查询' and cfname='商品类别'")), S("/单光"));
}

TEST_F(GoodsStockActions, ServerDocumentsAskFirstAndHandleTheAnswer)
{
    Captured boxes;
    Exec(QStringLiteral("insert into customer (id, number, name, class) values (2, 'C002', '第二客户', '/零售客户')"));
    TFquery w;
    w.ReportName = S("库存查询");
    w.show();
    // Nothing before a query has run.
    ReportActions::Run(QStringLiteral("MakeReturnFromQuery"), w);
    EXPECT_TRUE(questions.isEmpty());
    w.SpeedButton1Click();
    const auto drafts = [this] { return One(QStringLiteral("select count(*) from maincheck")).toInt(); };
    const int before = drafts();
    // With No as the answer, the question is asked but no draft is made. With Yes, the message is
    // shown and drafts are added.
    answerYes = false;
    Click(w, "生成退货单(&M)");
    EXPECT_EQ(questions.value(0), S("系统将根据所查商品的库存数量自动生成进货退货单。请确认是否让系统自动生成进货退货单？"));
    EXPECT_EQ(drafts(), before) << "No sends nothing";
    answerYes = true;
    Click(w, "生成退货单(&M)");
    EXPECT_EQ(boxes.shown.value(0).text, S("系统自动生成的进货退货单已放入业务草稿中。"));
    EXPECT_GT(drafts(), before);
    w.close();

    // A sales order over two customers: the first one's rows, opened at once.
    TFquery orders;
    orders.ReportName = S("销售订单统计");
    // Three literal rows over customers 1 and 2. Only customer 1's two lines go into the order,
    // which opens for a change at once.
    orders.ClientDataSet1.CommandText = QStringLiteral(
        "select 1 as customerid, 1 as goodsid, 2 as wghsl, 150 as price2 union all select 1, 2, 1, 80 union all select 2, 1, 5, 150");
    questions.clear();
    ReportActions::Run(QStringLiteral("MakeSalesOrderFromQuery"), orders);
    EXPECT_EQ(questions.value(0), S("系统将根据未给货数量生成销售订单。请确认是否让系统自动生成销售订单？"));
    ASSERT_EQ(documents.size(), 1);
    const QString id = documents.first().value(QStringLiteral("DocId"));
    EXPECT_EQ(documents.first().value(QStringLiteral("DocEntryName")), S("销售订单录入"));
    EXPECT_EQ(documents.first().value(QStringLiteral("DocAction")), S("修改"));
    EXPECT_EQ(One(QStringLiteral("select customerid||'/'||djtype from maincheck where id=") + id).toString(), S("1/销售订单"));
    EXPECT_EQ(One(QStringLiteral("select count(*) from detailcheck where checkid=") + id).toInt(), 2);

    // A receipt needs a selected document.
    TFquery due;
    due.ReportName = S("应收单据查询");
    questions.clear();
    // The due-documents report has no selected row, so no question is asked.
    ReportActions::Run(QStringLiteral("MakeReceiptFromDocument"), due);
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(GoodsStockActions, PaymentReturnDetailNarrowsToTheRowAndStopsOnAnEmptyCell)
{
    TFquery w;
    w.ReportName = S("职员回款统计");
    w.QueryMode = S("常用一般查询");
    w.LastWhere = QStringLiteral("select employee.id from maincheck,employee where maincheck.agentid=employee.id and maincheck.rq>='2024-01-01'");
    FillGrid(w, { "", S("行号"), S("职员名称"), S("分店仓库") }, { { "4", "1", S("张三"), S("总店") }, { "5", "2", S("李四"), "" } });
    ReportActions::Run(QStringLiteral("ShowPaymentReturnDetail"), w);
    ASSERT_EQ(details.size(), 1);
    EXPECT_EQ(details.first().value(QStringLiteral("DetailName")), S("职员回款详情"));
    // The select prefix is dropped, and the paid-money filter, the customer join and employee.id=4
    // from row 1's key are appended.
    EXPECT_EQ(details.first().value(QStringLiteral("ParentWhere")),
              QStringLiteral("where maincheck.agentid=employee.id and maincheck.rq>='2024-01-01' and maincheck.sfmoney>0 "
                             "and maincheck.customerid=customer.id and employee.id=4"));
    EXPECT_EQ(LocalOne(QStringLiteral("select content from readset where rname='职员回款详情' and cfname='职员名称'")), S("张三"));
    // An empty cell under a condition's caption opens nothing; what was
    // copied before it stays.
    w.StringGrid1->SetRow(2);
    ReportActions::Run(QStringLiteral("ShowPaymentReturnDetail"), w);
    EXPECT_EQ(details.size(), 1);
    // A by-class result opens nothing.
    w.QueryMode = S("常用按类查询");
    w.StringGrid1->SetRow(1);
    ReportActions::Run(QStringLiteral("ShowPaymentReturnDetail"), w);
    EXPECT_EQ(details.size(), 1);
}

TEST_F(GoodsStockActions, EachServerDocumentAsksItsQuestionAndNoSendsNothing)
{
    Captured boxes;
    // Every question is answered No.
    answerYes = false;
    const struct {
        const char* handler;
        const char* report;
        const char* question;
    } cases[] = {
        { "MakePurchaseFromQuery", "库存下限报警", "系统将根据库存下限报警的商品及商品的类别自动生成进货单。请确认是否让系统自动生成进货单？" },
        { "MakePurchaseFromQuery", "商品销售查询", "系统将根据商品的销售数量自动生成进货单。请确认是否让系统自动生成进货单？" },
        { "MakeTransferFromQuery", "库存下限报警", "系统将根据库存下限报警的商品自动生成同价调拨单。请确认是否让系统自动生成同价调拨单？" },
        { "MakeTransferFromQuery", "库存上限报警", "系统将根据库存上限报警的商品自动生成同价调拨单。请确认是否让系统自动生成同价调拨单？" },
        { "MakeTransferFromQuery", "商品销售查询", "系统将根据商品的销售数量自动生成同价调拨单。请确认是否让系统自动生成同价调拨单？" },
        { "MakeTransferFromQuery", "库存查询", "系统将根据商品的库存数量自动生成同价调拨单。请确认是否让系统自动生成同价调拨单？" },
        { "MakeReturnFromQuery", "库存查询", "系统将根据所查商品的库存数量自动生成进货退货单。请确认是否让系统自动生成进货退货单？" },
        { "MakePriceAdjustFromQuery", "成本异常报警", "系统将用成本异常报警的商品自动生成商品调价单，请确认是否让系统自动生成商品调价单？" },
        { "MakeSalesOrderFromQuery", "销售订单统计", "系统将根据未给货数量生成销售订单。请确认是否让系统自动生成销售订单？" },
        { "MakePurchaseOrderFromQuery", "进货订单统计", "系统将根据未到货数量生成进货订单。请确认是否让系统自动生成进货订单？" },
        { "MakeReceiptFromDocument", "应收单据查询", "请确认是否让系统根据当前选中的应收单据自动生成相应的收款单？" },
        { "MakePaymentFromDocument", "应付单据查询", "请确认是否让系统根据当前选中的应付单据自动生成相应的付款单？" },
    };
    const int before = One(QStringLiteral("select count(*) from maincheck")).toInt();
    for (const auto& c : cases) {
        TFquery w;
        w.ReportName = S(c.report);
        // Each window gets a query text and a one-row grid, so the handler gets past its check for
        // listed rows and asks its question.
        w.ClientDataSet1.CommandText = QStringLiteral("select 1 as id");
        FillGrid(w, { "", S("行号") }, { { "1", "1" } });
        questions.clear();
        ReportActions::Run(QString::fromLatin1(c.handler), w);
        EXPECT_EQ(questions, QStringList { S(c.question) }) << c.handler << " " << c.report;
    }
    // After all the No answers, no maincheck row, box or document window may appear.
    EXPECT_EQ(One(QStringLiteral("select count(*) from maincheck")).toInt(), before);
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_TRUE(documents.isEmpty());
}
