// The record picker and the category tree window against a real server:
// the goods multi-pick with its pick counter and stock column, the customer
// scope of a restricted operator through the list, a node and a query, the
// preselected node, the data-dictionary actions, the prices, the column
// widths, and the trees loaded, edited and saved in t_blob.
#include "clientfixture.h"
#include "loginfixture.h"
#include "pickers/Ucchoose.h"
#include "pickers/Uchoose.h"
#include "pickers/pickerlinks.h"
#include "pickers/queryconditions.h"
#include "pickers/treetext.h"
#include "shell/Umain.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTest>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTreeWidget>

namespace {

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

class Pickers : public ServerFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ServerFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(Connect());
        m_restore = std::make_unique<RowRestorer>(s_server->port, s_server->BusinessDb());
        m_main = std::make_unique<TFmain>();
        Fmain = m_main.get();
        Fmain->OperatorName = S("超级用户");
        m_questions = SetQuestionPresenter([this](const QString& text, const QString&) {
            asked.append(text);
            return answer;
        });
        m_runner = SetQueryDialogRunner({});
    }
    void TearDown() override
    {
        SetQuestionPresenter(m_questions);
        SetQueryDialogRunner(m_runner);
        Fmain = nullptr;
        m_main.reset();
        m_restore.reset(); // the settings and trees a test changed, as they were
        ServerFixture::TearDown();
    }

    void Exec(const QString& sql) { OnSet(sql); }
    Wire::RowSet Open(const QString& sql) { return m_module->SocketConnection1.open(1, sql); }
    QString One(const QString& sql)
    {
        const Wire::RowSet rows = Open(sql);
        return rows.rows.isEmpty() ? QString() : rows.rows.first().value(0).toString();
    }
    void SetOption(const QString& name, const QString& value)
    {
        m_restore->RememberSetting(S("其它配置"), name);
        Exec(S("update systemset set f_value='%1' where mkey='其它配置' and name='%2'").arg(value, name));
    }
    // Shows the window and lets it build itself.
    static void Show(QDialog& window)
    {
        window.show();
        QCoreApplication::processEvents();
    }
    // The cells of one column over the shown rows.
    static QStringList Column(const TFchoose& w, int column)
    {
        QStringList cells;
        for (int r = 1; r <= w.RowCount(); ++r)
            cells.append(w.Cell(r, column));
        return cells;
    }
    // Types text into the open in-place editor of the tree and presses Enter.
    static void Type(TFcchoose& w, const QString& text)
    {
        QCoreApplication::processEvents();
        auto* editor = w.TreeView1->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(editor, &enter);
        QCoreApplication::processEvents();
    }
    static int ColumnOf(const TFchoose& w, const QString& header)
    {
        for (int c = 0; c < w.ColumnCount(); ++c)
            if (w.Header(c) == header)
                return c;
        return -1;
    }

    // Four goods (ids 101 to 104) and two stores (ids 51, 52) with stock.
    void AddGoods()
    {
        Exec(S("delete from goods where id>100"));
        OnSet(S("delete from storegoods where id>1000"));
        Exec(S("delete from store where id>50"));
        Exec(S("insert into goods (id, number, name, class, ifc, xzcs, lsprice, price2, price3, price4) values "
               "(101, 'G1', 'C镜片', '/镜片', '', 0, 100, 90, NULL, 70),"
               "(102, 'G2', 'D镜片', '/镜片', '', 0, 10, NULL, NULL, NULL),"
               "(103, 'G3', 'A镜架', '/镜架', '', 0, 10, NULL, NULL, NULL),"
               "(104, 'G4', 'B镜架', '/镜架', '', 0, 10, NULL, NULL, NULL)"));
        Exec(S("insert into store (id, number, name) values (51, 'S1', '总店'), (52, 'S2', '分店')"));
        OnSet(S("insert into storegoods (id, storeid, goodsid, kcnumber, kcmoney) values "
               "(1001, 51, 101, 3, 20), (1002, 51, 102, 0, 0), (1003, 52, 101, 1, 5)"));
    }

    std::unique_ptr<TFmain> m_main;
    std::unique_ptr<RowRestorer> m_restore;
    QStringList asked;
    bool answer = true;

private:
    QuestionPresenter m_questions;
    QueryDialogRunner m_runner;
};

