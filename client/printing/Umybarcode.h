#pragma once
// Barcodes of the label sheets, drawn by libzint as vectors into their box,
// and the label report form.

#include "printing/umyReport.h"

#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace Report {

// The text zint is given for a value of the kind, or empty when the kind
// cannot carry it exactly: the EAN kinds take 7 digits, or 8 with a right
// check digit (EAN-8), and 12 digits, or 13 with a right check digit
// (EAN-13), whichever the number has; Code39 takes ASCII (lower case and
// signs beyond plain Code 39 in its full-ASCII form).
QString BarcodeInput(BarcodeKind kind, const QString& value);

// The numbers of a label report's records that its barcode kind cannot
// carry (each once, in record order): their labels would print no bars.
QStringList UncarriedNumbers(const TfmyReport& report);

// Draws the bars of value into box (device pixels), the value's text under
// them when the box is tall enough. A value the kind cannot encode draws
// nothing; false then.
bool DrawBarcode(QPainter& painter, const QRectF& box, BarcodeKind kind, const QString& value, const QFont& font);

} // namespace Report

// The label report: a title band and a detail band, job name
// "Brivant标签打印", paper Letter until a layout sets it.
class Tfmybarcode : public TfmyReport {
public:
    Tfmybarcode();
};
