// The export to a spreadsheet: the workbook read back (a zip of XML) cell by
// cell, the text format of the cells that keep their text, the write-back of
// the titles, the file the clerk chose, and the message when no program
// opens the workbook.
#include "printfixture.h"
#include "printing/xlsxbook.h"
#include "savedialog.h"
#include "sheetcells.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLineEdit>
#include <QListWidget>
#include <QXmlStreamReader>

using namespace PrintLayout;

namespace {

const QString kLayout = QStringLiteral("往来单位打印");


class PrintExport : public PrintFixture {
protected:
    void SetUp() override
    {
        PrintFixture::SetUp();
        m_opener = SetWorkbookOpener([this](const QString& path) {
            opened << path;
            return opens;
        });
    }
    void TearDown() override
    {
        SetWorkbookOpener(m_opener);
        for (const QString& path : opened)
            QFile::remove(path);
        PrintFixture::TearDown();
    }
    std::unique_ptr<TFprintset> Open()
    {
        auto w = std::make_unique<TFprintset>();
        w->PrintName = kLayout;
        w->PrintTable = QStringLiteral("printtemp");
        w->BusinessDate = QStringLiteral("2012-08-28");
        w->PrintMemo = { QStringLiteral("第一行"), QStringLiteral("第二行"), QStringLiteral("第三行") };
        w->FormShow();
        return w;
    }
    // The export as the clerk runs it: the button, then the save dialog
    // answered with a new file of the test's folder (name.xlsx).
    void Export(TFprintset& w, const QString& name = QStringLiteral("导出"))
    {
        const QString path = m_dir.filePath(name + QStringLiteral(".xlsx"));
        WhenSaveDialog(path);
        w.SpeedButton5Click();
    }
    QStringList opened;
    bool opens = true;

private:
    WorkbookOpener m_opener;
};

TEST_F(PrintExport, CellsGoWhereTheLayoutPutsThemAndStagedTextsKeepTheirZeros)
{
    PrintsetRow big = SettingRow(QStringLiteral("大标题"));
    big.cfname = QStringLiteral("对帐单");
    big.ifp = QStringLiteral("true");
    big.fontname = QStringLiteral("黑体");
    big.fontsize = 18;
    Put(kLayout, big);
    PrintsetRow small = SettingRow(QStringLiteral("小标题"));
    small.cfname = QStringLiteral("总店");
    small.ifp = QStringLiteral("true");
    Put(kLayout, small);
    for (int i = 1; i <= 7; ++i)
        Put(kLayout, Item(kUpper, QStringLiteral("上%1").arg(i), i == 7 ? kNameMemo : kNameValue, 40, i, QStringLiteral("值%1").arg(i)));
    Put(kLayout, Column(QStringLiteral("行号"), QStringLiteral("AB1"), 10, 1));
    Put(kLayout, Column(QStringLiteral("编号"), QStringLiteral("AB2"), 30, 2));
    Put(kLayout, Column(QStringLiteral("名称"), QStringLiteral("AB3"), 40, 3));
    Put(kLayout, Item(kLower, QStringLiteral("合计"), kNameValue, 40, 1, QStringLiteral("120")));
    Put(kLayout, Item(kFooter, QStringLiteral("打印日期"), kPrintDate, 60, 1));
    QList<QStringList> lines;
    for (int i = 1; i <= 12; ++i)
        lines << QStringList { QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("品%1").arg(i) };
    StagePrintLines(Db(), lines);
    auto w = Open();
    Export(*w);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], m_dir.filePath(QStringLiteral("导出.xlsx")));
    EXPECT_TRUE(m_captured->shown.isEmpty());
    const QHash<QString, SheetCell> cells = ReadSheet(opened[0]);
    EXPECT_EQ(cells.value(QStringLiteral("A1")).value, QStringLiteral("对帐单"));
    EXPECT_EQ(cells.value(QStringLiteral("A2")).value, QStringLiteral("总店"));
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(cells.value(Ref(3, 2 * i - 1)).value, QStringLiteral("上%1：").arg(i));
        EXPECT_TRUE(cells.value(Ref(3, 2 * i - 1)).text);
        EXPECT_EQ(cells.value(Ref(3, 2 * i)).value, QStringLiteral("值%1").arg(i));
    }
    EXPECT_EQ(cells.value(QStringLiteral("A4")).value, QStringLiteral("上6："));
    EXPECT_EQ(cells.value(QStringLiteral("D4")).value, QStringLiteral("第一行\n第二行\n第三行"));
    // The table: headers in row 6, twelve lines under them, as text.
    EXPECT_EQ(cells.value(QStringLiteral("A6")).value, QStringLiteral("行号"));
    EXPECT_EQ(cells.value(QStringLiteral("C6")).value, QStringLiteral("名称"));
    EXPECT_EQ(cells.value(QStringLiteral("B7")).value, QStringLiteral("00001"));
    EXPECT_TRUE(cells.value(QStringLiteral("B7")).text);
    EXPECT_EQ(cells.value(QStringLiteral("B18")).value, QStringLiteral("00012"));
    EXPECT_EQ(cells.value(QStringLiteral("C18")).value, QStringLiteral("品12"));
    // Below the table from the next row; the footer a row further down.
    EXPECT_EQ(cells.value(QStringLiteral("A19")).value, QStringLiteral("合计："));
    EXPECT_EQ(cells.value(QStringLiteral("B19")).value, QStringLiteral("120"));
    EXPECT_EQ(cells.value(QStringLiteral("A20")).value, QStringLiteral("打印日期："));
    EXPECT_EQ(cells.value(QStringLiteral("B20")).value, QStringLiteral("2012-08-28"));
    EXPECT_FALSE(cells.value(QStringLiteral("A20")).text);
    // The titles kept their fonts; the sections their choice.
    EXPECT_EQ(One(QStringLiteral("select fontname from printset where pname='往来单位打印' and setname='大标题'")).toString(), QStringLiteral("黑体"));
    w->FormClose();
}

