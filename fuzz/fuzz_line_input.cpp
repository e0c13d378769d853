// Line input's rules and printNumber's format against independent readings:
// the C library's strtold for typed numbers (whose grammar is the same
// "sign, digits, fraction, exponent" rule) and strtod for printed floats.
//
// The first byte chooses the check; the rest is the typed line or the value.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "screen/console.h"
#include "numbers/numbers.h"

namespace {

using vev::IntegerAnswer;

void check(bool condition)
{
    if (!condition) std::abort();
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool onlyNumberCharacters(std::string_view text)
{
    return text.find_first_not_of("0123456789+-.eE") == std::string_view::npos;
}

// The C library's reading of the whole text, or NaN when it reads less (or
// reads a form the rule does not have, such as hex, inf or nan).
long double wholeNumber(std::string_view text)
{
    if (text.empty() || !onlyNumberCharacters(text)) return NAN;
    const std::string copy(text);
    char* end = nullptr;
    const long double value = std::strtold(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size()) return NAN;
    return value;
}

void checkInteger(std::string_view line)
{
    const IntegerAnswer answer = vev::parseInteger(line);
    const std::string_view number = trimmed(line);
    const long double reference = wholeNumber(number);
    switch (answer.status) {
    case IntegerAnswer::Status::Accepted:
        if (number.empty()) {
            check(answer.value == 0);
        } else {
            check(!std::isnan(reference));
            check(reference >= answer.value - 0.5L && reference <= answer.value + 0.5L);
        }
        break;
    case IntegerAnswer::Status::Overflow:
        check(!std::isnan(reference));
        check(reference >= 32767.5L || reference <= -32768.5L);
        break;
    case IntegerAnswer::Status::Unusable:
        // A blank inside the line is a misfit strtold cannot see past.
        check(std::isnan(reference));
        break;
    }
}

void checkLine(std::string_view line)
{
    const auto value = vev::parseLine(line);
    if (!value) return;
    check(value->size() <= line.size());
    const std::string_view rest = trimmed(line);
    if (!rest.empty() && rest.front() == '"') {
        check(value->find('"') == std::string::npos);
    } else {
        check(value->find(',') == std::string::npos);
        check(value->empty() || (!isBlank(value->front()) && value->back() != ' '));
    }
}

void checkFloat(float value)
{
    const std::string text = vev::formatNumber(value);
    check(text.size() >= 3 && text.back() == ' ' && (text.front() == ' ' || text.front() == '-'));
    if (!std::isfinite(value)) return;
    const std::string body = text.substr(1, text.size() - 2);
    check(body.size() <= 12); // 7 digits, a point and "E+XX" at most
    size_t digits = 0;
    for (char c : body.substr(0, body.find('E'))) digits += c >= '0' && c <= '9';
    check(digits >= 1 && digits <= 7);
    // Seven significant digits, rounded half up: within half a unit of the seventh.
    const double printed = std::strtod(body.c_str(), nullptr) * (text.front() == '-' ? -1.0 : 1.0);
    const double exact = value;
    check(std::fabs(printed - exact) <= 5.0000001e-7 * std::fabs(exact));
}

void checkShortInteger(int16_t value)
{
    const std::string text = vev::formatNumber(value);
    const IntegerAnswer back = vev::parseInteger(text);
    check(back.status == IntegerAnswer::Status::Accepted && back.value == value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    // Line input never gives more than the edit line's 255 characters.
    const std::string_view line = rest.substr(0, vev::editLineLimit);
    switch (data[0] % 4) {
    case 0:
        checkInteger(line);
        break;
    case 1:
        checkLine(line);
        break;
    case 2:
        if (rest.size() >= sizeof(float)) {
            float value = 0;
            std::memcpy(&value, rest.data(), sizeof value);
            checkFloat(value);
        }
        break;
    default:
        if (rest.size() >= sizeof(int16_t)) {
            int16_t value = 0;
            std::memcpy(&value, rest.data(), sizeof value);
            checkShortInteger(value);
        }
        break;
    }
    return 0;
}