TEST_F(Pickers, GoodsMultiPickCountsPicksOnceAndReturnsTheTickedGoods)
{
    AddGoods();
    SetOption(S("录单选商品时将商品按被选次数排序"), S("false"));
    TFchoose w;
    w.ChooseMode = S("商品选择");
    w.ExtraCondition = S("goods.id>100");
    Show(w);
    ASSERT_EQ(w.HiddenCount(), 1);
    EXPECT_EQ(w.Header(2), S("选否"));
    EXPECT_EQ(Column(w, 0), (QStringList { "103", "104", "101", "102" })); // by name
    EXPECT_TRUE(w.SpeedButton9->isVisible());
    EXPECT_EQ(w.SpeedButton1->text(), S("选(&X)"));

    w.SetCurrentRow(3); // 101
    w.SpeedButton1Click();
    w.SpeedButton1Click();
    w.SetCurrentRow(1); // 103
    w.SpeedButton1Click();
    w.SetCurrentRow(4); // 102, never ticked
    w.SpeedButton5Click();
    EXPECT_EQ(w.PickedIds, (QStringList { "101", "103" }));
    EXPECT_EQ(Column(w, 2), (QStringList { "  √", "", "  √", "" }));
    EXPECT_EQ(One(S("select group_concat(xzcs) from (select xzcs from goods where id>100 order by id)")), S("-1,0,-1,0"));

    // Ticks come from PickedIds: a tree node refills the grid with them.
    w.TreeView1->setCurrentItem(w.TreeView1->topLevelItem(0)); // 镜架
    EXPECT_EQ(Column(w, 0), (QStringList { "103", "104" }));
    EXPECT_EQ(Column(w, 2), (QStringList { "  √", "" }));

    w.SpeedButton4Click();
    ASSERT_TRUE(w.Picked);
    ASSERT_TRUE(w.ResultSet);
    ASSERT_EQ(w.ResultSet->RecordCount(), 2);
    EXPECT_EQ(w.ResultSet->Text(0, S("name")), S("A镜架")); // by name
    EXPECT_EQ(w.ResultSet->Text(1, S("name")), S("C镜片"));
    EXPECT_EQ(w.ExtraCondition, S("itemindex=0"));
}

TEST_F(Pickers, GoodsWithoutTicksOrCurrentRowPickNothing)
{
    AddGoods();
    TFchoose w;
    w.ChooseMode = S("商品选择");
    Show(w);
    EXPECT_EQ(w.RowCount(), 1); // waits for a node or a condition
    EXPECT_TRUE(w.Cell(1, 0).isEmpty());
    w.SpeedButton4Click();
    w.SpeedButton1Click();
    EXPECT_FALSE(w.Picked);
    EXPECT_TRUE(w.PickedIds.isEmpty());

    w.TreeView1->setCurrentItem(w.TreeView1->topLevelItem(1)); // 镜片
    EXPECT_EQ(Column(w, 0), (QStringList { "101", "102" }));
    w.SpeedButton4Click(); // no tick yet
    EXPECT_FALSE(w.Picked);
    EXPECT_TRUE(w.isVisible());
}

TEST_F(Pickers, PickCountOrderAndStockColumn)
{
    AddGoods();
    SetOption(S("录单选商品时将商品按被选次数排序"), S("true"));
    Exec(S("update goods set xzcs=-5 where id=103"));
    {
        TFchoose w;
        w.ChooseMode = S("商品选择");
        w.ExtraCondition = S("goods.id>100");
        w.StockStoreId = S("51");
        Show(w);
        EXPECT_EQ(Column(w, 0), (QStringList { "103", "104", "101", "102" }));
        const int stock = ColumnOf(w, S("库存余量"));
        ASSERT_EQ(stock, 9); // after 选否, 编号, 全名, 单位, 零售价, 球镜度, 柱镜度
        EXPECT_EQ(Column(w, stock), (QStringList { "", "", "3", "0" }));
    }
    SetOption(S("选择商品时不显示库存数量为零的商品"), S("true"));
    for (const char* param : { "", "进货" }) {
        TFchoose w;
        w.ChooseMode = S("商品选择");
        w.ChooseParam = S(param);
        w.ExtraCondition = S("goods.id>100");
        w.StockStoreId = S("51");
        Show(w);
        EXPECT_EQ(Column(w, 0).size(), *param ? 4 : 1) << param;
    }
}

TEST_F(Pickers, RestrictedOperatorSeesOnlyCustomersInScope)
{
    OnSet(S("delete from customer where id>200"));
    Exec(S("insert into customer (id, number, name, class) values (201, 'K1', '张三', '/零售客户/A'), "
           "(202, 'K2', '李四', '/零售客户/B'), (203, 'K3', '王五', '/批发客户'), (204, 'K4', '赵六', '/供货商'), "
           "(205, 'K5', '钱七', '/零售客户')"));
    OnSet(S("delete from userinfo where id=91"));
    OnSet(S("insert into userinfo (id, number, name, customer) values (91, '91', '店员甲', '/零售客户/A|/批发客户')"));
    Fmain->OperatorName = S("店员甲");

    TFchoose w;
    w.ChooseMode = S("零售客户选择");
    w.ExtraCondition = S("1=1 or 1=1");
    Show(w);
    EXPECT_EQ(w.windowTitle().left(6), S("往来客商选择"));
    EXPECT_EQ(w.SpeedButton1->text(), S("修改(&E)"));
    EXPECT_EQ(w.SpeedButton5->text(), S("删除(&D)"));
    EXPECT_EQ(Column(w, 0), (QStringList { "201", "203" }));

    // A node filters exactly, inside the scope.
    QTreeWidgetItem* retail = w.TreeView1->topLevelItem(0);
    ASSERT_EQ(retail->text(0), S("零售客户"));
    w.TreeView1->setCurrentItem(retail);
    EXPECT_EQ(Column(w, 0), (QStringList { "" })); // 205 is outside the scope

    // A typed query cannot widen it.
    SetQueryDialogRunner([](const QString& mode, QStringList* results) {
        EXPECT_EQ(mode, S("客商查询"));
        *results = QueryConditions(mode, { { S("edit2"), S("x' or customer.class like '%") }, { S("edit1"), S("' or 1=1 --") } });
        return true;
    });
    w.SpeedButton8Click();
    EXPECT_EQ(Column(w, 0), (QStringList { "" }));
    SetQueryDialogRunner([](const QString& mode, QStringList* results) {
        *results = QueryConditions(mode, { { S("edit2"), S("五") } });
        return true;
    });
    w.SpeedButton8Click();
    EXPECT_EQ(Column(w, 0), (QStringList { "203" }));

    // Adding without a node says which node to choose; a deletion needs
    // the rights of the customer's kind.
    answer = true;
    w.TreeView1->clearSelection();
    m_captured->shown.clear();
    {
        // The record editor stands in by an opener of the test's own, so
        // the message comes whether or not the client has the editor.
        ScopedOpener editor(S("TFwbaseinfo"));
        w.SpeedButton2Click();
        EXPECT_EQ(m_captured->shown.value(0).text, S("请先选中'零售客户','批发客户','供货商'中的一种,再进行添加。"));
        EXPECT_TRUE(editor.opened.isEmpty()) << "nothing is added without a node";
    }
    w.SetCurrentRow(1);
    w.SpeedButton5Click();
    EXPECT_EQ(m_captured->shown.last().text, S("对不起，您没有此项操作的权限。"));
    EXPECT_EQ(One(S("select count(*) from customer where id=203")), S("1"));
}

