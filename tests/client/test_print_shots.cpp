// Pictures of the print window's pages, a previewed list page and a label
// sheet, written to the test's folder and, when PQ_SHOTS names a folder,
// there too for a look by eye.
#include "pageimage.h"
#include "printfixture.h"
#include "printing/Utmprintset.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

using namespace PrintLayout;

namespace {

// Renders each tab of the print window and of the label window to a PNG, plus one previewed list
// page and one label-sheet page, and checks that each image has something drawn. Save grabs a live
// widget and SavePage rasterizes a report page at 96 dpi; both hand the image to SaveShot with the
// test's folder. The list layout and eighteen staged lines are seeded before the print window is
// shown. The label items and barcode content are written after the first label window has been
// shown, so that a second, freshly opened window loads them for the sheet.
class PrintShots : public PrintFixture {
protected:
    // Grabs the widget as it currently paints; a null image ends the helper with a failure, while
    // a blank one only fails the Drawn check.
    void Save(QWidget& widget, const QString& name)
    {
        const QImage image = widget.grab().toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(Drawn(image)) << name.toStdString();
        SaveShot(image, name, m_dir.path());
    }
    // A page of a report as the preview shows it, at 96 dpi.
    void SavePage(TfmyReport& report, const QString& name)
    {
        const QImage image = PageImage(report, 96);
        EXPECT_TRUE(Drawn(image)) << name.toStdString();
        SaveShot(image, name, m_dir.path());
    }
};

TEST_F(PrintShots, PrintWindowPagesPreviewedListAndLabelSheet)
{
    const QString layout = QStringLiteral("商品列表打印");
    // Widths in millimetres for the six columns AB1 to AB6, in caption order.
    const int widths[] = { 12, 30, 50, 14, 20, 24 };
    const char* captions[] = { "行号", "编号", "商品名称", "单位", "数量", "金额" };
    for (int c = 0; c < 6; ++c)
        Put(layout, Column(QString::fromUtf8(captions[c]), QStringLiteral("AB%1").arg(c + 1), widths[c], c + 1));
    Put(layout, Item(kUpper, QStringLiteral("客户"), kNameValue, 80, 1, QStringLiteral("东城眼镜店")));
    Put(layout, Item(kUpper, QStringLiteral("日期"), kNameValue, 60, 2, QStringLiteral("2012-08-28")));
    Put(layout, Item(kLower, QStringLiteral("合计金额"), kNameValue, 80, 1, QStringLiteral("1,234.50")));
    Put(layout, Item(kFooter, QStringLiteral("操作员"), kNameValue, 50, 1, QStringLiteral("超级用户")));
    Put(layout, Item(kFooter, QStringLiteral("打印日期"), kPrintDate, 70, 2));
    Put(layout, Item(kFooter, QStringLiteral("页号"), kPageNo, 30, 3));
    QList<QStringList> lines;
    for (int i = 1; i <= 18; ++i)
        lines << QStringList { QStringLiteral("G%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("树脂镜片1.56非球面 %1").arg(i),
                               QStringLiteral("副"), QString::number(i % 4 + 1), QString::number(i * 12.5, 'f', 2) };
    StagePrintLines(Db(), lines);

    TFprintset w;
    w.PrintName = layout;
    w.PrintTable = QStringLiteral("printtemp");
    w.BusinessDate = QStringLiteral("2012-08-28");
    w.resize(900, 560);
    w.show();
    QCoreApplication::processEvents();
    w.Edit1->setText(QStringLiteral("商品出库清单"));
    w.Edit2->setText(QStringLiteral("东城店"));
    for (int page = 0; page < w.PageControl1->count(); ++page) {
        w.PageControl1->setCurrentIndex(page);
        // Processing events after each tab switch lets the new tab paint before it is grabbed.
        QCoreApplication::processEvents();
        Save(w, QStringLiteral("print-window-%1.png").arg(page + 1));
    }
    // BuildReport writes the window back and builds the report without printing; the report's page
    // is then drawn.
    ASSERT_TRUE(w.BuildReport());
    SavePage(*w.fmyReport, QStringLiteral("print-preview-list.png"));
    w.close();

    TFtmprintset labels;
    labels.LabelPrintName = QStringLiteral("商品标签打印");
    labels.BarcodeLength = 13;
    labels.show();
    QCoreApplication::processEvents();
    for (int page = 0; page < labels.PageControl1->count(); ++page) {
        labels.PageControl1->setCurrentIndex(page);
        QCoreApplication::processEvents();
        Save(labels, QStringLiteral("label-window-%1.png").arg(page + 1));
    }
    Put(QStringLiteral("商品标签打印"), [] {
        PrintsetRow r = Item(kLabelItems, QStringLiteral("全名"), kNameValue, 0, 1, QStringLiteral("树脂镜片1.56"));
        r.efname = QStringLiteral("name");
        return r;
    }());
    Put(QStringLiteral("商品标签打印"), [] {
        PrintsetRow r = Item(kLabelItems, QStringLiteral("价格"), kNameValue, 0, 2, QStringLiteral("168.00"));
        r.efname = QStringLiteral("lsprice");
        return r;
    }());
    // Gives the barcode setting a 13-digit content that matches BarcodeLength 13.
    Exec(QStringLiteral("update printset set content='6901234567892' where pname='商品标签打印' and setname='条码位置大小'"));
    labels.close();
    TFtmprintset sheet;
    sheet.LabelPrintName = QStringLiteral("商品标签打印");
    sheet.BarcodeLength = 13;
    sheet.FormShow();
    sheet.RadioButton[5]->setChecked(true);
    ASSERT_TRUE(sheet.BuildLabelReport());
    SavePage(*sheet.fmybarcode, QStringLiteral("label-sheet.png"));
    sheet.FormClose();
}

} // namespace
