/*
 * Turns long doubles into the report window's number text and reads cell text back into numbers.
 * PlainDigits does the shared formatting for Shortest and MoneyDigits through std::to_chars with
 * fifteen significant digits, and gives up when that form needs an exponent. Shortest then falls
 * back to fixed notation with trailing zeros stripped, and Money falls back to cutting Shortest's
 * text. CutCents and RoundCents work in cents, with a tolerance of a millionth of a cent against
 * binary residue.
 */
#include "reportnumbers.h"

#include <charconv>
#include <cstring>
#include <string_view>
#include <cmath>

namespace ReportNumbers {

namespace {

// Fifteen significant digits, as QString::number(value, 'g', 15) writes
// them (correctly rounded, trailing zeros dropped), without its detour,
// into digits; empty when they need an exponent.
std::string_view PlainDigits(long double value, char (&digits)[64])
{
    // The value is narrowed to double first, so digits beyond double precision play no part. An
    // error code or an 'e' in the output gives an empty view.
    const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, double(value), std::chars_format::general, 15);
    if (written.ec != std::errc() || std::memchr(digits, 'e', size_t(written.ptr - digits)))
        return {};
    return std::string_view(digits, size_t(written.ptr - digits));
}

} // namespace

QString Shortest(long double value)
{
    // Zero and negative zero both compare equal to 0 and are answered before any formatting.
    if (value == 0)
        return QStringLiteral("0");
    char digits[64];
    const std::string_view plain = PlainDigits(value, digits);
    QString text;
    if (!plain.empty()) {
        text = QString::fromLatin1(plain.data(), qsizetype(plain.size()));
    } else {
        // Reached only for exponent forms such as 1e-7: fixed notation with 15 decimals gives
        // 0.000000100000000, and stripping the zeros leaves 0.0000001.
        text = QString::number(double(value), 'f', 15);
        if (text.contains(QLatin1Char('.'))) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
        }
    }
    // A tiny negative value keeps none of its digits at 15 decimals and strips down to "-0", which
    // is written "0".
    if (text == QStringLiteral("-0"))
        return QStringLiteral("0");
    return text;
}

QString Cut2(const QString& text)
{
    // Text with no point, or with several points, comes back unchanged. The cut truncates:
    // "12.3456" gives "12.34", and "12.3" stays whole because left stops at the end.
    if (text.count(QLatin1Char('.')) != 1)
        return text;
    const int dot = int(text.indexOf(QLatin1Char('.')));
    QString cut = text.left(dot + 3);
    return cut;
}

bool NearZero(long double value) { return std::fabs(double(value)) < 0.00001; }

int MoneyDigits(long double value, char (&digits)[64])
{
    // Values under 0.00001 in size are written "0" without formatting.
    if (NearZero(value)) {
        digits[0] = '0';
        return 1;
    }
    // The fifteen digits without an exponent, cut after two decimals, as
    // Cut2(Shortest()) gives them.
    std::string_view text = PlainDigits(value, digits);
    if (text.empty())
        return -1;
    // -0.001 is not near zero, yet it cuts to "-0.00"; that case and its shorter forms are written
    // "0".
    if (const size_t dot = text.find('.'); dot != std::string_view::npos)
        text = text.substr(0, dot + 3);
    if (text == "-0" || text == "-0.0" || text == "-0.00") {
        digits[0] = '0';
        return 1;
    }
    return int(text.size());
}

QString Money(long double value)
{
    char digits[64];
    if (const int size = MoneyDigits(value, digits); size >= 0)
        return size == 1 && digits[0] == '0' ? QStringLiteral("0") : QString::fromLatin1(digits, size);
    const QString cut = Cut2(Shortest(value));
    return cut == QStringLiteral("-0") || cut == QStringLiteral("-0.0") || cut == QStringLiteral("-0.00") ? QStringLiteral("0") : cut;
}

bool ReadNumber(const QString& text, long double* value)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // Only an optional sign, ASCII digits and at most one point are allowed, with at least one
    // digit. So "-.5" and "3." read, while "1e3", "1,000" and "+" do not. The check against 128
    // rejects non-ASCII digits that isDigit would accept.
    int i = 0;
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+'))
        i = 1;
    bool digit = false, dot = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 128)
            digit = true;
        else if (c == QLatin1Char('.') && !dot)
            dot = true;
        else
            return false;
    }
    if (!digit)
        return false;
    *value = std::strtold(t.toLatin1().constData(), nullptr);
    return true;
}

long double Trunc(long double value) { return std::trunc(value); }

long double CutCents(long double value)
{
    // Example: 582.33 may be 58232.9999… cents, which is within 1e-6 of 58233, so the nearest is
    // kept. 582.3333 is 58233.33 cents, so trunc gives 58233 and the result is 582.33. Negative
    // values are cut toward zero too.
    const long double cents = value * 100;
    const long double nearest = std::round(cents);
    // A millionth of a cent is far below any amount a shop books and far
    // above the residue of adding doubles of amounts.
    const long double whole = std::fabs(cents - nearest) < 1e-6L ? nearest : std::trunc(cents);
    return whole / 100;
}

long double RoundCents(long double value)
{
    const long double cents = value * 100;
    // The nudge points away from zero, so a half cent stored just under .5 still rounds outward.
    // For example, 37.035 is 3703.4999… cents; adding 1e-6 passes 3703.5, and round gives 3704.
    const long double nudge = cents < 0 ? -1e-6L : 1e-6L;
    return std::round(cents + nudge) / 100;
}

} // namespace ReportNumbers
