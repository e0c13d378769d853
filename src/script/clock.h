#pragma once

#include <optional>
#include <string_view>

namespace vev {

// Reads "HH:MM:SS.CC" (hours 00-23, minutes and seconds 00-59, hundredths
// 00-99, two digits each) as seconds since midnight; nullopt if it is not that.
std::optional<double> parseClock(std::string_view text);

// The clock's time of day in seconds since midnight (hours 0-23, minutes and
// seconds 0-59, hundredths 0-99).
double secondsOfDay(int hours, int minutes, int seconds, int hundredths);

} // namespace vev
