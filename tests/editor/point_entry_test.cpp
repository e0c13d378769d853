#include "editor/point_entry.h"

#include <gtest/gtest.h>

#include <string>

#include "editor_bench.h"

namespace vev {
namespace {

using test::EditorBench;

struct Coordinates {
    float x;
    float y;
    float z;
};

void expectSlot(const Scene& scene, int object, int slot, const Coordinates& expected)
{
    EXPECT_EQ(scene.pointX(object, slot), expected.x) << "pointX of slot " << slot;
    EXPECT_EQ(scene.pointY(object, slot), expected.y) << "pointY of slot " << slot;
    EXPECT_EQ(scene.pointZ(object, slot), expected.z) << "pointZ of slot " << slot;
}

struct ViewCase {
    const char* name;
    const char* viewLetter;
    int16_t pointerColumn;
    int16_t pointerRow;
    const char* typed;
    std::string prompt;
    Coordinates expected;
};

// The two shown coordinates come from the pointer (column x 3.125 across,
// 5 x row down), the hidden one is typed; the unnamed view plots as the front.
const ViewCase viewCases[] = {
    {"front", "x", 100, 100, "40", "X point value: ", {40.0f, 312.5f, 500.0f}},
    {"unnamed", "", 100, 100, "40", "X point value: ", {40.0f, 312.5f, 500.0f}},
    {"side", "y", 100, 100, "40", "Y point value: ", {312.5f, 40.0f, 500.0f}},
    {"top", "z", 104, 98, "-7", "Z point value: ", {325.0f, 490.0f, -7.0f}},
};

class PlotPointView : public testing::TestWithParam<ViewCase> {};

TEST_P(PlotPointView, AsksOnRowOneAndWritesBothSlots)
{
    const ViewCase& c = GetParam();
    EditorBench bench(3, 10);
    bench.state.viewLetter = c.viewLetter;
    bench.state.pointerColumn = c.pointerColumn;
    bench.state.pointerRow = c.pointerRow;

    // The prompt with the digits typed so far, while it waits for Enter.
    bench.t.backend.type(c.typed);
    EXPECT_THROW(plotPoint(bench.t.console, bench.scene, bench.state, 1), RunEnded);
    EXPECT_EQ(test::rowTrimmed(bench.t.console.state(), 1), c.prompt + c.typed);
    expectSlot(bench.scene, 1, 1, {0.0f, 0.0f, 0.0f}); // nothing before the line is entered

    bench.t.backend.type(std::string(c.typed) + "\n");
    plotPoint(bench.t.console, bench.scene, bench.state, 1);
    expectSlot(bench.scene, 1, 1, c.expected);
    expectSlot(bench.scene, 1, 2, c.expected);
    EXPECT_EQ(bench.scene.pointCount(1), 2.0f);
    EXPECT_EQ(bench.scene.faceTextured(1, 1), 1.0f);
    EXPECT_EQ(bench.scene.faceTextured(1, 2), 1.0f);
    EXPECT_EQ(bench.scene.faceTextured(1, 3), 0.0f);
    EXPECT_EQ(test::rowTrimmed(bench.t.console.state(), 1), "") << "the prompt line is blanked";
}

std::string viewCaseName(const testing::TestParamInfo<ViewCase>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(Views, PlotPointView, testing::ValuesIn(viewCases), viewCaseName);

// lineCount 3: entries go into slots 1-2, 2-3, 3-4 and pointCount reaches 4,
// one more than lineCount; the fourth entry finds the object full.
TEST(PlotPoint, FillsAnObjectThenRefusesWithAMessageOnRowTwentyFive)
{
    EditorBench bench(3, 3);
    bench.state.viewLetter = "z";
    const Coordinates entries[] = {{312.5f, 500.0f, 1.0f}, {318.75f, 500.0f, 2.0f}, {325.0f, 500.0f, 3.0f}};
    const char* typed[] = {"1\n", "2\n", "3\n"};
    for (int i = 0; i < 3; ++i) {
        bench.state.pointerColumn = static_cast<int16_t>(100 + 2 * i);
        bench.t.backend.type(typed[i]);
        plotPoint(bench.t.console, bench.scene, bench.state, 1);
        EXPECT_EQ(bench.scene.pointCount(1), static_cast<float>(2 + i)) << "after entry " << i + 1;
    }
    for (int slot = 1; slot <= 3; ++slot) expectSlot(bench.scene, 1, slot, entries[slot - 1]);
    expectSlot(bench.scene, 1, 4, entries[2]);
    for (int slot = 1; slot <= 3; ++slot) EXPECT_EQ(bench.scene.faceTextured(1, slot), 1.0f) << "slot " << slot;
    // Slot 4 lies beyond faceTextured: its mark is dropped and must not land
    // on the next object's first slot.
    EXPECT_EQ(bench.scene.faceTextured(2, 0), 0.0f);

    // A picture line on text row 2, to see the scroll the message causes.
    bench.t.console.drawLine(300, 12, 310, 12, 9);
    bench.state.pointerColumn = 200;
    bench.t.backend.type("9\n");
    plotPoint(bench.t.console, bench.scene, bench.state, 1);

    EXPECT_EQ(bench.scene.pointCount(1), 4.0f);
    expectSlot(bench.scene, 1, 4, entries[2]);
    expectSlot(bench.scene, 1, 5, {0.0f, 0.0f, 0.0f});
    test::expectRowText(bench.t.console.state(), 25, "         ATTENTION: Array to small!");
    // The message's line end on row 25 scrolls rows 1-24 and the picture
    // with them: the prompt is gone and the line moved up one text row.
    for (int row = 1; row <= 24; ++row)
        EXPECT_EQ(test::rowText(bench.t.console.state(), row).find("point value"), std::string::npos) << "row " << row;
    EXPECT_EQ(bench.pixel(305, 4), 9);
    EXPECT_EQ(bench.pixel(305, 12), 0);
    EXPECT_EQ(bench.t.console.state().cursorRow, 24);
}

// Object objectCount + 1 starts with pointCount 0 and has no faceTextured
// row: its first entry writes slots 0 and 1 and its marks are dropped.
TEST(PlotPoint, TheObjectBeyondTheLastTakesPointsFromSlotZero)
{
    EditorBench bench(3, 10);
    bench.state.viewLetter = "x";
    bench.t.backend.type("40\n");
    plotPoint(bench.t.console, bench.scene, bench.state, 4);

    expectSlot(bench.scene, 4, 0, {40.0f, 312.5f, 500.0f});
    expectSlot(bench.scene, 4, 1, {40.0f, 312.5f, 500.0f});
    expectSlot(bench.scene, 4, 2, {0.0f, 0.0f, 0.0f});
    EXPECT_EQ(bench.scene.pointCount(4), 1.0f);
    for (int object = 0; object <= 3; ++object)
        for (int slot = 0; slot <= 10; ++slot)
            EXPECT_EQ(bench.scene.faceTextured(object, slot), 0.0f) << "object " << object << " slot " << slot;
}

// The 33 blanks of row 1 wipe the picture under them, cells 1 to 33, and no
// further.
TEST(PlotPoint, BlanksThirtyThreeCellsOfRowOne)
{
    EditorBench bench(3, 10);
    bench.state.viewLetter = "x";
    bench.t.console.drawLine(0, 3, 319, 3, 9);
    bench.t.backend.type("40\n");
    plotPoint(bench.t.console, bench.scene, bench.state, 1);
    for (int x = 0; x <= 319; ++x) EXPECT_EQ(bench.pixel(x, 3), x < 33 * 8 ? 0 : 9) << "pixel (" << x << ", 3)";
    EXPECT_EQ(bench.t.console.state().cursorRow, 2);
    EXPECT_EQ(bench.t.console.state().cursorColumn, 1);
}

// Far below the screen 5 x pointerRow leaves 16 bits; the point still lands
// under the cross.
TEST(PlotPoint, APointFarBelowTheScreenLandsUnderTheCross)
{
    EditorBench bench(3, 10);
    bench.state.viewLetter = "z";
    bench.state.pointerRow = 6554;
    bench.t.backend.type("1\n");
    plotPoint(bench.t.console, bench.scene, bench.state, 1);
    expectSlot(bench.scene, 1, 1, {312.5f, 32770.0f, 1.0f});
    EXPECT_EQ(screenY(bench.scene.pointY(1, 1)), 6554);
}

// lineColour is left alone: a fresh object's new segment has colour 0.
TEST(PlotPoint, LeavesColoursAndOtherObjectsAlone)
{
    EditorBench bench(3, 10);
    bench.scene.lineColour.set(1, 1, 7.0f);
    bench.state.viewLetter = "z";
    bench.t.backend.type("5\n");
    plotPoint(bench.t.console, bench.scene, bench.state, 2);

    EXPECT_EQ(bench.scene.lineColour(2, 1), 0.0f);
    EXPECT_EQ(bench.scene.lineColour(1, 1), 7.0f);
    EXPECT_EQ(bench.scene.pointCount(1), 1.0f);
    EXPECT_EQ(bench.scene.pointCount(2), 2.0f);
    expectSlot(bench.scene, 1, 1, {0.0f, 0.0f, 0.0f});
}

} // namespace
} // namespace vev
