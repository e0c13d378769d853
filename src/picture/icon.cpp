/*
 * Rasterises a scene held as shapes in unit coordinates, so the same geometry serves every pixel
 * size. drawIcon walks the pixels, asks sample for the colour at 64 points in each, and averages
 * the answers into bytes. sample works by point tests alone: it rejects points outside the rounded
 * square, paints the faces over the dark ground, and lets an edge line win over them. The rainbow
 * and the edge colour come from vgaPalette; the rest is constants.
 */
#include "picture/icon.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "picture/picture.h"

namespace vev {

namespace {

struct Point {
    double x, y;
};

struct Colour {
    double r = 0, g = 0, b = 0, a = 0;
};

Colour opaque(const Rgb& rgb) { return {rgb.r / 255.0, rgb.g / 255.0, rgb.b / 255.0, 1}; }

// The icon in a unit square, y downwards. The cube: a front square and the
// same square moved up and right, as an oblique view shows it.
constexpr double frontLeft = 0.17, frontTop = 0.39, side = 0.44;
constexpr Point depth{0.20, -0.20};
constexpr double corner = 0.16;  // of the rounded screen
constexpr double edgeWidth = 0.028;

const std::array<Point, 4> frontFace = {{{frontLeft, frontTop},
                                          {frontLeft + side, frontTop},
                                          {frontLeft + side, frontTop + side},
                                          {frontLeft, frontTop + side}}};

Point behind(Point p) { return {p.x + depth.x, p.y + depth.y}; }

// Inside a convex polygon given clockwise on screen (y down).
template <size_t N> bool inside(const std::array<Point, N>& polygon, Point p)
{
    // The cross product is positive or zero when p lies on the inner side of the edge from a to b.
    // For the front face's top edge and a point 0.1 below it, it is 0.44 * 0.1 = 0.044. Points on
    // an edge count as inside; corners listed anticlockwise would make the test reject the
    // interior.
    for (size_t i = 0; i < N; ++i) {
        const Point a = polygon[i];
        const Point b = polygon[(i + 1) % N];
        if ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) < 0) return false;
    }
    return true;
}

double distanceToSegment(Point p, Point a, Point b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    // The clamp makes points past an end measure to that end, which rounds the line's tips. The
    // points a and b must differ, as the divisor is the squared length.
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

bool inRoundedSquare(Point p)
{
    // Clamping gives the nearest point of the inner square from 0.16 to 0.84. At (0.02, 0.5) the
    // distance is 0.14, so inside; at (0.02, 0.02) it is about 0.198, so outside the rounded
    // corner.
    const double x = std::clamp(p.x, corner, 1 - corner);
    const double y = std::clamp(p.y, corner, 1 - corner);
    return std::hypot(p.x - x, p.y - y) <= corner;
}

// The rainbow texture: the palette's 24 full hues (entries 32-55) in bands
// across the face, as the program's texture lays them.
Colour texture(Point p)
{
    const double u = (p.x - frontLeft) / side;
    const double v = (p.y - frontTop) / side;
    // The 0.6 slants the bands. The top left corner gives 0, entry 32; near the bottom right the
    // value approaches 28.8, and hue 28 wraps to 4, entry 36.
    const double band = (u + 0.6 * v) * 24.0 * 0.75;
    const int hue = static_cast<int>(std::floor(band)) % 24;
    return opaque(vgaPalette()[static_cast<size_t>(32 + (hue + 24) % 24)]);
}

Colour sample(Point p)
{
    Colour colour;
    if (!inRoundedSquare(p)) return colour;
    colour = {0.05, 0.06, 0.10, 1};
    const auto& f = frontFace;
    const std::array<Point, 4> top = {{behind(f[0]), behind(f[1]), f[1], f[0]}};
    const std::array<Point, 4> right = {{f[1], behind(f[1]), behind(f[2]), f[2]}};
    // Later faces overwrite earlier ones where they share a border, so the textured front goes
    // last.
    if (inside(top, p)) colour = {0.20, 0.24, 0.40, 1};
    if (inside(right, p)) colour = {0.12, 0.14, 0.26, 1};
    if (inside(f, p)) colour = texture(p);
    // The wireframe's visible edges, in the console's bright white.
    const Colour edge = opaque(vgaPalette()[15]);
    // Nine of the cube's twelve edges: the three that meet at behind(f[3]) are hidden by the
    // faces.
    const std::array<std::array<Point, 2>, 9> edges = {{{f[0], f[1]},
                                                         {f[1], f[2]},
                                                         {f[2], f[3]},
                                                         {f[3], f[0]},
                                                         {f[0], behind(f[0])},
                                                         {f[1], behind(f[1])},
                                                         {f[2], behind(f[2])},
                                                         {behind(f[0]), behind(f[1])},
                                                         {behind(f[1]), behind(f[2])}}};
    for (const auto& e : edges)
        if (distanceToSegment(p, e[0], e[1]) <= edgeWidth / 2) return edge;
    return colour;
}

} // namespace

RgbaImage drawIcon(int size)
{
    size = std::clamp(size, 1, 1024);
    RgbaImage image{size, size, std::vector<uint8_t>(static_cast<size_t>(size) * size * 4)};
    // 8 x 8 samples a pixel: smooth edges at 16 pixels as at 256.
    constexpr int samples = 8;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx) {
                    const Colour c = sample({(x + (sx + 0.5) / samples) / size, (y + (sy + 0.5) / samples) / size});
                    // Weighting by alpha keeps transparent samples from darkening the colour at
                    // the icon's rim.
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            uint8_t* pixel = image.rgba.data() + (static_cast<size_t>(y) * size + x) * 4;
            const auto byte = [](double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
            // Dividing by the summed alpha undoes the weighting, as RgbaImage is not
            // premultiplied. With 32 of 64 samples covered, the colour is the mean of those 32 and
            // alpha is 128. A pixel with no coverage skips the division by zero.
            pixel[0] = a > 0 ? byte(r / a) : 0;
            pixel[1] = a > 0 ? byte(g / a) : 0;
            pixel[2] = a > 0 ? byte(b / a) : 0;
            pixel[3] = byte(a / (samples * samples));
        }
    return image;
}

} // namespace vev
