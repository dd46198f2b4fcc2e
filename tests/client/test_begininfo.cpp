// The opening-balances window against a real server, the dialogs scripted:
// the list of each mode, the store choice and the operator's store scope,
// every mode's edit with the text sent to writebegininfo and what the
// server then holds, the batch, the scan loop, the lens entry, the borrowed
// rows' delete, the print, the widths written back, and two pictures.
#include "browser/Ubegininfo.h"
#include "dialogscript.h"
#include "documentfixture.h"
#include "localrows.h"
#include "pickers/Ujpchoose.h"
#include "pickers/pickerlinks.h"
#include "printing/printlayout.h"
#include "shell/openers.h"
#include "registry/registry.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QToolButton>

namespace {

// Every literal in the file, whether a Chinese caption or SQL, goes through this so its bytes are
// read as UTF-8.
QString S(const char* text) { return QString::fromUtf8(text); }

// ---------------------------------------------------------------- plain logic

TEST(OpeningLogic, NumbersCaptionsAndScope)
{
    using namespace Opening;
    // 10/3 = 3.3333… is cut to two places, giving 3.33.
    EXPECT_EQ(RoundCents(10.0 / 3), 3.33);
    // 0.125 is a tie between 0.12 and 0.13, and it goes to 0.12 because that neighbour ends in an
    // even digit.
    EXPECT_EQ(RoundCents(0.125), 0.12); // half to even
    // Paired with the case above, this shows the tie rule: 0.135 goes up to 0.14, the even
    // neighbour, rather than down.
    EXPECT_EQ(RoundCents(0.135), 0.14);
    // The first fill keeps the full quotient, here 15 significant digits. The later fill shows it
    // rounded to cents.
    EXPECT_EQ(CostText(10, 3, Fill::First), S("3.33333333333333"));
    EXPECT_EQ(CostText(10, 3, Fill::Later), S("3.33"));
    // A zero quantity gives "0" instead of dividing by zero.
    EXPECT_EQ(CostText(10, 0, Fill::Later), S("0"));
    // With the flag set, the first fill and a store change both round 12.345 to cents. A later
    // fill keeps the raw value.
    EXPECT_EQ(FieldText(12.345, true, Fill::First), S("12.34"));
    EXPECT_EQ(FieldText(12.345, true, Fill::StoreChange), S("12.34"));
    EXPECT_EQ(FieldText(12.345, true, Fill::Later), S("12.345"));
    // A null store name gives the all-stores caption, which a shop without stores shows later on.
    EXPECT_EQ(StockCaption(QString()), S("期初库存商品   →   【全部仓库】"));
    EXPECT_EQ(ModeCaption(kCash), S("现金银行期初"));
    EXPECT_EQ(PrintName(kStock), S("期初库存商品打印"));
    const QList<QPair<QString, QString>> stores = { { S("1"), S("总店") }, { S("2"), S("分店") }, { S("3"), S("Shop") } };
    // An empty store list gives no scope at all, so the operator is not restricted.
    EXPECT_EQ(StoreScope(QString(), stores), QString());
    // Names are split on '|' and matched against the store names without regard to case, so "shop"
    // finds "Shop". "没有" matches nothing and is dropped. The matched ids are joined with "or"
    // behind a leading space.
    EXPECT_EQ(StoreScope(S("分店|shop|没有"), stores), S(" (storeid=2 or storeid=3)"));
    // A list that names no known store becomes " (1=0)", a condition no row meets, so the operator
    // sees nothing rather than everything.
    EXPECT_EQ(StoreScope(S("没有"), stores), S(" (1=0)"));
    // The single quote in the name is doubled so it stays inside the SQL string literal.
    EXPECT_EQ(UserSql(S("O'Neil")), S("select * from userinfo where name='O''Neil'"));
    // The scope's leading space is what separates it from "where".
    EXPECT_EQ(WithScope(S("select 1 from t"), S(" (1=0)")), S("select 1 from t where (1=0)"));
    // In price mode the typed 5 is the quantity and 2 the cost, so the amount is 5 × 2 = 10.
    const StockFinish price = FinishStock(true, 5, 2, false);
    EXPECT_EQ(price.quantity + "|" + price.cost + "|" + price.amount, S("5|2|10"));
    // In amount mode the typed 10 is the amount, so the cost is 10 / 3, rounded to 3.33.
    const StockFinish amount = FinishStock(true, 3, 10, true);
    EXPECT_EQ(amount.quantity + "|" + amount.cost + "|" + amount.amount, S("3|3.33|10"));
    // With zero quantity the cost is "0" and not a division by zero.
    EXPECT_EQ(FinishStock(true, 0, 10, true).cost, S("0"));
}

// ---------------------------------------------------------------- the window

class OpeningWindow : public DocumentFixture {
protected:
    void SetUp() override
    {
        // If the base set-up fails, this stops the test before any rows are written.
        ASSERT_NO_FATAL_FAILURE(DocumentFixture::SetUp());
        // The real openers are registered first and then saved, so that tests may replace them and
        // TearDown can put them back.
        RegisterAllWindowOpeners();
        m_chooser = FindWindowOpener(S("TFchoose"));
        m_print = FindWindowOpener(S("TFprintset"));
        m_editor = FindWindowOpener(S("TFwbaseinfo"));
        // Each test starts from the same rows whatever an earlier test left behind.
        for (const char* t : { "store", "goods", "storegoods", "goodsinout", "customer", "userinfo" })
            Exec(S("delete from ") + QLatin1String(t));
        Exec(S("insert into store (id, number, name) values (1, '01', '总店'), (2, '02', '分店')"));
        // Three goods have 镜 in their class and one does not, so a condition on 镜 leaves that one
        // out.
        Exec(S("insert into goods (id, number, name, class) values (1, 'G001', '镜架A', '/镜架'), (2, 'G002', '镜架B', '/镜架'),"
               "(3, 'G003', '镜片C', '/镜片'), (4, 'G004', '护理液D', '/护理液')"));
        // Store 1 has a row for each of the four goods, and only G001 has an opening value (3,
        // 10). Store 2 holds G001 alone, at 7 and 70. Summed over both stores, G001 is 10 and 80.
        Exec(S("insert into storegoods (id, storeid, goodsid, qckcnumber, qckcmoney, kcnumber, kcmoney) values "
               "(11, 1, 1, 3, 10, 3, 10), (12, 1, 2, 0, 0, 0, 0), (13, 1, 3, 0, 0, 0, 0), (14, 1, 4, 0, 0, 0, 0),"
               "(21, 2, 1, 7, 70, 7, 70)"));
        // Subject balances start at zero so the later checks on qcmoney read only what the window
        // booked.
        Exec(S("update subject set qcmoney=0, ljmoney=0"));
        // The refusing trigger that one test creates is removed here so it cannot block the next
        // test's writes.
        Exec(S("drop trigger if exists refuse"));
        // Price mode is the default here. The amount-mode test switches it on for itself.
        Exec(S("update systemset set f_value='false' where mkey='其它配置' and name='期初库存录入时直接录入库存金额'"));
        // One supplier, one wholesale customer and one retail customer, so the debt and spending
        // lists differ.
        Exec(S("insert into customer (id, number, name, class) values (1, 'K01', '明亮供货商', '/供货商'), (2, 'K02', '远景眼镜店', '/批发客户'),"
               "(3, 'K03', '王先生', '/零售客户')"));
    }
    void TearDown() override
    {
        RegisterWindowOpener(S("TFchoose"), m_chooser);
        RegisterWindowOpener(S("TFprintset"), m_print);
        RegisterWindowOpener(S("TFwbaseinfo"), m_editor);
        // Clears the lens runner that the lens test installs, so later tests reach the real
        // dialog.
        SetLensMatrixRunner({});
        DocumentFixture::TearDown();
    }

