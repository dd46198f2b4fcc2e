#pragma once
// The checks the value-entry modes of the input dialog share: what a typed
// number and a typed date must look like, and the standard rows of labelled
// edits those modes build.
#include <QList>
#include <QString>
#include <QStringList>

class QLineEdit;
class TFdialog;

// The whole text is a decimal number (sign, digits, one decimal point, an
// exponent; blanks around it allowed). Empty text, letters and two decimal
// points fail.
bool IsDecimalText(const QString& text);
// The whole text is a whole number that fits a 32-bit integer.
bool IsWholeText(const QString& text);
// Length in bytes of the two-byte code page the shop's data were typed in
// (an ASCII character counts one, any other two).
int CodePageLength(const QString& text);
// A date of the form xxxx-xx-xx: ten code-page bytes with "-" as the 5th
// and the 8th. Nothing else is looked at.
bool IsDateShaped(const QString& text);
// A typed date read as a date: year, month and day joined by "-", "/" or
// "." (2026-3-1, 2026/03/01), blanks around it allowed, and a day that the
// month has. *iso gets it as the records keep dates (2026-03-01). False for
// anything else: 2026-02-30, 20260301, 2026-3.
bool ReadTypedDate(const QString& text, QString* iso);
// The words for a date that is not one, naming what was typed.
QString NotADateText(const QString& caption, const QString& typed);

// One labelled edit of a value-entry mode.
struct ValueRow {
    const char* label;
    const char* name;  // edit1, edit2 …
    int width = 150;
    int input = -1;    // the Inputs item it starts with; -1: empty
    int gap = 15;      // the next row's top = this field's bottom + gap
};
// Builds the rows one under the other: Enter moves on in every field but
// the last, which accepts. Returns the edits in row order.
QList<QLineEdit*> BuildValueRows(TFdialog& d, const QList<ValueRow>& rows);
// Sets every empty edit of names to fill (visibly, before the checks).
void FillEmpty(TFdialog& d, const QStringList& names, const QString& fill);
// The texts of the edits of names, in that order.
QStringList Texts(const TFdialog& d, const QStringList& names);

// The dialog's words for a number that is not one.
inline const QString kNotNumber = QStringLiteral("请输入数字。");