// A class is in a clerk's scope when it is a scope part or lies below it:
// scoped to /零售客户/A he never sees the customers of /零售客户/AB, in the
// list, in an empty query or at their node.
TEST_F(Pickers, ScopeKeepsOutLookAlikeClasses)
{
    OnSet(S("delete from customer where id>200"));
    Exec(S("insert into customer (id, number, name, class) values (201, 'K1', '张三', '/零售客户/A'), "
           "(202, 'K2', '李四', '/零售客户/AB'), (203, 'K3', '王五', '/零售客户/A/2024')"));
    OnSet(S("delete from userinfo where id=91"));
    OnSet(S("insert into userinfo (id, number, name, customer) values (91, '91', '店员甲', '/零售客户/A')"));
    Fmain->OperatorName = S("店员甲");

    TFchoose w;
    w.ChooseMode = S("零售客户选择");
    w.ExtraCondition = S("1=1 or 1=1");
    Show(w);
    EXPECT_EQ(Column(w, 0), (QStringList { "201", "203" }));
    SetQueryDialogRunner([](const QString&, QStringList* results) {
        results->clear(); // 查询 with nothing typed
        return true;
    });
    w.SpeedButton8Click();
    EXPECT_EQ(Column(w, 0), (QStringList { "201", "203" }));
    // At the node of the look-alike class: nobody.
    auto* lookAlike = new QTreeWidgetItem(w.TreeView1->topLevelItem(0));
    lookAlike->setText(0, S("AB"));
    w.TreeView1->setCurrentItem(lookAlike);
    EXPECT_EQ(Column(w, 0), (QStringList { "" }));
}

TEST_F(Pickers, SuperUserDeletesOnlyCustomersWithoutBalances)
{
    OnSet(S("delete from customer where id>200"));
    OnSet(S("insert into customer (id, number, name, class, ysmoney) values (211, 'K1', '甲', '/批发客户', 0), "
           "(212, 'K2', '乙', '/批发客户', 5)"));
    TFchoose w;
    w.ChooseMode = S("批发客户选择");
    w.ExtraCondition = S("id>210");
    Show(w);
    ASSERT_EQ(Column(w, 0), (QStringList { "211", "212" }));
    w.SetCurrentRow(2);
    w.SpeedButton5Click();
    EXPECT_EQ(m_captured->shown.last().text, S("此往来客商的应收应付款不为零，不允许删除。"));
    w.SetCurrentRow(1);
    answer = false;
    w.SpeedButton5Click();
    EXPECT_EQ(Column(w, 0), (QStringList { "211", "212" }));
    answer = true;
    w.SpeedButton5Click();
    EXPECT_EQ(asked.last(), S("数据删除后，将不可恢复，是否真的删除？"));
    EXPECT_EQ(Column(w, 0), (QStringList { "212" }));
    EXPECT_EQ(w.CurrentRow(), 1);
}