// A cell is what its source holds: the columns staged as text (numbers of
// documents and goods, barcodes, telephones) and the items not named as
// figures are text cells, kept exactly; the figure columns and items are
// numbers, and a masked figure stays as it reads.
TEST_F(PrintExport, TextsStayTextAndFiguresAreNumbers)
{
    Put(kLayout, Item(kUpper, QStringLiteral("单据编号"), kNameValue, 40, 1, QStringLiteral("000005")));
    Put(kLayout, Item(kUpper, QStringLiteral("手机"), kNameValue, 40, 2, QStringLiteral("013800138000")));
    Put(kLayout, Item(kUpper, QStringLiteral("成交金额"), kNameValue, 40, 3, QStringLiteral("1234.5")));
    Put(kLayout, Item(kUpper, QStringLiteral("球镜(右)"), kNameValue, 40, 4, QStringLiteral("+2.00")));
    Put(kLayout, Column(QStringLiteral("行号"), QStringLiteral("AB1"), 10, 1));
    Put(kLayout, Column(QStringLiteral("商品编号"), QStringLiteral("AB2"), 30, 2));
    Put(kLayout, Column(QStringLiteral("数量"), QStringLiteral("AB3"), 20, 3));
    Put(kLayout, Column(QStringLiteral("金额"), QStringLiteral("AB4"), 20, 4));
    Put(kLayout, Item(kLower, QStringLiteral("合计金额"), kNameValue, 40, 1, QStringLiteral("1234.5")));
    Put(kLayout, Item(kLower, QStringLiteral("合计金额大写"), kNameValue, 40, 2, QStringLiteral("壹仟贰佰叁拾肆元伍角")));
    StageRows(Db(), QStringLiteral("printtemp"), { QStringLiteral("AB1"), QStringLiteral("AB2"), QStringLiteral("AB3"), QStringLiteral("AB4") },
              { { QStringLiteral("1"), QStringLiteral("6901234567892"), QStringLiteral("2"), QStringLiteral("1234.50") },
                { QStringLiteral("2"), QStringLiteral("000123"), QStringLiteral("1"), QStringLiteral("...") } },
              200, { QStringLiteral("AB3"), QStringLiteral("ab4") });
    auto w = Open();
    w->FigureItems = { QStringLiteral("成交金额"), QStringLiteral("合计金额") };
    Export(*w);
    ASSERT_EQ(opened.size(), 1);
    const QHash<QString, SheetCell> cells = ReadSheet(opened[0]);
    const struct {
        const char* ref;
        const char* value;
        bool number;
    } expected[] = {
        { "B1", "000005", false },        { "D1", "013800138000", false }, { "F1", "1234.5", true },      { "H1", "+2.00", false },
        { "B4", "6901234567892", false }, { "B5", "000123", false },       { "C4", "2", true },           { "D4", "1234.5", true },
        { "D5", "...", false },           { "A4", "1", false },            { "B6", "1234.5", true },      { "D6", "壹仟贰佰叁拾肆元伍角", false },
    };
    for (const auto& e : expected) {
        const SheetCell cell = cells.value(QLatin1String(e.ref));
        EXPECT_EQ(cell.value, QString::fromUtf8(e.value)) << e.ref;
        EXPECT_EQ(cell.number, e.number) << e.ref;
        if (!e.number && QString::fromUtf8(e.value) != QStringLiteral("..."))
            EXPECT_TRUE(cell.text) << e.ref << " is in the text format";
    }
    w->FormClose();
}

