/*
 * Drives runDisplay with a scripted keyboard and checks the exact console trace, the settings and
 * the scene it leaves behind. A test fills in the scene and settings of a DisplayRun, queues keys
 * on its backend, calls run() and then reads the results. Each script opens with a space for the
 * wait after the instructions, and the run has to end on "q" or "m". Keys are placed by counting
 * keyboard polls: a loop step polls once before it draws, and drawing a textured face polls 2,500
 * times more, so most wait counts are sums of these two.
 */
#include "viewer/display.h"

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "paced_console.h"
#include "texture/texture_setup.h"
#include "tools/cube_builder.h"

namespace vev {
namespace {

using test::PacedConsole;
using Lines = std::vector<std::string>;

// In the trace a drawLine reads x1 y1 x2 y2 colour. The two lines cross at (150, 100), which is
// also where the origin projects, so segments between unset points show up as "150 100 150 100".
const std::string crosshairX = "drawLine 1 100 300 100 100";
const std::string crosshairY = "drawLine 150 1 150 200 100";

// The first argument is the number of the last object, not a count: createScene(1, 4) gives
// objects 0 and 1, and the display can make objectCount + 1 active as well.
struct DisplayRun {
    DisplayRun(int16_t objects, int16_t lines) : scene(createScene(objects, lines)) {}

    // Runs the display; the script must end it with "q" or "m".
    void run()
    {
        // A script that runs dry makes the backend throw RunEnded, at once on a blocking read and
        // after 100,000 further polls otherwise. Catching it here turns a display that misses its
        // exit key into a failed test instead of an endless loop, and the checks after run() still
        // execute.
        EXPECT_NO_THROW(runDisplay(t.console, scene, settings, objectIndex, pointIndex)) << "the display did not leave";
    }
    // Builds the rectangle figure through its own dialogue.
    void buildCubeIn(int16_t object, const std::string& answer)
    {
        // The dialogue gets a console of its own, so that its output and keyboard reads do not
        // appear in the trace and read count of `t`, which the tests compare exactly. Only the
        // scene and the two indices carry over.
        PacedConsole builder;
        builder.backend.type(std::to_string(object) + "\n" + answer + "\n");
        buildCube(builder.console, scene, objectIndex, pointIndex);
    }
    // The drawLine calls other than the crosshair's.
    Lines drawnLines() const
    {
        Lines lines = t.traced("drawLine");
        // Whole lines are compared, so a crosshair line in another colour or one pixel shorter
        // would stay in the result and fail the test.
        std::erase_if(lines, [](const std::string& l) { return l == crosshairX || l == crosshairY; });
        return lines;
    }
    // The trace lines after the first line equal to `marker`, up to the next
    // line that starts with `until`.
    Lines between(const std::string& marker, const std::string& until) const
    {
        const Lines lines = t.traceLines();
        auto from = std::find(lines.begin(), lines.end(), marker);
        EXPECT_NE(from, lines.end()) << "no trace line " << marker;
        // EXPECT_NE records the failure but does not return, and without this exit from + 1 would
        // step past the end.
        if (from == lines.end()) return {};
        // When no later line matches, `to` is the end, so a prefix that occurs nowhere, such as
        // "never", returns the whole rest of the trace.
        auto to = std::find_if(from + 1, lines.end(), [&](const std::string& l) { return l.starts_with(until); });
        return Lines(from + 1, to);
    }

