#include "platform/common/system_clock.h"

#include <chrono>
#include <ctime>

#include "script/clock.h"

namespace vev {

double systemTimeOfDay()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t whole = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&whole, &local);
    const auto sinceWhole = now - system_clock::from_time_t(whole);
    int hundredths = static_cast<int>(duration_cast<milliseconds>(sinceWhole).count() / 10);
    if (hundredths < 0 || hundredths > 99) hundredths = 0; // a clock stepped between the two reads
    // A leap second (tm_sec 60) would give a time the clock format cannot hold.
    const int seconds = local.tm_sec > 59 ? 59 : local.tm_sec;
    return secondsOfDay(local.tm_hour, local.tm_min, seconds, hundredths);
}

} // namespace vev
