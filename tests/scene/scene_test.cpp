/*
 * Checks the tables createScene builds from an object count and a line count, and how a Table
 * answers subscripts inside and outside its bounds. The creation tests look at bounds, starting
 * values, the stages passed to the callback and the StoppingError thrown for counts that cannot be
 * met. The Table tests then store with set and read back through the call operator. Each test
 * builds its own scenes, so none depends on another having run.
 */
#include <gtest/gtest.h>

#include <vector>

#include "scene/scene.h"
#include "base/stopping_error.h"

namespace vev {
namespace {

// Highest valid subscripts, themselves included. A one-dimensional table has 0 as its second, so
// three objects give pointCount {4, 0}.
struct Bounds {
    int upper1;
    int upper2;
};

// The name goes into the failure message because every table is compared at the same two lines.
void expectBounds(const Table& table, Bounds bounds, const char* name)
{
    EXPECT_EQ(table.upper1(), bounds.upper1) << name;
    EXPECT_EQ(table.upper2(), bounds.upper2) << name;
}

// Each table's bounds worked from the counts: the point tables and
// lineColour [objectCount + 1][lineCount + 1], pointCount [objectCount + 1],
// faceTextured [objectCount][lineCount], textureDrawn [objectCount] and
// textureMap [50][50] whatever the counts.
TEST(CreateScene, EveryTableHasTheBoundsOfTheCounts)
{
    const struct {
        int16_t objectCount, lineCount;
        Bounds points, pointCount, faceTextured, textureDrawn;
    } cases[] = {
        {0, 0, {1, 1}, {1, 0}, {0, 0}, {0, 0}},
        {3, 8, {4, 9}, {4, 0}, {3, 8}, {3, 0}},
        {126, 126, {127, 127}, {127, 0}, {126, 126}, {126, 0}}, // the largest, 65,536 bytes a table
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "counts " << c.objectCount << ", " << c.lineCount);
        const Scene scene = createScene(c.objectCount, c.lineCount);
        expectBounds(scene.pointX, c.points, "pointX");
        expectBounds(scene.pointY, c.points, "pointY");
        expectBounds(scene.pointZ, c.points, "pointZ");
        expectBounds(scene.lineColour, c.points, "lineColour");
        expectBounds(scene.pointCount, c.pointCount, "pointCount");
        expectBounds(scene.faceTextured, c.faceTextured, "faceTextured");
        expectBounds(scene.textureDrawn, c.textureDrawn, "textureDrawn");
        expectBounds(scene.textureMap, {50, 50}, "textureMap");
    }
}

TEST(CreateScene, ANewSceneIsEmptyButForItsPointCounts)
{
    const Scene scene = createScene(3, 8);
    // Elements 0 to objectCount start at 1; the extra one at objectCount + 1 stays 0.
    const std::vector<float> expectedCounts{1.0f, 1.0f, 1.0f, 1.0f, 0.0f};
    for (int object = 0; object <= 4; ++object) EXPECT_EQ(scene.pointCount(object), expectedCounts[static_cast<size_t>(object)]) << object;
    // ASSERT stops at the first wrong element instead of reporting up to 51 x 51 of them.
    for (int p = 0; p <= 50; ++p)
        for (int q = 0; q <= 50; ++q) ASSERT_EQ(scene.textureMap(p, q), 0.0f);
    for (int object = 0; object <= 4; ++object)
        for (int slot = 0; slot <= 9; ++slot) {
            ASSERT_EQ(scene.pointX(object, slot), 0.0f);
            ASSERT_EQ(scene.lineColour(object, slot), 0.0f);
        }
}

TEST(CreateScene, StagesAreReportedInOrder)
{
    std::vector<int> stages;
    createScene(2, 2, [&](int stage) { stages.push_back(stage); });
    // Comparing the whole list also catches a stage left out or reported twice.
    EXPECT_EQ(stages, (std::vector<int>{1, 2, 3, 4}));
}

struct CreationCase {
    int16_t objectCount;
    int16_t lineCount;
    int stagesDone;         // stages reported before the failure (4: none failed)
    const char* message;    // nullptr: created
};

class CreationLimits : public testing::TestWithParam<CreationCase> {};

TEST_P(CreationLimits, FailsAtTheFirstTableThatCannotBeMade)
{
    const CreationCase& c = GetParam();
    // Holds the last stage reported, which equals the number done because stages run 1, 2, 3, 4; 0
    // means the first one failed.
    int stagesDone = 0;
    try {
        createScene(c.objectCount, c.lineCount, [&](int stage) { stagesDone = stage; });
        EXPECT_EQ(c.message, nullptr) << "created, but should have failed";
    } catch (const StoppingError& error) {
        // Must be an ASSERT: it leaves the test before a null message reaches the comparison
        // below.
        ASSERT_NE(c.message, nullptr) << "failed with " << error.message;
        EXPECT_EQ(error.message, c.message);
    }
    EXPECT_EQ(stagesDone, c.stagesDone);
}

// With 126 and 127 the point tables would need 128 x 129 four-byte elements, 66,048 bytes. With 3
// and -1 they are still [4][0], but faceTextured would end at column -1.
INSTANTIATE_TEST_SUITE_P(Bounds, CreationLimits,
                         testing::Values(
                             // 128 x 128 elements are exactly 65,536 bytes.
                             CreationCase{126, 126, 4, nullptr},
                             CreationCase{126, 127, 0, "Subscript out of range"},
                             // The point tables still exist for -1 objects; faceTextured does not.
                             CreationCase{-1, 5, 3, "Subscript out of range"},
                             CreationCase{-2, 5, 0, "Subscript out of range"},
                             CreationCase{3, -1, 3, "Subscript out of range"},
                             CreationCase{32767, 0, 0, "Subscript out of range"},
                             CreationCase{0, 32767, 0, "Subscript out of range"}));

// Every store outside a table is dropped, reads there give 0.0, and none of
// it reaches an element inside: the whole table is compared after each store.
TEST(Table, AccessOutsideReadsZeroAndDropsWrites)
{
    // Pairs such as {0, 3} need each subscript checked by itself: in rows of three, offset 0 * 3 +
    // 3 would be element 1, 0.
    struct {
        int i, j;
    } outside[] = {{3, 0}, {0, -1}, {-1, 0}, {0, 3}, {3, 3}, {-32768, 32767}, {32767, -32768}, {1, 3}, {3, 1}};
    Scene scene = createScene(1, 1); // pointX [0..2][0..2]
    // Gives the nine elements different values, none of them 0 or the 7 stored below, so a stray
    // store shows; element 2, 1 holds 22.
    for (int i = 0; i <= 2; ++i)
        for (int j = 0; j <= 2; ++j) scene.pointX.set(i, j, static_cast<float>(10 * i + j + 1));
    for (const auto& at : outside) {
        scene.pointX.set(at.i, at.j, 7.0f);
        EXPECT_EQ(scene.pointX(at.i, at.j), 0.0f) << at.i << ", " << at.j;
        for (int i = 0; i <= 2; ++i)
            for (int j = 0; j <= 2; ++j)
                EXPECT_EQ(scene.pointX(i, j), static_cast<float>(10 * i + j + 1))
                    << "element " << i << ", " << j << " after a store at " << at.i << ", " << at.j;
    }
}

// A one-dimensional table: set(i, value) is element i; past the end nothing.
TEST(Table, OneDimensionalStoresAndReads)
{
    Scene scene = createScene(1, 1); // textureDrawn [0..1]
    scene.textureDrawn.set(1, 0.5f);
    // The read past the end gives 0, so 1 is stored there and dropped; the later read still finds
    // 0.
    scene.textureDrawn.set(2, scene.textureDrawn(2) + 1.0f);
    scene.textureDrawn.set(-1, 3.0f);
    EXPECT_EQ(scene.textureDrawn(0), 0.0f);
    EXPECT_EQ(scene.textureDrawn(1), 0.5f);
    // Leaving out the second subscript is the same as passing 0.
    EXPECT_EQ(scene.textureDrawn(1, 0), 0.5f);
    EXPECT_EQ(scene.textureDrawn(2), 0.0f);
    EXPECT_EQ(scene.textureDrawn(-1), 0.0f);
    EXPECT_EQ(scene.textureDrawn(1, 1), 0.0f) << "column 1 lies outside a one-dimensional table";
}

} // namespace
} // namespace vev
