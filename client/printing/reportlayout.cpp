/*
 * Builds the bands of a TfmyReport from a print layout's rows. ApplyPaper sets the paper,
 * orientation and margins. LayoutPrintReport then takes the table width W as the sum of the chosen
 * "表格" column widths and picks its left edge L. It fills the title band with the title, subtitle,
 * logo and "上部" items, the header and detail bands with column captions and data fields, the
 * summary band with "下部" items, and the page footer with "表尾" items and the mark picture.
 * PlaceItem places each item through a Flow cursor, and only rows whose ifp is on are used, in ord
 * order.
 */
#include "printing/reportlayout.h"
#include "printing/setupdefaults.h"

#include <QImageReader>
#include <QPrinterInfo>
#include <QSqlQuery>

using namespace PrintLayout;
using namespace Report;

namespace {

const double kLine = 5.4; // the step to the next line of items

// The width and height are the measured extent of the text in the font; many callers then replace
// the height with 3.4 mm.
Element MakeLabel(const QString& text, const QFont& font, double left, double top)
{
    Element e;
    e.kind = ElementKind::Label;
    e.text = text;
    e.font = font;
    const QSizeF size = TextSizeMm(font, text);
    e.left = left;
    e.top = top;
    e.width = size.width();
    e.height = size.height();
    return e;
}

Element MakeBox(ElementKind kind, double left, double top, double width, double height, int pen)
{
    Element e;
    e.kind = kind;
    e.left = left;
    e.top = top;
    e.width = width;
    e.height = height;
    e.pen = pen;
    return e;
}

// An empty file name gives a null image without touching the disk.
QImage LoadPicture(const QString& file)
{
    if (file.isEmpty())
        return {};
    QImageReader reader(file);
    return reader.read(); // null when missing or unreadable: no picture
}

// The kinds each section prints; a kind that is not here prints nothing.
bool KindAllowed(const QString& section, const QString& kind)
{
    // "名+多行" prints only in 上部, "名+行" only in 下部, and date, time and page number only in 表尾; 表格
    // matches none of the lists, so columns are never placed as items.
    static const QStringList upper = { kNameValue, kNameMemo, kNameValueRule, kName, kDataValue, kNameRule, kNameBox };
    static const QStringList lower = { kNameValue, kNameValueRule, kName, kDataValue, kNameRule, kNameLines, kNameBox };
    static const QStringList footer = { kNameValue, kName, kDataValue, kPrintDate, kPrintTime, kPageNo };
    if (section == kUpper)
        return upper.contains(kind);
    if (section == kLower)
        return lower.contains(kind);
    if (section == kFooter)
        return footer.contains(kind);
    return false;
}

bool WrapsByCell(const QString& kind)
{
    // In table form these kinds wrap by the height of the last cell, so the new row of cells joins
    // the one above; rules and boxes wrap by kLine.
    return kind == kNameValue || kind == kNameMemo || kind == kName || kind == kDataValue || kind == kNameLines;
}

// The state of one band while its items are placed.
struct Flow {
    // Points into the report's band, which must outlive the Flow.
    Band* band;
    QString section;
    double x = 0, y = 0;
    double L = 0, W = 0;   // the table's left edge and width
    double bandWidth = 0;
    double lastCell = 0;   // height of the last table-form cell or box
    int lastCellIndex = -1; // that cell among the band's elements (boxes excluded)
    bool tableForm = false;
    bool names = true;     // "不打印项目名称" off
    int pen = 1;
    const ReportLayoutInput* in = nullptr;