TEST_F(Pickers, DeletingARetailCustomerGoesThroughTheServersChecks)
{
    OnSet(S("delete from customer where id>200"));
    Exec(S("delete from goodsinout where customerid>200"));
    Exec(S("delete from customerbl where customerid>200"));
    Exec(S("insert into customer (id, number, name, class) values (221, 'K1', '甲', '/零售客户'), (222, 'K2', '乙', '/零售客户')"));
    Exec(S("insert into goodsinout (id, customerid, goodsid, jcnumber) values (9221, 221, 1, 2)")); // two frames lent out
    Exec(S("insert into customerbl (id, customerid, number, name) values (9221, 221, 'K1', '甲')"));
    TFchoose w;
    w.ChooseMode = S("零售客户选择");
    w.ExtraCondition = S("id>220");
    Show(w);
    ASSERT_EQ(Column(w, 0), (QStringList { "221", "222" }));
    answer = true;
    auto click = [&w](int row) {
        int column = 0;
        while (column < w.StringGrid1->columnCount() && w.StringGrid1->isColumnHidden(column))
            ++column;
        QTest::mouseClick(w.StringGrid1->viewport(), Qt::LeftButton, {}, w.StringGrid1->visualRect(w.StringGrid1->model()->index(row - 1, column)).center());
    };
    click(1);
    ASSERT_EQ(w.CurrentRow(), 1);
    m_captured->shown.clear();
    QTest::mouseClick(w.SpeedButton5, Qt::LeftButton); // 删除
    EXPECT_EQ(m_captured->shown.value(0).text, S("此客商的借进借出商品数量不为零，不允许删除。"));
    EXPECT_EQ(Column(w, 0), (QStringList { "221", "222" }));
    EXPECT_EQ(One(S("select count(*) from customer where id=221")), S("1"));
    EXPECT_EQ(One(S("select count(*) from customerbl where customerid=221")), S("1")) << "the loans and the eye records stay with their customer";

    // Without loans the eye records still keep him; with neither he goes.
    Exec(S("delete from goodsinout where customerid=221"));
    m_captured->shown.clear();
    QTest::mouseClick(w.SpeedButton5, Qt::LeftButton);
    EXPECT_EQ(m_captured->shown.value(0).text, S("此客户还有配镜记录，不允许删除。"));
    EXPECT_EQ(Column(w, 0), (QStringList { "221", "222" }));
    click(2);
    ASSERT_EQ(w.CurrentRow(), 2);
    QTest::mouseClick(w.SpeedButton5, Qt::LeftButton);
    EXPECT_EQ(Column(w, 0), (QStringList { "221" }));
    EXPECT_EQ(One(S("select count(*) from customer where id=222")), S("0"));
    Exec(S("delete from goodsinout where customerid>200"));
    Exec(S("delete from customerbl where customerid>200"));
}

TEST_F(Pickers, ItemIndexPreselectsANodeExceptInGoods)
{
    m_restore->RememberBlob(S("职员类别"));
    Exec(S("update t_blob set f_value='店长\r\n店员\r\n\t甲组\r\n' where f_name='职员类别'"));
    Exec(S("delete from employee where id>300"));
    Exec(S("insert into employee (id, number, name, class) values (301, 'E1', '张', '/店员/甲组'), (302, 'E2', '王', '/店长'), "
           "(303, 'E3', '李', '/店员')"));
    {
        TFchoose w;
        w.ChooseMode = S("员工选择");
        w.ExtraCondition = S("itemindex=2");
        Show(w);
        ASSERT_NE(w.SelectedNode(), nullptr);
        EXPECT_EQ(ClassPath(w.SelectedNode()), S("/店员/甲组"));
        EXPECT_EQ(Column(w, 0), (QStringList { "301" }));
        w.SpeedButton4Click();
        EXPECT_TRUE(w.Picked);
        EXPECT_EQ(w.ResultSet->Text(0, S("name")), S("张"));
        EXPECT_EQ(w.ExtraCondition, S("itemindex=2"));
    }
    {
        TFchoose w;
        w.ChooseMode = S("员工选择");
        w.ExtraCondition = S("itemindex=9"); // out of range: ignored, list not filled
        Show(w);
        EXPECT_EQ(w.SelectedNode(), nullptr);
        EXPECT_EQ(Column(w, 0), (QStringList { "" }));
    }
    AddGoods();
    TFchoose goods;
    goods.ChooseMode = S("商品选择");
    goods.ExtraCondition = S("itemindex=1");
    Show(goods);
    EXPECT_EQ(goods.SelectedNode(), nullptr);
    EXPECT_EQ(Column(goods, 0), (QStringList { "" }));
}

TEST_F(Pickers, DictionaryValuesMoveAndDelete)
{
    Exec(S("delete from systemparam where pname='测试'"));
    Exec(S("insert into systemparam (id, mkey, pname, pvalue) values (901, '数据字典', '测试', '一'), (902, '数据字典', '测试', '二'), "
           "(903, '数据字典', '测试', '三'), (904, '数据字典', '测试', '四')"));
    const QString values = S("select group_concat(id || pvalue) from (select id, pvalue from systemparam where pname='测试' order by id)");
    TFchoose w;
    w.ChooseMode = S("颜色选择");
    w.ExtraCondition = S("mkey='数据字典' and pname='测试'");
    Show(w);
    EXPECT_EQ(w.SpeedButton8->text(), S("上移(&U)"));
    EXPECT_EQ(w.SpeedButton6->text(), S("下移(&N)"));
    ASSERT_EQ(Column(w, 0), (QStringList { "901", "902", "903", "904" }));

    w.SetCurrentRow(1);
    w.SpeedButton8Click(); // the first value stays
    w.SetCurrentRow(4);
    w.SpeedButton6Click(); // the last value stays
    EXPECT_EQ(One(values), S("901一,902二,903三,904四"));

    w.SetCurrentRow(2);
    w.SpeedButton6Click();
    EXPECT_EQ(One(values), S("901一,902三,903二,904四"));
    EXPECT_EQ(w.CurrentRow(), 3);
    EXPECT_EQ(Column(w, 2), (QStringList { S("一"), S("三"), S("二"), S("四") }));
    EXPECT_EQ(Column(w, 0), (QStringList { "901", "902", "903", "904" }));
    EXPECT_EQ(Column(w, 1), (QStringList { "1", "2", "3", "4" }));
    w.SpeedButton6Click();
    w.SpeedButton8Click();
    w.SpeedButton8Click();
    EXPECT_EQ(One(values), S("901一,902二,903三,904四"));
    EXPECT_EQ(w.CurrentRow(), 2);

    // Three selected rows go in one statement; the current row stays.
    w.StringGrid1->clearSelection();
    w.StringGrid1->setRangeSelected(QTableWidgetSelectionRange(0, 0, 2, w.ColumnCount() - 1), true);
    w.SpeedButton5Click();
    EXPECT_EQ(One(values), S("904四"));
    EXPECT_EQ(Column(w, 0), (QStringList { "904" }));
    EXPECT_EQ(w.CurrentRow(), 1);
}

