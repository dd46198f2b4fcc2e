// The custom tab against a real server: the memo written by the condition
// builder, the custom query over the shipped custom definitions with its
// scopes, staged sort and refusals, the one-trader rule, the presets and
// reminders that run it, and the condition files.
#include "reportfixture.h"

#include "datadir.h"
#include "reports/framework/customquery.h"
#include "shell/conditions.h"
#include "shell/reminders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Turns a UTF-8 literal into a QString, so the Chinese captions, operators and values in this file
// compare equal to the texts the window shows.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// Fixture for the custom tab. It adds two subcategories under /镜片 and a third goods row to the
// base data, so class conditions and category sorting have more than one match to choose between.
class CustomQueryWindow : public ReportFixture {
protected:
    void SetUp() override
    {
        // Stops here if the base setup failed, so the Exec calls below never run against a
        // half-built database.
        ASSERT_NO_FATAL_FAILURE(ReportFixture::SetUp());
        // Goods 2 moves into /镜片/树脂 and goods 3 goes into /镜片/玻璃, so a condition that contains
        // '/镜片' matches both.
        Exec(QStringLiteral("update goods set class='/镜片/树脂' where id=2"));
        Exec(QStringLiteral("insert into goods (id, number, name, unit, class, jhprice, lsprice) values (3, 'G003', '镜片C', '片', '/镜片/玻璃', 10, 40)"));
        // The goods row of systemset is set to 3, the id just inserted.
        Exec(QStringLiteral("update systemset set f_value='3' where mkey='标识' and name='goods'"));
    }
    // Chooses an item and an operator, types a value (when the item has a
    // value control) and adds the condition.
    static void Add(TFquery& w, const char* item, const char* op, const char* value = nullptr, bool open = false, bool close = false)
    {
        // findText gives -1 for a caption the report lacks, which leaves no item chosen.
        // SpeedButton4Click then refuses with a message instead of adding a condition.
        w.ComboBox1->setCurrentIndex(w.ComboBox1->findText(S(item)));
        w.ComboBox2->setCurrentIndex(w.ComboBox2->findText(S(op)));
        if (value) {
            // The value control is found by object name. Only "qvalue" is filled here. Chooser and
            // date items put their control under "qvalue_1", so Add cannot type into them.
            QWidget* control = w.TabSheet2->findChild<QWidget*>(QStringLiteral("qvalue"));
            if (auto* edit = qobject_cast<QLineEdit*>(control))
                edit->setText(S(value));
            else if (auto* box = qobject_cast<QComboBox*>(control))
                box->setEditText(S(value));
            else
                ADD_FAILURE() << item << " has no value control";
        }
        // Both brackets are set on every call, so a tick left over from the previous call never
        // leaks into this condition.
        w.CheckBox1->setChecked(open);
        w.CheckBox2->setChecked(close);
        w.SpeedButton4Click();
    }
};

