#include "viewer/projection.h"

#include "screen/numbers.h"

namespace vev {

// Both formulas are evaluated in extended precision in exactly the order
// written: the results sit on ties (99.5, 150.5) often enough that another
// order or an early rounding to double would move pixels.

std::optional<int16_t> projectY(const Scene& scene, int16_t object, int16_t slot)
{
    const long double y = scene.pointY(object, slot);
    const long double z = scene.pointZ(object, slot);
    const long double a = y / 100.0L - z / 50.0L;
    const long double v = a * a - z / 50.0L + 100.0L;
    return roundToIntChecked(v);
}

std::optional<int16_t> projectX(const Scene& scene, int16_t object, int16_t slot)
{
    const long double x = scene.pointX(object, slot);
    const long double y = scene.pointY(object, slot);
    const long double w = (x * 2.0L + (-1000.0L)) * y;
    const long double v = (w + 1000000.0L) / 12500.0L + 70.0L;
    return roundToIntChecked(v);
}

} // namespace vev