    // Returns an index rather than a reference because appending can reallocate the list; cells
    // are sized through the index after their content is measured.
    int add(const Element& e)
    {
        band->elements << e;
        return int(band->elements.size()) - 1;
    }
    Element& at(int i) { return band->elements[i]; }
    double right() const { return L + W; }
    int cell(double left)
    {
        // A cell starts with no size, 2.2 mm above the text line so its frame surrounds the text;
        // reach or the caller sizes it later.
        const int i = add(MakeBox(ElementKind::Rect, left, y - 2.2, 0, 0, pen));
        lastCellIndex = i;
        return i;
    }
    // A cell that reaches the table's right edge.
    void reach(int i, double height)
    {
        // Stretching to the table's right edge makes the last cell in a line fill the rest of the
        // table; lastCell then drives the next wrap.
        at(i).width = right() - at(i).left;
        at(i).height = height;
        lastCell = height;
    }
    void newLine()
    {
        x = L;
        y += kLine;
        // In table form a new line starts 2 mm in, the padding inside a cell.
        if (tableForm)
            x += 2;
    }
};

void PlaceItem(Flow& f, const PrintsetRow& item)
{
    const QString& kind = item.ptype;
    if (!KindAllowed(f.section, kind))
        return;
    // A "名+行" item with no staged lens powers prints nothing, not even its name.
    if (kind == kNameLines && f.in->lenses.isEmpty())
        return;
    const QFont& font = f.band->font;
    const bool cellSection = f.section != kFooter;
    const bool table = f.tableForm && cellSection;
    // 1. wrap, 2. explicit place
    if (f.x + item.width > f.bandWidth) {
        f.x = f.L;
        if (table && WrapsByCell(kind))
            f.y += f.lastCell - ((f.section == kLower && (kind == kNameValue || kind == kNameLines)) ? 0.3 : 0.4);
        else
            f.y += kLine;
    }
    // A nonzero lft or tp places the item at that position; the flow continues from there.
    if (item.lft != 0)
        f.x = item.lft;
    if (item.tp != 0)
        f.y = item.tp;
    const double start = f.x;
    const QString colon = QStringLiteral("：");

    // The name cell is the name's width plus 3.6 (2 mm padding before and 1.6 after), the value
    // text sits 2 mm inside its own cell, and that cell reaches the table's edge.
    if (kind == kNameValue && cellSection) {
        double nameWidth = 0;
        if (f.names) {
            int nameCell = -1;
            if (table) {
                nameCell = f.cell(f.x);
                f.x += 2;
            }
            Element name = MakeLabel(table ? item.cfname : item.cfname + colon, font, f.x, f.y);
            nameWidth = name.width;
            f.x += nameWidth;
            if (table) {
                f.at(nameCell).width = nameWidth + 3.6;
                f.at(nameCell).height = name.height + 3.6;
                f.x += 1.3;
            }
            f.add(name);
        }
        int valueCell = table ? f.cell(f.x) : -1;
        Element value = MakeLabel(item.content, font, f.x + 2, f.y);
        f.add(value);
        if (table) {
            f.reach(valueCell, value.height + 3.6);
            f.x -= 0.1;
        }
        // Without table form this ends at start + width: start 10, name 12 and width 60 give 22 +
        // 60 - 12 = 70. In table form the 3.2 mm of padding and overlap are added to that.
        f.x = f.x + item.width - nameWidth;
        return;
    }
    // The footer form has no cells, and its heights are fixed at 3.4 mm so the footer lines stay
    // even.
    if (kind == kNameValue) { // 表尾
        if (f.names) {
            Element name = MakeLabel(item.cfname + colon, font, f.x, f.y);
            name.height = 3.4;
            f.x += name.width;
            f.add(name);
        }
        Element value = MakeLabel(item.content, font, f.x, f.y);
        value.height = 3.4;
        f.add(value);
        f.x = start + item.width;
        return;
    }
    // The name cell takes the item's full height. The memo holds the staged memo lines and is 3 mm
    // shorter than the item. After it the flow always starts a new line, item.height - 0.4 lower.
    if (kind == kNameMemo) {
        if (f.names) {
            int nameCell = -1;
            if (table) {
                nameCell = f.cell(f.x);
                f.x += 2;
            }
            Element name = MakeLabel(table ? item.cfname : item.cfname + colon, font, f.x, f.y);
            f.x += name.width;
            if (table) {
                f.at(nameCell).width = name.width + 3.6;
                f.at(nameCell).height = item.height;
                f.x += 1.3;
            }
            f.add(name);
        }
        int valueCell = table ? f.cell(f.x) : -1;
        Element memo = MakeBox(ElementKind::Memo, f.x + 2, f.y, item.width, item.height - 3, 1);
        memo.font = font;
        memo.text = f.in->memo.join(QLatin1Char('\n'));
        f.add(memo);
        if (table)
            f.reach(valueCell, item.height);
        f.x = f.L;
        f.y = f.y + item.height - 0.4;
        return;
    }
    // 名+线 prints its name without a colon, and its rule spans the whole item width. For 名+值+线 the
    // rule starts after the name and spans the rest, so only the value is underlined.
    if (kind == kNameValueRule || kind == kNameRule) {
        Element name = MakeLabel(kind == kNameRule ? item.cfname : item.cfname + colon, font, f.x, f.y);
        const double textHeight = name.height;
        name.height = 3.4;
        f.add(name);
        double ruleLeft = f.x, ruleWidth = item.width;
        if (kind == kNameValueRule) {
            Element value = MakeLabel(item.content, font, f.x + name.width, f.y);
            value.height = 3.4;
            f.add(value);
            ruleLeft = f.x + name.width;
            ruleWidth = item.width - name.width;
        }
        // The rule runs right under the text.
        f.add(MakeBox(ElementKind::Rule, ruleLeft, f.y + textHeight - 0.5, ruleWidth, 1, f.pen));
        f.x += item.width;
        return;
    }
    if (kind == kName) {
        int c = -1;
        if (table) {
            c = f.cell(f.x);
            f.x += 2;
        }
        Element name = MakeLabel(item.cfname, font, f.x, f.y);
        const double textHeight = name.height;
        name.height = 3.4;
        f.add(name);
        // The cell takes the item's height when one is set, else the text height plus 3.6 mm.
        if (table)
            f.reach(c, item.height != 0 ? item.height : textHeight + 3.6);
        // In cell sections the next item starts 0.3 mm early, so neighbouring cells share a
        // border.
        f.x = cellSection ? start + item.width - 0.3 : f.x + item.width;
        return;
    }
    if (kind == kDataValue) {
        int c = -1;
        if (table) {
            c = f.cell(f.x);
            f.x += 2;
        }
        Element memo = MakeBox(ElementKind::Memo, f.x, f.y, item.width - 3, item.height - 3, 1);
        memo.font = font;
        memo.text = item.content;
        const double textHeight = TextSizeMm(font, item.content).height();
        // An item height of 3 or less leaves the memo at least one text line high.
        if (memo.height <= 0)
            memo.height = textHeight;
        f.add(memo);
        if (table)
            f.reach(c, item.height != 0 ? item.height : textHeight + 3.6);
        f.x = start + item.width - 0.3;
        return;
    }
    if (kind == kNameBox) {
        f.add(MakeBox(ElementKind::Rect, f.x, f.y, item.width, item.height, f.pen));
        Element name = MakeLabel(item.cfname, font, 0, 0);
        name.left = f.x + (item.width - name.width) / 2;
        name.top = f.y + (item.height - name.height) / 2;
        name.height = 3.4;
        f.add(name);
        // The box height becomes lastCell so a wrap in table form steps below the box; the box is
        // never lastCellIndex.
        f.lastCell = item.height;
        f.x = f.x + item.width - 0.3;
        return;
    }
    if (kind == kNameLines) {
        int c = -1;
        if (table) {
            c = f.cell(f.x);
            f.x += 2;
        }
        QString previous;
        // Powers arrive sorted by goods name, so each name is printed once, before its first
        // power; every power is followed by a 3 mm gap.
        for (const auto& [goods, power] : f.in->lenses) {
            if (goods != previous) {
                previous = goods;
                Element name = MakeLabel(goods + colon, font, f.x, f.y);
                f.x += name.width;
                // An element that would pass the table's right edge moves to the start of the next
                // line.
                if (f.x > f.right()) {
                    f.newLine();
                    name.left = f.x;
                    name.top = f.y;
                    f.x += name.width;
                }
                f.add(name);
            }
            Element value = MakeLabel(power, font, f.x, f.y);
            f.x += value.width + 3;
            if (f.x > f.right()) {
                f.newLine();
                value.left = f.x;
                value.top = f.y;
                f.x += value.width + 3;
            }
            f.add(value);
        }
        if (table)
            f.reach(c, f.y + kLine - f.at(c).top);
        f.x += item.width;
        return;
    }
    // 打印日期, 打印时间, 页号
    if (f.names) {
        Element name = MakeLabel(kind + colon, font, f.x, f.y);
        name.height = 3.4;
        f.x += name.width;
        f.add(name);
    }
    if (kind == kPageNo) {
        Element number = MakeLabel(QString(), font, f.x, f.y);
        number.kind = ElementKind::PageNumber;
        // The page number's width is that of "999", room for three digits.
        number.width = TextSizeMm(font, QStringLiteral("999")).width();
        number.height = 3.4;
        f.add(number);
    } else {
        Element value = MakeLabel(kind == kPrintDate ? f.in->businessDate : f.in->time, font, f.x, f.y);
        value.height = 3.4;
        f.add(value);
    }
    f.x = start + item.width;
}

// Setname must match exactly, unlike FindSetting. The stable sort keeps rows with equal ord in the
// order they were read.
QList<PrintsetRow> Chosen(const QList<PrintsetRow>& rows, const QString& section)
{
    QList<PrintsetRow> out;
    for (const PrintsetRow& row : rows)
        if (row.setname == section && ::FlagOn(row.ifp))
            out << row;
    std::stable_sort(out.begin(), out.end(), [](const PrintsetRow& a, const PrintsetRow& b) { return a.ord < b.ord; });
    return out;
}

} // namespace

