/*
 * Tests the point editor at three levels: the mapping between world values and pixels, single
 * steps of the drawing loop, and pointEditor itself with scripted keys. The step tests prepare an
 * EditorBench, queue keys through its step() and then read back the screen, the scene and the
 * editor state. One step draws at the bench's current object and slot, polls one key and moves
 * both indexes on. What a key changes is therefore often seen on the screen one step later, which
 * is why many tests step once with a key and once more without.
 */
#include "editor/point_editor.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "editor/editor_state.h"
#include "editor_bench.h"
#include "native_extended.h"

namespace vev {
namespace {

using test::circlePixels;
using test::crossPixels;
using test::EditorBench;
using test::expectPixels;

// `length` characters of a row from `column` on.
std::string textAt(const Console& console, int row, int column, int length)
{
    // Columns count from 1 as on the screen, the string from 0. The row keeps its trailing blanks,
    // so a check can tell an erased cell from a written one; columns 32 to 40 are the end of a row
    // in GraphicsMode.
    return test::rowText(console.state(), row).substr(static_cast<size_t>(column - 1), static_cast<size_t>(length));
}

// A pixel is 3.125 world units wide and 5 high, so 1000 units span the 320 by 200 screen. An exact
// half goes to the even neighbour: 7.8125 / 3.125 = 2.5 gives 2, while 17.5 / 5 = 3.5 gives 4.
TEST(ScreenMapping, DividesByTheCellSizeAndRoundsTiesToEven)
{
    struct Case {
        float world;
        int16_t across;
        int16_t down;
    };
    const Case cases[] = {
        {0.0f, 0, 0},
        {7.8125f, 2, 2},   // 2.5 across rounds to 2; 1.5625 down to 2
        {12.5f, 4, 2},     // 2.5 down rounds to 2
        {17.5f, 6, 4},     // 5.6 across; 3.5 down rounds to 4
        {312.5f, 100, 62}, // the entry pointer's column; 62.5 down rounds to 62
        {1000.0f, 320, 200},
        {-7.0f, -2, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(screenX(c.world), c.across) << "across for " << c.world;
        EXPECT_EQ(screenY(c.world), c.down) << "down for " << c.world;
    }
    // The way back multiplies by the same cell sizes: column 104 is 104 * 3.125 = 325 and row 98
    // is 98 * 5 = 490. Columns can give fractions, rows give whole numbers.
    EXPECT_EQ(pointerHorizontal(100), 312.5f);
    EXPECT_EQ(pointerVertical(100), 500);
    EXPECT_EQ(pointerHorizontal(104), 325.0f);
    EXPECT_EQ(pointerVertical(98), 490);
}

// Beyond 16 bits a world value has no screen position: the mapping says so
// instead of stopping the run.
TEST(ScreenMapping, PositionsBeyondSixteenBitsAreLeftOut)
{
    // The limits are lopsided as those of int16_t are: 102400 / 3.125 = 32768 has no position,
    // while -102400 gives -32768, which fits. 102396.875 is exactly column 32767.
    EXPECT_EQ(screenX(102396.875f), 32767);
    EXPECT_EQ(screenX(-102400.0f), -32768);
    EXPECT_EQ(screenX(102400.0f), std::nullopt);
    EXPECT_EQ(screenX(-102420.0f), std::nullopt);
    EXPECT_EQ(screenY(163835.0f), 32767);
    EXPECT_EQ(screenY(-163840.0f), -32768);
    EXPECT_EQ(screenY(163837.5f), std::nullopt); // 32767.5 rounds to even, 32768
    EXPECT_EQ(screenY(-1.0e9f), std::nullopt);
}

// Double divides as the extended format does: on any float, on the halves
// (world values of 3.125 or 5 times k + 1/2) and on the floats beside them.
TEST(ScreenMapping, RoundsAsTheNativeExtendedFormat)
{
    // The expected values come from dividing in long double, so the loop is compiled only where
    // VEV_NATIVE_EXTENDED is set.
    VEV_NEEDS_NATIVE_EXTENDED();
#if VEV_NATIVE_EXTENDED
    test::FloatSource in(6);
    for (int i = 0; i < 1'000'000; ++i) {
        // The range goes a little past 16 bits on both sides, so positions that must be left out
        // are compared too. Multiplied by 3.125 or 5 the half still fits a float exactly, so the
        // world value lies on the tie itself before it is nudged.
        const float half = static_cast<float>(in.integer(-33000, 33000)) + 0.5f;
        // A third of the values are spread over many magnitudes, a third lie at ties across and a
        // third at ties down. The nudge of -2 to 2 also covers values that must round clearly to
        // one side.
        const float world = i % 3 == 0 ? in.spread(-40, 20)
                                       : test::FloatSource::beside(half * (i % 3 == 1 ? 3.125f : 5.0f),
                                                                   in.integer(-2, 2));
        // An ASSERT ends the test at the first difference; with a million values an EXPECT could
        // flood the log. Both mappings get each value, so the ties of one are ordinary input for
        // the other.
        ASSERT_EQ(screenX(world), test::nativeRound(static_cast<long double>(world) / 3.125L)) << world;
        ASSERT_EQ(screenY(world), test::nativeRound(static_cast<long double>(world) / 5.0L)) << world;
    }
#endif
}

// A white segment of object 1 from pixel (2, 2) to (10, 2) in the top view,
// not marked (object 2 is active).
void placeVisibleSegment(EditorBench& bench)
{
    bench.state.viewLetter = "z";
    bench.setPoint(1, 1, 7.8125f, 12.5f, 500.0f);
    bench.setPoint(1, 2, 31.25f, 12.5f, 500.0f);
    // A segment takes its colour from its first slot. Without this it would be drawn in colour 0
    // and could not be told from the background.
    bench.scene.lineColour.set(1, 1, 15.0f);
    // The marking circles go with the active object. Were object 1 active, circles of colour 100
    // would be drawn around both ends of this segment.
    bench.settings.activeObject = 2;
}

// Both ends belong to the line, so columns 2 to 10 make nine pixels.
std::vector<test::Pixel> visibleSegment()
{
    std::vector<test::Pixel> pixels;
    for (int x = 2; x <= 10; ++x) pixels.push_back({x, 2});
    return pixels;
}

TEST(EditorStep, DrawsTheSegmentThroughTheViewsTables)
{
    // Each view reads two of the three tables: x takes Y across and Z down, y takes X and Z, z and
    // the empty letter take X and Y. The unused table holds 500, which would land on column 160 or
    // row 100, so reading the wrong table moves the segment away from row 2.
    struct Case {
        const char* viewLetter;
        float slot1[3]; // X, Y, Z
        float slot2[3];
    };
    // Across 7.8125 and 31.25, down 12.5 in the view's tables; 500 elsewhere.
    const Case cases[] = {
        {"x", {500.0f, 7.8125f, 12.5f}, {500.0f, 31.25f, 12.5f}},
        {"y", {7.8125f, 500.0f, 12.5f}, {31.25f, 500.0f, 12.5f}},
        {"z", {7.8125f, 12.5f, 500.0f}, {31.25f, 12.5f, 500.0f}},
        {"", {7.8125f, 12.5f, 500.0f}, {31.25f, 12.5f, 500.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("view \"") + c.viewLetter + "\"");
        EditorBench bench(3, 10);
        bench.state.viewLetter = c.viewLetter;
        bench.setPoint(1, 1, c.slot1[0], c.slot1[1], c.slot1[2]);
        bench.setPoint(1, 2, c.slot2[0], c.slot2[1], c.slot2[2]);
        bench.scene.lineColour.set(1, 1, 15.0f);
        bench.settings.activeObject = 2;
        bench.step();
        expectPixels(bench.t.console.state(), visibleSegment(), 15, "segment");
        EXPECT_EQ(test::countPixels(bench.t.console.state(), 15), 9) << "only the segment is white";
        // The cross is a centre pixel and four arms of ten, 1 + 4 * 10 = 41. A circle has the same
        // colour and would raise the count.
        EXPECT_EQ(test::countPixels(bench.t.console.state(), 100), 41) << "the cross and no circle";
    }
}

TEST(EditorStep, MarksTheActiveSegmentWithTwoCircles)
{
    // Nothing is chosen here: the bench makes object 1 active and the active point starts at 1, so
    // the marked segment is the one from slot 1 to slot 2, which the first step draws.
    EditorBench bench(3, 10);
    bench.state.viewLetter = "z";
    bench.setPoint(1, 1, 312.5f, 250.0f, 0.0f); // pixel (100, 50)
    bench.setPoint(1, 2, 156.25f, 250.0f, 0.0f); // pixel (50, 50)
    bench.step();
    expectPixels(bench.t.console.state(), circlePixels(100, 50), 100, "circle on slot 1");
    expectPixels(bench.t.console.state(), circlePixels(50, 50), 100, "circle on slot 2");
    // Column 75 lies halfway between the circles, which reach columns 60 and 90, so neither can
    // colour it.
    EXPECT_EQ(bench.pixel(75, 50), 0) << "the segment itself has colour 0";
}

// The step polls once and never blocks (the scripted keyboard would end the
// run at a blocking read), so a key acts in the step that polls it whatever
// the size of the scene.
TEST(EditorStep, PollsOnceWithoutWaitingAndActsAtOnce)
{
    // With 5000 slots and drawStep 1 a pass over the object takes thousands of steps. A key looked
    // at once per pass would show up here as a missing read or a jump in pointIndex.
    EditorBench bench(1, 5000);
    bench.scene.pointCount.set(1, 5000.0f);
    bench.settings.drawStep = 1;
    for (int i = 1; i <= 3; ++i) {
        EXPECT_NO_THROW(bench.step());
        EXPECT_EQ(bench.t.backend.reads, i);
        EXPECT_EQ(bench.pointIndex, 1 + i);
    }
    bench.step("6");
    EXPECT_EQ(bench.state.pointerColumn, 102);
    EXPECT_EQ(bench.t.backend.reads, 4);
}

// Rows grow downwards, so 2 adds two to the row and 8 takes two away.
TEST(EditorStep, PointerKeysEraseTheCrossThenMoveItTwoPixels)
{
    struct Case {
        const char* key;
        int column;
        int row;
    };
    const Case cases[] = {{"2", 100, 102}, {"8", 100, 98}, {"4", 98, 100}, {"6", 102, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("key ") + c.key);
        EditorBench bench(3, 10);
        bench.step();
        expectPixels(bench.t.console.state(), crossPixels(100, 100), 100, "cross before the key");
        bench.step(c.key);
        EXPECT_EQ(bench.state.pointerColumn, c.column);
        EXPECT_EQ(bench.state.pointerRow, c.row);
        // This must be checked before the next step: the cross moved by one key overlaps the old
        // one. After key 2 its vertical arm covers rows 92 to 112 and so paints (100, 100) and
        // (100, 110) again.
        expectPixels(bench.t.console.state(), crossPixels(100, 100), 0, "cross erased in the key's step");
        bench.step();
        expectPixels(bench.t.console.state(), crossPixels(c.column, c.row), 100, "cross at its new place");
    }
}

// Only lower-case letters act; any other key just erases the cross.
TEST(EditorStep, CapitalLettersAndSpecialKeysOnlyEraseTheCross)
{
    // Besides the capitals of working letters the list has a lower-case letter without a function,
    // a blank and a special key, which has no character at all.
    const Key inertKeys[] = {Key('H'), Key('P'), Key('G'), Key('V'), Key('A'), Key('X'), Key('Y'),
                             Key('Z'), Key('Q'), Key('b'), Key(' '), keys::special(keys::Special::F1)};
    for (const Key key : inertKeys) {
        SCOPED_TRACE(testing::PrintToString(key));
        EditorBench bench(3, 10);
        placeVisibleSegment(bench);
        const EditorState before = bench.state;
        bench.t.backend.typeKey(key);
        // Starts as true so that the check below passes only if the step really returned false;
        // after an exception it would still be true.
        bool quit = true;
        EXPECT_NO_THROW(quit = bench.step()) << "nothing may wait for a typed value";
        EXPECT_FALSE(quit);
        expectPixels(bench.t.console.state(), crossPixels(100, 100), 0, "cross");
        expectPixels(bench.t.console.state(), visibleSegment(), 15, "segment (no clearScreen)");
        EXPECT_EQ(bench.state.viewLetter, before.viewLetter);
        EXPECT_EQ(bench.state.infoOn, before.infoOn);
        EXPECT_EQ(bench.state.pointerColumn, before.pointerColumn);
        EXPECT_EQ(bench.state.pointerRow, before.pointerRow);
        EXPECT_EQ(bench.state.activePoint, before.activePoint);
        EXPECT_EQ(bench.settings.activeObject, 2);
        // Object 2 is the active one, so a plotted point would raise its count from 1 to 2.
        EXPECT_EQ(bench.scene.pointCount(2), 1.0f) << "nothing plotted";
        EXPECT_EQ(test::rowTrimmed(bench.t.console.state(), 1), "");
    }
}

// The segment is drawn before the key takes effect. It is therefore still on the screen after the
// step unless the key cleared it, which makes it a probe for clearScreen.
TEST(EditorStep, ViewObjectAndPointKeysClearTheScreenAfterDrawing)
{
    struct Case {
        const char* key;
        bool clears;
    };
    const Case cases[] = {{"x", true}, {"y", true}, {"z", true}, {"a", true}, {"g", true}, {"p", true},
                          {"2", false}, {"4", false}, {"6", false}, {"8", false}, {"v", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("key ") + c.key);
        EditorBench bench(3, 10);
        placeVisibleSegment(bench);
        bench.step(c.key);
        expectPixels(bench.t.console.state(), visibleSegment(), c.clears ? 0 : 15, "segment drawn in the step");
    }
}

TEST(EditorStep, ViewKeysSwitchTheViewAndItsTitle)
{
    struct Case {
        const char* key;
        const char* title;
    };
    const Case cases[] = {{"x", "FRONT VIEW"}, {"y", "SIDE VIEW"}, {"z", "TOP VIEW"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("key ") + c.key);
        EditorBench bench(3, 10);
        bench.state.infoOn = true;
        bench.step(c.key);
        EXPECT_EQ(bench.state.viewLetter, c.key);
        // A view key clears the screen after that step's drawing, so row 1 stays blank until the
        // next step prints the new title.
        EXPECT_EQ(test::rowTrimmed(bench.t.console.state(), 1), "") << "the title comes with the next step";
        bench.step();
        EXPECT_EQ(test::rowTrimmed(bench.t.console.state(), 1), c.title);
    }
}

TEST(EditorStep, InfoLinesAndPointerReadOut)
{
    // The pointer starts at pixel (100, 100), which reads 312.5 and 500 in world units in
    // whichever view is set. The blank before a number stands where a minus sign would.
    struct Case {
        const char* viewLetter;
        const char* title;
    };
    const Case cases[] = {{"x", "FRONT VIEW"}, {"y", "SIDE VIEW"}, {"z", "TOP VIEW"}, {"", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("view \"") + c.viewLetter + "\"");
        EditorBench bench(3, 10);
        bench.state.viewLetter = c.viewLetter;
        bench.step();
        for (int row : {1, 2, 3, 21, 22}) EXPECT_EQ(test::rowTrimmed(bench.t.console.state(), row), "") << "info off, row " << row;

        bench.step("v");
        EXPECT_TRUE(bench.state.infoOn);
        bench.step();
        EXPECT_EQ(test::rowTrimmed(bench.t.console.state(), 1), c.title);
        EXPECT_EQ(test::rowTrimmed(bench.t.console.state(), 2), "Active Object: 1");
        EXPECT_EQ(test::rowTrimmed(bench.t.console.state(), 3), "Active Point : 1");
        EXPECT_EQ(test::rowTrimmed(bench.t.console.state(), 21), " 312.5");
        EXPECT_EQ(test::rowTrimmed(bench.t.console.state(), 22), " 500");
        EXPECT_EQ(test::rowTrimmed(bench.t.console.state(), 23), "");
    }
}

// A segment with an end far off the screen (moved away in the display, say)
// is left out with that end's circle; the run goes on and the near end keeps
// its circle.
TEST(EditorStep, AFarEndLeavesOutItsSegmentAndCircle)
{
    // The far ends are 200000 / 3.125 = 64000 across, -1000000 / 5 = -200000 down, and 102400 /
    // 3.125 = 32768, the first column that no longer fits 16 bits.
    struct Case {
        const char* name;
        const char* viewLetter;
        float far[3]; // X, Y, Z of slot 2
    };
    const Case cases[] = {
        {"far across in the top view", "z", {200000.0f, 250.0f, 0.0f}},
        {"far down in the top view", "z", {312.5f, -1.0e6f, 0.0f}},
        {"far across in the front view", "x", {0.0f, 102400.0f, 250.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorBench bench(3, 10);
        bench.state.viewLetter = c.viewLetter;
        // Slot 1 at pixel (100, 50) in either view.
        bench.setPoint(1, 1, 312.5f, c.viewLetter == std::string("x") ? 312.5f : 250.0f, 250.0f);
        bench.setPoint(1, 2, c.far[0], c.far[1], c.far[2]);
        bench.scene.lineColour.set(1, 1, 15.0f);
        EXPECT_NO_THROW(bench.step());
        EXPECT_EQ(test::countPixels(bench.t.console.state(), 15), 0) << "no segment";
        expectPixels(bench.t.console.state(), circlePixels(100, 50), 100, "circle on the near end");
        EXPECT_NO_THROW(bench.step()) << "the next step runs as well";
    }
}

// The pointer wraps past +-32767 like any 16-bit value; the cross there is
// off the screen and draws nothing, where ends computed in 16 bits would wrap
// to the far side and draw a line across the whole screen.
TEST(EditorStep, PointerWrapsAtTheEndsOfSixteenBitsAndItsCrossStaysOffScreen)
{
    // A key moves the pointer by two and the sum wraps: 32766 + 2 becomes -32768 and -32767 - 2
    // becomes 32767. The read-out follows the wrapped value: -32768 * 3.125 = -102400, and 32767 *
    // 3.125 = 102396.875, printed as 102396.9.
    struct Case {
        const char* key;
        int16_t column, row;
        int16_t wrappedColumn, wrappedRow;
        const char* horizontalReadOut;
    };
    const Case cases[] = {
        {"6", 32766, 100, -32768, 100, "-102400"},
        {"4", -32767, 100, 32767, 100, " 102396.9"},
        {"2", 100, 32767, 100, -32767, " 312.5"},
        {"8", 100, -32768, 100, 32766, " 312.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("key ") + c.key);
        EditorBench bench(3, 10);
        bench.state.pointerColumn = c.column;
        bench.state.pointerRow = c.row;
        bench.state.infoOn = true;
        // Circles share colour 100 with the cross and would spoil the count of zero below.
        bench.settings.activeObject = 0; // never drawn: no circles
        bench.step(c.key);
        EXPECT_EQ(bench.state.pointerColumn, c.wrappedColumn);
        EXPECT_EQ(bench.state.pointerRow, c.wrappedRow);
        bench.step();
        EXPECT_EQ(test::countPixels(bench.t.console.state(), 100), 0) << "the cross is off the screen";
        EXPECT_EQ(test::rowTrimmed(bench.t.console.state(), 21), c.horizontalReadOut);
    }
}

TEST(EditorStep, PointerReadOutFollowsThePointer)
{
    // Two steps right and three up lead to (104, 94), which reads 325 and 470. On the way 318.75
    // was printed, whose last two digits stay in columns 6 and 7 beside the shorter 325, so only
    // five characters are compared.
    EditorBench bench(3, 10);
    bench.state.infoOn = true;
    for (const char* key : {"6", "6", "8", "8", "8"}) bench.step(key);
    bench.step();
    // Printed over the earlier, longer read-outs, which are not erased.
    EXPECT_EQ(textAt(bench.t.console, 21, 1, 5), " 325 ");
    EXPECT_EQ(textAt(bench.t.console, 22, 1, 5), " 470 ");
}

// The read-out compares the slot already advanced by drawStep with
// activePoint: activePoint 3 shows while slot 1 is drawn, 1 never shows.
TEST(EditorStep, MarkedPointReadOutShowsWhenTheAdvancedSlotIsTheActivePoint)
{
    // The bench draws every second slot, so the step of slot 1 moves on to 1 + 2 = 3 and meets
    // activePoint there. X, Y and Z of slot 3 then appear from column 32 on in rows 21, 22 and 23.
    EditorBench bench(3, 10);
    bench.scene.pointCount.set(1, 4.0f);
    bench.setPoint(1, 3, 12.5f, -2.0f, 100000.0f);
    bench.state.infoOn = true;
    bench.state.activePoint = 3;
    bench.step();
    EXPECT_EQ(textAt(bench.t.console, 21, 32, 9), " 12.5    ");
    EXPECT_EQ(textAt(bench.t.console, 22, 32, 9), "-2       ");
    EXPECT_EQ(textAt(bench.t.console, 23, 32, 9), " 100000  ");
}

TEST(EditorStep, MarkedPointReadOutNeverShowsForSlotOne)
{
    EditorBench bench(3, 10);
    bench.scene.pointCount.set(1, 4.0f);
    bench.setPoint(1, 1, 12.5f, -2.0f, 7.0f);
    bench.state.infoOn = true;
    // A pass takes four steps: slots 1 and 3 of object 1, then one step for each of the other two
    // objects. Eight steps are two passes, in which object 1 advances to slots 3 and 5 but not to
    // 1.
    for (int i = 0; i < 8; ++i) bench.step();
    for (int row : {21, 22, 23}) EXPECT_EQ(textAt(bench.t.console, row, 32, 9), "         ") << "row " << row;
}

TEST(EditorStep, ACyclesTheActiveObjectOverAllObjectsOfThePointTables)
{
    // The tables hold one object before and one after the three that are drawn, 0 to 4, and the
    // key goes through all five before it starts again at 0.
    EditorBench bench(3, 10);
    std::vector<int> seen;
    for (int i = 0; i < 6; ++i) {
        bench.step("a");
        seen.push_back(bench.settings.activeObject);
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 4, 0, 1, 2}));
}

TEST(EditorStep, PAdvancesTwoSlotsAndFallsBackToOneBeyondPointCount)
{
    struct Case {
        int16_t activePoint;
        int afterP;
        int nextStep;
    };
    // pointCount 4: 3 + 2 = 5 is too far and the next step restores 1.
    const Case cases[] = {{3, 5, 1}, {1, 3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE("activePoint " + std::to_string(c.activePoint));
        EditorBench bench(3, 10);
        bench.scene.pointCount.set(1, 4.0f);
        bench.state.activePoint = c.activePoint;
        bench.step("p");
        // The value 5 outlives the key's own step. Until the next step has put it back, the marked
        // segment may lie beyond pointCount, and what reads or writes it must allow for that.
        EXPECT_EQ(bench.state.activePoint, c.afterP);
        bench.step();
        EXPECT_EQ(bench.state.activePoint, c.nextStep);
    }
}

// The key works on activePoint and the slot after it, not on the slot being drawn: this step is at
// slot 1, yet 2 and 3 are zeroed. The other slots do not close up and pointCount stays 4, so the
// deleted segment remains in the chain as two points at the origin.
TEST(EditorStep, GZeroesBothSlotsOfTheMarkedSegmentOnly)
{
    EditorBench bench(3, 10);
    bench.scene.pointCount.set(1, 4.0f);
    for (int slot = 1; slot <= 4; ++slot) {
        bench.setPoint(1, slot, 10.0f * slot, 20.0f * slot, 30.0f * slot);
        bench.scene.lineColour.set(1, slot, 5.0f);
        bench.scene.faceTextured.set(1, slot, 1.0f);
    }
    bench.state.activePoint = 2;
    bench.step("g");
    for (int slot = 1; slot <= 4; ++slot) {
        const bool zeroed = slot == 2 || slot == 3;
        EXPECT_EQ(bench.scene.pointX(1, slot), zeroed ? 0.0f : 10.0f * slot) << "slot " << slot;
        EXPECT_EQ(bench.scene.pointY(1, slot), zeroed ? 0.0f : 20.0f * slot) << "slot " << slot;
        EXPECT_EQ(bench.scene.pointZ(1, slot), zeroed ? 0.0f : 30.0f * slot) << "slot " << slot;
        EXPECT_EQ(bench.scene.lineColour(1, slot), 5.0f) << "slot " << slot;
        EXPECT_EQ(bench.scene.faceTextured(1, slot), 1.0f) << "slot " << slot;
    }
    EXPECT_EQ(bench.scene.pointCount(1), 4.0f);
}

// Just after p the marked segment can start beyond the last slot; the
// read-out then shows 0 and g changes nothing, neither this object's slots
// nor the next object's.
TEST(EditorStep, MarkedSegmentBeyondTheTablesReadsZeroAndTakesNoWrites)
{
    for (const char* key : {"", "g"}) {
        SCOPED_TRACE(std::string("key \"") + key + "\" after p");
        EditorBench bench(3, 3); // slots 0 to 4
        bench.scene.pointCount.set(1, 4.0f);
        // Non-zero values in both objects make a stray write visible: a slot index past the end of
        // object 1 could otherwise reach into the slots of object 2 unnoticed.
        for (int object = 1; object <= 2; ++object)
            for (int slot = 0; slot <= 4; ++slot) bench.setPoint(object, slot, 1.0f, 2.0f, 3.0f);
        bench.state.infoOn = true;
        bench.state.activePoint = 3;

        bench.step("p"); // the step of slot 1
        // The rest means something only with the marked segment at 5, one past the last slot, so
        // the test stops here if it is not.
        ASSERT_EQ(bench.state.activePoint, 5);
        EXPECT_NO_THROW(bench.step(key)); // slot 3, advanced to 5: reads slot 5, g zeroes 5 and 6
        if (std::string(key).empty()) { // g clears the screen after the read-out
            for (int row : {21, 22, 23}) EXPECT_EQ(textAt(bench.t.console, row, 32, 4), " 0  ") << "row " << row;
        }
        // The fallback comes after the read-out and the key: the same step still used 5 and then,
        // as 5 exceeds pointCount 4, left 1 behind.
        EXPECT_EQ(bench.state.activePoint, 1);
        for (int object = 1; object <= 2; ++object)
            for (int slot = 0; slot <= 4; ++slot) {
                EXPECT_EQ(bench.scene.pointX(object, slot), 1.0f) << object << "," << slot;
                EXPECT_EQ(bench.scene.pointY(object, slot), 2.0f) << object << "," << slot;
                EXPECT_EQ(bench.scene.pointZ(object, slot), 3.0f) << object << "," << slot;
            }
    }
}

// With lineCount 0 the first segment ends at slot 2, beyond the tables: it
// reads as 0.0, so the segment runs to the screen's corner.
TEST(EditorStep, LineCountZeroDrawsToASlotThatReadsZero)
{
    EditorBench bench(1, 0);
    bench.state.viewLetter = "z";
    bench.setPoint(1, 1, 31.25f, 12.5f, 0.0f); // pixel (10, 2)
    bench.scene.lineColour.set(1, 1, 15.0f);
    // No object 0 is drawn, so there are no circles. One around (0, 0) would pass right beside
    // (10, 2) and could cover that end of the segment.
    bench.settings.activeObject = 0;
    EXPECT_NO_THROW(bench.step());
    expectPixels(bench.t.console.state(), {{10, 2}, {0, 0}}, 15, "segment ends");
}

// An object is left once the advanced slot is no longer below its pointCount, but it gets its step
// at slot 1 even with a count of 1. For object 2 with count 3, drawStep 2 goes 1, 3 and leaves
// after one step, while drawStep 1 visits 1 and 2. Without objects the indexes stay at (1, 1).
TEST(EditorStep, StepsVisitEachObjectsSegmentsThenStartTheNextPass)
{
    struct Case {
        const char* name;
        int16_t objectCount;
        int16_t drawStep;
        std::vector<std::pair<int, int>> visits; // (objectIndex, pointIndex) before each step
    };
    // Object 2 has pointCount 3; objects 1 and 3 have 1.
    const Case cases[] = {
        {"staggered", 3, 2, {{1, 1}, {2, 1}, {3, 1}, {1, 1}}},
        {"continuous", 3, 1, {{1, 1}, {2, 1}, {2, 2}, {3, 1}, {1, 1}}},
        {"no objects", 0, 2, {{1, 1}, {1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorBench bench(c.objectCount, 10);
        bench.scene.pointCount.set(2, 3.0f);
        bench.settings.drawStep = c.drawStep;
        std::vector<std::pair<int, int>> visits;
        for (size_t i = 0; i < c.visits.size(); ++i) {
            // Taken before the step, which moves the indexes on. The last entry of a case thus
            // shows where the new pass begins.
            visits.emplace_back(bench.objectIndex, bench.pointIndex);
            bench.step();
        }
        EXPECT_EQ(visits, c.visits);
    }
}

// In the top view the pointer gives X and Y, 104 * 3.125 = 325 and 98 * 5 = 490, and the typed
// number gives Z. The point goes into the slot that pointCount named, here 1, and the count then
// grows to 2.
TEST(EditorStep, HPlotsUnderThePointerAndQLeavesAtOnce)
{
    EditorBench bench(3, 10);
    bench.state.viewLetter = "z";
    bench.state.pointerColumn = 104;
    bench.state.pointerRow = 98;
    EXPECT_FALSE(bench.step("h-7\n"));
    EXPECT_EQ(bench.scene.pointX(1, 1), 325.0f);
    EXPECT_EQ(bench.scene.pointY(1, 1), 490.0f);
    EXPECT_EQ(bench.scene.pointZ(1, 1), -7.0f);
    EXPECT_EQ(bench.scene.pointCount(1), 2.0f);

    // With the info on, a step that went on after q would print the pointer read-out in row 21.
    bench.state.infoOn = true;
    EXPECT_TRUE(bench.step("q"));
    EXPECT_EQ(test::rowTrimmed(bench.t.console.state(), 21), "") << "the step ends at q";
}

// The blank answers the banner and q with Enter the view question. Text attribute 07 shows that
// the colours of the banner and the key help are not left behind.
TEST(PointEditor, QAtTheViewQuestionReturnsInTextModeWithoutGraphics)
{
    test::TestConsole t;
    Scene scene = createScene(3, 10);
    Settings settings;
    int16_t objectIndex = 0;
    int16_t pointIndex = 0;
    t.backend.type(" q\n");
    pointEditor(t.console, scene, settings, objectIndex, pointIndex);
    EXPECT_EQ(t.console.state().mode, Mode::TextMode);
    EXPECT_EQ(t.console.state().columns, 80) << "the graphics screen was never shown";
    EXPECT_EQ(t.console.state().textAttribute, 0x07);
    EXPECT_EQ(settings.activeObject, 1);
}

TEST(PointEditor, QInTheLoopReturnsInTextModeKeepingTheActiveObject)
{
    test::TestConsole t;
    Scene scene = createScene(3, 10);
    Settings settings;
    int16_t objectIndex = 0;
    int16_t pointIndex = 0;
    // The blank passes the banner and the bare Enter answers the view question with nothing. Then
    // the loop polls a twice, taking the active object from 1 to 3, and q.
    t.backend.type(" \naaq");
    pointEditor(t.console, scene, settings, objectIndex, pointIndex);
    EXPECT_EQ(t.console.state().mode, Mode::TextMode);
    // Leaving the loop returns to TextMode but keeps the 40 columns of the graphics screen; a
    // caller that needs 80 has to allow for that.
    EXPECT_EQ(t.console.state().columns, 40);
    EXPECT_EQ(t.console.state().textAttribute, 0x07);
    EXPECT_EQ(settings.activeObject, 3);
    EXPECT_EQ(t.backend.pendingKeys(), 0u);
}

} // namespace
} // namespace vev
