#include "texture/face_geometry.h"

#include <cmath>

#include "numbers/extended.h"
#include "numbers/numbers.h"

namespace vev {

// The formulas are defined in the extended format, in the order written.
// The step points and the projection take whole numbers, so their exact
// values are fractions with a known denominator (50, 12,500, 10,000): one
// that is not a half lies at least 1/denominator from every half, far more
// than the extended evaluation can stray (below 2^-39), so it is rounded as
// the exact fraction. A half itself is exact in the step points, but the
// projection's extended steps may land beside it; there the formula is
// evaluated once more in Extended. The edge points take the table's floats:
// double with an error bound first, as in the wireframe projection.

namespace {

std::optional<int16_t> toInt16(int64_t value)
{
    if (value < INT16_MIN || value > INT16_MAX) return std::nullopt;
    return static_cast<int16_t>(value);
}

// n / d for d > 0, rounded down, with the remainder 0 <= r < d.
struct Division {
    int64_t quotient, remainder;
};
Division divideDown(int64_t n, int64_t d)
{
    int64_t q = n / d, r = n % d;
    if (r < 0) {
        --q;
        r += d;
    }
    return {q, r};
}

[[gnu::noinline, gnu::cold]] std::optional<int16_t> extendedEdge(float from, float towards, int row)
{
    const Extended start(from);
    return (start + (Extended(towards) - start) * Extended(row) / Extended(50)).roundToInt16();
}

// One coordinate of an edge point: the difference of the two table values,
// times the row, divided by 50, added to the start slot's value.
std::optional<int16_t> edgeCoordinate(float from, float towards, int row)
{
    // Errors: four double roundings of q, one of v; three and one extended.
    const double q = (double{towards} - from) * row * 0.02;
    const double v = from + q;
    const double bound = 0x1p-49 * (std::fabs(q) + std::fabs(v));
    const int32_t rounding = roundWithin(v, bound);
    return rounding == undecided ? extendedEdge(from, towards, row) : roundedValue(rounding);
}

std::optional<TexturePoint> edgePoint(const Table& x, const Table& y, const Table& z, int16_t object, int from,
                                      int towards, int row)
{
    const auto px = edgeCoordinate(x(object, from), x(object, towards), row);
    const auto py = edgeCoordinate(y(object, from), y(object, towards), row);
    const auto pz = edgeCoordinate(z(object, from), z(object, towards), row);
    if (!px || !py || !pz) return std::nullopt;
    return TexturePoint{*px, *py, *pz};
}

[[gnu::noinline, gnu::cold]] std::optional<int16_t> extendedScreenX(int16_t doubledX, int16_t py)
{
    const Extended x(doubledX), y(py);
    return (((x / Extended(10) + Extended(-100)) * y / Extended(10) + Extended(10000)) / Extended(125) + Extended(70))
        .roundToInt16();
}

[[gnu::noinline, gnu::cold]] std::optional<int16_t> extendedScreenY(int16_t py, int16_t pz)
{
    const Extended y(py), z(pz);
    const Extended t = y / Extended(100) - z / Extended(50);
    return (t * t - z / Extended(50) + Extended(100)).roundToInt16();
}

// start + step x difference / 50 = (50 start + step x difference) / 50: its
// halves are exact in the extended format too, so they go to even.
std::optional<int16_t> stepCoordinate(int16_t start, int16_t end, int step)
{
    const auto difference = static_cast<int16_t>(end - start); // a 16-bit difference: wraps past 32767
    const Division d = divideDown(int64_t{50} * start + int64_t{step} * difference, 50);
    const bool up = d.remainder > 25 || (d.remainder == 25 && (d.quotient & 1) != 0);
    return toInt16(d.quotient + (up ? 1 : 0));
}

// ((2x / 10 - 100) y / 10 + 10000) / 125 + 70 = ((2x - 1000) y + 10^6) / 12500 + 70.
std::optional<int16_t> textureScreenX(int16_t doubledX, int16_t py)
{
    const Division d = divideDown((int64_t{doubledX} - 1000) * py + 1000000, 12500);
    if (d.remainder == 6250) return extendedScreenX(doubledX, py);
    return toInt16(d.quotient + (d.remainder > 6250 ? 1 : 0) + 70);
}

// t^2 - z / 50 + 100 with t = y / 100 - z / 50 is ((y - 2z)^2 - 200z + 10^6) / 10^4.
std::optional<int16_t> textureScreenY(int16_t py, int16_t pz)
{
    const int64_t s = int64_t{py} - 2 * int64_t{pz};
    const Division d = divideDown(s * s - 200 * int64_t{pz} + 1000000, 10000);
    if (d.remainder == 5000) return extendedScreenY(py, pz);
    return toInt16(d.quotient + (d.remainder > 5000 ? 1 : 0));
}

} // namespace

std::optional<TexturePoint> rowStart(const Scene& scene, int16_t object, int16_t slot, int row)
{
    return edgePoint(scene.pointX, scene.pointY, scene.pointZ, object, slot + 1, slot, row);
}

std::optional<TexturePoint> rowEnd(const Scene& scene, int16_t object, int16_t slot, int row)
{
    return edgePoint(scene.pointX, scene.pointY, scene.pointZ, object, slot + 3, slot + 2, row);
}

std::optional<TexturePoint> stepPoint(TexturePoint start, TexturePoint end, int step)
{
    const auto x = stepCoordinate(start.x, end.x, step);
    const auto y = stepCoordinate(start.y, end.y, step);
    const auto z = stepCoordinate(start.z, end.z, step);
    if (!x || !y || !z) return std::nullopt;
    return TexturePoint{*x, *y, *z};
}

std::optional<ScreenPoint> projectTexturePoint(TexturePoint point)
{
    const auto doubledX = static_cast<int16_t>(2 * point.x); // a 16-bit value: wraps past 32767
    const auto x = textureScreenX(doubledX, point.y);
    const auto y = textureScreenY(point.y, point.z);
    if (!x || !y) return std::nullopt;
    return ScreenPoint{*x, *y};
}

std::optional<ScreenPoint> shifted(ScreenPoint point, int dx, int dy)
{
    const int x = point.x + dx;
    const int y = point.y + dy;
    if (x < INT16_MIN || x > INT16_MAX || y < INT16_MIN || y > INT16_MAX) return std::nullopt;
    return ScreenPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)};
}

} // namespace vev
