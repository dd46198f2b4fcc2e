/*
 * Lays a report's bands out on pages and draws them with QPainter, turning each element's
 * millimetre box into device pixels at the resolution the caller passes. Prepare builds Pages from
 * the band heights, the margins and the number of lines. PaintPage and PageTexts only read those
 * pages, so Prepare must run first; PrintOn runs it itself. WritePdf and ShowReport both draw
 * through PrintOn. ShowReport first hands the report to a replaceable sink kept in a
 * function-local static, and only when none is set does it print or open a preview that repaints
 * on request.
 */
#include "printing/umyReport.h"

#include "printing/Umybarcode.h"
#include "shell/screenfit.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace Report {

namespace {

// One inch is 25.4 mm, so at 600 dpi a 10 mm side gives 10 * 600 / 25.4 ≈ 236.2 px.
double Px(double mm, double dpi) { return mm * dpi / 25.4; }

ReportSink& Sink()
{
    // One sink for the whole program, empty until SetReportSink fills it; while it is empty
    // ShowReport prints or previews itself.
    static ReportSink sink;
    return sink;
}

} // namespace

// Prepare reads an empty result as a page that holds no detail line yet.
QList<int> Page::rows() const
{
    QList<int> out;
    for (const PlacedBand& b : bands)
        if (b.band == Detail)
            out << b.row;
    return out;
}

QSizeF TextSizeMm(const QFont& font, const QString& text)
{
    // A tiny image set to kReportDpi is the measuring device, so the metrics come in printing
    // pixels rather than screen pixels; it is made once, on the first call.
    static QImage device = [] {
        QImage image(4, 4, QImage::Format_Mono);
        const int dpm = qRound(kReportDpi / 0.0254);
        image.setDotsPerMeterX(dpm);
        image.setDotsPerMeterY(dpm);
        return image;
    }();
    const QFontMetricsF metrics(font, &device);
    // An empty text is 0 wide but still one line high.
    const double width = text.isEmpty() ? 0 : metrics.horizontalAdvance(text);
    // Back to millimetres: 600 px at 600 dpi gives 25.4 mm.
    return { width * 25.4 / kReportDpi, metrics.height() * 25.4 / kReportDpi };
}

TfmyReport::TfmyReport() : Paper(QPageSize::A4)
{
    // The design values: 宋体 9 points on every band.
    for (Band& b : Bands)
        b.font = QFont();
}

bool TfmyReport::SetMargins(double left, double top, double right, double bottom)
{
    // Every check runs before anything is stored, so a rejected call keeps the old margins; on A4
    // portrait, left 100 and right 110 reach the 210 mm width and are refused.
    if (left < 0 || top < 0 || right < 0 || bottom < 0)
        return false;
    if (left + right >= PageWidth() || top + bottom >= PageLength())
        return false;
    LeftMargin = left;
    TopMargin = top;
    RightMargin = right;
    BottomMargin = bottom;
    return true;
}

double TfmyReport::PageWidth() const
{
    const QSizeF size = Paper.size(QPageSize::Millimeter);
    // Paper holds the portrait size, so A4 in landscape gives 297 here.
    return Landscape ? size.height() : size.width();
}

double TfmyReport::PageLength() const
{
    const QSizeF size = Paper.size(QPageSize::Millimeter);
    return Landscape ? size.width() : size.height();
}

