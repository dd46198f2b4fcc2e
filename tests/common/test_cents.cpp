// Money in whole cents and quantities in thousandths, worked out on the
// decimal a double stands for: the same answer at every size the books hold.
#include <gtest/gtest.h>

#include "cents.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

// The double a clerk gets by typing the decimal units × 10^-places.
double Typed(std::int64_t units, int places)
{
    const bool negative = units < 0;
    std::uint64_t u = negative ? std::uint64_t(-(units + 1)) + 1 : std::uint64_t(units);
    std::string digits = std::to_string(u);
    while (int(digits.size()) <= places)
        digits.insert(digits.begin(), '0');
    std::string text = (negative ? "-" : "") + digits.substr(0, digits.size() - places);
    if (places > 0)
        text += "." + digits.substr(digits.size() - places);
    return std::strtod(text.c_str(), nullptr);
}

// A random whole number of up to `digits` digits, any sign.
std::int64_t RandomUnits(std::mt19937_64& rng, int digits)
{
    std::int64_t limit = 1;
    for (int i = 0; i < digits; ++i)
        limit *= 10;
    std::uniform_int_distribution<std::int64_t> pick(-(limit - 1), limit - 1);
    return pick(rng);
}

} // namespace

TEST(Cents, KnownFigures)
{
    const struct {
        double value;
        double cents;
    } cases[] = {
        { 1000 * 500000.00, 500000000.00 },
        { 999999999.99, 999999999.99 },
        { -600000000, -600000000 },
        { 149.9 * 0.85, 127.42 },    // 127.415 held as 127.41499…
        { 3 * 12.345, 37.04 },       // 37.035000000000004
        { 100.005, 100.01 },
        { 12000.505, 12000.51 },
        { -0.005, -0.01 },
        { 0.004999, 0 },
        { 3000000000000.005, 3000000000000.01 },
        { 9999999999999.99, 9999999999999.99 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(HalfUpCents(c.value), c.cents) << c.value;

    EXPECT_FALSE(ExactCents(3000000000000.005).has_value());
    EXPECT_FALSE(ExactCents(100.005).has_value());
    EXPECT_EQ(ExactCents(0.1 + 0.2), 30);                 // a sum's residue
    EXPECT_EQ(ExactCents(9999999999999.99), 999999999999999);
    EXPECT_EQ(ExactCents(-12.5), -1250);
}

// Every whole-cent amount from a cent up to 10^15 cents (10^13 yuan) is a
// whole number of cents and rounds to itself; the same amount with a
// further half cent typed is no whole number of cents and rounds away from
// zero; with four tenths of a cent it rounds back. (A typed thousandth is
// kept by a double up to about 8.8 × 10^12 yuan: the half cent is tried up
// to 10^12.)
TEST(Cents, RandomAmountsOfEveryMagnitude)
{
    std::mt19937_64 rng(20240301);
    for (int digits = 1; digits <= 15; ++digits) {
        for (int i = 0; i < 2000; ++i) {
            const std::int64_t cents = RandomUnits(rng, digits);
            const double amount = Typed(cents, 2);
            ASSERT_EQ(HalfUpCents(amount), amount) << cents;
            ASSERT_EQ(ExactCents(amount), cents) << cents;

            if (digits > 14)
                continue;
            const std::int64_t sign = cents < 0 ? -1 : 1;
            const double half = Typed(cents * 10 + sign * 5, 3);
            ASSERT_EQ(HalfUpCents(half), Typed(cents + sign, 2)) << cents << " and a half";
            ASSERT_FALSE(ExactCents(half).has_value()) << cents << " and a half";
            const double below = Typed(cents * 10 + sign * 4, 3);
            ASSERT_EQ(HalfUpCents(below), amount) << cents << " and 0.4";
        }
    }
}

// A price in cents times a quantity in thousandths rounds to the cent the
// exact product rounds to, at every size the product's decimal still fits
// a double's fifteen digits.
TEST(Cents, RandomProductsRoundAsTheirDecimal)
{
    std::mt19937_64 rng(77);
    for (int digits = 1; digits <= 10; ++digits) {
        for (int i = 0; i < 2000; ++i) {
            const std::int64_t price = RandomUnits(rng, digits);
            const std::int64_t quantity = RandomUnits(rng, std::min(5, 15 - digits - 2 > 0 ? 15 - digits - 2 : 1));
            const __int128 exact = static_cast<__int128>(price) * quantity; // in 10^-5
            __int128 cents = exact / 1000;
            const __int128 rest = exact % 1000;
            if ((rest < 0 ? -rest : rest) >= 500)
                cents += exact < 0 ? -1 : 1;
            const double product = Typed(price, 2) * Typed(quantity, 3);
            ASSERT_EQ(HalfUpCents(product), Typed(static_cast<std::int64_t>(cents), 2))
                << static_cast<long long>(price) << " x " << static_cast<long long>(quantity);
        }
    }
}

// Quantities in thousandths: what is typed is what is kept, and sums and
// differences of typed quantities leave no residue.
TEST(Quantities, RandomQuantitiesOfEveryMagnitude)
{
    EXPECT_EQ(QuantityThousandths(0.3 - 0.1), 200);
    EXPECT_EQ(QuantityThousandths(0.1 + 0.2), 300);
    EXPECT_EQ(QuantityThousandths(2.7755575615628914e-17), 0);
    std::mt19937_64 rng(5);
    for (int digits = 1; digits <= 15; ++digits) {
        for (int i = 0; i < 2000; ++i) {
            const std::int64_t a = RandomUnits(rng, digits);
            const std::int64_t b = RandomUnits(rng, digits);
            ASSERT_EQ(QuantityThousandths(Typed(a, 3)), a);
            ASSERT_EQ(ThousandthsQuantity(a), Typed(a, 3));
            if (digits <= 14) {
                ASSERT_EQ(QuantityThousandths(Typed(a, 3) - Typed(b, 3)), a - b) << a << " - " << b;
                ASSERT_EQ(QuantityThousandths(Typed(a, 3) + Typed(b, 3)), a + b) << a << " + " << b;
            }
        }
    }
}
