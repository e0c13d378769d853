#include "screen/keys.h"

#include <array>
#include <cstdint>

namespace vev::keys {

namespace {

// PC BIOS scan codes, in the order of Special.
constexpr std::array<uint8_t, 22> scanCodes = {
    0x48, 0x50, 0x4B, 0x4D,             // Up, Down, Left, Right
    0x47, 0x4F, 0x49, 0x51, 0x52, 0x53, // Home, End, PageUp, PageDown, Insert, Delete
    0x3B, 0x3C, 0x3D, 0x3E, 0x3F,       // F1-F5
    0x40, 0x41, 0x42, 0x43, 0x44,       // F6-F10
    0x85, 0x86,                         // F11, F12
};

} // namespace

Key special(Special key) {
    Key result(1, '\0');
    result += static_cast<char>(scanCodes.at(static_cast<size_t>(key)));
    return result;
}

} // namespace vev::keys