TEST_F(CustomQueryWindow, TheBuilderWritesTheConditionLanguage)
{
    // Collects the message boxes the window raises, as (text, title) pairs, so the test can
    // compare them instead of blocking on them.
    Captured boxes;
    TFquery w;
    w.ReportName = S("商品销售查询");
    w.show();
    EXPECT_EQ(w.ComboBox1->currentText(), S("商品全名")) << "the preferred item";
    // The and/or connectors stay disabled while the memo is empty, because the first condition is
    // written without a connector.
    EXPECT_FALSE(w.RadioButton1->isEnabled());

    Add(w, "商品全名", "包含", "镜'片");
    EXPECT_EQ(w.Memo1->toPlainText(), S("商品全名 [包含] '镜'片'")) << "first condition: no connector, text quoted as typed";
    EXPECT_TRUE(w.RadioButton1->isEnabled() && w.RadioButton2->isEnabled());
    EXPECT_TRUE(w.RadioButton1->isChecked());

    // Choosing RadioButton2 makes the next condition start with [或者], as the memo checked below
    // shows.
    w.RadioButton2->setChecked(true);
    Add(w, "销售金额", "大于", "100", true);
    // 为空 takes no value. The closing bracket follows the operator after a single space, which
    // gives the "[为空] )" at the end of the expected memo.
    Add(w, "商品类别", "为空", nullptr, false, true);
    EXPECT_EQ(w.TabSheet2->findChild<QWidget*>(QStringLiteral("qvalue")), nullptr) << "为空 frees the value control";
    EXPECT_FALSE(w.CheckBox1->isChecked() || w.CheckBox2->isChecked()) << "both brackets unticked after adding";
    // Traced: the first condition has no connector. The second adds " [或者] (" because it is
    // connected with or and opens a bracket; 100 stays bare because the item is a number. The
    // third adds " [或者] " and closes the bracket.
    EXPECT_EQ(w.Memo1->toPlainText(), S("商品全名 [包含] '镜'片' [或者] (销售金额 [大于] 100 [或者] 商品类别 [为空] )"));

    // A choice item offers its pieces; a chooser item has its button; a
    // date item its picker.
    w.ComboBox1->setCurrentIndex(w.ComboBox1->findText(S("单据类型")));
    w.ComboBox2->setCurrentIndex(w.ComboBox2->findText(S("等于")));
    auto* kinds = w.TabSheet2->findChild<QComboBox*>(QStringLiteral("qvalue"));
    ASSERT_TRUE(kinds);
    EXPECT_EQ(kinds->count(), 4);
    EXPECT_EQ(kinds->itemText(2), S("销售退货单"));
    // The close-bracket box sits 3 pixels to the right of whatever value control the item
    // produced, so the layout follows that control's width.
    EXPECT_EQ(w.CheckBox2->x(), kinds->x() + kinds->width() + 3);
    w.ComboBox1->setCurrentIndex(w.ComboBox1->findText(S("分店仓库")));
    // A chooser item makes its button under "qvalue_1", not "qvalue".
    auto* button = w.TabSheet2->findChild<QWidget*>(QStringLiteral("qvalue_1"));
    ASSERT_TRUE(button);
    EXPECT_EQ(w.CheckBox2->x(), button->x() + button->width() + 3);
    w.ComboBox1->setCurrentIndex(w.ComboBox1->findText(S("日期")));
    EXPECT_TRUE(qobject_cast<QDateEdit*>(w.TabSheet2->findChild<QWidget*>(QStringLiteral("qvalue_1"))));

    // Clearing the memo makes the next condition the first again.
    w.Memo1->clear();
    // Emptying the memo disables the connectors again, just as on a fresh window.
    EXPECT_FALSE(w.RadioButton1->isEnabled());
    Add(w, "销售数量", "小于等于", "2");
    EXPECT_EQ(w.Memo1->toPlainText(), S("销售数量 [小于等于] 2"));

    // Nothing chosen: the memo stays as it is.
    w.ComboBox2->setCurrentIndex(-1);
    // Two refusals in a row: first the operator is missing, then the item as well. The expected
    // boxes list them in that order and the memo is untouched.
    w.SpeedButton4Click();
    w.ComboBox1->setCurrentIndex(-1);
    w.SpeedButton4Click();
    EXPECT_EQ(w.Memo1->toPlainText(), S("销售数量 [小于等于] 2"));
    EXPECT_EQ(boxes.shown, (QList<Shown> { { S("请选择条件。"), S("提示") }, { S("请选择查询项目。"), S("提示") } }));
    w.close();
}

TEST_F(CustomQueryWindow, RunsOverTheCustomDefinitionSortedAsTheRankingSays)
{
    Captured boxes;
    // The third number acts as a unit price. 镜片B sells 2×80 + 1×80 = 240, 镜架A 150, and 镜片C 40 + 40
    // = 80, the totals checked below.
    Sell(S("零售单"), { { 1, 1, 150 }, { 2, 2, 80 }, { 3, 1, 40 } });
    Sell(S("零售单"), { { 2, 1, 80 }, { 3, 1, 40 } });
    TFquery w;
    w.ReportName = S("商品销售查询");
    w.show();
    // Only 镜片B is both under /镜片 and above 100. 镜片C is under /镜片 but reaches only 80.
    w.Memo1->setPlainText(S("商品类别 [包含] '/镜片' [并且] 销售金额 [大于] 100"));
    w.SpeedButton6Click();
    EXPECT_EQ(w.QueryMode, S("自定义一般查询"));
    EXPECT_EQ(Column(w, "商品全名"), (QStringList { S("镜片B") })) << "镜片C sold 80 only";
    EXPECT_EQ(At(w, "销售金额", 1), QStringLiteral("240"));
    // The actions act on the selected rows: no group, having or order.
    EXPECT_TRUE(w.LastWhere.contains(S("goods.class like '%/镜片%'"))) << w.LastWhere.toStdString();
    // 包含 has become a like with % on both sides of the value. The condition was placed in the
    // where part of the selected rows.
    EXPECT_FALSE(w.LastWhere.contains(QStringLiteral("group by")) || w.LastWhere.contains(QStringLiteral("having")));

    // The staged copy sorts by amount, most first.
    w.Memo1->setPlainText(S("销售金额 [大于] 0"));
    w.SpeedButton6Click();
    EXPECT_EQ(Column(w, "商品全名"), (QStringList { S("镜片B"), S("镜架A"), S("镜片C") }));
    EXPECT_EQ(Column(w, "销售金额"), (QStringList { QStringLiteral("240"), QStringLiteral("150"), QStringLiteral("80") }));
    // The staged sort leaves no spxscx.db behind in the data directory.
    EXPECT_FALSE(QFile::exists(QDir(DataDir()).filePath(QStringLiteral("spxscx.db"))));

    // An empty memo runs with the fixed pieces only.
    w.Memo1->clear();
    w.SpeedButton6Click();
    EXPECT_EQ(Column(w, "商品全名").size(), 3);
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();

    // Reset empties the memo and the rows.
    w.Memo1->setPlainText(S("x"));
    // SpeedButton5Click is the reset.
    w.SpeedButton5Click();
    EXPECT_TRUE(w.Memo1->toPlainText().isEmpty());
    EXPECT_TRUE(Column(w, "商品全名").isEmpty());
    w.close();
}

