// Whole runs through the program's entry: start-up with 3 objects of 10
// slots, menu choice 9, then the editor's keys.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "editor_bench.h"
#include "shell/shell.h"
#include "test_console.h"

namespace vev {
namespace {

using test::circlePixels;
using test::crossPixels;
using test::expectPixels;
using test::expectRowText;

constexpr std::string_view toEditor = "3\n10\n9\n";

// Ends the run where the script is used up: at a blocking read as the
// scripted keyboard does, and inside the editor's loop, which never blocks,
// after many passes over the three objects that find no key. Keeps a copy of
// the console as it was then, before the end of the run switches the screen
// back.
struct ProgramRun {
    explicit ProgramRun(std::string_view keys, std::string_view start = toEditor)
    {
        backend.pollsPastScript = 300;
        backend.atEnd = [this](const Console& ended, bool blocking) {
            final = ended.state();
            endedBlocking = blocking;
        };
        backend.type(start);
        backend.type(keys);
        status = runProgram(console);
    }
    // The screen where the script ran out.
    const ConsoleState& screen() const { return *final; }

    test::ScriptedBackend backend;
    Console console{backend};
    int status = -1;
    std::optional<ConsoleState> final;
    bool endedBlocking = false;
};

std::string attributeRow(std::string_view boxAttribute, int boxWidth, int columns)
{
    std::string row;
    for (int column = 1; column <= columns; ++column) row += column <= boxWidth ? boxAttribute : "07";
    return row;
}

TEST(PointEditorRun, BannerIsRedOnBlueAndWaitsForAKey)
{
    const ProgramRun run("");
    ASSERT_TRUE(run.final);
    EXPECT_TRUE(run.endedBlocking);
    const ConsoleState& screen = run.screen();
    const char* banner[] = {"+================================+", "| Welcome to Vozuz...            |",
                            "|  A Component of the Vev Suite  |", "+================================+"};
    for (int row = 1; row <= 25; ++row) {
        const bool inBanner = row >= 5 && row <= 8;
        expectRowText(screen, row, inBanner ? banner[row - 5] : "");
        EXPECT_EQ(test::rowAttributes(screen, row), attributeRow("14", inBanner ? 34 : 0, 80)) << "row " << row;
    }
}

TEST(PointEditorRun, KeyHelpIsRedOnGreyAndTheViewQuestionFollows)
{
    const ProgramRun run(" ");
    ASSERT_TRUE(run.final);
    EXPECT_TRUE(run.endedBlocking);
    const ConsoleState& screen = run.screen();
    const char* help[] = {
        "+================================+", "|  Vozuz Menu                    |", "|--------------------------------|",
        "|   Use these keys at any time   |", "|      during the program        |", "|--------------------------------|",
        "| x,y,z - switch to axis views   |", "| 2,4,6,8 - Move pointer         |", "| H - Plot point                 |",
        "| P - Scroll Points              |", "| G - Delete Point               |", "| V - Info On                    |",
        "+================================+",
    };
    for (int row = 1; row <= 25; ++row) {
        const bool inHelp = row >= 9 && row <= 21;
        if (row == 22) continue;
        expectRowText(screen, row, inHelp ? help[row - 9] : "");
        EXPECT_EQ(test::rowAttributes(screen, row), attributeRow("74", inHelp ? 34 : 0, 80)) << "row " << row;
    }
    expectRowText(screen, 22, "Ah,Oui - C'est le temps pour faites voitre choix: ");
    EXPECT_EQ(test::rowAttributes(screen, 22), attributeRow("07", 0, 80));
}

TEST(PointEditorRun, QAtTheViewQuestionGoesBackToTheMenuInTextMode)
{
    const ProgramRun run(" q\n");
    ASSERT_TRUE(run.final);
    const ConsoleState& screen = run.screen();
    EXPECT_EQ(screen.mode, Mode::TextMode);
    EXPECT_EQ(screen.columns, 80) << "the graphics screen was never shown";
    expectRowText(screen, 7, "+==============================+");
    expectRowText(screen, 24, "Faites Voitre Choix: ");
    EXPECT_EQ(test::rowAttributes(screen, 7), attributeRow("07", 0, 80));
}

TEST(PointEditorRun, TheViewAnswerDecidesTheInfoLines)
{
    struct Case {
        const char* answer;
        bool info;
    };
    const Case cases[] = {{"v", true}, {"X", false}, {"", false}, {"z", false}, {"V", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("answer \"") + c.answer + "\"");
        const ProgramRun run(std::string(" ") + c.answer + "\n");
        ASSERT_TRUE(run.final);
        EXPECT_FALSE(run.endedBlocking);
        const ConsoleState& screen = run.screen();
        EXPECT_EQ(screen.mode, Mode::GraphicsMode);
        expectRowText(screen, 1, "");
        expectRowText(screen, 2, c.info ? "Active Object: 1" : "");
        expectRowText(screen, 3, c.info ? "Active Point : 1" : "");
        expectRowText(screen, 21, c.info ? " 312.5" : "");
        expectRowText(screen, 22, c.info ? " 500" : "");
        expectPixels(screen, crossPixels(100, 100), 100, "pointer cross");
    }
}

// Top view, pointer to (104, 98), h with -7, then the pointer moved away:
// the point's marking circles stay under the old place of the cross.
TEST(PointEditorRun, APlottedPointIsMarkedWhereTheCrossWas)
{
    const ProgramRun run(" z\n668h-7\n2222222222");
    ASSERT_TRUE(run.final);
    EXPECT_FALSE(run.endedBlocking);
    const ConsoleState& screen = run.screen();
    expectPixels(screen, circlePixels(104, 98), 100, "circles around the point");
    expectPixels(screen, crossPixels(104, 118), 100, "cross at its last place");
    expectPixels(screen, {{110, 98}, {98, 100}, {100, 94}}, 0, "crosses erased on the way");
    EXPECT_EQ(screen.pixel(104, 98), 0) << "the new segment has colour 0";
    expectRowText(screen, 1, "");
}

// The same point seen from the side: X 325 across, the typed Z 300 down.
TEST(PointEditorRun, SwitchingTheViewRedrawsThePointInTheNewView)
{
    const ProgramRun run(" z\n668h300\n2222222222vy");
    ASSERT_TRUE(run.final);
    const ConsoleState& screen = run.screen();
    expectRowText(screen, 1, "SIDE VIEW");
    expectRowText(screen, 2, "Active Object: 1");
    expectPixels(screen, circlePixels(104, 60), 100, "circles in the side view");
    expectPixels(screen, circlePixels(104, 98), 0, "top view circles cleared");
    expectRowText(screen, 21, " 325");
    expectRowText(screen, 22, " 590");
}

// H is listed in the key help but only h plots: nothing waits for a value.
TEST(PointEditorRun, CapitalHPlotsNothing)
{
    const ProgramRun run(" z\nH");
    ASSERT_TRUE(run.final);
    EXPECT_FALSE(run.endedBlocking) << "the run stopped at a prompt";
    expectRowText(run.screen(), 1, "");
    expectPixels(run.screen(), crossPixels(100, 100), 100, "pointer cross");
}

// Continuous drawing (menu 2), three points plotted in the top view, random
// colours for object 1 (menu 1), and the editor once more: the chain of
// segments shows, each segment in one colour.
TEST(PointEditorRun, APlottedShapeShowsOnceItHasColours)
{
    const ProgramRun run(" z\nh1\n6666666666h2\n2222222222h3\nq1\n1\n9\n z\n", "3\n10\n2\n9\n");
    ASSERT_TRUE(run.final);
    EXPECT_FALSE(run.endedBlocking);
    const ConsoleState& screen = run.screen();
    // Slots 1 to 3 at (100, 100), (120, 100), (120, 120); the samples keep
    // clear of the cross and the circles of the marked first segment.
    const uint8_t across = screen.pixel(113, 100);
    const uint8_t down = screen.pixel(120, 112);
    EXPECT_NE(across, 0);
    EXPECT_NE(down, 0);
    for (int x = 113; x <= 117; ++x) EXPECT_EQ(screen.pixel(x, 100), across) << "pixel (" << x << ", 100)";
    for (int y = 112; y <= 118; ++y) EXPECT_EQ(screen.pixel(120, y), down) << "pixel (120, " << y << ")";
    EXPECT_EQ(screen.pixel(113, 101), 0);
    EXPECT_EQ(screen.pixel(121, 112), 0);
}

TEST(PointEditorRun, FromMenuNineToQAndOutOfTheProgram)
{
    const ProgramRun run(" z\n6h5\nq11\n  ");
    EXPECT_FALSE(run.final) << "the script ran out";
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.backend.pendingKeys(), 0u);
}

} // namespace
} // namespace vev