void TfmyReport::SetPageWidth(double width)
{
    const QSizeF size = Paper.size(QPageSize::Millimeter);
    // The width is the side that lies across the page, which is the stored height in landscape;
    // ExactMatch keeps the size as given instead of matching it to a named paper.
    if (Landscape)
        Paper = QPageSize(QSizeF(size.width(), width), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    else
        Paper = QPageSize(QSizeF(width, size.height()), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

void TfmyReport::Prepare()
{
    Pages.clear();
    const double top = TopMargin;
    const double footerHeight = band(PageFooter).prints() ? band(PageFooter).height : 0;
    // The lowest point a band may reach: with a length of 297, a bottom margin of 10 and an 8 mm
    // footer, the limit is 279.
    const double limit = PageLength() - BottomMargin - footerHeight;
    // Without a data set, or with a detail band that does not print, there are no lines, but the
    // other bands still make one page.
    const int lines = DataSet && band(Detail).prints() ? DataSet->Count() : 0;

    Page page;
    double y = top;
    auto startPage = [&](bool first) {
        page = Page();
        // Pages.size() is the index of the page being started, so the third page of a report with
        // FirstPageNumber 5 is numbered 7.
        page.number = FirstPageNumber + int(Pages.size());
        y = top;
        if (first && band(Report::Title).prints()) {
            page.bands << PlacedBand { Report::Title, y };
            y += band(Report::Title).height;
        }
        if (band(ColumnHeader).prints()) {
            page.bands << PlacedBand { ColumnHeader, y };
            y += band(ColumnHeader).height;
        }
    };
    auto endPage = [&] {
        // The footer sits at the bottom of the page, however far the other bands reached.
        if (footerHeight > 0)
            page.bands << PlacedBand { PageFooter, PageLength() - BottomMargin - footerHeight };
        Pages << page;
    };

    startPage(true);
    const double detail = band(Detail).height;
    // Example: top 10, header 7, detail 5, limit 279: lines start at 17, 22, … 272, and the line
    // that would start at 277 ends at 282, so it opens a new page. The 1e-6 lets a line that ends
    // exactly on the limit stay.
    for (int row = 0; row < lines; ++row) {
        // A page that holds no line yet takes the line whatever its height.
        if (y + detail > limit + 1e-6 && !page.rows().isEmpty()) {
            endPage();
            startPage(false);
        }
        page.bands << PlacedBand { Detail, y, row };
        y += detail;
    }
    if (band(Summary).prints()) {
        // A continued page gets the column header but not the title; a page without lines takes
        // the summary even when it overflows.
        if (y + band(Summary).height > limit + 1e-6 && !page.rows().isEmpty()) {
            endPage();
            startPage(false);
        }
        page.bands << PlacedBand { Summary, y };
        y += band(Summary).height;
    }
    // The last page is always added, so Pages holds at least one page after Prepare.
    endPage();
}

void TfmyReport::PaintElement(QPainter& painter, const Element& e, double bandTop, int row, int pageNumber, double dpi) const
{
    const double x0 = LeftMargin;
    // Band tops already include the top margin; only the left margin is added here.
    const QRectF box(Px(x0 + e.left, dpi), Px(bandTop + e.top, dpi), Px(e.width, dpi), Px(e.height, dpi));
    // A pen of 1 is about a screen pixel on paper; frames stay inside their box.
    const double penPx = Px(0.25 * e.pen, dpi);
    switch (e.kind) {
    case ElementKind::Label:
    case ElementKind::PageNumber: {
        painter.setFont(e.font);
        painter.setPen(Qt::black);
        // A page number prints its prefix followed by the number.
        const QString text = e.kind == ElementKind::PageNumber ? e.text + QString::number(pageNumber) : e.text;
        // TextDontClip lets the text run past its box.
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine, text);
        break;
    }
    case ElementKind::DataText: {
        painter.setFont(e.font);
        painter.setPen(Qt::black);
        const QString text = DataSet ? DataSet->Value(row, e.field) : QString();
        painter.save();
        // The clip cuts at the box's left and right edges only; it reaches a box height above and
        // below so tall glyphs keep their tops.
        if (e.clip)
            painter.setClipRect(QRectF(box.left(), box.top() - box.height(), box.width(), box.height() * 3));
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine, text);
        painter.restore();
        break;
    }
    case ElementKind::Memo: {
        painter.setFont(e.font);
        painter.setPen(Qt::black);
        painter.save();
        // Memo text wraps inside the box and is cut at all four edges.
        painter.setClipRect(box);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, e.text);
        painter.restore();
        break;
    }
    case ElementKind::Rect: {
        QPen pen(Qt::black);
        pen.setWidthF(penPx);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The stroke is centred on the path, so half a pen is taken off each side: pen 2 at 600
        // dpi is 0.5 mm ≈ 11.8 px, an inset of about 5.9 px.
        painter.drawRect(box.adjusted(penPx / 2, penPx / 2, -penPx / 2, -penPx / 2));
        break;
    }
    case ElementKind::Rule: {
        QPen pen(Qt::black);
        pen.setWidthF(penPx);
        painter.setPen(pen);
        // The rule runs the full width along the box's middle; the height only places it.
        const double y = box.center().y();
        painter.drawLine(QPointF(box.left(), y), QPointF(box.right(), y));
        break;
    }
    case ElementKind::Picture:
        if (!e.picture.isNull())
            painter.drawImage(box, e.picture);
        break;
    case ElementKind::Barcode: {
        // With a field the code comes from the line's value; without one it is the fixed text.
        const QString value = e.field.isEmpty() ? e.text : (DataSet ? DataSet->Value(row, e.field) : QString());
        DrawBarcode(painter, box, e.barcode, value, e.font);
        break;
    }
    }
}

