#include "cents.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A decimal m × 10^e with m ≥ 0 of at most 17 digits, and its sign.
struct Decimal {
    bool negative = false;
    std::int64_t digits = 0;
    int exponent = 0;
};

// The decimal of a text as std::to_chars writes it in scientific form
// ("1.2345e+02", "5e-01").
Decimal ParseScientific(const char* begin, const char* end)
{
    Decimal d;
    const char* p = begin;
    if (p < end && *p == '-') {
        d.negative = true;
        ++p;
    }
    int fraction = 0;
    bool afterPoint = false;
    for (; p < end && *p != 'e'; ++p) {
        if (*p == '.') {
            afterPoint = true;
            continue;
        }
        d.digits = d.digits * 10 + (*p - '0');
        if (afterPoint)
            ++fraction;
    }
    int exp = 0;
    if (p < end && *p == 'e')
        std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exp);
    d.exponent = exp - fraction;
    while (d.digits != 0 && d.digits % 10 == 0) {
        d.digits /= 10;
        ++d.exponent;
    }
    return d;
}

// The shortest decimal that reads back as the double.
Decimal Shortest(double value)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    return ParseScientific(buf, r.ptr);
}

// The decimal of the double rounded to a number of significant digits.
Decimal Rounded(double value, int significant, double* readBack)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, significant - 1);
    *readBack = std::strtod(std::string(buf, r.ptr).c_str(), nullptr);
    return ParseScientific(buf, r.ptr);
}

int SignificantDigits(const Decimal& d)
{
    int n = 0;
    for (std::int64_t m = d.digits; m != 0; m /= 10)
        ++n;
    return n;
}

// How many doubles lie between a and b (same sign, both finite).
std::uint64_t UnitsApart(double a, double b)
{
    std::int64_t ia = 0, ib = 0;
    std::memcpy(&ia, &a, sizeof a);
    std::memcpy(&ib, &b, sizeof b);
    // Doubles of one sign are ordered as their bit patterns.
    return ia > ib ? std::uint64_t(ia) - std::uint64_t(ib) : std::uint64_t(ib) - std::uint64_t(ia);
}

// The decimal a double stands for: the shortest that reads back as it, or,
// when that one is long, a decimal of 15 significant digits the double is
// within two units of the last place of (the residue of a product or a sum
// of typed decimals: 127.41499999999999 stands for 127.415).
Decimal StandsFor(double value)
{
    const Decimal shortest = Shortest(value);
    if (SignificantDigits(shortest) <= 15)
        return shortest;
    double back = 0;
    const Decimal fifteen = Rounded(value, 15, &back);
    if (std::signbit(back) == std::signbit(value) && UnitsApart(back, value) <= 2)
        return fifteen;
    return shortest;
}

std::int64_t Pow10(int n)
{
    std::int64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// The decimal in units of 10^-places, rounded half away from zero; the
// magnitude fits: |value| < 9 × 10^15 / 10^places.
std::int64_t RoundedUnits(const Decimal& d, int places)
{
    const int shift = d.exponent + places;
    std::int64_t units = 0;
    if (shift >= 0) {
        units = d.digits * Pow10(shift);
    } else if (shift < -18) {
        units = 0;
    } else {
        const std::int64_t p = Pow10(-shift);
        units = d.digits / p;
        if ((d.digits % p) * 2 >= p)
            ++units;
    }
    return d.negative ? -units : units;
}

// Doubles at or above this hold no fraction of a cent at all.
constexpr double WholeOnly = 4503599627370496.0; // 2^52

} // namespace

double HalfUpCents(double value)
{
    if (!std::isfinite(value))
        return 0;
    if (std::fabs(value) >= WholeOnly)
        return value; // a whole number already: nothing to round
    const std::int64_t cents = RoundedUnits(StandsFor(value), 2);
    const double rounded = static_cast<double>(cents) / 100;
    return rounded == 0 ? 0.0 : rounded;
}

std::optional<std::int64_t> ExactCents(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    if (std::fabs(value) >= WholeOnly) {
        // A whole number, held in cents while they fit.
        if (std::fabs(value) >= 9.2e16)
            return std::nullopt;
        return static_cast<std::int64_t>(value) * 100;
    }
    const Decimal d = Shortest(value);
    if (d.exponent >= -2)
        return RoundedUnits(d, 2);
    // More than two decimals: a sum's residue when a whole cent is within
    // two units of the last place, else a fraction of a cent.
    const std::int64_t cents = RoundedUnits(d, 2);
    const double whole = static_cast<double>(cents) / 100;
    // A residue off nothing at all is a fraction of a cent however small.
    if (cents == 0 || std::signbit(whole) != std::signbit(value))
        return std::nullopt;
    if (UnitsApart(whole, value) <= 2)
        return cents;
    return std::nullopt;
}

std::int64_t QuantityThousandths(double value)
{
    if (!std::isfinite(value))
        return 0;
    if (std::fabs(value) >= WholeOnly)
        return static_cast<std::int64_t>(std::fmax(std::fmin(value, 9.2e15), -9.2e15)) * 1000;
    return RoundedUnits(StandsFor(value), 3);
}

double ThousandthsQuantity(std::int64_t thousandths)
{
    const double q = static_cast<double>(thousandths) / 1000;
    return q == 0 ? 0.0 : q;
}
