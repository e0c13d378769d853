#pragma once

namespace vev {

// The platform's real clock: the local time of day in seconds since
// midnight, to the hundredth (as the original clock counted it).
double systemTimeOfDay();

} // namespace vev
