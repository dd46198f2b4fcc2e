/*
 * Checks that a lens's sphere and cylinder texts fall on a cell of the matrix by reading each text
 * as a number and then converting it to a 0.25 step.
 */
#include "lenspowers.h"

#include <cmath>

namespace LensMatrix {

int Step(long double magnitude, int steps)
{
    const long double q = magnitude / 0.25L;
    const long double whole = std::round(q);
    // The 1e-6 tolerance absorbs binary rounding. 1.75 gives q = 7, which is step 7. 1.8 gives q =
    // 7.2, off by 0.2, so the result is -1. 30.25 gives 121, which is past 120, so the result is
    // also -1.
    if (std::fabs(q - whole) > 1e-6L || whole < 0 || whole > steps)
        return -1;
    return int(whole);
}

namespace {
// The power's magnitude, or NaN when the text is no number.
long double Magnitude(const QString& text, bool* ok)
{
    const QString t = text.trimmed();
    // Blank text counts as 0.00 and is accepted, which always lands on step 0.
    if (t.isEmpty()) {
        *ok = true;
        return 0;
    }
    return t.toDouble(ok);
}
} // namespace

QString Refusal(const QString& qgd, const QString& sgd)
{
    bool ok = false;
    const long double sphere = Magnitude(qgd, &ok);
    if (!ok)
        return QStringLiteral("球镜度“%1”不是度数。").arg(qgd);
    const long double cylinder = Magnitude(sgd, &ok);
    if (!ok)
        return QStringLiteral("柱镜度“%1”不是度数。").arg(sgd);
    if (Step(sphere, kSphereSteps) < 0)
        return QStringLiteral("球镜度“%1”不在镜片矩阵之内：应在0.00至30.00之间，且为0.25的倍数。").arg(qgd);
    if (Step(cylinder, kCylinderSteps) < 0)
        return QStringLiteral("柱镜度“%1”不在镜片矩阵之内：应在0.00至6.00之间，且为0.25的倍数。").arg(sgd);
    return QString();
}

} // namespace LensMatrix