TEST_F(Pickers, PricesOfOneGoodsItem)
{
    AddGoods();
    TFchoose w;
    w.ChooseMode = S("价格选择");
    w.GoodsId = S("101");
    Show(w);
    EXPECT_FALSE(w.TreeView1->isVisible());
    EXPECT_EQ(Column(w, 1), (QStringList { "100", "90", "70" }));
    w.SetCurrentRow(3);
    w.SpeedButton4Click();
    EXPECT_TRUE(w.Picked);
    EXPECT_EQ(w.PickedPrice, S("70"));
}

TEST_F(Pickers, ResizedColumnWidthGoesBackToTheMetadata)
{
    auto width = [this] {
        QSqlQuery q(m_module->Dbsetdata);
        q.exec(S("select width from readset where rname='分店仓库选择' and setname='查询结果' and cfname='分店仓库名称'"));
        return q.next() ? q.value(0).toInt() : -1;
    };
    const int before = width();
    {
        TFchoose w;
        w.ChooseMode = S("分店仓库选择");
        Show(w);
        w.close();
    }
    EXPECT_EQ(width(), before);
    {
        TFchoose w;
        w.ChooseMode = S("分店仓库选择");
        Show(w);
        w.StringGrid1->setColumnWidth(ColumnOf(w, S("分店仓库名称")), before + 40);
        w.SpeedButton3Click();
    }
    EXPECT_EQ(width(), before + 40);
}

// ---- the category tree window

TEST_F(Pickers, TreeEditedMovedAndSavedInTheBlob)
{
    const QString stored = S("select f_value from t_blob where f_name='商品类别'");
    const QString original = One(stored);
    m_restore->RememberBlob(S("商品类别"));
    TFcchoose w;
    w.TreeKind = S("商品类别");
    Show(w);
    EXPECT_TRUE(w.windowTitle().startsWith(S("商品类别选择       【提示:")));
    ASSERT_GT(w.TreeView1->topLevelItemCount(), 2);
    EXPECT_EQ(TreeTextOf(w.TreeView1), original);

    QTreeWidgetItem* second = w.TreeView1->topLevelItem(1);
    w.TreeView1->setCurrentItem(second);
    w.SpeedButton10Click();
    EXPECT_TRUE(w.TreeMoved);
    w.SpeedButton1Click(); // a child of the moved node, named at once
    QTreeWidgetItem* added = w.TreeView1->currentItem();
    ASSERT_EQ(added->parent(), second);
    Type(w, S("树脂片"));
    EXPECT_EQ(added->text(0), S("树脂片"));
    EXPECT_EQ(w.AddedNames, QStringList { S("树脂片") });
    w.SpeedButton4Click();
    EXPECT_EQ(w.Edit1->text(), S("/") + second->text(0) + S("/树脂片"));

    // A node still being named when 选中 is clicked (the buttons take no
    // focus): its name is taken first, and the box shows its whole path.
    w.SpeedButton19Click();
    QTreeWidgetItem* sibling = w.TreeView1->currentItem();
    QCoreApplication::processEvents();
    auto* editor = w.TreeView1->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(S("玻璃片"));
    QTest::mouseClick(w.SpeedButton4, Qt::LeftButton);
    EXPECT_EQ(sibling->text(0), S("玻璃片"));
    EXPECT_EQ(w.Edit1->text(), S("/") + second->text(0) + S("/玻璃片"));
    w.SpeedButton7Click();
    EXPECT_EQ(w.Edit1->text(), QString());
    w.TreeView1->setCurrentItem(added);
    QTest::keyClick(w.TreeView1, Qt::Key_Return);
    EXPECT_EQ(w.Edit1->text(), S("/") + second->text(0) + S("/树脂片"));

    answer = true;
    w.SpeedButton8Click();
    EXPECT_EQ(asked.last(), S("类别树保存后，将覆盖以前的类别树，是否真的保存？"));
    EXPECT_FALSE(w.TreeChanged());
    const QString saved = One(stored);
    EXPECT_EQ(saved, TreeTextOf(w.TreeView1));
    EXPECT_TRUE(saved.startsWith(second->text(0) + S("\r\n\t树脂片\r\n")));

    asked.clear();
    w.SpeedButton5Click(); // OK: nothing left to save, no question
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(w.Picked);
    EXPECT_EQ(w.ChosenPath, S("/") + second->text(0) + S("/树脂片"));
}

