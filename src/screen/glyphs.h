#pragma once

#include <cstdint>

#include "fonts/embedded_fonts.h"

namespace vev {

// The eight rows of the GraphicsMode glyph of `c`, bit 7 leftmost (font8x8's):
// the console draws text into its pixels with these, a few times at most in
// each step of the display loop, where a call to find the font would show.
inline const uint8_t* graphicsGlyph(unsigned char c) { return embedded::vgaFont8x8 + c * 8; }

} // namespace vev
