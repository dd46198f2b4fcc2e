#pragma once
#include <cstdint>
#include <optional>

// Money is kept in whole cents. The functions below work on the decimal a
// double stands for, by integer arithmetic, so that they give the same
// answer at every size the books hold (whole cents exact to beyond 10^13).

// A money amount rounded to the cent, a half cent away from zero: the
// decimal the double stands for is rounded, so 149.9 * 0.85 (127.415 held as
// 127.41499…) gives 127.42, and 999999999.99 stays what it is. Infinity and
// NaN give 0.
double HalfUpCents(double value);

// The amount as a whole number of cents, when it is one: a typed amount
// of at most two decimals, or a sum or difference of such amounts whose
// binary residue is within two units of the last place of a whole cent.
// None for a fraction of a cent (3000000000000.005), infinity or NaN.
std::optional<std::int64_t> ExactCents(double value);

// A quantity as a whole number of thousandths, rounded half away from zero
// after the binary residue of sums and differences (0.3 - 0.1) is snapped
// off: the set keeps quantities to three decimals.
std::int64_t QuantityThousandths(double value);
// The quantity a number of thousandths stands for, as the nearest double.
double ThousandthsQuantity(std::int64_t thousandths);
