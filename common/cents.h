#pragma once

// A money amount rounded to the cent, a half cent away from zero: the
// decimal the double stands for is rounded, so 149.9 * 0.85 (127.415 held as
// 127.41499…) gives 127.42. Infinity and NaN give 0.
double HalfUpCents(double value);
