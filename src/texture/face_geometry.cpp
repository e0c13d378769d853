#include "texture/face_geometry.h"

#include "screen/numbers.h"

namespace vev {

namespace {

// One coordinate of an edge point: the difference of the two table values,
// times the row, divided by 50, added to the start slot's value.
std::optional<int16_t> edgeCoordinate(float from, float towards, int row)
{
    const long double start = from;
    const long double difference = static_cast<long double>(towards) - start;
    return roundToIntChecked(start + difference * row / 50.0L);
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

std::optional<int16_t> stepCoordinate(int16_t start, int16_t end, int step)
{
    const auto difference = static_cast<int16_t>(end - start); // a 16-bit difference: wraps past 32767
    return roundToIntChecked(start + static_cast<long double>(step) * difference / 50.0L);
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
    const long double py = point.y;
    const long double pz = point.z;
    const auto x = roundToIntChecked(((doubledX / 10.0L + (-100.0L)) * py / 10.0L + 10000.0L) / 125.0L + 70.0L);
    const long double t = py / 100.0L - pz / 50.0L;
    const auto y = roundToIntChecked(t * t - pz / 50.0L + 100.0L);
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