QList<QPair<QString, QString>> ReadLensPowers(QSqlDatabase db)
{
    QList<QPair<QString, QString>> out;
    QSqlQuery q(db);
    // A failing query, for example when printtemp2 is absent, gives an empty list, so "名+行" items
    // print nothing.
    if (!q.exec(QStringLiteral("select goodsname, gd from printtemp2 order by goodsname, gd")))
        return out;
    while (q.next())
        out.append({ q.value(0).toString(), q.value(1).toString() });
    return out;
}

QPageSize DefaultPrinterPaper()
{
    // Falls back to A4 when there is no default printer or its page size is not valid.
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (!printer.isNull()) {
        const QPageSize size = printer.defaultPageSize();
        if (size.isValid())
            return size;
    }
    return QPageSize(QPageSize::A4);
}

bool NamedPaper(const QString& name, QPageSize* size)
{
    int length = 0, width = 0;
    if (!StandardPaper(name, &length, &width))
        return false;
    // Exact sizes under the layout's own names: B4 is 250 by 354 here.
    *size = QPageSize(QSizeF(width, length), QPageSize::Millimeter, name, QPageSize::ExactMatch);
    return true;
}

// Returns false with message and caption set when the margins are rejected; with fillLacking off,
// a layout without a paper row leaves the report's paper as it was.
bool ApplyPaper(TfmyReport& report, const QList<PrintsetRow>& rows, QString* message, QString* caption, bool fillLacking)
{
    // Without a paper of its own a layout prints on the printer's default
    // paper, the whole sheet; without margins, with the default ones.
    if (fillLacking)
        report.Paper = DefaultPrinterPaper();
    for (const PrintsetRow& row : rows) {
        if (row.setname.compare(QStringLiteral("打印纸"), Qt::CaseInsensitive) == 0) {
            QPageSize size;
            report.PrinterPaper = false;
            if (fillLacking && SetupDefaults::LacksPaper(&row)) {
                report.Paper = DefaultPrinterPaper();
                report.Landscape = row.way == QStringLiteral("横向");
            } else if (NamedPaper(row.pagesize, &size)) {
                report.Paper = size;
                report.Landscape = row.way == QStringLiteral("横向");
            } else if (row.pagesize == kCustomPaper) {
                // The custom size comes from the row's width and height columns, in millimetres.
                report.Paper = QPageSize(QSizeF(row.width, row.height), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
                report.Landscape = row.way == QStringLiteral("横向");
            } else {
                // The printer's paper, portrait; a name that is none of the
                // eight keeps its orientation.
                report.Paper = DefaultPrinterPaper();
                report.PrinterPaper = true;
                report.Landscape = row.pagesize != kPrinterPaper && row.way == QStringLiteral("横向");
            }
        } else if (row.setname.compare(QStringLiteral("页边距"), Qt::CaseInsensitive) == 0) {
            const int m = SetupDefaults::kMargin;
            const bool none = fillLacking && SetupDefaults::LacksMargins(&row);
            // The margin row keeps its four margins in lft, tp, width and height, passed to
            // SetMargins in that order.
            if (!(none ? report.SetMargins(m, m, m, m) : report.SetMargins(row.lft, row.tp, row.width, row.height))) {
                *message = QStringLiteral("页边距设置不正确，请重新设置。");
                *caption = QStringLiteral("提示");
                return false;
            }
        }
    }
    return true;
}

bool LayoutPrintReport(TfmyReport& report, const ReportLayoutInput& in, QString* message, QString* caption)
{
    if (!ApplyPaper(report, in.rows, message, caption, true))
        return false;
    double W = 0;
    // W is the width of the printed table, the sum of the chosen columns.
    for (const PrintsetRow& row : Chosen(in.rows, kTable))
        W += row.width;
    const double bw0 = report.BandWidth();
    // On the printer's paper a table that is too wide is not refused; the page is widened to fit
    // it instead.
    if (W > bw0 && !report.PrinterPaper) {
        *message = QStringLiteral("表格的宽度已经超过打印纸的可打印宽度，请调整后再打印。【表格宽度：") + QString::number(W)
            + QStringLiteral("毫米】") + QStringLiteral("【打印纸可打印宽度：") + QString::number(int(bw0)) + QStringLiteral("毫米】");
        *caption = QStringLiteral("确认");
        return false;
    }
    report.band(Report::Title).font = in.otherFont;
    report.band(Summary).font = in.otherFont;
    report.band(ColumnHeader).font = in.tableFont;
    report.band(Detail).font = in.tableFont;
    report.band(PageFooter).font = in.footerFont;

    double L;
    if (W != 0) {
        // The table is centred: bw0 190 and W 150 give L 20. Without columns, the items use the
        // band less 5 mm on each side.
        L = (bw0 - W) / 2;
    } else {
        W = bw0 - 10;
        L = 5;
    }
    if (report.PrinterPaper) {
        L = 5;
        // The page becomes two left margins plus the table plus 5 mm on each side.
        report.SetPageWidth(2 * report.LeftMargin + W + 10);
    }
    // With "表格左间距" the table, its rules, cells and items all start there.
    if (in.spin[10] >= 1)
        L = in.spin[10];
    // Read again because SetPageWidth can change the band width.
    const double bw = report.BandWidth();
    const bool tableForm = in.check[8];
    const int pen = in.check[9] ? 2 : 1;

    // ---- title band
    Band& title = report.band(Report::Title);
    double y = 0;
    auto titleLabel = [&](const QString& text, const QFont& font, int left, int top) {
        Element e = MakeLabel(text, font, 0, 0);
        // A position of 1 or more is used as given; otherwise the label is centred (bw 190 and
        // width 50 give left 70) and placed below the previous label.
        e.left = left >= 1 ? left : (bw - e.width) / 2;
        e.top = top >= 1 ? top : y;
        y = e.top + e.height;
        title.elements << e;
    };
    if (!in.titleText.isEmpty())
        titleLabel(in.titleText, in.titleFont, in.spin[14], in.spin[7]);
    if (!in.subtitleText.isEmpty())
        titleLabel(in.subtitleText, in.subtitleFont, in.spin[15], in.spin[9]);
    if (!in.logo.file.isEmpty()) {
        Element e = MakeBox(ElementKind::Picture, in.logo.left, in.logo.top, in.logo.width, in.logo.height, 1);
        e.picture = LoadPicture(in.logo.file);
        title.elements << e;
        // The logo can reach lower than the titles, and the upper items start below whichever ends
        // lower.
        y = qMax(y, double(in.logo.top + in.logo.height));
    }
    y += 3;

    // The flow of one band's items, from (L, top).
    auto flow = [&](Band* band, const QString& section, double top) {
        Flow f { band, section };
        f.x = L;
        f.y = top;
        f.L = L;
        f.W = W;
        f.bandWidth = bw;
        // The footer never uses table form, whatever check[8] says.
        f.tableForm = tableForm && section != kFooter;
        f.names = !in.check[1];
        f.pen = pen;
        f.in = &in;
        return f;
    };
    Flow upper = flow(&title, kUpper, y);
    const QList<PrintsetRow> upperItems = Chosen(in.rows, kUpper);
    for (const PrintsetRow& item : upperItems)
        PlaceItem(upper, item);
    y = upper.y;
    // A line that is still open is closed: by the last cell's height less 2.3 in table form, else
    // by 5 mm.
    if (!upperItems.isEmpty()) {
        if (upper.x != L)
            y += tableForm ? upper.lastCell - 2.3 : 5;
        else if (tableForm)
            y -= 2.3;
    }
    // spin[8] is taken when it exceeds y - 8: y 40 and spin 35 give a title 35 high.
    title.height = in.spin[8] > y - 8 ? in.spin[8] : y;

    Band& header = report.band(ColumnHeader);
    Band& detail = report.band(Detail);
    header.height = in.spin[11] >= 1 ? in.spin[11] : 6.6;
    detail.height = in.spin[12] >= 1 ? in.spin[12] : 6.6;

    // ---- columns
    const bool frames = !in.check[2];
    const bool headerShown = !in.check[3];
    double x = L;
    int lastHeaderCell = -1, lastLineCell = -1;
    const QList<PrintsetRow> columns = Chosen(in.rows, kTable);
    for (const PrintsetRow& column : columns) {
        if (headerShown) {
            if (frames) {
                // Cells are 0.3 mm taller than the band so the header and detail rows overlap at
                // their borders.
                header.elements << MakeBox(ElementKind::Rect, x, 0, column.width, header.height + 0.3, pen);
                lastHeaderCell = int(header.elements.size()) - 1;
            }
            Element caption = MakeLabel(column.cfname, header.font, x + 1.8, 0);
            caption.top = (header.height + 0.3 - caption.height) / 2;
            caption.height = 3.4;
            header.elements << caption;
        }
        if (frames) {
            detail.elements << MakeBox(ElementKind::Rect, x, 0, column.width, detail.height + 0.3, pen);
            lastLineCell = int(detail.elements.size()) - 1;
        }
        Element value;
        value.kind = ElementKind::DataText;
        value.field = column.efname;
        value.font = detail.font;
        value.left = x + 1.8;
        // The field is centred vertically by the height of one line of text in the detail font.
        value.top = (detail.height + 0.3 - TextSizeMm(detail.font, QStringLiteral("国")).height()) / 2;
        value.width = column.width - 3;
        value.height = 3.4;
        detail.elements << value;
        // Each column starts 0.3 mm before the last one ends, so the cells share borders.
        x += column.width - 0.3;
    }
    // The last cells reach L + W and take up the overlaps: three columns of 40 with L 20 leave the
    // last at 99.4, widened to 40.6.
    if (frames && !columns.isEmpty()) {
        if (lastLineCell >= 0)
            detail.elements[lastLineCell].width = L + W - detail.elements[lastLineCell].left;
        if (headerShown && lastHeaderCell >= 0)
            header.elements[lastHeaderCell].width = L + W - header.elements[lastHeaderCell].left;
    }
    Band& summary = report.band(Summary);
    // Without columns the header and detail bands vanish; with columns in table form the title
    // shrinks 0.2 mm so the upper cells meet the column header.
    if (columns.isEmpty()) {
        header.height = 0;
        detail.height = 0;
        if (tableForm && upper.lastCellIndex >= 0)
            title.elements[upper.lastCellIndex].height -= 0.1;
    } else if (tableForm) {
        title.height -= 0.2;
    }
    if (in.check[5])
        header.elements << MakeBox(ElementKind::Rule, L, -10, W, 20, pen);
    if (!columns.isEmpty() && (frames || in.check[6]))
        summary.elements << MakeBox(ElementKind::Rule, L, -10, W, 20, pen);

    // ---- items below the table
    Flow lower = flow(&summary, kLower, 1.6);
    const QList<PrintsetRow> lowerItems = Chosen(in.rows, kLower);
    for (const PrintsetRow& item : lowerItems)
        PlaceItem(lower, item);
    // Without lower items the summary band keeps only 1 mm; otherwise it ends 5 mm below the last
    // line.
    summary.height = lowerItems.isEmpty() ? 1 : lower.y + 5;
    if (header.height == 0 && detail.height == 0 && lowerItems.isEmpty())
        title.height += 3;

    // ---- page footer
    Band& footer = report.band(PageFooter);
    const QList<PrintsetRow> footerItems = Chosen(in.rows, kFooter);
    // The footer rule is drawn only when there are footer items and check[4] is off; the items
    // start at 5 mm, below it.
    if (!footerItems.isEmpty() && !in.check[4])
        footer.elements << MakeBox(ElementKind::Rule, 0, 3, bw, 2, pen);
    Flow tail = flow(&footer, kFooter, 5);
    for (const PrintsetRow& item : footerItems)
        PlaceItem(tail, item);
    double fy = tail.y;
    if (!in.mark.file.isEmpty()) {
        Element e = MakeBox(ElementKind::Picture, in.mark.left, in.mark.top, in.mark.width, in.mark.height, 1);
        e.picture = LoadPicture(in.mark.file);
        footer.elements << e;
        fy = qMax(fy, double(in.mark.top + in.mark.height));
    }
    // With footer items the band ends 7 mm below the last line or the mark's bottom, whichever is
    // lower.
    footer.height = footerItems.isEmpty() ? -1 : fy + 7;
    return true;
}