    // The mode is set before show so the first load sees it. Processing events lets that load
    // finish before the test reads the window.
    static void Open(TFbegininfo& w, const QString& mode)
    {
        w.OpeningMode = mode;
        w.show();
        QCoreApplication::processEvents();
    }
    static QString Cell(TFbegininfo& w, const char* caption, int row) { return w.Cell(S(caption), row); }
    // Joins every matrix column of the row with '|'. That includes the key column (the storegoods
    // or customer id) and the row number, which is why rows read like "11|1|G001…".
    static QString Row(TFbegininfo& w, int row)
    {
        const StringMatrix& m = w.StringGrid1->GridModel()->Matrix();
        QStringList cells;
        for (int c = 0; c < m.ColCount(); ++c)
            cells << m.Cell(c, row);
        return cells.join(QLatin1Char('|'));
    }
    // The texts of the status panels in order, so these are the totals as the user sees them.
    static QStringList Totals(TFbegininfo& w)
    {
        QStringList out;
        for (QLabel* l : w.Panels)
            out << l->text();
        return out;
    }
    // A query dialog accepted with these conditions.
    static DialogScript::Step Conditions(const QStringList& conditions)
    {
        // The query dialog is accepted with the given conditions. An empty list means a query with
        // no condition.
        return [conditions](TFdialog& d) {
            d.Results = conditions;
            d.Accepted = true;
            d.hide();
        };
    }
    // A value dialog: the inputs it was given are recorded, the fields typed, OK.
    DialogScript::Step Type(const QStringList& values)
    {
        // Records the values the dialog was given, then fills edit1, edit2 and so on in order. A
        // null value leaves its field empty. A field that is missing is skipped.
        return [this, values](TFdialog& d) {
            inputs << d.Inputs.join(QLatin1Char('|'));
            for (int i = 0; i < values.size(); ++i)
                if (auto* e = d.Find<QLineEdit>(QStringLiteral("edit%1").arg(i + 1)))
                    e->setText(values[i]);
            d.AcceptDialog();
        };
    }
    // Reads the stored opening quantity and money back. The real columns come out with a decimal
    // point, so a result reads "5.0|10.0".
    QString Stock(int id) { return One(QStringLiteral("select qckcnumber||'|'||qckcmoney from storegoods where id=%1").arg(id)).toString(); }
    void ChooseStore(int id, const char* name)
    {
        // The chooser opener is replaced, so ChooseOpeningStore gets this id and name back without
        // any dialog appearing.
        RegisterWindowOpener(S("TFchoose"), [id, name](WindowFields& f) {
            f.set(S("Picked"), S("true"));
            f.set(S("ResultSet.id"), QString::number(id));
            f.set(S("ResultSet.name"), S(name));
        });
    }
    void SelectRows(TFbegininfo& w, int top, int bottom)
    {
        QAbstractItemModel* model = w.StringGrid1->model();
        // Grid rows count from 1, as the matrix does, while the model counts from 0, hence the
        // minus one. The selection spans every column.
        w.StringGrid1->selectionModel()->select(QItemSelection(model->index(top - 1, 0), model->index(bottom - 1, model->columnCount() - 1)),
                                                QItemSelectionModel::ClearAndSelect);
    }

