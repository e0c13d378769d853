#include "texture/face_geometry.h"

#include <gtest/gtest.h>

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
    Scene scene = createScene(1, 4);
    const float corners[4][3] = {{1, 200, 1}, {1, 700, 1}, {900, 200, 1}, {900, 700, 1}};
    for (int i = 0; i < 4; ++i) {
        scene.pointX(1, i + 1) = corners[i][0];
        scene.pointY(1, i + 1) = corners[i][1];
        scene.pointZ(1, i + 1) = corners[i][2];
    }
    return scene;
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
    scene.pointX(1, 1) = 25; // the start edge runs from slot 2 (the origin) towards slot 1
    scene.pointY(1, 3) = 75; // the end edge runs from slot 4 (the origin) towards slot 3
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
    scene.pointX(1, 2) = 40000.0f;
    EXPECT_EQ(rowStart(scene, 1, 1, 0), std::nullopt);
    EXPECT_NE(rowEnd(scene, 1, 1, 0), std::nullopt);

    EXPECT_EQ(shifted({100, 32767}, 0, 1), std::nullopt);
    EXPECT_EQ(shifted({-32767, 5}, -2, 0), std::nullopt);
    EXPECT_EQ(shifted({100, 50}, 2, -1), (ScreenPoint{102, 49}));
}

} // namespace
} // namespace vev
