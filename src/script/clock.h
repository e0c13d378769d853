#pragma once

#include <optional>
#include <string_view>

namespace vev {

// Reads "HH:MM:SS.CC" (hours 00-23, minutes and seconds 00-59, hundredths
// 00-99, two digits each) as seconds since midnight; nullopt if it is not that.
std::optional<double> parseClock(std::string_view text);

// The local time of day in seconds since midnight, to the hundredth (as the
// original clock counted it).
double systemTimeOfDay();

} // namespace vev
