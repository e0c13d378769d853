#pragma once

// The console's text grid as text: each cell's character as the font of its
// mode shows it (the code page's box drawing and accented letters), in UTF-8.
// What is read aloud and what the page lets a person select and copy.

#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace vev {

struct ConsoleState;

// Row `row` (1-based) from `firstColumn` to `lastColumn` or the grid's last,
// in UTF-8.
std::string screenRowText(const ConsoleState& state, int row, int firstColumn = 1, int lastColumn = std::numeric_limits<int>::max());

// Every row with its trailing blanks trimmed, and no blank rows after the last
// written one: the screen as lines to copy.
std::vector<std::string> screenLines(const ConsoleState& state);

// A row as a listener hears it: blanks at the ends trimmed and runs of blanks
// inside made one, and the frame around it left out. The frame is the words
// at either end made only of box characters (+ = - ~ _ | < > ( ) and the
// code page's lines and blocks), but for a lone + = - ~ _, which no box
// draws by itself; and the side bars (| and the code page's upright lines)
// that touch the first or the last word. Empty when the row holds nothing
// else.
std::string heardText(std::string_view rowText);

} // namespace vev
