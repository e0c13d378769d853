/*
 * Checks the pass that paints an object's textured faces over in colour 0. Each test puts a
 * console in graphics mode, clears the trace, runs the erase on a scene and compares the traced
 * drawLine calls. A face takes 250 lines, five for each of its 50 rows, so the line count tells
 * how many faces or rows were painted.
 */
#include "texture/texture_erase.h"

#include <gtest/gtest.h>

#include "paced_console.h"

namespace vev {
namespace {

using test::PacedConsole;
using Lines = std::vector<std::string>;

TEST(TextureErase, PaintsTheFacesBelowLineCountMinusFour)
{
    // Faces start at slots 1, 5, 9 and so on, and the first is painted even at lineCount 0.
    // Another follows while its first slot is below lineCount - 4: at 9, slot 5 is not below 5; at
    // 10 it is below 6.
    struct {
        int16_t lineCount;
        size_t lines;
    } cases[] = {{8, 250}, {9, 250}, {10, 500}, {13, 500}, {14, 750}, {17, 750}, {18, 1000}, {0, 250}};
    for (const auto& c : cases) {
        PacedConsole t;
        t.console.setMode(Mode::GraphicsMode);
        t.clearTrace();
        Scene scene = createScene(1, c.lineCount);
        eraseTexturedFaces(t.console, scene, 0);
        const Lines lines = t.traced("drawLine");
        EXPECT_EQ(lines.size(), c.lines) << "lineCount " << c.lineCount;
        EXPECT_TRUE(std::all_of(lines.begin(), lines.end(), [](const std::string& l) { return l.ends_with(" 0"); }));
        EXPECT_EQ(scene.textureDrawn(0), 1.0f) << "lineCount " << c.lineCount;
    }
}

TEST(TextureErase, RowZeroOfTheRectangleFaceIsTheChordAndFourCopies)
{
    PacedConsole t;
    t.console.setMode(Mode::GraphicsMode);
    t.clearTrace();
    t.host.play("b");
    Scene scene = createScene(1, 8);
    const float corners[4][3] = {{1, 200, 1}, {1, 700, 1}, {900, 200, 1}, {900, 700, 1}};
    for (int i = 0; i < 4; ++i) {
        scene.pointX.set(0, i + 1, corners[i][0]);
        scene.pointY.set(0, i + 1, corners[i][1]);
        scene.pointZ.set(0, i + 1, corners[i][2]);
    }
    eraseTexturedFaces(t.console, scene, 0);
    const Lines lines = t.traced("drawLine");
    ASSERT_EQ(lines.size(), 250u);
    const Lines rowZero(lines.begin(), lines.begin() + 5);
    const Lines expected = {
        "drawLine 94 149 195 149 0", "drawLine 92 149 193 149 0", "drawLine 96 149 197 149 0",
        "drawLine 94 147 195 147 0", "drawLine 94 151 195 151 0",
    };
    EXPECT_EQ(rowZero, expected);
    EXPECT_EQ(t.host.reads, 0) << "the erase pass reads no key";
    EXPECT_EQ(t.host.pendingKeys(), 1u);
}

TEST(TextureErase, TheObjectPastTheFlagTableIsPaintedWithoutAFlag)
{
    PacedConsole t;
    t.console.setMode(Mode::GraphicsMode);
    t.clearTrace();
    Scene scene = createScene(1, 8);
    // Row 0 starts at slot 2 and loses its five lines. Row 1 starts a fiftieth of the way towards
    // the zeros of slot 1, at Y 17,836, which gives screen y 31,912 and is in range again.
    scene.pointY.set(2, 2, 18200); // and its row 0 start projects off the 16-bit range
    EXPECT_NO_THROW(eraseTexturedFaces(t.console, scene, 2));
    EXPECT_EQ(t.traced("drawLine").size(), 245u) << "row 0 left out";
    EXPECT_EQ(scene.textureDrawn(2), 0.0f);
}

} // namespace
} // namespace vev
