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

QString BarcodeInput(BarcodeKind kind, const QString& value)
{
    if (kind == BarcodeKind::Code39)
        return value;
    const int data = kind == BarcodeKind::Ean8 ? 7 : 12;
    if (!AllDigits(value))
        return {};
    if (value.size() == data)
        return value;
    if (value.size() == data + 1 && value.at(data).digitValue() == EanCheckDigit(value.left(data)))
        return value.left(data);
    return {};
}

bool DrawBarcode(QPainter& painter, const QRectF& box, BarcodeKind kind, const QString& value, const QFont& font)
{
    const QString input = BarcodeInput(kind, value.trimmed());
    if (input.isEmpty() || box.width() <= 0 || box.height() <= 0)
        return false;
    zint_symbol* symbol = ZBarcode_Create();
    if (!symbol)
        return false;
    symbol->symbology = kind == BarcodeKind::Code39 ? BARCODE_CODE39 : BARCODE_EANX;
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
