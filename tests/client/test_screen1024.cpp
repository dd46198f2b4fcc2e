// The windows as a clerk sees them on a 1024×768 screen: every top-level
// window the client opens lies wholly on the screen, and Qt's own texts
// read Chinese. The suites run on an offscreen screen of that size (see
// tests/CMakeLists.txt) and skip on any other.
#include "browser/Ucheckinfo.h"
#include "documentfixture.h"
#include "modalsteps.h"
#include "pickers/Ucchoose.h"
#include "pickers/Uchoose.h"
#include "shell/Udialog.h"
#include "pickers/Ujpchoose.h"
#include "printing/umyReport.h"
#include "reports/framework/Uchart.h"
#include "reports/actions/Uqdetail.h"
#include "reports/framework/Uquery.h"
#include "shell/Udatapathset.h"
#include "shell/Uset.h"
#include "shell/Usystemset.h"
#include "shell/fontmap.h"
#include "qtchinese.h"

#include <QCalendarWidget>
#include <QFontInfo>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

namespace {

// True only when a primary screen exists and its whole geometry is exactly 1024×768. A missing
// screen yields false, so the suites skip rather than crash.
bool OnDeskScreen()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    return s && s->geometry().size() == QSize(1024, 768);
}

// Fixture for the 1024×768 suites. `SetUp` skips on any other screen before touching the database.
// `m_set` records that the base setup was entered, so `TearDown` undoes only what `SetUp` began.
class Screen1024 : public DocumentFixture {
protected:
    void SetUp() override
    {
        // `GTEST_SKIP` returns from `SetUp` at once, leaving `m_set` false and
        // `DocumentFixture::SetUp` never called.
        if (!OnDeskScreen())
            GTEST_SKIP() << "runs on the 1024x768 offscreen screen";
        // Set before the base setup runs, so the base teardown still runs even if that setup fails
        // partway.
        m_set = true;
        ASSERT_NO_FATAL_FAILURE(DocumentFixture::SetUp());
    }
    void TearDown() override
    {
        if (m_set)
            DocumentFixture::TearDown();
    }

    // The window, frame included, inside the screen's available area.
    static void ExpectOnScreen(QWidget& w, const QString& what)
    {
        // Lets pending show, resize and layout events land, so the geometries read below are the
        // ones actually on screen.
        QCoreApplication::processEvents();
        ASSERT_TRUE(w.isVisible()) << what.toStdString();
        // The available area leaves out the parts of the screen the window system reserves, so a
        // window that merely fits the full 1024×768 can still fail.
        const QRect area = w.screen()->availableGeometry();
        const QRect frame = w.frameGeometry();
        EXPECT_TRUE(area.contains(frame)) << what.toStdString() << ": frame " << frame.x() << "," << frame.y() << " "
                                          << frame.width() << "x" << frame.height();
        // And what it holds inside it: no child reaches past its edge.
        for (QWidget* child : w.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // Hidden children take no space. Child windows are skipped because they are separate
            // top-levels, checked by their own call.
            if (!child->isVisible() || child->isWindow())
                continue;
            // A child's geometry is in its parent's coordinates, so it is compared with `rect()`,
            // whose origin is (0,0), not with the frame.
            EXPECT_TRUE(w.rect().contains(child->geometry())) << what.toStdString() << ": " << child->metaObject()->className() << " "
                                                            << child->objectName().toStdString();
        }
    }

    // Renders the widget off the screen; a null image ends the helper. The image must pass `Drawn`
    // before `SaveShot` writes it under the fixture's `m_dir`.
    void Save(QWidget& widget, const QString& name)
    {
        const QImage image = widget.grab().toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(Drawn(image)) << name.toStdString();
        SaveShot(image, name, m_dir.path());
    }

    // Empties the goods, stock and document tables, then adds one frame good held at store 1. The
    // stock value of 600 is 10 units at the purchase price of 60. The last statement sets the
    // `systemset` values for goods and storegoods to '1'.
    void Shop()
    {
        for (const char* t : { "goods", "storegoods", "maincheck", "detailcheck" })
            Exec(QStringLiteral("delete from ") + QLatin1String(t));
        Exec(QStringLiteral("insert into goods (id, number, name, unit, class, jhprice, lsprice, ifdz, jfl) "
                            "values (1, 'G001', '镜架A', '副', '/镜架', 60, 150, '是', 0)"));
        Exec(QStringLiteral("insert into storegoods (id, storeid, goodsid, kcnumber, kcmoney) values (1, 1, 1, 10, 600)"));
        Exec(QStringLiteral("update systemset set f_value='1' where mkey='标识' and name in ('goods','storegoods')"));
    }

