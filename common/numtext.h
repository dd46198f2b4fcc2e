#pragma once
#include <QString>

class QVariant;

// A number written into a text without a named format: the shortest text
// that reads back to the same double, so 0.9 stays "0.9", 3 is "3" and
// -0 is "0". Infinity and NaN never reach a record; they write "0".
QString NumberText(double value);
QString NumberText(long double value);

// A text read as a number the way the old engine did: empty or blank is 0;
// anything that is not a number sets *ok false (when given) and gives 0.
double TextNumber(const QString& text, bool* ok = nullptr);

// A text that holds a finite number, blanks around it allowed: false for an
// empty text, for "nan" and "inf" (which toDouble reads) and for anything
// else that is not a number. The number goes to *value when given.
bool FiniteNumber(const QString& text, double* value = nullptr);

// A value read from a data set as the text put on paper or on screen: a
// floating number as a plain decimal (NumberText: 100000, not "1e+05"),
// anything else as QVariant writes it, NULL as "".
QString VariantText(const QVariant& value);