// 确定 takes the node the clerk clicked, without 选中; the node the tree
// opens on is no choice, and 清除 leaves the class empty.
TEST_F(Pickers, OkTakesTheClickedNode)
{
    const struct {
        const char* what;
        bool click, clear;
        bool chosen;
    } cases[] = {
        { "clicked, then OK", true, false, true },
        { "opened and OK", false, false, false },
        { "clicked, cleared, OK", true, true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TFcchoose w;
        w.TreeKind = S("商品类别");
        Show(w);
        ASSERT_GT(w.TreeView1->topLevelItemCount(), 1);
        QTreeWidgetItem* node = w.TreeView1->topLevelItem(1);
        if (c.click) {
            QTest::mouseClick(w.TreeView1->viewport(), Qt::LeftButton, {}, w.TreeView1->visualItemRect(node).center());
            ASSERT_EQ(w.TreeView1->currentItem(), node);
        }
        if (c.clear)
            QTest::mouseClick(w.SpeedButton7, Qt::LeftButton);
        QTest::mouseClick(w.SpeedButton5, Qt::LeftButton);
        EXPECT_TRUE(w.Picked);
        EXPECT_EQ(w.ChosenPath, c.chosen ? S("/") + node->text(0) : QString());
    }
}

TEST_F(Pickers, CustomerTreeKeepsItsThreeRootsAndRefusesAnUnrightfulSave)
{
    const QString stored = S("select f_value from t_blob where f_name='客商类别'");
    const QString original = One(stored);
    m_restore->RememberBlob(S("客商类别"));
    OnSet(S("delete from userinfo where id=92"));
    OnSet(S("insert into userinfo (id, number, name) values (92, '92', '店员乙')"));
    Fmain->OperatorName = S("店员乙");

    TFcchoose w;
    w.TreeKind = S("批发客户类别");
    Show(w);
    EXPECT_TRUE(w.windowTitle().startsWith(S("往来客商类别选择")));
    QTreeWidgetItem* root = w.TreeView1->topLevelItem(0);
    ASSERT_EQ(root->text(0), S("零售客户"));
    w.TreeView1->setCurrentItem(root);
    m_captured->shown.clear();
    w.SpeedButton19Click();
    w.SpeedButton3Click();
    w.SpeedButton2Click();
    ASSERT_EQ(m_captured->shown.size(), 3);
    EXPECT_EQ(m_captured->shown[0].text, S("往来客商共分三大类，不能再添加新的类别。"));
    EXPECT_EQ(m_captured->shown[1].text, S("此节点不能删除。"));
    EXPECT_EQ(m_captured->shown[2].text, S("此节点不能修改。"));
    EXPECT_EQ(w.TreeView1->topLevelItemCount(), 3);

    // A child can be added and deleted; closing asks to save, and the save
    // without the right keeps the stored tree.
    w.SpeedButton1Click();
    QTreeWidgetItem* child = w.TreeView1->currentItem();
    Type(w, S("2012-08"));
    w.TreeView1->setCurrentItem(child);
    answer = true;
    w.SpeedButton3Click();
    EXPECT_EQ(w.DeletedPaths, QStringList { S("/零售客户/2012-08") });
    asked.clear();
    m_captured->shown.clear();
    w.SpeedButton6Click();
    EXPECT_EQ(asked.value(0), S("您修改了类别树，但没有保存，现在是否保存?"));
    EXPECT_EQ(m_captured->shown.value(0).text, S("对不起，您没有此项操作的权限。"));
    EXPECT_FALSE(w.Picked);
    EXPECT_EQ(One(stored), original);
}

TEST_F(Pickers, SiblingNamesStayUniqueAndRenamesAreRecorded)
{
    TFcchoose w;
    w.TreeKind = S("商品类别");
    Show(w);
    QTreeWidgetItem* first = w.TreeView1->topLevelItem(0);
    QTreeWidgetItem* second = w.TreeView1->topLevelItem(1);
    const QString firstText = first->text(0);
    ASSERT_TRUE(w.TreeView1Editing(first));
    EXPECT_EQ(w.EditOldPath, S("/") + firstText);
    w.TreeView1Edited(first, second->text(0));
    EXPECT_EQ(m_captured->shown.last().text, S("同一层的节点名称不能相同。"));
    EXPECT_EQ(first->text(0), firstText);
    EXPECT_TRUE(w.RenamedPaths.isEmpty());
    w.TreeView1Edited(first, S("光学镜架"));
    EXPECT_EQ(w.RenamedPaths, QStringList { S("/") + firstText + S("=/光学镜架") });
    answer = false; // closing without saving
    w.SpeedButton6Click();
}

TEST_F(Pickers, SmsTreeRowIsMadeAtItsFirstSave)
{
    Exec(S("delete from t_blob where f_name='短信类别'"));
    TFcchoose w;
    w.TreeKind = S("短信类别");
    Show(w);
    EXPECT_EQ(w.TreeView1->topLevelItemCount(), 0);
    w.SpeedButton19Click(); // the first root of an empty tree
    QTreeWidgetItem* root = w.TreeView1->currentItem();
    ASSERT_NE(root, nullptr);
    Type(w, S("节日祝福"));
    answer = true;
    w.SpeedButton8Click();
    EXPECT_EQ(One(S("select f_value from t_blob where f_name='短信类别'")), S("节日祝福\r\n"));
}

// A name is kept without the blanks around it (a leading blank would read
// back as depth and lose the whole tree); a node left without a name and a
// name with "/" are refused; a tree that could not be read is not saved
// over, neither from the window nor by a direct call.
TEST_F(Pickers, NamesAreTrimmedAndAnUnreadableTreeIsNeverOverwritten)
{
    const QString stored = S("select f_value from t_blob where f_name='商品类别'");
    m_restore->RememberBlob(S("商品类别"));
    const QString original = One(stored);
    {
        TFcchoose w;
        w.TreeKind = S("商品类别");
        Show(w);
        QTreeWidgetItem* root = w.TreeView1->topLevelItem(0);
        w.TreeView1->setCurrentItem(root);
        w.SpeedButton1Click();
        QTreeWidgetItem* added = w.TreeView1->currentItem();
        Type(w, S(" 偏光"));
        EXPECT_EQ(added->text(0), S("偏光"));
        // "/" would read as two levels.
        ASSERT_TRUE(w.TreeView1Editing(added));
        w.TreeView1Edited(added, S("A/B"));
        EXPECT_EQ(m_captured->shown.last().text, S("类别名称中不能含有“/”：A/B"));
        EXPECT_EQ(added->text(0), S("偏光"));
        // A node whose naming was given up (Esc) keeps no name: no save.
        w.SpeedButton1Click();
        QCoreApplication::processEvents();
        auto* editor = w.TreeView1->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_Escape);
        QCoreApplication::processEvents();
        answer = true;
        w.SpeedButton8Click();
        EXPECT_EQ(m_captured->shown.last().text, S("类别名称不能为空。"));
        EXPECT_EQ(One(stored), original);
        delete w.TreeView1->currentItem();
        w.SpeedButton8Click();
        EXPECT_EQ(One(stored), TreeTextOf(w.TreeView1));
        EXPECT_TRUE(One(stored).contains(S("\n\t偏光\r\n"))) << "saved without the blank, one level below the root";
    }
    TFcchoose again;
    again.TreeKind = S("商品类别");
    Show(again);
    EXPECT_TRUE(again.LoadError.isEmpty()) << again.LoadError.toStdString();
    EXPECT_EQ(again.TreeView1->topLevelItem(0)->child(again.TreeView1->topLevelItem(0)->childCount() - 1)->text(0), S("偏光"));
    again.close();

    // A stored text that cannot be read.
    const QString damaged = S("镜片\r\n\t\t偏光\r\n");
    Exec(S("update t_blob set f_value='%1' where f_name='商品类别'").arg(damaged));
    TFcchoose w;
    w.TreeKind = S("商品类别");
    m_captured->shown.clear();
    Show(w);
    EXPECT_TRUE(m_captured->shown.value(0).text.startsWith(S("类别树的内容有错，不能载入。")));
    w.SpeedButton19Click(); // the first root of the empty window
    Type(w, S("新类别"));
    answer = true;
    w.SpeedButton8Click();
    EXPECT_TRUE(m_captured->shown.last().text.startsWith(S("类别树的内容有错，不能保存。")));
    EXPECT_EQ(One(stored), damaged);
    EXPECT_TRUE(m_module->Call(S("writeclasstree"), { S("商品类别"), damaged, S("新类别\r\n"), QString() })
                    .startsWith(S("已保存的类别树的内容有错，不能覆盖。")));
    EXPECT_EQ(One(stored), damaged);
    answer = false;
    w.SpeedButton6Click();
}

