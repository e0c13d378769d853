#include "viewer/projection.h"

#include <cmath>

#include "numbers/extended.h"
#include "numbers/numbers.h"

namespace vev {

// Both formulas are defined in the extended format, in exactly the order
// written: the results sit on halves (99.5, 150.5) often enough that another
// order or a rounding to double on the way would move pixels. Each is first
// evaluated in double, rearranged, with a bound on the error of that and of
// the extended evaluation (see roundWithin); the extended one is done only
// when a half lies within the bound.
//
// The bounds: each double operation errs by at most 2^-53 times its result,
// each extended one by 2^-64 times its result. Summed over the operations
// (with m = |y| + 2|z| bounding y - 2z and the terms of a), the two errors
// together stay below half the bounds used here.

namespace {

// Out of line: the double evaluation above it is the hot path.
[[gnu::noinline, gnu::cold]] std::optional<int16_t> extendedY(float y, float z)
{
    const Extended a = Extended(y) / Extended(100) - Extended(z) / Extended(50);
    return (a * a - Extended(z) / Extended(50) + Extended(100)).roundToInt16();
}

[[gnu::noinline, gnu::cold]] std::optional<int16_t> extendedX(float x, float y)
{
    const Extended w = (Extended(x) * Extended(2) + Extended(-1000)) * Extended(y);
    return ((w + Extended(1000000)) / Extended(12500) + Extended(70)).roundToInt16();
}

} // namespace

std::optional<int16_t> projectedY(float y, float z)
{
    // (y / 100 - z / 50)^2 - z / 50 + 100 = ((y - 2z)^2 - 200z) / 10^4 + 100;
    // 2z and 200z are exact.
    const double s = double{y} - 2.0 * z;
    const double v = (s * s - 200.0 * z) * 1e-4 + 100.0;
    const double m = std::fabs(y) + 2.0 * std::fabs(z);
    const double bound = 0x1p-50 * (m * m * 2e-4 + 0.02 * std::fabs(z) + std::fabs(v) + 1.0);
    const int32_t rounding = roundWithin(v, bound);
    return rounding == undecided ? extendedY(y, z) : roundedValue(rounding);
}

std::optional<int16_t> projectedX(float x, float y)
{
    // 2x is exact.
    const double w = (2.0 * x - 1000.0) * y;
    const double v = (w + 1000000.0) * (1.0 / 12500.0) + 70.0;
    const double bound = 0x1p-50 * (std::fabs(w) * 1.6e-4 + std::fabs(v) + 64.0);
    const int32_t rounding = roundWithin(v, bound);
    return rounding == undecided ? extendedX(x, y) : roundedValue(rounding);
}

std::optional<int16_t> projectY(const Scene& scene, int16_t object, int16_t slot)
{
    return projectedY(scene.pointY(object, slot), scene.pointZ(object, slot));
}

std::optional<int16_t> projectX(const Scene& scene, int16_t object, int16_t slot)
{
    return projectedX(scene.pointX(object, slot), scene.pointY(object, slot));
}

} // namespace vev
