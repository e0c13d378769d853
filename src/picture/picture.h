#pragma once

// What the console looks like: its state drawn as an image. Shared by every
// back end (the headless snapshots, the window, screenshots).

#include <array>
#include <cstdint>
#include <vector>

#include "fonts/font.h"
#include "screen/console_state.h"

namespace vev {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// The standard VGA default palette, 6-bit components widened to 8 bits.
const std::array<Rgb, 256>& vgaPalette();

// A picture: palette indices or RGB pixels, row by row.
struct IndexedImage {
    int width = 0, height = 0;
    std::vector<uint8_t> index;
};
struct RgbImage {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
};

// TextMode pictures are 720 x 400: 9 x 16 cells in 80 columns, 18 x 16
// (each dot doubled) in 40. GraphicsMode pictures are 320 x 200.
inline constexpr int textPictureWidth = 720;
inline constexpr int textPictureHeight = 400;

struct PictureOptions {
    bool blinkOn = true;     // the blink phase: false hides blinking characters
    // Draw the line-input cursor as an underline of the cursor cell: rows 14-15
    // of a TextMode cell in its foreground colour, the bottom row of a
    // GraphicsMode cell in the text colour.
    bool showCursor = false;
};

// The console's picture in palette indices (GraphicsMode: its pixels; TextMode:
// the 16 text colours, which are palette entries 0-15).
IndexedImage renderIndexed(const ConsoleState& state, const PictureOptions& options = {});
// The same into an image the caller keeps, so that a window presenting every
// frame reuses its buffer.
void renderIndexed(const ConsoleState& state, const PictureOptions& options, IndexedImage& into);
RgbImage toRgb(const IndexedImage& image);

} // namespace vev
