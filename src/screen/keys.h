#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace vev {

// A key as pollKey returns it: one character, or a key that produces no
// character (the PC gives NUL followed by its scan code), or no key at all
// when a poll found none.
class Key {
public:
    constexpr Key() = default;
    constexpr explicit Key(char c) : form_(Form::Character), byte_(static_cast<uint8_t>(c)) {}
    static constexpr Key withScanCode(uint8_t code) { return Key(Form::NoCharacter, code); }

    // False for the no-key a poll returns when nothing was typed.
    constexpr explicit operator bool() const { return form_ != Form::None; }
    constexpr bool isCharacter() const { return form_ == Form::Character; }
    // The key's character; NUL for a key without one.
    constexpr char character() const { return isCharacter() ? static_cast<char>(byte_) : '\0'; }
    // The scan code of a key without a character; 0 for the others.
    constexpr uint8_t scanCode() const { return form_ == Form::NoCharacter ? byte_ : 0; }

    // True for the key that types `c`.
    constexpr bool operator==(char c) const { return isCharacter() && character() == c; }
    constexpr bool operator==(const Key&) const = default;

    // The bytes the PC's keyboard read gives: "", the character, or NUL and
    // the scan code.
    std::string text() const;

private:
    enum class Form : uint8_t { None, Character, NoCharacter };
    constexpr Key(Form form, uint8_t byte) : form_(form), byte_(byte) {}

    Form form_ = Form::None;
    uint8_t byte_ = 0;
};

// For test failures: none, 'a', '\x0d', scan 0x48.
std::ostream& operator<<(std::ostream& out, const Key& key);

namespace keys {

inline constexpr char enter = '\r';
inline constexpr char backspace = '\b';
inline constexpr char escape = '\x1b';
inline constexpr char tab = '\t';

// Keys without a character, by name.
enum class Special { Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert, Delete,
                     F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12 };

Key special(Special key);

} // namespace keys
} // namespace vev
