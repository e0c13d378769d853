#pragma once

// Drawing onto the console's pixels: lines, circles and the glyphs of
// GraphicsMode text, with the bookkeeping of which cells still show their
// glyph. Functions of the state they draw on, which they are given: the
// display loop draws millions of lines a second, and a painter holding the
// state would have to be looked through at every pixel row.

#include <cstdint>

#include "screen/console_state.h"

namespace vev::painter {

// Clipped to the screen; colour -1 is the drawing colour, others give their
// low eight bits. False when nothing of it lies on the screen.
bool drawLine(ConsoleState& state, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour);
// The screen's pixel aspect makes it round on a 4:3 display.
void drawCircle(ConsoleState& state, int16_t x, int16_t y, int16_t radius, int16_t colour);
// The glyph of `c` into the cell at `row`, `column` (from 1) in the graphics
// text colour, noted as shown there.
void drawGlyph(ConsoleState& state, int row, int column, char c);

} // namespace vev::painter
