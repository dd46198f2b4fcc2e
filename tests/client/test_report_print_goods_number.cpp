// The stock list previewed through the real print window on its shipped
// layout: a 13-digit goods number prints whole in its column.
#include "reportfixture.h"

#include "printing/Uprintset.h"
#include "printing/umyReport.h"

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

using ReportPrintColumns = ReportActionFixture;

} // namespace

TEST_F(ReportPrintColumns, AGoodsBarcodePrintsWholeInTheStockList)
{
    Captured boxes;
    const QString barcode = QStringLiteral("6901234567890");
    Exec(QStringLiteral("update goods set number='%1' where id=1").arg(barcode));
    QList<Report::Element> values;
    QString captionField;
    // The sink is swapped so that PrintResult hands the built report to this lambda, which keeps
    // the 商品编号 header label and every detail element. The previous sink is kept for restoring.
    const Report::ReportSink kept = Report::SetReportSink([&](Report::TfmyReport& report, Report::Output) {
        for (const Report::Element& e : report.band(Report::ColumnHeader).elements)
            if (e.kind == Report::ElementKind::Label && e.text == S("商品编号"))
                captionField = e.text;
        values = report.band(Report::Detail).elements;
    });
    TFquery w;
    w.ReportName = S("库存查询");
    w.show();
    w.SpeedButton1Click();
    ASSERT_EQ(At(w, "商品编号", 1), barcode);
    // When the print-settings dialog opens modally, SpeedButton10Click is pressed and the dialog
    // is then rejected.
    WhenModal<TFprintset>([](TFprintset* p) {
        p->SpeedButton10Click();
        p->reject();
    });
    w.PrintResult();
    // The sink is restored before any ASSERT can return early, so later tests get the previous
    // sink back.
    Report::SetReportSink(kept);
    ASSERT_EQ(captionField, S("商品编号")) << "the column is printed";
    // The goods number is the first column after the row number.
    const Report::Element* number = nullptr;
    for (const Report::Element& e : values)
        if (e.kind == Report::ElementKind::DataText && e.field.compare(QStringLiteral("AB2"), Qt::CaseInsensitive) == 0)
            number = &e;
    ASSERT_NE(number, nullptr);
    // The text width of the barcode in the element's own font, in millimetres. The column must be
    // at least this wide to print the number whole.
    const double needed = Report::TextSizeMm(number->font, barcode).width();
    EXPECT_GE(number->width, needed) << number->width << " mm for " << needed << " mm of text";
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
    w.close();
}