    // Filled by Type across the whole test, one entry per value dialog, in the order the dialogs
    // opened.
    QStringList inputs;
    WindowOpener m_chooser, m_print, m_editor;
};

TEST_F(OpeningWindow, StockListTheStoreChoiceAndTheFirstQuery)
{
    TFbegininfo w;
    Open(w, Opening::kStock);
    EXPECT_EQ(w.windowTitle(), S("期初库存商品   →   【总店】"));
    EXPECT_EQ(w.StringGrid1->GridModel()->Matrix().RowCount(), 17);
    EXPECT_EQ(Cell(w, "期初数量", 1), QString());
    EXPECT_EQ(Totals(w), (QStringList { S("     合计期初库存数量：0"), S("     合计期初库存金额：0") }));
    QStringList captions;
    // Buttons sit left to right with no gaps: each x is the previous x plus the previous width.
    // For example 5 + 95 = 100, then 100 + 75 = 175, and so on up to 555 + 75 = 630.
    for (QToolButton* b : w.Panel1->findChildren<QToolButton*>())
        captions << b->text() + "/" + QString::number(b->width()) + "/" + QString::number(b->x());
    EXPECT_EQ(captions, (QStringList { S("选择仓库(&C)/95/5"), S("查询(&Q)/75/100"), S("修改期初(&E)/95/175"), S("批量修改(&L)/95/270"),
                                       S("镜片期初(&J)/95/365"), S("条码扫描(&T)/95/460"), S("打印(&P)/75/555"), S("退出(&C)/75/630") }));

    // Before any query a store choice changes only the caption.
    ChooseStore(2, "分店");
    w.ChooseOpeningStore();
    EXPECT_EQ(w.windowTitle(), S("期初库存商品   →   【分店】"));
    EXPECT_EQ(Cell(w, "商品编号", 1), QString());
    // Only the query dialog is scripted, because the store choice is answered by the replaced
    // opener.
    DialogScript script;
    script.Then(Conditions({ S("goods.class like '%镜%'") }));
    w.QueryOpeningRows();
    // Store 2 has only G001 under 镜, and its cost is 70 / 7 = 10. The second row stays empty.
    EXPECT_EQ(Row(w, 1), S("21|1|G001|镜架A|7|10|70"));
    EXPECT_EQ(Row(w, 2), S("||||||"));
    // After it, a store change reloads with the same conditions.
    ChooseStore(1, "总店");
    w.ChooseOpeningStore();
    // G001's cost in store 1 is 10 / 3, shown rounded to 3.33.
    EXPECT_EQ(Row(w, 1), S("11|1|G001|镜架A|3|3.33|10"));
    EXPECT_EQ(Row(w, 2), S("12|2|G002|镜架B|0|0|0"));
    EXPECT_EQ(Row(w, 3), S("13|3|G003|镜片C|0|0|0"));
    EXPECT_EQ(Cell(w, "商品编号", 4), QString()); // 护理液 is not 镜
    EXPECT_EQ(Totals(w), (QStringList { S("     合计期初库存数量：3"), S("     合计期初库存金额：10") }));
    // Neither the store change nor the reload showed any message.
    EXPECT_TRUE(m_captured->shown.isEmpty());
}

TEST_F(OpeningWindow, AShopWithoutStoresListsTheSumsWithoutKeys)
{
    // With no stores left, the window lists sums across all stores, and those rows carry no key.
    Exec(S("delete from store"));
    TFbegininfo w;
    Open(w, Opening::kStock);
    EXPECT_EQ(w.windowTitle(), S("期初库存商品   →   【全部仓库】"));
    DialogScript script;
    script.Then(Conditions({}));
    w.QueryOpeningRows();
    EXPECT_EQ(Row(w, 1), S("|1|G004|护理液D|0|0|0"));
    // G001 summed over both stores: 3 + 7 = 10 and 10 + 70 = 80, so the cost is 80 / 10 = 8.
    EXPECT_EQ(Row(w, 2), S("|2|G001|镜架A|10|8|80"));
    // Cleared so that only the four refusals below are left to compare.
    m_captured->shown.clear();
    w.EditOpeningValue();
    SelectRows(w, 1, 3);
    w.BatchEditOpeningStock();
    w.EnterLensOpeningStock();
    w.ScanOpeningBarcode();
    QStringList shown;
    for (const Shown& m : m_captured->shown)
        shown << m.text;
    const QString noStore = S("现为全部仓库合计值，请先选中某一仓库，再进行修改。");
    // Edit, batch and lens entry share the no-store refusal. Scanning has a text of its own.
    EXPECT_EQ(shown, (QStringList { noStore, noStore, noStore, S("请先选中某一仓库，再进行扫描。") }));
    EXPECT_TRUE(script.modes.size() == 1); // no dialog opened
}

TEST_F(OpeningWindow, StockEditsSendWhatWasTypedAndShowIt)
{
    TFbegininfo w;
    Open(w, Opening::kStock);
    DialogScript script;
    // The dialogs are queued in the order they will open: the query, then one value dialog per
    // edit.
    script.Then(Conditions({})).Then(Type({ S("5"), S("2") })).Then(Type({ QString(), S("4") }));
    w.QueryOpeningRows();
    w.StringGrid1->SetRow(2);
    w.EditOpeningValue(); // price mode: 5|2|false
    // 5 × 2 = 10 is written to the store's row.
    EXPECT_EQ(Stock(12), S("5.0|10.0"));
    EXPECT_EQ(Row(w, 2), S("12|2|G002|镜架B|5|2|10"));
    // After a successful write the cursor steps to the next row.
    EXPECT_EQ(w.StringGrid1->Row(), 3);
    // The next row without a cost proposes the last price; an empty
    // quantity keeps the row's own.
    w.EditOpeningValue(); // |4|false
    // The second dialog is offered the row's own quantity 0 together with the cost 2 just used.
    EXPECT_EQ(inputs, (QStringList { S("0|0|false"), S("0|2|false") }));
    // The cost shows 4, but with the quantity kept at 0 both the amount and the stored values stay
    // 0.
    EXPECT_EQ(Row(w, 3), S("13|3|G003|镜片C|0|4|0"));
    EXPECT_EQ(Stock(13), S("0.0|0.0"));
    // Row 11's 10 plus the 10 just written make 20.
    EXPECT_EQ(Totals(w).value(1), S("     合计期初库存金额：20"));
    // Only the two writes moved the subject: 10 from G002 and 0 from G003. Row 11's 10 came in by
    // SQL and was never booked.
    EXPECT_EQ(One(S("select qcmoney from subject where name='库存商品'")).toDouble(), 0 + 10 + 0);

    // A refused write changes no cell.
    Exec(S("create trigger refuse before update on storegoods begin select raise(abort, 'refused'); end"));
    script.Then(Type({ S("9"), S("9") }));
    w.StringGrid1->SetRow(1);
    w.EditOpeningValue();
    EXPECT_EQ(m_captured->shown.value(0).text, S("操作失败。"));
    EXPECT_EQ(Row(w, 1), S("11|1|G001|镜架A|3|3.33|10"));
    // After a failed write the cursor stays on the row.
    EXPECT_EQ(w.StringGrid1->Row(), 1);
}

TEST_F(OpeningWindow, AmountModeComputesTheCost)
{
    Exec(S("update systemset set f_value='true' where mkey='其它配置' and name='期初库存录入时直接录入库存金额'"));
    TFbegininfo w;
    Open(w, Opening::kStock);
    // The window takes the setting from systemset when it opens.
    EXPECT_EQ(w.DirectAmount, S("true"));
    DialogScript script;
    script.Then(Conditions({})).Then(Type({ S("3"), S("10") })).Then(Type({ S("0"), S("10") }));
    w.QueryOpeningRows();
    w.StringGrid1->SetRow(2);
    w.EditOpeningValue();
    // Typed quantity 3 and amount 10 give a cost of 10 / 3, shown as 3.33.
    EXPECT_EQ(Row(w, 2), S("12|2|G002|镜架B|3|3.33|10"));
    EXPECT_EQ(Stock(12), S("3.0|10.0"));
    // A value on no goods is refused, naming the goods, and the row stays.
    w.EditOpeningValue();
    EXPECT_EQ(Row(w, 3), S("13|3|G003|镜片C|0|0|0"));
    ASSERT_FALSE(m_captured->shown.isEmpty());
    EXPECT_TRUE(m_captured->shown.last().text.contains(S("【镜片C】在"))) << m_captured->shown.last().text.toStdString();
    EXPECT_TRUE(m_captured->shown.last().text.contains(S("库存数量为【0】而库存金额为【10】"))) << m_captured->shown.last().text.toStdString();
    EXPECT_EQ(Stock(13), S("0.0|0.0"));
    // Switched back off, although SetUp also resets it for the next test.
    Exec(S("update systemset set f_value='false' where mkey='其它配置' and name='期初库存录入时直接录入库存金额'"));
}

TEST_F(OpeningWindow, BatchOverASelection)
{
    TFbegininfo w;
    Open(w, Opening::kStock);
    DialogScript script;
    script.Then(Conditions({})).Then(Type({ S("2"), S("6") })).Then(Type({ S("1"), S("1") }));
    w.QueryOpeningRows();
    SelectRows(w, 1, 1);
    m_captured->shown.clear();
    w.BatchEditOpeningStock();
    // A single selected row is refused; the batch needs more than one.
    EXPECT_EQ(m_captured->shown.value(0).text, S("请先按住SHIFT键，用鼠标选择多行商品后再进行此项操作。"));
    SelectRows(w, 1, 3);
    w.BatchEditOpeningStock();
    // The batch dialog is offered the first selected row's quantity and cost.
    EXPECT_EQ(inputs.value(0), S("3|3.33|false"));
    for (int id : { 11, 12, 13 })
        EXPECT_EQ(Stock(id), S("2.0|12.0")) << id;
    EXPECT_EQ(Stock(14), S("0.0|0.0"));
    // After the batch the cursor sits on the row below the selection.
    EXPECT_EQ(w.StringGrid1->Row(), 4);
    // A row without a key ends the batch there.
    SelectRows(w, 4, 6);
    w.BatchEditOpeningStock();
    // Row 4 takes 1 and 1, and rows 5 and 6 are empty, so the batch stops there.
    EXPECT_EQ(Stock(14), S("1.0|1.0"));
    EXPECT_EQ(Row(w, 4), S("14|4|G004|护理液D|1|1|1"));
    // 3 × 2 + 1 = 7 and 3 × 12 + 1 = 37.
    EXPECT_EQ(Totals(w), (QStringList { S("     合计期初库存数量：7"), S("     合计期初库存金额：37") }));
}

TEST_F(OpeningWindow, AScanSeriesEndsWithAnUnknownCode)
{
    TFbegininfo w;
    Open(w, Opening::kStock);
    DialogScript script;
    const auto scan = [](const char* code) {
        return [code](TFdialog& d) {
            d.Find<QLineEdit>(S("edit1"))->setText(S(code));
            d.AcceptDialog();
        };
    };
    // G002's value dialog is cancelled, so nothing is written for it. G003 is typed as 4 and 5.
    // The unknown code, which contains a quote, ends the series.
    script.Then(scan("G002")).Then(DialogScript::Cancel()).Then(scan("G003")).Then(Type({ S("4"), S("5") })).Then(scan("X'9"));
    w.ScanOpeningBarcode();
    // The scan dialog and the value dialog alternate until the unknown code.
    EXPECT_EQ(script.modes, (QStringList { S("期初条码扫描"), S("期初库存商品"), S("期初条码扫描"), S("期初库存商品"), S("期初条码扫描") }));
    EXPECT_EQ(Stock(12), S("0.0|0.0"));
    // 4 × 5 = 20.
    EXPECT_EQ(Stock(13), S("4.0|20.0"));
    EXPECT_EQ(m_captured->shown.value(0).text, S("对不起，此商品不存在。"));
    EXPECT_EQ(Row(w, 1), S("13|1|G003|镜片C|4|5|20")); // the grid as it was
}

TEST_F(OpeningWindow, TheLensMatrixEntersTwoCells)
{
    Exec(S("update goods set pm='超薄', jplx='-/-', qgd='0.00', sgd='0.00' where id=3"));
    Exec(S("update goods set pm='超薄', jplx='-/-', qgd='1.25', sgd='0.50' where id=4"));
    JpRequest seen;
    // The lens dialog is replaced. It records the request and returns two picks, for goods 3 and
    // goods 4.
    SetLensMatrixRunner([&](const JpRequest& r) {
        seen = r;
        JpOutcome out;
        out.accepted = true;
        out.cellValues = { S("0*0=2*0"), S("5*2=3*10") };
        Jp::Pick a, b;
        a.goods = { { S("id"), S("3") } };
        b.goods = { { S("id"), S("4") } };
        b.sphereIndex = 5;
        b.cylinderIndex = 2;
        out.picks = { a, b };
        return out;
    });
    TFbegininfo w;
    Open(w, Opening::kStock);
    w.EnterLensOpeningStock();
    // The request carries the mode and the name of the current store.
    EXPECT_EQ(seen.mode, S("镜片期初"));
    EXPECT_EQ(seen.storeName, S("总店"));
    EXPECT_EQ(Stock(13), S("2.0|0.0"));
    EXPECT_EQ(Stock(14), S("3.0|30.0"));
    // Lens entry writes to the store but does not fill the grid.
    EXPECT_EQ(Row(w, 1), S("||||||"));
}

TEST_F(OpeningWindow, ReceivablesSpendingAndSubjects)
{
    {
        TFbegininfo w;
        Open(w, Opening::kDebts);
        EXPECT_EQ(w.windowTitle(), S("期初应收应付款"));
        DialogScript script;
        script.Then(Conditions({})).Then(Type({ S("100"), S("0") })).Then(Type({ S("50"), S("0") }));
        w.QueryOpeningRows();
        // The supplier starts with no receivable and no payable.
        EXPECT_EQ(Row(w, 1), S("1|1|K01|明亮供货商|/供货商|0|0"));
        w.EditOpeningValue(); // a supplier given a receivable: the payable goes negative
        EXPECT_EQ(Row(w, 1), S("1|1|K01|明亮供货商|/供货商|0|-100"));
        EXPECT_EQ(One(S("select qcyfmoney from customer where id=1")).toDouble(), -100);
        w.EditOpeningValue();
        EXPECT_EQ(Row(w, 2), S("2|2|K02|远景眼镜店|/批发客户|50|0"));
        // Both value dialogs were offered the rows' zero balances.
        EXPECT_EQ(inputs, (QStringList { S("0|0"), S("0|0") }));
        // The payable total carries the supplier's -100.
        EXPECT_EQ(Totals(w), (QStringList { S("     合计期初应收款：50"), S("     合计期初应付款：-100") }));
    }
    {
        TFbegininfo w;
        Open(w, Opening::kSpending);
        DialogScript script;
        // The condition narrows the spending list further, to the name with 王.
        script.Then(Conditions({ S("name like '%王%'") })).Then(Type({ S("880.5"), S("88") }));
        w.QueryOpeningRows();
        EXPECT_EQ(Cell(w, "客户全名", 1), S("王先生"));
        EXPECT_EQ(Cell(w, "客户全名", 2), QString()); // only customers, and the condition
        w.EditOpeningValue();
        // Both typed values are stored: the consumption amount and the points.
        EXPECT_EQ(One(S("select qcxfmoney||'|'||qcjf from customer where id=3")).toString(), S("880.5|88.0"));
        EXPECT_EQ(Totals(w), (QStringList { S("     期初消费金额合计：880.5"), S("     期初消费积分合计：88") }));
    }
    {
        TFbegininfo w;
        Open(w, Opening::kCash);
        EXPECT_EQ(w.windowTitle(), S("现金银行期初"));
        // The cash subjects are listed as soon as the window opens, with no query dialog.
        EXPECT_EQ(Cell(w, "科目全名", 1), S("现金"));
        DialogScript script;
        // The only dialog is the value dialog, because this mode has no query step.
        script.Then(Type({ S("500") }));
        w.EditOpeningValue();
        EXPECT_EQ(Cell(w, "期初金额", 1), S("500"));
        EXPECT_EQ(Totals(w), QStringList { S("     合计期初金额：500") });
        // Assets 现金 500 and 应收款 50, liabilities 应付款 -100.
        EXPECT_EQ(One(S("select qcmoney from subject where name='期初资本'")).toDouble(), 500 + 50 + 100);
    }
}

// The subject modes list the cash, bank, fixed asset and deferred expense
// subjects, never one that only goods or the counterparts move, wherever
// it was filed.
TEST_F(OpeningWindow, SubjectModesOfferNoSubjectOnlyGoodsOrCounterpartsMove)
{
    // Subjects that only goods or counterparts move are filed under the listed classes, to show
    // that the class alone does not let them in.
    Exec(S("update subject set class='/资产类/银行存款合计' where name in ('库存商品', '应付款')"));
    Exec(S("update subject set class='/资产类/固定资产合计' where name in ('借出商品', '应收款')"));
    Exec(S("update subject set class='/资产类/待摊费用合计/商品' where name='借进商品'"));
    // These two are real bank and fixed-asset subjects and must appear.
    Exec(S("insert into subject (id, name, class) values (901, '工商银行', '/资产类/银行存款合计'), (902, '货车', '/资产类/固定资产合计')"));
    const struct {
        QString mode;
        QStringList names;
    } modes[] = {
        { Opening::kCash, { S("现金"), S("工商银行") } },
        { Opening::kAssets, { S("货车") } },
        { Opening::kPrepaid, { S("其它待摊费用") } },
    };
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode.toStdString());
        TFbegininfo w;
        Open(w, m.mode);
        QStringList listed;
        // Row 0 is skipped and empty name cells are ignored, so only listed subjects count.
        for (int r = 1; r < w.StringGrid1->GridModel()->Matrix().RowCount(); ++r)
            if (!Cell(w, "科目全名", r).isEmpty())
                listed << Cell(w, "科目全名", r);
        // Both lists are sorted, so the order of listing does not matter.
        listed.sort();
        QStringList expected = m.names;
        expected.sort();
        EXPECT_EQ(listed, expected);
    }
}

