#include "viewer/projection.h"

#include <gtest/gtest.h>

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
    scene.pointX(1, 2) = c.x;
    scene.pointY(1, 2) = c.y;
    scene.pointZ(1, 2) = c.z;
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

TEST(ProjectionRange, ValuesOutsideSixteenBitsGiveNoPoint)
{
    Scene scene = createScene(1, 2);
    scene.pointY(0, 1) = 18200; // v of projectY 33,224
    EXPECT_EQ(projectY(scene, 0, 1), std::nullopt);
    EXPECT_EQ(projectX(scene, 0, 1), -1306); // its x still fits

    scene.pointX(0, 2) = 11000; // v of projectX 33,750
    scene.pointY(0, 2) = 20000;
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
