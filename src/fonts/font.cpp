#include "fonts/font.h"

namespace vev {

namespace embedded {
// Generated at build time from the console-setup fonts (see data/fonts/).
extern const uint8_t vgaFont8x8[256 * 8];
extern const uint8_t vgaFont8x16[256 * 16];
} // namespace embedded

const Font& font8x8()
{
    static const Font font{8, 8, embedded::vgaFont8x8};
    return font;
}

const Font& font8x16()
{
    static const Font font{8, 16, embedded::vgaFont8x16};
    return font;
}

} // namespace vev
