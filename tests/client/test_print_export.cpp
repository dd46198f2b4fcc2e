// The export to a spreadsheet: the workbook read back (a zip of XML) cell by
// cell, the text format of the cells that keep their text, the write-back of
// the titles, the file the clerk chose, and the message when no program
// opens the workbook.
#include "printfixture.h"
#include "printing/xlsxbook.h"
#include "savedialog.h"
#include "zipentry.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLineEdit>
#include <QListWidget>
#include <QXmlStreamReader>

using namespace PrintLayout;

namespace {

const QString kLayout = QStringLiteral("往来单位打印");

struct Cell {
    QString value;
    bool text = false; // in the "@" format
};

// Cells by reference ("A1") of the first sheet.
QHash<QString, Cell> ReadSheet(const QString& path)
{
    QStringList shared;
    QXmlStreamReader strings(ZipEntry(path, "xl/sharedStrings.xml"));
    QString current;
    while (!strings.atEnd()) {
        strings.readNext();
        if (strings.isStartElement() && strings.name() == QLatin1String("si"))
            current.clear();
        else if (strings.isStartElement() && strings.name() == QLatin1String("t"))
            current += strings.readElementText();
        else if (strings.isEndElement() && strings.name() == QLatin1String("si"))
            shared << current;
    }
    // The cell formats whose number format is text ("@", id 49).
    QList<bool> textStyles;
    QXmlStreamReader styles(ZipEntry(path, "xl/styles.xml"));
    bool inXfs = false;
    while (!styles.atEnd()) {
        styles.readNext();
        if (styles.name() == QLatin1String("cellXfs"))
            inXfs = styles.isStartElement();
        else if (inXfs && styles.isStartElement() && styles.name() == QLatin1String("xf"))
            textStyles << (styles.attributes().value(QLatin1String("numFmtId")) == QLatin1String("49"));
    }
    QHash<QString, Cell> cells;
    QXmlStreamReader sheet(ZipEntry(path, "xl/worksheets/sheet1.xml"));
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (!sheet.isStartElement() || sheet.name() != QLatin1String("c"))
            continue;
        const QString ref = sheet.attributes().value(QLatin1String("r")).toString();
        const QString type = sheet.attributes().value(QLatin1String("t")).toString();
        const int style = sheet.attributes().value(QLatin1String("s")).toInt();
        Cell cell;
        cell.text = textStyles.value(style);
        while (!(sheet.isEndElement() && sheet.name() == QLatin1String("c")) && !sheet.atEnd()) {
            sheet.readNext();
            if (sheet.isStartElement() && sheet.name() == QLatin1String("v")) {
                const QString v = sheet.readElementText();
                cell.value = type == QLatin1String("s") ? shared.value(v.toInt()) : v;
            }
        }
        cells.insert(ref, cell);
    }
    return cells;
}

QString Ref(int row, int column) { return QString(QChar(u'A' + column - 1)) + QString::number(row); }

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
    const QHash<QString, Cell> cells = ReadSheet(opened[0]);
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
    const QHash<QString, Cell> cells = ReadSheet(opened[0]);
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
