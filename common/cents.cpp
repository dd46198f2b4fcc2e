#include "cents.h"

#include <algorithm>
#include <cmath>

double HalfUpCents(double value)
{
    if (!std::isfinite(value))
        return 0;
    const long double cents = static_cast<long double>(value) * 100;
    const long double whole = std::trunc(cents);
    const long double rest = std::fabs(cents - whole);
    // A product of two typed decimals is off its decimal by a few units of
    // the last place: a rest that close to a half is the half.
    const long double slack = 1e-11L * std::max<long double>(1, std::fabs(cents));
    long double rounded = whole;
    if (rest >= 0.5L - slack)
        rounded += cents < 0 ? -1 : 1;
    return static_cast<double>(rounded / 100);
}
