/*
 * Tests the six move keys apart from the display loop: which coordinate each one shifts, whether
 * it first wipes textured faces, and which colour 0 segments erase the old wireframe. MoveTest
 * runs over one table row per key, while the other tests call moveActiveObject or eraseWireframe
 * with chosen points. The erase has to come before the shift, because it works out the old lines
 * from the points themselves. The console is put in graphics mode before each call that draws.
 */
#include "viewer/moves.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "paced_console.h"
#include "scene_points.h"

namespace vev {
namespace {

using test::PacedConsole;

Settings activeAndStep(int16_t activeObject, int16_t accelFactor)
{
    Settings settings;
    settings.activeObject = activeObject;
    settings.accelFactor = accelFactor;
    return settings;
}

// The key's move, which the test needs to exist.
const Move& move(char key)
{
    const Move* found = moveFor(Key(key));
    // moveFor returns null for a key without a move. Throwing names the key and fails that one
    // test, where dereferencing the null would end the whole program.
    if (!found) throw std::logic_error(std::string("no move for ") + key);
    return *found;
}

struct MoveCase {
    const char* name;
    char key;
    // A pointer to the Scene table that the key shifts, so one test body serves x, y and z.
    Table Scene::*axis;
    float change; // for accelFactor 4
    bool wipesUntextured; // wipes the textured faces also when the object is not textured
};

class MoveTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveTest, ShiftsSlotsZeroToLineCountAndLeavesPointIndexAtOne)
{
    const MoveCase& c = GetParam();
    PacedConsole t;
    t.console.setMode(Mode::GraphicsMode);
    Scene scene = createScene(2, 8);
    Table& axis = scene.*(c.axis);
    // Each slot gets a value of its own, 0 to 90, so a shift taken from the wrong slot shows. For
    // "4", slot 3 goes from 30 to 26.
    for (int slot = 0; slot <= 9; ++slot) axis.set(1, slot, 10.0f * static_cast<float>(slot));
    axis.set(2, 0, 7.0f);

    // Any value but 1 will do; it shows that the move sets the index.
    int16_t pointIndex = 5;
    moveActiveObject(t.console, scene, move(c.key), activeAndStep(1, 4), pointIndex);

