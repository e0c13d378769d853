#pragma once
// Temporary, until the shared code no longer needs it: what emscripten 3.1.6's
// libc++ lacks (std::bit_cast, floating-point std::to_chars).
#include <charconv>
#include <cstdio>
#include <system_error>
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept
{
    return __builtin_bit_cast(To, from);
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format, int precision)
{
    const int written = snprintf(first, static_cast<size_t>(last - first), "%.*e", precision, value);
    if (written < 0 || written >= last - first) return {last, errc::value_too_large};
    return {first + written, errc{}};
}
} // namespace std
