#pragma once

#include <cstdint>

// The fonts' glyphs and characters, generated at build time from the
// console-setup fonts (see data/fonts/).
namespace vev::embedded {
extern const uint8_t vgaFont8x8[256 * 8];
extern const uint8_t vgaFont8x16[256 * 16];
extern const char32_t vgaFont8x8Characters[256];
extern const char32_t vgaFont8x16Characters[256];
} // namespace vev::embedded