    for (int slot = 0; slot <= 8; ++slot)
        EXPECT_EQ(axis(1, slot), 10.0f * static_cast<float>(slot) + c.change) << "slot " << slot;
    EXPECT_EQ(axis(1, 9), 90.0f) << "slot lineCount + 1 never moves";
    EXPECT_EQ(axis(2, 0), 7.0f) << "another object moved";
    EXPECT_EQ(pointIndex, 1);
}

TEST_P(MoveTest, WipesTheTexturedFacesFirstAsItsRowSays)
{
    const MoveCase& c = GetParam();
    Scene scene = createScene(1, 8);
    // Just object 1's mark changes between the rounds. Object 0 stays unmarked, so its answer
    // depends on the key alone: false for "-", true for the other five.
    for (const float textured : {0.0f, 1.0f}) {
        scene.faceTextured.set(1, 1, textured);
        const bool expected = textured == 1.0f || c.wipesUntextured;
        EXPECT_EQ(wipesTexture(move(c.key), scene, activeAndStep(1, 4)), expected) << "faceTextured " << textured;
        EXPECT_EQ(wipesTexture(move(c.key), scene, activeAndStep(0, 4)), c.wipesUntextured)
            << "object 0, not textured";
    }
}

// The names come from the table because GoogleTest accepts only letters, digits and underscores in
// them, which rules out "+" and "-".
INSTANTIATE_TEST_SUITE_P(AllSix, MoveTest,
                         ::testing::Values(MoveCase{"Left", '4', &Scene::pointX, -4.0f, true},
                                           MoveCase{"Right", '6', &Scene::pointX, 4.0f, true},
                                           MoveCase{"Backwards", '2', &Scene::pointY, -4.0f, true},
                                           MoveCase{"Forwards", '8', &Scene::pointY, 4.0f, true},
                                           MoveCase{"ZPlus", '+', &Scene::pointZ, 4.0f, true},
                                           MoveCase{"ZMinus", '-', &Scene::pointZ, -4.0f, false}),
                         [](const ::testing::TestParamInfo<MoveCase>& tested) { return std::string(tested.param.name); });

TEST(Move, RoundsTheSumOnceToTheNearestFloat)
{
    PacedConsole t;
    t.console.setMode(Mode::GraphicsMode);
    Scene scene = createScene(1, 2);
    // 16777216 is 2^24, from where neighbouring floats are 2 apart. Adding 1 falls halfway and
    // rounds to the even neighbour, the old value, while slot 0 shows that the step was applied.
    scene.pointX.set(0, 1, 16777216.0f);
    int16_t pointIndex = 0;
    moveActiveObject(t.console, scene, move('6'), activeAndStep(0, 1), pointIndex);
    EXPECT_EQ(scene.pointX(0, 1), 16777216.0f);
    EXPECT_EQ(scene.pointX(0, 0), 1.0f);
}

// Slots whose projections are known: (116, 105), (172, 105), (116, 203); every
// other slot is the origin, (150, 100).
Scene sceneWithKnownSlots(int16_t lineCount)
{
    return test::sceneWithPoints(1, lineCount, 1, {{200, 700, 200}, {700, 700, 200}, {200, 700, 900}});
}

TEST(EraseWireframe, PaintsTheSegmentsAtOddSlotsUpToLineCount)
{
    const std::string slots1to2 = "drawLine 116 105 172 105 0";
    const std::string slots3to4 = "drawLine 116 203 150 100 0";
    const std::string atOrigin = "drawLine 150 100 150 100 0";
    // The first segment is painted whatever lineCount is, even 0. After that the starting slot
    // goes up by 2 while it is at most lineCount, so 9 paints one segment more than 8.
    struct {
        int16_t lineCount;
        std::vector<std::string> lines;
    } cases[] = {
        {8, {slots1to2, slots3to4, atOrigin, atOrigin}},           // slots 1, 3, 5, 7
        {9, {slots1to2, slots3to4, atOrigin, atOrigin, atOrigin}}, // and 9, ending at lineCount + 1
        {1, {slots1to2}},
        {0, {"drawLine 116 105 150 100 0"}}, // slot 2 lies past the tables and reads as the origin
    };
    for (const auto& c : cases) {
        PacedConsole t;
        t.console.setMode(Mode::GraphicsMode);
        const Scene scene = sceneWithKnownSlots(c.lineCount);
        eraseWireframe(t.console, scene, 1);
        EXPECT_EQ(t.traced("drawLine"), c.lines) << "lineCount " << c.lineCount;
    }
}

TEST(EraseWireframe, RunsBeforeAMoveUnlessTheTextureFlagIsSet)
{
    struct {
        float textureDrawn;
        int16_t object;
        size_t erased;
    } cases[] = {{0.0f, 1, 4}, {1.0f, 1, 0}, {0.5f, 1, 4}, {0.0f, 2, 4}}; // object 2 = objectCount + 1
    // Only a flag of exactly 1.0 suppresses the erase, so 0.5 still gives four segments. Object 2
    // lies past the flag table and is treated as not drawn.
    for (const auto& c : cases) {
        PacedConsole t;
        t.console.setMode(Mode::GraphicsMode);
        Scene scene = createScene(1, 8);
        scene.textureDrawn.set(1, c.textureDrawn);
        int16_t pointIndex = 0;
        moveActiveObject(t.console, scene, move('4'), activeAndStep(c.object, 4), pointIndex);
        EXPECT_EQ(t.traced("drawLine").size(), c.erased) << "flag " << c.textureDrawn << " object " << c.object;
        EXPECT_EQ(scene.pointX(c.object, 8), -4.0f) << "object " << c.object << " still moves";
    }
}

TEST(EraseWireframe, ZeroStepStillPaintsTheOldLines)
{
    PacedConsole t;
    t.console.setMode(Mode::GraphicsMode);
    Scene scene = sceneWithKnownSlots(8);
    // Draws the object's segment from slot 1 to 2 by hand, so that there are pixels for the erase
    // to remove. With step 0 the points stay put, and colour 100 still has to be gone.
    t.console.drawLine(116, 105, 172, 105, 100);
    int16_t pointIndex = 0;
    moveActiveObject(t.console, scene, move('8'), activeAndStep(1, 0), pointIndex);
    EXPECT_EQ(scene.pointY(1, 1), 700.0f);
    EXPECT_EQ(test::countPixels(t.console.state(), 100), 0);
}

TEST(EraseWireframe, LeavesOutASegmentWithAnEndOffTheSixteenBitRange)
{
    PacedConsole t;
    t.console.setMode(Mode::GraphicsMode);
    Scene scene = createScene(1, 4);
    // 33,224 is above 32,767, the largest 16-bit value, so the segment from slot 1 to 2 cannot be
    // drawn and is skipped without stopping the loop.
    scene.pointY.set(0, 2, 18200); // projectY 33,224
    eraseWireframe(t.console, scene, 0);
    EXPECT_EQ(t.traced("drawLine"), std::vector<std::string>{"drawLine 150 100 150 100 0"}); // slots 3-4 only
}

} // namespace
} // namespace vev