TEST_F(CustomQueryWindow, RefusedConditionsKeepTheRowsShown)
{
    Captured boxes;
    Sell(S("零售单"), { { 1, 1, 150 } });
    TFquery w;
    w.ReportName = S("商品销售查询");
    w.show();
    // An unconditioned run first, so that each refusal below can be checked against these rows and
    // this LastWhere.
    w.SpeedButton6Click();
    ASSERT_EQ(Column(w, "商品全名"), (QStringList { S("镜架A") }));
    const QString lastWhere = w.LastWhere;
    // Each memo is refused with the same box. Its two checks prove that neither the grid nor
    // LastWhere takes any piece of the refused statement.
    const struct {
        const char* what;
        const char* memo;
    } cases[] = {
        { "an item the report does not have", "未知项目 [等于] 1" },
        { "no operator", "商品全名 '镜架'" },
        { "a bracket never closed: the server refuses", "(商品全名 [包含] '镜'" },
    };
    for (const auto& c : cases) {
        boxes.shown.clear();
        w.Memo1->setPlainText(S(c.memo));
        w.SpeedButton6Click();
        EXPECT_EQ(boxes.shown, (QList<Shown> { { kConditionErrorText, S("提示") } })) << c.what;
        EXPECT_EQ(Column(w, "商品全名"), (QStringList { S("镜架A") })) << c.what;
        EXPECT_EQ(w.LastWhere, lastWhere) << c.what;
    }
    w.close();

    boxes.shown.clear();
    // A report name with no custom definition is refused with a message of its own before anything
    // is composed.
    TFquery none;
    none.ReportName = S("未有的报表");
    none.show();
    none.SpeedButton6Click();
    EXPECT_EQ(boxes.shown.value(0).text, S("请选择查询结果。"));
    none.close();
}

TEST_F(CustomQueryWindow, OrBetweenAPlainAndASummedItemAsksWhatItSays)
{
    Captured boxes;
    // Goods 4 is outside /镜片 and held only at store 2. It is the 3 of 隐形镜片D in the stock summary
    // below.
    Exec(QStringLiteral("insert into goods (id, number, name, unit, class, jhprice, lsprice) values (4, 'G004', '隐形镜片D', '盒', '/隐形眼镜', 10, 40)"));
    Exec(QStringLiteral("insert into storegoods (id, storeid, goodsid, kcnumber, kcmoney) values (4, 2, 4, 3, 30)"));
    TFquery w;
    w.ReportName = S("库存查询");
    w.show();
    // In stock: 镜架A 10 (总店), 镜片B 20 + 5 (总店, 分店), 隐形镜片D 3 (分店).
    const struct {
        const char* memo;
        QStringList goods;
    } cases[] = {
        { "商品全名 [包含] '隐形' [或者] (库存数量 [大于] 20)", { S("镜片B"), S("隐形镜片D") } },
        { "(库存数量 [大于] 20) [或者] 商品全名 [包含] '隐形'", { S("镜片B"), S("隐形镜片D") } },
        { "商品全名 [包含] '镜片' [并且] (库存数量 [大于] 4 [或者] 商品全名 [包含] '隐形')", { S("镜片B"), S("隐形镜片D") } },
        { "(商品全名 [包含] '镜架' [或者] 库存数量 [小于] 5) [并且] 分店仓库 [等于] '分店'", { S("隐形镜片D") } },
        // "并且" keeps filtering the stock rows before they are added up.
        { "分店仓库 [等于] '分店' [并且] 库存数量 [大于] 4", { S("镜片B") } },
        { "商品全名 [包含] '镜' [并且] 库存数量 [大于] 20", { S("镜片B") } },
    };
    for (const auto& c : cases) {
        // The tab is reselected and the button clicked through QTest, so each case runs through
        // the button as a user's click would.
        w.PageControl1->setCurrentWidget(w.TabSheet2);
        w.Memo1->setPlainText(S(c.memo));
        QTest::mouseClick(w.SpeedButton6, Qt::LeftButton);
        QStringList shown = Column(w, "商品全名");
        // Sorted because only the set of goods is asserted, not the order of the rows.
        shown.sort();
        EXPECT_EQ(shown, c.goods) << c.memo;
    }
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
    w.close();
}

