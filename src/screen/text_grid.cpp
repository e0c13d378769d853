/*
 * Writes characters into the grid at the cursor, ends lines, scrolls and blanks, all on one
 * ConsoleState. Text longer than the rest of its row goes through writeWrapping, and text that
 * fits goes to writeCells. In GraphicsMode the grid, the pixels and the shownGlyphs record
 * describe the same cells and must change together, or a later write would leave out a glyph that
 * is gone. The observers are told before a scroll or a clear touches the grid.
 */
#include "screen/text_grid.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "screen/painter.h"

namespace vev::grid {

namespace {

void blankRow(ConsoleState& state, int row)
{
    const size_t r = static_cast<size_t>(row - 1);
    const Cell blank{' ', state.textAttribute};
    state.grid[r].fill(blank);
    if (state.mode == Mode::GraphicsMode) {
        std::memset(&state.pixels[r * graphicsCellSize * screenWidth], 0, static_cast<size_t>(graphicsCellSize * screenWidth));
        // With its bits cleared the row shows no glyph, so whatever is written there next is
        // drawn, even a blank.
        state.shownGlyphs.showing[r] = 0;
        state.shownGlyphs.rows[r].characters.fill(' ');
    }
}

// Rows 1-24 move up one row; row 25 stays where it is.
void scrollWindow(ConsoleState& state, ObserverHub& observers)
{
    // First of all, while row 1 still holds the text that the move below overwrites.
    observers.windowScrolling();
    std::move(state.grid.begin() + 1, state.grid.begin() + windowRows, state.grid.begin());
    if (state.mode == Mode::GraphicsMode) {
        const size_t rowBytes = static_cast<size_t>(graphicsCellSize * screenWidth);
        std::memmove(state.pixels.data(), state.pixels.data() + rowBytes, rowBytes * (windowRows - 1));
        // The glyphs move with their pixels.
        ShownGlyphs& shown = state.shownGlyphs;
        std::move(shown.showing.begin() + 1, shown.showing.begin() + windowRows, shown.showing.begin());
        std::move(shown.rows.begin() + 1, shown.rows.begin() + windowRows, shown.rows.begin());
        const uint32_t lastRow = 1u << (gridRows - 1);
        // The last row's bit stays, as that row does not move; row 2's bit becomes row 1's, whose
        // old bit drops out.
        shown.rowsShowing = (shown.rowsShowing & lastRow) | ((shown.rowsShowing >> 1) & (lastRow - 1));
    }
    blankRow(state, windowRows);
}

// Stores one character in the grid and, in GraphicsMode, draws its glyph
// unless the cell shows it already.
inline void writeCell(ConsoleState& state, int row, int column, char c)
{
    const size_t r = static_cast<size_t>(row - 1);
    const size_t k = static_cast<size_t>(column - 1);
    state.grid[r][k] = Cell{c, state.textAttribute};
    if (state.mode != Mode::GraphicsMode) return;
    ShownGlyphs& shown = state.shownGlyphs;
    ShownGlyphs::Row& shownRow = shown.rows[r];
    const uint64_t bit = uint64_t{1} << k;
    const bool showing = (shown.showing[r] & bit) != 0 && shownRow.characters[k] == c &&
                         shownRow.inks[k] == static_cast<uint8_t>(state.graphicsTextColour);
    shownRow.characters[k] = c;
    if (!showing) {
        painter::drawGlyph(state, row, column, c);
        if (!shown.recorded) return;
    }
    const uint32_t style = state.textStyle();
    // holdsText compares one style for the whole row, so the row takes this cell's style when no
    // other cell shows a glyph and is marked mixed otherwise.
    if (shownRow.style != style) shownRow.style = (shown.showing[r] & ~bit) == 0 ? style : ShownGlyphs::mixedStyles;
}




} // namespace

namespace detail {

// A text that fits in its row, in the cells of `row` from `column` (both
// from 0), where it is not there already.
[[gnu::noinline]] void writeCells(ConsoleState& state, size_t row, size_t column, std::string_view text)
{
    if (state.mode != Mode::GraphicsMode) {
        Cell* const cells = &state.grid[row][column];
        for (size_t i = 0; i < text.size(); ++i) cells[i] = Cell{text[i], state.textAttribute};
        return;
    }
    // The cells are found from the cursor here, so `row` and `column` must be the cursor's, as
    // writeText passes them.
    for (size_t i = 0; i < text.size(); ++i)
        writeCell(state, state.cursorRow, state.cursorColumn + static_cast<int>(i), text[i]);
}


// A text longer than the rest of the row: it starts on the next one when it
// is to, and wraps where it still does not fit.
[[gnu::noinline]] void writeWrapping(ConsoleState& state, ObserverHub& observers, std::string_view text, bool roomTest)
{
    if (roomTest && state.cursorColumn != 1) lineEnd(state, observers);
    // Measured again, as the line end may have made room. With 40 columns and the cursor at 31, a
    // text of 12 moves whole to the next row under roomTest; without it, 10 characters go here and
    // 2 below.
    if (text.size() > static_cast<size_t>(state.columns - state.cursorColumn + 1)) {
        for (char c : text) putCharacter(state, observers, c);
        return;
    }
    writeText(state, observers, text, false);
}

} // namespace detail

void clearAll(ConsoleState& state, ObserverHub& observers)
{
    observers.screenClearing();
    blankAll(state);
}

void blankAll(ConsoleState& state)
{
    const Cell blank{' ', state.mode == Mode::TextMode ? state.textAttribute : uint8_t{0x07}};
    for (auto& row : state.grid) row.fill(blank);
    state.pixels.fill(0);
    // Goes with the pixels: a cell still counted as showing its letter would not be drawn again.
    state.shownGlyphs.forgetAll();
    for (ShownGlyphs::Row& row : state.shownGlyphs.rows) row.characters.fill(' ');
    state.cursorRow = 1;
    state.cursorColumn = 1;
}



void lineEnd(ConsoleState& state, ObserverHub& observers)
{
    if (state.cursorRow < windowRows) {
        ++state.cursorRow;
    } else {
        // A cursor on row 25 comes here too: the window scrolls and the cursor returns to row 24.
        scrollWindow(state, observers);
        state.cursorRow = windowRows;
    }
    state.cursorColumn = 1;
}



void putCharacter(ConsoleState& state, ObserverHub& observers, char c)
{
    if (state.cursorColumn > state.columns) lineEnd(state, observers);
    writeCell(state, state.cursorRow, state.cursorColumn, c);
    ++state.cursorColumn;
}



void eraseCharacter(ConsoleState& state)
{
    // From column 1 the cursor goes back to the last column of the row above; at row 1, column 1
    // it stays and that cell is blanked.
    if (state.cursorColumn > 1) {
        --state.cursorColumn;
    } else if (state.cursorRow > 1) {
        --state.cursorRow;
        state.cursorColumn = state.columns;
    }
    writeCell(state, state.cursorRow, state.cursorColumn, ' ');
}

} // namespace vev::grid
