#include "texture/face_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "native_extended.h"
#include "scene_points.h"

namespace vev {

// Found by argument lookup, so they live beside the types.
std::ostream& operator<<(std::ostream& out, const TexturePoint& p)
{
    return out << "(" << p.x << ", " << p.y << ", " << p.z << ")";
}
std::ostream& operator<<(std::ostream& out, const ScreenPoint& p) { return out << "(" << p.x << ", " << p.y << ")"; }

namespace {

// The rectangle face: slots 1 to 4 hold (1, 200, 1), (1, 700, 1), (900, 200, 1), (900, 700, 1).
Scene rectangleFace()
{
    return test::sceneWithPoints(1, 4, 1, {{1, 200, 1}, {1, 700, 1}, {900, 200, 1}, {900, 700, 1}});
}

TEST(FaceGeometry, RowsOfTheRectangleFace)
{
    const Scene scene = rectangleFace();
    struct {
        int row;
        TexturePoint start, end;
    } cases[] = {
        {0, {1, 700, 1}, {900, 700, 1}},
        {1, {1, 690, 1}, {900, 690, 1}},
        {49, {1, 210, 1}, {900, 210, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rowStart(scene, 1, 1, c.row), c.start) << "row " << c.row;
        EXPECT_EQ(rowEnd(scene, 1, 1, c.row), c.end) << "row " << c.row;
    }
}

TEST(FaceGeometry, StepPointsRunFromRowStartToRowEnd)
{
    const TexturePoint start{1, 700, 1}, end{900, 700, 1};
    EXPECT_EQ(stepPoint(start, end, 0), start);
    EXPECT_EQ(stepPoint(start, end, 1), (TexturePoint{19, 700, 1}));
    EXPECT_EQ(stepPoint(start, end, 50), end);
}

TEST(FaceGeometry, EdgeAndStepPointsRoundTiesToEven)
{
    // Halves: 25 / 50 = 0.5 -> 0, 75 / 50 = 1.5 -> 2, -25 / 50 = -0.5 -> 0.
    EXPECT_EQ(stepPoint({0, 0, 0}, {25, 75, -25}, 1), (TexturePoint{0, 2, 0}));
    EXPECT_EQ(stepPoint({0, 0, 0}, {25, 75, -25}, 3), (TexturePoint{2, 4, -2})); // 1.5, 4.5, -1.5

    Scene scene = createScene(1, 4);
    scene.pointX.set(1, 1, 25); // the start edge runs from slot 2 (the origin) towards slot 1
    scene.pointY.set(1, 3, 75); // the end edge runs from slot 4 (the origin) towards slot 3
    EXPECT_EQ(rowStart(scene, 1, 1, 1), (TexturePoint{0, 0, 0}));
    EXPECT_EQ(rowStart(scene, 1, 1, 3), (TexturePoint{2, 0, 0}));
    EXPECT_EQ(rowEnd(scene, 1, 1, 1), (TexturePoint{0, 2, 0}));
}

TEST(FaceGeometry, ProjectsIntegerPointsLikeTheWireframe)
{
    struct {
        TexturePoint point;
        ScreenPoint screen;
    } cases[] = {
        {{1, 700, 1}, {94, 149}},   {{19, 700, 1}, {96, 149}},  {{900, 700, 1}, {195, 149}},
        {{1, 210, 1}, {133, 104}},  {{900, 210, 1}, {163, 104}}, {{500, 0, 0}, {150, 100}},
        {{0, 0, 0}, {150, 100}},
    };
    for (const auto& c : cases) EXPECT_EQ(projectTexturePoint(c.point), c.screen) << c.point;
}

TEST(FaceGeometry, SixteenBitValuesWrapWhereTheyDid)
{
    // The difference 20000 - (-20000) wraps to -25536.
    EXPECT_EQ(stepPoint({-20000, 0, 0}, {20000, 0, 0}, 1), (TexturePoint{-20511, 0, 0}));
    EXPECT_EQ(stepPoint({-20000, 0, 0}, {20000, 0, 0}, 25), (TexturePoint{-32768, 0, 0}));
    // The doubled x 40000 wraps to -25536.
    EXPECT_EQ(projectTexturePoint({20000, 10, 0}), (ScreenPoint{129, 100}));
}

TEST(FaceGeometry, ValuesOffTheSixteenBitRangeGiveNoPoint)
{
    EXPECT_EQ(stepPoint({-20000, 0, 0}, {20000, 0, 0}, 26), std::nullopt);
    EXPECT_EQ(projectTexturePoint({0, 18200, 0}), std::nullopt);     // screen y 33,224
    EXPECT_EQ(projectTexturePoint({12000, 18000, 0}), std::nullopt); // screen x 33,270

    Scene scene = rectangleFace();
    scene.pointX.set(1, 2, 40000.0f);
    EXPECT_EQ(rowStart(scene, 1, 1, 0), std::nullopt);
    EXPECT_NE(rowEnd(scene, 1, 1, 0), std::nullopt);

    EXPECT_EQ(shifted({100, 32767}, 0, 1), std::nullopt);
    EXPECT_EQ(shifted({-32767, 5}, -2, 0), std::nullopt);
    EXPECT_EQ(shifted({100, 50}, 2, -1), (ScreenPoint{102, 49}));
}

// Halves of the exact fractions that the extended steps leave just beside
// them: 973.5, 919.5 and 910.5 of screen x, 988.5 and 997.5 of screen y
// (the exact fraction would give 974, 920, 910, 988 and 998).
TEST(FaceGeometry, ProjectsAsTheExtendedFormat)
{
    const struct {
        TexturePoint point;
        ScreenPoint screen;
    } cases[] = {
        {{317, -28125, -14062}, {973, 381}}, {{329, -28125, -14062}, {919, 381}},
        {{331, -28125, -14062}, {911, 381}}, {{0, -32706, -17513}, {2766, 989}},
        {{0, -32654, -17497}, {2762, 997}},
    };
    for (const auto& c : cases) EXPECT_EQ(projectTexturePoint(c.point), c.screen) << c.point;
}

// ---- against the native extended format ----

#if VEV_NATIVE_EXTENDED
std::optional<ScreenPoint> nativeProjection(TexturePoint p)
{
    const long double x = static_cast<int16_t>(2 * p.x), y = p.y, z = p.z;
    const auto sx = test::nativeRound(((x / 10.0L + (-100.0L)) * y / 10.0L + 10000.0L) / 125.0L + 70.0L);
    const long double t = y / 100.0L - z / 50.0L;
    const auto sy = test::nativeRound(t * t - z / 50.0L + 100.0L);
    if (!sx || !sy) return std::nullopt;
    return ScreenPoint{*sx, *sy};
}

std::optional<int16_t> nativeStep(int16_t start, int16_t end, int step)
{
    const auto difference = static_cast<int16_t>(end - start);
    return test::nativeRound(start + static_cast<long double>(step) * difference / 50.0L);
}

std::optional<int16_t> nativeEdge(float from, float towards, int row)
{
    const long double start = from;
    return test::nativeRound(start + (static_cast<long double>(towards) - start) * row / 50.0L);
}

int16_t anyInt16(test::FloatSource& in) { return static_cast<int16_t>(in.integer(-32768, 32767)); }

// Greatest common divisor, and x with a x = g modulo m.
struct Inverse {
    long long g, x;
};
Inverse extendedEuclid(long long a, long long m)
{
    long long oldR = a, r = m, oldS = 1, s = 0;
    while (r != 0) {
        const long long q = oldR / r;
        oldR -= q * r;
        std::swap(oldR, r);
        oldS -= q * s;
        std::swap(oldS, s);
    }
    return {oldR, oldS};
}
#endif

TEST(FaceGeometryReference, ProjectionAsTheNativeFormat)
{
    VEV_NEEDS_NATIVE_EXTENDED();
#if VEV_NATIVE_EXTENDED
    test::FloatSource in(3);
    for (int i = 0; i < 1'000'000; ++i) {
        const TexturePoint p{anyInt16(in), anyInt16(in), anyInt16(in)};
        ASSERT_EQ(projectTexturePoint(p), nativeProjection(p)) << p;
    }
    // Every point (of 16-bit y and z, and x of either parity) whose exact
    // screen y is a half: (y - 2z)^2 - 200z ends in 5000. Found through the
    // square roots of each ending: s^2 ends in r for the s in roots[r].
    std::vector<std::vector<int>> roots(10000);
    for (int s = 0; s < 10000; ++s) roots[static_cast<size_t>(s * s % 10000)].push_back(s);
    long long yHalves = 0;
    for (int z = -32768; z <= 32767; ++z) {
        const int ending = ((5000 + 200 * z) % 10000 + 10000) % 10000;
        for (int root : roots[static_cast<size_t>(ending)]) {
            for (int s = root - 100000; s < 100000; s += 10000) {
                const int y = s + 2 * z;
                if (y < -32768 || y > 32767) continue;
                ++yHalves;
                const TexturePoint p{static_cast<int16_t>(in.integer(-200, 200)), static_cast<int16_t>(y),
                                     static_cast<int16_t>(z)};
                ASSERT_EQ(projectTexturePoint(p), nativeProjection(p)) << p;
            }
        }
    }
    EXPECT_GT(yHalves, 4000000);
    // Every point (of 16-bit doubled x and y) whose exact screen x is a half:
    // (2x - 1000) y + 10^6 leaves 6250 over a multiple of 12500. With
    // 2x - 1000 = 2e that is e y = 3125 modulo 6250, for odd y only.
    long long xHalves = 0;
    for (int y = -32767; y <= 32767; y += 2) {
        const Inverse inverse = extendedEuclid(((y % 6250) + 6250) % 6250, 6250);
        if (3125 % inverse.g != 0) continue;
        const long long period = 6250 / inverse.g;
        const long long first = ((3125 / inverse.g * inverse.x) % period + period) % period;
        for (long long e = first - 17000 / period * period; e <= 16000; e += period) {
            const long long x = 500 + e; // 2x - 1000 = 2e
            if (x < -16384 || x > 16383) continue;
            ++xHalves;
            // A z that keeps screen y within the range: t = y / 100 - z / 50 near 0.
            const TexturePoint p{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(y / 2)};
            ASSERT_EQ(projectTexturePoint(p), nativeProjection(p)) << p;
        }
    }
    EXPECT_GT(xHalves, 800000);
#endif
}

TEST(FaceGeometryReference, StepPointsAsTheNativeFormat)
{
    VEV_NEEDS_NATIVE_EXTENDED();
#if VEV_NATIVE_EXTENDED
    test::FloatSource in(4);
    // Every 16-bit difference at every step, from a random start.
    for (int difference = -32768; difference <= 32767; ++difference) {
        const int16_t start = anyInt16(in);
        const auto end = static_cast<int16_t>(start + difference);
        for (int step = 0; step <= 50; ++step) {
            const auto expected = nativeStep(start, end, step);
            const auto point = stepPoint({start, 0, 0}, {end, 0, 0}, step);
            ASSERT_EQ(point ? std::optional<int16_t>(point->x) : std::nullopt, expected)
                << start << " to " << end << ", step " << step;
        }
    }
#endif
}

TEST(FaceGeometryReference, EdgePointsAsTheNativeFormat)
{
    VEV_NEEDS_NATIVE_EXTENDED();
#if VEV_NATIVE_EXTENDED
    test::FloatSource in(5);
    Scene scene = createScene(0, 4);
    // The start edge runs from slot 2 towards slot 1; each coordinate is one
    // input pair.
    auto check = [&](const char* family, auto next) {
        for (int i = 0; i < 250'000; ++i) {
            const int row = in.integer(0, 49);
            float from[3], towards[3];
            for (int c = 0; c < 3; ++c) std::tie(from[c], towards[c]) = next(row);
            scene.pointX.set(0, 2, from[0]);
            scene.pointY.set(0, 2, from[1]);
            scene.pointZ.set(0, 2, from[2]);
            scene.pointX.set(0, 1, towards[0]);
            scene.pointY.set(0, 1, towards[1]);
            scene.pointZ.set(0, 1, towards[2]);
            const auto point = rowStart(scene, 0, 1, row);
            const std::optional<int16_t> got[3] = {point ? std::optional<int16_t>(point->x) : std::nullopt,
                                                   point ? std::optional<int16_t>(point->y) : std::nullopt,
                                                   point ? std::optional<int16_t>(point->z) : std::nullopt};
            const std::optional<int16_t> expected[3] = {nativeEdge(from[0], towards[0], row),
                                                        nativeEdge(from[1], towards[1], row),
                                                        nativeEdge(from[2], towards[2], row)};
            if (!expected[0] || !expected[1] || !expected[2]) {
                ASSERT_EQ(point, std::nullopt) << family;
                continue;
            }
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(got[c], expected[c]) << family << ": " << std::hexfloat << from[c] << " towards "
                                               << towards[c] << std::defaultfloat << ", row " << row;
        }
    };
    using Pair = std::pair<float, float>;
    check("any floats", [&](int) { return Pair{in.spread(-30, 20), in.spread(-30, 20)}; });
    check("whole numbers", [&](int) { return Pair{in.whole(40000), in.whole(40000)}; });
    check("eighths", [&](int) { return Pair{in.dyadic(5000, 3), in.dyadic(5000, 3)}; });
    // The end solved for v = k + 1/2, then the floats beside it.
    check("near halves", [&](int row) {
        const float from = in.coin() ? in.spread(-20, 15) : in.dyadic(5000, 4);
        const double v = in.integer(-32800, 32800) + 0.5;
        const double towards = row == 0 ? v : from + (v - from) * 50.0 / row;
        return Pair{from, test::FloatSource::beside(static_cast<float>(towards), in.integer(-3, 3))};
    });
#endif
}

} // namespace
} // namespace vev
