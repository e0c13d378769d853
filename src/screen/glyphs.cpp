/*
 * Finds a character's rows within the 8 x 8 font.
 */
#include "screen/glyphs.h"

#include "fonts/font.h"

namespace vev {

const uint8_t* graphicsGlyph(unsigned char c)
{
    const Font& font = font8x8();
    // With height 8, 'A' (65) starts at byte 520.
    return font.glyphs + c * font.height;
}

} // namespace vev