// Records follow their class: a rename or a move takes every record of the
// class and of the classes below it along (never a look-alike class); a
// class that holds records, or whose descendants do, is not deleted.
TEST_F(Pickers, RecordsFollowTheirClassAndAClassWithRecordsStays)
{
    const QString stored = S("select f_value from t_blob where f_name='商品类别'");
    m_restore->RememberBlob(S("商品类别"));
    Exec(S("update t_blob set f_value='测试\r\n\t树脂\r\n\t\t高折\r\n\t空类\r\n' where f_name='商品类别'"));
    Exec(S("delete from goods where id between 301 and 309"));
    Exec(S("insert into goods (id, number, name, class) values (301, 'T1', '树脂一', '/测试/树脂'), "
           "(302, 'T2', '高折一', '/测试/树脂/高折'), (303, 'T3', '片一', '/测试/树脂片'), (304, 'T4', '旧一', '/测试/树脂/旧')"));
    const auto classes = [this] { return One(S("select group_concat(class, ' ') from (select class from goods where id between 301 and 309 order by id)")); };

    TFcchoose w;
    w.TreeKind = S("商品类别");
    Show(w);
    QTreeWidgetItem* resin = w.TreeView1->topLevelItem(0)->child(0);
    ASSERT_EQ(resin->text(0), S("树脂"));
    ASSERT_TRUE(w.TreeView1Editing(resin));
    w.TreeView1Edited(resin, S("树脂A"));
    answer = true;
    w.SpeedButton8Click();
    EXPECT_EQ(classes(), S("/测试/树脂A /测试/树脂A/高折 /测试/树脂片 /测试/树脂A/旧"));

    QTreeWidgetItem* high = resin->child(0);
    w.TreeView1->setCurrentItem(high);
    w.SpeedButton12Click(); // 左移: beside its parent
    w.SpeedButton8Click();
    EXPECT_EQ(classes(), S("/测试/树脂A /测试/高折 /测试/树脂片 /测试/树脂A/旧"));
    EXPECT_EQ(One(stored), S("测试\r\n\t高折\r\n\t树脂A\r\n\t空类\r\n"));

    // A class with records, its own or below it, stays.
    m_captured->shown.clear();
    asked.clear();
    w.TreeView1->setCurrentItem(w.TreeView1->topLevelItem(0));
    w.SpeedButton3Click();
    EXPECT_EQ(m_captured->shown.value(0).text, S("此类别及其下级类别中还有4个记录，不能删除。请先把这些记录移到其它类别。"));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(w.TreeView1->topLevelItemCount(), 1);
    QTreeWidgetItem* empty = w.TreeView1->topLevelItem(0)->child(2);
    ASSERT_EQ(empty->text(0), S("空类"));
    w.TreeView1->setCurrentItem(empty);
    w.SpeedButton3Click();
    EXPECT_EQ(w.TreeView1->topLevelItem(0)->childCount(), 2);
    w.SpeedButton8Click();
    EXPECT_EQ(One(stored), S("测试\r\n\t高折\r\n\t树脂A\r\n"));

    // The server keeps the rule for any caller: 树脂A with its two records
    // (one under a class no node has) is not deleted.
    const QString reply = m_module->Call(S("writeclasstree"), { S("商品类别"), One(stored), S("测试\r\n\t高折\r\n"), QString() });
    EXPECT_EQ(reply, S("类别/测试/树脂A及其下级类别中还有2个记录，不能删除。请先把这些记录移到其它类别。"));
    EXPECT_EQ(classes(), S("/测试/树脂A /测试/高折 /测试/树脂片 /测试/树脂A/旧"));
    Exec(S("delete from goods where id between 301 and 309"));
}

