/*
 * Reads the real clock once and checks its range and hundredth steps, with a tolerance for binary
 * rounding.
 */
#include "platform/common/system_clock.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vev {
namespace {

TEST(SystemClock, GivesSecondsSinceMidnightInHundredths)
{
    const double now = systemTimeOfDay();
    EXPECT_GE(now, 0.0);
    EXPECT_LT(now, 86400.0);
    const double hundredths = now * 100.0;
    EXPECT_NEAR(hundredths, std::round(hundredths), 1e-6);
}

} // namespace
} // namespace vev
