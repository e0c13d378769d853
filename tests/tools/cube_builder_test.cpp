/*
 * Drives buildCube with typed keys and checks the screen, the points, colours and count of the
 * chosen object, and the two indexes handed back. A CubeRun keeps one console and one scene
 * together, so what a first dialogue leaves behind is still there for a second. Its build() queues
 * keys and then runs the dialogue, so the queued keys must carry the dialogue to its end. Running
 * out of keys raises RunEnded, and the seven-slot case calls buildCube directly to expect exactly
 * that.
 */
#include "tools/cube_builder.h"

#include <array>

#include <gtest/gtest.h>

#include "test_console.h"

namespace vev {
namespace {

using test::TestConsole;
using test::rowTrimmed;

// Equality is exact, float by float. That is enough here because the figure's coordinates are
// whole numbers that a float holds without rounding.
struct Point {
    float x, y, z;
    bool operator==(const Point&) const = default;
};

// Lets a failed EXPECT_EQ print the coordinates instead of the raw bytes of a Point.
std::ostream& operator<<(std::ostream& out, const Point& p) { return out << "(" << p.x << ", " << p.y << ", " << p.z << ")"; }

// The figure by slot, 1 to 8.
constexpr std::array<Point, 8> figure{{
    {1, 200, 1}, {1, 700, 1}, {900, 200, 1}, {900, 700, 1},
    {1, 200, 1}, {900, 200, 1}, {1, 700, 1}, {900, 700, 1},
}};

Point pointAt(const Scene& scene, int object, int slot)
{
    return {scene.pointX(object, slot), scene.pointY(object, slot), scene.pointZ(object, slot)};
}

struct CubeRun {
    CubeRun(int16_t objects, int16_t lines) : scene(createScene(objects, lines)) {}
    // Keys are added behind any still queued, so a test may type the earlier part itself. A
    // dialogue that wants more keys than it gets throws, which is reported here as a failure and
    // does not end the test.
    void build(std::string_view typed)
    {
        t.backend.type(typed);
        EXPECT_NO_THROW(buildCube(t.console, scene, objectIndex, pointIndex)) << "the dialogue did not return";
    }
    TestConsole t;
    Scene scene;
    // Both indexes start at a value no test expects back, so an index that buildCube leaves
    // unwritten shows.
    int16_t objectIndex = -99;
    int16_t pointIndex = -99;
};

TEST(CubeBuilder, WritesTheFigureCountAndColoursByAnswer)
{
    // A fresh object has a count of 1. Answer "n" adds 9 to give 10, and "y" adds 5 to give 6. The
    // match is on the exact lower-case letter: "Y", "yes", "N" and an empty answer write all eight
    // points but add nothing. Colours go into slots 1 to count - 1, so a count of 10 colours 1 to
    // 9, yet a count of 1 still colours slot 1.
    struct {
        std::string answer;
        int slotsWritten;
        float pointCount;
        int lastColoured;
    } cases[] = {
        {"n", 8, 10, 9}, {"y", 4, 6, 5}, {"Y", 8, 1, 1}, {"yes", 8, 1, 1}, {"N", 8, 1, 1}, {"", 8, 1, 1},
    };
    for (const auto& c : cases) {
        CubeRun r(3, 10);
        r.build("1\n" + c.answer + "\n");
        const std::string label = "answer '" + c.answer + "'";
        for (int slot = 1; slot <= 10; ++slot) {
            const Point expected = slot <= c.slotsWritten ? figure[static_cast<size_t>(slot - 1)] : Point{0, 0, 0};
            EXPECT_EQ(pointAt(r.scene, 1, slot), expected) << label << " slot " << slot;
            EXPECT_EQ(r.scene.lineColour(1, slot), slot <= c.lastColoured ? 100.0f : 0.0f) << label << " slot " << slot;
        }
        EXPECT_EQ(pointAt(r.scene, 1, 0), (Point{0, 0, 0})) << label;
        EXPECT_EQ(r.scene.lineColour(1, 0), 0.0f) << label;
        EXPECT_EQ(r.scene.pointCount(1), c.pointCount) << label;
        // The index ends one past the last coloured slot, as a finished loop counter does: 10 for
        // "n", 6 for "y", 2 for the other answers.
        EXPECT_EQ(r.pointIndex, c.lastColoured + 1) << label;
        EXPECT_EQ(r.objectIndex, 1) << label;
        // Object 4 is objectCount + 1, a row past the last object that can be chosen.
        for (int object : {0, 2, 3, 4})
            EXPECT_EQ(pointAt(r.scene, object, 1), (Point{0, 0, 0})) << label << " object " << object;
    }
}

TEST(CubeBuilder, BuildingTwiceRaisesTheCountAgain)
{
    // The count is added to, not set: 1 + 9 + 9 = 19. The second build therefore colours slots 1
    // to 18, although the figure fills only the first eight.
    CubeRun r(3, 20);
    r.build("2\nn\n");
    r.build("2\nn\n");
    EXPECT_EQ(r.scene.pointCount(2), 19.0f);
    for (int slot = 1; slot <= 18; ++slot) EXPECT_EQ(r.scene.lineColour(2, slot), 100.0f) << "slot " << slot;
    EXPECT_EQ(r.scene.lineColour(2, 19), 0.0f);
    EXPECT_EQ(r.pointIndex, 19);
}

TEST(CubeBuilder, ColoursPastTheTableAreDropped)
{
    CubeRun r(1, 8);
    // Set before the build, so that 30 + 9 = 39 takes the colouring up to slot 38. With lineCount
    // 8 the last slot in the table is 9; the writes beyond it must neither throw nor stop the
    // count and the index from reaching 39.
    r.scene.pointCount.set(1, 30);
    r.build("1\nn\n");
    EXPECT_EQ(r.scene.pointCount(1), 39.0f);
    EXPECT_EQ(r.scene.lineColour(1, 9), 100.0f);
    EXPECT_EQ(r.pointIndex, 39);
}

TEST(CubeBuilder, ShowsTheBoxWithThePromptInside)
{
    CubeRun r(3, 10);
    r.build("1\ny\n");
    EXPECT_EQ(rowTrimmed(r.t.console.state(), 1), "+==================================+");
    EXPECT_EQ(rowTrimmed(r.t.console.state(), 2), "| Object to create Cube At:1       |");
    EXPECT_EQ(rowTrimmed(r.t.console.state(), 3), "+==================================+");
    EXPECT_EQ(rowTrimmed(r.t.console.state(), 5), "Object for texturing (y/n) : y");
}

TEST(CubeBuilder, RefusesObjectsThatDoNotExist)
{
    // The message is written over the prompt; a longer typed number shows past it.
    const std::pair<const char*, const char*> cases[] = {
        {"4", "| ERROR : Object does not exist    |"},
        {"-1", "| ERROR : Object does not exist    |"},
        {"200", "| ERROR : Object does not exist    |"},
        {"-32768", "| ERROR : Object does not exist68  |"},
    };
    for (const auto& [object, row2] : cases) {
        CubeRun r(3, 10);
        // The space after Enter is the one key that the refusal waits for.
        r.build(std::string(object) + "\n ");
        // The typed number starts in column 28 and the message text ends in column 31, so the
        // fifth and sixth characters of "-32768" stay visible as "68".
        EXPECT_EQ(rowTrimmed(r.t.console.state(), 2), row2) << object;
        EXPECT_EQ(rowTrimmed(r.t.console.state(), 5), "Arrays must be Redimmed...") << object;
        EXPECT_EQ(rowTrimmed(r.t.console.state(), 6), "") << object;
        EXPECT_EQ(r.t.backend.pendingKeys(), 0u) << object << ": returns after one key";
        for (int o = 0; o <= 4; ++o) {
            // Objects 0 to 3 keep the starting count of 1; row 4 names no object and holds 0.
            EXPECT_EQ(r.scene.pointCount(o), o <= 3 ? 1.0f : 0.0f) << object;
            EXPECT_EQ(r.scene.pointX(o, 3), 0.0f) << object;
        }
    }
}

TEST(CubeBuilder, TooFewSlotsAsksAgainUntilAMissingObjectLeaves)
{
    // Object 1 exists but five slots cannot hold eight points, so the dialogue gives its message,
    // takes a key and asks again. Object 4 is then refused, and that refusal, after its own key,
    // ends the dialogue. The first message is still on row 5, so the second lands on row 6.
    CubeRun r(3, 5);
    r.t.backend.type("1\n ");
    r.t.backend.type("4\n");
    r.build(" ");
    EXPECT_EQ(rowTrimmed(r.t.console.state(), 2), "| ERROR : Object does not exist    |");
    EXPECT_EQ(rowTrimmed(r.t.console.state(), 5), "Arrays must be Redimmed...");
    EXPECT_EQ(rowTrimmed(r.t.console.state(), 6), "Arrays must be Redimmed...");
    EXPECT_EQ(r.t.backend.pendingKeys(), 0u);
    EXPECT_EQ(r.scene.pointCount(1), 1.0f);
    EXPECT_EQ(r.scene.pointX(1, 3), 0.0f);
}

TEST(CubeBuilder, TooFewSlotsShowsTheMessageThenTheBoxAgain)
{
    // Seven is the largest lineCount that is turned down; eight is accepted in the next test. No
    // key follows the number, so the screen is caught while the message waits.
    CubeRun r(3, 7);
    r.t.backend.type("1\n");
    EXPECT_THROW(buildCube(r.t.console, r.scene, r.objectIndex, r.pointIndex), RunEnded) << "waits for the key";
    EXPECT_EQ(rowTrimmed(r.t.console.state(), 2), "| Object to create Cube At:1       |");
    EXPECT_EQ(rowTrimmed(r.t.console.state(), 5), "Arrays must be Redimmed...");
}

TEST(CubeBuilder, EightSlotsOrMoreHoldTheFigure)
{
    for (int16_t lineCount : {8, 9}) {
        // Objects 0 and 3 are the two ends of the accepted range for objectCount 3.
        for (const char* object : {"0", "3"}) {
            CubeRun r(3, lineCount);
            r.build(std::string(object) + "\nn\n");
            const int o = std::stoi(object);
            EXPECT_EQ(pointAt(r.scene, o, 8), figure[7]) << "lineCount " << lineCount << " object " << object;
            // With lineCount 8, slot 9 is lineCount + 1, which the table still holds, so the last
            // colour of an "n" figure is kept.
            EXPECT_EQ(r.scene.lineColour(o, 9), 100.0f) << "lineCount " << lineCount << " object " << object;
            EXPECT_EQ(r.scene.pointCount(o), 10.0f);
            EXPECT_EQ(rowTrimmed(r.t.console.state(), 6), "") << "no message";
        }
    }
}

} // namespace
} // namespace vev