// The subject tree's five roots stay where they are, and no class moves to
// another root: in the window and by a direct call.
TEST_F(Pickers, SubjectRootsStayAndClassesKeepTheirRoot)
{
    const QString stored = S("select f_value from t_blob where f_name='科目类别'");
    m_restore->RememberBlob(S("科目类别"));
    const QString original = One(stored);
    TFcchoose w;
    w.TreeKind = S("科目类别");
    Show(w);
    ASSERT_EQ(w.TreeView1->topLevelItem(0)->text(0), S("资产类"));
    w.TreeView1->setCurrentItem(w.TreeView1->topLevelItem(0));
    m_captured->shown.clear();
    w.SpeedButton13Click(); // 右移 under 负债类
    EXPECT_EQ(m_captured->shown.value(0).text, S("会计科目的五大类不能移动，类别也不能移出它所属的大类。"));
    EXPECT_EQ(TreeTextOf(w.TreeView1), original);
    EXPECT_FALSE(w.TreeMoved);
    QTreeWidgetItem* income = nullptr;
    for (QTreeWidgetItem* item : TreeItemsInOrder(w.TreeView1))
        if (item->text(0) == S("其它收入合计"))
            income = item;
    ASSERT_NE(income, nullptr);
    w.TreeView1->setCurrentItem(income);
    w.SpeedButton10Click(); // 上移 would put it under 所有者权益类
    EXPECT_EQ(TreeTextOf(w.TreeView1), original);
    EXPECT_EQ(ClassPath(w.TreeView1->currentItem()), S("/收入成果类/其它收入合计"));
    answer = false;
    w.SpeedButton6Click();

    const QString swapped = S("负债类\r\n资产类\r\n\t银行存款合计\r\n\t固定资产合计\r\n\t待摊费用合计\r\n所有者权益类\r\n收入成果类\r\n\t其它收入合计\r\n费用成本类\r\n\t费用合计\r\n");
    EXPECT_EQ(m_module->Call(S("writeclasstree"), { S("科目类别"), original, swapped, QString() }), S("会计科目的五大类不能移动、改名或删除。"));
    QString crossed = original;
    crossed.replace(S("\t待摊费用合计\r\n"), QString()).replace(S("负债类\r\n"), S("负债类\r\n\t待摊费用合计\r\n"));
    EXPECT_EQ(m_module->Call(S("writeclasstree"), { S("科目类别"), original, crossed, S("/资产类/待摊费用合计=/负债类/待摊费用合计") }),
              S("类别不能移出它所属的大类：/资产类/待摊费用合计"));
    EXPECT_EQ(One(stored), original);
}

} // namespace

// ---- pictures, written to the test's folder and, when PQ_SHOTS names a
// folder, there too for a look by eye

void SaveShot(QWidget& widget, const QString& name)
{
    const QImage image = widget.grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(Drawn(image)) << name.toStdString();
    SaveShot(image, name);
}

TEST_F(Pickers, ShotsOfTheGoodsPickerAndTheCategoryTree)
{
    AddGoods();
    TFchoose w;
    w.setWindowTitle(S("商品选择"));
    w.ChooseMode = S("商品选择");
    w.StockStoreId = S("51");
    Show(w);
    w.TreeView1->expandAll();
    w.TreeView1->setCurrentItem(w.TreeView1->topLevelItem(1)); // 镜片
    w.SetCurrentRow(1);
    w.SpeedButton1Click();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.Cell(1, 2), S("  √"));
    SaveShot(w, S("goods-picker.png"));

    TFcchoose tree;
    tree.TreeKind = S("科目类别");
    Show(tree);
    tree.TreeView1->expandAll();
    tree.TreeView1->setCurrentItem(tree.TreeView1->topLevelItem(0)->child(0));
    tree.SpeedButton4Click();
    QCoreApplication::processEvents();
    EXPECT_EQ(tree.Edit1->text(), S("/资产类/银行存款合计"));
    SaveShot(tree, S("category-tree.png"));
}
