// Barcode labels: the sheet's geometry for one kind and many kinds, the
// purchase copies, the gap message, the EAN kind forced by the barcode's
// length, the write-back of a new label layout, and barcodes that scan
// (rendered with pdftoppm, decoded with zbarimg).
#include "printfixture.h"
#include "printing/Umybarcode.h"
#include "printing/Utmprintset.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlTableModel>

using namespace PrintLayout;
using namespace Report;

namespace {

// The layout name every test seeds its printset rows under and later reads or deletes by, through
// the pname column.
const QString kLabels = QStringLiteral("测试标签打印");

// Goods records held in memory, as a client data set holds them.
struct Goods : RowSource {
    QStringList fields { QStringLiteral("number"), QStringLiteral("name"), QStringLiteral("lsprice") };
    QList<QStringList> rows;
    int Count() const override { return int(rows.size()); }
    // The field name is lower-cased before lookup. An unknown field or a row past the end gives an
    // empty string, because QList::value returns a default there.
    QString Value(int row, const QString& field) const override { return rows.value(row).value(fields.indexOf(field.toLower())); }
    QStringList Fields() const override { return fields; }
};

class PrintLabels : public PrintFixture {
protected:
    // Writes one complete label layout under kLabels. The barcode row takes the barcode kind in
    // ord. The label rectangle is at 5,5, labelWidth wide and 27 high, with gaps of 1 across and
    // 10 down. The paper is A4 portrait. Two items follow: the name, fixed at top 17, and the
    // price, which has no top of its own.
    void SeedLayout(int kind, const QString& number, int labelWidth = 37)
    {
        PrintsetRow code = SettingRow(QStringLiteral("条码位置大小"));
        code.ord = kind;
        code.lft = 0;
        code.tp = 2;
        code.height = 12;
        code.ifp = QStringLiteral("true");
        // The barcode row's content is only ever the sample number given; the barcode element
        // itself is bound to the number field.
        code.content = number;
        Put(kLabels, code);
        PrintsetRow label = SettingRow(QStringLiteral("标签位置大小"));
        label.lft = 5;
        label.tp = 5;
        label.width = labelWidth;
        label.height = 27;
        Put(kLabels, label);
        PrintsetRow gaps = SettingRow(QStringLiteral("标签间隔"));
        gaps.lft = 1;
        gaps.tp = 10;
        Put(kLabels, gaps);
        PrintsetRow paper = SettingRow(QStringLiteral("打印纸"));
        paper.pagesize = QStringLiteral("A4");
        paper.way = QStringLiteral("纵向");
        Put(kLabels, paper);
        PrintsetRow margins = SettingRow(QStringLiteral("页边距"));
        margins.lft = 10;
        margins.tp = 3;
        margins.width = 10;
        margins.height = 10;
        Put(kLabels, margins);
        PrintsetRow name = Item(kLabelItems, QStringLiteral("全名"), kNameValue, 0, 1, QStringLiteral("树脂镜片"));
        name.efname = QStringLiteral("name");
        name.tp = 17;
        Put(kLabels, name);
        PrintsetRow price = Item(kLabelItems, QStringLiteral("价格"), kNameValue, 0, 2, QStringLiteral("88"));
        price.efname = QStringLiteral("lsprice");
        Put(kLabels, price);
    }
    // A barcode length of 0 is the default most tests use. The form reads LabelPrintName and
    // BarcodeLength as they stand when FormShow runs, so both are assigned first.
    std::unique_ptr<TFtmprintset> Open(int barcodeLength = 0, const QString& layout = kLabels)
    {
        auto w = std::make_unique<TFtmprintset>();
        w->LabelPrintName = layout;
        w->BarcodeLength = barcodeLength;
        w->FormShow();
        return w;
    }
    // Keeps every element of the kind, repeats included, so its size counts labels on a sheet.
    static QList<double> Lefts(const Band& band, ElementKind kind)
    {
        QList<double> out;
        for (const Element& e : band.elements)
            if (e.kind == kind)
                out << e.left;
        return out;
    }
    // Keeps each distinct top once, in order of first appearance, so a sheet of rectangles yields
    // one top per line of labels.
    static QList<double> Tops(const Band& band, ElementKind kind)
    {
        QList<double> out;
        for (const Element& e : band.elements)
            if (e.kind == kind && !out.contains(e.top))
                out << e.top;
        return out;
    }
    // The barcodes zbarimg finds on the rendered pages of a PDF.
    QStringList Scan(const QString& pdf)
    {
        // Renders only page 1, at 300 dpi, to sheet-1.png in the fixture's directory. Each wait is
        // capped at a minute.
        QProcess render;
        render.start(QStringLiteral("pdftoppm"), { QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), QStringLiteral("-f"),
                                                   QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf,
                                                   m_dir.filePath(QStringLiteral("sheet")) });
        render.waitForFinished(60000);
        const QString png = m_dir.filePath(QStringLiteral("sheet-1.png"));
        SaveShot(QImage(png), QStringLiteral("label-sheet-%1.png").arg(++m_sheets));
        QProcess scan;
        scan.start(QStringLiteral("zbarimg"), { QStringLiteral("--quiet"), png });
        scan.waitForFinished(60000);
        // zbarimg prints one "TYPE:data" line per symbol. Removing repeats collapses the several
        // labels that carry the same number. Sorting makes the list independent of where each
        // label sits on the page.
        QStringList found = QString::fromUtf8(scan.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        found.removeDuplicates();
        found.sort();
        return found;
    }
    // Numbers the saved screenshots label-sheet-1.png, label-sheet-2.png and so on, across all
    // scans of one test.
    int m_sheets = 0;
};

TEST_F(PrintLabels, ManyKindsPutOneLineOfLabelsPerRecord)
{
    SeedLayout(2, QStringLiteral("4006381333931"));
    auto w = Open();
    auto goods = std::make_shared<Goods>();
    goods->rows = { { QStringLiteral("4006381333931"), QStringLiteral("镜片甲"), QStringLiteral("88") },
                    { QStringLiteral("9780201379624"), QStringLiteral("镜片乙"), QStringLiteral("99") } };
    w->LabelGoodsSet = goods;
    ASSERT_TRUE(w->BuildLabelReport());
    const TfmyReport& r = *w->fmybarcode;
    EXPECT_EQ(r.Title, QStringLiteral("Brivant标签打印"));
    // Four labels fit a line: the usable width is 210−10−10=190, and labels start at 5 with a
    // pitch of 37+1=38. That gives lefts 5, 43, 81 and 119. A fifth label at 157 would end at 194,
    // past 190.
    EXPECT_EQ(Lefts(r.band(Detail), ElementKind::Rect), (QList<double> { 5, 43, 81, 119 }));
    // Each record's detail band is one line of labels: the label height 27 plus the vertical gap
    // 10.
    EXPECT_NEAR(r.band(Detail).height, 27 + 10, 1e-9);
    EXPECT_NEAR(r.band(Report::Title).height, 5, 1e-9); // no titles: the label's top
    // The barcode is centred, bound to number; items stack under it or at their own top.
    QList<Element> codes;
    for (const Element& e : r.band(Detail).elements)
        if (e.kind == ElementKind::Barcode)
            codes << e;
    ASSERT_EQ(codes.size(), 4);
    EXPECT_EQ(codes[0].field, QStringLiteral("number"));
    // Kind 2 gives a 33 wide barcode, centred in the 37 wide label: 5+(37−33)/2=7.
    EXPECT_NEAR(codes[0].left, 5 + (37 - 33) / 2.0, 1e-9);
    EXPECT_NEAR(codes[0].width, 33, 1e-9);
    QList<Element> values;
    for (const Element& e : r.band(Detail).elements)
        if (e.kind == ElementKind::DataText)
            values << e;
    // Two items times four labels on the line gives eight data texts.
    ASSERT_EQ(values.size(), 8);
    EXPECT_EQ(values[0].field, QStringLiteral("name"));
    EXPECT_NEAR(values[0].top, 17, 1e-9);
    // The price item has no top of its own, so it sits below the name. The name starts at 17, so
    // the price lands at 17+3.4+3=23.4.
    EXPECT_NEAR(values[1].top, 17 + 3.4 + 3, 1e-9);
    // Underlines end 3 before the label's right edge.
    for (const Element& e : r.band(Detail).elements)
        if (e.kind == ElementKind::Rule && e.left < 43) {
            EXPECT_NEAR(e.right(), 5 + 37 - 3, 1e-9);
        }
    w->fmybarcode->Prepare();
    // Both records, each one line high, land on the first page.
    EXPECT_EQ(w->fmybarcode->Pages.value(0).rows(), (QList<int> { 0, 1 }));
    w->FormClose();
}

TEST_F(PrintLabels, OneKindFillsTheSheetLineByLine)
{
    SeedLayout(2, QStringLiteral("4006381333931"));
    auto w = Open();
    // RadioButton[5] selects one kind for the whole sheet. The labels are then drawn in the title
    // band and the detail band is empty.
    w->RadioButton[5]->setChecked(true);
    ASSERT_TRUE(w->BuildLabelReport());
    const Band& sheet = w->fmybarcode->band(Report::Title);
    // Lines step by 37, which is the label height 27 plus the vertical gap 10, starting from the
    // label top 5. Eight lines of four give 32 rectangles.
    EXPECT_EQ(Tops(sheet, ElementKind::Rect), (QList<double> { 5, 42, 79, 116, 153, 190, 227, 264 }));
    EXPECT_EQ(Lefts(sheet, ElementKind::Rect).size(), 8 * 4);
    EXPECT_EQ(w->fmybarcode->band(Detail).height, 0);
    bool named = false;
    for (const Element& e : sheet.elements)
        named = named || (e.kind == ElementKind::Label && e.text == QStringLiteral("树脂镜片"));
    EXPECT_TRUE(named);
    // A title centred above the labels moves them down by its height.
    w->Edit1->setText(QStringLiteral("新品"));
    ASSERT_TRUE(w->BuildLabelReport());
    const Band& titled = w->fmybarcode->band(Report::Title);
    const Element& title = titled.elements.first();
    EXPECT_EQ(title.text, QStringLiteral("新品"));
    // The title's centre at 95 is half of the usable width 210−10−10=190.
    EXPECT_NEAR(title.left + title.width / 2, 95, 1e-9);
    EXPECT_NEAR(Tops(titled, ElementKind::Rect).first(), 5 + title.height, 1e-9);
    w->FormClose();
}

TEST_F(PrintLabels, TheEanKindFollowsTheBarcodeLengthAndCode39Stays)
{
    struct Case {
        // chosen is the combo index set before building and length the form's BarcodeLength. shown
        // is the index after building, and kind and width describe the barcode element that
        // results.
        int chosen, length;
        int shown;
        BarcodeKind kind;
        double width;
    };
    // A length of 13 forces EAN13 (index 2) and a length of 8 forces EAN8 (index 1). Code39 (index
    // 0) is kept even at length 13. A length of 5 matches neither, so the chosen index stays. The
    // expected width follows the table, not the kind: kind Ean13 is expected at 23 in one case and
    // 33 in another.
    const Case cases[] = { { 1, 13, 2, BarcodeKind::Ean13, 23 }, { 2, 8, 1, BarcodeKind::Ean8, 33 },
                           { 0, 13, 0, BarcodeKind::Code39, 45 }, { 2, 5, 2, BarcodeKind::Ean13, 33 } };
    SeedLayout(0, QStringLiteral("1234"));
    for (const Case& c : cases) {
        // Tags each case by a single number, for example 113 for chosen 1 and length 13.
        SCOPED_TRACE(c.chosen * 100 + c.length);
        auto w = Open(c.length);
        w->ComboBox2->setCurrentIndex(c.chosen);
        ASSERT_TRUE(w->BuildLabelReport());
        EXPECT_EQ(w->ComboBox2->currentIndex(), c.shown);
        const Element* code = nullptr;
        for (const Element& e : w->fmybarcode->band(Detail).elements)
            if (e.kind == ElementKind::Barcode)
                code = &e;
        ASSERT_TRUE(code);
        EXPECT_EQ(code->barcode, c.kind);
        EXPECT_NEAR(code->width, c.width, 1e-9);
        w->FormClose();
    }
    // Values an EAN kind cannot encode get no bars.
    EXPECT_EQ(BarcodeInput(BarcodeKind::Ean13, QStringLiteral("4006381333931")), QStringLiteral("400638133393"));
    EXPECT_EQ(BarcodeInput(BarcodeKind::Ean13, QStringLiteral("4006381333932")), QString());
    EXPECT_EQ(BarcodeInput(BarcodeKind::Ean13, QStringLiteral("40063813339")), QString());
    EXPECT_EQ(BarcodeInput(BarcodeKind::Ean8, QStringLiteral("9638507")), QStringLiteral("9638507"));
    EXPECT_EQ(BarcodeInput(BarcodeKind::Ean8, QStringLiteral("A6385074")), QString());
    // Each EAN label by its own number's length; Code 39 carries the number
    // exactly or not at all.
    EXPECT_EQ(BarcodeInput(BarcodeKind::Ean13, QStringLiteral("12345670")), QStringLiteral("1234567"));
    EXPECT_EQ(BarcodeInput(BarcodeKind::Ean8, QStringLiteral("4006381333931")), QStringLiteral("400638133393"));
    EXPECT_EQ(BarcodeInput(BarcodeKind::Ean13, QStringLiteral("00123")), QString());
    EXPECT_EQ(BarcodeInput(BarcodeKind::Code39, QStringLiteral("ab-12")), QStringLiteral("ab-12"));
    // Code 39 passes "ab-12" unchanged but rejects characters outside its set, such as the Chinese
    // text, outright.
    EXPECT_EQ(BarcodeInput(BarcodeKind::Code39, QStringLiteral("镜片01")), QString());
}

TEST_F(PrintLabels, PurchaseLinesAreCopiedByQuantityAndLabelsPerLine)
{
    struct Case {
        double sl;
        int copies;
    };
    // Copies round the quantity up to whole lines of 4: 9 gives 3, 8 gives 2, and 2.5 and 0.1 give
    // 1. Zero or a negative quantity gives no copies.
    for (const Case& c : { Case { 9, 3 }, Case { 8, 2 }, Case { 2.5, 1 }, Case { 0, 0 }, Case { -3, 0 }, Case { 0.1, 1 } })
        EXPECT_EQ(PurchaseCopies(c.sl, 4), c.copies) << c.sl;

    SeedLayout(2, QString());
    CreateTextTable(Db(), kPrintTemp, { QStringLiteral("number"), QStringLiteral("name"), QStringLiteral("lsprice"), QStringLiteral("sl") });
    // The quantities 9, 2.5 and 0 make three copies of the first number, one of the second and
    // none of the third.
    for (const auto& [number, sl] : QList<QPair<QString, QString>> { { QStringLiteral("4006381333931"), QStringLiteral("9") },
                                                                     { QStringLiteral("9780201379624"), QStringLiteral("2.5") },
                                                                     { QStringLiteral("96385074"), QStringLiteral("0") } })
        Exec(QStringLiteral("insert into printtemp values (?, '镜片', '10', ?)"), { number, sl });
    auto w = Open();
    w->LabelTitle = kPurchaseLabels;
    w->LabelDocSet = kPrintTemp;
    // A4 portrait, margins 10 and 10, labels from 5, 37 wide, gap 1: 4 a line.
    w->SpinEdit[3]->setValue(10);
    w->SpinEdit[4]->setValue(10);
    w->SpinEdit[12]->setValue(5);
    w->SpinEdit[16]->setValue(37);
    w->Edit3->setText(QStringLiteral("1"));
    QStringList numbers;
    // Runs while the job is printing, so the page table is checked while it still exists. The
    // records it reads are the copies made from the purchase lines.
    onJob = [&](TfmyReport& report, Output) {
        for (int r = 0; r < report.DataSet->Count(); ++r)
            numbers << report.DataSet->Value(r, QStringLiteral("number"));
        EXPECT_TRUE(TableThere(kPageTemp));
    };
    w->SpeedButton10Click();
    EXPECT_EQ(w->LabelsPerLine, 4);
    EXPECT_EQ(numbers, (QStringList { QStringLiteral("4006381333931"), QStringLiteral("4006381333931"), QStringLiteral("4006381333931"),
                                      QStringLiteral("9780201379624") }));
    // The page table exists only during the job and is dropped afterwards.
    EXPECT_FALSE(TableThere(kPageTemp));
    // A second run rebuilds the page table.
    numbers.clear();
    // SpeedButton11 builds the same four records again, so the dropped page table must be
    // recreated.
    w->SpeedButton11Click();
    EXPECT_EQ(numbers.size(), 4);
    EXPECT_EQ(jobs.size(), 2);
    EXPECT_EQ(jobs[1].title, QStringLiteral("Brivant标签打印"));
    w->FormClose();
    // Closing the form drops the uptemp table.
    EXPECT_FALSE(TableThere(QStringLiteral("uptemp")));
}

TEST_F(PrintLabels, GapsThatAreNotNumbersAreRefusedAndNothingIsWritten)
{
    auto w = Open();
    // A gap that does not parse as a number stops printing before anything is stored.
    w->Edit3->setText(QStringLiteral("一毫米"));
    w->SpeedButton11Click();
    EXPECT_EQ(m_captured->shown, (QList<Shown> { { QStringLiteral("标签间隔设置不正确，请重新设置。"), QStringLiteral("提示") } }));
    EXPECT_TRUE(jobs.isEmpty());
    // No printset row appears for the layout, not even the defaults a first build writes.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from printset where pname=?"), { kLabels }), 0);
    w->FormClose();
}

TEST_F(PrintLabels, ANewLayoutIsWrittenWithItsDefaultsAndCaptionsEditedInTheGrid)
{
    // Only one item row is seeded. Every other setting below is a default the build writes for a
    // new layout.
    Put(kLabels, Item(kLabelItems, QStringLiteral("单位"), kNameValue, 0, 1, QStringLiteral("副")));
    auto w = Open();
    w->ComboBox2->setCurrentIndex(2);
    w->CheckBox1->setChecked(true);
    // Renames the first item's caption in the grid model. The build stores it in printset and in
    // the item list.
    w->Quptemp->setData(w->Quptemp->index(0, w->Quptemp->fieldIndex(QStringLiteral("cfname"))), QStringLiteral("计量单位"));
    ASSERT_TRUE(w->BuildLabelReport());
    auto value = [&](const char* set, const char* columns) {
        return One(QStringLiteral("select ") + QLatin1String(columns) + QStringLiteral(" from printset where pname=? and setname=?"),
                   { kLabels, QString::fromUtf8(set) })
            .toString();
    };
    // The SQL || operator joins the columns into one string. For the paper row this gives A4, 297,
    // 210 and portrait.
    EXPECT_EQ(value("打印纸", "pagesize || height || width || way"), QStringLiteral("A4297210纵向"));
    EXPECT_EQ(value("页边距", "lft || tp || width || height"), QStringLiteral("1031010"));
    EXPECT_EQ(value("标签位置大小", "lft || tp || width || height"), QStringLiteral("553727"));
    // This row joins its columns with a comma, because bare concatenation of the two gap values
    // could not be read back unambiguously.
    EXPECT_EQ(value("标签间隔", "lft || ',' || tp"), QStringLiteral("10,10"));
    EXPECT_EQ(value("条码位置大小", "lft || tp || height || ord || ifp"), QStringLiteral("22112true"));
    EXPECT_EQ(value("大标题", "fontname || fontsize"), QStringLiteral("隶书46"));
    EXPECT_EQ(value("标签打印方式", "ord"), QStringLiteral("1"));
    // A new layout gets no label-font row.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from printset where pname=? and setname='标签字体'"), { kLabels }), 0);
    EXPECT_EQ(value("标签内容设置", "cfname"), QStringLiteral("计量单位"));
    EXPECT_EQ(w->CheckListBox2->item(0)->text(), QStringLiteral("计量单位"));
    w->FormClose();
}

TEST_F(PrintLabels, PrintedBarcodesScanForTheThreeKinds)
{
    // Skips rather than fails when either external tool is missing from PATH.
    if (!HaveTool(QStringLiteral("zbarimg")) || !HaveTool(QStringLiteral("pdftoppm")))
        GTEST_SKIP() << "zbarimg (zbar-tools) or pdftoppm (poppler-utils) is not installed";
    struct Case {
        int kind;
        QStringList numbers;
        QStringList found;
    };
    // Code39 reports the text as printed. EAN-8 "1234567" scans with its check digit added, as
    // 12345670. A 12-digit EAN-13 number scans as 13 digits. "12345" fits neither EAN kind, so it
    // yields no barcode at all.
    const Case cases[] = {
        { 0, { QStringLiteral("AB-123"), QStringLiteral("X9") }, { QStringLiteral("CODE-39:AB-123"), QStringLiteral("CODE-39:X9") } },
        { 1, { QStringLiteral("96385074"), QStringLiteral("1234567") }, { QStringLiteral("EAN-8:12345670"), QStringLiteral("EAN-8:96385074") } },
        { 2, { QStringLiteral("4006381333931"), QStringLiteral("978020137962"), QStringLiteral("12345") },
          { QStringLiteral("EAN-13:4006381333931"), QStringLiteral("EAN-13:9780201379624") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Each case starts from an empty layout, and job lists are cleared, so only this case's
        // single job is scanned.
        Exec(QStringLiteral("delete from printset where pname=?"), { kLabels });
        jobs.clear();
        // Code39 labels are widened to 60 to hold its 45 wide barcode.
        SeedLayout(c.kind, QString(), c.kind == 0 ? 60 : 37); // Code39 is 45 mm wide and needs its quiet zones
        auto w = Open();
        auto goods = std::make_shared<Goods>();
        for (const QString& n : c.numbers)
            goods->rows << QStringList { n, QStringLiteral("镜片"), QStringLiteral("1") };
        w->LabelGoodsSet = goods;
        w->SpeedButton11Click();
        ASSERT_EQ(jobs.size(), 1);
        EXPECT_EQ(Scan(jobs[0].pdf), c.found);
        w->FormClose();
    }
}

// Bars always say the goods number exactly: lower case in Code 39's
// full-ASCII form, never as the upper-case number of no goods; in a mixed
// list under an EAN kind each label takes EAN-8 or EAN-13 by its number,
// and the numbers no kind of the choice can carry are named before printing.
TEST_F(PrintLabels, BarcodesCarryTheNumberExactlyOrAreNamedBeforePrinting)
{
    if (!HaveTool(QStringLiteral("zbarimg")) || !HaveTool(QStringLiteral("pdftoppm")))
        GTEST_SKIP() << "zbarimg (zbar-tools) or pdftoppm (poppler-utils) is not installed";
    struct Case {
        int kind, length;
        QStringList numbers;
        // These numbers must appear in the question, each on a line of its own.
        QStringList named; // in the question before printing
        QStringList found;
    };
    // In Code 39, lower case "ab-12" is printed in the full-ASCII form, which zbarimg reads as
    // "+A+B-12". The Chinese text cannot be carried. Under EAN with length 13, 12345670 prints as
    // EAN-8. Both "00123" and "ab-12" are named and print no bars.
    const Case cases[] = {
        { 0, 0, { QStringLiteral("ab-12"), QStringLiteral("AB-12"), QStringLiteral("镜片") }, { QStringLiteral("镜片") },
          { QStringLiteral("CODE-39:+A+B-12"), QStringLiteral("CODE-39:AB-12") } },
        { 2, 13, { QStringLiteral("4006381333931"), QStringLiteral("12345670"), QStringLiteral("00123"), QStringLiteral("ab-12") },
          { QStringLiteral("00123"), QStringLiteral("ab-12") }, { QStringLiteral("EAN-13:4006381333931"), QStringLiteral("EAN-8:12345670") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Exec(QStringLiteral("delete from printset where pname=?"), { kLabels });
        jobs.clear();
        questions.clear();
        SeedLayout(c.kind, QString(), c.kind == 0 ? 60 : 37);
        auto w = Open(c.length);
        auto goods = std::make_shared<Goods>();
        for (const QString& n : c.numbers)
            goods->rows << QStringList { n, QStringLiteral("镜片"), QStringLiteral("1") };
        w->LabelGoodsSet = goods;
        // No to the question: nothing prints.
        answers = { false };
        w->SpeedButton11Click();
        EXPECT_TRUE(jobs.isEmpty());
        ASSERT_EQ(questions.size(), 1);
        for (const QString& n : c.numbers)
            EXPECT_EQ(questions.at(0).contains(QLatin1Char('\n') + n + QLatin1Char('\n')), c.named.contains(n)) << n.toStdString();
        // Yes: the labels print, each number's bars scanning as that number.
        answers = { true };
        w->SpeedButton11Click();
        ASSERT_EQ(jobs.size(), 1);
        EXPECT_EQ(Scan(jobs[0].pdf), c.found);
        w->FormClose();
    }
}

TEST_F(PrintLabels, TheShippedLabelLayoutFitsTheCommonSheetOf21)
{
    // The layout shipped under this name, opened with a barcode length of 13.
    auto w = Open(13, QStringLiteral("商品标签打印"));
    EXPECT_EQ(w->ComboBox2->currentText(), QStringLiteral("EAN13"));
    EXPECT_TRUE(w->CheckBox1->isChecked());
    EXPECT_TRUE(w->RadioButton[1]->isChecked());
    w->RadioButton[5]->setChecked(true);
    ASSERT_TRUE(w->BuildLabelReport());
    const Band& sheet = w->fmybarcode->band(Report::Title);
    QList<QPointF> corners;
    for (const Element& e : sheet.elements)
        if (e.kind == ElementKind::Rect)
            corners << QPointF(w->fmybarcode->LeftMargin + e.left, w->fmybarcode->TopMargin + e.top);
    // 21 labels fill the sheet, three across and seven down. The pitch is 66 across and 38 down,
    // starting from (7, 15).
    ASSERT_EQ(corners.size(), 21);
    EXPECT_EQ(corners.first(), QPointF(7, 15));
    EXPECT_EQ(corners[2], QPointF(7 + 2 * 66, 15));
    EXPECT_EQ(corners.last(), QPointF(7 + 2 * 66, 15 + 6 * 38));
    w->FormClose();
}

} // namespace