    bool m_set = false;
};

} // namespace

TEST_F(Screen1024, EveryWindowOfTheClientOpensWhollyOnScreen)
{
    // The main window: maximised.
    {
        Tdata* module = data;
        data = nullptr; // no data module: the first show asks for no address
        TFmain main;
        main.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(main.isMaximized());
        ExpectOnScreen(main, QStringLiteral("主窗口"));
        // A maximised frame takes nearly the whole 1024-pixel width.
        EXPECT_GE(main.frameGeometry().width(), 1000);
        data = module;
    }
    {
        TFdatapathset address;
        address.show();
        ExpectOnScreen(address, QStringLiteral("服务器地址"));
    }
    // The input dialog in each of its modes.
    const QStringList modes = DialogModeNames();
    // A floor on the count, so an empty mode list cannot pass the loop below vacuously.
    EXPECT_GT(modes.size(), 30);
    for (const QString& mode : modes) {
        TFdialog d;
        d.DialogMode = mode;
        d.Inputs = { QStringLiteral("超级用户"), QString() };
        d.show();
        ExpectOnScreen(d, mode);
        d.close();
    }
    // The pickers.
    for (const char* mode : { "商品选择", "零售客户选择", "分店仓库选择", "员工选择", "科目选择", "品名选择" }) {
        TFchoose c;
        c.ChooseMode = QString::fromUtf8(mode);
        // The pickers read stock of store 1.
        c.StockStoreId = QStringLiteral("1");
        c.show();
        ExpectOnScreen(c, QString::fromUtf8(mode));
        c.close();
    }
    {
        TFcchoose tree;
        tree.TreeKind = QStringLiteral("商品类别");
        tree.show();
        ExpectOnScreen(tree, QStringLiteral("商品类别选择"));
        tree.close();
    }
    // The metadata editor and the field layout window.
    {
        TFsystemset editor;
        editor.show();
        ExpectOnScreen(editor, QStringLiteral("系统设置"));
        editor.close();
        TFset layout;
        layout.SetKind = QStringLiteral("录入");
        layout.SetName = QStringLiteral("零售单录入");
        layout.SetTablePart = QStringLiteral("主表");
        layout.show();
        ExpectOnScreen(layout, QStringLiteral("设置"));
        layout.close();
    }
    // The two trading modes get a date and a branch in their header. The stock-take mode is opened
    // with none.
    for (const char* mode : { "进货", "批发", "镜片盘点" }) {
        TFjpchoose m;
        m.JpMode = QString::fromUtf8(mode);
        if (m.JpMode != QStringLiteral("镜片盘点"))
            m.HeaderValues = QStringList { QStringLiteral("rq=2024-03-01"), QStringLiteral("fdck=总店") };
        m.show();
        ExpectOnScreen(m, QStringLiteral("镜片批量选择 ") + m.JpMode);
        EXPECT_TRUE(m.SpeedButton4->isVisible());
        // `SpeedButton4` may sit deep inside the window. `mapTo` gives its rectangle in the
        // window's coordinates, which the direct-children loop of `ExpectOnScreen` would not
        // reach.
        const QRect ok(m.SpeedButton4->mapTo(&m, QPoint(0, 0)), m.SpeedButton4->size());
        EXPECT_TRUE(m.rect().contains(ok)) << mode;
        m.close();
    }
    // The document window of every kind.
    QSqlQuery kinds(m_module->Dbsetdata);
    // One document kind per `writeset` name whose setname is '主表名'. The ordering keeps the
    // failures in a stable order.
    ASSERT_TRUE(kinds.exec(QStringLiteral("select wname from writeset where setname='主表名' order by wname")));
    int opened = 0;
    while (kinds.next()) {
        TFwcheck w;
        ASSERT_TRUE(ShowNew(w, kinds.value(0).toString())) << kinds.value(0).toString().toStdString();
        ExpectOnScreen(w, kinds.value(0).toString());
        // Every document window has the fixed width of 780, which leaves room on a 1024 screen.
        EXPECT_EQ(w.width(), 780);
        ++opened;
        w.close();
    }
    // A floor that fails if kinds go missing from `writeset`, not only if one misfits.
    EXPECT_GE(opened, 43);
    // The large font makes taller rows: the window still fits.
    Exec(QStringLiteral("update systemset set f_value='true' where mkey='其它配置' and name='操作界面使用大字体'"));
    for (const char* entry : { "零售单录入", "拆装/生产单录入", "加工检测单录入" }) {
        TFwcheck w;
        ASSERT_TRUE(ShowNew(w, QString::fromUtf8(entry)));
        ExpectOnScreen(w, QStringLiteral("大字体 ") + QString::fromUtf8(entry));
        w.close();
    }
    // The report window, its detail window, the chart and the browser: they take their
    // size before they are shown, so they are placed at that size.
    {
        // `ReportName` is set before `show()`, because the window takes its size from the report
        // before it appears.
        TFquery report;
        report.ReportName = QStringLiteral("库存查询");
        report.show();
        ExpectOnScreen(report, QStringLiteral("查询结果"));
        report.close();
        TFqdetail detail;
        detail.show();
        ExpectOnScreen(detail, QStringLiteral("查询明细"));
        detail.close();
        TFchart chart;
        chart.show();
        ExpectOnScreen(chart, QStringLiteral("图表"));
        chart.close();
        TFcheckinfo browser;
        browser.BrowseMode = QStringLiteral("业务草稿");
        browser.show();
        ExpectOnScreen(browser, QStringLiteral("业务草稿"));
        browser.close();
    }
    // A message box with a long text.
    QMessageBox box(QMessageBox::Information, kInfoCaption, QString(400, QChar(0x5546)), QMessageBox::Ok);
    box.show();
    ExpectOnScreen(box, QStringLiteral("提示"));
}

