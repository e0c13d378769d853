#pragma once

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vev {

// Nearest 16-bit integer, ties to even. A result outside -32768..32767 raises
// the stopping error "Overflow", noted with `operation`, the name of the
// program's operation that rounds ("Overflow in runDisplay").
// It takes a double: every float the program rounds is one, and so is every
// sum or quotient it rounds without a formula of its own (each is exact in
// double, or shown there to round as the extended format would).
int16_t roundToInt(double x, std::string_view operation);

// Like roundToInt, but reports an unrepresentable result as nullopt instead of
// stopping the run; for callers that can leave such a value out (a point far
// off the screen).
std::optional<int16_t> roundToIntChecked(double x);

// The largest whole number not above x, as a 32-bit float (no range limit).
float floorToInt(double x);

// The program's formulas are defined in the extended format (see
// numbers/extended.h). Each is first evaluated in double, together with a
// bound on how far that result and the extended one can lie from the true
// value; only when a half-way point (where one rounding decides) lies within
// that bound is the formula evaluated once more in Extended.
//
// What the double result tells: when every value within `bound` of `approx`
// rounds to the same 16-bit integer, that integer, or `beyondRange` when all
// lie outside the range; otherwise `undecided`. (A plain integer rather than
// a small struct: this is on the display loop's path, and the compilers pass
// and test an int32_t far more cheaply.)
inline constexpr int32_t undecided = INT32_MIN;
inline constexpr int32_t beyondRange = INT32_MAX;

// The bounds assume that every double operation rounds to double, as on
// x86-64 and WebAssembly; not so on the 32-bit x87, which keeps more bits.
static_assert(FLT_EVAL_METHOD == 0, "double expressions must be evaluated in double");

// An infinite or NaN approx counts as beyond the range: the formulas give
// one only for infinite or NaN inputs, and so does the extended evaluation.
inline int32_t roundWithin(double approx, double bound)
{
    if (!std::isfinite(approx)) return beyondRange;
    if (!(bound < 0.25)) return undecided;
    if (std::fabs(approx) - bound >= 32769.0) return beyondRange;
    // Adding and taking away 1.5 x 2^52 rounds to a whole number, ties to even.
    constexpr double shift = 0x1.8p52;
    const double nearest = (approx + shift) - shift;
    if (0.5 - std::fabs(approx - nearest) <= bound) return undecided;
    if (nearest < -32768.0 || nearest > 32767.0) return beyondRange;
    return static_cast<int32_t>(nearest);
}

// A decided rounding as the result of a formula.
inline std::optional<int16_t> roundedValue(int32_t rounding)
{
    if (rounding == beyondRange) return std::nullopt;
    return static_cast<int16_t>(rounding);
}

// The texts printNumber writes: sign character, digits, trailing blank.
std::string formatNumber(int16_t value);

// formatNumber's text of a 16-bit value, without building a string: the
// display loop prints two at every step.
struct IntegerText {
    std::array<char, 7> characters; // "-32768 " at the most, from first on
    uint8_t first;
    std::string_view view() const { return {characters.data() + first, characters.size() - first}; }
};
inline IntegerText integerText(int16_t value)
{
    IntegerText text;
    size_t at = text.characters.size() - 1;
    text.characters[at] = ' ';
    unsigned magnitude = static_cast<unsigned>(value < 0 ? -value : value);
    do {
        text.characters[--at] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    text.characters[--at] = value < 0 ? '-' : ' ';
    text.first = static_cast<uint8_t>(at);
    return text;
}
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
