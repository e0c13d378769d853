#pragma once

// The console's character set: its two fonts, built into the program. The
// console draws its GraphicsMode text with them into its own pixels, and the
// presenting code draws TextMode pictures with them, so they sit below both.

#include <cstdint>

namespace vev {

// A font of 256 glyphs, one byte per glyph row (bit 7 is the leftmost pixel).
// Printable ASCII characters sit at their own codes.
struct Font {
    int width = 8;
    int height = 8;
    const uint8_t* glyphs = nullptr; // 256 * height bytes
    const uint8_t* glyph(unsigned char c) const { return glyphs + c * height; }
    bool pixel(unsigned char c, int x, int y) const { return (glyphs[c * height + y] >> (7 - x)) & 1; }
};
const Font& font8x8();  // the cells of GraphicsMode
const Font& font8x16(); // the cells of TextMode

} // namespace vev