TEST_F(Screen1024, QtsOwnTextsReadChinese)
{
    // Installing the translations switches the default locale. Everything below depends on it.
    ASSERT_TRUE(InstallQtChinese(*QCoreApplication::instance()));
    EXPECT_EQ(QLocale().name(), QStringLiteral("zh_CN"));
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
    // Only checked not to be the English text, without fixing the exact Chinese wording.
    EXPECT_FALSE(box.button(QMessageBox::Yes)->text().contains(QStringLiteral("Yes")));
    QLineEdit edit;
    // The caller owns the menu `createStandardContextMenu` returns, so `unique_ptr` deletes it.
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList entries;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            entries << a->text();
    EXPECT_FALSE(entries.join(QLatin1Char(' ')).contains(QStringLiteral("Copy"))) << entries.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(entries.join(QLatin1Char(' ')).contains(QStringLiteral("复制"))) << entries.join(QLatin1Char(' ')).toStdString();
    QCalendarWidget calendar;
    // `monthName(3)` is March, which reads 三月 in zh_CN.
    EXPECT_EQ(calendar.locale().monthName(3), QStringLiteral("三月"));
    // Numbers and dates the program writes itself stay as they are.
    EXPECT_EQ(QString::number(1234.5), QStringLiteral("1234.5"));
    EXPECT_EQ(QDate(2024, 3, 1).toString(QStringLiteral("yyyy-MM-dd")), QStringLiteral("2024-03-01"));
}

TEST_F(Screen1024, TheWindowsFaceIsTheInstalledCjkFamily)
{
    // Substitutions are installed first. Each Windows face must both map to Noto Sans CJK SC and
    // actually resolve to a Noto Sans CJK family, while Courier New stays unmapped.
    InstallFontSubstitutions();
    for (const char* face : { "SimSun", "宋体", "黑体", "隶书", "楷体_GB2312", "MS Sans Serif" }) {
        EXPECT_EQ(MapLayoutFont(QString::fromUtf8(face)), QStringLiteral("Noto Sans CJK SC")) << face;
        QFont f(QString::fromUtf8(face));
        f.setPixelSize(12);
        EXPECT_TRUE(QFontInfo(f).family().startsWith(QStringLiteral("Noto Sans CJK"))) << face << " " << QFontInfo(f).family().toStdString();
    }
    EXPECT_EQ(MapLayoutFont(QStringLiteral("Courier New")), QStringLiteral("Courier New"));

    // The row buttons of a document stand beside the grid's rows.
    Shop();
    TFwcheck w;
    ASSERT_TRUE(ShowNew(w, QStringLiteral("零售单录入")));
    QTableWidget* grid = w.Grid();
    ASSERT_TRUE(grid);
    for (int i = 1; i <= 6; ++i) {
        auto* b = w.findChild<QToolButton*>(QStringLiteral("mySpeedButton%1").arg(i));
        ASSERT_TRUE(b) << i;
        // Button i pairs with grid row i−1 (0-based): for i=1, row 0. The row's viewport position
        // is mapped into the grid's parent, the coordinates `b->y()` is compared in.
        const int rowTop = grid->viewport()->mapTo(grid->parentWidget(), QPoint(0, grid->rowViewportPosition(i - 1))).y();
        EXPECT_EQ(b->y(), rowTop) << i;
        // A button taller than its row would overlap the next row's button.
        EXPECT_LE(b->height(), grid->rowHeight(i - 1)) << i;
    }
}

