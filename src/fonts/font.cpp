/*
 * Wraps the embedded glyph and character tables in two shared fonts, each built on first use, and
 * encodes single code points as UTF-8.
 */
#include "fonts/font.h"

#include "fonts/embedded_fonts.h"

namespace vev {

const Font& font8x8()
{
    static const Font font{8, 8, embedded::vgaFont8x8, embedded::vgaFont8x8Characters};
    return font;
}

const Font& font8x16()
{
    static const Font font{8, 16, embedded::vgaFont8x16, embedded::vgaFont8x16Characters};
    return font;
}

void appendUtf8(std::string& text, char32_t character)
{
    // Surrogates and values past the Unicode range are replaced before the length is chosen, so
    // they come out as EF BF BD.
    if (character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF)) character = 0xFFFD;
    const auto byte = [&](char32_t bits) { text += static_cast<char>(bits); };
    if (character < 0x80) {
        byte(character);
    } else if (character < 0x800) {
        byte(0xC0 | (character >> 6));
        byte(0x80 | (character & 0x3F));
    } else if (character < 0x10000) {
        // Four, six and six bits: U+2588 gives E2 96 88.
        byte(0xE0 | (character >> 12));
        byte(0x80 | ((character >> 6) & 0x3F));
        byte(0x80 | (character & 0x3F));
    } else {
        byte(0xF0 | (character >> 18));
        byte(0x80 | ((character >> 12) & 0x3F));
        byte(0x80 | ((character >> 6) & 0x3F));
        byte(0x80 | (character & 0x3F));
    }
}

} // namespace vev
