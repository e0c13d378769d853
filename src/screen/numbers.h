#pragma once

#include <cstdint>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

namespace vev {

// Nearest 16-bit integer, ties to even. A result outside -32768..32767 raises
// the stopping error "Overflow", noted with the calling operation's name.
int16_t roundToInt(long double x, std::source_location where = std::source_location::current());

// Like roundToInt, but reports an unrepresentable result as nullopt instead of
// stopping the run; for callers that can leave such a value out (a point far
// off the screen).
std::optional<int16_t> roundToIntChecked(long double x);

// The largest whole number not above x, as a 32-bit float (no range limit).
float floorToInt(long double x);

// The texts printNumber writes: sign character, digits, trailing blank.
std::string formatNumber(int16_t value);
std::string formatNumber(float value);

// What readInteger makes of an edited line: the number, or why it is refused.
struct IntegerAnswer {
    enum class Status { Accepted, Unusable, Overflow } status;
    int16_t value = 0;
};
IntegerAnswer parseInteger(std::string_view line);

// What readLine makes of an edited line: the text, or nullopt when it must be
// typed again (a comma in an unquoted answer, text after a closing quote).
std::optional<std::string> parseLine(std::string_view line);

} // namespace vev