TEST_F(OpeningWindow, BorrowedRowsAndTheirDelete)
{
    // Row 1 has an opening quantity, row 3 a running one, and rows 2 and 4 have neither.
    Exec(S("insert into goodsinout (id, customerid, goodsid, qcjjnumber, qcjjmoney, jjnumber) values "
           "(1, 1, 1, 2, 30, 2), (2, 1, 2, 0, 0, 0), (3, 1, 3, 0, 0, 4), (4, 1, 4, 0, 0, 0)"));
    // With no editor registered, the add button is disabled.
    RegisterWindowOpener(S("TFwbaseinfo"), {});
    TFbegininfo w;
    Open(w, Opening::kBorrowedIn);
    EXPECT_EQ(w.windowTitle(), S("期初借进商品"));
    EXPECT_FALSE(w.Button(S("添加(&I)"))->isEnabled());
    EXPECT_EQ(Row(w, 1), S("4|1|明亮供货商|护理液D|0|0|0"));
    // The price is 30 / 2 = 15.
    EXPECT_EQ(Row(w, 2), S("1|2|明亮供货商|镜架A|2|30|15"));
    EXPECT_EQ(Totals(w), (QStringList { S("     合计期初借进数量：2"), S("     合计期初借进金额：30") }));
    QStringList asked;
    // Every confirmation is answered yes and recorded. The earlier presenter is kept so it can be
    // restored afterwards.
    const QuestionPresenter kept = SetQuestionPresenter([&](const QString& text, const QString&) {
        asked << text;
        return true;
    });
    w.StringGrid1->SetRow(2); // an opening quantity
    w.DeleteBorrowedOpening();
    w.StringGrid1->SetRow(4); // a running quantity
    w.DeleteBorrowedOpening();
    Exec(S("delete from goodsinout where id=4"));
    w.StringGrid1->SetRow(1); // gone meanwhile
    w.DeleteBorrowedOpening();
    w.StringGrid1->SetRow(3);
    w.DeleteBorrowedOpening();
    SetQuestionPresenter(kept);
    // All four deletes asked first, including the refused ones and the one whose row had already
    // gone.
    EXPECT_EQ(asked.size(), 4);
    QStringList shown;
    for (const Shown& s : m_captured->shown)
        shown << s.text;
    EXPECT_EQ(shown, (QStringList { S("此商品的借进数量或借出数量不为零，不能被删除。"), S("此商品的借进数量或借出数量不为零，不能被删除。"),
                                    S("此数据已被删除。") }));
    // Only the two rows with no quantities were removed.
    EXPECT_EQ(One(S("select group_concat(id) from goodsinout")).toString(), S("1,3"));
    // The deleted row is gone from the grid and the rows below have moved up.
    EXPECT_EQ(Row(w, 3), S("3|3|明亮供货商|镜片C|0|0|0"));
    EXPECT_EQ(Cell(w, "商品全名", 4), QString());
}

