/*
 * Checks how one face is drawn as 50 rows of 50 texel steps, with a key poll before each step. The
 * tests queue the polls, render, and compare the traced drawLine calls, the pixels and the input
 * left over. A face drawn in full gives 50 x 146 = 7,300 lines: 2,500 segments and 4,800
 * thickening copies. A lower-case b breaks off the drawing and leads to a question that can switch
 * texturing off.
 */
#include "texture/textured_face.h"

#include <gtest/gtest.h>

#include "paced_console.h"
#include "texture/texture_setup.h"

namespace vev {
namespace {

using test::PacedConsole;
using Lines = std::vector<std::string>;

// Lines of one texture row: segment 0, segment 1, then for each of segments
// 2 to 49 the segment and the two thickening copies of the one before it.
constexpr size_t linesPerRow = 2 + 48 * 3;

// Puts the rectangle in slots 1 to 4 of object 1 and fills the rainbow map, where texel (p, q) has
// colour p + q. The trace is cleared last, so that it holds only what render() does.
struct RenderRun {
    RenderRun()
    {
        const float corners[4][3] = {{1, 200, 1}, {1, 700, 1}, {900, 200, 1}, {900, 700, 1}};
        for (int i = 0; i < 4; ++i) {
            scene.pointX.set(1, i + 1, corners[i][0]);
            scene.pointY.set(1, i + 1, corners[i][1]);
            scene.pointZ.set(1, i + 1, corners[i][2]);
        }
        fillRainbowTexture(scene);
        t.console.setMode(Mode::GraphicsMode);
        t.clearTrace();
    }
    void render() { EXPECT_NO_THROW(renderTexturedFace(t.console, scene, 1, 1, texturesOn)); }

