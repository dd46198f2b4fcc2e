#pragma once
// The report engine of the print windows, drawn with QPainter in
// millimetres. A report is five bands: title (once, on the first page),
// column header (every page), detail (once per line of the row source),
// summary (once, after the last line) and page footer (at the bottom of
// every page). A band of height 0 or less prints nothing.
//
// The builder places elements on the bands; the engine keeps that as a
// page model (bands, elements with their boxes in mm, and the pages with
// the bands placed on them), which tests read and which the preview, the
// printer and PDF files all draw.

#include "printing/rowsource.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QPageSize>
#include <QString>
#include <functional>
#include <memory>

class QPainter;
class QPagedPaintDevice;

namespace Report {

enum class ElementKind { Label, Memo, DataText, PageNumber, Rect, Rule, Picture, Barcode };

// Barcode kinds as the label windows number them.
enum class BarcodeKind { Code39 = 0, Ean8 = 1, Ean13 = 2 };

struct Element {
    ElementKind kind = ElementKind::Label;
    double left = 0, top = 0, width = 0, height = 0; // mm, from the band's top left
    QString text;  // label and memo text; the prefix of a page number; a barcode's fixed text
    QString field; // data text and barcode: the row source's field
    QFont font;
    int pen = 1;   // frames and rules: 1 or 2
    QImage picture;
    BarcodeKind barcode = BarcodeKind::Code39;
    bool clip = true; // data text: cut at the box's right edge
    double right() const { return left + width; }
    double bottom() const { return top + height; }
};

enum BandKind { Title = 0, ColumnHeader, Detail, Summary, PageFooter, BandCount };

struct Band {
    double height = 0;
    QFont font;
    QList<Element> elements;
    bool prints() const { return height > 0; }
};

// A band placed on a page: its top in mm from the paper's top edge, and for
// the detail band the line it prints.
struct PlacedBand {
    BandKind band;
    double top = 0;
    int row = -1;
};
struct Page {
    int number = 1;
    QList<PlacedBand> bands;
    QList<int> rows() const;
};

// The size of a text in mm, as QFontMetricsF measures it at the printing
// resolution.
QSizeF TextSizeMm(const QFont& font, const QString& text);
// The resolution at which texts are measured and reports are drawn (dpi).
inline constexpr int kReportDpi = 600;

// A report: paper, margins, bands and the lines it prints.
class TfmyReport {
public:
    TfmyReport();
    virtual ~TfmyReport() = default;

    QString Title = QStringLiteral("Brivant打印"); // the print job's name

    // Paper (portrait size) and orientation.
    QPageSize Paper;
    bool Landscape = false;
    bool PrinterPaper = false; // the printer's default paper was chosen
    double LeftMargin = 10, TopMargin = 10, RightMargin = 10, BottomMargin = 10;
    // Sets the margins; false (nothing changed) when the page cannot take
    // them: a negative margin, or nothing left between them.
    bool SetMargins(double left, double top, double right, double bottom);
    // The page as it lies (mm): width and length after the orientation.
    double PageWidth() const;
    double PageLength() const;
    // Replaces the page width (mm) keeping the length, as a custom paper.
    void SetPageWidth(double width);
    // The printable width of the page, the same for every band.
    double BandWidth() const { return PageWidth() - LeftMargin - RightMargin; }

    Band Bands[BandCount];
    Band& band(BandKind kind) { return Bands[kind]; }
    const Band& band(BandKind kind) const { return Bands[kind]; }
    // The lines of the detail band; none: the detail band never prints.
    std::shared_ptr<RowSource> DataSet;
    // The number of the report's first page: a run printed page by page
    // numbers its pages on from the reports before.
    int FirstPageNumber = 1;

    // Lays the bands out on pages. Called by the outputs; tests call it to
    // read Pages.
    void Prepare();
    QList<Page> Pages;

    // Draws a page on a device whose origin is the paper's top left corner.
    void PaintPage(QPainter& painter, int page, double dpi) const;
    // Writes every page to a PDF file; false when the file cannot be made.
    bool WritePdf(const QString& path);
    // Prints every page on a printer or PDF device set up by the caller
    // (its page layout is set here).
    bool PrintOn(QPagedPaintDevice& device, int resolution);

    // All texts a page shows, in drawing order (labels, values, page number).
    QStringList PageTexts(int page) const;

private:
    void PaintElement(QPainter& painter, const Element& element, double bandTop, int row, int pageNumber, double dpi) const;
};

// Where a finished report goes: the preview window or the system's default
// printer. Tests replace the sink to write each job to a PDF file.
enum class Output { Preview, Print };
using ReportSink = std::function<void(TfmyReport& report, Output output)>;
ReportSink SetReportSink(ReportSink sink);
// Sends the report to the sink. The default sink opens QPrintPreviewDialog
// for a preview and prints on the default printer (job name = Title).
void ShowReport(TfmyReport& report, Output output);

} // namespace Report

using Report::TfmyReport;
