#include "Uchart_axis.h"

#include <QtGlobal>
#include <cmath>

namespace ChartAxis {

Ticks NiceTicks(double min, double max, int maxIntervals)
{
    const double lo = qMin(min, 0.0);
    const double hi = qMax(max, 0.0);
    if (!std::isfinite(lo) || !std::isfinite(hi) || hi - lo <= 0 || maxIntervals < 1)
        return {};
    static const double mantissas[] = { 1, 2, 2.5, 5 };
    int exponent = int(std::floor(std::log10((hi - lo) / maxIntervals)));
    for (;; ++exponent) {
        for (double m : mantissas) {
            const double step = m * std::pow(10.0, exponent);
            // The first tick strictly beyond each end, so that no bar ends
            // on the frame and its value label has room; 0 where nothing
            // lies beyond it.
            const double upper = hi > 0 ? std::floor(hi / step + 1e-9) + 1 : 0;
            const double lower = lo < 0 ? std::ceil(lo / step - 1e-9) - 1 : 0;
            const int intervals = int(std::lround(upper - lower));
            if (intervals > maxIntervals)
                continue;
            Ticks t;
            t.step = step;
            t.low = lower * step;
            t.high = upper * step;
            t.ticks = intervals + 1;
            t.decimals = qMax(0, -exponent) + (m == 2.5 && exponent <= 0 ? 1 : 0);
            return t;
        }
    }
}

} // namespace ChartAxis
