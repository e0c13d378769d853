#include "script/clock.h"

namespace vev {

namespace {

// Two digits at text[at], or -1.
int twoDigits(std::string_view text, size_t at)
{
    const char high = text[at];
    const char low = text[at + 1];
    if (high < '0' || high > '9' || low < '0' || low > '9') return -1;
    return (high - '0') * 10 + (low - '0');
}

} // namespace

double secondsOfDay(int hours, int minutes, int seconds, int hundredths)
{
    // Counted in hundredths first, so the result is the nearest double to the
    // exact time and equal for equal clocks.
    return (((hours * 60 + minutes) * 60 + seconds) * 100 + hundredths) / 100.0;
}

std::optional<double> parseClock(std::string_view text)
{
    if (text.size() != 11 || text[2] != ':' || text[5] != ':' || text[8] != '.') return std::nullopt;
    const int hours = twoDigits(text, 0);
    const int minutes = twoDigits(text, 3);
    const int seconds = twoDigits(text, 6);
    const int hundredths = twoDigits(text, 9);
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59 || hundredths < 0)
        return std::nullopt;
    return secondsOfDay(hours, minutes, seconds, hundredths);
}

} // namespace vev
