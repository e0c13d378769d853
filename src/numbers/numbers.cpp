#include "numbers/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/stopping_error.h"

namespace vev {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view skipBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    return text;
}

std::string signCharacter(bool negative) { return negative ? "-" : " "; }

} // namespace

std::optional<int16_t> roundToIntChecked(double x) {
    // Far enough outside the range to need no rounding, and small enough for
    // the shift; a NaN fails both comparisons and is refused like any misfit.
    if (!(x > -40000.0 && x < 40000.0)) return std::nullopt;
    // Adding and taking away 1.5 x 2^52 rounds to a whole number, ties to even.
    constexpr double shift = 0x1.8p52;
    const double rounded = (x + shift) - shift;
    if (!(rounded >= -32768.0 && rounded <= 32767.0))
        return std::nullopt;
    return static_cast<int16_t>(rounded);
}

int16_t roundToInt(double x, std::string_view operation) {
    if (const auto value = roundToIntChecked(x))
        return *value;
    throw StoppingError{"Overflow", std::string(operation)};
}

float floorToInt(double x) {
    // Rounded to 32 bits only as the result is stored, like every expression.
    return static_cast<float>(std::floor(x));
}

std::string formatNumber(int16_t value) { return std::string(integerText(value).view()); }

namespace {

// A float rounded to 7 significant digits: value = digits x 10^exponent, with
// trailing zeros dropped; zero is "0" with exponent 0.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

Decimal roundToSevenDigits(float magnitude) {
    if (magnitude == 0.0f)
        return {"0", 0};
    // A float's exact decimal expansion has at most 112 significant digits
    // (the smallest denormals); with more precision than that printf has
    // nothing left to round, so the digits below are the exact ones. (The C
    // libraries of both targets print exact expansions; not every C++
    // library has a floating-point to_chars.)
    char text[160];
    const int length = std::snprintf(text, sizeof text, "%.120e", static_cast<double>(magnitude));
    const std::string_view expansion(text, static_cast<size_t>(length));
    // "d.ddd...e+XX": the first digit, then the rest after the point.
    std::string significant;
    significant += expansion[0];
    const size_t exponentMark = expansion.find('e');
    significant += expansion.substr(2, 7);
    int firstDigitExponent = 0;
    std::from_chars(expansion.data() + exponentMark + 1 + (expansion[exponentMark + 1] == '+'),
                    expansion.data() + expansion.size(), firstDigitExponent);

    // Half up on the decimal digits: only the eighth digit decides.
    int32_t seven = std::stoi(significant.substr(0, 7));
    if (significant[7] >= '5')
        ++seven;
    if (seven == 10000000) {
        seven = 1000000;
        ++firstDigitExponent;
    }
    std::string digits = std::to_string(seven);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    const int exponent = firstDigitExponent - (static_cast<int>(digits.size()) - 1);
    return {digits, exponent};
}

std::string plainBody(const Decimal& number) {
    const int n = static_cast<int>(number.digits.size());
    const int e = number.exponent;
    if (e >= 0)
        return number.digits + std::string(static_cast<size_t>(e), '0');
    if (n + e > 0)
        return number.digits.substr(0, static_cast<size_t>(n + e)) + "." +
               number.digits.substr(static_cast<size_t>(n + e));
    return "." + std::string(static_cast<size_t>(-(n + e)), '0') + number.digits;
}

std::string exponentBody(const Decimal& number) {
    const int n = static_cast<int>(number.digits.size());
    const int power = number.exponent + n - 1;
    std::string body = number.digits.substr(0, 1);
    if (n > 1)
        body += "." + number.digits.substr(1);
    std::string powerDigits = std::to_string(std::abs(power));
    if (powerDigits.size() < 2)
        powerDigits.insert(0, "0");
    return body + "E" + (power < 0 ? "-" : "+") + powerDigits;
}

} // namespace

std::string formatNumber(float value) {
    // Negative zero is zero: it prints as " 0 ", not "-0 ".
    const bool negative = value < 0.0f;
    if (std::isnan(value))
        return " NaN ";
    if (std::isinf(value))
        return signCharacter(negative) + "Inf ";
    const Decimal number = roundToSevenDigits(std::fabs(value));
    const int n = static_cast<int>(number.digits.size());
    const int e = number.exponent;
    const bool plain = e >= -7 && e <= 7 && n + e <= 7;
    return signCharacter(negative) + (plain ? plainBody(number) : exponentBody(number)) + " ";
}