TEST_F(CustomQueryWindow, ScopesOfTheOperatorNarrowTheCustomRun)
{
    Captured boxes;
    TFquery w;
    w.ReportName = S("库存查询");
    w.show();
    // The user changes after the window is shown. The run therefore uses the scope in force when
    // SpeedButton6Click runs; "|分店|" lists a single store.
    UseUser(S("分店员"), { S("库存查询权限") }, S("|分店|"));
    w.Memo1->setPlainText(S("库存数量 [大于] 0"));
    w.SpeedButton6Click();
    EXPECT_EQ(Column(w, "商品全名"), (QStringList { S("镜片B") })) << "the branch holds only 镜片B";
    // 5 is the branch's own stock of 镜片B, not the 25 it holds across both stores.
    EXPECT_EQ(At(w, "库存数量", 1), QStringLiteral("5"));
    EXPECT_TRUE(w.LastWhere.contains(S("(store.name='分店')"))) << w.LastWhere.toStdString();
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
    w.close();
}

TEST_F(CustomQueryWindow, OneTraderAtATime)
{
    Captured boxes;
    // 批发甲 has 300 receivable and 供货乙 has 120 payable, so the preset's or matches both of them.
    Exec(QStringLiteral("insert into customer (id, number, name, class, ysmoney, yfmoney) values (2, 'C002', '批发甲', '/批发客户', 300, 0), "
                        "(3, 'C003', '供货乙', '/供货商', 0, 120)"));
    // The main window's entry: its preset runs at once.
    TFquery w;
    w.ReportName = S("应收应付查询");
    // The memo is written before show(). The preset runs while the window opens, with its first
    // tab hidden.
    w.Memo1->setPlainText(S("(应收款 [不等于] 0 [或者] 应付款 [不等于] 0)"));
    w.show();
    EXPECT_FALSE(w.PageControl1->isTabVisible(0));
    EXPECT_EQ(w.QueryMode, S("自定义一般查询"));
    EXPECT_EQ(Column(w, "客商全名"), (QStringList { S("批发甲"), S("供货乙") }));
    EXPECT_EQ(At(w, "应收款", 1), QStringLiteral("300"));
    ASSERT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();

    // With two traders matching, the run is refused and the old rows stay. A condition that
    // narrows the result to the single code C003 passes.
    w.OneTraderOnly = true;
    w.SpeedButton6Click();
    EXPECT_EQ(boxes.shown, (QList<Shown> { { S("对不起，您一次只能查询一个客商的应收应付。"), S("提示") } }));
    EXPECT_EQ(Column(w, "客商全名"), (QStringList { S("批发甲"), S("供货乙") })) << "the grid keeps its rows";
    boxes.shown.clear();
    w.Memo1->setPlainText(S("客商编号 [等于] 'C003'"));
    w.SpeedButton6Click();
    EXPECT_EQ(Column(w, "客商全名"), (QStringList { S("供货乙") }));
    EXPECT_TRUE(boxes.shown.isEmpty());
    w.close();
}

