#pragma once

#include <cstdint>

namespace vev {

// The eight rows of the GraphicsMode glyph of `c`, bit 7 leftmost. The console
// draws text into its pixels with these.
const uint8_t* graphicsGlyph(unsigned char c);

} // namespace vev
