// The three tools reached through the main menu, as a user types them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen_rows.h"
#include "shell/shell.h"
#include "test_console.h"

namespace vev {
namespace {

using test::TestConsole;
using test::attributeRuns;
using test::expectRowAttributes;
using test::expectRowText;

const char* const menuTop = "+==============================+";
const char* const menuPrompt = "Faites Voitre Choix: ";

// A run of a 3 x 10 scene: start-up, then the menu choices in `typed`, until
// the keys run out.
struct MenuRun {
    TestConsole t;
    Session session;

    // Must come before menu(): the keys give 3 objects and 10 lines, the sizes the tests count on.
    // A test that fills the scene by hand does so between the two calls.
    void start()
    {
        t.backend.type("3\n10\n");
        runStartup(t.console, session);
    }
    // The keys must leave the program still asking for input. A script that quits the menu would
    // make runMainMenu return, and the expected RunEnded would be missing.
    void menu(const std::string& typed)
    {
        t.backend.type(typed);
        EXPECT_THROW(runMainMenu(t.console, session), RunEnded);
    }
};

// Takes in slot 0 and slot lineCount + 1, so a row for 10 lines has 12 values and stray colours at
// either end show.
std::vector<int> colourRow(const Scene& scene, int object)
{
    std::vector<int> colours;
    for (int slot = 0; slot <= scene.lineCount + 1; ++slot) colours.push_back(static_cast<int>(scene.lineColour(object, slot)));
    return colours;
}

TEST(ToolsThroughTheMenu, ChoiceOneColoursWithTheClocksDraws)
{
    // At 12:00:00.00 the generator gives these draws from its start state;
    // refused numbers draw nothing, so object 2 goes on where object 1 ended.
    MenuRun run;
    run.start();
    // Four rounds of choice 1, each with an object number: 1, then the refused 4 and -1, then 2.
    run.menu("1\n1\n1\n4\n1\n-1\n1\n2\n");
    const std::vector<int> none(12, 0);
    EXPECT_EQ(colourRow(run.session.scene, 0), none);
    // Nine draws land in slots 1 to 9; slots 0, 10 and 11 stay 0.
    EXPECT_EQ(colourRow(run.session.scene, 1), (std::vector<int>{0, 140, 119, 63, 164, 116, 71, 139, 190, 106, 0, 0}));
    EXPECT_EQ(colourRow(run.session.scene, 2), (std::vector<int>{0, 104, 41, 230, 108, 218, 24, 94, 3, 88, 0, 0}));
    EXPECT_EQ(colourRow(run.session.scene, 3), none);
    EXPECT_EQ(colourRow(run.session.scene, 4), none);
    // The menu is drawn again after the last choice, with its upper edge on row 7.
    expectRowText(run.t.console.state(), 7, menuTop);
}

TEST(ToolsThroughTheMenu, ChoiceOnePromptFollowsTheMenuPrompt)
{
    TestConsole t;
    // The last 1 has no Enter, so the keys run out inside the object prompt and the screen stays
    // as it is there. runProgram returns 0 in that case, where runMainMenu by itself lets RunEnded
    // through.
    t.backend.type("3\n10\n1\n1");
    EXPECT_EQ(runProgram(t.console), 0);
    // The menu's line end on row 24 scrolled the window by one row.
    expectRowText(t.console.state(), 6, menuTop);
    // The box closes with the same line it opens with, so one string serves for both edges.
    expectRowText(t.console.state(), 22, menuTop);
    expectRowText(t.console.state(), 23, "Faites Voitre Choix: 1");
    expectRowText(t.console.state(), 24, "Object to Affect: 1");
}

TEST(ToolsThroughTheMenu, ChoiceSevenClearsOneObjectAfterARefusal)
{
    MenuRun run;
    run.start();
    Scene& scene = run.session.scene;
    // Runs one past both counts, to object 4 and slot 11, so that a deletion reaching too far is
    // seen.
    for (int object = 0; object <= 4; ++object)
        for (int slot = 0; slot <= 11; ++slot) {
            scene.pointX.set(object, slot, 1.0f);
            scene.pointY.set(object, slot, 2.0f);
            scene.pointZ.set(object, slot, 3.0f);
        }
    // Choice 7 refuses 4 and -1, taking x and y as the keys between, and then accepts 2 without
    // going back to the menu.
    run.menu("7\n4\nx-1\ny2\n");
    for (int object = 0; object <= 4; ++object)
        for (int slot = 0; slot <= 11; ++slot) {
            const bool cleared = object == 2 && slot <= 10;
            SCOPED_TRACE(testing::Message() << "object " << object << " slot " << slot);
            EXPECT_EQ(scene.pointX(object, slot), cleared ? 0.0f : 1.0f);
            EXPECT_EQ(scene.pointY(object, slot), cleared ? 0.0f : 2.0f);
            EXPECT_EQ(scene.pointZ(object, slot), cleared ? 0.0f : 3.0f);
        }
    // Deleting zeroes the coordinates but leaves the object's point count at its starting 1.
    EXPECT_EQ(scene.pointCount(2), 1.0f);
    expectRowText(run.t.console.state(), 7, menuTop);
}

TEST(ToolsThroughTheMenu, ChoiceSevenRefusalScreen)
{
    TestConsole t;
    // No key follows the refused number, so the run stops with the refusal on the screen.
    t.backend.type("3\n10\n7\n4\n");
    EXPECT_EQ(runProgram(t.console), 0);
    expectRowText(t.console.state(), 1, "+==================================+");
    expectRowText(t.console.state(), 2, "| ERROR : Object does not exist    |");
    expectRowText(t.console.state(), 3, "+==================================+");
    expectRowText(t.console.state(), 4, "");
    expectRowText(t.console.state(), 5, " Arrays must be Redimmed...");
}

TEST(ToolsThroughTheMenu, ChoiceTenScreensAndTheWayBack)
{
    // Each script stops at the screen to be looked at, and one row identifies it. The attribute
    // runs add up to the 80 columns: 34 + 46 for the banner, 36 + 44 for the menu, whose remainder
    // turns from "74" to "70" once it has been redrawn.
    struct Case {
        const char* name;
        const char* typed;
        int row;
        const char* text;
        std::string attributes;
    };
    const Case cases[] = {
        {"banner", "3\n10\n10\n", 6, "| Vev - FileManager...           |", attributeRuns({{"74", 34}, {"07", 46}})},
        {"menu", "3\n10\n10\nx", 10, "(   1 - Save Object                )", attributeRuns({{"17", 36}, {"74", 44}})},
        {"redrawn menu", "3\n10\n10\nx1\n", 10, "(   1 - Save Object                )",
         attributeRuns({{"17", 36}, {"70", 44}})},
        {"back at the main menu", "3\n10\n10\nx2\n3\n", 24, menuPrompt, attributeRuns({{"07", 80}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestConsole t;
        t.backend.type(c.typed);
        EXPECT_EQ(runProgram(t.console), 0);
        expectRowText(t.console.state(), c.row, c.text);
        expectRowAttributes(t.console.state(), c.row, c.attributes);
    }
}

TEST(ToolsThroughTheMenu, EachChoiceReturnsToTheMenuAndTheRunEnds)
{
    struct Case {
        const char* name;
        const char* typed;
    };
    // Each script uses one tool, including a number it refuses or a choice it cannot carry out,
    // then 11 to quit and two keys, x and y, for the exit screens.
    const Case cases[] = {
        {"random colours", "3\n10\n1\n1\n1\n9\n11\nxy"},
        {"delete object", "3\n10\n7\n4\nx2\n11\nxy"},
        {"file manager", "3\n10\n10\nx1\n2\n3\n11\nxy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestConsole t;
        t.backend.type(c.typed);
        // A result of 0 also comes back when the keys run out, so it does not prove a regular
        // exit. The empty key queue and the closing screen's text on rows 1 and 4 do that.
        EXPECT_EQ(runProgram(t.console), 0);
        EXPECT_EQ(t.backend.pendingKeys(), 0u);
        expectRowText(t.console.state(), 1, "Vev v1.0");
        expectRowText(t.console.state(), 4, "Zevu Studios 2003");
    }
}

} // namespace
} // namespace vev