// The main window's preset and every reminder condition read against the
// shipped custom definitions, and run when their window opens.
TEST_F(CustomQueryWindow, PresetAndRemindersRunOnTheirCustomDefinitions)
{
    Captured boxes;
    // A customersw row dated b that is still open. AffairsReminder(b, 2) should find it, and 事务查询
    // checks its 提醒内容 below.
    Exec(QStringLiteral("insert into customersw (id, customerid, rq, txnr, ifwc) values (1, 1, '2024-03-01', '取镜', '否')"));
    const QString b = QStringLiteral("2024-03-01");
    const QList<ReminderReport> reminders {
        { S("应收应付查询"), QString(), S("(应收款 [不等于] 0 [或者] 应付款 [不等于] 0)") },
        OverdueReminder(b), OverLimitReminder(), BirthdayReminder(b, 0, S("3")), AffairsReminder(b, 2),
        ReexaminationReminder(b), WholesaleCustomersReminder(b), SuppliersReminder(b),
    };
    for (const ReminderReport& r : reminders) {
        QString where, having;
        // The memo is translated against the report's custom definition with the module's
        // definitions database, filling where and having the way the window would.
        EXPECT_TRUE(TranslateCondition(r.memo, where, ReportNames::CustomReportName(r.reportName), having, m_module->Dbsetdata))
            << r.memo.toStdString();
        EXPECT_FALSE(where.isEmpty()) << r.memo.toStdString();
        boxes.shown.clear();
        TFquery w;
        w.ReportName = r.reportName;
        // ReportParam carries each reminder's parameter into the window before show(), where the
        // preset runs.
        w.ReportParam = r.reportParam;
        w.Memo1->setPlainText(r.memo);
        w.show();
        EXPECT_EQ(w.QueryMode, S("自定义一般查询")) << r.memo.toStdString();
        EXPECT_TRUE(boxes.shown.isEmpty()) << r.memo.toStdString() << ": " << boxes.shown.value(0).text.toStdString();
        // Only 事务查询 has a known row in this data, so it is the only one whose contents are
        // checked.
        if (r.reportName == S("事务查询"))
            EXPECT_EQ(At(w, "提醒内容", 1), S("取镜"));
        w.close();
    }
}

TEST_F(CustomQueryWindow, ConditionFilesRoundTrip)
{
    Captured boxes;
    QTemporaryDir dir;
    TFquery w;
    w.ReportName = S("商品销售查询");
    w.show();
    QString folderSeen;
    QString answer = dir.filePath(QStringLiteral("abc"));
    // This hook replaces the file dialog. Its return value is used as the chosen path, and an
    // empty string stands for a cancelled dialog. The folder it is offered must be the parent of
    // the application directory.
    w.ChooseConditionFile = [&](bool, const QString& folder) {
        folderSeen = folder;
        return answer;
    };
    // The text contains a line break so the round trip shows that breaks survive the file.
    const QString text = S("商品全名 [包含] '镜架' [并且] (销售数量 [大于] 10\n [或者] 销售数量 [小于] 0)");
    w.Memo1->setPlainText(text);
    // Saving "abc" writes abc.sql. The load hook must name the file with its extension, hence the
    // += below.
    w.Speedutton2Click();
    EXPECT_EQ(folderSeen, QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/..")));
    ASSERT_TRUE(QFile::exists(answer + QStringLiteral(".sql")));
    w.Memo1->clear();
    answer += QStringLiteral(".sql");
    w.SpeedButton13Click();
    EXPECT_EQ(w.Memo1->toPlainText(), text);
    // A loaded, non-empty memo enables the connectors just as typing would.
    EXPECT_TRUE(w.RadioButton1->isEnabled()) << "the connectors follow the loaded text";
    // A cancelled dialog changes nothing.
    answer.clear();
    w.SpeedButton13Click();
    EXPECT_EQ(w.Memo1->toPlainText(), text);
    EXPECT_TRUE(boxes.shown.isEmpty());
    w.close();
}

} // namespace