namespace {

// The number part of an answer, split into its pieces as typed.
struct NumberText {
    bool negative = false;
    std::string digits; // integer and fraction digits together
    int32_t pointPosition = 0; // digits before the point, shifted by the exponent
};

// Reads an exponent's sign and digits, saturating: an edit line has at most
// 255 characters, so anything beyond a few thousand cannot change the
// outcome. nullopt when no digit follows the mark and its sign.
std::optional<int32_t> readExponent(std::string_view& rest) {
    bool negative = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    if (rest.empty() || !isDigit(rest.front()))
        return std::nullopt;
    int32_t exponent = 0;
    while (!rest.empty() && isDigit(rest.front())) {
        if (exponent < 100000)
            exponent = exponent * 10 + (rest.front() - '0');
        rest.remove_prefix(1);
    }
    return negative ? -exponent : exponent;
}

// Rounds the exact decimal value to the nearest whole number, ties to even;
// nullopt when it lies outside the 16-bit range.
std::optional<int16_t> roundDecimal(const NumberText& number) {
    const size_t first = number.digits.find_first_not_of('0');
    if (first == std::string::npos)
        return 0;
    const std::string digits = number.digits.substr(first);
    const int32_t wholeDigits = number.pointPosition - static_cast<int32_t>(first);
    if (wholeDigits > 5) // at least 100000
        return std::nullopt;
    if (wholeDigits < 0) // below 0.1
        return 0;
    const size_t split = std::min(static_cast<size_t>(wholeDigits), digits.size());
    int32_t whole = 0;
    for (size_t i = 0; i < split; ++i)
        whole = whole * 10 + (digits[i] - '0');
    for (auto i = static_cast<int32_t>(split); i < wholeDigits; ++i)
        whole *= 10;
    // The digits after the point decide against one half.
    const std::string_view fraction = std::string_view(digits).substr(split);
    if (!fraction.empty() && fraction[0] >= '5') {
        const bool exactlyHalf = fraction[0] == '5' && fraction.find_first_not_of('0', 1) == std::string_view::npos;
        if (!exactlyHalf || whole % 2 == 1)
            ++whole;
    }
    const int32_t value = number.negative ? -whole : whole;
    if (value < -32768 || value > 32767)
        return std::nullopt;
    return static_cast<int16_t>(value);
}

} // namespace

// The answer is a decimal number: optional sign, digits, optional point and
// fraction digits, optional exponent (E or e, optional sign, digits). The
// digits are not optional: there must be one before or after the point, and
// one after an exponent mark, so "+", "-.", "." and "1E" do not fit and are
// typed again. The value is rounded exactly as typed, not through a binary
// float.
IntegerAnswer parseInteger(std::string_view line) {
    using Status = IntegerAnswer::Status;
    std::string_view rest = skipBlanks(line);
    if (rest.empty())
        return {Status::Accepted, 0};

    NumberText number;
    if (rest.front() == '+' || rest.front() == '-') {
        number.negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    for (; !rest.empty() && isDigit(rest.front()); rest.remove_prefix(1))
        number.digits += rest.front();
    number.pointPosition = static_cast<int32_t>(number.digits.size());
    if (!rest.empty() && rest.front() == '.') {
        rest.remove_prefix(1);
        for (; !rest.empty() && isDigit(rest.front()); rest.remove_prefix(1))
            number.digits += rest.front();
    }
    if (number.digits.empty())
        return {Status::Unusable, 0};
    if (!rest.empty() && (rest.front() == 'E' || rest.front() == 'e')) {
        rest.remove_prefix(1);
        const std::optional<int32_t> exponent = readExponent(rest);
        if (!exponent)
            return {Status::Unusable, 0};
        number.pointPosition += *exponent;
    }
    if (!skipBlanks(rest).empty())
        return {Status::Unusable, 0};

    if (const auto value = roundDecimal(number))
        return {Status::Accepted, *value};
    return {Status::Overflow, 0};
}

std::optional<std::string> parseLine(std::string_view line) {
    const std::string_view rest = skipBlanks(line);
    if (!rest.empty() && rest.front() == '"') {
        const std::string_view quoted = rest.substr(1);
        const size_t closing = quoted.find('"');
        if (closing == std::string_view::npos)
            return std::string(quoted); // an open quote runs to the line's end
        if (!skipBlanks(quoted.substr(closing + 1)).empty())
            return std::nullopt;
        return std::string(quoted.substr(0, closing));
    }
    if (rest.find(',') != std::string_view::npos)
        return std::nullopt; // the text after the comma would be left unread
    std::string_view value = rest;
    while (!value.empty() && value.back() == ' ')
        value.remove_suffix(1);
    return std::string(value);
}

} // namespace vev
