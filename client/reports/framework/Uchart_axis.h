#pragma once
// The value axis of the chart window: round ticks that cover the values.

namespace ChartAxis {

// An axis from low to high in ticks of step (1, 2, 2.5 or 5 times a power
// of ten); ticks counts both ends. 0 is always on the axis, and the highest
// and lowest values stay a little inside it, with room for their labels.
// decimals: the places the tick labels need.
struct Ticks {
    double low = 0;
    double high = 1;
    double step = 0.2;
    int ticks = 6;
    int decimals = 1;
};
// The axis over values from min to max, in at most maxIntervals steps.
Ticks NiceTicks(double min, double max, int maxIntervals = 8);

} // namespace ChartAxis
