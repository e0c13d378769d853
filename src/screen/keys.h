#pragma once

#include <string>
#include <string_view>

namespace vev {

// A key as pollKey returns it: one character, or for a key that produces no
// character a NUL followed by the key's PC scan code.
using Key = std::string;

namespace keys {

inline constexpr char enter = '\r';
inline constexpr char backspace = '\b';
inline constexpr char escape = '\x1b';
inline constexpr char tab = '\t';

// Keys without a character, by name.
enum class Special { Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert, Delete,
                     F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12 };

Key special(Special key);
inline Key character(char c) { return Key(1, c); }

} // namespace keys
} // namespace vev
