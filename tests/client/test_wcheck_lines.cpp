// The document window's whole-line actions against a real server: lenses
// entered in a batch through the lens matrix, saved, audited and found in
// stock; a line deleted in place; the row pickers beside the grids.
#include "documentfixture.h"
#include "pickers/Ujpchoose.h"
#include "shell/Umain.h"
#include "shell/openers.h"

#include <QApplication>
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace {

// Fixture for whole-line actions. It records each question the window asks in m_questions and
// answers with whatever m_answer holds at that moment. It reseeds a small shop after the base
// setup, and on teardown it clears the picker, matrix and opener hooks the tests install.
class DocumentLines : public DocumentFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DocumentFixture::SetUp());
        // The lambda reads m_answer on every call rather than copying it, so a test can answer No
        // to one click and Yes to the next by changing the field in between, as the delete test
        // does.
        TFwcheck::SetQuestioner([this](const QString& text, bool) {
            m_questions << text;
            return m_answer;
        });
        // Shop runs after the base SetUp so its deletes and inserts decide the rows every test
        // here starts from.
        Shop();
    }
    void TearDown() override
    {
        // The hooks are reset before the base TearDown because the tests register lambdas
        // capturing their own locals by reference; left registered, those references would outlive
        // the test.
        TFwcheck::SetRecordPicker({});
        SetLensMatrixRunner({});
        RegisterWindowOpener(QStringLiteral("TFwbaseinfo"), {});
        DocumentFixture::TearDown();
    }

    // The goods records as the lens matrix hands them back: every column as text.
    QList<QHash<QString, QString>> GoodsRows(const QString& where)
    {
        // Each row maps every column name to its value as text, the shape a lens matrix outcome is
        // built from.
        QList<QHash<QString, QString>> out;
        QSqlQuery q(m_business);
        // The where text is spliced in as given, and ordering by number makes the lens rows come
        // back as J0102 then J0103.
        EXPECT_TRUE(q.exec(QStringLiteral("select * from goods where ") + where + QStringLiteral(" order by number")));
        while (q.next()) {
            QHash<QString, QString> row;
            for (int i = 0; i < q.record().count(); ++i)
                row.insert(q.record().fieldName(i), q.value(i).isNull() ? QString() : q.value(i).toString());
            out << row;
        }
        return out;
    }

    // A store, a supplier, a frame and two lenses of one product.
    void Shop()
    {
        // The six tables are emptied first so the fixed ids below can be inserted without clashing
        // with rows earlier tests left.
        for (const char* t : { "store", "goods", "storegoods", "maincheck", "detailcheck", "customer" })
            Exec(QStringLiteral("delete from ") + QLatin1String(t));
        Exec(QStringLiteral("insert into store (id, number, name) values (1, '01', '总店')"));
        Exec(QStringLiteral("insert into customer (id, number, name, class) values (7, 'GH000001', '明月光学', '/供货商')"));
        Exec(QStringLiteral("insert into goods (id, number, name, unit, class, jhprice, lsprice, ifdz, jfl) "
                            "values (1, 'G001', '镜架A', '副', '/镜架', 60, 150, '是', 0)"));
        // The two lenses differ only in number, name and the qgd value (1.00 against 1.25); both
        // carry pm '单光', the filter the batch test hands to Jp::PairGoods.
        Exec(QStringLiteral("insert into goods (id, number, name, unit, class, pm, zsl, mcqk, jplx, qgd, sgd, jhprice, lsprice, ifdz, jfl) "
                            "values (2, 'J0102', '单光1.56 +1.00/+0.50', '片', '/镜片', '单光', '1.56', '加硬', '+/+', '1.00', '0.50', 30, 80, '是', 0)"));
        Exec(QStringLiteral("insert into goods (id, number, name, unit, class, pm, zsl, mcqk, jplx, qgd, sgd, jhprice, lsprice, ifdz, jfl) "
                            "values (3, 'J0103', '单光1.56 +1.25/+0.50', '片', '/镜片', '单光', '1.56', '加硬', '+/+', '1.25', '0.50', 30, 80, '是', 0)"));
        // Goods 2 starts at 4 with 120 and goods 3 at 0 with 0; the batch test expects 7 and 2
        // after the audit, and 57 for goods 3, which is 2 × 28.5.
        Exec(QStringLiteral("insert into storegoods (id, storeid, goodsid, kcnumber, kcmoney) values (1, 1, 1, 10, 600)"));
        Exec(QStringLiteral("insert into storegoods (id, storeid, goodsid, kcnumber, kcmoney) values (2, 1, 2, 4, 120)"));
        Exec(QStringLiteral("insert into storegoods (id, storeid, goodsid, kcnumber, kcmoney) values (3, 1, 3, 0, 0)"));
        // Each '标识' value is set at or above the highest id seeded in its table: 3 for store,
        // goods and storegoods, 7 for customer, 0 for the two emptied document tables.
        Exec(QStringLiteral("update systemset set f_value='3' where mkey='标识' and name in ('store','goods','storegoods')"));
        Exec(QStringLiteral("update systemset set f_value='7' where mkey='标识' and name='customer'"));
        Exec(QStringLiteral("update systemset set f_value='0' where mkey='标识' and name in ('maincheck','detailcheck')"));
    }

    // The window of a kind opened for a new document and shown.
    std::unique_ptr<TFwcheck> Open(const QString& entry, bool supermarket = false)
    {
        // The window lives on the heap so a test can hold several and close them in its own order;
        // EXPECT rather than ASSERT because a gtest ASSERT cannot sit in a function that returns a
        // value.
        auto w = std::make_unique<TFwcheck>();
        EXPECT_TRUE(ShowNew(*w, entry, supermarket));
        return w;
    }
    static void Put(QTableWidget* g, int row, int col, const QString& text)
    {
        if (QTableWidgetItem* it = g->item(row - 1, col))
            it->setText(text);
        else
            g->setItem(row - 1, col, new QTableWidgetItem(text));
    }
    // Looks the picker up by object name; a null result means the window built no picker with that
    // number, which the retail test relies on for button 7.
    static QToolButton* RowPicker(TFwcheck& w, int n) { return w.findChild<QToolButton*>(QStringLiteral("mySpeedButton%1").arg(n)); }

    // Yes by default; the delete test sets 0 to refuse once.
    int m_answer = 1;
};

} // namespace