TEST_F(Screen1024, PicturesOfTheRetailWindowTheLensMatrixAndAMessageBox)
{
    ASSERT_TRUE(InstallQtChinese(*QCoreApplication::instance()));
    InstallFontSubstitutions();
    Shop();
    {
        TFwcheck w;
        ASSERT_TRUE(ShowNew(w, QStringLiteral("零售单录入")));
        // G001 is the one good `Shop` inserted, typed into the first row's goods-number column.
        TypeCell(w.Grid(), 1, Column(w, QStringLiteral("商品编号")), QStringLiteral("G001"));
        Save(w, QStringLiteral("counter-retail.png"));
        w.close();
    }
    {
        TFjpchoose m;
        m.JpMode = QStringLiteral("进货");
        // Besides date and branch, this header carries a `ksqm` value.
        m.HeaderValues = QStringList { QStringLiteral("rq=2024-03-01"), QStringLiteral("fdck=总店"), QStringLiteral("ksqm=明月光学") };
        m.show();
        QCoreApplication::processEvents();
        Save(m, QStringLiteral("counter-lens-matrix.png"));
        m.close();
    }
    {
        QMessageBox box(QMessageBox::Question, kConfirmCaption, QStringLiteral("删除此节点，将同时删除其下级节点，是否真的删除？"),
                        QMessageBox::Yes | QMessageBox::No);
        box.show();
        QCoreApplication::processEvents();
        Save(box, QStringLiteral("counter-message-box.png"));
    }
}

