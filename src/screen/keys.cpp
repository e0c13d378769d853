#include "screen/keys.h"

#include <array>
#include <cstdio>
#include <ostream>

namespace vev {

std::string Key::text() const
{
    switch (form_) {
    case Form::None: return {};
    case Form::Character: return std::string(1, character());
    case Form::NoCharacter: return std::string{'\0', static_cast<char>(byte_)};
    }
    return {};
}

std::ostream& operator<<(std::ostream& out, const Key& key)
{
    if (!key) return out << "none";
    char text[16];
    const unsigned code = key.isCharacter() ? static_cast<unsigned char>(key.character()) : key.scanCode();
    if (!key.isCharacter())
        std::snprintf(text, sizeof text, "scan 0x%02X", code);
    else if (code >= 0x20 && code <= 0x7E)
        std::snprintf(text, sizeof text, "'%c'", static_cast<char>(code));
    else
        std::snprintf(text, sizeof text, "'\\x%02x'", code);
    return out << text;
}

namespace keys {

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

Key special(Special key) { return Key::withScanCode(scanCodes.at(static_cast<size_t>(key))); }

} // namespace keys
} // namespace vev
