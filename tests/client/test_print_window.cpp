// The print window offscreen: loading and staging a layout, ticking and
// unticking, paper choices, adding and deleting items with their refusals,
// the write-back into printset, closing, and the direct print.
#include "printfixture.h"
#include "dialogscript.h"
#include "shell/Udialog.h"
#include "printing/stagedsection.h"
#include "shell/openers.h"
#include "registry/registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTabWidget>

using namespace PrintLayout;

namespace {

// Exercises TFprintset offscreen against a seeded layout. FormShow loads printset into the section
// lists and stages ticked items into listtemp, uptemp, downtemp and tailtemp. Ticking edits those
// staging tables, and the add and delete buttons act on the section of the current tab.
// BuildReport writes the whole window back into printset. The helpers read staged rows by ord,
// tick list items by text, and dump every printset row of the layout for a before-and-after
// comparison. FormClose must drop the staging tables, and the direct print through the window
// opener must print without showing anything.
const QString kLayout = QStringLiteral("测试列表打印");

class PrintWindow : public PrintFixture {
protected:
    // Seeds landscape A4, a small title with a font and style words, and five table columns with
    // gaps in their ords (5, 9, 12, 14, 15). Of these columns, 金额 is unticked and one has the
    // non-AB field price. It also seeds one upper item and one footer item.
    void SeedLayout()
    {
        PrintsetRow paper = SettingRow(QStringLiteral("打印纸"));
        paper.pagesize = QStringLiteral("A4");
        paper.way = QStringLiteral("横向");
        Put(kLayout, paper);
        PrintsetRow title = SettingRow(QStringLiteral("小标题"));
        title.cfname = QStringLiteral("二号店");
        title.fontname = QStringLiteral("黑体");
        title.fontsize = 14;
        title.fontstyle = QStringLiteral("fsboldfsunderline");
        Put(kLayout, title);
        PrintsetRow a = Column(QStringLiteral("行号"), QStringLiteral("AB1"), 10, 5);
        PrintsetRow b = Column(QStringLiteral("名称"), QStringLiteral("AB2"), 40, 9);
        PrintsetRow c = Column(QStringLiteral("数量"), QStringLiteral("AB3"), 0, 12);
        PrintsetRow d = Column(QStringLiteral("金额"), QStringLiteral("AB4"), 30, 14);
        d.ifp = QStringLiteral("false");
        PrintsetRow sys = Column(QStringLiteral("系统列"), QStringLiteral("price"), 20, 15);
        for (const PrintsetRow& r : { a, b, c, d, sys })
            Put(kLayout, r);
        Put(kLayout, Item(kUpper, QStringLiteral("客户"), kNameValue, 60, 1, QStringLiteral("张三")));
        Put(kLayout, Item(kFooter, QStringLiteral("页号"), kPageNo, 30, 1));
    }
    // Reads a staging table as "ord:cfname" strings in ord order.
    QStringList Staged(const QString& table)
    {
        QStringList out;
        QSqlQuery q(Db());
        q.exec(QStringLiteral("select ord, cfname from ") + table + QStringLiteral(" order by ord"));
        while (q.next())
            out << q.value(0).toString() + QLatin1Char(':') + q.value(1).toString();
        return out;
    }
    // Changing the check state is what drives restaging; a missing text fails the test and leaves
    // the helper early.
    void Tick(TFprintset& w, int section, const QString& text, bool on)
    {
        QListWidget* list = w.Sections[section].list;
        QListWidgetItem* item = list->findItems(text, Qt::MatchExactly).value(0);
        ASSERT_TRUE(item) << text.toStdString();
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    // Every column of every printset row of kLayout, in rowid order and joined by '|', so one
    // comparison notices any changed, added or removed row.
    QStringList Dump()
    {
        QStringList rows;
        QSqlQuery q(Db());
        q.exec(QStringLiteral("select * from printset where pname=") + QStringLiteral("'") + kLayout + QStringLiteral("' order by rowid"));
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << q.value(i).toString();
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }
};

TEST_F(PrintWindow, LoadsTheLayoutAndStagesTheTickedItemsNumberedFromOne)
{
    SeedLayout();
    TFprintset w;
    w.PrintName = kLayout;
    w.FormShow();
    // Only ticked columns are staged, and their stored ords 5, 9, 12 and 15 become 1 to 4; the
    // unticked 金额 is listed but not staged.
    EXPECT_EQ(Staged(QStringLiteral("listtemp")),
              (QStringList { QStringLiteral("1:行号"), QStringLiteral("2:名称"), QStringLiteral("3:数量"), QStringLiteral("4:系统列") }));
    EXPECT_EQ(w.Sections[0].list->count(), 5);
    EXPECT_EQ(w.Sections[0].list->item(3)->checkState(), Qt::Unchecked);
    EXPECT_EQ(Staged(QStringLiteral("uptemp")), QStringList { QStringLiteral("1:客户") });
    // In landscape, A4 shows length 297 and width 210, and the fixed size locks the length box.
    EXPECT_EQ(w.ComboBox1->currentText(), QStringLiteral("A4"));
    EXPECT_EQ(w.SpinEdit[5]->value(), 297);
    EXPECT_EQ(w.SpinEdit[6]->value(), 210);
    EXPECT_FALSE(w.SpinEdit[5]->isEnabled());
    EXPECT_TRUE(w.Landscape->isChecked());
    EXPECT_EQ(w.Edit2->text(), QStringLiteral("二号店"));
    // FontDialog[2] holds the small title's font, rebuilt from its face, size and style words.
    EXPECT_EQ(w.FontDialog[2].face, QStringLiteral("黑体"));
    EXPECT_TRUE(w.FontDialog[2].font().bold());
    EXPECT_TRUE(w.FontDialog[2].font().underline());
    EXPECT_FALSE(w.FontDialog[2].font().italic());
    // The grid shows the staged rows with its captions.
    EXPECT_EQ(w.Sections[0].model->rowCount(), 4);
    // The model's header for the width column is a display caption, not the field name.
    EXPECT_EQ(w.Sections[0].model->headerData(w.Sections[0].model->record().indexOf(QStringLiteral("width")), Qt::Horizontal).toString(),
              QStringLiteral("宽度(毫米)"));

    // Unticking the second of four renumbers 1, 2, 3; ticking another gives it 4.
    Tick(w, 0, QStringLiteral("名称"), false);
    EXPECT_EQ(Staged(QStringLiteral("listtemp")),
              (QStringList { QStringLiteral("1:行号"), QStringLiteral("2:数量"), QStringLiteral("3:系统列") }));
    Tick(w, 0, QStringLiteral("金额"), true);
    EXPECT_EQ(Staged(QStringLiteral("listtemp")), (QStringList { QStringLiteral("1:行号"), QStringLiteral("2:数量"),
                                                                 QStringLiteral("3:系统列"), QStringLiteral("4:金额") }));
    w.FormClose();
    // FormClose drops all four staging tables.
    for (const char* table : { "listtemp", "uptemp", "downtemp", "tailtemp" })
        EXPECT_FALSE(TableThere(QString::fromUtf8(table))) << table;
}

TEST_F(PrintWindow, PaperChoicesFillAndLockLengthAndWidth)
{
    TFprintset w;
    w.PrintName = kLayout;
    w.FormShow();
    struct Case {
        const char* paper;
        int length, width;
        bool enabled;
    };
    // Sizes that the printer-current choice keeps as they are.
    w.SpinEdit[5]->setValue(100);
    w.SpinEdit[6]->setValue(80);
    // The cases run in order on one window. Each fixed size fills length and width in millimetres
    // and locks the boxes. The printer-current choice keeps 100 × 80, and 自定义 resets to 297 × 210;
    // both leave the boxes editable.
    const Case cases[] = { { "打印机当前所设定的纸张大小", 100, 80, true }, { "A3", 420, 297, false }, { "B4", 354, 250, false },
                           { "B5", 257, 182, false },                   { "A5", 210, 148, false }, { "自定义", 297, 210, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paper);
        w.ComboBox1->setCurrentIndex(w.ComboBox1->findText(QString::fromUtf8(c.paper)));
        w.ComboBox1Change();
        EXPECT_EQ(w.SpinEdit[5]->value(), c.length);
        EXPECT_EQ(w.SpinEdit[6]->value(), c.width);
        EXPECT_EQ(w.SpinEdit[5]->isEnabled(), c.enabled);
    }
    w.FormClose();

    // A stored custom paper shows its own sizes; an unknown one selects nothing.
    PrintsetRow paper = SettingRow(QStringLiteral("打印纸"));
    paper.pagesize = QStringLiteral("自定义");
    paper.height = 140;
    paper.width = 90;
    // This layout had no printset rows until now, so the stored custom paper is the only setting
    // the next window loads.
    Put(kLayout, paper);
    TFprintset custom;
    custom.PrintName = kLayout;
    custom.FormShow();
    EXPECT_EQ(custom.SpinEdit[5]->value(), 140);
    EXPECT_EQ(custom.SpinEdit[6]->value(), 90);
    EXPECT_TRUE(custom.SpinEdit[6]->isEnabled());
    custom.FormClose();
    // Every row's pagesize becomes a value the combo box does not list, so no entry is selected.
    Exec(QStringLiteral("update printset set pagesize='Letter'"));
    TFprintset unknown;
    unknown.PrintName = kLayout;
    unknown.FormShow();
    EXPECT_EQ(unknown.ComboBox1->currentIndex(), -1);
    unknown.FormClose();
}

TEST_F(PrintWindow, AddingAndDeletingItemsWithEveryRefusal)
{
    SeedLayout();
    Put(kLayout, Item(kLower, QStringLiteral("合计"), kNameValue, 60, 1, QStringLiteral("100")));
    TFprintset w;
    w.PrintName = kLayout;
    w.FormShow();
    // The dialog stub hands back the name and then the content; an empty list makes the stub
    // report a cancelled dialog.
    QStringList answers = { QStringLiteral("备注"), QStringLiteral("请当面点清") };
    int asked = 0;
    // SetDialogRunner returns the previous runner, which is restored at the end of the test.
    const DialogRunner runner = SetDialogRunner([&](TFdialog& d) {
        ++asked;
        EXPECT_EQ(d.DialogMode, QStringLiteral("打印项目名称"));
        d.Results = answers;
        d.Accepted = !answers.isEmpty();
    });
    struct Page {
        int index;
        QString add, del;
    };
    // The page-setup, table and other-settings tabs (indexes 0, 1, 5) refuse to add. On the table
    // tab, delete only asks for a selection because nothing is selected yet. No dialog opens for
    // any of these refusals.
    const Page pages[] = { { 0, QStringLiteral("页面设置不能添加打印项目。"), QStringLiteral("页面设置不能删除打印项目。") },
                           { 1, QStringLiteral("表格设置不能添加打印项目。"), QStringLiteral("请先选中需要删除的项目。") },
                           { 5, QStringLiteral("其它设置不能添加打印项目。"), QStringLiteral("其它设置不能删除打印项目。") } };
    for (const Page& p : pages) {
        m_captured->shown.clear();
        w.PageControl1->setCurrentIndex(p.index);
        w.SpeedButton3Click();
        w.SpeedButton4Click();
        EXPECT_EQ(m_captured->shown, (QList<Shown> { { p.add, QStringLiteral("提示") }, { p.del, QStringLiteral("提示") } }));
    }
    EXPECT_EQ(asked, 0);

    // 上部: added at once, listed unticked; the same name again is refused;
    // the same name in 下部 is fine.
    w.PageControl1->setCurrentIndex(2);
    m_captured->shown.clear();
    w.SpeedButton3Click();
    // A new upper item is stored as a data-value item, ticked in printset, 50 wide and 7 high,
    // even though its list entry is unticked.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from printset where setname='上部' and cfname='备注' and ptype='数据值' and "
                                   "ifp='true' and width=50 and height=7 and content='请当面点清'")),
              1);
    EXPECT_EQ(w.Sections[1].list->findItems(QStringLiteral("备注"), Qt::MatchExactly).value(0)->checkState(), Qt::Unchecked);
    w.SpeedButton3Click();
    EXPECT_EQ(m_captured->shown, (QList<Shown> { { QStringLiteral("项目名称不能重复，请重新输入。"), QStringLiteral("提示") } }));
    w.PageControl1->setCurrentIndex(3);
    w.SpeedButton3Click();
    EXPECT_EQ(Count(QStringLiteral("select count(*) from printset where cfname='备注'")), 2);
    answers.clear(); // cancelled
    w.SpeedButton3Click();
    EXPECT_EQ(Count(QStringLiteral("select count(*) from printset where cfname='备注'")), 2);

    // Deleting: a system item is refused, No keeps it, Yes deletes it.
    m_captured->shown.clear();
    w.PageControl1->setCurrentIndex(3);
    QListWidget* lower = w.Sections[2].list;
    lower->setCurrentItem(lower->findItems(QStringLiteral("合计"), Qt::MatchExactly).value(0));
    w.SpeedButton4Click();
    EXPECT_EQ(m_captured->shown, (QList<Shown> { { QStringLiteral("不能删除系统项目。"), QStringLiteral("提示") } }));
    lower->setCurrentItem(lower->findItems(QStringLiteral("备注"), Qt::MatchExactly).value(0));
    // this->answers is the fixture's yes/no queue, not the local dialog answers. The first delete
    // gets No; the second, with the queue empty, goes ahead.
    this->answers = { false };
    w.SpeedButton4Click();
    EXPECT_EQ(Count(QStringLiteral("select count(*) from printset where setname='下部' and cfname='备注'")), 1);
    w.SpeedButton4Click();
    EXPECT_EQ(Count(QStringLiteral("select count(*) from printset where setname='下部' and cfname='备注'")), 0);
    EXPECT_EQ(questions.size(), 3); // the system item was asked about before its refusal
    EXPECT_TRUE(lower->findItems(QStringLiteral("备注"), Qt::MatchExactly).isEmpty());

    // 表格: a staged column (AB…) can go, a system column cannot; the
    // other staged rows keep their ord.
    w.PageControl1->setCurrentIndex(1);
    QListWidget* columns = w.Sections[0].list;
    m_captured->shown.clear();
    // 系统列's field is price, not an AB name, which makes it a system column that cannot be deleted.
    columns->setCurrentItem(columns->findItems(QStringLiteral("系统列"), Qt::MatchExactly).value(0));
    w.SpeedButton4Click();
    EXPECT_EQ(m_captured->shown, (QList<Shown> { { QStringLiteral("不能删除系统项目。"), QStringLiteral("提示") } }));
    columns->setCurrentItem(columns->findItems(QStringLiteral("名称"), Qt::MatchExactly).value(0));
    w.SpeedButton4Click();
    // Deleting 名称 removes its staged row without renumbering, so the others stay at 1, 3 and 4.
    EXPECT_EQ(Staged(QStringLiteral("listtemp")),
              (QStringList { QStringLiteral("1:行号"), QStringLiteral("3:数量"), QStringLiteral("4:系统列") }));
    // Names with a quote are quoted in the delete statement.
    Put(kLayout, Item(kFooter, QStringLiteral("O'Neil"), kName, 30, 2));
    // ReopenLayout reloads the layout after the direct insert, and AddCheckItem puts the footer
    // entry in the list so it can be selected.
    w.ReopenLayout();
    AddCheckItem(w.Sections[3].list, QStringLiteral("O'Neil"), false);
    w.PageControl1->setCurrentIndex(4);
    w.Sections[3].list->setCurrentItem(w.Sections[3].list->findItems(QStringLiteral("O'Neil"), Qt::MatchExactly).value(0));
    w.SpeedButton4Click();
    EXPECT_EQ(Count(QStringLiteral("select count(*) from printset where cfname=?"), { QStringLiteral("O'Neil") }), 0);
    SetDialogRunner(runner);
    w.FormClose();
}