void TfmyReport::PaintPage(QPainter& painter, int index, double dpi) const
{
    // An index outside the pages draws nothing.
    if (index < 0 || index >= Pages.size())
        return;
    const Page& page = Pages.at(index);
    // Bands in placement order, elements in list order: later ones are drawn over earlier ones.
    for (const PlacedBand& placed : page.bands)
        for (const Element& e : band(placed.band).elements)
            PaintElement(painter, e, placed.top, placed.row, page.number, dpi);
}

QStringList TfmyReport::PageTexts(int index) const
{
    QStringList texts;
    if (index < 0 || index >= Pages.size())
        return texts;
    const Page& page = Pages.at(index);
    for (const PlacedBand& placed : page.bands) {
        for (const Element& e : band(placed.band).elements) {
            // Frames, rules, pictures and barcodes give no text.
            switch (e.kind) {
            case ElementKind::Label:
            case ElementKind::Memo:
                texts << e.text;
                break;
            case ElementKind::PageNumber:
                texts << e.text + QString::number(page.number);
                break;
            case ElementKind::DataText:
                texts << (DataSet ? DataSet->Value(placed.row, e.field) : QString());
                break;
            default:
                break;
            }
        }
    }
    return texts;
}

bool TfmyReport::PrintOn(QPagedPaintDevice& device, int resolution)
{
    Prepare();
    // The page goes to the device as it lies (width by length, portrait) with no margins, since
    // the report's margins are already in every element's position.
    QPageSize size(QSizeF(PageWidth(), PageLength()), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    device.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    for (int i = 0; i < Pages.size(); ++i) {
        // begin opened the first page; each later page needs newPage.
        if (i > 0)
            device.newPage();
        PaintPage(painter, i, resolution);
    }
    return painter.end();
}

bool TfmyReport::WritePdf(const QString& path)
{
    QPdfWriter writer(path);
    // The PDF is drawn at the resolution texts are measured at, so measured sizes match what is
    // drawn.
    writer.setResolution(kReportDpi);
    writer.setTitle(Title);
    writer.setCreator(Title);
    return PrintOn(writer, kReportDpi);
}

ReportSink SetReportSink(ReportSink sink)
{
    // The previous sink is returned so a caller can put it back.
    ReportSink previous = Sink();
    Sink() = std::move(sink);
    return previous;
}

void ShowReport(TfmyReport& report, Output output)
{
    if (Sink()) {
        Sink()(report, output);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(report.Title);
    // Full page puts the origin at the paper's corner, as PaintPage expects.
    printer.setFullPage(true);
    if (output == Output::Print) {
        report.PrintOn(printer, printer.resolution());
        return;
    }
    QPrintPreviewDialog preview(&printer);
    preview.setWindowTitle(report.Title);
    // As large as the screen lets it be: the page is read at a useful size
    // and the whole tool bar (pages, zoom, page setup, print) is in view.
    const QRect area = AvailableArea(&preview);
    PlaceInArea(&preview, area.size(), area);
    // Each repaint runs PrintOn, and so Prepare, again; the report is captured by reference, which
    // holds because exec blocks until the preview closes.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, [&report](QPrinter* p) {
        p->setFullPage(true);
        report.PrintOn(*p, p->resolution());
    });
    preview.exec();
}

} // namespace Report