// Batch entry on a purchase document: a frame typed by hand, two lenses added through a stubbed
// lens matrix, then audited and checked in detailcheck and storegoods, then viewed read-only
// through the row pickers.
TEST_F(DocumentLines, LensesEnteredInABatchAreSavedAuditedAndRaiseTheStock)
{
    auto w = Open(QStringLiteral("进货单录入"));
    // On a purchase document button 6 carries the batch caption; on other kinds it is the
    // delete-line button, as the next test shows.
    EXPECT_EQ(w->SpeedButton6->text(), QStringLiteral("批量选择(&B)"));
    ASSERT_TRUE(w->SpeedButton6->isEnabled());
    w->Qmcheck.SetText(QStringLiteral("customerid"), QStringLiteral("7"));
    w->Qmcheck.SetText(QStringLiteral("jhstoreid"), QStringLiteral("1"));
    QTableWidget* grid = w->Grid();
    const int code = Column(*w, QStringLiteral("商品编号")), qty = Column(*w, QStringLiteral("数量")), price = Column(*w, QStringLiteral("价格")),
              amount = Column(*w, QStringLiteral("金额"));
    // A frame on line 1 already.
    grid->setFocus();
    grid->setCurrentCell(0, code);
    Put(grid, 1, code, QStringLiteral("G001"));
    QTest::keyClick(grid, Qt::Key_Return);
    ASSERT_EQ(Cell(grid, 1, 0), QStringLiteral("1"));

    // The matrix: 3 of +1.00/+0.50 at the last purchase price, 2 of
    // +1.25/+0.50 at a typed 28.5.
    JpRequest asked;
    int runs = 0;
    // Stands in for the lens matrix dialog: it counts runs, keeps the request it was given and
    // returns an accepted outcome whose picks come from pairing the two cell values with the '单光'
    // goods rows; the bad cell is not examined.
    SetLensMatrixRunner([&](const JpRequest& request) {
        ++runs;
        asked = request;
        JpOutcome out;
        out.accepted = true;
        out.cellValues = { QStringLiteral("4*2=3"), QStringLiteral("5*2=2*28.5") };
        Jp::Cell bad;
        out.picks = Jp::PairGoods(GoodsRows(QStringLiteral("pm='单光'")), out.cellValues, &bad);
        return out;
    });
    QTest::mouseClick(w->SpeedButton6, Qt::LeftButton);
    // One click runs the matrix exactly once.
    ASSERT_EQ(runs, 1);
    EXPECT_EQ(asked.mode, QStringLiteral("进货"));
    // The request carries the document's header values as name=value strings, with the date and
    // exactly one fdck= and one sfzh= entry.
    EXPECT_TRUE(asked.headerValues.contains(QStringLiteral("rq=2024-03-01"))) << asked.headerValues.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(asked.headerValues.filter(QStringLiteral("fdck=")).size() == 1);
    EXPECT_TRUE(asked.headerValues.filter(QStringLiteral("sfzh=")).size() == 1);
    EXPECT_EQ(Cell(grid, 2, code), QStringLiteral("J0102"));
    EXPECT_EQ(Cell(grid, 2, qty), QStringLiteral("3"));
    EXPECT_EQ(Cell(grid, 2, price), QStringLiteral("30"));
    EXPECT_EQ(Cell(grid, 2, amount), QStringLiteral("90"));
    EXPECT_EQ(Cell(grid, 3, code), QStringLiteral("J0103"));
    EXPECT_EQ(Cell(grid, 3, qty), QStringLiteral("2"));
    EXPECT_EQ(Cell(grid, 3, price), QStringLiteral("28.5"));
    EXPECT_EQ(Cell(grid, 3, amount), QStringLiteral("57"));
    EXPECT_EQ(grid->currentRow(), 1); // back on the first new line
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_EQ(w->TotalLabel(QStringLiteral("hjmoney"))->text(), QStringLiteral("147")); // the frame has no quantity yet

    // Cancelled matrix: no line changes.
    SetLensMatrixRunner([&](const JpRequest&) {
        ++runs;
        return JpOutcome();
    });
    QTest::mouseClick(w->SpeedButton6, Qt::LeftButton);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(Cell(grid, 4, 0), QString());
    EXPECT_EQ(Cell(grid, 2, qty), QStringLiteral("3"));

    // Button 4 saves and audits; processEvents lets the queued work finish before the database is
    // read.
    QTest::mouseClick(w->SpeedButton4, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_captured->shown.isEmpty()) << m_captured->shown.value(0).text.toStdString();
    ASSERT_TRUE(w->DocSaved);
    const QString doc = QString::number(w->DocId);
    EXPECT_EQ(One(QStringLiteral("select ifcheck from maincheck where id=") + doc).toString(), QStringLiteral("true"));
    // Three detail rows: the frame and the two lenses.
    EXPECT_EQ(One(QStringLiteral("select count(*) from detailcheck where checkid=") + doc).toInt(), 3);
    // Goods 2 goes from 4 to 4 + 3 = 7 and goods 3 from 0 to 2, with its money 0 + 57.
    EXPECT_EQ(One(QStringLiteral("select kcnumber from storegoods where goodsid=2 and storeid=1")).toDouble(), 7);
    EXPECT_EQ(One(QStringLiteral("select kcnumber from storegoods where goodsid=3 and storeid=1")).toDouble(), 2);
    EXPECT_EQ(One(QStringLiteral("select kcmoney from storegoods where goodsid=3 and storeid=1")).toDouble(), 57);

    // Viewed: a row picker opens the goods record of its line read-only;
    // beside an empty line nothing opens.
    QList<WindowFields> opened;
    // The opener for TFwbaseinfo is replaced by a recorder, so a click shows what would be opened
    // without opening it.
    RegisterWindowOpener(QStringLiteral("TFwbaseinfo"), [&](WindowFields& fields) { opened << fields; });
    TFwcheck view;
    view.DocEntryName = QStringLiteral("录入");
    view.DocAction = QStringLiteral("查看");
    view.DocId = w->DocId;
    view.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(RowPicker(view, 2));
    QTest::mouseClick(RowPicker(view, 2), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0).value(QStringLiteral("EntryKind")), QStringLiteral("商品录入"));
    EXPECT_EQ(opened.at(0).value(QStringLiteral("EntryAction")), QStringLiteral("查看"));
    // The picker hands on column 0 of its line as RecordId, in view mode.
    EXPECT_EQ(opened.at(0).value(QStringLiteral("RecordId")), Cell(view.Grid(), 2, 0));
    // Clicking a picker also moves the cursor to its line, row index 1.
    EXPECT_EQ(view.Grid()->currentRow(), 1);
    // Picker 5 sits beside an empty line, so the opener is not called again.
    QTest::mouseClick(RowPicker(view, 5), Qt::LeftButton);
    EXPECT_EQ(opened.size(), 1);
}

