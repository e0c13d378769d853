#include "viewer/projection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "native_extended.h"

namespace vev {
namespace {

struct ProjectionCase {
    float x, y, z;
    int screenX, screenY;
};

void PrintTo(const ProjectionCase& c, std::ostream* out)
{
    *out << "(" << c.x << ", " << c.y << ", " << c.z << ") -> (" << c.screenX << ", " << c.screenY << ")";
}

class ProjectionTest : public ::testing::TestWithParam<ProjectionCase> {};

TEST_P(ProjectionTest, ProjectsSlotToScreenPoint)
{
    const ProjectionCase& c = GetParam();
    Scene scene = createScene(3, 4);
    scene.pointX.set(1, 2, c.x);
    scene.pointY.set(1, 2, c.y);
    scene.pointZ.set(1, 2, c.z);
    EXPECT_EQ(projectX(scene, 1, 2), c.screenX);
    EXPECT_EQ(projectY(scene, 1, 2), c.screenY);
}

// The worked example's three slots, then the table of further values (ties
// to even at 99.5, 100.5 and 150.5).
INSTANTIATE_TEST_SUITE_P(WorkedExample, ProjectionTest,
                         ::testing::Values(ProjectionCase{200, 700, 200, 116, 105},
                                           ProjectionCase{700, 700, 200, 172, 105},
                                           ProjectionCase{200, 700, 900, 116, 203}));
INSTANTIATE_TEST_SUITE_P(FurtherValues, ProjectionTest,
                         ::testing::Values(ProjectionCase{0, 0, 0, 150, 100},
                                           ProjectionCase{500, 123, 0, 150, 102},
                                           ProjectionCase{300, 250, 75, 142, 100},
                                           ProjectionCase{0, 150, 25, 138, 100},
                                           ProjectionCase{503.125f, 1000, 0, 150, 200},
                                           ProjectionCase{-100, -50, 10, 155, 100}));

// Results of the extended format where a cheaper evaluation goes astray.
// The first two are halves in exact arithmetic (168.5 and 2255.5) that the
// extended steps leave just below; the next one is a half they leave just
// above (the exact fraction would give 1276); in the two after, double
// steps in the written order land beside a half that the extended ones do
// not reach. At x = 2^-70 the extended 2x - 1000 is -1000, and 148.5 goes
// to even; the exact value lies above the half.
TEST(ProjectionExtended, RoundsAsTheExtendedFormat)
{
    const struct {
        float y, z;
        int screenY;
    } yCases[] = {
        {-946, -63, 168}, {-279, -2434.5f, 2255}, {-2654, -2997, 1275}, {1846, -2997, 6306}, {-2406, -2993, 1442},
    };
    for (const auto& c : yCases) EXPECT_EQ(projectedY(c.y, c.z), c.screenY) << "Y " << c.y << ", Z " << c.z;

    EXPECT_EQ(projectedX(0x1p-70f, 18.75f), 148);
    EXPECT_EQ(projectedX(-0x1p-70f, 18.75f), 148);
    EXPECT_EQ(projectedX(0x1p-70f, 6.25f), 150); // 149.5
}

// ---- against the native extended format ----

#if VEV_NATIVE_EXTENDED
std::optional<int16_t> nativeY(float y, float z)
{
    const long double ly = y, lz = z;
    const long double a = ly / 100.0L - lz / 50.0L;
    return test::nativeRound(a * a - lz / 50.0L + 100.0L);
}

std::optional<int16_t> nativeX(float x, float y)
{
    const long double lx = x, ly = y;
    const long double w = (lx * 2.0L + (-1000.0L)) * ly;
    return test::nativeRound((w + 1000000.0L) / 12500.0L + 70.0L);
}

// Compares one formula with its native form on `count` inputs from `next`.
template <typename Formula, typename Native, typename Inputs>
void compare(const char* family, Formula formula, Native native, int count, Inputs next)
{
    for (int i = 0; i < count; ++i) {
        const auto [first, second] = next();
        ASSERT_EQ(formula(first, second), native(first, second))
            << family << ": " << std::hexfloat << first << ", " << second << std::defaultfloat << " (" << first
            << ", " << second << ")";
    }
}

constexpr int perFamily = 500'000;
#endif

TEST(ProjectionReference, ProjectYAsTheNativeFormat)
{
    VEV_NEEDS_NATIVE_EXTENDED();
#if VEV_NATIVE_EXTENDED
    test::FloatSource in(1);
    using Pair = std::pair<float, float>;
    compare("any floats", projectedY, nativeY, perFamily, [&] { return Pair{in.spread(-30, 30), in.spread(-30, 30)}; });
    compare("whole numbers", projectedY, nativeY, perFamily, [&] { return Pair{in.whole(40000), in.whole(40000)}; });
    compare("eighths", projectedY, nativeY, perFamily, [&] { return Pair{in.dyadic(5000, 3), in.dyadic(5000, 3)}; });
    // Y solved for v = k + 1/2, then the floats beside it.
    compare("near halves", projectedY, nativeY, perFamily, [&] {
        const float z = in.coin() ? in.whole(20000) : in.spread(-10, 20);
        const double square = in.integer(-32800, 32800) + 0.5 + z / 50.0 - 100.0;
        const double a = std::sqrt(std::fabs(square)) * (in.coin() ? 1 : -1);
        const float y = test::FloatSource::beside(static_cast<float>(100.0 * (a + z / 50.0)), in.integer(-3, 3));
        return Pair{y, z};
    });
    // Every whole Y (of 16 bits) and Z up to 5000 whose exact v is a half:
    // (Y - 2Z)^2 - 200 Z ends in 5000. Found through the square roots of each
    // ending: s^2 ends in r for the s in roots[r].
    std::vector<std::vector<int>> roots(10000);
    for (int s = 0; s < 10000; ++s) roots[static_cast<size_t>(s * s % 10000)].push_back(s);
    int halves = 0;
    for (int z = -5000; z <= 5000; ++z) {
        const int ending = ((5000 + 200 * z) % 10000 + 10000) % 10000;
        for (int root : roots[static_cast<size_t>(ending)]) {
            for (int s = root - 50000; s < 50000; s += 10000) {
                const int y = s + 2 * z;
                if (y < -32768 || y > 32767) continue;
                ++halves;
                ASSERT_EQ(projectedY(static_cast<float>(y), static_cast<float>(z)),
                          nativeY(static_cast<float>(y), static_cast<float>(z)))
                    << y << ", " << z;
            }
        }
    }
    EXPECT_GT(halves, 100000);
#endif
}

TEST(ProjectionReference, ProjectXAsTheNativeFormat)
{
    VEV_NEEDS_NATIVE_EXTENDED();
#if VEV_NATIVE_EXTENDED
    test::FloatSource in(2);
    using Pair = std::pair<float, float>;
    compare("any floats", projectedX, nativeX, perFamily, [&] { return Pair{in.spread(-30, 30), in.spread(-30, 30)}; });
    compare("whole numbers", projectedX, nativeX, perFamily, [&] { return Pair{in.whole(40000), in.whole(40000)}; });
    compare("eighths", projectedX, nativeX, perFamily, [&] { return Pair{in.dyadic(5000, 3), in.dyadic(5000, 3)}; });
    // X solved for v = k + 1/2, then the floats beside it.
    compare("near halves", projectedX, nativeX, perFamily, [&] {
        const float y = in.coin() ? in.whole(20000) : in.spread(-10, 20);
        const double v = in.integer(-32800, 32800) + 0.5;
        const double x = (((v - 70.0) * 12500.0 - 1000000.0) / y + 1000.0) / 2.0;
        return Pair{test::FloatSource::beside(static_cast<float>(x), in.integer(-3, 3)), y};
    });
    // At X = 0 the halves lie at Y = 6.25 times an odd number; an X far below
    // one barely moves them, and the extended 2X - 1000 drops it altogether.
    compare("tiny x at halves", projectedX, nativeX, perFamily, [&] {
        return Pair{in.spread(-100, -20), static_cast<float>(6.25 * (2 * in.integer(-2000, 2000) + 1))};
    });
    // Every half X and whole Y in a rectangle whose exact v is a half:
    // (2X - 1000) Y + 10^6 leaves 6250 over a multiple of 12500.
    int halves = 0;
    for (int y = -1000; y <= 1000; ++y) {
        for (int doubledX = -3000; doubledX <= 3000; ++doubledX) {
            const long long n = static_cast<long long>(doubledX - 1000) * y + 1000000;
            if (((n % 12500) + 12500) % 12500 != 6250) continue;
            ++halves;
            const float x = static_cast<float>(doubledX) / 2.0f;
            ASSERT_EQ(projectedX(x, static_cast<float>(y)), nativeX(x, static_cast<float>(y))) << x << ", " << y;
        }
    }
    EXPECT_GT(halves, 1000);
#endif
}

// Near-ties of projectY: in decimals the value ends in exactly .5, but y / 100
// and z / 50 are not exact in binary. Evaluated in extended precision (worked
// with a model that rounds every step to 64 significant bits), the value lands
// on the tie, which rounds to even, or just above or below it, which decides
// the pixel whatever the tie rule. With x = 0 screen x is 150 - 0.08 y, never
// a tie here.
INSTANTIATE_TEST_SUITE_P(NearTies, ProjectionTest,
                         ::testing::Values(ProjectionCase{0, -946, -63, 226, 168},    // 168.5 exactly
                                           ProjectionCase{0, -1994, -267, 310, 318},  // 318.5 exactly
                                           ProjectionCase{0, -1254, 203, 250, 372},   // 371.5 exactly
                                           ProjectionCase{0, -1914, -87, 303, 404},   // 404.5 - 2.8E-17
                                           ProjectionCase{0, -1494, -267, 270, 197},  // 197.5 - 1.4E-17
                                           ProjectionCase{0, 506, -267, 110, 213},    // 213.5 - 1.4E-17
                                           ProjectionCase{0, 1666, -37, 17, 403},     // 403.5 - 2.8E-17
                                           ProjectionCase{0, -1414, -87, 263, 256},   // 255.5 + 1.4E-17
                                           ProjectionCase{0, -914, -87, 223, 157},    // 156.5 + 1.4E-17
                                           ProjectionCase{0, -754, 203, 210, 231},    // 230.5 + 1.4E-17
                                           ProjectionCase{0, 1414, 147, 37, 223}));   // 222.5 + 1.4E-17

TEST(ProjectionRange, ValuesOutsideSixteenBitsGiveNoPoint)
{
    Scene scene = createScene(1, 2);
    scene.pointY.set(0, 1, 18200); // v of projectY 33,224
    EXPECT_EQ(projectY(scene, 0, 1), std::nullopt);
    EXPECT_EQ(projectX(scene, 0, 1), -1306); // its x still fits

    scene.pointX.set(0, 2, 11000); // v of projectX 33,750
    scene.pointY.set(0, 2, 20000);
    EXPECT_EQ(projectX(scene, 0, 2), std::nullopt);
}

TEST(ProjectionRange, SlotsOutsideTheTablesProjectAsTheOrigin)
{
    const Scene scene = createScene(1, 2);
    EXPECT_EQ(projectX(scene, 5, 1), 150);
    EXPECT_EQ(projectY(scene, 0, -1), 100);
}

TEST(ClipRule, ScreenYAbove201OrOffTheRangeIsBeyond)
{
    EXPECT_FALSE(beyondClipLimit(int16_t{201}));
    EXPECT_TRUE(beyondClipLimit(int16_t{202}));
    EXPECT_FALSE(beyondClipLimit(int16_t{-5000}));
    EXPECT_TRUE(beyondClipLimit(std::nullopt));
}

} // namespace
} // namespace vev
