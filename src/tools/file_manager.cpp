#include "tools/file_manager.h"

#include <array>
#include <string_view>

#include "screen/text_blocks.h"

namespace vev {

namespace {

constexpr std::array<std::string_view, 4> banner = {
    "+================================+",
    "| Vev - FileManager...           |",
    "|  An Integral part of Vev       |",
    "+================================+",
};

constexpr std::array<std::string_view, 7> menu = {
    "+~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~+",
    "(   Virav        -      Menu       )",
    "(~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~)",
    "(   1 - Save Object                )",
    "(   2 - Load Object                )",
    "(   3 - Quit to Main Menu          )",
    "+~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~+",
};

constexpr int16_t saveObject = 1;
constexpr int16_t loadObject = 2;
constexpr int16_t quitToMainMenu = 3;

} // namespace

// Saving and loading were never written: both entries only say so, and no
// file is opened. The menu may be entered from the graphics screen, so the
// banner first switches to text; the return is always in text, 7 on 0.
void fileManagerMenu(Console& console)
{
    console.clearScreen();
    console.setMode(Mode::TextMode);
    console.clearScreen();
    console.setCursor(5, 1);
    console.setColours(4, 7);
    printLines(console, banner);
    console.waitKey();

    int16_t fileChoice = 0;
    do {
        // This clearScreen also wipes "unavailable" the moment it was printed.
        console.clearScreen();
        console.setColours(7, 9); // background 9 shows as 1, blue
        console.setCursor(7, 1);
        printLines(console, menu);
        console.setColours(0, 7);
        console.printText("The choice is yours...  :");
        fileChoice = console.readInteger("C'est Ton Choix...      :");
        if (fileChoice == saveObject) console.printText("unavailable");
        if (fileChoice == loadObject) console.printText("unavailable");
    } while (fileChoice != quitToMainMenu);
    console.setColours(7, 0);
}

} // namespace vev
