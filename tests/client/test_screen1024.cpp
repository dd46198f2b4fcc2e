// The windows as a clerk sees them on a 1024×768 screen: every top-level
// window the client opens lies wholly on the screen, and Qt's own texts
// read Chinese. The suites run on an offscreen screen of that size (see
// tests/CMakeLists.txt) and skip on any other.
#include "browser/Ucheckinfo.h"
#include "documentfixture.h"
#include "pickers/Ucchoose.h"
#include "pickers/Uchoose.h"
#include "pickers/Udialog.h"
#include "pickers/Ujpchoose.h"
#include "reports/actions/Uchart.h"
#include "reports/actions/Uqdetail.h"
#include "reports/framework/Uquery.h"
#include "shell/Udatapathset.h"
#include "shell/Uset.h"
#include "shell/Usystemset.h"
#include "shell/fontmap.h"
#include "qtchinese.h"

#include <QCalendarWidget>
#include <QFontInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

namespace {

bool OnDeskScreen()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    return s && s->geometry().size() == QSize(1024, 768);
}

class Screen1024 : public DocumentFixture {
protected:
    void SetUp() override
    {
        if (!OnDeskScreen())
            GTEST_SKIP() << "runs on the 1024x768 offscreen screen";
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
        QCoreApplication::processEvents();
        ASSERT_TRUE(w.isVisible()) << what.toStdString();
        const QRect area = w.screen()->availableGeometry();
        const QRect frame = w.frameGeometry();
        EXPECT_TRUE(area.contains(frame)) << what.toStdString() << ": frame " << frame.x() << "," << frame.y() << " "
                                          << frame.width() << "x" << frame.height();
        // And what it holds inside it: no child reaches past its edge.
        for (QWidget* child : w.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!child->isVisible() || child->isWindow())
                continue;
            EXPECT_TRUE(w.rect().contains(child->geometry())) << what.toStdString() << ": " << child->metaObject()->className() << " "
                                                            << child->objectName().toStdString();
        }
    }

    void Save(QWidget& widget, const QString& name)
    {
        const QImage image = widget.grab().toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(Drawn(image)) << name.toStdString();
        SaveShot(image, name, m_dir.path());
    }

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
    for (const char* mode : { "进货", "批发", "镜片盘点" }) {
        TFjpchoose m;
        m.JpMode = QString::fromUtf8(mode);
        if (m.JpMode != QStringLiteral("镜片盘点"))
            m.HeaderValues = QStringList { QStringLiteral("rq=2024-03-01"), QStringLiteral("fdck=总店") };
        m.show();
        ExpectOnScreen(m, QStringLiteral("镜片批量选择 ") + m.JpMode);
        EXPECT_TRUE(m.SpeedButton4->isVisible());
        const QRect ok(m.SpeedButton4->mapTo(&m, QPoint(0, 0)), m.SpeedButton4->size());
        EXPECT_TRUE(m.rect().contains(ok)) << mode;
        m.close();
    }
    // The document window of every kind.
    QSqlQuery kinds(m_module->Dbsetdata);
    ASSERT_TRUE(kinds.exec(QStringLiteral("select wname from writeset where setname='主表名' order by wname")));
    int opened = 0;
    while (kinds.next()) {
        TFwcheck w;
        ASSERT_TRUE(ShowNew(w, kinds.value(0).toString())) << kinds.value(0).toString().toStdString();
        ExpectOnScreen(w, kinds.value(0).toString());
        EXPECT_EQ(w.width(), 780);
        ++opened;
        w.close();
    }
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
    ASSERT_TRUE(InstallQtChinese(*QCoreApplication::instance()));
    EXPECT_EQ(QLocale().name(), QStringLiteral("zh_CN"));
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
    EXPECT_FALSE(box.button(QMessageBox::Yes)->text().contains(QStringLiteral("Yes")));
    QLineEdit edit;
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList entries;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            entries << a->text();
    EXPECT_FALSE(entries.join(QLatin1Char(' ')).contains(QStringLiteral("Copy"))) << entries.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(entries.join(QLatin1Char(' ')).contains(QStringLiteral("复制"))) << entries.join(QLatin1Char(' ')).toStdString();
    QCalendarWidget calendar;
    EXPECT_EQ(calendar.locale().monthName(3), QStringLiteral("三月"));
    // Numbers and dates the program writes itself stay as they are.
    EXPECT_EQ(QString::number(1234.5), QStringLiteral("1234.5"));
    EXPECT_EQ(QDate(2024, 3, 1).toString(QStringLiteral("yyyy-MM-dd")), QStringLiteral("2024-03-01"));
}

TEST_F(Screen1024, TheWindowsFaceIsTheInstalledCjkFamily)
{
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
        const int rowTop = grid->viewport()->mapTo(grid->parentWidget(), QPoint(0, grid->rowViewportPosition(i - 1))).y();
        EXPECT_EQ(b->y(), rowTop) << i;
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
        TypeCell(w.Grid(), 1, Column(w, QStringLiteral("商品编号")), QStringLiteral("G001"));
        Save(w, QStringLiteral("counter-retail.png"));
        w.close();
    }
    {
        TFjpchoose m;
        m.JpMode = QStringLiteral("进货");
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
