// The start-up dialogue, the main menu and the exit screens, driven through
// the whole program with scripted keys.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor_state.h"
#include "editor/point_editor.h"
#include "editor/point_entry.h"
#include "shell/shell.h"
#include "texture/texture_setup.h"
#include "texture/textured_face.h"
#include "viewer/display.h"
#include "screen_rows.h"
#include "screen_texts.h"
#include "test_console.h"

namespace vev {
namespace {

using test::attributeRuns;
using test::rowAttributes;
using test::rowText;
using test::rowTrimmed;
using test::TestConsole;

// Expected text of the menu, indexed from 0: entry `i` belongs on screen row 7 + `i`, so the 17
// entries end on row 23, just above the prompt.
const std::vector<std::string>& menuLines = test::mainMenuLines;

// Runs start-up and the menu until the keys run out at a prompt.
struct ProgramRun {
    // The backend throws RunEnded when a read finds no key left, which leaves console and session
    // as they stood at that prompt for the test to inspect. A StoppingError is not caught here, so
    // a failing start-up surfaces in the test instead of passing for a normal end.
    explicit ProgramRun(std::string_view keys)
    {
        t.backend.type(keys);
        try {
            runStartup(t.console, session);
            runMainMenu(t.console, session);
        } catch (const RunEnded&) {
        }
    }
    TestConsole t;
    Session session;
};

// The exit screens until the keys run out at one of their key waits.
void exitScreensUntilTheKeysEnd(TestConsole& t)
{
    // Running out of keys is the expected way to stop here: with no key the first screen stays
    // visible, with one key the second does.
    try {
        runExitScreens(t.console);
    } catch (const RunEnded&) {
    }
}

// Start-up and the menu up to choice 11, then the exit screens with the keys
// `atExit`.
struct ExitRun {
    // The keys go in as two batches. The first gives 3 objects, 8 lines and choice 11, on which
    // runMainMenu returns normally. No RunEnded is caught around that part, so a menu that asked
    // for more input would fail the test instead of eating the keys meant for the exit screens.
    explicit ExitRun(std::string_view atExit)
    {
        t.backend.type("3\n8\n11\n");
        runStartup(t.console, session);
        runMainMenu(t.console, session);
        t.backend.type(atExit);
        exitScreensUntilTheKeysEnd(t);
    }
    TestConsole t;
    Session session;
};

// Checks the position as well as the text: a menu scrolled by one row, as the Enter on row 24
// causes, fails until it is drawn again.
void expectMenuOnScreen(const Console& console)
{
    for (size_t line = 0; line < menuLines.size(); ++line) {
        EXPECT_EQ(rowTrimmed(console.state(), static_cast<int>(7 + line)), menuLines[line]) << "row " << 7 + line;
    }
    EXPECT_EQ(rowTrimmed(console.state(), 24), "Faites Voitre Choix:");
}

TEST(MainMenu, SeventeenLinesFromRow7AndThePromptOnRow24)
{
    ProgramRun run("3\n8\n");
    expectMenuOnScreen(run.t.console);
    for (int row = 1; row <= 6; ++row) EXPECT_EQ(rowTrimmed(run.t.console.state(), row), "") << row;
    EXPECT_EQ(run.t.console.state().cursorRow, 24);
    // The prompt has 20 characters, so a cursor in column 22 means that one blank, which
    // rowTrimmed hides, follows it.
    EXPECT_EQ(run.t.console.state().cursorColumn, 22);
}

TEST(Startup, DialogueProgressBoxAndDots)
{
    // Stop before the menu by failing at the last stage: the box stays.
    TestConsole t;
    t.backend.type("-1\n5\n");
    // Both keyed lines are used up by the two counts, so no key remains for the closing "Hit any
    // key" wait; the status must be 1 all the same.
    EXPECT_EQ(runProgram(t.console), 1);
    EXPECT_EQ(rowTrimmed(t.console.state(), 1), "the Rizudav Eroriv v1.0");
    EXPECT_EQ(rowTrimmed(t.console.state(), 2), "Number of Objects: -1");
    EXPECT_EQ(rowTrimmed(t.console.state(), 3), "Number of Lines: 5");
    EXPECT_EQ(rowTrimmed(t.console.state(), 4), "Creating arrays-");
    EXPECT_EQ(rowTrimmed(t.console.state(), 5), "             +====================================+");
    // The dots of stages 1 to 3 cover columns 15 to 43.
    EXPECT_EQ(rowTrimmed(t.console.state(), 6), "             |" + std::string(29, '.') + "       |");
    EXPECT_EQ(rowTrimmed(t.console.state(), 7), "             +====================================+");
    EXPECT_EQ(rowTrimmed(t.console.state(), 8), "Subscript out of range in createScene");
    EXPECT_EQ(rowTrimmed(t.console.state(), 9), "");
    EXPECT_EQ(rowTrimmed(t.console.state(), 10), "Hit any key to return to system");
}

TEST(Startup, AllFourStagesFillTheBoxAndReportSuccess)
{
    TestConsole t;
    t.backend.type("1\n1\n");
    Session session;
    runStartup(t.console, session);
    // The box is 36 columns wide inside, columns 15 to 50. The first three stages fill 29 of them,
    // so the last one adds the remaining 7.
    EXPECT_EQ(rowTrimmed(t.console.state(), 6), "             |" + std::string(36, '.') + "|");
    EXPECT_EQ(rowTrimmed(t.console.state(), 8), "Arrays Setup Successfully!");
    EXPECT_EQ(session.scene.objectCount, 1);
    EXPECT_EQ(session.scene.lineCount, 1);
    // The settings a session starts with; the menu tests below count on these values when a choice
    // is expected to change nothing.
    EXPECT_EQ(session.settings.drawStep, 2);
    EXPECT_EQ(session.settings.accelFactor, 4);
    EXPECT_EQ(session.settings.clippingOn, 0);
    EXPECT_EQ(session.settings.activeObject, 0);
    EXPECT_EQ(session.settings.texturesOn, 0);
}

// The rejected "x" costs three rows, so "Creating arrays-" moves from row 4 to row 7 and the box
// to rows 8 to 10. The dots still start at row 6, column 15, where they now overwrite the end of
// the second prompt after its first 14 characters, "Number of Line".
TEST(Startup, RepeatedPromptMovesTheBoxButNotTheDots)
{
    TestConsole t;
    t.backend.type("x\n1\n1\n");
    Session session;
    runStartup(t.console, session);
    EXPECT_EQ(rowTrimmed(t.console.state(), 4), "Redo from start");
    EXPECT_EQ(rowTrimmed(t.console.state(), 7), "Creating arrays-");
    // "Arrays Setup Successfully!" goes to its fixed row 8, over the moved box.
    EXPECT_EQ(rowTrimmed(t.console.state(), 8), "Arrays Setup Successfully!========================+");
    // The middle of the moved box stays empty because the dots went to row 6.
    EXPECT_EQ(rowTrimmed(t.console.state(), 9), "             |                                    |");
    EXPECT_EQ(rowTrimmed(t.console.state(), 6), "Number of Line" + std::string(36, '.'));
}

TEST(Startup, CountsOfZeroMakeAScene)
{
    ProgramRun run("0\n0\n");
    expectMenuOnScreen(run.t.console);
    // Even with no objects and no lines, pointX keeps an upper1() of 1, and the menu is reached
    // without a stopping error.
    EXPECT_EQ(run.session.scene.pointX.upper1(), 1);
}

// `choices` is typed after the start-up counts, each choice ended by a newline; the three numbers
// are the settings expected once all of them have been handled.
struct SettingCase {
    const char* choices;
    int16_t drawStep, clippingOn, texturesOn;
};
class SettingChoices : public testing::TestWithParam<SettingCase> {};

TEST_P(SettingChoices, ChangeOnlyTheirSettingAndRedrawTheMenu)
{
    const SettingCase& c = GetParam();
    ProgramRun run(std::string("3\n8\n") + c.choices);
    EXPECT_EQ(run.session.settings.drawStep, c.drawStep) << c.choices;
    EXPECT_EQ(run.session.settings.clippingOn, c.clippingOn) << c.choices;
    EXPECT_EQ(run.session.settings.texturesOn, c.texturesOn) << c.choices;
    // Not a field of SettingCase, since none of the listed choices may change it.
    EXPECT_EQ(run.session.settings.accelFactor, 4);
    expectMenuOnScreen(run.t.console);
    EXPECT_EQ(run.t.console.state().cursorRow, 24) << "the menu was drawn anew after each choice";
}

// Choice 2 sets drawStep to 1 and 3 sets it back to 2; 5 turns clipping on and 6 off. So "2\n3\n"
// ends at 2, where it began. Numbers that are no choice, up to both ends of the 16-bit range, must
// leave the settings alone and bring the menu back.
INSTANTIATE_TEST_SUITE_P(Cases, SettingChoices,
                         testing::Values(SettingCase{"3\n6\n13\n", 2, 0, 0}, SettingCase{"2\n", 1, 0, 0},
                                         SettingCase{"2\n3\n", 2, 0, 0}, SettingCase{"5\n", 2, 1, 0},
                                         SettingCase{"5\n6\n", 2, 0, 0}, SettingCase{"0\n14\n-5\n", 2, 0, 0},
                                         SettingCase{"32767\n-32768\n", 2, 0, 0}));

TEST(ExitScreens, TurtleOverTheTextMenuThenCredits)
{
    // The keys end at the second key wait, on the credits.
    ExitRun run(" ");
    const Console& console = run.t.console;
    EXPECT_EQ(rowText(console.state(), 1).substr(0, 8), "Vev v1.0");
    EXPECT_EQ(rowTrimmed(console.state(), 2), "First Revision");
    EXPECT_EQ(rowTrimmed(console.state(), 3), "Open Source");
    EXPECT_EQ(rowTrimmed(console.state(), 4), "Zevu Studios 2003");
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(rowAttributes(console.state(), row), attributeRuns({{"70", 80}})) << row;
}

TEST(ExitScreens, TurtleBoxCoversColumns5To44InBlackOnGrey)
{
    ExitRun run(""); // the keys end at the first key wait
    const Console& console = run.t.console;
    // The Enter of the choice on row 24 scrolled the menu up one row.
    EXPECT_EQ(rowText(console.state(), 10).substr(0, 44), "| 2 +======================================+");
    EXPECT_EQ(rowText(console.state(), 11).substr(0, 44), "| 3 <  Behold the turtle...                >");
    EXPECT_EQ(rowText(console.state(), 14).substr(0, 44), "| 6 +======================================+");
    // After the scroll, row r shows menuLines[r - 6]: row 9 holds entry 3 and row 15 entry 9.
    // These are the rows just outside the box, which covers rows 10 to 14, so they must be
    // untouched.
    EXPECT_EQ(rowText(console.state(), 9).substr(0, 32), menuLines[3]);
    EXPECT_EQ(rowText(console.state(), 15).substr(0, 32), menuLines[9]);
    EXPECT_EQ(rowTrimmed(console.state(), 23), "Faites Voitre Choix: 11");
    // rowAttributes gives two hex digits a cell, so offsets are twice the column count: 8
    // characters for columns 1 to 4, the next 80 for the box in columns 5 to 44, and offset 88 is
    // column 45.
    const std::string attributes = rowAttributes(console.state(), 12);
    EXPECT_EQ(attributes.substr(0, 8), attributeRuns({{"07", 4}}));
    EXPECT_EQ(attributes.substr(8, 80), attributeRuns({{"70", 40}}));
    EXPECT_EQ(attributes.substr(88, 8), attributeRuns({{"07", 4}}));
}

// Graphics mode has 40 columns. A box 40 wide starting in column 5 would need column 44, so its
// rows land in column 1 one row lower, on 11 to 15 instead of 10 to 14.
TEST(ExitScreens, FromGraphicsTheBoxMovesToColumn1OfTheRowsBelow)
{
    TestConsole t;
    t.console.setMode(Mode::GraphicsMode);
    t.backend.type(" ");
    exitScreensUntilTheKeysEnd(t);
    // After the first key the credits replace the box; look at the credits
    // and redo the box alone to see where it lies.
    EXPECT_EQ(t.console.state().columns, 40);
    EXPECT_EQ(rowTrimmed(t.console.state(), 4), "Zevu Studios 2003");
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(rowAttributes(t.console.state(), row), attributeRuns({{"70", 40}})) << row;

    // No keys are typed on this second console, so it stops at the first wait with the box still
    // showing.
    TestConsole box;
    box.console.setMode(Mode::GraphicsMode);
    exitScreensUntilTheKeysEnd(box);
    EXPECT_EQ(rowTrimmed(box.console.state(), 10), "");
    EXPECT_EQ(rowText(box.console.state(), 11), "+======================================+");
    EXPECT_EQ(rowText(box.console.state(), 12), "<  Behold the turtle...                >");
    EXPECT_EQ(rowText(box.console.state(), 15), "+======================================+");
    EXPECT_EQ(rowAttributes(box.console.state(), 13), attributeRuns({{"70", 40}}));
}

TEST(RunProgram, EndsThroughTheExitScreensWithStatus0)
{
    TestConsole t;
    // The two blanks answer the two key waits of the exit screens; pendingKeys() at 0 confirms
    // that nothing was left over.
    t.backend.type("2\n2\n11\n  ");
    EXPECT_EQ(runProgram(t.console), 0);
    EXPECT_EQ(t.backend.pendingKeys(), 0u);
    EXPECT_EQ(rowTrimmed(t.console.state(), 1), "Vev v1.0");
}

TEST(RunProgram, StoppingErrorEndsWithStatus1AfterAKey)
{
    TestConsole t;
    t.backend.type("126\n127\nk");
    EXPECT_EQ(runProgram(t.console), 1);
    EXPECT_EQ(t.backend.pendingKeys(), 0u);
    // The box is still empty, so these counts fail before any dot is drawn, unlike the -1 objects
    // above, which get through three stages.
    EXPECT_EQ(rowTrimmed(t.console.state(), 6), "             |                                    |");
    // The line ends first: the message lies one row below the cursor.
    EXPECT_EQ(rowTrimmed(t.console.state(), 8), "");
    EXPECT_EQ(rowTrimmed(t.console.state(), 9), "Subscript out of range in createScene");
}

// Every operation that rounds a table value names itself in the note, by the
// name the program's documents give it, whichever function of the code
// happens to do the rounding.
TEST(StoppingErrorNote, NamesTheOperationThatRaisedIt)
{
    using Run = std::function<void(Console&, Scene&)>;
    // Each case plants one value outside the int16_t range, such as 40000 against a maximum of
    // 32767, or passes one as an argument, then calls the operation that must round it. `keys` is
    // the input typed before the call.
    const struct {
        const char* operation;
        const char* keys;
        Run run;
    } cases[] = {
        {"runDisplay", " ",
         [](Console& console, Scene& scene) {
             scene.lineColour.set(0, 1, 40000.0f);
             Settings settings;
             int16_t objectIndex = 0, pointIndex = 0;
             runDisplay(console, scene, settings, objectIndex, pointIndex);
         }},
        {"pointEditor", " z\n",
         [](Console& console, Scene& scene) {
             scene.lineColour.set(1, 1, -40000.0f); // the editor draws objects 1 on
             Settings settings;
             int16_t objectIndex = 0, pointIndex = 0;
             pointEditor(console, scene, settings, objectIndex, pointIndex);
         }},
        {"plotPoint", "5\n",
         [](Console& console, Scene& scene) {
             scene.pointCount.set(0, -40000.0f);
             plotPoint(console, scene, EditorState{}, 0);
         }},
        {"renderTexturedFace", "",
         [](Console& console, Scene& scene) {
             scene.textureMap.set(0, 0, 40000.0f);
             // Set by hand because renderTexturedFace is called directly here, without the display
             // around it.
             console.setMode(Mode::GraphicsMode);
             int16_t texturesOn = 1;
             renderTexturedFace(console, scene, 0, 1, texturesOn);
         }},
        {"viewTexture", "",
         [](Console& console, Scene& scene) {
             scene.textureMap.set(0, 0, 40000.0f);
             viewTexture(console, scene);
         }},
        {"drawCircle", "",
         [](Console& console, Scene&) {
             console.setMode(Mode::GraphicsMode);
             console.drawCircle(10, 10, 1e6f, 15);
         }},
    };
    // A new console and scene for each case keep a planted value or a changed mode from reaching
    // the next one. Although the scene is made for 1 object, index 1 exists too, which the
    // pointEditor case uses.
    for (const auto& c : cases) {
        TestConsole t;
        t.backend.type(c.keys);
        Scene scene = createScene(1, 8);
        try {
            c.run(t.console, scene);
            // ADD_FAILURE records the failure and lets the loop go on, so one bad case does not
            // hide the others.
            ADD_FAILURE() << c.operation << " raised nothing";
        } catch (const StoppingError& error) {
            EXPECT_EQ(error.message, "Overflow") << c.operation;
            EXPECT_EQ(error.where, c.operation);
        } catch (...) {
            // Also reached by RunEnded, that is, when an operation uses up its keys and asks for
            // more before it has rounded the planted value.
            ADD_FAILURE() << c.operation << " ended otherwise";
        }
    }
}

} // namespace
} // namespace vev
