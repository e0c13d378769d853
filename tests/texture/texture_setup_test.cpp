/*
 * Checks the texture dialogue and the two routines it leads to, the rainbow fill and the texture
 * view. Input is queued before the call, because the dialogue reads it as it runs: object number,
 * on/off answer, menu choice, and for the rainbow a view answer and a key. Results are read back
 * from the scene's flags and texture map, the settings, and the console's rows, pixels and trace.
 * Where a test expects no pending keys, it proves that every queued answer was asked for.
 */
#include "texture/texture_setup.h"

#include <gtest/gtest.h>

#include "paced_console.h"

namespace vev {
namespace {

using test::PacedConsole;

// Differs from both values the dialogue writes, 1 for on and 0 for off, so a slot that still holds
// it was not written.
constexpr float untouched = 0.5f;

// Objects 0 to 3 with slots 0 to 12, each flag preset to the marker value. A test must queue its
// input before it calls run().
struct SetupRun {
    SetupRun()
    {
        for (int object = 0; object <= 3; ++object)
            for (int slot = 0; slot <= 12; ++slot) scene.faceTextured.set(object, slot, untouched);
    }
    void run() { EXPECT_NO_THROW(textureSetup(t.console, scene, settings)); }

    PacedConsole t;
    Scene scene = createScene(3, 12);
    Settings settings;
};

struct MarkCase {
    float pointCount;
    int onOff;
    std::vector<int> marked; // slots of object 1 that get the flag
};

// Faces begin at slots 1, 5 and 9, and one is marked if its first slot is not above pointCount: 5
// just reaches the second face, and 9 marks as far as slot 10. Only the answer 2 writes 0; the
// answers 0, 3 and -1 count as on. texturesOn ends as 1 either way.
TEST(TextureSetup, MarksTheFirstTwoSlotsOfEveryFace)
{
    const MarkCase cases[] = {
        {1, 1, {1, 2}}, {6, 1, {1, 2, 5, 6}}, {9, 1, {1, 2, 5, 6, 9, 10}}, {5, 1, {1, 2, 5, 6}},
        {6, 2, {1, 2, 5, 6}}, {1, 0, {1, 2}}, {1, 3, {1, 2}}, {1, -1, {1, 2}},
    };
    for (const auto& c : cases) {
        SetupRun s;
        s.scene.pointCount.set(1, c.pointCount);
        const bool on = c.onOff != 2;
        // The menu waits for a choice only after an on answer, so the closing empty line is typed
        // only then; after a 2 it would stay in the queue and fail the pendingKeys check.
        s.t.backend.type("1\n" + std::to_string(c.onOff) + "\n" + (on ? "\n" : ""));
        s.run();
        const float flag = on ? 1.0f : 0.0f;
        const std::string label = "pointCount " + std::to_string(c.pointCount) + " answer " + std::to_string(c.onOff);
        for (int slot = 0; slot <= 12; ++slot) {
            const bool marked = std::find(c.marked.begin(), c.marked.end(), slot) != c.marked.end();
            EXPECT_EQ(s.scene.faceTextured(1, slot), marked ? flag : untouched) << label << " slot " << slot;
            EXPECT_EQ(s.scene.faceTextured(2, slot), untouched) << label << " object 2 slot " << slot;
        }
        EXPECT_EQ(test::rowTrimmed(s.t.console.state(), 5), " 1 - Texture editor") << label;
        EXPECT_EQ(test::rowTrimmed(s.t.console.state(), 6), on ? " 2 - Generate Rainbow Tex" : "") << label;
        EXPECT_EQ(s.settings.texturesOn, 1) << label;
        EXPECT_EQ(s.t.backend.pendingKeys(), 0u) << label;
    }
}

TEST(TextureSetup, PromptsStandInsideTheBox)
{
    SetupRun s;
    s.t.backend.play("1\n1\n\n");
    s.run();
    EXPECT_EQ(test::rowTrimmed(s.t.console.state(), 1), "+=====================================+");
    EXPECT_EQ(test::rowTrimmed(s.t.console.state(), 2), "| 1-ON 2-OFF Select One:   1          |");
    EXPECT_EQ(test::rowTrimmed(s.t.console.state(), 3), "+=====================================+");
}

TEST(TextureSetup, AnObjectNumberOutsideTheSceneChangesNoFlag)
{
    // The scene's objects run from 0 to 3, so -1 and 4 are the nearest numbers outside it. No menu
    // choice is queued, as none is asked for here.
    for (int object : {-1, 4, 100, -32768}) {
        SetupRun s;
        s.t.backend.type(std::to_string(object) + "\n1\n");
        s.run();
        for (int o = 0; o <= 3; ++o)
            for (int slot = 0; slot <= 12; ++slot)
                ASSERT_EQ(s.scene.faceTextured(o, slot), untouched) << "object " << object;
        EXPECT_EQ(test::rowTrimmed(s.t.console.state(), 6), "") << "no rainbow entry for object " << object;
        EXPECT_EQ(s.settings.texturesOn, 1);
    }
}

TEST(TextureSetup, MarkingStopsAtTheTableEdge)
{
    // The flags end at slot lineCount, whatever pointCount claims. With lineCount 9 the third face
    // gets slot 9 but not 10; with 12 it gets 9 and 10, and a fourth face would start at 13. The
    // counts 1e9 and 40000 also lie beyond the 16-bit range.
    struct {
        int16_t lineCount;
        float pointCount;
        int lastMarked; // the table's last slot that takes a mark
    } cases[] = {{1, 9, 1}, {9, 9, 9}, {12, 1e9f, 10}, {12, 40000, 10}};
    for (const auto& c : cases) {
        PacedConsole t;
        Scene scene = createScene(1, c.lineCount);
        Settings settings;
        scene.pointCount.set(0, c.pointCount);
        t.backend.play("0\n1\n\n");
        EXPECT_NO_THROW(textureSetup(t.console, scene, settings));
        EXPECT_EQ(scene.faceTextured(0, 1), 1.0f) << "lineCount " << c.lineCount;
        EXPECT_EQ(scene.faceTextured(0, c.lastMarked), 1.0f) << "lineCount " << c.lineCount;
        for (int slot = c.lastMarked + 1; slot <= c.lineCount; ++slot)
            EXPECT_EQ(scene.faceTextured(0, slot), 0.0f) << "lineCount " << c.lineCount << " slot " << slot;
    }
}

TEST(TextureSetup, RainbowChoiceFillsTheMapAndShowsItUnlessN)
{
    // Spaces around a bare 2 do not matter, but a quoted " 2" is not taken as the choice. Only a
    // lower-case n on its own skips the view; N, no and an empty answer all show the map.
    struct {
        std::string choice, view;
        bool filled, shown;
    } cases[] = {
        {"2", "n", true, false}, {"2", "", true, true},    {"2", "N", true, true},  {"2", "no", true, true},
        {"2", "y", true, true},  {" 2", "n", true, false}, {"2 ", "n", true, false}, {"\" 2\"", "", false, false},
        {"3", "", false, false}, {"", "", false, false},   {"21", "", false, false}, {"n", "", false, false},
    };
    for (const auto& c : cases) {
        SetupRun s;
        const bool asksView = c.filled;
        // The view holds the picture until a key comes, so a space is added just for the cases
        // that show it.
        s.t.backend.type("1\n1\n" + c.choice + "\n" + (asksView ? c.view + "\n" : "") + (c.shown ? " " : ""));
        s.run();
        const std::string label = "choice '" + c.choice + "' view '" + c.view + "'";
        EXPECT_EQ(s.scene.textureMap(49, 49), c.filled ? 98.0f : 0.0f) << label;
        EXPECT_EQ(s.t.traced("drawLine").size(), c.shown ? 2500u : 0u) << label;
        EXPECT_EQ(s.t.console.state().mode, c.shown ? Mode::GraphicsMode : Mode::TextMode) << label;
        EXPECT_EQ(s.settings.texturesOn, 1) << label;
        EXPECT_EQ(s.t.backend.pendingKeys(), 0u) << label;
    }
}

TEST(TextureSetup, EditorChoiceShowsTheColourStripUntilLowerCaseQ)
{
    SetupRun s;
    // Q, five empty polls and x must all leave the strip up; only the final q ends it.
    s.t.backend.play("1\n1\n1\nQ{wait 5}xq");
    s.run();
    EXPECT_EQ(s.t.backend.pendingKeys(), 0u);
    EXPECT_EQ(s.t.console.state().mode, Mode::GraphicsMode);
    const Console& console = s.t.console;
    for (int y : {0, 15, 30}) {
        EXPECT_EQ(console.state().pixel(0, y), 0) << "column 0 stays black";
        for (int x : {1, 100, 255}) EXPECT_EQ(console.state().pixel(x, y), x) << "(" << x << ", " << y << ")";
        EXPECT_EQ(console.state().pixel(256, y), 0) << "colour 256 is 0";
        EXPECT_EQ(console.state().pixel(300, y), 44) << "colour 300 is 44";
        EXPECT_EQ(console.state().pixel(319, y), 63);
    }
    EXPECT_EQ(test::countPixels(console.state(), 0), 320 * 200 - 318 * 31) << "31 rows, columns 1-319 but 256";
    EXPECT_EQ(s.scene.textureMap(10, 10), 0.0f) << "the map is unchanged";
    EXPECT_EQ(s.settings.texturesOn, 1);
}

TEST(Rainbow, EachTexelIsTheSumOfItsIndicesAndIndex50IsNotWritten)
{
    Scene scene = createScene(0, 1);
    // The marks go in before the fill, so a write to row or column 50 would replace a -1.
    for (int i = 0; i <= 50; ++i) {
        scene.textureMap.set(50, i, -1.0f);
        scene.textureMap.set(i, 50, -1.0f);
    }
    fillRainbowTexture(scene);
    for (int p = 0; p < 50; ++p)
        for (int q = 0; q < 50; ++q) ASSERT_EQ(scene.textureMap(p, q), static_cast<float>(p + q)) << p << ", " << q;
    EXPECT_EQ(scene.textureMap(49, 49), 98.0f);
    for (int i = 0; i <= 50; ++i) {
        EXPECT_EQ(scene.textureMap(50, i), -1.0f) << i;
        EXPECT_EQ(scene.textureMap(i, 50), -1.0f) << i;
    }
}

TEST(ViewTexture, EachTexelIsAStrokeEndingInItsOwnPixel)
{
    PacedConsole t;
    Scene scene = createScene(0, 1);
    fillRainbowTexture(scene);
    std::vector<uint8_t> shown;
    // The view clears the screen once its key has come, so the picture is copied at the moment of
    // the read.
    t.backend.onRead = [&](const Console& console, bool) {
        shown.assign(console.state().pixels.data(), console.state().pixels.data() + screenWidth * screenHeight);
    };
    t.backend.play(" ");
    viewTexture(t.console, scene);
    const auto pixel = [&](int x, int y) { return shown.at(static_cast<size_t>(y * screenWidth + x)); };
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(pixel(0, 0), 0);
    EXPECT_EQ(pixel(49, 49), 98);
    EXPECT_EQ(pixel(10, 20), 30);
    // A stroke also covers the pixel one to the right and one below its own. Inside the map the
    // next texel on the diagonal paints over that, so (10, 20) shows 30 and not the 28 of texel
    // (9, 19); past the last column or row it stays visible.
    EXPECT_EQ(pixel(50, 10), 58) << "texel (49, 9)";
    EXPECT_EQ(pixel(10, 50), 58) << "texel (9, 49)";
    EXPECT_EQ(pixel(51, 10), 0);
    EXPECT_EQ(t.console.state().mode, Mode::GraphicsMode);
    EXPECT_EQ(test::countPixels(t.console.state(), 0), 320 * 200) << "cleared after the key";

    // The first index is the horizontal position: a texture that is not the
    // same along both diagonals shows which way round it is read.
    PacedConsole u;
    scene.textureMap.set(10, 20, 7);
    scene.textureMap.set(20, 10, 9);
    // The copied callback still refers to the same buffer, so pixel() reads the second console's
    // picture from here on.
    u.backend.onRead = t.backend.onRead;
    u.backend.play(" ");
    viewTexture(u.console, scene);
    EXPECT_EQ(pixel(10, 20), 7) << "texel (10, 20) at x 10, y 20";
    EXPECT_EQ(pixel(20, 10), 9) << "texel (20, 10) at x 20, y 10";
}

} // namespace
} // namespace vev
