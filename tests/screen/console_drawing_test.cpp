// Lines and circles on the 320 x 200 pixels.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "test_console.h"

namespace vev {
namespace {

using Points = std::set<std::pair<int, int>>;

Points pixelsOfColour(const Console& console, uint8_t colour)
{
    Points points;
    for (int y = 0; y < screenHeight; ++y)
        for (int x = 0; x < screenWidth; ++x)
            if (console.state().pixel(x, y) == colour) points.insert({x, y});
    return points;
}

struct GraphicsConsole : test::TestConsole {
    GraphicsConsole() { console.setMode(Mode::GraphicsMode); }
};

struct LineCase {
    const char* name;
    int16_t x1, y1, x2, y2;
    Points expected;
};

class DrawLinePixels : public testing::TestWithParam<LineCase> {};

TEST_P(DrawLinePixels, SetsExactlyThesePixels)
{
    const LineCase& c = GetParam();
    GraphicsConsole g;
    g.console.drawLine(c.x1, c.y1, c.x2, c.y2, 5);
    EXPECT_EQ(pixelsOfColour(g.console, 5), c.expected) << c.name;
    GraphicsConsole reversed;
    reversed.console.drawLine(c.x2, c.y2, c.x1, c.y1, 5);
    EXPECT_EQ(pixelsOfColour(reversed.console, 5), c.expected) << c.name << " drawn the other way";
}

// Worked by hand from the decision rule: start 4*minor - major; negative:
// add 4*minor, straight step; otherwise add 4*(minor - major), diagonal step.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawLinePixels,
    testing::Values(LineCase{"single point", 7, 9, 7, 9, {{7, 9}}},
                    LineCase{"shallow", 0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
                    LineCase{"steep", 0, 0, 1, 3, {{0, 0}, {1, 1}, {1, 2}, {1, 3}}},
                    LineCase{"rising", 10, 10, 14, 8, {{10, 10}, {11, 9}, {12, 9}, {13, 8}, {14, 8}}},
                    LineCase{"diagonal", 3, 3, 6, 6, {{3, 3}, {4, 4}, {5, 5}, {6, 6}}},
                    LineCase{"clipped diagonal", -3, -3, 2, 2, {{0, 0}, {1, 1}, {2, 2}}},
                    LineCase{"wholly outside", -5000, -5000, -4000, -4000, {}},
                    LineCase{"beyond the right edge", 320, 0, 400, 199, {}},
                    LineCase{"below the bottom", 0, 200, 319, 32767, {}}));

TEST(DrawLine, ExamplesOfTheScreen)
{
    GraphicsConsole g;
    g.console.drawLine(150, 1, 150, 200, 100);
    Points column;
    for (int y = 1; y <= 199; ++y) column.insert({150, y});
    EXPECT_EQ(pixelsOfColour(g.console, 100), column);

    GraphicsConsole h;
    h.console.drawLine(1, 100, 300, 100, 100);
    EXPECT_EQ(test::countPixels(h.console.state(), 100), 300);
    EXPECT_EQ(h.console.state().pixel(1, 100), 100);
    EXPECT_EQ(h.console.state().pixel(300, 100), 100);
    EXPECT_EQ(h.console.state().pixel(0, 100), 0);
}

TEST(DrawLine, ColourIsTheLowEightBitsAndMinusOneIsWhite)
{
    const std::vector<std::pair<int16_t, uint8_t>> cases{{300, 44}, {256, 0}, {255, 255}, {-1, 15}, {-2, 254}, {319, 63}};
    for (auto [colour, expected] : cases) {
        GraphicsConsole g;
        g.console.drawLine(0, 0, 0, 30, colour);
        EXPECT_EQ(g.console.state().pixel(0, 30), expected) << colour;
    }
}

TEST(DrawLine, LongLinesAcrossTheScreenStayWithinOnePixelOfTheTrueLine)
{
    // End points far outside, the crossing computed in wide integers.
    GraphicsConsole g;
    g.console.drawLine(-32768, -32768, 32767, 32767, 9);
    const Points drawn = pixelsOfColour(g.console, 9);
    ASSERT_FALSE(drawn.empty());
    for (auto [x, y] : drawn) EXPECT_LE(std::abs(x - y), 1) << x << "," << y;
    EXPECT_TRUE(drawn.count({0, 0}) || drawn.count({1, 0}) || drawn.count({0, 1}));
    EXPECT_TRUE(drawn.count({199, 199}) || drawn.count({198, 199}) || drawn.count({200, 199}));

    GraphicsConsole h;
    h.console.drawLine(-100, 100, 32767, 100, 9);
    EXPECT_EQ(test::countPixels(h.console.state(), 9), 320);
}

TEST(DrawCircle, EllipseWithTheScreenAspect)
{
    GraphicsConsole g;
    g.console.drawCircle(100, 100, 10.0f, 100);
    const Points drawn = pixelsOfColour(g.console, 100);
    // Horizontal radius 10, vertical (10 * 213 + 128) / 256 = 8.
    for (auto extreme : Points{{110, 100}, {90, 100}, {100, 108}, {100, 92}}) EXPECT_TRUE(drawn.count(extreme)) << extreme.first << "," << extreme.second;
    int minX = 999, maxX = -1, minY = 999, maxY = -1;
    for (auto [x, y] : drawn) {
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
        EXPECT_EQ(drawn.count({200 - x, y}), 1u) << "mirror of " << x << "," << y;
        EXPECT_EQ(drawn.count({x, 200 - y}), 1u) << "mirror of " << x << "," << y;
    }
    EXPECT_EQ(std::make_pair(minX, maxX), std::make_pair(90, 110));
    EXPECT_EQ(std::make_pair(minY, maxY), std::make_pair(92, 108));
    EXPECT_FALSE(drawn.count({100, 100}));
    // The quadrant right and below, worked by hand on (x/10)^2 + (y/8)^2 = 1:
    // while the curve is flatter than 45 degrees (up to x = 7.8) the pixel
    // nearest it in each column (x = 3: y = 7.63, so 8), then the pixel
    // nearest it in each row (y = 4: x = 8.66, so 9; y = 2: x = 9.68, so 10).
    Points quadrant;
    for (auto [x, y] : drawn)
        if (x >= 100 && y >= 100) quadrant.insert({x - 100, y - 100});
    EXPECT_EQ(quadrant, (Points{{0, 8}, {1, 8}, {2, 8}, {3, 8}, {4, 7}, {5, 7}, {6, 6}, {7, 6}, {8, 5},
                                {9, 4}, {9, 3}, {10, 2}, {10, 1}, {10, 0}}));
}

// A model of the quarter ellipse with half-axes rx and ry that evaluates the
// ellipse's function afresh at every midpoint, in exact integers (coordinates
// doubled, so that half pixels are whole), where the console carries a
// decision value from step to step. While the curve is flatter than 45
// degrees it goes one column right at a time and one row down when the
// midpoint below lies on or outside the curve; then one row down at a time
// and one column right when the midpoint to the right lies on or inside it.
Points modelQuadrant(long rx, long ry)
{
    Points points;
    if (rx == 0 || ry == 0) {
        for (long x = 0; x <= rx; ++x) points.insert({static_cast<int>(x), 0});
        return points;
    }
    const long rx2 = rx * rx, ry2 = ry * ry;
    // 4 x the ellipse's function at (x2 / 2, y2 / 2): negative inside.
    auto f = [&](long x2, long y2) { return ry2 * x2 * x2 + rx2 * y2 * y2 - 4 * rx2 * ry2; };
    long x = 0;
    long y = ry;
    while (ry2 * x < rx2 * y) { // the slope is above -1
        points.insert({static_cast<int>(x), static_cast<int>(y)});
        if (f(2 * x + 2, 2 * y - 1) >= 0) --y;
        ++x;
    }
    for (;;) {
        points.insert({static_cast<int>(x), static_cast<int>(y)});
        if (y == 0) break;
        if (f(2 * x + 1, 2 * y - 2) <= 0) ++x;
        --y;
    }
    return points;
}

TEST(DrawCircle, EveryRadiusToOneHundredSetsTheModelsPixels)
{
    for (int radius = 0; radius <= 100; ++radius) {
        GraphicsConsole g;
        g.console.drawCircle(160, 100, static_cast<float>(radius), 100);
        const long rx = radius;
        const long ry = (rx * 213 + 128) / 256;
        Points expected;
        for (auto [dx, dy] : modelQuadrant(rx, ry))
            for (int sx : {-1, 1})
                for (int sy : {-1, 1}) expected.insert({160 + sx * dx, 100 + sy * dy});
        EXPECT_EQ(pixelsOfColour(g.console, 100), expected) << "radius " << radius;
    }
}

TEST(DrawCircle, OffScreenPartsAreLeftOut)
{
    GraphicsConsole g;
    g.console.drawCircle(0, 0, 10.0f, 7);
    g.console.drawCircle(-32768, 32767, 10.0f, 7);
    g.console.drawCircle(319, 199, 10.4f, 7);
    EXPECT_EQ(g.console.state().pixel(10, 0), 7);
    EXPECT_EQ(g.console.state().pixel(309, 199), 7);
}

// Large circles: the decision values outgrow 32 bits from radius 167 on, so
// they must be computed in 64. Each drawn pixel lies within a pixel of the
// ellipse, and wherever its right half crosses a row on the screen, a pixel
// of that row lies beside the crossing.
TEST(DrawCircle, LargeRadiiKeepToTheEllipse)
{
    const struct {
        int16_t x, y;
        float radius;
    } cases[] = {{160, 100, 167.0f}, {160, 100, 200.0f}, {-700, 100, 1000.0f}, {-29840, 100, 30000.0f},
                 {-32607, 100, 32767.0f}, {160, 27314, 32767.0f}};
    for (const auto& c : cases) {
        GraphicsConsole g;
        g.console.drawCircle(c.x, c.y, c.radius, 9);
        const double rx = c.radius, ry = std::floor((rx * 213 + 128) / 256);
        const Points drawn = pixelsOfColour(g.console, 9);
        ASSERT_FALSE(drawn.empty()) << "radius " << c.radius;
        for (auto [x, y] : drawn) {
            const double dx = x - c.x, dy = y - c.y;
            const double f = dx * dx / (rx * rx) + dy * dy / (ry * ry) - 1.0;
            const double slope = 2.0 * std::hypot(dx / (rx * rx), dy / (ry * ry));
            EXPECT_LE(std::fabs(f) / slope, 1.5) << "radius " << c.radius << ": pixel " << x << "," << y;
        }
        for (int y = 0; y < screenHeight; ++y) {
            const double dy = y - c.y;
            if (std::fabs(dy) > ry) continue;
            const auto crossing = static_cast<int>(std::lround(c.x + rx * std::sqrt(1.0 - dy * dy / (ry * ry))));
            if (crossing < 1 || crossing > screenWidth - 2) continue;
            EXPECT_TRUE(drawn.count({crossing - 1, y}) + drawn.count({crossing, y}) + drawn.count({crossing + 1, y}))
                << "radius " << c.radius << ": row " << y << " near x " << crossing;
        }
    }
}

} // namespace
} // namespace vev