    PacedConsole t;
    Scene scene = createScene(2, 10);
    int16_t texturesOn = 1;
};

TEST(TexturedFace, WorkedExampleOfTheRectangleFace)
{
    RenderRun r;
    // One empty poll for each of the 50 x 50 texel steps.
    r.t.backend.play("{wait 2500}");
    r.render();
    const Lines lines = r.t.traced("drawLine");
    ASSERT_EQ(lines.size(), 2500u + 4800u);
    EXPECT_EQ(r.t.traced("pollKey").size(), 0u);
    EXPECT_EQ(r.t.backend.reads, 2500);

    EXPECT_EQ(lines[0], "drawLine 94 149 96 149 0") << "row 0, texel step 0: from the corner of slot 2";
    EXPECT_EQ(lines[1], "drawLine 96 149 98 149 1");
    // The copies of a segment follow the next segment and take the colour of the texel before it:
    // segment 2 is lines[2], then come the copies of segment 1 in the colour of texel 0. A row
    // therefore ends with segment 48 copied in colour 47.
    EXPECT_EQ(lines[3], "drawLine 96 148 98 148 0") << "segment 1 again above, in the colour of texel 0";
    EXPECT_EQ(lines[4], "drawLine 96 150 98 150 0") << "and below";
    EXPECT_EQ(lines[linesPerRow - 3], "drawLine 193 149 195 149 49") << "row 0, texel step 49: to the corner of slot 4";
    EXPECT_EQ(lines[linesPerRow - 1].substr(lines[linesPerRow - 1].rfind(' ')), " 47") << "texels 48 and 49 never thicken";

    EXPECT_TRUE(lines[linesPerRow].starts_with("drawLine 95 147 ")) << "row 1 lies at screen y 147: " << lines[linesPerRow];
    EXPECT_TRUE(lines[49 * linesPerRow].starts_with("drawLine 133 104 ")) << lines[49 * linesPerRow];
    // The third line from the end is the last segment of row 49, in the colour of texel (49, 49):
    // 49 + 49 = 98.
    EXPECT_TRUE(lines[50 * linesPerRow - 3].ends_with(" 163 104 98")) << lines[50 * linesPerRow - 3];

    EXPECT_EQ(r.scene.textureDrawn(1), 1.0f);
    EXPECT_EQ(r.texturesOn, 1);
}

TEST(TexturedFace, TheFirstTextureIndexIsTheRowTheSecondTheColumn)
{
    RenderRun r;
    r.scene.textureMap.set(0, 1, 200); // row 0, column 1
    r.scene.textureMap.set(1, 0, 201); // row 1, column 0
    r.t.backend.play("{wait 2500}");
    r.render();
    const Lines lines = r.t.traced("drawLine");
    ASSERT_EQ(lines.size(), 7300u);
    EXPECT_TRUE(lines[1].ends_with(" 200")) << "segment 1 of row 0: " << lines[1];
    EXPECT_TRUE(lines[linesPerRow].ends_with(" 201")) << "segment 0 of row 1: " << lines[linesPerRow];
    EXPECT_TRUE(lines[linesPerRow + 3].ends_with(" 201")) << "it thickens segment 1 of row 1: " << lines[linesPerRow + 3];
    EXPECT_TRUE(lines[linesPerRow + 4].ends_with(" 201")) << lines[linesPerRow + 4];
}

// All four corners project to (150, 100), so every segment falls on that pixel and the copies on
// the ones above and below. The last line drawn on each decides its colour: 98 in the middle, and
// 49 + 47 = 96 beside it.
TEST(TexturedFace, AFaceOfOnePointDrawsOnThatPixelAndItsNeighbours)
{
    RenderRun r;
    for (int slot = 1; slot <= 4; ++slot) {
        r.scene.pointX.set(1, slot, 500);
        r.scene.pointY.set(1, slot, 0);
        r.scene.pointZ.set(1, slot, 0);
    }
    r.t.backend.play("{wait 2500}");
    r.render();
    EXPECT_EQ(r.t.traced("drawLine").size(), 7300u);
    EXPECT_EQ(r.t.console.state().pixel(150, 100), 98) << "texel (49, 49) last";
    EXPECT_EQ(r.t.console.state().pixel(150, 99), 96) << "texel (49, 47) thickens last";
    EXPECT_EQ(r.t.console.state().pixel(150, 101), 96);
    EXPECT_EQ(test::countPixels(r.t.console.state(), 0), 320 * 200 - 3);
}

// Only a bare lower-case y or n clears the screen, and only y sets texturesOn to 0. Any other
// answer leaves the message and prompt standing and texturing on. The object counts as drawn in
// each case.
TEST(TexturedFace, BreakingOffAsksWhetherToSwitchTexturingOff)
{
    struct {
        std::string answer;
        int16_t texturesOn;
        bool cleared;
    } cases[] = {{"y", 0, true}, {"n", 1, true}, {"Y", 1, false}, {"yes", 1, false}, {"", 1, false}, {"N", 1, false}};
    for (const auto& c : cases) {
        RenderRun r;
        r.t.backend.type("b" + c.answer + "\n").play("{wait 10}");
        r.render();
        EXPECT_EQ(r.t.traced("drawLine").size(), 0u) << "b before the first texel step draws nothing";
        EXPECT_EQ(r.texturesOn, c.texturesOn) << "answer " << c.answer;
        EXPECT_EQ(r.t.traced("clearScreen").size(), c.cleared ? 1u : 0u) << "answer " << c.answer;
        EXPECT_EQ(test::rowTrimmed(r.t.console.state(), 2), c.cleared ? "" : "Texturing Interrupted!") << "answer " << c.answer;
        std::string promptRow = c.cleared ? "" : "Texturing Off (y/n): " + c.answer;
        // Trailing spaces go, to match the trimmed screen row. On an empty string the search gives
        // npos, which wraps to 0 when 1 is added, so nothing is erased.
        promptRow.erase(promptRow.find_last_not_of(' ') + 1);
        EXPECT_EQ(test::rowTrimmed(r.t.console.state(), 3), promptRow) << "answer " << c.answer;
        EXPECT_EQ(r.scene.textureDrawn(1), 1.0f) << "answer " << c.answer;
        EXPECT_EQ(r.t.backend.pendingKeys(), 10u) << "the draw does not resume";
    }
}

TEST(TexturedFace, BreakingOffMidwayKeepsWhatIsDrawn)
{
    RenderRun r;
    r.t.backend.play("{wait 60}bn\n"); // all of row 0 and ten steps of row 1
    r.render();
    // Row 0 is complete with 146 lines. Ten steps of row 1 add two bare segments and eight groups
    // of three, 26 lines.
    EXPECT_EQ(r.t.traced("drawLine").size(), linesPerRow + 2 + 8 * 3);
    EXPECT_EQ(r.scene.textureDrawn(1), 1.0f);
}

TEST(TexturedFace, OtherKeysAreUsedUpWithoutEffect)
{
    RenderRun r;
    // Four keys and 100 + 2,396 empty polls make exactly 2,500, so the x queued after them must be
    // left over.
    r.t.backend.play("B{wait 100}4q").typeKey(Key::withScanCode(0x4B)).play(waitItem(2400 - 4));
    r.t.backend.play("x");
    r.render();
    EXPECT_EQ(r.t.traced("drawLine").size(), 7300u);
    EXPECT_EQ(r.t.backend.pendingKeys(), 1u) << "2,500 polls, one key or none each";
    EXPECT_EQ(r.t.console.state().keyQueue.size(), 0u);
}

TEST(TexturedFace, LinesWithAnEndOffTheSixteenBitRangeAreLeftOut)
{
    RenderRun r;
    // Row 0 starts at (1, 700, 1) and ends at Y = 18,200: its far steps
    // project below screen y 32,767 and are not drawn; the run goes on.
    r.scene.pointY.set(1, 4, 18200);
    r.t.backend.play("{wait 2500}");
    r.render();
    const Lines lines = r.t.traced("drawLine");
    EXPECT_LT(lines.size(), 7300u);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines[0].starts_with("drawLine 94 149 ")) << lines[0];
    EXPECT_EQ(r.scene.textureDrawn(1), 1.0f);

    RenderRun far;
    // Screen x is ((2 * 12000 / 10 - 100) * 18000 / 10 + 10000) / 125 + 70 = 33,270, above 32,767,
    // for every point of the face. No line is drawn, yet the object is still flagged as drawn.
    for (int slot = 1; slot <= 4; ++slot) {
        far.scene.pointX.set(1, slot, 12000); // screen x 33,270
        far.scene.pointY.set(1, slot, 18000);
    }
    far.t.backend.play("{wait 2500}");
    far.render();
    EXPECT_EQ(far.t.traced("drawLine").size(), 0u);
    EXPECT_EQ(far.scene.textureDrawn(1), 1.0f);
}

// Both the object and slots 11 to 14 lie outside the scene's tables. The corners read as the
// origin, which projects to (150, 100), so the full number of lines is still drawn.
TEST(TexturedFace, AFacePastTheTablesReadsZeros)
{
    RenderRun r;
    r.t.backend.play("{wait 2500}");
    EXPECT_NO_THROW(renderTexturedFace(r.t.console, r.scene, 3, 11, r.texturesOn)); // object 3 = objectCount + 1
    EXPECT_EQ(r.t.traced("drawLine").size(), 7300u);
}

} // namespace
} // namespace vev