namespace {

// The custom tab with a condition written and run, as a clerk sees it.
TEST_F(CustomQueryWindow, Picture)
{
    Captured boxes;
    Sell(S("零售单"), { { 1, 1, 150 }, { 2, 2, 80 }, { 3, 1, 40 } });
    TFquery w;
    w.ReportName = S("商品销售查询");
    // A fixed size keeps the screenshot comparable between runs.
    w.resize(1024, 700);
    w.show();
    w.PageControl1->setCurrentWidget(w.TabSheet2);
    Add(w, "商品类别", "包含", "/镜片");
    Add(w, "销售金额", "大于", "100");
    // The chooser item is left selected so its button is in the picture.
    w.ComboBox1->setCurrentIndex(w.ComboBox1->findText(S("分店仓库")));
    w.SpeedButton6->click();
    // Lets layout and painting happen before the window is grabbed.
    QCoreApplication::processEvents();
    const QImage image = w.grab().toImage();
    EXPECT_TRUE(Drawn(image));
    SaveShot(image, QStringLiteral("query-custom-tab.png"));
    EXPECT_TRUE(boxes.shown.isEmpty());
    w.close();
}

// The custom tab of 库存盘点 over the stock: a price that is no number is
// refused, full-width digits are digits, and an item compared with 颜色
// keeps the connector after it.
TEST_F(CustomQueryWindow, NumberItemsTakeNumbersAndConnectorsStayApartFromTheText)
{
    // Goods 1 has 型号 equal to its 颜色 (红 and 红), goods 2 does not (A1 and 蓝). This is what the
    // comparisons with 颜色 tell apart.
    Exec(QStringLiteral("update goods set xh='红', color='红' where id=1"));
    Exec(QStringLiteral("update goods set xh='A1', color='蓝' where id=2"));
    TFquery w;
    w.ReportName = S("库存盘点");
    w.show();
    const QString refused = S("查询条件有错，请检查查询条件。");
    // 1OO uses the letter O and is refused. The full-width digits read as 100, and '８０' is a
    // number even when quoted. Quoted or bare, 颜色 is read as the item, so only goods 1 matches it.
    const struct {
        const char* text;
        bool refused;
        QStringList names;
    } cases[] = {
        { "零售价 [小于] abc", true, {} },
        { "零售价 [大于] 1OO", true, {} },
        { "零售价 [大于] １００", false, { S("镜架A") } },
        { "零售价 [大于等于] '８０'", false, { S("镜架A"), S("镜片B") } },
        { "型号 [等于] '颜色' [并且] 零售价 [大于] 0", false, { S("镜架A") } },
        { "零售价 [大于] 0 [并且] 型号 [等于] 颜色", false, { S("镜架A") } },
        { "型号 [等于] 颜色 [或者] 商品全名 [等于] '镜片B'", false, { S("镜架A"), S("镜片B") } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh Captured for each case, so no box carries over from a refused case into the next
        // one.
        Captured boxes;
        w.Memo1->setPlainText(S(c.text));
        w.SpeedButton6Click();
        if (c.refused) {
            EXPECT_EQ(boxes.shown.value(0).text, refused);
            continue;
        }
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
        EXPECT_EQ(Column(w, "商品全名"), c.names);
    }
    w.close();
}

// A date item compares dates: "2024-2-26" and a bare 2024-03-05 read as the
// dates they are; a value that is no date is refused.
TEST_F(CustomQueryWindow, DateItemsReadTheirValuesAsDates)
{
    // Goods 3 sells twice, on 03-10 and 09-30, so it is the only one after 2024-03-05. Both bounds
    // are inclusive, which keeps 02-26 and 03-05.
    Sell(S("零售单"), { { 1, 1, 150 } }, QStringLiteral("2024-02-26"));
    Sell(S("零售单"), { { 2, 1, 80 } }, QStringLiteral("2024-03-05"));
    Sell(S("零售单"), { { 3, 1, 40 } }, QStringLiteral("2024-03-10"));
    Sell(S("零售单"), { { 3, 1, 40 } }, QStringLiteral("2024-09-30"));
    TFquery w;
    w.ReportName = S("商品销售查询");
    w.show();
    const struct {
        const char* text;
        bool refused;
        QStringList names;
    } cases[] = {
        { "日期 [大于等于] '2024-2-26' [并且] 日期 [小于等于] '2024-3-5'", false, { S("镜架A"), S("镜片B") } },
        { "日期 [小于等于] '2024-3-5'", false, { S("镜架A"), S("镜片B") } },
        { "日期 [等于] 2024-03-05", false, { S("镜片B") } },
        { "日期 [大于] '２０２４－３－５'", false, { S("镜片C") } },
        { "日期 [等于] '三月五日'", true, {} },
        { "日期 [小于] '2024-13-01'", true, {} },
        { "日期 [包含] '2024-09'", false, { S("镜片C") } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Captured boxes;
        w.Memo1->setPlainText(S(c.text));
        w.SpeedButton6Click();
        if (c.refused) {
            EXPECT_EQ(boxes.shown.value(0).text, S("查询条件有错，请检查查询条件。"));
            continue;
        }
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
        QStringList names = Column(w, "商品全名");
        // Sorted because only the set of goods is asserted.
        names.sort();
        EXPECT_EQ(names, c.names);
    }
    w.close();
}

} // namespace