TEST_F(OpeningWindow, PrintingTwiceKeepsOneItemPerPanelAndColumn)
{
    QList<QStringList> staged;
    QStringList names;
    // Records the print name and table, and copies printtemp while the print window would be open.
    RegisterWindowOpener(S("TFprintset"), [&](WindowFields& f) {
        names << f.value(S("PrintName")) + "/" + f.value(S("PrintTable"));
        staged << LocalRows(m_module->Dbsetdata, S("select * from printtemp"));
    });
    TFbegininfo w;
    Open(w, Opening::kStock);
    // With nothing queried, no print window is opened.
    w.PrintOpeningGrid(); // an empty grid prints nothing
    EXPECT_TRUE(names.isEmpty());
    DialogScript script;
    script.Then(Conditions({}));
    w.QueryOpeningRows();
    w.PrintOpeningGrid();
    w.PrintOpeningGrid();
    EXPECT_EQ(names, (QStringList { S("期初库存商品打印/printtemp"), S("期初库存商品打印/printtemp") }));
    ASSERT_EQ(staged.size(), 2);
    EXPECT_EQ(staged[0].value(0), S("1|G001|镜架A|3|3.33|10"));
    // Four goods rows were staged.
    EXPECT_EQ(staged[0].size(), 4);
    QSqlDatabase db = m_module->Dbsetdata;
    // Even after two prints each panel appears once. The label keeps its leading spaces in
    // idstring, and the value is in content.
    EXPECT_EQ(LocalRows(db, S("select cfname||'='||content||'/'||idstring from printset where pname='期初库存商品打印' and setname='下部' order by ord")),
              (QStringList { S("合计期初库存数量=3/     合计期初库存数量"), S("合计期初库存金额=10/     合计期初库存金额") }));
    EXPECT_EQ(LocalRows(db, S("select efname||'='||cfname from printset where pname='期初库存商品打印' and setname='表格' order by ord")),
              (QStringList { S("AB1=行号"), S("AB2=商品编号"), S("AB3=商品全名"), S("AB4=期初数量"), S("AB5=期初成本价"), S("AB6=期初金额") }));
    EXPECT_EQ(LocalRows(db, S("select cfname||'='||coalesce(content,'') from printset where pname='期初库存商品打印' and setname='表尾' order by ord")),
              (QStringList { S("操作员=超级用户"), S("打印日期="), S("页号=") }));
    // The staging table is dropped once printing is over.
    EXPECT_FALSE(PrintLayout::TableExists(db, S("printtemp")));
}

