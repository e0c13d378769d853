/*
 * Packs the mode, a hash of the text cells and a hash of the pixels into separate bits of one
 * value, so each can be compared alone.
 */
#include "script/screen_check.h"

#include <array>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "screen/console_state.h"

namespace vev {

namespace {

int modeDigit(const ConsoleState& state)
{
    if (state.mode == Mode::GraphicsMode) return 2;
    return state.columns == maxColumns ? 0 : 1;
}

uint64_t textHash(const ConsoleState& state)
{
    // Sized for the widest grid: a narrower mode fills only the front, so the hash must stop at
    // size, before bytes never set.
    std::array<uint8_t, gridRows * maxColumns * 2> bytes;
    size_t size = 0;
    for (int row = 1; row <= gridRows; ++row) {
        for (int column = 1; column <= state.columns; ++column) {
            const Cell& cell = state.cell(row, column);
            bytes[size++] = static_cast<uint8_t>(cell.character);
            bytes[size++] = cell.attribute;
        }
    }
    return XXH64(bytes.data(), size, 0);
}

} // namespace

uint64_t screenCheck(const ConsoleState& state)
{
    const uint64_t mode = static_cast<uint64_t>(modeDigit(state)) << 60;
    // Down by 36 keeps the top 28 bits; up by 32 sets them between mode and pixels.
    const uint64_t text = (textHash(state) >> 36) << 32;
    const uint64_t pixels = XXH64(state.pixels.data(), screenWidth * screenHeight, 0) >> 32;
    return mode | text | pixels;
}

std::string checkModeName(int mode)
{
    switch (mode) {
    case 0: return "text with 80 columns";
    case 1: return "text with 40 columns";
    case 2: return "graphics";
    default: return "an unknown mode (" + std::to_string(mode) + ")";
    }
}

} // namespace vev
