/*
 * Checks what an announcer says about a screen, by playing scripted keys and console calls and
 * comparing the spoken lines, in order, with an exact list. A case's play function drives the test
 * console; the announcer watches as an observer and its callback gathers the lines in Heard, whose
 * clock counts time by polls. Keys are queued before the calls that read them, and a case may
 * simply run out of them at a prompt. One test body serves two tables, one of small console
 * sequences and one of the program's own screens. Two plain tests check the text functions for a
 * heard row and for the screen as lines.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "announce/announcer.h"
#include "announce/screen_text.h"
#include "editor/point_editor.h"
#include "screen/text_blocks.h"
#include "shell/shell.h"
#include "test_console.h"
#include "texture/texture_setup.h"
#include "tools/cube_builder.h"
#include "tools/file_manager.h"
#include "viewer/display.h"

namespace vev {
namespace {

using Lines = std::vector<std::string>;

// A session played on a test console with an announcer watching, headless
// timing at 500 polls a second.
struct Heard {
    test::TestConsole t;
    // At this pace one poll stands for 2 ms, so the loops below cover seconds of session time
    // without waiting.
    SessionClock clock{SessionClock::Pace{false, 500}};
    Lines lines;
    // Declared last because members are built in order: the announcer takes the clock, and its
    // callback writes to lines. The callback holds this, so a Heard must stay where it was built.
    Announcer announcer{[this](std::string_view line) { lines.emplace_back(line); }, clock};
    Heard()
    {
        clock.follow(t.console.state());
        t.console.addObserver(announcer);
    }
};

// Polls `count` times, each step running `step(n)` after the poll as the
// display loop prints its status after its key.
void pollLoop(Console& console, int count, const std::function<void(int)>& step)
{
    // The polled key is thrown away. Steps count from 0, so step 49 follows the 50th poll, which
    // is 0.1 s into the loop.
    for (int n = 0; n < count; ++n) {
        console.pollKey();
        step(n);
    }
}

void printAt(Console& console, int row, const std::string& text)
{
    // The text covers just its own length, so what stood further right on the row stays. Texts
    // printed over each other here are therefore equally long or growing.
    console.setCursor(static_cast<int16_t>(row), 1);
    console.printText(text);
}

struct Case {
    const char* name;
    std::function<void(test::TestConsole&)> play;
    Lines heard;
};
// GoogleTest finds this by argument lookup when it reports a parameter; without it a failure would
// show the struct's raw bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class Announcing : public testing::TestWithParam<Case> {};

TEST_P(Announcing, SaysWhatAListenerShouldHear)
{
    Heard session;
    try {
        GetParam().play(session.t);
    } catch (const RunEnded&) {
        // the keys ran out at a prompt: the run ends there
    }
    // Called whether play returned or ran out of keys, and before the comparison: text still
    // unsaid, such as "Goodbye" in the case without a prompt, is heard only now.
    session.t.console.endRun();
    EXPECT_EQ(session.lines, GetParam().heard);
}

const Case cases[] = {
    {"TheProgramsStartUpAndMainMenu",
     [](test::TestConsole& t) {
         // These answer the two start-up questions. The menu's prompt then finds no key, which
         // ends the run there, so its text is the last line.
         t.backend.type("3\n10\n");
         runProgram(t.console);
     },
     {"the Rizudav Eroriv v1.0", "Number of Objects:", "3", "Number of Lines:", "10", "Creating arrays-",
      "....................................", "Arrays Setup Successfully!", "Basic Option Menu", "1 - All Random Color",
      "2 - Continuous Draw System", "3 - Staggered Draw System", "4 - Create Cube", "5 - Clipping on",
      "6 - Clipping off", "7 - Delete Object", "8 - Display", "9 - Start Vozuz", "10 - File Manager", "11 - Quit",
      "12 - Texture Setup (tex ON)", "13 - Textures OFF", "Faites Voitre Choix:"}},
    {"APromptAndItsTypedAnswer",
     [](test::TestConsole& t) {
         // Two answers for three reads: the closing waitKey finds nothing and ends the run. Many
         // cases below stop this way.
         t.backend.type("ab\n42\n");
         t.console.printText("Welcome");
         t.console.readLine("Name? ");
         t.console.readInteger("Age: ");
         t.console.waitKey();
     },
     {"Welcome", "Name?", "ab", "Age:", "42"}},
    {"AWrongAnswerAndTheRedo",
     [](test::TestConsole& t) {
         // "x" is not a number, so readInteger asks again by itself; the refused answer and the
         // repeated prompt are both heard.
         t.backend.type("x\n7\n");
         t.console.readInteger("Count: ");
     },
     {"Count:", "x", "Redo from start", "Count:", "7"}},
    {"TypingIsHeardWhenEnteredNotKeyByKey",
     [](test::TestConsole& t) {
         // The two backspaces take "c" and "b" away, leaving "a", and "xy" follows: the line
         // entered is "axy".
         t.backend.type("abc\b\bxy\n");
         t.console.readLine("Word? ");
         t.console.printText("done");
         t.console.waitKey();
     },
     {"Word?", "axy", "done"}},
    {"AnEmptyAnswerSaysNothingMore",
     [](test::TestConsole& t) {
         t.backend.type("\n");
         t.console.readLine("Name? ");
         t.console.waitKey();
     },
     {"Name?"}},
    {"RowsThatLeaveBeforeAnyPromptAreStillHeard",
     [](test::TestConsole& t) {
         // The clear comes before anything waits for a key, so the two rows have to be said as
         // they leave.
         t.console.printText("Working");
         t.console.printText("Done!");
         t.console.clearScreen();
         t.console.printText("Menu");
         t.console.waitKey();
     },
     {"Working", "Done!", "Menu"}},
    {"AClearedAndRedrawnScreenIsHeardAsItsNewRows",
     [](test::TestConsole& t) {
         // The space answers the first waitKey only. "Title" is expected twice because the clear
         // makes it a new row, although its text is the same.
         t.backend.type(" ");
         t.console.printText("Title");
         t.console.printText("One");
         t.console.waitKey();
         t.console.clearScreen();
         t.console.printText("Title");
         t.console.printText("Two");
         t.console.waitKey();
     },
     {"Title", "One", "Title", "Two"}},
    {"AChangeOfModeClearsTheScreenOnce",
     [](test::TestConsole& t) {
         t.backend.type(" ");
         t.console.printText("Press a key");
         t.console.waitKey();
         // The mode change already empties the screen, so the clear after it has no rows left to
         // say. "Press a key" must not come a second time.
         t.console.setMode(Mode::GraphicsMode);
         t.console.clearScreen();
         pollLoop(t.console, 100, [&](int) { printAt(t.console, 1, "Speed 4"); });
     },
     {"Press a key", "Speed 4"}},
    {"AnOverwrittenRowIsHeardAsItEndsUp",
     [](test::TestConsole& t) {
         t.console.printText("|          |");
         // The three bars are equally wide and land on row 1, the row of the empty bar. Only the
         // last state, ten dots, is heard.
         for (const char* progress : {"|...       |", "|......    |", "|..........|"}) printAt(t.console, 1, progress);
         t.console.printText("Finished");
         t.console.waitKey();
     },
     {"..........", "Finished"}},
    {"ScrolledRowsAreHeardOnceInOrder",
     [](test::TestConsole& t) {
         t.backend.type(" ");
         for (int line = 1; line <= 30; ++line) t.console.printText("line " + std::to_string(line));
         t.console.waitKey();
         t.console.printText("line 31");
         t.console.waitKey();
     },
     [] {
         Lines lines;
         for (int line = 1; line <= 31; ++line) lines.push_back("line " + std::to_string(line));
         return lines;
     }()},
    {"FramesAreLeftOutAndBlanksMadeOne",
     [](test::TestConsole& t) {
         // The hyphen in "x-y" belongs to the text and stays, while each run of blanks shrinks to
         // one.
         for (const char* row : {"   +==========+", "   | Basic  Menu  |", "   +----------+", "<  1 - Quit  >", "x-y   :   3"})
             t.console.printText(row);
         t.console.waitKey();
     },
     {"Basic Menu", "1 - Quit", "x-y : 3"}},
    {"AnAnswerInAFrameIsHeardWithoutTheFrame",
     [](test::TestConsole& t) {
         // The answer is itself a character that frames are made of, and it shares its row with
         // the frame's sides. It must still be heard.
         t.backend.type("-\n");
         printFrame(t.console, 0, 30);
         t.console.setCursor(2, 3);
         t.console.readLine("Sign? ");
         t.console.waitKey();
     },
     {"Sign?", "-"}},
    {"AnAnswerWrittenOverBeforeTheNextPromptIsStillHeard",
     [](test::TestConsole& t) {
         // "First: 12" takes 9 columns and "Second prompt" 13, so the new text covers the answer
         // completely before the next wait.
         t.backend.type("12\n");
         t.console.readLine("First: ");
         t.console.setCursor(1, 1);
         t.console.printText("Second prompt");
         t.console.waitKey();
     },
     {"First:", "12", "Second prompt"}},
    {"TheCodePagesCharactersAreHeardAsThemselves",
     [](test::TestConsole& t) {
         // A hex escape takes in every hex digit after it, so the character behind each one must
         // not be 0 to 9 or a to f; "v" and the blank are fine.
         t.console.printText("Caf\x82 \xC4\xC4 na\xA5ve");
         // A row of nothing but line characters is a frame and says nothing, whereas the two
         // dashes between words above are kept.
         t.console.printText("\xDA\xC4\xC4\xBF");
         t.console.waitKey();
     },
     {"Caf\u00E9 \u2500\u2500 na\u00D1ve"}},
    {"AStatusReprintedAtEveryPollIsHeardOnce",
     [](test::TestConsole& t) {
         t.console.setMode(Mode::GraphicsMode);
         // 100000 polls are 200 s of session time, far beyond the one-second spacing of status
         // lines, so a repeat would show up.
         pollLoop(t.console, 100000, [&](int) {
             printAt(t.console, 1, "Active Object :  1");
             printAt(t.console, 2, "Accel Factor  :  4");
         });
     },
     {"Active Object : 1", "Accel Factor : 4"}},
    {"AChangingStatusIsHeardAtMostEverySecond",
     [](test::TestConsole& t) {
         // The first look finds "Step 49", and each later one comes 500 polls on. After "Step
         // 4549" the next would be 5049, which the loop never reaches, so "Step 4999" comes from
         // endRun.
         t.console.setMode(Mode::GraphicsMode);
         // 5000 polls at 500 a second: ten seconds, a new value every poll.
         // The screen is looked at 0.1 s into the loop, then a second after
         // each line heard; the end of the run says the last value.
         pollLoop(t.console, 5000, [&](int n) { printAt(t.console, 1, "Step " + std::to_string(n)); });
     },
     {"Step 49", "Step 549", "Step 1049", "Step 1549", "Step 2049", "Step 2549", "Step 3049", "Step 3549",
      "Step 4049", "Step 4549", "Step 4999"}},
    {"AStatusChangeIsHeardSoonAfterAQuietSpell",
     [](test::TestConsole& t) {
         t.console.setMode(Mode::GraphicsMode);
         // The value changes at step 1234, about 2.5 s in and so well over a second after the
         // first line. Each value is expected once, although it is reprinted at every poll.
         pollLoop(t.console, 2000, [&](int n) { printAt(t.console, 2, n < 1234 ? "Accel 4" : "Accel 5"); });
     },
     {"Accel 4", "Accel 5"}},
    {"AStatusBlankedAndRedrawnWhilePollingIsNotHeardAgain",
     [](test::TestConsole& t) {
         t.console.setMode(Mode::GraphicsMode);
         pollLoop(t.console, 3000, [&](int n) {
             // Every seventh step leaves the screen blank and the next one redraws the row. No
             // prompt lies between, so the returning row does not count as new.
             if (n % 7 == 0) t.console.clearScreen();
             else printAt(t.console, 3, "Active Point : 5");
         });
     },
     {"Active Point : 5"}},
    {"LeavingTheLoopForAPromptReadsTheWholeScreen",
     [](test::TestConsole& t) {
         t.backend.type("q");
         t.console.printText("Menu");
         t.console.printText("Choice");
         t.console.waitKey();
         // Ten polls last 20 ms, too short for a look at the screen. The second waitKey must read
         // all the rows again, although they match what was said before the loop.
         pollLoop(t.console, 10, [&](int) {});
         t.console.clearScreen();
         t.console.printText("Menu");
         t.console.printText("Choice");
         t.console.waitKey();
     },
     {"Menu", "Choice", "Menu", "Choice"}},
    {"AFullEditLineSaysLineFullOnce",
     [](test::TestConsole& t) {
         // The line holds 255 keys, so the last three are refused, yet the message comes once. It
         // is said during typing and so precedes the answer. The prompt takes 6 of 80 columns: 74
         // + 80 + 80 + 21 = 255.
         t.backend.type(std::string(258, 'k') + "\n");
         t.console.readLine("Text? ");
         t.console.waitKey();
     },
     // The 255 keys that fit, as the rows they fill after the prompt.
     {"Text?", "line full", std::string(74, 'k'), std::string(80, 'k'), std::string(80, 'k'), std::string(21, 'k')}},
    {"TheLastScreenIsHeardAsTheRunEnds",
     [](test::TestConsole& t) {
         t.console.setMode(Mode::TextMode);
         t.console.printText("Goodbye");
     },
     {"Goodbye"}},
};

// GoogleTest would otherwise number the cases. It accepts only letters, digits and underscores in
// these names, and no name twice in a table.
const auto caseName = [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); };
// The prefix becomes part of the full test name and keeps this table apart from the second one,
// which runs the same test body.
INSTANTIATE_TEST_SUITE_P(Screens, Announcing, testing::ValuesIn(cases), caseName);

// A scene of 3 objects of 10 slots, as the start-up makes it for "3", "10".
Session smallSession()
{
    Session session;
    // Only the scene is replaced. The settings keep their defaults, which is where the viewer's
    // "Accel Factor : 4" below comes from.
    session.scene = createScene(3, 10);
    return session;
}

// Each screen of the program with a box, heard as the words it shows.
const Case programScreens[] = {
    {"TheFileManagersBannerMenuAndAnswer",
     [](test::TestConsole& t) {
         // The space leaves the banner, 1 asks for saving, and 3 quits. The menu is cleared and
         // redrawn after "unavailable", so that word is heard as it leaves and the menu is heard
         // twice.
         t.backend.type(" 1\n3\n");
         fileManagerMenu(t.console);
     },
     {"Vev - FileManager...", "An Integral part of Vev", "Virav - Menu", "1 - Save Object", "2 - Load Object",
      "3 - Quit to Main Menu", "The choice is yours... :", "C'est Ton Choix... :", "1", "unavailable",
      "Virav - Menu", "1 - Save Object", "2 - Load Object", "3 - Quit to Main Menu", "The choice is yours... :",
      "C'est Ton Choix... :", "3"}},
    {"TheCubeBuildersFramedQuestion",
     [](test::TestConsole& t) {
         t.backend.type("1\nn\n");
         Session session = smallSession();
         buildCube(t.console, session.scene, session.objectIndex, session.pointIndex);
     },
     {"Object to create Cube At:", "1", "Object for texturing (y/n) :", "n"}},
    {"TheCubeBuildersErrorForANegativeObject",
     [](test::TestConsole& t) {
         // The space answers the wait after the error. The list ends with the error text, so the
         // question is not expected again after a refusal.
         t.backend.type("-1\n ");
         Session session = smallSession();
         buildCube(t.console, session.scene, session.objectIndex, session.pointIndex);
     },
     {"Object to create Cube At:", "-1", "ERROR : Object does not exist", "Arrays must be Redimmed..."}},
    {"TheDisplayLoopsInstructionBoxAndStatus",
     [](test::TestConsole& t) {
         // The space closes the instruction box. The wait is needed because the step that reads
         // "m" returns before it prints the status: with "m" at the first poll, the two status
         // lines would never appear.
         t.backend.play(" {wait 100}m");
         Session session = smallSession();
         runDisplay(t.console, session.scene, session.settings, session.objectIndex, session.pointIndex);
     },
     {"INSTRUCTIONS", "2 - Active object backwards", "8 - Active object forwards", "4 - Active object left",
      "6 - Active object right", "A - Scroll through active objects", "X - Increase Acceleration Factor",
      "Z - Decrease Acceleration Factor", "B - Break Texturing", "Q - Quit", "M - Return to Main Menu",
      "Active Object : 1", "Accel Factor : 4"}},
    {"TheTextureSetupsFramedPrompts",
     [](test::TestConsole& t) {
         // In order: object 1, status on, the rainbow texture, and no viewing.
         t.backend.type("1\n1\n2\nn\n");
         Session session = smallSession();
         textureSetup(t.console, session.scene, session.settings);
     },
     // The second prompt is written over the first, whose answer still
     // shows after it.
     {"Object to change status:", "1", "1-ON 2-OFF Select One: 1", "1", "1 - Texture editor",
      "2 - Generate Rainbow Tex", "2", "View Texture (y/n):", "n"}},
    {"ThePointEditorsBannerAndKeyHelp",
     [](test::TestConsole& t) {
         // The space passes the banner, and "q" with Enter answers the menu's question.
         t.backend.type(" q\n");
         Session session = smallSession();
         pointEditor(t.console, session.scene, session.settings, session.objectIndex, session.pointIndex);
     },
     {"Welcome to Vozuz...", "A Component of the Vev Suite", "Vozuz Menu", "Use these keys at any time",
      "during the program", "x,y,z - switch to axis views", "2,4,6,8 - Move pointer", "H - Plot point",
      "P - Scroll Points", "G - Delete Point", "V - Info On", "Ah,Oui - C'est le temps pour faites voitre choix:",
      "q"}},
    {"TheExitScreens",
     [](test::TestConsole& t) {
         t.backend.type("  ");
         runExitScreens(t.console);
     },
     {"Behold the turtle...", "He only makes progress when he", "sticks his head out.", "Vev v1.0",
      "First Revision", "Open Source", "Zevu Studios 2003"}},
};

INSTANTIATE_TEST_SUITE_P(ProgramScreens, Announcing, testing::ValuesIn(programScreens), caseName);

// A row's frame is left out and its words kept, also those that look like a
// frame's piece: a minus, a dash between words, brackets inside the text.
TEST(HeardText, LeavesOutTheFrameAndKeepsTheWords)
{
    // Each pair is a row and its heard form, in UTF-8 and not in the code page. Near twins mark
    // the borders: a lone "-" or "+" is text but a run of them is frame, and brackets touching
    // their words stay while those set off by blanks go.
    const std::pair<const char*, const char*> rows[] = {
        {"+~~~~~~~~~~~~~~~~~~+", ""},
        {"(~~~~~~~~~~~~~~~~~~)", ""},
        {"(   Virav        -      Menu       )", "Virav - Menu"},
        {"|-------------------------------------|", ""},
        {"   +----------+   ", ""},
        {"| 12 - Texture Setup (tex ON)  |", "12 - Texture Setup (tex ON)"},
        {"             |.........          |", "........."},
        {"<    He only makes progress when he    >", "He only makes progress when he"},
        {"|  |", ""},
        {"-", "-"},
        {"  +  ", "+"},
        {"| - |", "-"},
        {"Accel Factor  : -3", "Accel Factor : -3"},
        {"-5 degrees", "-5 degrees"},
        {"x -", "x -"},
        {"1-ON 2-OFF Select One:", "1-ON 2-OFF Select One:"},
        {"(tex ON)", "(tex ON)"},
        {"\u2551 Menu \u2551", "Menu"},
        {"\u2502r\u00E9sum\u00E9\u2502", "r\u00E9sum\u00E9"},
        {"\u250C\u2500\u2500\u2510", ""},
    };
    // The row is added to the message because a failure would otherwise show just the two results,
    // not which pair they came from.
    for (const auto& [row, heard] : rows) EXPECT_EQ(heardText(row), heard) << '"' << row << '"';
}

// The screen as lines to copy: the code page's characters as themselves, each
// row's trailing blanks trimmed, inner and leading blanks kept, no blank rows
// after the last written one; 40 columns on the graphics screen.
TEST(ScreenText, IsTheGridAsLinesOfItsCharacters)
{
    test::TestConsole t;
    t.console.setMode(Mode::GraphicsMode);
    t.console.printText("\xDA\xC4\xBF  r\x82sum\x82");
    // An empty text still takes a row, and being between written rows it must appear as an empty
    // line.
    t.console.printText("");
    t.console.printText("  two  blanks");
    EXPECT_EQ(screenLines(t.console.state()), (Lines{"\u250C\u2500\u2510  r\u00E9sum\u00E9", "", "  two  blanks"}));
    // Unlike screenLines, screenRowText does not trim: row 3 comes back at the full width.
    EXPECT_EQ(screenRowText(t.console.state(), 3).size(), size_t{graphicsColumns});
    // The last argument is the column to start from, counted from 1, so 3 skips the two leading
    // blanks. "two  blanks" has 11 characters, and 2 + 11 = 13 is what the padding subtracts.
    EXPECT_EQ(screenRowText(t.console.state(), 3, 3), "two  blanks" + std::string(graphicsColumns - 13, ' '));
    t.console.clearScreen();
    // A cleared screen gives no lines at all, rather than one empty line per row.
    EXPECT_TRUE(screenLines(t.console.state()).empty());
}

} // namespace
} // namespace vev