TEST_F(OpeningWindow, ARestrictedUserSeesOnlyTheStoresOfTheList)
{
    // One name holds a quote. The other's store list names no existing store.
    Exec(S("insert into userinfo (id, name, store) values (7, 'O''Neil', '分店'), (8, '李四', '没有的店')"));
    for (const char* user : { "O'Neil", "李四" }) {
        SCOPED_TRACE(user);
        m_main->OperatorName = S(user);
        TFbegininfo w;
        Open(w, Opening::kStock);
        DialogScript script;
        script.Then(Conditions({}));
        w.QueryOpeningRows(); // 总店 is not in the list
        EXPECT_EQ(Cell(w, "商品编号", 1), QString());
        // Seeing nothing is not an error, so no message is shown.
        EXPECT_TRUE(m_captured->shown.isEmpty());
    }
    m_main->OperatorName = S("O'Neil");
    TFbegininfo w;
    Open(w, Opening::kStock);
    ChooseStore(2, "分店");
    DialogScript script;
    script.Then(Conditions({}));
    // Once the operator picks a store in their list, the query lists its goods.
    w.ChooseOpeningStore();
    w.QueryOpeningRows();
    EXPECT_EQ(Cell(w, "商品编号", 1), S("G001"));
}

TEST_F(OpeningWindow, WidthsWrittenBackOnlyWhenChanged)
{
    QSqlDatabase db = m_module->Dbsetdata;
    const QString sql = S("select width from writeset where wname='期初应收应付款录入' and cfname='客商全名'");
    {
        TFbegininfo w;
        Open(w, Opening::kDebts);
        // The stored width is changed behind the window's back. Because the window changed no
        // width, closing it writes nothing and the 1 survives.
        FormMetadata::RunLocal(db, S("update writeset set width=1 where wname='期初应收应付款录入' and cfname='客商全名'"));
        w.close();
        EXPECT_EQ(LocalRows(db, sql), QStringList { S("1") }); // nothing changed: nothing written
    }
    TFbegininfo w;
    Open(w, Opening::kDebts);
    // A width changed in the window is written back on close.
    w.StringGrid1->setColumnWidth(w.ColumnOf(S("客商全名")), 260);
    w.close();
    EXPECT_EQ(LocalRows(db, sql), QStringList { S("260") });
}

