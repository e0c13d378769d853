#pragma once

// The two console fonts, built into the program. Kept apart from the rest of
// the presenting code so that the console itself, which draws its GraphicsMode
// text into its pixels, can use them without depending on the renderer.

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
