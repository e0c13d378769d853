#pragma once

// The console's character set: its two fonts, built into the program. The
// console draws its GraphicsMode text with them into its own pixels, and the
// presenting code draws TextMode pictures with them, so they sit below both.

#include <cstdint>
#include <string>

namespace vev {

// A font of 256 glyphs, one byte per glyph row (bit 7 is the leftmost pixel).
// Printable ASCII characters sit at their own codes.
struct Font {
    int width = 8;
    int height = 8;
    const uint8_t* glyphs = nullptr; // 256 * height bytes
    const char32_t* characters = nullptr; // 256 code points: what each glyph shows
    const uint8_t* glyph(unsigned char c) const { return glyphs + c * height; }
    bool pixel(unsigned char c, int x, int y) const { return (glyphs[c * height + y] >> (7 - x)) & 1; }
    // The character that the glyph of `c` shows, as the font's own Unicode
    // table says: how the console's text is written out as text.
    char32_t character(unsigned char c) const { return characters[c]; }
};
const Font& font8x8();  // the cells of GraphicsMode
const Font& font8x16(); // the cells of TextMode

} // namespace vev

namespace vev {

// Appends `character` to `text` in UTF-8 (U+FFFD for what is no character).
void appendUtf8(std::string& text, char32_t character);

} // namespace vev