// Deleting a line asks first, then empties the line's cells but keeps the line in place; totals
// are recomputed at once.
TEST_F(DocumentLines, DeletingALineEmptiesItInPlaceAfterTheQuestion)
{
    // A window never shown has no grid, so N3Click returns before asking anything.
    TFwcheck unshown;
    unshown.N3Click(); // no controls yet: not even the question
    EXPECT_TRUE(m_questions.isEmpty());

    auto w = Open(QStringLiteral("报损单录入"));
    EXPECT_EQ(w->SpeedButton6->text(), QStringLiteral("删除一行(&D)"));
    QTableWidget* grid = w->Grid();
    const int qty = Column(*w, QStringLiteral("数量")), price = Column(*w, QStringLiteral("价格")), amount = Column(*w, QStringLiteral("金额"));
    // Five lines, each quantity 1, with prices and amounts 10 to 50; the amounts add up to 150.
    for (int line = 1; line <= 5; ++line) {
        Put(grid, line, 0, QStringLiteral("1"));
        Put(grid, line, 2, QStringLiteral("G001"));
        Put(grid, line, qty, QStringLiteral("1"));
        Put(grid, line, price, QString::number(line * 10));
        Put(grid, line, amount, QString::number(line * 10));
    }
    grid->setFocus();
    grid->setCurrentCell(2, qty);
    grid->setCurrentCell(2, price); // line 3 recomputed: the totals show
    ASSERT_EQ(w->TotalLabel(QStringLiteral("hjmoney"))->text(), QStringLiteral("150"));

    m_answer = 0;
    QTest::mouseClick(w->SpeedButton6, Qt::LeftButton);
    ASSERT_EQ(m_questions, QStringList { QStringLiteral("当前行被删除后将不可恢复，是否真的删除？") });
    EXPECT_EQ(Cell(grid, 3, 2), QStringLiteral("G001"));

    m_answer = 1;
    QTest::mouseClick(w->SpeedButton6, Qt::LeftButton);
    for (int c = 0; c < grid->columnCount(); ++c)
        EXPECT_EQ(Cell(grid, 3, c), c == 1 ? QStringLiteral("3") : QString()) << c;
    EXPECT_EQ(Cell(grid, 4, price), QStringLiteral("40"));
    EXPECT_EQ(Cell(grid, 5, 2), QStringLiteral("G001"));
    // 150 − 30 = 120 and the quantity total 5 − 1 = 4, shown without waiting for a cursor move.
    EXPECT_EQ(w->TotalLabel(QStringLiteral("hjmoney"))->text(), QStringLiteral("120")); // at once, not when the cursor moves
    EXPECT_EQ(w->TotalLabel(QStringLiteral("hjnumber"))->text(), QStringLiteral("4"));
    // A later cursor move leaves the totals as they are, so the deleted line is not taken off
    // twice.
    grid->setCurrentCell(3, qty);
    EXPECT_EQ(w->TotalLabel(QStringLiteral("hjmoney"))->text(), QStringLiteral("120"));
    EXPECT_EQ(w->TotalLabel(QStringLiteral("hjnumber"))->text(), QStringLiteral("4"));

    // The grid's menu item does the same on its line.
    w->N3->trigger();
    EXPECT_EQ(Cell(grid, 4, 2), QString());
    EXPECT_EQ(Cell(grid, 4, 1), QStringLiteral("4"));

    // Outside a grid there is nothing to delete.
    w->SpeedButton1->setFocus();
    m_questions.clear();
    w->N3Click();
    EXPECT_EQ(m_questions.size(), 1);
    EXPECT_EQ(Cell(grid, 5, 2), QStringLiteral("G001"));
}

