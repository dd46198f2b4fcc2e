#pragma once
#include <QString>

// How the report window writes numbers: the shortest general form (at most
// 15 significant digits, no exponent, no trailing zeros), money cut (never
// rounded) to two decimals, values below 0.00001 in size written "0".
namespace ReportNumbers {

QString Shortest(long double value);
// Keeps at most two characters after a single "." of the text.
QString Cut2(const QString& text);
// Shortest form cut to two decimals; "0" near zero.
QString Money(long double value);
// The text Money gives, written into digits as Latin-1: its length, or -1
// where it needs an exponent (Money writes it then).
int MoneyDigits(long double value, char (&digits)[64]);
bool NearZero(long double value);
// A cell read as a number: true with *value when the text is a decimal
// number (optional sign, one optional point).
bool ReadNumber(const QString& text, long double* value);
// Truncated toward zero to a whole number.
long double Trunc(long double value);
// Cut toward zero to cents once: a value a binary residue away from a whole
// cent is that cent (582.32999… and 582.33000…1 are 582.33), any other is
// cut (582.3333 is 582.33, never 582.34).
long double CutCents(long double value);
// Rounded to the nearest cent, a half cent away from zero; a value a binary
// residue below a half cent counts as the half cent (37.035 is 37.04,
// 19.998 is 20.00).
long double RoundCents(long double value);

} // namespace ReportNumbers
