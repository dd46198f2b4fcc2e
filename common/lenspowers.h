#pragma once
#include <QString>

// The lens matrix: the sphere's magnitude down its rows from 0.00 to 30.00,
// the cylinder's across from 0.00 to 6.00, each by 0.25 (the signs come from
// the lens type). A lens whose powers lie outside it or off its step has no
// cell of its own, so no lens may be recorded with them.
namespace LensMatrix {
constexpr int kSphereSteps = 120;  // 30.00 / 0.25
constexpr int kCylinderSteps = 24; // 6.00 / 0.25

// The step of a power's magnitude (0 = 0.00), or -1 when it lies outside
// 0 .. steps or off the 0.25 step.
int Step(long double magnitude, int steps);

// Why the stored powers (texts as qgd and sgd keep them; empty = 0.00) have
// no cell of the matrix, in the clerk's words; empty when they have one.
QString Refusal(const QString& qgd, const QString& sgd);
} // namespace LensMatrix