TEST_F(OpeningWindow, PicturesOfTheStockAndTheReceivables)
{
    // Non-zero values so that the pictures show filled rows.
    Exec(S("update storegoods set qckcnumber=12, qckcmoney=1536 where id=12"));
    Exec(S("update customer set qcyfmoney=3200 where id=1"));
    Exec(S("update customer set qcysmoney=860 where id=2"));
    for (const QString& mode : { Opening::kStock, Opening::kDebts }) {
        TFbegininfo w;
        Open(w, mode);
        DialogScript script;
        script.Then(Conditions({}));
        w.QueryOpeningRows();
        QCoreApplication::processEvents();
        const QImage image = w.grab().toImage();
        EXPECT_TRUE(Drawn(image));
        SaveShot(image, mode == Opening::kStock ? S("opening-stock.png") : S("opening-receivables.png"), m_dir.path());
    }
}

} // namespace

namespace {

// The cycle of a set: opening balances entered in the window, a sale
// audited, the month and the year closed over the wire; the new opening
// values are the former balances, the window lists them, and the next
// audit books in the first month the year end opened.
TEST_F(OpeningWindow, TheCycleOfASet)
{
    {
        TFbegininfo w;
        Open(w, Opening::kStock);
        DialogScript script;
        script.Then(Conditions({})).Then(Type({ S("5"), S("2") }));
        w.QueryOpeningRows();
        w.StringGrid1->SetRow(2);
        // The opening edit also sets the running stock, as the check below shows.
        w.EditOpeningValue();
    }
    {
        TFbegininfo w;
        Open(w, Opening::kDebts);
        DialogScript script;
        script.Then(Conditions({})).Then(Type({ S("50"), S("0") }));
        w.QueryOpeningRows();
        w.StringGrid1->SetRow(2);
        w.EditOpeningValue();
    }
    EXPECT_EQ(One(S("select kcnumber||'|'||kcmoney from storegoods where id=12")).toString(), S("5.0|10.0"));
    // Inserts a retail draft and its line, then raises the id counters in systemset to the new
    // maximum ids before auditing.
    const auto sale = [&](int number, const QString& rq) {
        Exec(QStringLiteral("insert into maincheck (id, djtype, number, rq, ifcheck, ifrollback, chstoreid, cjmoney, sfmoney, subjectid, runner) "
                            "values (%1, '零售单', 'N%1', '%2', 'false', 'false', 1, 30, 30, 1, '超级用户')")
                 .arg(number)
                 .arg(rq));
        Exec(QStringLiteral("insert into detailcheck (checkid, goodsid, number, je, price, zk) values (%1, 2, 1, 30, 30, 1)").arg(number));
        for (const char* table : { "maincheck", "detailcheck" })
            Exec(QStringLiteral("update systemset set f_value=(select max(id) from %1) where mkey='标识' and name='%1'").arg(QLatin1String(table)));
        QString reply = m_module->Call(S("shcheck"), { S("零售单"), QString::number(number), S("审核"), QString() });
        if (reply != QLatin1String("true")) // the opening stage asks before the first audit
            reply = m_module->Call(S("shcheck"), { S("零售单"), QString::number(number), S("审核"), S("yes") });
        return reply;
    };
    Exec(S("delete from monthtable"));
    ASSERT_EQ(sale(901, S("2024-03-01")), S("true"));
    // One unit at cost 2 leaves 4 and 8.
    EXPECT_EQ(One(S("select kcnumber||'|'||kcmoney from storegoods where id=12")).toString(), S("4.0|8.0"));
    ASSERT_EQ(m_module->Call(S("yjc"), { S("2024-03") }), S("月结存已完成,从现在开始进入下一个月。"));
    // The year closes on the open month's first day; the new year's first
    // month starts the day after it.
    ASSERT_EQ(m_module->Call(S("setparam"), { S("超级用户|2024-03-02") }), S("deroziv|默认帐套"));
    ASSERT_EQ(m_module->Call(S("njc")), S("年结存完成，现在系统进入期初建帐阶段。"));
    // One month is left, starting the day after the year-end day.
    EXPECT_EQ(One(S("select group_concat(qsdate) from monthtable")).toString(), S("2024-03-03"));
    {
        TFbegininfo w;
        Open(w, Opening::kStock);
        DialogScript script;
        script.Then(Conditions({ S("goods.number='G002'") }));
        w.QueryOpeningRows();
        // The new opening values are the former balances: 4 units, cost 2, amount 8.
        EXPECT_EQ(Row(w, 1), S("12|1|G002|镜架B|4|2|8"));
    }
    {
        TFbegininfo w;
        Open(w, Opening::kDebts);
        DialogScript script;
        script.Then(Conditions({ S("number='K02'") }));
        w.QueryOpeningRows();
        // The receivable entered before the close carries over as the new opening value.
        EXPECT_EQ(Cell(w, "期初应收款", 1), S("50"));
    }
    ASSERT_EQ(sale(902, S("2024-03-03")), S("true"));
    // The audit booked into the month the year end opened, and no month was added.
    EXPECT_EQ(One(S("select group_concat(qsdate) from monthtable")).toString(), S("2024-03-03"));
}

} // namespace