TEST_F(PrintWindow, ANewItemIsNamedThroughTheInputDialog)
{
    TFprintset w;
    w.PrintName = kLayout;
    w.FormShow();
    EXPECT_TRUE(w.SpeedButton3->isEnabled());
    DialogScript script;
    script.Then([](TFdialog& d) {
        // The script fills the dialog's name and content edits and accepts; the footer tab (index
        // 4) receives the item.
        d.Find<QLineEdit>(QStringLiteral("edit1"))->setText(QStringLiteral("售后电话"));
        d.Find<QPlainTextEdit>(QStringLiteral("memo2"))->setPlainText(QStringLiteral("400-800-1234"));
        d.AcceptDialog();
    });
    w.PageControl1->setCurrentIndex(4);
    w.SpeedButton3Click();
    // The script records the mode of each dialog it handled, so this shows that exactly one
    // item-name dialog opened.
    EXPECT_EQ(script.modes, QStringList { QStringLiteral("打印项目名称") });
    EXPECT_EQ(One(QStringLiteral("select content from printset where pname=? and setname='表尾' and cfname='售后电话'"), { kLayout }).toString(),
              QStringLiteral("400-800-1234"));
    w.FormClose();
}

TEST_F(PrintWindow, TheWriteBackStoresTheWindowInOneTransaction)
{
    SeedLayout();
    // Raw rows for two settings that the window should load and then delete once they are turned
    // off.
    Exec(QStringLiteral("insert into printset (pname, setname, efname) values (?, '不打印表头', 'true')"), { kLayout });
    Exec(QStringLiteral("insert into printset (pname, setname, lft) values (?, '大标题左间距', 30)"), { kLayout });
    TFprintset w;
    w.PrintName = kLayout;
    w.FormShow();
    // The stored flag and left spacing show up in CheckBox[3] and SpinEdit[14].
    EXPECT_TRUE(w.CheckBox[3]->isChecked());
    EXPECT_EQ(w.SpinEdit[14]->value(), 30);
    w.Edit1->setText(QStringLiteral("商品清单"));
    w.CheckBox[3]->setChecked(false); // deleted
    w.CheckBox[9]->setChecked(true);  // created
    w.CheckBox[7]->setChecked(true);
    w.SpinEdit[13]->setValue(15);
    w.SpinEdit[14]->setValue(0);      // deleted
    w.SpinEdit[12]->setValue(8);      // created
    w.FontDialog[3] = { QStringLiteral("宋体"), 9, {} };  // no row
    w.FontDialog[4] = { QStringLiteral("宋体"), 10, {} }; // a row
    w.FontDialog[5] = { QStringLiteral("隶书"), 12, {} };
    w.FontDialog[2].style = QStringLiteral("fsitalic");
    Tick(w, 0, QStringLiteral("名称"), false);
    w.Landscape->setChecked(true);
    // BuildReport performs the write-back; the checks below read printset directly.
    ASSERT_TRUE(w.BuildReport());
    auto row = [&](const QString& set, const QString& column) {
        return One(QStringLiteral("select ") + column + QStringLiteral(" from printset where pname=? and setname=?"), { kLayout, set });
    };
    auto exists = [&](const QString& set) {
        return Count(QStringLiteral("select count(*) from printset where pname=? and setname=?"), { kLayout, set }) == 1;
    };
    struct Case {
        const char* set;
        bool there;
    };
    // Settings turned off or set to their no-row value (false flag, spacing 0, table font 宋体 9)
    // have no row, and the others exist. 页边距 and 公司标志 exist although the test never set them.
    for (const Case& c : { Case { "不打印表头", false }, Case { "加粗表格线", true }, Case { "固定打印行数", true },
                           Case { "大标题左间距", false }, Case { "表格行高", true }, Case { "表格字体", false },
                           Case { "表尾字体", true }, Case { "其它内容字体", true }, Case { "页边距", true }, Case { "公司标志", true } })
        EXPECT_EQ(exists(QString::fromUtf8(c.set)), c.there) << c.set;
    EXPECT_EQ(row(QStringLiteral("固定打印行数"), QStringLiteral("height")).toInt(), 15);
    EXPECT_EQ(row(QStringLiteral("表格行高"), QStringLiteral("height")).toInt(), 8);
    EXPECT_EQ(row(QStringLiteral("表尾字体"), QStringLiteral("fontsize")).toInt(), 10);
    // A new big title takes 楷体_GB2312 16; the stored small title its own font.
    EXPECT_EQ(row(QStringLiteral("大标题"), QStringLiteral("fontname")).toString(), QStringLiteral("楷体_GB2312"));
    EXPECT_EQ(row(QStringLiteral("大标题"), QStringLiteral("fontsize")).toInt(), 16);
    EXPECT_EQ(row(QStringLiteral("大标题"), QStringLiteral("cfname")).toString(), QStringLiteral("商品清单"));
    EXPECT_EQ(w.FontDialog[1].face, QStringLiteral("楷体_GB2312"));
    EXPECT_EQ(row(QStringLiteral("小标题"), QStringLiteral("fontstyle")).toString(), QStringLiteral("fsitalic"));
    EXPECT_EQ(row(QStringLiteral("打印纸"), QStringLiteral("way")).toString(), QStringLiteral("横向"));
    // A layout without margins takes 10 mm on every side.
    EXPECT_EQ(row(QStringLiteral("页边距"), QStringLiteral("tp")).toInt(), 10);
    // Section choices: unticked → false; a chosen width 0 is stored as 25.
    auto column = [&](const QString& name, const QString& field) {
        return One(QStringLiteral("select ") + field + QStringLiteral(" from printset where pname=? and setname='表格' and cfname=?"),
                   { kLayout, name });
    };
    EXPECT_EQ(column(QStringLiteral("名称"), QStringLiteral("ifp")).toString(), QStringLiteral("false"));
    // Width 0 on 数量 is stored as 25, and its ord is 2 because 名称 before it was unticked.
    EXPECT_EQ(column(QStringLiteral("数量"), QStringLiteral("width")).toInt(), 25);
    EXPECT_EQ(column(QStringLiteral("数量"), QStringLiteral("ord")).toInt(), 2);
    EXPECT_EQ(column(QStringLiteral("金额"), QStringLiteral("ifp")).toString(), QStringLiteral("false"));

    // A failure inside the write-back leaves printset as it was.
    const QStringList before = Dump();
    w.CheckBox[9]->setChecked(false);
    w.Edit1->setText(QStringLiteral("不会保存"));
    // Dropping a staging table that the write-back uses makes it throw, after the edits above
    // would have changed rows.
    Exec(QStringLiteral("drop table tailtemp"));
    m_captured->shown.clear();
    EXPECT_FALSE(Guarded([&] { w.BuildReport(); }));
    EXPECT_EQ(Dump(), before);
    EXPECT_FALSE(m_captured->shown.isEmpty());
    // On failure no report is built, so fmyReport stays null.
    EXPECT_EQ(w.fmyReport, nullptr);
}

