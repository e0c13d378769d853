#pragma once

// Text on the console's grid: characters at the cursor, line ends and the
// scrolling of rows 1-24, blanking; in GraphicsMode each character is also
// its glyph in the pixels, drawn only where the cell does not show it
// already. Functions of the state they write on, as the painter's are; the
// observers hear of text about to leave the screen.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "screen/console_state.h"
#include "screen/observer_hub.h"
#include "screen/painter.h"

namespace vev::grid {

// printText's and printNumber's text: wrapped to the next row first if it
// does not fit, then the line end.
void printLine(ConsoleState& state, ObserverHub& observers, std::string_view text);
// `text` at the cursor. With `roomTest`, a text that does not fit in the rest
// of the row starts on the next one (unless the cursor is at its start); a
// text longer than a row wraps.
void writeText(ConsoleState& state, ObserverHub& observers, std::string_view text, bool roomTest);
// One character at the cursor, wrapping first when the cursor stands past
// the last column (so a text exactly as wide as a row ends the row, and its
// line end moves down one row only).
void putCharacter(ConsoleState& state, ObserverHub& observers, char c);
// The cursor to column 1 of the next row, scrolling rows 1-24 up at row 24.
void lineEnd(ConsoleState& state, ObserverHub& observers);
// The character left of the cursor blanked, the cursor on it (line input's
// Backspace).
void eraseCharacter(ConsoleState& state);
// The observers read the text about to go, then the whole screen is blank,
// the cursor at row 1, column 1.
void clearAll(ConsoleState& state, ObserverHub& observers);
// The same without telling anyone (the mode being left was heard).
void blankAll(ConsoleState& state);

// ---- what the display loop writes at every step, inline where it is written ----

namespace detail {

// Eight, four bytes of a text as one word, to compare texts a word at a time.
inline uint64_t word8(const char* from)
{
    uint64_t word;
    std::memcpy(&word, from, sizeof word);
    return word;
}

inline uint32_t word4(const char* from)
{
    uint32_t word;
    std::memcpy(&word, from, sizeof word);
    return word;
}

// Whether the `size` (at least 1) characters at `have` and `want` are the
// same: in words that may overlap at the end, and one test at the end rather
// than one a character.
inline bool sameCharacters(const char* have, const char* want, size_t size)
{
    if (size >= 8) {
        uint64_t differences = word8(have + size - 8) ^ word8(want + size - 8);
        for (size_t done = 0; done + 8 <= size; done += 8) differences |= word8(have + done) ^ word8(want + done);
        return differences == 0;
    }
    if (size >= 4) return ((word4(have) ^ word4(want)) | (word4(have + size - 4) ^ word4(want + size - 4))) == 0;
    // One to three: the first, middle and last cover them all.
    const size_t middle = size / 2;
    return ((have[0] ^ want[0]) | (have[middle] ^ want[middle]) | (have[size - 1] ^ want[size - 1])) == 0;
}

// In GraphicsMode: whether the cells of `row` from `column` (both from 0) on
// hold the characters of `text` (not empty, and fitting in the row), and
// those that show their glyph (all, or none) in the current colours.
inline bool holdsText(const ConsoleState& state, size_t row, size_t column, std::string_view text)
{
    const ShownGlyphs::Row& shown = state.shownGlyphs.rows[row];
    return shown.style == state.textStyle() && sameCharacters(&shown.characters[column], text.data(), text.size());
}

// The glyphs of the cells in `redraw` (bit k - 1 for column k) again: the
// row holds the text, but lines were drawn over them since.
inline void redrawGlyphs(ConsoleState& state, size_t row, size_t column, std::string_view text, uint64_t redraw)
{
    do {
        const int k = std::countr_zero(redraw);
        redraw &= redraw - 1;
        state.grid[row][static_cast<size_t>(k)].attribute = state.textAttribute;
        painter::drawGlyph(state, static_cast<int>(row) + 1, k + 1, text[static_cast<size_t>(k) - column]);
    } while (redraw != 0);
}

void writeCells(ConsoleState& state, size_t row, size_t column, std::string_view text);
void writeWrapping(ConsoleState& state, ObserverHub& observers, std::string_view text, bool roomTest);

} // namespace detail

inline void writeText(ConsoleState& state, ObserverHub& observers, std::string_view text, bool roomTest)
{
    const size_t size = text.size();
    if (size > static_cast<size_t>(state.columns - state.cursorColumn + 1)) [[unlikely]] {
        detail::writeWrapping(state, observers, text, roomTest);
        return;
    }
    if (size == 0) return;
    // It fits in the row: no wrap to test for at each character, and what
    // the row shows already stays.
    const size_t row = static_cast<size_t>(state.cursorRow - 1);
    const size_t column = static_cast<size_t>(state.cursorColumn - 1);
    if (state.mode == Mode::GraphicsMode && detail::holdsText(state, row, column, text)) {
        // Only the cells drawn over since need their glyph again.
        const uint64_t redraw = (((uint64_t{1} << size) - 1) << column) & ~state.shownGlyphs.showing[row];
        if (redraw != 0) detail::redrawGlyphs(state, row, column, text, redraw);
    } else {
        detail::writeCells(state, row, column, text);
    }
    state.cursorColumn += static_cast<int>(size);
}

inline void printLine(ConsoleState& state, ObserverHub& observers, std::string_view text)
{
    writeText(state, observers, text, true);
    lineEnd(state, observers);
}

} // namespace vev::grid