// 库存查询 on the clerk's screen: a lens named with its powers shows whole in
// its column, and every column of the report is in view without scrolling;
// a name longer than the column keeps its powers in view (cut in the middle)
// and shows whole as the cell's tip.
TEST_F(Screen1024, TheStockReportShowsALensNameWholeAndAllItsColumns)
{
    Shop();
    // Two lenses, one whose name should fit its column and one longer. Their stock values are 4 ×
    // 20 = 80 and 2 × 200 = 400.
    const QString lens = QStringLiteral("树脂1.56：加硬：-12.00/-2.00");
    Exec(QStringLiteral("insert into goods (id, number, name, unit, class, jhprice, lsprice, ifdz, jfl) "
                        "values (2, 'L0000001', '%1', '片', '/镜片/树脂', 20, 80, '是', 0)").arg(lens));
    const QString longer = QStringLiteral("明光超薄非球面1.74：防蓝光膜：-10.00/-1.75");
    Exec(QStringLiteral("insert into goods (id, number, name, unit, class, jhprice, lsprice, ifdz, jfl) "
                        "values (3, 'L0000002', '%1', '片', '/镜片/树脂', 200, 880, '是', 0)").arg(longer));
    Exec(QStringLiteral("insert into storegoods (id, storeid, goodsid, kcnumber, kcmoney) values (2, 1, 2, 4, 80), (3, 1, 3, 2, 400)"));
    TFquery w;
    w.ReportName = QStringLiteral("库存查询");
    w.CanSeeCost = true;
    w.show();
    // The handler is called directly rather than by a mouse click. The events are then processed
    // so the grid shows what it read.
    w.SpeedButton1Click();
    QCoreApplication::processEvents();
    const StringMatrix& m = w.Grid();
    int name = -1, row = -1;
    // Columns are found by their header text in matrix row 0, so a moved column does not break the
    // test.
    for (int c = 0; c < m.ColCount(); ++c)
        if (m.Cell(c, 0) == QStringLiteral("商品全名"))
            name = c;
    ASSERT_GE(name, 0);
    for (int r = 1; r < m.RowCount(); ++r)
        if (m.Cell(name, r) == lens)
            row = r;
    ASSERT_GE(row, 1);
    QHeaderView* header = w.StringGrid1->horizontalHeader();
    const QFontMetrics metrics(w.StringGrid1->font());
    // The text plus the cell's margins on both sides.
    EXPECT_GE(header->sectionSize(name), metrics.horizontalAdvance(lens) + 8)
        << header->sectionSize(name) << " for " << metrics.horizontalAdvance(lens);
    // Data rows start at matrix row 1 but model row 0, hence `row - 1`.
    const QRect cell = w.StringGrid1->visualRect(w.StringGrid1->model()->index(row - 1, name));
    EXPECT_TRUE(w.StringGrid1->viewport()->rect().contains(cell));
    // Every visible column must end inside the viewport, so no column needs horizontal scrolling.
    for (int c = 0; c < m.ColCount(); ++c) {
        if (!header->isSectionHidden(c))
            EXPECT_LE(header->sectionViewportPosition(c) + header->sectionSize(c), w.StringGrid1->viewport()->width()) << m.Cell(c, 0).toStdString();
    }
    int longRow = -1;
    for (int r = 1; r < m.RowCount(); ++r)
        if (m.Cell(name, r) == longer)
            longRow = r;
    ASSERT_GE(longRow, 1);
    // One line a row, cut as the grid cuts it.
    EXPECT_FALSE(w.StringGrid1->wordWrap());
    // Elides the name with the grid's own mode, at the column width less the 8-pixel margin. This
    // reproduces what the cell draws; the powers at the end must survive.
    const QString shown = metrics.elidedText(longer, w.StringGrid1->textElideMode(), header->sectionSize(name) - 8);
    EXPECT_NE(shown, longer) << "the longer name is wider than the column";
    EXPECT_TRUE(shown.endsWith(QStringLiteral("-10.00/-1.75"))) << shown.toStdString();
    const QRect longCell = w.StringGrid1->visualRect(w.StringGrid1->model()->index(longRow - 1, name));
    // A tooltip help event at the cell's centre stands in for a hover. `QToolTip::text` then holds
    // what the grid chose to show.
    QHelpEvent hover(QEvent::ToolTip, longCell.center(), w.StringGrid1->viewport()->mapToGlobal(longCell.center()));
    QCoreApplication::sendEvent(w.StringGrid1->viewport(), &hover);
    EXPECT_EQ(QToolTip::text(), longer);
    Save(w, QStringLiteral("stock-report-lens.png"));
    // Hidden so the tooltip does not carry into the next test.
    QToolTip::hideText();
}

// The print preview on the clerk's screen: it opens wholly on the screen and
// every button of its tool bar is in view, none behind the bar's extension.
TEST_F(Screen1024, ThePrintPreviewShowsItsWholeToolBar)
{
    TfmyReport report;
    report.Title = QStringLiteral("零售单");
    const Report::ReportSink kept = Report::SetReportSink({});
    bool seen = false;
    {
        // The step runs when the preview dialog comes up. `reject()` closes it so that
        // `ShowReport` can return. `seen` proves the step ran at all.
        ModalSteps steps;
        steps.On<QPrintPreviewDialog>([&](QPrintPreviewDialog* preview) {
            seen = true;
            ExpectOnScreen(*preview, QStringLiteral("打印预览"));
            auto* bar = preview->findChild<QToolBar*>();
            ASSERT_TRUE(bar);
            int buttons = 0;
            for (QAction* a : bar->actions()) {
                if (a->isSeparator())
                    continue;
                QWidget* w = bar->widgetForAction(a);
                // A button pushed behind the tool bar's extension has no visible widget, or lies
                // outside the bar's rectangle.
                EXPECT_TRUE(w && w->isVisible()) << a->text().toStdString();
                if (w && w->isVisible()) {
                    EXPECT_TRUE(bar->rect().contains(w->geometry())) << a->text().toStdString();
                    ++buttons;
                }
            }
            // A floor so a bar that lost most of its actions does not pass.
            EXPECT_GE(buttons, 15);
            Save(*preview, QStringLiteral("print-preview.png"));
            preview->reject();
        });
        Report::ShowReport(report, Report::Output::Preview);
        QCoreApplication::processEvents();
    }
    Report::SetReportSink(kept);
    EXPECT_TRUE(seen);
}