TEST_F(PrintWindow, ADirectPrintShowsNothingAndLeavesNoTableBehind)
{
    SeedLayout();
    StageLines(3, 4);
    int windows = 0;
    // Counts jobs that ran while a top-level widget existed and a modal widget was active; zero
    // means the direct print put up nothing modal.
    onJob = [&](TfmyReport&, Report::Output) { windows += QApplication::topLevelWidgets().size() > 0 && QApplication::activeModalWidget() ? 1 : 0; };
    // The opener takes the window's fields by name, and DirectPrint 'true' makes it print at once
    // without showing the window.
    WindowFields fields { { QStringLiteral("PrintName"), kLayout }, { QStringLiteral("PrintTable"), QStringLiteral("printtemp") },
                          { QStringLiteral("DirectPrint"), QStringLiteral("true") } };
    RegisterAllWindowOpeners();
    ASSERT_TRUE(OpenWindow(QStringLiteral("TFprintset"), fields));
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0].output, Report::Output::Print);
    // The job carries the window's fixed print title, not the layout name.
    EXPECT_EQ(jobs[0].title, QStringLiteral("Brivant打印"));
    EXPECT_EQ(windows, 0);
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_TRUE(m_captured->shown.isEmpty());
    for (const char* table : { "listtemp", "uptemp", "downtemp", "tailtemp" })
        EXPECT_FALSE(TableThere(QString::fromUtf8(table))) << table;
    // No global TFprintset instance remains once the direct print is over.
    EXPECT_EQ(Fprintset, nullptr);
}

} // namespace
