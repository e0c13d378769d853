/*
 * Holds the expected menu and turtle box as plain lines of text, so that each test adds its own
 * row and column.
 */
#pragma once

// Screens the tests of several folders expect, as the program must show them.

#include <string>
#include <vector>

namespace vev::test {

// Each line is 32 characters wide. Tests address lines by index, so inserting one shifts the rows
// they expect.
inline const std::vector<std::string> mainMenuLines{
    "+==============================+", "| Basic Option Menu            |", "+------------------------------+",
    "| 1 - All Random Color         |", "| 2 - Continuous Draw System   |", "| 3 - Staggered Draw System    |",
    "| 4 - Create Cube              |", "| 5 - Clipping on              |", "| 6 - Clipping off             |",
    "| 7 - Delete Object            |", "| 8 - Display                  |", "| 9 - Start Vozuz              |",
    "| 10 - File Manager            |", "| 11 - Quit                    |", "| 12 - Texture Setup (tex ON)  |",
    "| 13 - Textures OFF            |", "+==============================+",
};

// Five lines of 40 characters, the full width of a 40-column screen.
inline const std::vector<std::string> turtleBoxLines{
    "+======================================+", "<  Behold the turtle...                >",
    "<    He only makes progress when he    >", "<      sticks his head out.            >",
    "+======================================+",
};

} // namespace vev::test