// A row picker opens the goods picker for its own line, even at a supermarket till where Enter
// does not, and on a dismantling document pickers 5 to 8 serve the second grid.
TEST_F(DocumentLines, ARowPickerStartsTheEntryOfItsLine)
{
    QList<TFwcheck::PickRequest> requests;
    // Every pick returns the G001 goods row, so the line a picker fills can be recognised by its
    // name.
    TFwcheck::SetRecordPicker([&](const TFwcheck::PickRequest& req) {
        requests << req;
        TFwcheck::PickResult out;
        out.picked = true;
        out.rows = GoodsRows(QStringLiteral("id=1"));
        return out;
    });
    auto w = Open(QStringLiteral("零售单录入"));
    QTableWidget* grid = w->Grid();
    // A retail grid has pickers 1 to 6 and no seventh.
    ASSERT_TRUE(RowPicker(*w, 6));
    EXPECT_FALSE(RowPicker(*w, 7)); // six beside a retail grid
    QTest::mouseClick(RowPicker(*w, 2), Qt::LeftButton);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.at(0).mode, QStringLiteral("商品选择"));
    EXPECT_EQ(Cell(grid, 2, Column(*w, QStringLiteral("商品全名"))), QStringLiteral("镜架A"));
    EXPECT_EQ(Cell(grid, 1, 0), QString());
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_TRUE(grid->hasFocus());
    w->close();

    // At a supermarket till Enter on an empty line goes to the payment; the
    // row picker holds Ctrl and opens the picker all the same.
    requests.clear();
    auto till = Open(QStringLiteral("零售单录入"), true);
    QTableWidget* tg = till->Grid();
    tg->setFocus();
    tg->setCurrentCell(2, 2);
    QTest::keyClick(tg, Qt::Key_Return);
    EXPECT_TRUE(requests.isEmpty());
    QTest::mouseClick(RowPicker(*till, 3), Qt::LeftButton);
    EXPECT_EQ(requests.size(), 1);
    EXPECT_EQ(Cell(tg, 3, 0), QStringLiteral("1"));
    till->close();

    // A dismantling document: buttons 5 to 8 work on the finished goods.
    requests.clear();
    // This picker returns a default PickResult, so a click records the request and fills nothing.
    TFwcheck::SetRecordPicker([&](const TFwcheck::PickRequest& req) {
        requests << req;
        return TFwcheck::PickResult();
    });
    auto parts = Open(QStringLiteral("拆装/生产单录入"));
    ASSERT_TRUE(RowPicker(*parts, 5));
    // Picker 6 is the second of the finished-goods pickers, so the second grid's cursor lands on
    // row index 1, column 2.
    QTest::mouseClick(RowPicker(*parts, 6), Qt::LeftButton);
    EXPECT_EQ(requests.size(), 1);
    EXPECT_EQ(parts->Grid(true)->currentRow(), 1);
    EXPECT_EQ(parts->Grid(true)->currentColumn(), 2);
}