TEST_F(PrintExport, TitlesMadeByTheExportAreStoredButNotWritten)
{
    Put(kLayout, Item(kUpper, QStringLiteral("客户"), kNameValue, 40, 1, QStringLiteral("张三")));
    Put(kLayout, Item(kUpper, QStringLiteral("电话"), kNameValue, 40, 2, QStringLiteral("123")));
    Put(kLayout, Item(kUpper, QStringLiteral("地址"), kNameValue, 40, 3, QStringLiteral("北京")));
    Put(kLayout, Item(kUpper, QStringLiteral("邮编"), kNameValue, 40, 4, QStringLiteral("100000")));
    Put(kLayout, Item(kUpper, QStringLiteral("传真"), kNameValue, 40, 5, QStringLiteral("456")));
    Put(kLayout, Column(QStringLiteral("行号"), QStringLiteral("AB1"), 10, 1));
    StagePrintLines(Db(), { { QStringLiteral("a") } });
    auto w = Open();
    w->Edit1->setText(QStringLiteral("大"));
    w->Edit2->setText(QStringLiteral("小"));
    Export(*w);
    ASSERT_EQ(opened.size(), 1);
    const QHash<QString, SheetCell> cells = ReadSheet(opened[0]);
    EXPECT_EQ(cells.value(QStringLiteral("A1")).value, QStringLiteral("客户："));
    EXPECT_EQ(cells.value(QStringLiteral("J1")).value, QStringLiteral("456"));
    EXPECT_EQ(cells.value(QStringLiteral("A4")).value, QStringLiteral("行号")); // five items fill row 1: the table at 2 + 2
    EXPECT_EQ(One(QStringLiteral("select fontname || fontsize from printset where pname='往来单位打印' and setname='小标题'")).toString(), QStringLiteral("隶书42"));
    EXPECT_EQ(One(QStringLiteral("select fontname || fontsize from printset where pname='往来单位打印' and setname='大标题'")).toString(), QStringLiteral("隶书46"));
    EXPECT_EQ(w->FontDialog[2].face, QStringLiteral("隶书"));
    // After an export an unticked item can still be ticked and staged.
    QListWidgetItem* item = w->Sections[1].list->item(0);
    item->setCheckState(Qt::Unchecked);
    item->setCheckState(Qt::Checked);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from uptemp")), 5);

    w->FormClose();
}

TEST_F(PrintExport, TheClerkChoosesWhereTheWorkbookGoesAndIsToldWhereItIsWhenNothingOpensIt)
{
    Put(kLayout, Column(QStringLiteral("编号"), QStringLiteral("AB2"), 30, 1));
    StagePrintLines(Db(), { { QStringLiteral("00007") } });
    auto w = Open();
    w->Edit1->setText(QStringLiteral("客户/对帐单"));

    // Cancelled: nothing is written, opened or said.
    QString suggested;
    WhenSaveDialog(QString(), &suggested);
    w->SpeedButton5Click();
    EXPECT_EQ(QFileInfo(suggested).fileName(), QStringLiteral("客户_对帐单.xlsx")) << "the title names the file";
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(m_captured->shown.isEmpty());

    // A name typed without its extension gets it; the next export starts in
    // the folder of this one.
    const QString folder = m_dir.filePath(QStringLiteral("表格"));
    ASSERT_TRUE(QDir().mkpath(folder));
    WhenSaveDialog(QDir(folder).filePath(QStringLiteral("三月")));
    w->SpeedButton5Click();
    ASSERT_EQ(opened, QStringList { QDir(folder).filePath(QStringLiteral("三月.xlsx")) });
    EXPECT_EQ(ReadSheet(opened[0]).value(QStringLiteral("A4")).value, QStringLiteral("00007"));

    // No program opens it: the file stays where the clerk put it, and the
    // message says where that is.
    opens = false;
    const QString kept = QDir(folder).filePath(QStringLiteral("四月.xlsx"));
    WhenSaveDialog(kept, &suggested);
    w->SpeedButton5Click();
    EXPECT_EQ(QFileInfo(suggested).absolutePath(), folder);
    EXPECT_TRUE(QFileInfo::exists(kept));
    EXPECT_EQ(m_captured->shown, (QList<Shown> { { kWorkbookSavedText + QDir::toNativeSeparators(kept), QStringLiteral("提示") } }));
    w->FormClose();
}

} // namespace