namespace {

// Borrowed rows are entered in the record editor; the list is read again
// after it, the addition leaving out the rows of the other direction.
TEST_F(OpeningWindow, BorrowedRowsComeFromTheRecordEditor)
{
    Exec(S("insert into goodsinout (id, customerid, goodsid, qcjjnumber, qcjjmoney) values (1, 1, 1, 2, 30)"));
    QStringList opened;
    // Records the kind, action and record id of each editor opening. An add inserts a borrowed row
    // and a row lent out to another customer. An edit changes row 1.
    RegisterWindowOpener(S("TFwbaseinfo"), [&](WindowFields& f) {
        opened << f.value(S("EntryKind")) + "/" + f.value(S("EntryAction")) + "/" + f.value(S("RecordId"));
        if (f.value(S("EntryAction")) == S("添加")) {
            Exec(S("insert into goodsinout (id, customerid, goodsid, qcjjnumber, qcjjmoney) values (2, 1, 2, 4, 40)"));
            Exec(S("insert into goodsinout (id, customerid, goodsid, qcjjnumber, qcjcnumber) values (3, 2, 3, 0, 1)"));
        } else {
            Exec(S("update goodsinout set qcjjnumber=3, qcjjmoney=36 where id=1"));
        }
    });
    TFbegininfo w;
    Open(w, Opening::kBorrowedIn);
    ASSERT_TRUE(w.Button(S("添加(&I)"))->isEnabled());
    w.AddBorrowedOpening();
    EXPECT_EQ(Row(w, 1), S("1|1|明亮供货商|镜架A|2|30|15"));
    EXPECT_EQ(Row(w, 2), S("2|2|明亮供货商|镜架B|4|40|10"));
    EXPECT_EQ(Cell(w, "商品全名", 3), QString()); // lent out: not in the borrowed list
    // After the add the cursor is on the second row.
    EXPECT_EQ(w.StringGrid1->Row(), 2);
    w.StringGrid1->SetRow(1);
    w.EditOpeningValue();
    EXPECT_EQ(opened, (QStringList { S("期初借进商品录入/添加/"), S("期初借进商品录入/修改/1") }));
    // 36 / 3 = 12.
    EXPECT_EQ(Row(w, 1), S("1|1|明亮供货商|镜架A|3|36|12"));
    EXPECT_EQ(w.StringGrid1->Row(), 2);
    // 3 + 4 = 7 and 36 + 40 = 76. The row lent out is not counted.
    EXPECT_EQ(Totals(w), (QStringList { S("     合计期初借进数量：7"), S("     合计期初借进金额：76") }));
}

} // namespace
