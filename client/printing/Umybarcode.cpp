#include "printing/Umybarcode.h"

#include <QFontMetricsF>
#include <QPainter>
#include <zint.h>

namespace Report {

namespace {

int EanCheckDigit(const QString& digits)
{
    // Weights 3 and 1 from the rightmost data digit.
    int sum = 0;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const int d = digits.at(digits.size() - 1 - i).digitValue();
        sum += (i % 2 == 0) ? 3 * d : d;
    }
    return (10 - sum % 10) % 10;
}

bool AllDigits(const QString& value)
{
    for (QChar c : value)
        if (!c.isDigit() || c.unicode() > '9')
            return false;
    return !value.isEmpty();
}

} // namespace

namespace {

// The characters of plain Code 39; a value of only these is printed as
// plain Code 39, which every scanner reads as it is.
bool PlainCode39(const QString& value)
{
    static const QString set = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%");
    for (QChar c : value)
        if (!set.contains(c))
            return false;
    return !value.isEmpty();
}

bool Ascii(const QString& value)
{
    for (QChar c : value)
        if (c.unicode() >= 128)
            return false;
    return !value.isEmpty();
}

// What zint is given for a value of the kind: the symbology and the text,
// the text empty when the kind cannot carry the value exactly. Code 39
// takes lower case and other ASCII in its full-ASCII form (plain Code 39
// would print "ab-12" with the bars of "AB-12"). The EAN kinds take 7 or 8
// digits as EAN-8 and 12 or 13 as EAN-13, each label by its own number.
struct Encoding {
    int symbology = BARCODE_CODE39;
    QString input;
};
Encoding EncodingOf(BarcodeKind kind, const QString& value)
{
    if (kind == BarcodeKind::Code39) {
        if (PlainCode39(value))
            return { BARCODE_CODE39, value };
        if (Ascii(value))
            return { BARCODE_EXCODE39, value };
        return {};
    }
    if (!AllDigits(value))
        return {};
    for (const int data : { 7, 12 }) {
        if (value.size() == data)
            return { BARCODE_EANX, value };
        if (value.size() == data + 1 && value.at(data).digitValue() == EanCheckDigit(value.left(data)))
            return { BARCODE_EANX, value.left(data) };
    }
    return {};
}

} // namespace

QString BarcodeInput(BarcodeKind kind, const QString& value) { return EncodingOf(kind, value).input; }

QStringList UncarriedNumbers(const TfmyReport& report)
{
    QStringList out;
    if (!report.DataSet)
        return out;
    for (const Element& e : report.band(Detail).elements) {
        if (e.kind != ElementKind::Barcode || e.field.isEmpty())
            continue;
        for (int row = 0; row < report.DataSet->Count(); ++row) {
            const QString value = report.DataSet->Value(row, e.field).trimmed();
            if (!value.isEmpty() && BarcodeInput(e.barcode, value).isEmpty() && !out.contains(value))
                out << value;
        }
    }
    return out;
}

bool DrawBarcode(QPainter& painter, const QRectF& box, BarcodeKind kind, const QString& value, const QFont& font)
{
    const Encoding encoding = EncodingOf(kind, value.trimmed());
    const QString& input = encoding.input;
    if (input.isEmpty() || box.width() <= 0 || box.height() <= 0)
        return false;
    zint_symbol* symbol = ZBarcode_Create();
    if (!symbol)
        return false;
    symbol->symbology = encoding.symbology;
    symbol->show_hrt = 0;
    symbol->whitespace_width = 0;
    const QByteArray bytes = input.toLatin1();
    bool drawn = false;
    if (ZBarcode_Encode_and_Buffer_Vector(symbol, reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()), 0) < ZINT_ERROR
        && symbol->vector && symbol->vector->width > 0) {
        // The number under the bars takes a line of the label font when the
        // box has room for bars of at least its own height.
        const QFontMetricsF metrics(font, painter.device());
        const double textHeight = metrics.height();
        const bool withText = box.height() > 2 * textHeight;
        const double barsHeight = withText ? box.height() - textHeight : box.height();
        const double sx = box.width() / symbol->vector->width;
        double maxY = 0;
        for (zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next)
            maxY = qMax(maxY, double(r->y + r->height));
        const double sy = maxY > 0 ? barsHeight / maxY : 1;
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        for (zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next)
            painter.drawRect(QRectF(box.left() + r->x * sx, box.top() + r->y * sy, r->width * sx, r->height * sy));
        if (withText) {
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(QRectF(box.left(), box.top() + barsHeight, box.width(), textHeight),
                             Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, value.trimmed());
        }
        painter.restore();
        drawn = true;
    }
    ZBarcode_Delete(symbol);
    return drawn;
}

} // namespace Report

Tfmybarcode::Tfmybarcode()
{
    Title = QStringLiteral("Brivant标签打印");
    Paper = QPageSize(QPageSize::Letter);
}
