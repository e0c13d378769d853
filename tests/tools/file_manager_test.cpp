/*
 * Follows fileManagerMenu through its banner, the key that dismisses it, and a menu that is
 * redrawn until 3 is chosen. Two kinds of evidence are used: the final screen, compared row by row
 * for text and attributes, and the console's trace, which shows text that a later clearScreen has
 * wiped out. Scripts that go past the banner start with x for its key wait. All but those ending
 * in 3 run out of keys, and the RunEnded this raises leaves the screen as it stood at that moment.
 */
#include "tools/file_manager.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "screen_rows.h"
#include "test_console.h"

namespace vev {
namespace {

using test::TestConsole;
using test::attributeRuns;
using test::expectRowAttributes;
using test::expectRowText;

// Each line is 34 columns wide, the length of the "74" run expected on these rows.
const std::vector<std::string> bannerLines = {
    "+================================+",
    "| Vev - FileManager...           |",
    "|  An Integral part of Vev       |",
    "+================================+",
};

// Each line is 36 columns wide; the rest of the row keeps the colour of the last clear.
const std::vector<std::string> menuLines = {
    "+~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~+",
    "(   Virav        -      Menu       )",
    "(~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~)",
    "(   1 - Save Object                )",
    "(   2 - Load Object                )",
    "(   3 - Quit to Main Menu          )",
    "+~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~+",
};

// The menu screen as it waits at the French prompt: `screen` is the attribute
// the last clearScreen filled the screen with.
void expectMenuScreen(const Console& console, const char* screen)
{
    const int width = console.state().columns;
    for (int row = 1; row <= 6; ++row) {
        expectRowText(console.state(), row, "");
        expectRowAttributes(console.state(), row, attributeRuns({{screen, width}}));
    }
    for (int i = 0; i < 7; ++i) {
        expectRowText(console.state(), 7 + i, menuLines[static_cast<size_t>(i)]);
        // Light grey on blue: background 9 shows as 1.
        expectRowAttributes(console.state(), 7 + i, attributeRuns({{"17", 36}, {screen, width - 36}}));
    }
    // Both prompts are 25 characters long, so their "70" run ends at column 25 and the cursor
    // waits in column 26 of the second.
    expectRowText(console.state(), 14, "The choice is yours...  :");
    expectRowAttributes(console.state(), 14, attributeRuns({{"70", 25}, {screen, width - 25}}));
    expectRowText(console.state(), 15, "C'est Ton Choix...      :");
    expectRowAttributes(console.state(), 15, attributeRuns({{"70", 25}, {screen, width - 25}}));
    // These rows being empty also proves that an earlier "unavailable" on row 16 has been cleared
    // away.
    for (int row = 16; row <= 25; ++row) {
        expectRowText(console.state(), row, "");
        expectRowAttributes(console.state(), row, attributeRuns({{screen, width}}));
    }
    EXPECT_EQ(console.state().cursorRow, 15);
    EXPECT_EQ(console.state().cursorColumn, 26);
}

// Reads a copy of the text, so the trace stream itself is not consumed.
std::vector<std::string> traceLines(const std::ostringstream& trace)
{
    std::vector<std::string> lines;
    std::istringstream in(trace.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(FileManagerMenu, BannerInRedOnGreyWaitsForAKey)
{
    // Entered from the text menu, and from the graphics screen after the
    // display loop: there the switch to text gives 40 columns.
    struct Case {
        const char* name;
        Mode entryMode;
        int columns;
    };
    // The leftover text goes to row 1, where an empty row is expected later, so the banner must
    // clear the screen first. That clear uses 7 on 0: outside the 34 banner columns each row is
    // "07", which leaves 46 columns of it at width 80 and 6 at width 40.
    for (const Case c : {Case{"from text", Mode::TextMode, 80}, Case{"from graphics", Mode::GraphicsMode, 40}}) {
        SCOPED_TRACE(c.name);
        TestConsole t;
        t.console.setMode(c.entryMode);
        t.console.printText("menu left over");
        EXPECT_THROW(fileManagerMenu(t.console), RunEnded) << "no wait for a key";
        // Fatal checks, because the row checks below rely on this mode and width.
        ASSERT_EQ(t.console.state().mode, Mode::TextMode);
        ASSERT_EQ(t.console.state().columns, c.columns);
        for (int row = 1; row <= 25; ++row) {
            const bool bannerRow = row >= 5 && row <= 8;
            expectRowText(t.console.state(), row, bannerRow ? bannerLines[static_cast<size_t>(row - 5)] : "");
            expectRowAttributes(t.console.state(), row,
                                bannerRow ? attributeRuns({{"74", 34}, {"07", c.columns - 34}})
                                          : attributeRuns({{"07", c.columns}}));
        }
    }
}

TEST(FileManagerMenu, MenuAfterTheKeyOnAGreyScreen)
{
    // The first menu's clearScreen still has the banner's 4 on 7 in force.
    TestConsole t;
    // One key passes the banner; the menu's number prompt then finds none and ends the run.
    t.backend.type("x");
    EXPECT_THROW(fileManagerMenu(t.console), RunEnded);
    expectMenuScreen(t.console, "74");
}

TEST(FileManagerMenu, EveryChoiceButThreeRedrawsAtOnce)
{
    struct Case {
        const char* typed;
        int unavailable; // times "unavailable" is printed
    };
    // Choices 1 and 2 print the word once each, so "1\n2\n" prints it twice. Numbers off the menu,
    // 0, 4 and -1, print nothing and just bring the menu back.
    for (const Case c : {Case{"1\n", 1}, Case{"2\n", 1}, Case{"0\n", 0}, Case{"4\n", 0}, Case{"-1\n", 0},
                         Case{"1\n2\n", 2}}) {
        SCOPED_TRACE(c.typed);
        TestConsole t;
        std::ostringstream trace;
        t.console.setTrace(&trace);
        t.backend.type(std::string("x") + c.typed);
        EXPECT_THROW(fileManagerMenu(t.console), RunEnded);
        // The redraw's clearScreen came with 0 on 7 in force; "unavailable" is gone.
        expectMenuScreen(t.console, "70");

        // "unavailable" stands below the prompt and the next line is the
        // redraw's clearScreen: no key is waited for in between.
        const std::vector<std::string> lines = traceLines(trace);
        int printed = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i] != "printText \"unavailable\"") continue;
            ++printed;
            // Guards the look at the line before: i is unsigned, and 0 - 1 would wrap to a huge
            // index. The later check against lines.size() does the same for the line after.
            ASSERT_GT(i, 0u);
            // Searching backwards from position 0 can match only at the start, so this tests a
            // prefix and ignores whatever the trace puts after the prompt text.
            EXPECT_EQ(lines[i - 1].rfind("readInteger \"C'est Ton Choix...      :\"", 0), 0u) << lines[i - 1];
            ASSERT_LT(i + 1, lines.size());
            EXPECT_EQ(lines[i + 1], "clearScreen");
        }
        // Without this count the loop would pass on a trace that never has the word.
        EXPECT_EQ(printed, c.unavailable);
    }
}

TEST(FileManagerMenu, UnavailableIsPrintedBelowThePrompt)
{
    // Seen at the moment it is printed: the console's picture right after the
    // line "unavailable" is written, before the redraw clears it.
    struct Probe : std::streambuf {
        TestConsole* t = nullptr;
        std::string line;
        std::string row16;
        // The buffer sets up no put area, so each character written to the stream arrives here by
        // itself. Returning the character reports success; returning end-of-file would put the
        // stream in a failed state and stop the trace.
        int overflow(int c) override
        {
            if (c != '\n') {
                line += static_cast<char>(c);
                return c;
            }
            // The newline closes a trace line, and the screen is read within that same write,
            // before the menu can go on to its clearScreen. Row 16 is the one below the French
            // prompt.
            if (line == "printText \"unavailable\"") row16 = test::rowTrimmed(t->console.state(), 16);
            line.clear();
            return c;
        }
    } probe;
    TestConsole t;
    probe.t = &t;
    std::ostream trace(&probe);
    t.console.setTrace(&trace);
    t.backend.type("x1\n");
    EXPECT_THROW(fileManagerMenu(t.console), RunEnded);
    EXPECT_EQ(probe.row16, "unavailable");
}

TEST(FileManagerMenu, ThreeReturnsInTextWithSevenOnZero)
{
    struct Case {
        const char* name;
        Mode entryMode;
        const char* typed;
        int columns;
    };
    // The long script has a single x at its front. If a redraw waited for a key, it would swallow
    // part of the next choice, and the run would not end at the 3 with all keys used.
    for (const Case c : {Case{"from text", Mode::TextMode, "x3\n", 80},
                         Case{"from graphics", Mode::GraphicsMode, "x3\n", 40},
                         Case{"after other choices", Mode::TextMode, "x1\n2\n0\n4\n-1\n3\n", 80}}) {
        SCOPED_TRACE(c.name);
        TestConsole t;
        t.console.setMode(c.entryMode);
        t.backend.type(c.typed);
        fileManagerMenu(t.console);
        EXPECT_EQ(t.console.state().mode, Mode::TextMode);
        // Coming from graphics, the menu goes back in text mode but still 40 columns wide; the
        // earlier width is not restored.
        EXPECT_EQ(t.console.state().columns, c.columns);
        // The menu prints its prompts in 0 on 7, so the colours have to be put back to 7 on 0
        // before returning.
        EXPECT_EQ(t.console.state().textAttribute, 0x07);
        EXPECT_EQ(t.backend.pendingKeys(), 0u) << "one key wait per entry";
    }
}

} // namespace
} // namespace vev