    PacedConsole t;
    Scene scene;
    Settings settings;
    // Both indices are shared by the builder and the display, so whatever buildCube leaves in them
    // is what runDisplay starts with.
    int16_t objectIndex = 0;
    int16_t pointIndex = 0;
};

TEST(DisplayEntry, ShowsTheInstructionsWaitsForAKeyAndSwitchesToGraphics)
{
    DisplayRun d(1, 4);
    // Starts from 0 so that the 1 expected at the end can only come from the run itself.
    d.settings.activeObject = 0;
    d.t.backend.play(" q");
    d.run();
    // The space is taken by waitKey and "q" by the first poll. The crosshair comes before that
    // poll, while the status lines and the segment come after it, so leaving in the first step
    // shows neither.
    const Lines expected = {
        "clearScreen",
        "printText \"+=====================================+\"",
        "printText \"|  INSTRUCTIONS                       |\"",
        "printText \"|-------------------------------------|\"",
        "printText \"|  2 - Active object backwards        |\"",
        "printText \"|  8 - Active object forwards         |\"",
        "printText \"|  4 - Active object left             |\"",
        "printText \"|  6 - Active object right            |\"",
        "printText \"|  A - Scroll through active objects  |\"",
        "printText \"|  X - Increase Acceleration Factor   |\"",
        "printText \"|  Z - Decrease Acceleration Factor   |\"",
        "printText \"|  B - Break Texturing                |\"",
        "printText \"|  Q - Quit                           |\"",
        "printText \"|  M - Return to Main Menu            |\"",
        "printText \"+=====================================+\"",
        "waitKey",
        "setMode graphics",
        "clearScreen",
        crosshairX,
        crosshairY,
        "pollKey \"q\"",
    };
    EXPECT_EQ(d.t.traceLines(), expected);
    EXPECT_EQ(d.t.console.state().mode, Mode::GraphicsMode);
    EXPECT_EQ(d.settings.activeObject, 1);
}

TEST(DisplayStep, RunsCrosshairKeyStatusAndSegmentInOrder)
{
    DisplayRun d(0, 4);
    // The first step finds no key and runs to its end; the second draws the crosshair and leaves
    // on "q". A poll without a key writes no trace line, which is why none stands between the
    // first crosshair and the status.
    d.t.backend.play(" {wait 1}q");
    d.run();
    const Lines expected = {
        "clearScreen",
        crosshairX,
        crosshairY,
        "setCursor 1 1",
        "printText \"Active Object : \"",
        "setCursor 1 17",
        "printNumber \" 1 \"",
        "setCursor 2 1",
        "printText \"Accel Factor  : \"",
        "setCursor 2 17",
        "printNumber \" 4 \"",
        "drawLine 150 100 150 100 0", // a fresh object: one pixel on the crosshair's centre
        crosshairX,
        crosshairY,
        "pollKey \"q\"",
    };
    EXPECT_EQ(d.between("setMode graphics", "never"), expected);
    // The label fills columns 1 to 16 and the number is printed from column 17 with its own
    // leading blank, hence two blanks before the digit.
    EXPECT_EQ(test::rowTrimmed(d.t.console.state(), 1), "Active Object :  1");
    EXPECT_EQ(test::rowTrimmed(d.t.console.state(), 2), "Accel Factor  :  4");
    EXPECT_EQ(d.t.console.state().pixel(150, 100), 100) << "the crosshair paints the centre over again";
}

// The rectangle's corners project to (134, 104), (94, 149), (163, 104) and
// (195, 149); slot 9 and 10 of a fresh object lie at the origin.
TEST(DisplayCube, DrawsTheSidesOfTheRectangleInColour100)
{
    // A segment joins a slot to the next one, and drawStep is the distance between the starting
    // slots. Step 2 starts at 1, 3, 5, 7 and 9, which gives the four sides and a point; step 1
    // starts at 1 to 9 and also joins the end of each side to the start of the next, for example
    // slot 2 (94, 149) to slot 3 (163, 104).
    struct {
        int16_t drawStep;
        int steps; // of object 1 in one pass
        Lines lines;
    } cases[] = {
        {2, 5,
         {"drawLine 134 104 94 149 100", "drawLine 163 104 195 149 100", "drawLine 134 104 163 104 100",
          "drawLine 94 149 195 149 100", "drawLine 150 100 150 100 100"}},
        {1, 9,
         {"drawLine 134 104 94 149 100", "drawLine 94 149 163 104 100", "drawLine 163 104 195 149 100",
          "drawLine 195 149 134 104 100", "drawLine 134 104 163 104 100", "drawLine 163 104 94 149 100",
          "drawLine 94 149 195 149 100", "drawLine 195 149 150 100 100", "drawLine 150 100 150 100 100"}},
    };
    for (const auto& c : cases) {
        DisplayRun d(1, 10);
        d.buildCubeIn(1, "n");
        d.settings.drawStep = c.drawStep;
        // With drawStep 2 this is 1 + 5 = 6 empty polls, and "q" is read at the seventh, before
        // the second pass has drawn a segment.
        d.t.backend.play(" " + waitItem(1 + c.steps) + "q"); // one pass: object 0, then object 1
        d.run();
        Lines expected = {"drawLine 150 100 150 100 0"}; // object 0
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(d.drawnLines(), expected) << "drawStep " << c.drawStep;
        // The four corners, then one pixel inside the lower side and one inside the upper side.
        for (auto [x, y] : {std::pair{94, 149}, {195, 149}, {134, 104}, {163, 104}, {120, 149}, {140, 104}})
            EXPECT_EQ(d.t.console.state().pixel(x, y), 100) << "pixel (" << x << ", " << y << ") drawStep " << c.drawStep;
    }
}

// The state expected after a single key. The run starts with accelFactor 4 and activeObject 1, so
// a row with 4, 1 and three zeros stands for a key that must change nothing.
struct KeyCase {
    Key key;
    int16_t accelFactor, activeObject;
    float dx, dy, dz; // change of object 1's points
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// KeyCase; without it a failure would show the parameter as raw bytes.
void PrintTo(const KeyCase& c, std::ostream* out) { *out << "key " << c.key; }

class DisplayKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(DisplayKeyTest, ActsOnlyOnTheLowerCaseKeysOfTheTable)
{
    const KeyCase& c = GetParam();
    DisplayRun d(2, 8);
    d.t.backend.play(" ").typeKey(c.key).play("q");
    d.run();
    // Nothing left in the queue means that the closing "q" was read, so the key under test, "Q"
    // and "M" included, did not end the run itself.
    EXPECT_EQ(d.t.backend.pendingKeys(), 0u) << "the loop left before \"q\"";
    EXPECT_EQ(d.settings.accelFactor, c.accelFactor);
    EXPECT_EQ(d.settings.activeObject, c.activeObject);
    // A move shifts slots 0 to lineCount, here 0 to 8; slot 9 has to stay at the origin.
    for (int slot = 0; slot <= 8; ++slot) {
        EXPECT_EQ(d.scene.pointX(1, slot), c.dx) << "slot " << slot;
        EXPECT_EQ(d.scene.pointY(1, slot), c.dy) << "slot " << slot;
        EXPECT_EQ(d.scene.pointZ(1, slot), c.dz) << "slot " << slot;
    }
    // A row shifts at most one axis, so the sum cannot hide a shift by cancelling it.
    EXPECT_EQ(d.scene.pointX(1, 9) + d.scene.pointY(1, 9) + d.scene.pointZ(1, 9), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(KeyTable, DisplayKeyTest,
                         ::testing::Values(KeyCase{Key('4'), 4, 1, -4, 0, 0}, KeyCase{Key('6'), 4, 1, 4, 0, 0},
                                           KeyCase{Key('2'), 4, 1, 0, -4, 0}, KeyCase{Key('8'), 4, 1, 0, 4, 0},
                                           KeyCase{Key('+'), 4, 1, 0, 0, 4}, KeyCase{Key('-'), 4, 1, 0, 0, -4},
                                           KeyCase{Key('x'), 5, 1, 0, 0, 0}, KeyCase{Key('z'), 3, 1, 0, 0, 0},
                                           KeyCase{Key('a'), 4, 2, 0, 0, 0}, KeyCase{Key('X'), 4, 1, 0, 0, 0},
                                           KeyCase{Key('Z'), 4, 1, 0, 0, 0}, KeyCase{Key('A'), 4, 1, 0, 0, 0},
                                           KeyCase{Key('Q'), 4, 1, 0, 0, 0}, KeyCase{Key('M'), 4, 1, 0, 0, 0},
                                           KeyCase{Key('b'), 4, 1, 0, 0, 0}, KeyCase{Key('5'), 4, 1, 0, 0, 0},
                                           KeyCase{Key::withScanCode(0x4B), 4, 1, 0, 0, 0}));

TEST(DisplayLeave, QAndMReturnAtOnceInGraphicsMode)
{
    for (const char* key : {"q", "m"}) {
        DisplayRun d(1, 4);
        // Three full steps come first, so that the key is met in the middle of the run. The "x"
        // behind it is bait: it has to stay unread, and accelFactor has to stay 4.
        d.t.backend.play(" {wait 3}").type(key).play("x");
        d.run();
        EXPECT_EQ(d.t.traceLines().back(), std::string("pollKey \"") + key + "\"") << key << ": nothing after the key";
        EXPECT_EQ(d.t.backend.pendingKeys(), 1u) << key;
        EXPECT_EQ(d.settings.accelFactor, 4) << key;
        EXPECT_EQ(d.t.console.state().mode, Mode::GraphicsMode) << key;
    }
}

TEST(DisplaySettings, MovementStepBelowZeroBecomesOneAndWraps)
{
    // The value is corrected in every completed step, not just after "x" or "z": -7 becomes 1
    // although "Q" does nothing. Zero is allowed, so five "z" from 4 go 3, 2, 1, 0 and then -1,
    // which becomes 1. 32767 plus 1 wraps to a negative 16-bit number and also ends as 1.
    struct {
        int16_t start;
        const char* keys;
        int16_t expected;
        const char* statusLine;
    } cases[] = {
        {0, "Q", 0, "Accel Factor  :  0"},       {0, "z", 1, "Accel Factor  :  1"},
        {1, "z", 0, "Accel Factor  :  0"},       {4, "zzzzz", 1, "Accel Factor  :  1"},
        {32767, "x", 1, "Accel Factor  :  1"},   {-7, "Q", 1, "Accel Factor  :  1"},
        {32766, "x", 32767, "Accel Factor  :  32767"},
    };
    for (const auto& c : cases) {
        DisplayRun d(0, 4);
        d.settings.accelFactor = c.start;
        d.t.backend.play(" ").type(c.keys).play("q");
        d.run();
        EXPECT_EQ(d.settings.accelFactor, c.expected) << c.start << " " << c.keys;
        EXPECT_EQ(test::rowTrimmed(d.t.console.state(), 2), c.statusLine) << c.start << " " << c.keys;
    }
}

TEST(DisplaySettings, ActiveObjectRunsToObjectCountPlusOneThenZero)
{
    // With objectCount 2 and a start at 1, the presses give 2, 3, 0 and 1; the 3 is objectCount +
    // 1, a number the cycle includes on purpose of the rule tested here.
    const int16_t expected[] = {2, 3, 0, 1};
    for (int presses = 1; presses <= 4; ++presses) {
        DisplayRun d(2, 4);
        d.t.backend.play(" ").type(std::string(static_cast<size_t>(presses), 'a')).play("q");
        d.run();
        EXPECT_EQ(d.settings.activeObject, expected[presses - 1]) << presses << " presses";
    }
}

TEST(DisplayClipping, StopsTheObjectAtItsFirstSegmentBelowRow201)
{
    // Object 0: slots 1, 2, 4, 5 at the origin; slot 3 at (0, Y, 0), which
    // projects to (69, 202) for Y 1010, (70, 201) for Y 1005.
    struct {
        // With clipping on, the segment from slot 2 to slot 3 ends the object's pass once it
        // reaches row 202, so the later segment from slot 4 to 5 is missing too, although it lies
        // on the screen. Row 201 still passes. With clipping off, an end beyond 16 bits costs just
        // the two segments that touch slot 3.
        float y;
        int16_t clippingOn;
        Lines lines;
    } cases[] = {
        {1010, 1, {"drawLine 150 100 150 100 7"}},
        {1005, 1,
         {"drawLine 150 100 150 100 7", "drawLine 150 100 70 201 7", "drawLine 70 201 150 100 7",
          "drawLine 150 100 150 100 7"}},
        {1010, 0,
         {"drawLine 150 100 150 100 7", "drawLine 150 100 69 202 7", "drawLine 69 202 150 100 7",
          "drawLine 150 100 150 100 7"}},
        {18200, 1, {"drawLine 150 100 150 100 7"}},                                // y off the 16-bit range
        {18200, 0, {"drawLine 150 100 150 100 7", "drawLine 150 100 150 100 7"}}, // left out, the run goes on
    };
    for (const auto& c : cases) {
        DisplayRun d(0, 6);
        d.settings.clippingOn = c.clippingOn;
        d.settings.drawStep = 1;
        // Segments start at slots below pointCount, so 5 with drawStep 1 gives four steps, from
        // slots 1 to 4.
        d.scene.pointCount.set(0, 5);
        d.scene.pointY.set(0, 3, c.y);
        for (int slot = 1; slot <= 4; ++slot) d.scene.lineColour.set(0, slot, 7);
        // Clipped segments still use up their steps, so eight polls make two passes in every row.
        // The second pass shows that clipping starts afresh with each pass.
        d.t.backend.play(" {wait 8}q"); // two passes
        d.run();
        Lines twice = c.lines;
        twice.insert(twice.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(d.drawnLines(), twice) << "Y " << c.y << " clipping " << c.clippingOn;
    }
}

TEST(DisplayTextures, TexturesOnDrawsNoWireframe)
{
    DisplayRun d(1, 10);
    // Built with "n", yet texturing being on suppresses its wireframe all the same, so even this
    // object leaves nothing but the crosshair.
    d.buildCubeIn(1, "n");
    d.settings.texturesOn = 1;
    d.t.backend.play(" {wait 12}q");
    d.run();
    EXPECT_EQ(d.drawnLines(), Lines{});
}

TEST(DisplayTextures, MoveKeyWipesTheActiveObjectAndRedrawsTheDrawnOne)
{
    DisplayRun d(2, 8);
    // Both flags start at 1 so that the checks can tell the one that is cleared (object 0, being
    // drawn) from the one left alone (object 1, neither drawn nor active in that step).
    d.scene.textureDrawn.set(0, 1.0f);
    d.scene.textureDrawn.set(1, 1.0f);
    // Step 1 (object 0): "a" makes object 2 active; steps 2 and 3 draw objects
    // 1 and 2; step 4 draws object 0 again and takes the "4".
    d.t.backend.play(" a{wait 2}4q");
    d.run();
    // The wipe and the move fall between the key and the status lines, so this slice holds every
    // line they paint.
    const Lines wipe = d.between("pollKey \"4\"", "setCursor");
    EXPECT_EQ(wipe.size(), 250u) << "the texture erase pass of object 2, and no wireframe erase after it";
    EXPECT_TRUE(std::all_of(wipe.begin(), wipe.end(), [](const std::string& l) { return l.ends_with(" 0"); }));
    EXPECT_EQ(d.scene.pointX(2, 8), -4.0f);
    EXPECT_EQ(d.scene.pointX(0, 8), 0.0f);
    EXPECT_EQ(d.scene.textureDrawn(0), 0.0f) << "the object being drawn";
    EXPECT_EQ(d.scene.textureDrawn(1), 1.0f);
    EXPECT_EQ(d.scene.textureDrawn(2), 1.0f) << "left by the erase pass";
}

// For "-" the face mark of object 1 decides whether its texture is erased; the other move keys do
// not look at it. The texture erase sets object 1's textureDrawn, which makes the move skip its
// wireframe erase, and the flag of object 0 is then cleared. A drawnFlagAfter of 0 therefore shows
// that the texture route was taken.
TEST(DisplayTextures, OnlyTheMinusKeyAsksWhetherTheActiveObjectIsTextured)
{
    struct {
        Key key;
        float faceTextured, textureDrawn;
        size_t wipeLines;     // between the key and the status lines
        float drawnFlagAfter; // textureDrawn of object 0, the object being drawn
    } cases[] = {
        {Key('-'), 1.0f, 0.0f, 250, 0.0f}, // texture erase; the move then skips its wireframe erase
        {Key('-'), 0.0f, 0.0f, 4, 1.0f},   // wireframe erase only (lineCount 8: slots 1, 3, 5, 7)
        {Key('-'), 0.0f, 1.0f, 0, 1.0f},   // no erase at all
        {Key('+'), 0.0f, 0.0f, 250, 0.0f}, // the other move keys wipe textured or not
        {Key('8'), 0.0f, 1.0f, 250, 0.0f},
    };
    for (const auto& c : cases) {
        DisplayRun d(1, 8);
        d.scene.faceTextured.set(1, 1, c.faceTextured);
        d.scene.textureDrawn.set(1, c.textureDrawn);
        d.scene.textureDrawn.set(0, 1.0f);
        d.t.backend.play(" ").typeKey(c.key).play("q");
        d.run();
        const std::string label = c.key.text() + " textured " + std::to_string(c.faceTextured);
        EXPECT_EQ(d.between("pollKey \"" + c.key.text() + "\"", "setCursor").size(), c.wipeLines) << label;
        EXPECT_EQ(d.scene.textureDrawn(0), c.drawnFlagAfter) << label;
    }
}

TEST(DisplayTextures, MinusOnTheObjectPastTheFlagTablesMovesItWithAWireframeErase)
{
    DisplayRun d(1, 8);
    d.t.backend.play(" a-q"); // active 2 = objectCount + 1, which has no flags
    d.run();
    EXPECT_EQ(d.settings.activeObject, 2);
    // Without flags the object counts as untextured and not drawn, so "-" takes the wireframe
    // route: with lineCount 8 that is slots 1, 3, 5 and 7.
    EXPECT_EQ(d.between("pollKey \"-\"", "setCursor").size(), 4u);
    EXPECT_EQ(d.scene.pointZ(2, 0), -4.0f);
}

// Object 1 holds the textured face of the rectangle, the texture the rainbow.
DisplayRun &prepareTexturedCube(DisplayRun& d)
{
    d.buildCubeIn(1, "y");
    // Both the display's check before rendering and the wipe for "-" read this mark, and it has to
    // be exactly 1.0.
    d.scene.faceTextured.set(1, 1, 1.0f);
    fillRainbowTexture(d.scene);
    d.settings.texturesOn = 1;
    return d;
}

TEST(DisplayTextures, DrawsATexturedFaceOnceUntilAMove)
{
    DisplayRun d(1, 10);
    prepareTexturedCube(d);
    // A pass is 4 steps (object 0, then slots 1, 3, 5 of object 1); the face
    // is drawn in step 2, whose renderer polls 2,500 times. Two passes, then q.
    d.t.backend.play(" " + waitItem(8 + 2500) + "q");
    d.run();
    const Lines lines = d.drawnLines();
    // The second pass adds nothing because textureDrawn(1) is set by then. ASSERT is needed since
    // front() below must not run on an empty list.
    ASSERT_EQ(lines.size(), 7300u) << "2,500 segments and 4,800 thickening lines, once";
    EXPECT_EQ(lines.front(), "drawLine 94 149 96 149 0");
    EXPECT_EQ(d.scene.textureDrawn(1), 1.0f);
    // One blocking read for the instructions, eight empty steps and the "q" step, and the
    // renderer's own polls.
    EXPECT_EQ(d.t.backend.reads, 1 + 9 + 2500);
}

TEST(DisplayTextures, TheHookNeedsAllFourConditionsComparedExactly)
{
    struct {
        float pointCount, faceTextured, textureDrawn;
        int16_t texturesOn;
        bool rendered;
    } cases[] = {
        {4.0f, 1.0f, 0.0f, 1, true},   // slot 1 + 2 < 4
        {3.0f, 1.0f, 0.0f, 1, false},  // 3 < 3 fails
        {3.25f, 1.0f, 0.0f, 1, true},  // compared as floats
        {6.0f, 0.5f, 0.0f, 1, false},  // the mark must be exactly 1.0
        {6.0f, 1.0f, 0.5f, 1, false},  // the flag must be exactly 0.0
        {6.0f, 1.0f, 0.0f, 0, false},  // texturing off
    };
    for (const auto& c : cases) {
        DisplayRun d(1, 10);
        prepareTexturedCube(d);
        d.scene.pointCount.set(1, c.pointCount);
        d.scene.faceTextured.set(1, 1, c.faceTextured);
        d.scene.textureDrawn.set(1, c.textureDrawn);
        d.settings.texturesOn = c.texturesOn;
        // In the rendered rows these polls are two steps and one face. In the others they are
        // 2,502 ordinary steps, so the face gets many passes in which it must not appear.
        d.t.backend.play(" " + waitItem(2 + 2500) + "q");
        d.run();
        const Lines lines = d.drawnLines();
        // This is the first segment of the face and occurs once in each rendering, so counting it
        // counts the renderings.
        const auto faces = std::count(lines.begin(), lines.end(), "drawLine 94 149 96 149 0");
        EXPECT_EQ(faces, c.rendered ? 1 : 0) << "pointCount " << c.pointCount << " faceTextured " << c.faceTextured
                                             << " textureDrawn " << c.textureDrawn << " texturesOn " << c.texturesOn;
        EXPECT_EQ(d.scene.textureDrawn(1), c.rendered ? 1.0f : c.textureDrawn);
    }
}

TEST(DisplayTextures, AMoveKeyRedrawsTheFaceInTheSameStep)
{
    DisplayRun d(1, 10);
    prepareTexturedCube(d);
    // Step 2 draws the face; step 3 (object 1, slot 3) takes "6": erase,
    // move, flag cleared, and the renderer runs again from slot 1.
    d.t.backend.play(" " + waitItem(1 + 1 + 2500) + "6{wait 2500}q");
    d.run();
    EXPECT_EQ(d.between("pollKey \"6\"", "setCursor").size(), 500u) << "lineCount 10: the faces at slots 1 and 5";
    // The first drawing, the erase and the second drawing: 15,100 lines. The active object is also
    // the one being drawn here, so the flag that the move clears is the one that allows the second
    // drawing.
    EXPECT_EQ(d.drawnLines().size(), 7300u + 500u + 7300u);
    EXPECT_EQ(d.scene.textureDrawn(1), 1.0f);
    EXPECT_EQ(d.scene.pointX(1, 1), 5.0f);
}

TEST(DisplayTextures, BreakingWithYesDrawsTheWireframeInTheSameStep)
{
    DisplayRun d(1, 10);
    prepareTexturedCube(d);
    // The two waits serve steps 1 and 2, so "b" arrives at the first poll of the renderer, inside
    // the face. The "y" and Enter answer its question, and "q" is left for the next step.
    d.t.backend.play(" {wait 2}by\nq");
    d.run();
    EXPECT_EQ(d.settings.texturesOn, 0);
    const Lines afterAnswer = d.between("readLine \"Texturing Off (y/n): \" -> \"y\"", crosshairX);
    ASSERT_GE(afterAnswer.size(), 2u);
    EXPECT_EQ(afterAnswer[0], "clearScreen");
    EXPECT_EQ(afterAnswer.back(), "drawLine 134 104 94 149 100") << "slots 1-2 of the cube, right after the call";
}

TEST(DisplayTextures, KeysPressedWhileTheFaceIsDrawnAreLost)
{
    DisplayRun d(1, 10);
    prepareTexturedCube(d);
    // 10 waits, the two keys and 2,488 waits add up to the 2,500 polls of the face, so "q" falls
    // to the next step. The "4" would have changed x from 1 to -3, and the "x" accelFactor from 4
    // to 5.
    d.t.backend.play(" " + waitItem(2 + 10) + "4x{wait 2488}q");
    d.run();
    EXPECT_EQ(d.scene.pointX(1, 1), 1.0f);
    EXPECT_EQ(d.settings.accelFactor, 4);
    EXPECT_EQ(d.drawnLines().size(), 7300u);
}

TEST(DisplayFarAway, ObjectsMovedOffTheSixteenBitRangeAreLeftOutAndTheRunGoesOn)
{
    for (const bool textured : {false, true}) {
        DisplayRun d(1, 10);
        if (textured) {
            prepareTexturedCube(d);
        } else {
            d.buildCubeIn(1, "n");
        }
        d.settings.accelFactor = 30000;
        d.settings.clippingOn = 1;
        // Each "8" moves object 1 by 30,000 to where no 16-bit integer holds
        // its screen y. Textured, the first comes in object 1's step after
        // its face is drawn, so its face is wiped and drawn again far away.
        d.t.backend.play(" " + waitItem(2 + 2500) + "8{wait 2500}8{wait 2500}q");
        d.run();
        // The builder puts slot 1 at y 200, and two moves of 30,000 are added to it. The stored
        // coordinate is a float and holds this exactly; it is the projected value that leaves the
        // 16-bit range.
        EXPECT_EQ(d.scene.pointY(1, 1), 60200.0f) << "textured " << textured;
        EXPECT_EQ(d.t.backend.pendingKeys(), 0u) << "textured " << textured;
    }
}

} // namespace
} // namespace vev
