/*
 * Runs the whole program on one console: a start-up dialogue that creates the scene, a menu loop
 * that lends the scene to the tools, then two closing screens. runProgram owns the Session and
 * passes it by reference, so the scene, the settings and the two indexes carry over from one tool
 * to the next. Start-up has to come first, because it fills the scene and settings that the menu
 * works on. RunEnded and StoppingError unwind out of whichever step is active, and runProgram
 * turns them into the exit status.
 */
#include "shell/shell.h"

#include <array>
#include <string_view>

#include "editor/point_editor.h"
#include "base/exit_status.h"
#include "screen/text_blocks.h"
#include "texture/texture_setup.h"
#include "tools/cube_builder.h"
#include "tools/delete_object.h"
#include "tools/file_manager.h"
#include "tools/random_colours.h"
#include "viewer/display.h"

namespace vev {

namespace {

// The progress box, 13 blanks in, 36 wide inside.
constexpr int progressIndent = 13;
constexpr int progressInner = 36;

// Where the dots of each creation stage go: fixed places on row 6, whatever
// the dialogue above has moved.
struct ProgressDots {
    int16_t column;
    std::string_view dots;
};
// Together the runs fill columns 15 to 50, the 36 columns of progressInner. Stage 1 covers 15 to
// 23, so stage 2, starting at 22, overprints its last two dots.
constexpr std::array<ProgressDots, 4> progressDots{{
    {15, "........."},
    {22, "..........."},
    {33, "..........."},
    {44, "......."},
}};

constexpr std::array<std::string_view, 17> menuBox{
    "+==============================+",
    "| Basic Option Menu            |",
    "+------------------------------+",
    "| 1 - All Random Color         |",
    "| 2 - Continuous Draw System   |",
    "| 3 - Staggered Draw System    |",
    "| 4 - Create Cube              |",
    "| 5 - Clipping on              |",
    "| 6 - Clipping off             |",
    "| 7 - Delete Object            |",
    "| 8 - Display                  |",
    "| 9 - Start Vozuz              |",
    "| 10 - File Manager            |",
    "| 11 - Quit                    |",
    "| 12 - Texture Setup (tex ON)  |",
    "| 13 - Textures OFF            |",
    "+==============================+",
};

constexpr std::array<std::string_view, 5> turtleBox{
    "+======================================+",
    "<  Behold the turtle...                >",
    "<    He only makes progress when he    >",
    "<      sticks his head out.            >",
    "+======================================+",
};

constexpr std::array<std::string_view, 4> credits{
    "Vev v1.0",
    "First Revision",
    "Open Source",
    "Zevu Studios 2003",
};

// The values are the numbers printed in menuBox, so renumbering an entry means changing both. The
// enum is unscoped so that the int16_t typed at the menu compares with it without a cast.
enum MenuChoice : int16_t {
    randomColourChoice = 1,
    continuousChoice = 2,
    staggeredChoice = 3,
    cubeChoice = 4,
    clippingOnChoice = 5,
    clippingOffChoice = 6,
    deleteChoice = 7,
    displayChoice = 8,
    editorChoice = 9,
    fileManagerChoice = 10,
    quitChoice = 11,
    textureSetupChoice = 12,
    texturesOffChoice = 13,
};

void showMenu(Console& console)
{
    console.clearScreen();
    console.setCursor(7, 1);
    printLines(console, menuBox);
}

// Every choice is its own test of the one number, as the menu always did.
void dispatch(Console& console, Session& session, int16_t menuChoice)
{
    Settings& settings = session.settings;
    if (menuChoice == randomColourChoice) randomColours(console, session.scene, session.objectIndex, session.pointIndex);
    if (menuChoice == continuousChoice) settings.drawStep = 1;
    if (menuChoice == staggeredChoice) settings.drawStep = 2;
    // Both indexes go by reference: buildCube leaves the typed object number in objectIndex, even
    // one that names no object, and the next tool starts from it.
    if (menuChoice == cubeChoice) buildCube(console, session.scene, session.objectIndex, session.pointIndex);
    if (menuChoice == clippingOnChoice) settings.clippingOn = 1;
    if (menuChoice == clippingOffChoice) settings.clippingOn = 0;
    if (menuChoice == deleteChoice) deleteObject(console, session.scene, session.objectIndex, session.pointIndex);
    if (menuChoice == displayChoice) runDisplay(console, session.scene, settings, session.objectIndex, session.pointIndex);
    if (menuChoice == editorChoice) pointEditor(console, session.scene, settings, session.objectIndex, session.pointIndex);
    if (menuChoice == fileManagerChoice) fileManagerMenu(console);
    if (menuChoice == textureSetupChoice) textureSetup(console, session.scene, settings);
    if (menuChoice == texturesOffChoice) settings.texturesOn = 0;
}

} // namespace

void runStartup(Console& console, Session& session)
{
    console.clearScreen();
    console.printText("the Rizudav Eroriv v1.0");
    const int16_t objectCount = console.readInteger("Number of Objects: ");
    const int16_t lineCount = console.readInteger("Number of Lines: ");
    console.printText("Creating arrays-");
    printFrame(console, progressIndent, progressInner);

    session.scene = createScene(objectCount, lineCount, [&](int stage) {
        // Stages count from 1 and the array from 0, so stage 4 takes the last entry; the index is
        // unchecked, so stages must stay within 1 to 4.
        const ProgressDots& dots = progressDots[static_cast<size_t>(stage - 1)];
        console.setCursor(6, dots.column);
        console.printText(dots.dots);
    });

    // The last dots left the cursor on row 6, inside the progress box.
    console.setCursor(8, 1);
    console.printText("Arrays Setup Successfully!");
    // The same state as menu choices 3 and 6: staggered drawing, clipping off.
    session.settings.drawStep = 2;
    session.settings.accelFactor = 4;
    session.settings.clippingOn = 0;
}

void runMainMenu(Console& console, Session& session)
{
    for (;;) {
        showMenu(console);
        const int16_t menuChoice = console.readInteger("Faites Voitre Choix: ");
        if (menuChoice == quitChoice) return;
        dispatch(console, session, menuChoice);
    }
}

void runExitScreens(Console& console)
{
    // A tool may have left the console in GraphicsMode, as textureEditorScreen does.
    console.setMode(Mode::TextMode);
    console.setColours(0, 7);
    for (size_t line = 0; line < turtleBox.size(); ++line) {
        console.setCursor(static_cast<int16_t>(10 + line), 5);
        console.printText(turtleBox[line]);
    }
    console.waitKey();
    console.clearScreen();
    printLines(console, credits);
    console.waitKey();
}

int runProgram(Console& console)
{
    int status = 0;
    try {
        // Declared inside the try, so the scene is already destroyed when a handler below runs.
        Session session;
        runStartup(console, session);
        runMainMenu(console, session);
        runExitScreens(console);
    } catch (const StoppingError& error) {
        status = exitStoppingError;
        // A RunEnded thrown inside this handler would not reach the catch beside it, so it needs a
        // try of its own.
        try {
            console.showStoppingError(error);
        } catch (const RunEnded& ended) {
            // The key that would have ended the run never came; it ends all the
            // same, and a signal says so in the status.
            if (ended.signal != 0) status = ended.exitStatus;
        }
    } catch (const RunEnded& ended) {
        status = ended.exitStatus;
    }
    // Reached after an ordinary end and after both handled exceptions; an exception of another
    // type passes it by.
    console.endRun();
    return status;
}

} // namespace vev
